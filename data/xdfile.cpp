// xdf container: header, directory with continuation blocks, directory
// queries, shared-data list and the entry type names.
#include "data/xdfile.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "base/Arry.h"
#include "base/LeBytes.h"
#include "base/TextEncoding.h"
#include "data/DataFileError.h"

// Array data is stored in the machine's byte order, which the format fixes as
// little-endian.
static_assert(std::endian::native == std::endian::little, "xdf containers need a little-endian host");

namespace {

// Byte offsets into header_. The numbers there are read and written as 32-bit little-endian
// values; the title is a fixed text field.
constexpr uint32_t kOffKind = 4;
constexpr uint32_t kOffEight = 8;
constexpr uint32_t kOffHeaderSize = 12;
constexpr uint32_t kOffNextFree = 16;
constexpr uint32_t kOffReserved = 20;
// The 20 reserved bytes from offset 20 end exactly where the title begins, at 40, so clearing them
// touches neither neighbour.
constexpr uint32_t kReservedSize = 20;
constexpr uint32_t kOffTitle = 40;
// Continuation blocks hold at most this many entries.
constexpr uint64_t kMaxBlockEntries = 256;
// Offsets in the container are 32-bit. Sums are formed in 64 bits and compared with this limit
// before they are narrowed.
constexpr uint64_t kMaxU32 = 0xFFFFFFFFu;

// Indexed by the entry type number, so the order must follow the type values. A name missing at
// the end would leave a null pointer that EntryTypeName hands out.
const char* const kTypeNames[XdfTypeCount] = {
    "unbekannt",
    "String (64K)",
    "[int16]",
    "[uint16]",
    "[int32]",
    "[uint32]",
    "[int64]",
    "[uint64]",
    "[float]",
    "[double]",
    "[extended]",
    "[complex]",
    "[xtd complex]",
    "Array",
    "Datensatz",
    "Diagramm",
    "Achse",
    "Gaußpeak",
    "Gauß-Set",
    "Optik-Auswertung",
    "Kurve",
    "Plot",
    "Kurvenfit",
    "Optik-Referenz",
    "Kontur-Parameter",
    "Datenlabel-Parameter",
    "Erweiterung Inhaltsverzeichnis",
    "Kurvenvorlage",
    "OLE Plot-Info",
    "Quelmo Datensatz",
    "Quelmo Projekt",
    "String(s)",
    "RTF Dokument",
    "Quelmo View",
    "Erweiterung Optik-Auswertung",
    "Befehlszeilenvariable",
    "Mathematische Funktion",
    "Liste von Dateinamen",
    "Liste von Bild-Dateien",
    "Farb- und Histogrammeinstellungen",
    "Bildbearbeitung",
    "User-Button",
    "Ebenennamen",
};

// Header buffer size for a directory whose last entry is lastEntry.
uint64_t HeaderBytes(uint64_t lastEntry)
{
    return 128 + xdfile::kEntrySize * lastEntry;
}

}  // namespace

// 0 means no xdf container. ReadHeader refuses it and converts version 1 in memory.
int MagicVersion(uint32_t magic)
{
    if (magic == xdfile::kMagicV1)
        return 1;
    if (magic == xdfile::kMagic)
        return 2;
    return 0;
}

void CopyTitle(char* buffer, const char* text)
{
    PutStoredField(buffer, xdfile::kTitleSize, text ? text : "");
}

std::string TitleOfField(const char* field)
{
    return FitTitle(GetStoredField(field, xdfile::kTitleSize));
}

std::string FitTitle(const std::string& text)
{
    // One byte of the field stays reserved for the terminating zero.
    return FitStoredText(text, xdfile::kTitleSize - 1);
}

xdfile::xdfile() : header_(kHeaderSize, 0) {}

xdfile::~xdfile()
{
    // In a base destructor the derived part is already gone and virtual calls no longer reach its
    // overrides. A derived stream that needs them for closing has to close in its own destructor.
    CloseOnDestruction();
    ClearShared();
}

