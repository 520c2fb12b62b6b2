// xdf container: data-set records (type 14), which group one to three array
// records behind an 84-byte head, and the reader of the store's data-set
// records (type 29) written by the application shell.
#include <algorithm>
#include <bit>
#include <memory>

#include "base/Arry.h"
#include "base/LeBytes.h"
#include "base/NewStr.h"
#include "data/DataFileError.h"
#include "data/d2DSet.h"
#include "data/d3DPtrSet.h"
#include "data/xdfile.h"

namespace {

// The head is two 16-bit words, the ordinal of the first array and the number of arrays, with the
// title field from offset 4 on.
constexpr uint32_t kSetHeadSize = 84;
// Stands in the entry's key in place of 3; the head still stores 3 as the number of arrays.
constexpr int32_t kSetGridCount = 30000;
constexpr uint32_t kStoreHeadSize = 44;
constexpr uint16_t kStoreSetTag = 26191;
// These are bits 17 to 19 of the flag word at offset 8 of a store head; bits 0 to 2 of the same
// word tell which of the three arrays are present.
constexpr uint32_t kStoreTitle = 0x20000;
constexpr uint32_t kStoreExtra1 = 0x40000;
constexpr uint32_t kStoreExtra2 = 0x80000;

// An array without records counts as missing, just like a null pointer.
bool SetExists(const Arry* a)
{
    return a && a->RecordCount() > 0;
}

// The count a set is written with: for count <= 0 the position of the last
// existing array among the first two (count -1 on a set without Z) or three;
// three arrays forming a grid or points in space are written as 30000.
int32_t ChooseCount(int32_t count, bool noZ, const Arry* const* arrays, uint32_t shape)
{
    if (count <= 0) {
        const int k = (count == -1 && noZ) ? 2 : 3;
        count = 0;
        // Gaps count: with records in the first and third array but none in the second, the result
        // is 3, so the third keeps its position. With no records at all it is 0.
        for (int i = 0; i < k; ++i)
            if (SetExists(arrays[i]))
                count = i + 1;
    }
    if (count == 3 && (shape & (DSS_Grid | DSS_Points)))
        count = kSetGridCount;
    return count;
}

// Clears the pointers as well, so a caller that gets an error holds nothing it could delete again.
void DestroyArrays(Arry* out[3])
{
    for (int i = 0; i < 3; ++i) {
        delete out[i];
        out[i] = nullptr;
    }
}

}  // namespace

// The head refers to its arrays by ordinal among the array records, not by directory position. The
// count of existing arrays is therefore taken before the arrays are appended: with 5 already
// stored, a set of three claims ordinals 5, 6 and 7. Nothing else may add an array in between.
const char* xdfile::WriteArrays(const Arry* const* arrays, int32_t count, uint8_t mode, const char* title,
                                uint16_t key)
{
    if (count < 0 || (count > 3 && count != kSetGridCount))
        return DataFileErrorText(DFE_TooManyValues);
    if (!IsOpen())
        return DataFileErrorText(DFE_NotOpenForWrite);
    const int n = count == kSetGridCount ? 3 : count;
    const uint32_t first = CountEntries(XdfArray);
    // The head names the first array by a 16-bit ordinal.
    if (first + n > 0xFFFF)
        return DataFileErrorText(DFE_HeaderOverflow);
    uint32_t entry = 0;
    // The key receives the unreduced count, 30000 included, because ReadDataSetArrays selects
    // records by comparing this key.
    if (const char* error = AddEntry(&entry, static_cast<uint16_t>(count)))
        return error;
    uint8_t head[kSetHeadSize] = {};
    PutU16LE(head, static_cast<uint16_t>(first));
    PutU16LE(head + 2, static_cast<uint16_t>(n));
    CopyTitle(reinterpret_cast<char*>(head + 4), title ? title : "");
    if (const char* error = WriteBody(head, kSetHeadSize))
        return error;
    // Reached only after the head is written, so an entry whose head failed is not marked here as
    // a data set.
    SetEntryType(entry, XdfDataSet);
    if (const char* error = AdvanceEnd(kSetHeadSize))
        return error;
    const Arry empty;
    for (int i = 0; i < n; ++i) {
        // A missing array is written as an empty one; leaving it out would shift the later arrays
        // to wrong ordinals.
        const Arry* a = arrays[i] ? arrays[i] : &empty;
        if (const char* error = WriteArray(*a, mode, key))
            return error;
    }
    return nullptr;
}

