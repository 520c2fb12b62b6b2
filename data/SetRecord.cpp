// Store-set records: writing a set of the store with everything the store
// keeps about it, and reading one back into a set, bringing old curve-layout
// blocks to the current version.
#include "data/SetRecord.h"

#include <cstring>

#include "base/Arry.h"
#include "base/LeBytes.h"
#include "base/NewStr.h"
#include "base/RecordIO.h"
#include "data/CurveLayout.h"
#include "data/DataFileError.h"
#include "data/DataImporter.h"
#include "data/DataSetStore.h"
#include "data/QuelmoData.h"
#include "data/XdfEntryType.h"
#include "data/xdfile.h"

// Stores one data set as a sequence of file entries and loads it back. WriteParts puts the head
// and the curve layout into one record, then the title, comment, label block and arrays, each only
// if there is something to store. The flag word in the head announces which parts follow, and
// ReadSetRecord walks them in the same order, so the sequence and the flags must change on both
// sides together. A layout block passes through UpgradeLayoutBlock before it is decoded into the
// set.
const char kSetRecordNoTarget[] = "Kann Datensatz nicht erzeugen!";

namespace {

constexpr uint32_t kHeadTag = 0x664F;
// The presence flags start above bit 15, clear of the shape that WriteParts keeps in the low byte
// of the same word.
constexpr uint32_t kInputWindow = 0x10000;
constexpr uint32_t kHasTitle = 0x20000;
constexpr uint32_t kHasComment = 0x40000;
constexpr uint32_t kHasLabels = 0x80000;
constexpr int32_t kGridCount = 30000;
// The data-label interval of a layout block, 9000 when unset.
constexpr uint32_t kIntervalAt = 122;
constexpr uint16_t kUnsetInterval = 9000;
// Marks an old layout whose colours were never set.
constexpr uint32_t kOldColorMark = 0x123457;

bool Present(const Arry& a)
{
    return !a.IsEmpty();
}

void Move(uint8_t* to, uint32_t toAt, const uint8_t* from, uint32_t fromAt, uint32_t n)
{
    std::memcpy(to + toAt, from + fromAt, n);
}

// An old block: the default layout with what the old one kept, moved to the
// places the current one keeps it.
void UpgradeOldBlock(uint8_t* block)
{
    // Built in a second buffer because old and new places overlap: the value at 12 goes to 42,
    // while the four bytes from 42 go to 46. Moving within the block would destroy values not yet
    // read. Whatever is not moved keeps its CurveLayout default.
    uint8_t fresh[kStoredLayoutSize];
    WriteRecord(CurveLayout(), fresh);
    Move(fresh, 0, block, 0, 2);
    Move(fresh, 2, block, 2, 2);
    Move(fresh, 4, block, 4, 8);
    Move(fresh, 42, block, 12, 2);
    Move(fresh, 30, block, 14, 2);
    Move(fresh, 14, block, 16, 16);
    Move(fresh, 50, block, 32, 4);
    Move(fresh, 32, block, 36, 2);
    Move(fresh, 38, block, 38, 2);
    Move(fresh, 40, block, 40, 2);
    Move(fresh, 46, block, 42, 4);
    PutU16LE(fresh + 36, 0);
    PutU16LE(fresh + kIntervalAt, kUnsetInterval);
    PutU16LE(fresh + 12, kLayoutTagCurrent);
    // Tested in the old block, where the mark sits at 42. The move above has already carried it to
    // 46 of the new one, so the mesh colour has to be written after that move to replace it.
    if (GetU32LE(block + 42) == kOldColorMark) {
        PutU32LE(fresh + 62, 0x000000FF);
        PutU32LE(fresh + 66, 0x008000FF);
        PutU32LE(fresh + 70, 0x00060004);
        PutU16LE(fresh + 74, 0);
        PutU32LE(fresh + 46, GetDefaultColors().meshColor);
    }
    std::memcpy(block, fresh, kStoredLayoutSize);
}

// The next entry of the record, which must be of that type.
const char* NextOfType(xdfile& file, uint16_t type)
{
    // Steps the file to its next entry. A part of another type is an error and is not skipped,
    // since the head has promised what comes here.
    const uint16_t found = file.NextEntry();
    if (found == XdfFree)
        return DataFileErrorText(DFE_UnexpectedEof);
    return found == type ? nullptr : DataFileErrorText(DFE_UnknownObject);
}

// The text of the type-31 string at the next entry.
const char* ReadNextString(xdfile& file, std::string& text)
{
    if (const char* error = NextOfType(file, XdfStrings))
        return error;
    NewStr stored;
    if (const char* error = file.ReadStrings(-1, stored))
        return error;
    // A std::string must not be assigned from a null pointer, so a missing text becomes an empty
    // one.
    text = stored.Text() ? stored.Text() : "";
    return nullptr;
}

// Collects the flags first, because the head goes out before the parts it announces. Each part
// must be written under the very condition that set its flag, or the reader meets an entry it does
// not expect.
const char* WriteParts(xdfile& file, const QuelmoData& set, int32_t n)
{
    const uint32_t shape = GetSetShape(&set.X, &set.Y, &set.Z);
    const bool titled = set.Title()[0] != 0;
    const bool commented = set.Comment() && set.Comment()[0] != 0;
    uint32_t flags = shape & 0xFF;
    if (set.inputWindowId != 0)
        flags |= kInputWindow;
    if (titled)
        flags |= kHasTitle;
    if (commented)
        flags |= kHasComment;
    if (set.DataLabels())
        flags |= kHasLabels;
    // 44 + 178 = 222 bytes in one record. The head fills only its first 12 bytes here; the zero
    // initialisation gives the other 32 a defined value.
    uint8_t record[kStoreSetHeadSize + kStoredLayoutSize] = {};
    PutU32LE(record, kHeadTag);
    PutI32LE(record + 4, n);
    PutU32LE(record + 8, flags);
    WriteRecord(static_cast<const CurveLayout&>(set), record + kStoreSetHeadSize);
    // The cast loses nothing, as WriteSetRecord has refused numbers above 0xFFFF.
    if (const char* error = file.WriteFixedRecord(XdfStoreSet, record, sizeof record, static_cast<uint16_t>(n)))
        return error;
    if (titled)
        if (const char* error = file.WriteCString(set.Title(), 0, XdfStrings))
            return error;
    if (commented)
        if (const char* error = file.WriteCString(set.Comment(), 0, XdfStrings))
            return error;
    if (const DataLabelParams* labels = set.DataLabels()) {
        uint8_t block[DataLabelParams::kSize] = {};
        WriteRecord(*labels, block);
        if (const char* error = file.WriteBlock(XdfDataLabel, block, sizeof block, 0))
            return error;
    }
    // Present arrays are packed without gaps: a set with only X and Z gives X, Z and a count of 2.
    // Which ones they are has to come from the shape bits in the head.
    const Arry* arrays[3] = {};
    int32_t count = 0;
    for (const Arry* a : {&set.X, &set.Y, &set.Z})
        if (Present(*a))
            arrays[count++] = a;
    if (count == 0)
        return nullptr;
    // For three arrays forming a grid or points, 30000 is passed in place of the 3; the list
    // itself still holds three pointers.
    if (count == 3 && (shape & (DSS_Grid | DSS_Points)))
        count = kGridCount;
    return file.WriteArrays(arrays, count, 0, set.Title(), 0);
}

}  // namespace