// Builds the header in memory only; the stream sees it when Finish runs. The next free offset
// starts right behind the header, where the first record will go.
void xdfile::InitHeader(uint32_t kind, const char* title)
{
    header_.assign(kHeaderSize, 0);
    PutU32LE(&header_[0], kMagic);
    PutU32LE(&header_[kOffKind], kind);
    PutU32LE(&header_[kOffEight], 8);
    PutU32LE(&header_[kOffHeaderSize], kHeaderSize);
    PutU32LE(&header_[kOffNextFree], kHeaderSize);
    CopyTitle(reinterpret_cast<char*>(&header_[kOffTitle]), title);
    // Read back from the field, so GetTitle returns what is really stored, including any cut.
    title_ = TitleOfField(reinterpret_cast<const char*>(&header_[kOffTitle]));
    // An index, not a count: the last valid entry. The loops over the directory therefore run up
    // to and including it.
    lastEntry_ = kHeaderEntries - 1;
    cursor_ = 0;
    firstFree_ = 0;
}

const char* xdfile::Create(const char* path, uint32_t kind, const char* title, int32_t mode)
{
    ClearShared();
    const char* error = OpenWrite(path, mode == 1 ? 1 : 0);
    if (error)
        return error;
    InitHeader(kind, title);
    // ClearShared above set the mode to 0, in which AddShared discards whatever it is given.
    // Writing mode turns the list on.
    shareMode_ = 1;
    // A replacement is always finished, so that closing never puts an empty
    // file in place of the old one.
    if (mode == 1)
        modified_ = 1;
    return nullptr;
}

const char* xdfile::Open(const char* path, uint8_t readWrite)
{
    ClearShared();
    const char* error = OpenRead(path, readWrite);
    if (!error)
        error = ReadHeader(readWrite != 0);
    if (error) {
        (void)Close(false);  // nothing was written
        return error;
    }
    SetShareMode(readWrite);
    return nullptr;
}

const char* xdfile::OpenHandle(int32_t handle, uint8_t readWrite)
{
    ClearShared();
    const char* error = Attach(handle);
    if (!error)
        error = ReadHeader(readWrite != 0);
    if (error) {
        // Unlike the file that Open closes itself, this handle belongs to the caller, so it is
        // rewound and detached instead of closed.
        if (IsOpen()) {
            // Nothing was written: the caller gets its handle back unchanged.
            (void)SeekTo(0);
            (void)Detach();
        }
        return error;
    }
    SetShareMode(readWrite);
    return nullptr;
}

const char* xdfile::ReadHeader(bool readWrite)
{
    // All directory state is reset before the first read, so nothing of an earlier container shows
    // through when reading fails.
    header_.assign(kHeaderSize, 0);
    title_.clear();
    lastEntry_ = kHeaderEntries - 1;
    cursor_ = 0;
    firstFree_ = 0;
    (void)SeekTo(0);  // a failed seek shows as a header that does not read
    int32_t code = ReadCode(header_.data(), kHeaderSize);
    if (code != 0)
        return DataFileErrorText(code);
    int version = MagicVersion(GetU32LE(&header_[0]));
    if (version == 0 || GetU32LE(&header_[kOffHeaderSize]) > kHeaderSize)
        return DataFileErrorText(DFE_UnknownFileFormat);
    // The title must end inside its field, whatever the file holds.
    header_[kOffTitle + kTitleSize - 1] = 0;
    title_ = TitleOfField(reinterpret_cast<const char*>(&header_[kOffTitle]));
    // When all header entries are in use this yields lastEntry_ + 1, and ReadContinuation resumes
    // the search from there.
    firstFree_ = FindFirstFree(0);
    if (version == 1) {
        std::memset(&header_[kOffReserved], 0, kReservedSize);
        // Entries behind the first free one are blanked, since version 1 directories are taken to
        // end there. The new magic below makes the header count as current when it is written; the
        // stream itself is not touched here.
        for (uint32_t i = firstFree_; i <= lastEntry_; ++i)
            SetEntry(i, Entry{});
        PutU32LE(&header_[0], kMagic);
    } else if (GetEntryType(lastEntry_) == XdfContinuation) {
        int64_t length = Length();
        if (length < 0)
            return DataFileErrorText(DFE_UnexpectedEof);
        const char* error = ReadContinuation(length);
        if (error)
            return error;
    }
    if (readWrite) {
        // Records are appended at the next free offset: it must lie behind
        // the header and inside the stream.
        int64_t length = Length();
        uint32_t next = NextFreeOffset();
        // next may equal the length, which is the normal case of appending at the very end.
        if (next < kHeaderSize || length < 0 || next > static_cast<uint64_t>(length))
            return DataFileErrorText(DFE_UnknownFileFormat);
    }
    cursor_ = 0;
    return nullptr;
}