const char* xdfile::WriteDataSet(const d2DSet& set, int32_t count, uint8_t mode, const char* title, uint16_t key)
{
    const Arry* arrays[3] = {&set.X, &set.Y, &set.Z};
    // A null Z keeps it out of both the shape test and the count; an explicit count of 3 then
    // stores an empty third array.
    if (!set.HasZ())
        arrays[2] = nullptr;
    count = ChooseCount(count, !set.HasZ(), arrays, GetSetShape(arrays[0], arrays[1], arrays[2]));
    return WriteArrays(arrays, count, mode, title, key);
}

const char* xdfile::WriteCurveData(const CurveData& set, int32_t count, uint8_t mode, const char* title,
                                   uint16_t key)
{
    const Arry* arrays[3] = {set.Get(0), set.Get(1), set.HasZ() ? set.Get(2) : nullptr};
    count = ChooseCount(count, !set.HasZ(), arrays, GetSetShape(arrays[0], arrays[1], arrays[2]));
    return WriteArrays(arrays, count, mode, title, key);
}

// A positive count with n >= 0 picks the n-th record whose key equals it, a negative one limits
// how many arrays are read, and 0 does neither. On success the caller owns the arrays in out; on
// error all three are null.
const char* xdfile::ReadDataSetArrays(int32_t n, Arry* out[3], int32_t count, int32_t wanted, std::string* title,
                                      uint16_t* firstKey)
{
    for (int i = 0; i < 3; ++i)
        out[i] = nullptr;
    if (title)
        title->clear();
    if (firstKey)
        *firstKey = 0xFFFF;
    if (n >= 0 && count > 0) {
        // The n-th data-set record written with this count.
        int32_t seen = 0;
        int32_t found = -1;
        for (uint32_t i = 0; i <= LastEntry() && found < 0; ++i) {
            const Entry e = GetEntry(i);
            if (e.type == XdfFree)
                break;
            // The counter advances only on a matching record, since it is evaluated last: for n =
            // 1 the first match compares 0 and the second compares 1 and is taken.
            if (e.type == XdfDataSet && e.key == static_cast<uint16_t>(count) && seen++ == n)
                found = static_cast<int32_t>(i);
        }
        if (found < 0)
            return DataFileErrorText(DFE_UnknownObject);
        SetCursor(static_cast<uint32_t>(found));
        // From here on -1 makes SeekEntry use the cursor just set instead of searching by ordinal.
        n = -1;
    }
    if (const char* error = SeekEntry(n, XdfDataSet))
        return error;
    uint8_t head[kSetHeadSize];
    if (int32_t code = ReadCode(head, kSetHeadSize))
        return DataFileErrorText(code);
    const uint16_t first = GetU16LE(head);
    uint32_t k = GetU16LE(head + 2);
    if (title)
        *title = TitleOfField(reinterpret_cast<const char*>(head + 4));
    if (firstKey)
        *firstKey = GetEntryKey(first, XdfArray);
    // A set holds at most three arrays.
    if (k > 3)
        return DataFileErrorText(DFE_TooManyValues);
    // A record whose key differs from the wanted count gives at most that many arrays: -2 on a
    // record with three reads two, and -30000 allows three.
    if (count < 0 && GetCurrentKey() != static_cast<uint16_t>(-count)) {
        const uint32_t w = count == -kSetGridCount ? 3 : static_cast<uint32_t>(-count);
        k = std::min(k, w);
    }
    for (uint32_t i = 0; i < k; ++i) {
        if (const char* error = ReadArray(first + static_cast<int32_t>(i), out[i], 0, wanted)) {
            DestroyArrays(out);
            return error;
        }
    }
    return nullptr;
}

// With n >= 0, a negative count becomes 2 or 30000 by the dimension of the set, so only records
// written with that key are searched. On error the set keeps its old contents.
const char* xdfile::ReadDataSet(int32_t n, d2DSet& set, int32_t count, std::string* title, uint16_t* firstKey)
{
    if (count < 0)
        count = set.Is2D() ? 2 : kSetGridCount;
    Arry* read[3] = {nullptr, nullptr, nullptr};
    const char* error = ReadDataSetArrays(n, read, count, static_cast<int32_t>(ArryElemType::Double), title,
                                          firstKey);
    if (error)
        return error;
    Arry* targets[3] = {&set.X, &set.Y, set.Is2D() ? nullptr : &set.Z};
    for (int i = 0; i < 3; ++i) {
        // Takes ownership even when there is no target, so a third array read for a 2D set is
        // freed here.
        std::unique_ptr<Arry> array(read[i]);
        if (!targets[i])
            continue;
        // Done even if the record held fewer arrays, so that old values do not remain beside the
        // new ones.
        targets[i]->Free();
        if (array)
            targets[i]->Swap(*array);
    }
    return nullptr;
}