void UpgradeLayoutBlock(uint8_t* block)
{
    // Offset 12 decides the path. The block must have room for kStoredLayoutSize bytes, since an
    // old one is rewritten over that whole length.
    switch (GetU16LE(block + 12)) {
    case kLayoutTagCurrent:
        return;
    // Fills the 36 bytes from 86 to 121 with the default colour reference, then falls through,
    // because the interval that starts right behind them at 122 needs its check too.
    case kLayoutTagColorRef: {
        uint8_t ref[CurveColorRef::kSize];
        WriteRecord(GetDefaultColorRef(), ref);
        std::memcpy(block + 86, ref, 36);
        PutU16LE(block + 12, kLayoutTagCurrent);
        [[fallthrough]];
    }
    case kLayoutTagLabels:
        if (GetU16LE(block + kIntervalAt) == 0)
            PutU16LE(block + kIntervalAt, kUnsetInterval);
        return;
    default:
        UpgradeOldBlock(block);
        return;
    }
}

const char* WriteSetRecord(xdfile& file, const DataSetStore& store, int32_t n)
{
    const char* error = nullptr;
    // The negative test comes first, so the cast to unsigned is only reached with a valid value.
    // The upper limit exists because the record's key has 16 bits.
    if (n < 0 || static_cast<uint32_t>(n) >= store.SetCount() || n > 0xFFFF)
        error = DataFileErrorText(DFE_UnknownObject);
    else
        error = WriteParts(file, *store.GetSet(static_cast<uint32_t>(n)), n);
    // Applies to a refused number as well, so after an error the caller cannot go on writing to
    // this file. The result of Close is dropped in favour of the first error.
    if (error)
        (void)file.Close(false);
    return error;
}