// Follows the chain of continuation blocks: first measures it (every block
// must lie in the stream, and the blocks together cannot hold more entries
// than the stream has room for, which also ends a chain that loops), then
// reads the blocks into the directory.
const char* xdfile::ReadContinuation(int64_t fileLength)
{
    const uint64_t length = static_cast<uint64_t>(fileLength);
    const uint64_t maxEntries = length / kEntrySize;
    uint64_t sum = 0;
    Entry link = GetEntry(lastEntry_);
    for (;;) {
        // A link with no entries would lead nowhere, and a block overlapping the header cannot be
        // valid.
        if (link.key == 0 || link.offset < kHeaderSize)
            return DataFileErrorText(DFE_UnknownFileFormat);
        uint64_t end = uint64_t(link.offset) + kEntrySize * uint64_t(link.key);
        if (end > length)
            return DataFileErrorText(DFE_UnexpectedEof);
        sum += link.key;
        // The second test keeps the size of the enlarged directory within 32 bits before any
        // memory is requested for it.
        if (sum > maxEntries || HeaderBytes(lastEntry_ + sum) > kMaxU32)
            return DataFileErrorText(DFE_HeaderOverflow);
        // Measuring needs only the last entry of each block, because the link to the next block
        // stands there.
        uint8_t last[kEntrySize];
        if (SeekTo(static_cast<uint32_t>(end - kEntrySize)) < 0)
            return DataFileErrorText(DFE_UnexpectedEof);
        int32_t code = ReadCode(last, kEntrySize);
        if (code != 0)
            return DataFileErrorText(code);
        if (GetU16LE(last) != XdfContinuation)
            break;
        link = Entry{GetU16LE(last), GetU16LE(last + 2), GetU32LE(last + 4)};
    }
    // Enlarged once for the whole chain before reading, because EntryBytes points into header_ and
    // a later growth could move the buffer.
    header_.resize(HeaderBytes(lastEntry_ + sum), 0);
    uint64_t read = 0;
    while (GetEntryType(lastEntry_) == XdfContinuation && read < sum) {
        Entry block = GetEntry(lastEntry_);
        // The links are taken from the stream a second time here. If they no longer match the
        // measured sum, this test keeps the read inside the buffer.
        if (read + block.key > sum)
            return DataFileErrorText(DFE_UnknownFileFormat);
        if (SeekTo(block.offset) < 0)
            return DataFileErrorText(DFE_UnexpectedEof);
        // Each block lands directly behind the entries already present, so the directory becomes
        // one contiguous array. The links stay in it as entries of their own, which is why the
        // cursor methods skip them.
        int32_t code = ReadCode(EntryBytes(lastEntry_ + 1), kEntrySize * block.key);
        if (code != 0)
            return DataFileErrorText(code);
        lastEntry_ += block.key;
        read += block.key;
    }
    header_.resize(HeaderBytes(lastEntry_));
    // Entries before the old firstFree_ are known to be used, so the search need not start over.
    firstFree_ = FindFirstFree(firstFree_);
    return nullptr;
}

