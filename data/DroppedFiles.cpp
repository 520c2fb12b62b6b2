// The file list: entries as prefix bytes followed by the name, building from
// names, dialogs and dropped paths (with folder expansion), and the stored
// record with its head and length-prefixed entries.
#include "data/DroppedFiles.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "base/LeBytes.h"
#include "base/TextEncoding.h"
#include "data/DataFileError.h"
#include "data/xdfile.h"

// Read returns this when a stored prefix is longer than the one this list uses.
const char* const DroppedFiles::kNewerVersionText =
    "Falscher Objekttyp (aus neuerer Programm-Version oder beschädigter Datei)!";

// A negative size becomes 0, so the casts to size_t throughout the class cannot produce huge
// lengths.
DroppedFiles::DroppedFiles(int32_t prefixSize) : prefixSize_(std::max(prefixSize, 0)) {}

DroppedFiles::~DroppedFiles() = default;

DroppedFiles& DroppedFiles::operator=(const DroppedFiles& other)
{
    // Only the entries are copied and the prefix size stays, so both lists must use the same size
    // for names to be cut at the right place.
    if (this != &other)
        entries_ = other.entries_;
    return *this;
}

std::string DroppedFiles::Name(int32_t index) const
{
    if (index < 0 || index >= Count())
        return {};
    const std::string& block = entries_[static_cast<size_t>(index)];
    return block.size() > static_cast<size_t>(prefixSize_) ? block.substr(static_cast<size_t>(prefixSize_))
                                                           : std::string();
}

// The pointer leads into the entry's own string. Adding, removing or renaming entries can
// invalidate it, so fetch it again afterwards.
uint8_t* DroppedFiles::Prefix(int32_t index)
{
    if (index < 0 || index >= Count())
        return nullptr;
    return reinterpret_cast<uint8_t*>(entries_[static_cast<size_t>(index)].data());
}

const uint8_t* DroppedFiles::Prefix(int32_t index) const
{
    if (index < 0 || index >= Count())
        return nullptr;
    return reinterpret_cast<const uint8_t*>(entries_[static_cast<size_t>(index)].data());
}

void DroppedFiles::Clear()
{
    entries_.clear();
}

int32_t DroppedFiles::Grow(int32_t n)
{
    int32_t old = Count();
    // New entries hold a zeroed prefix and an empty name. The returned old count is the index of
    // the first new entry.
    if (n > 0)
        entries_.resize(entries_.size() + static_cast<size_t>(n), std::string(static_cast<size_t>(prefixSize_), '\0'));
    return old;
}

int32_t DroppedFiles::Append()
{
    return Grow(1);
}

int32_t DroppedFiles::SetEntry(int32_t index, const std::string& name)
{
    if (index < 0)
        return 0;
    // Setting index 5 in a list of 3 adds three entries, leaving 3 and 4 with empty names.
    if (index >= Count())
        Grow(index + 1 - Count());
    std::string& block = entries_[static_cast<size_t>(index)];
    // Cutting the block back to the prefix drops the old name but keeps the prefix bytes, so
    // renaming an entry loses none of its data.
    block.resize(static_cast<size_t>(prefixSize_), '\0');
    block += name;
    // The result counts a terminating zero: an empty name gives 1, while 0 means a negative index.
    return static_cast<int32_t>(name.size()) + 1;
}

int32_t DroppedFiles::RemoveAt(int32_t index)
{
    if (index >= 0 && index < Count())
        entries_.erase(entries_.begin() + index);
    return Count();
}

// The block is a complete entry, prefix included, and must have at least prefixSize_ bytes: Write
// takes the name from behind the prefix and would throw on a shorter one.
void DroppedFiles::InsertCopies(int32_t index, int32_t count, const std::string& block)
{
    if (count <= 0)
        return;
    index = std::clamp(index, 0, Count());
    entries_.insert(entries_.begin() + index, static_cast<size_t>(count), block);
}