// Parts go into the set as they are read, the arrays last. An error after the target is chosen
// therefore leaves the layout or title already loaded in place, with the old arrays.
const char* ReadSetRecord(DataImporter& importer, xdfile& file, int32_t entry, int32_t& index, bool headerOnly)
{
    uint8_t head[kStoreSetHeadSize];
    if (const char* error = file.ReadStoreSetHead(entry, head))
        return error;
    const int32_t wanted = index == -2 ? GetI32LE(head + 4) : index;
    const uint32_t flags = GetU32LE(head + 8);
    DataSetStore& store = importer.Store();
    // A damaged number must not make the store create sets without end.
    if (wanted > static_cast<int32_t>(store.SetCount()) + DataImporter::kNewSetRoom) {
        // Reported here because ChooseReadTarget is not reached, and callers rely on the user
        // having already seen the message that belongs to the returned text.
        importer.ReportCreationFailure();
        index = -2;
        return kSetRecordNoTarget;
    }
    index = importer.ChooseReadTarget(wanted, nullptr);
    if (index < 0 || static_cast<uint32_t>(index) >= store.SetCount()) {
        // With a negative wanted number the return is null although nothing was read, so callers
        // have to look at index as well as at the error.
        index = -2;
        // The target choice has shown why the set could not be made; a
        // cancelled question needs no message.
        return wanted >= 0 ? kSetRecordNoTarget : nullptr;
    }
    QuelmoData& set = *store.GetSet(static_cast<uint32_t>(index));
    uint8_t block[kStoredLayoutSize];
    // The layout is read with headerOnly too, but is then discarded and the set keeps its own.
    if (const char* error = file.ReadChecked(block, sizeof block))
        return error;
    if (!headerOnly) {
        UpgradeLayoutBlock(block);
        ReadRecord(static_cast<CurveLayout&>(set), block);
    }
    set.SetFlags(0, CSF_Modified);

    std::string text;
    if (flags & kHasTitle) {
        if (const char* error = ReadNextString(file, text))
            return error;
        set.SetTitle(text.c_str());
    } else {
        // Clears the title the target had before; otherwise it would seem to belong to the loaded
        // data. The comment is treated alike.
        set.SetTitle("");
    }
    if (flags & kHasComment) {
        if (const char* error = ReadNextString(file, text))
            return error;
        set.SetComment(text.c_str());
    } else {
        set.SetComment(nullptr);
    }
    if (!headerOnly)
        set.ShowDataLabels((flags & kHasLabels) != 0);
    if (flags & kHasLabels) {
        // The label entry is stepped onto even with headerOnly, because the arrays come behind it;
        // only its content stays unread.
        if (const char* error = NextOfType(file, XdfDataLabel))
            return error;
        if (!headerOnly && set.DataLabels()) {
            uint8_t labels[DataLabelParams::kSize];
            if (const char* error = file.ReadBlock(-1, XdfDataLabel, labels, sizeof labels, nullptr))
                return error;
            ReadRecord(*set.DataLabels(), labels);
        }
    }
    Arry* arrays[3] = {};
    if (flags & 7) {
        if (const char* error = file.ReadStoreSetArrays(flags & 7, arrays)) {
            // Arrays read before the failure still belong to this function, as TakeArrays has not
            // been called. Deleting a null entry does nothing.
            for (Arry*& a : arrays)
                delete a;
            return error;
        }
    }
    // A record without arrays leaves an empty set.
    set.TakeArrays(arrays);
    // Derived from the arrays just taken, so it has to follow TakeArrays: X and Y alone give 1, a
    // filled Z gives 0, and an empty set gives 1.
    set.twoD = set.Z.IsEmpty() ? 1 : 0;
    return nullptr;
}