// The buffer must hold 44 bytes; its content is meaningful only when null is returned.
const char* xdfile::ReadStoreSetHead(int32_t n, uint8_t* head44)
{
    if (const char* error = SeekEntry(n, XdfStoreSet))
        return error;
    if (int32_t code = ReadCode(head44, kStoreHeadSize))
        return DataFileErrorText(code);
    if (GetU16LE(head44) != kStoreSetTag)
        return DataFileErrorText(DFE_UnknownDataType);
    return nullptr;
}

const char* xdfile::ReadStoreSet(int32_t n, Arry* out[3], std::string* title, uint32_t* identifier)
{
    for (int i = 0; i < 3; ++i)
        out[i] = nullptr;
    if (title)
        title->clear();
    uint8_t head[kStoreHeadSize];
    if (const char* error = ReadStoreSetHead(n, head))
        return error;
    if (identifier)
        *identifier = GetU32LE(head + 4);
    const uint32_t flags = GetU32LE(head + 8);
    if (flags & kStoreTitle) {
        const uint16_t type = NextEntry();
        if (type == XdfFree)
            return DataFileErrorText(DFE_UnexpectedEof);
        if (type != XdfStrings)
            return DataFileErrorText(DFE_UnknownObject);
        NewStr text;
        // A title that cannot be read is not an error: it stays empty and the arrays are still
        // read.
        if (title && ReadStrings(-1, text) == nullptr && text.Text())
            *title = FitTitle(text.Text());
    }
    return ReadStoreSetArrays(flags, out);
}

// Expects the cursor on the title record if the set has one, otherwise on the head. The optional
// records are stepped over in their stored order, which leads to the data-set record.
const char* xdfile::ReadStoreSetArrays(uint32_t flags, Arry* out[3])
{
    for (int i = 0; i < 3; ++i)
        out[i] = nullptr;
    if (flags & kStoreExtra1)
        NextEntry();
    if (flags & kStoreExtra2)
        NextEntry();
    const uint32_t present = flags & 7;
    if (present == 0)
        return nullptr;
    NextEntry();
    // As n is -1, the positive count neither searches nor limits; the number of arrays comes from
    // the record's own head.
    const char* error = ReadDataSetArrays(-1, out, std::popcount(present),
                                          static_cast<int32_t>(ArryElemType::Double), nullptr, nullptr);
    if (error)
        return error;
    // The arrays were stored without gaps: put them back in their slots.
    if ((flags & 4) && !out[2]) {
        // Z has to move before Y. With flags 6 the arrays arrive in slots 0 and 1: Z goes from 1
        // to 2, which frees slot 1 for Y. With flags 5 only Z moves, from 1 to 2.
        int from = out[1] ? 1 : 0;
        out[2] = out[from];
        out[from] = nullptr;
    }
    if ((flags & 2) && !out[1]) {
        out[1] = out[0];
        out[0] = nullptr;
    }
    return nullptr;
}

// Tries the store sets in order until the identifier matches. The loop has no bound of its own:
// the error for an ordinal past the last record ends it and is what the caller gets when nothing
// matches.
const char* xdfile::FindStoreSet(uint32_t identifier, Arry* out[3])
{
    for (int i = 0; i < 3; ++i)
        out[i] = nullptr;
    // Put back on success and failure alike, so a lookup does not disturb a caller walking the
    // directory.
    const uint32_t saved = Cursor();
    const char* error = nullptr;
    for (int32_t n = 0;; ++n) {
        uint8_t head[kStoreHeadSize];
        if ((error = ReadStoreSetHead(n, head)) != nullptr)
            break;
        if (GetU32LE(head + 4) != identifier)
            continue;
        const uint32_t flags = GetU32LE(head + 8);
        // Moves onto the title without reading it, the position ReadStoreSetArrays starts from.
        if (flags & kStoreTitle)
            NextEntry();
        error = ReadStoreSetArrays(flags, out);
        break;
    }
    SetCursor(saved);
    return error;
}