const char* xdfile::Close(bool finish)
{
    // The shared list belongs to the container being closed, so it is dropped whether closing
    // succeeded or not.
    const char* error = DataFile::Close(finish);
    ClearShared();
    return error;
}

// Writes the directory back: the header block at offset 0, then each continuation block at the
// offset its link names. Returns 0 or the first error code.
int32_t xdfile::Finish()
{
    // A record whose bytes did not all reach the stream must not be made
    // valid by a header.
    if (WriteError() != 0)
        return WriteError();
    if (SeekTo(0) < 0)
        return DFE_NotOpenForWrite;
    int32_t code = WriteCode(header_.data(), kHeaderSize);
    // The last entry of a block is the possible link to the next. If entry i links 256 entries, i
    // + 1 to i + 256 are written, and then entry i + 256 is examined in turn.
    uint32_t i = kHeaderEntries - 1;
    while (code == 0 && i <= lastEntry_ && GetEntryType(i) == XdfContinuation) {
        Entry block = GetEntry(i);
        // Limited to the entries held in memory, so a key that is too large cannot make the write
        // run past header_.
        uint32_t count = std::min<uint32_t>(block.key, lastEntry_ - i);
        if (SeekTo(block.offset) < 0)
            return DFE_NotOpenForWrite;
        code = WriteCode(EntryBytes(i + 1), kEntrySize * count);
        // A zero key would leave i unchanged and the loop would never end.
        if (block.key == 0)
            break;
        i += block.key;
    }
    return code;
}

void xdfile::SetKind(uint32_t kind)
{
    PutU32LE(&header_[kOffKind], kind);
}

uint32_t xdfile::GetKind() const
{
    return GetU32LE(&header_[kOffKind]);
}

const char* xdfile::GetTitle() const
{
    return title_.c_str();
}

uint32_t xdfile::NextFreeOffset() const
{
    return GetU32LE(&header_[kOffNextFree]);
}

void xdfile::SetNextFreeOffset(uint32_t offset)
{
    PutU32LE(&header_[kOffNextFree], offset);
}

void xdfile::SetShareMode(uint8_t writing)
{
    // shareMode_ is 1 for writing, -1 for reading and 0 for none. What was shared in one direction
    // is of no use in the other, so a change empties the list.
    int32_t mode = writing ? 1 : -1;
    if (mode != shareMode_)
        ClearShared();
    // Assigned after ClearShared, which resets the mode to 0.
    shareMode_ = mode;
}

void xdfile::ClearShared()
{
    for (const SharedData& s : shared_)
        delete s.storage;
    shared_.clear();
    shareMode_ = 0;
}

// Takes over shared.storage in every case: it is kept in the list, deleted at once when sharing is
// off, or deleted before the exception goes on when the list cannot grow. The caller must not
// delete it afterwards.
void xdfile::AddShared(const SharedData& shared)
{
    if (shareMode_ == 0) {
        delete shared.storage;
        return;
    }
    try {
        shared_.push_back(shared);
    } catch (...) {
        delete shared.storage;
        throw;
    }
}

// The index is not checked, so callers keep it within the directory. The pointer holds only until
// header_ is resized.
uint8_t* xdfile::EntryBytes(uint32_t index)
{
    return &header_[kFirstEntryOffset + kEntrySize * index];
}

const uint8_t* xdfile::EntryBytes(uint32_t index) const
{
    return &header_[kFirstEntryOffset + kEntrySize * index];
}

xdfile::Entry xdfile::GetEntry(uint32_t index) const
{
    if (index > lastEntry_)
        return Entry{};
    const uint8_t* p = EntryBytes(index);
    return Entry{GetU16LE(p), GetU16LE(p + 2), GetU32LE(p + 4)};
}

void xdfile::SetEntry(uint32_t index, const Entry& entry)
{
    uint8_t* p = EntryBytes(index);
    PutU16LE(p, entry.type);
    PutU16LE(p + 2, entry.key);
    PutU32LE(p + 4, entry.offset);
}