// Replaces the directory part of a name, or just its first n characters when n lies inside that
// part. For "a/b/c.txt" the directory "x" gives "x/c.txt", "x/" with n = 2 gives "x/b/c.txt", and
// an empty directory leaves "c.txt".
int32_t DroppedFiles::ChangeDirectory(int32_t index, const std::string& directory, int32_t n)
{
    if (index < 0 || index >= Count())
        return 0;
    std::string name = Name(index);
    size_t cut = name.find_last_of("/\\");
    size_t dirLength = cut == std::string::npos ? 0 : cut + 1;
    std::string result;
    if (directory.empty()) {
        result = name.substr(dirLength);
    } else if (n > 0 && static_cast<size_t>(n) < dirLength) {
        // No separator is added here, so the directory must bring its own.
        result = directory + name.substr(static_cast<size_t>(n));
    } else {
        result = directory;
        if (result.back() != '/' && result.back() != '\\')
            result += '/';
        result += name.substr(dirLength);
    }
    SetEntry(index, result);
    return static_cast<int32_t>(directory.size());
}

int32_t DroppedFiles::AddOne(const std::string& name)
{
    int32_t index = Count();
    SetEntry(index, name);
    // The hook runs once the entry is stored, so an override can read its name and prefix. What it
    // returns is added to the count of new entries.
    return 1 + OnEntryAdded(index);
}

int32_t DroppedFiles::AddStrings(const char* strings, int32_t n)
{
    int32_t added = 0;
    // The count n decides the end, so empty strings become entries too, unlike in
    // SetFromMultiString, which stops at the first empty one.
    for (int32_t i = 0; i < n && strings; ++i) {
        size_t length = std::strlen(strings);
        added += AddOne(std::string(strings, length));
        strings += length + 1;
    }
    return added;
}

int32_t DroppedFiles::SetFromBuffer(const char* strings, int32_t n)
{
    Clear();
    return AddStrings(strings, n);
}

int32_t DroppedFiles::SetFromMultiString(const char* strings)
{
    Clear();
    int32_t added = 0;
    while (strings && *strings) {
        size_t length = std::strlen(strings);
        added += AddOne(std::string(strings, length));
        strings += length + 1;
    }
    return added;
}

int32_t DroppedFiles::AddFromOpenDialog(const std::string& buffer, size_t offset)
{
    // Offset 0 would make offset - 1 wrap around.
    if (offset == 0 || offset > buffer.size())
        return 0;
    // The zero in front of the first name becomes the separator.
    std::string directory = buffer.substr(0, offset - 1);
    // Cuts the directory at its first zero, in case more than one stands before the names.
    directory.resize(std::strlen(directory.c_str()));
    int32_t added = 0;
    size_t at = offset;
    // An empty name ends the list, and so does the end of the buffer; a last name without its zero
    // is taken up to there.
    while (at < buffer.size() && buffer[at] != '\0') {
        size_t end = buffer.find('\0', at);
        if (end == std::string::npos)
            end = buffer.size();
        added += AddOne(directory + "/" + buffer.substr(at, end - at));
        at = end + 1;
    }
    return added;
}

int32_t DroppedFiles::SetFromOpenDialog(const std::string& buffer, size_t offset)
{
    Clear();
    return AddFromOpenDialog(buffer, offset);
}

int32_t DroppedFiles::AddPath(const std::string& path, int32_t mode, const std::vector<std::string>& excluded)
{
    std::vector<std::string> files = CollectFiles(path, mode, excluded);
    entries_.reserve(entries_.size() + files.size());
    int32_t added = 0;
    // The sum can exceed the number of files when OnEntryAdded reports further entries.
    for (const std::string& file : files)
        added += AddOne(file);
    return added;
}

int32_t DroppedFiles::AddPaths(const std::vector<std::string>& paths, int32_t mode,
                               const std::vector<std::string>& excluded)
{
    int32_t added = 0;
    for (const std::string& path : paths)
        added += AddPath(path, mode, excluded);
    return added;
}

int32_t DroppedFiles::SetFromPaths(const std::vector<std::string>& paths, int32_t mode,
                                   const std::vector<std::string>& excluded)
{
    Clear();
    return AddPaths(paths, mode, excluded);
}

int32_t DroppedFiles::OnEntryAdded(int32_t)
{
    return 0;
}

// An override fills the added prefix bytes and returns true; false makes Read set them to zero.
bool DroppedFiles::UpgradePrefix(uint8_t*, int32_t)
{
    return false;
}

void DroppedFiles::FillHeader(uint8_t* header) const
{
    std::memset(header, 0, kHeaderSize);
    PutU16LE(header, static_cast<uint16_t>(kHeaderSize));
    // Byte 2 is the width of the length field before each entry and must match the 4-byte words
    // Write puts out. Read takes width, prefix size and count from these same offsets.
    header[2] = 4;
    PutI32LE(header + 4, prefixSize_);
    PutI32LE(header + 8, Count());
}