// AddEntry leaves its entry typed XdfFree; giving it a type here is what makes the record visible
// to the queries. firstFree_ does not change.
void xdfile::SetEntryType(uint32_t entry, uint16_t type)
{
    if (entry <= lastEntry_)
        PutU16LE(EntryBytes(entry), type);
}

uint32_t xdfile::FindFirstFree(uint32_t from) const
{
    for (uint32_t i = from; i <= lastEntry_; ++i)
        if (GetEntryType(i) == XdfFree)
            return i;
    // One past the end means that no entry is free.
    return lastEntry_ + 1;
}

// Turns the last (free) entry into a continuation entry for n further
// entries, whose block is reserved at the next free offset.
const char* xdfile::GrowDirectory()
{
    // Only the last entry may become a link, and it must still be free, or a used entry would be
    // overwritten.
    if (firstFree_ != lastEntry_ || GetEntryType(lastEntry_) != XdfFree)
        return InternalFileErrorText(1);
    // The directory roughly triples until the cap applies: a last entry of 99 gives 2 * 99 + 2 =
    // 200 new entries, while 127 and above give 256.
    uint64_t n = std::min<uint64_t>(2 * uint64_t(lastEntry_) + 2, kMaxBlockEntries);
    while (n > 0 && HeaderBytes(uint64_t(lastEntry_) + n) > kMaxU32)
        --n;
    uint64_t next = NextFreeOffset();
    if (n == 0 || next + kEntrySize * n > kMaxU32)
        return DataFileErrorText(DFE_HeaderOverflow);
    header_.resize(HeaderBytes(lastEntry_ + n), 0);
    SetEntry(lastEntry_, Entry{XdfContinuation, static_cast<uint16_t>(n), static_cast<uint32_t>(next)});
    // Moves the next free offset past the block, so that later records leave its place untouched
    // until Finish writes it.
    SetNextFreeOffset(static_cast<uint32_t>(next + kEntrySize * n));
    firstFree_ = lastEntry_ + 1;
    lastEntry_ += static_cast<uint32_t>(n);
    return nullptr;
}

// Enters a record in the directory and positions the stream at its start. The caller then writes
// the bytes, moves the end with AdvanceEnd and sets the type.
const char* xdfile::AddEntry(uint32_t* entry, uint16_t key)
{
    if (!IsOpen())
        return DataFileErrorText(DFE_NotOpenForWrite);
    // Grows while the last entry is still free, because that entry is kept for the link and never
    // given to a record.
    if (firstFree_ >= lastEntry_) {
        const char* error = GrowDirectory();
        if (error)
            return error;
    }
    uint32_t index = firstFree_;
    uint32_t offset = NextFreeOffset();
    // Still typed XdfFree, so a record that is never completed does not pass for a valid one.
    // FindEntry stops at such an entry, so the type must be set before later entries can be found
    // by number.
    SetEntry(index, Entry{XdfFree, key, offset});
    firstFree_ = FindFirstFree(index + 1);
    if (SeekTo(offset) < 0)
        return DataFileErrorText(DFE_NotOpenForWrite);
    modified_ = 1;
    if (entry)
        *entry = index;
    return nullptr;
}

const char* xdfile::AdvanceEnd(uint32_t bytes)
{
    uint64_t next = uint64_t(NextFreeOffset()) + bytes;
    // Offsets are 32-bit: a container never grows past 4 GiB.
    if (next > kMaxU32)
        return DataFileErrorText(DFE_DiskFull);
    SetNextFreeOffset(static_cast<uint32_t>(next));
    return nullptr;
}

uint16_t xdfile::GetEntryType(uint32_t index) const
{
    // Past the end the type reads as 0, so a cursor that has run off the directory needs no
    // special care.
    return index > lastEntry_ ? 0 : GetU16LE(EntryBytes(index));
}

uint16_t xdfile::CurrentType() const
{
    return GetEntryType(cursor_);
}