// The header comes from the caller and is written as it stands, so it must describe the current
// entries, as FillHeader does. Null means success, otherwise the result is the error text.
const char* DroppedFiles::Write(xdfile& file, const uint8_t* header, uint16_t type, uint16_t key)
{
    uint32_t entry = 0;
    if (const char* error = file.AddEntry(&entry, key))
        return error;
    if (const char* error = file.WriteChecked(header, kHeaderSize))
        return error;
    uint64_t length = kHeaderSize;
    for (const std::string& block : entries_) {
        // The name in its stored form; the prefix bytes unchanged.
        std::string stored = block.substr(0, static_cast<size_t>(prefixSize_)) +
                             EncodeStoredText(std::string_view(block).substr(static_cast<size_t>(prefixSize_)));
        uint8_t word[4];
        PutU32LE(word, static_cast<uint32_t>(stored.size()));
        if (const char* error = file.WriteChecked(word, 4))
            return error;
        if (const char* error = file.WriteChecked(stored.data(), static_cast<uint32_t>(stored.size())))
            return error;
        // The length word covers prefix and name but not itself: a 2-byte prefix and 5 stored name
        // bytes give the word 7 and add 11 to the total. The 64-bit sum keeps a total beyond 32
        // bits detectable below.
        length += 4 + stored.size();
    }
    if (length > UINT32_MAX)
        return DataFileErrorText(DFE_BadObjectSize);
    file.SetEntryType(entry, type);
    return file.AdvanceEnd(static_cast<uint32_t>(length));
}

// Entries are appended to those present, and the ones read before an error stay. Clear the list
// first, and after a failure too if a partial result is unwanted.
const char* DroppedFiles::Read(xdfile& file, uint8_t* header, int32_t n, uint16_t type, uint16_t* key)
{
    std::memset(header, 0, kHeaderSize);
    if (const char* error = file.ReadSizedBlock(n, type, header, kHeaderSize, 1))
        return error;
    if (key)
        *key = file.GetCurrentKey();
    const int width = header[2];
    const int32_t stored = GetI32LE(header + 4);
    const int32_t count = GetI32LE(header + 8);
    // A shorter stored prefix can be extended below, but a longer one holds bytes this list has no
    // room for.
    if (stored > prefixSize_)
        return kNewerVersionText;
    if ((width != 1 && width != 2 && width != 4) || stored < 0 || count < 0)
        return DataFileErrorText(DFE_BadObjectSize);
    // Every entry needs at least its length field: a count the stream cannot
    // hold is refused before anything is reserved.
    if (static_cast<uint64_t>(count) * static_cast<uint64_t>(width) > file.Remaining())
        return DataFileErrorText(DFE_UnexpectedEof);
    const size_t own = static_cast<size_t>(prefixSize_);
    const size_t old = static_cast<size_t>(stored);
    entries_.reserve(entries_.size() + static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        uint32_t length = 0;
        if (const char* error = file.ReadLengthWord(&length, width))
            return error;
        // The length includes the prefix; a smaller value would make length - old wrap around.
        if (length < old)
            return DataFileErrorText(DFE_BadObjectSize);
        // Checked before the name is allocated, so a damaged length cannot request up to 4 GB.
        if (length > file.Remaining())
            return DataFileErrorText(DFE_UnexpectedEof);
        std::string block(own, '\0');
        auto* bytes = reinterpret_cast<uint8_t*>(block.data());
        if (const char* error = file.ReadChecked(bytes, static_cast<uint32_t>(old)))
            return error;
        // With an own prefix of 8 and a stored one of 4, bytes 0 to 3 come from the file and the
        // upgrade gets 4 more to fill. If it declines, the memset also removes anything it wrote
        // there.
        if (old < own && !UpgradePrefix(bytes, static_cast<int32_t>(own - old)))
            std::memset(bytes + old, 0, own - old);
        std::string name(length - old, '\0');
        if (const char* error = file.ReadChecked(name.data(), static_cast<uint32_t>(name.size())))
            return error;
        // A name ends at its first zero, as a terminated string would.
        name.resize(std::strlen(name.c_str()));
        block += DecodeStoredText(name);
        // Entries go in directly, without OnEntryAdded, so reading a record cannot add further
        // ones.
        entries_.push_back(std::move(block));
    }
    return nullptr;
}