uint16_t xdfile::GetCurrentKey() const
{
    return GetEntry(cursor_).key;
}

// With n = -1 only the entry at the cursor is tested, after moving the cursor over any links;
// otherwise the n-th entry of the type is sought, counted from 0. Returns the index or -1.
int32_t xdfile::FindEntry(int32_t n, uint16_t type)
{
    if (n == -1) {
        while (cursor_ <= lastEntry_ && GetEntryType(cursor_) == XdfContinuation)
            ++cursor_;
        if (cursor_ <= lastEntry_ && GetEntryType(cursor_) == type)
            return static_cast<int32_t>(cursor_);
        return -1;
    }
    if (n < 0)
        return -1;
    int32_t count = 0;
    for (uint32_t i = 0; i <= lastEntry_; ++i) {
        uint16_t t = GetEntryType(i);
        if (t == XdfFree)
            break;
        // count rises only on entries of the type. For n = 1 the first match compares 0 and the
        // second compares 1 and is returned.
        if (t == type && count++ == n)
            return static_cast<int32_t>(i);
    }
    return -1;
}

uint16_t xdfile::GetEntryKey(int32_t n, uint16_t type)
{
    int32_t index = FindEntry(n, type);
    // 0xFFFF stands for no match. With n = -1 the call can move the cursor, as FindEntry does.
    return index < 0 ? 0xFFFF : GetEntry(static_cast<uint32_t>(index)).key;
}

// The type is not looked at, so a search for key 0 also stops at blank entries.
int32_t xdfile::FindKey(uint16_t key, uint32_t from) const
{
    for (uint32_t i = from; i <= lastEntry_; ++i)
        if (GetEntry(i).key == key)
            return static_cast<int32_t>(i);
    return -1;
}

uint32_t xdfile::CountEntries(uint16_t type) const
{
    uint32_t count = 0;
    for (uint32_t i = 0; i <= lastEntry_; ++i)
        if (GetEntryType(i) == type)
            ++count;
    // Asked for XdfFree it returns the opposite, the number of entries in use, links included: 10
    // entries of which 3 are free give 7.
    return type == XdfFree ? lastEntry_ + 1 - count : count;
}

// Key 0 counts data sets of any key. Unlike CountEntries, the scan ends at the first free entry.
uint32_t xdfile::CountDataSets(uint16_t key) const
{
    uint32_t count = 0;
    for (uint32_t i = 0; i <= lastEntry_; ++i) {
        Entry e = GetEntry(i);
        if (e.type == XdfFree)
            break;
        if (e.type == XdfDataSet && (key == 0 || e.key == key))
            ++count;
    }
    return count;
}

// The reverse of FindEntry: how many entries of the same type stand before this one. A negative
// index means the cursor, and type 0 accepts any type in use. For types A, B, A, A, index 3 gives
// 2.
int32_t xdfile::GetOrdinal(int32_t index, uint16_t type) const
{
    uint32_t at = index < 0 ? cursor_ : static_cast<uint32_t>(index);
    if (at > lastEntry_)
        return -1;
    uint16_t t = GetEntryType(at);
    if (t == XdfFree || (type != 0 && t != type))
        return -1;
    int32_t ordinal = 0;
    for (uint32_t i = 0; i < at; ++i)
        if (GetEntryType(i) == t)
            ++ordinal;
    return ordinal;
}

uint16_t xdfile::NextEntry()
{
    // The cursor stops one past the last entry, so further calls stay there and keep returning 0.
    if (cursor_ <= lastEntry_)
        ++cursor_;
    while (cursor_ <= lastEntry_ && GetEntryType(cursor_) == XdfContinuation)
        ++cursor_;
    return CurrentType();
}

const char* xdfile::EntryTypeName(uint32_t type)
{
    // A number outside the table gets the name of type 0, so the result is usable for any value
    // read from a file.
    return type < XdfTypeCount ? kTypeNames[type] : kTypeNames[0];
}
