// RandomFile, RandomImport: raw binary numbers into arrays.
#include "data/RandomFile.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "base/Arry.h"
#include "base/ArryElem.h"
#include "base/Errors.h"
#include "base/LeBytes.h"
#include "data/DataFileError.h"

namespace {

struct BinaryType {
    const char* name;
    uint32_t size;
    bool isSigned;
};

const BinaryType kTypes[kBinaryElemTypeCount] = {
    {"Byte", 1, true},   {"Short", 2, true},  {"Int", 4, true},     {"uByte", 1, false}, {"uShort", 2, false},
    {"uInt", 4, false},  {"Float", 4, true},  {"Double", 8, true},  {"LDouble", 8, true},
};

constexpr uint32_t kBlockValues = 1000;

bool IsType(int32_t type)
{
    return type >= 0 && type < kBinaryElemTypeCount;
}

// Every element type passes through double, which holds all 32-bit integers exactly. The default
// branch takes both 8-byte types, so an unknown type must be ruled out before the call.
double ValueOf(const uint8_t* p, int32_t type)
{
    switch (type) {
    case BinByte:
        return static_cast<int8_t>(p[0]);
    case BinShort:
        return GetI16LE(p);
    case BinInt:
        return GetI32LE(p);
    case BinUByte:
        return p[0];
    case BinUShort:
        return GetU16LE(p);
    case BinUInt:
        return GetU32LE(p);
    case BinFloat:
        return GetF32LE(p);
    default:
        return GetF64LE(p);
    }
}

void StoreRandomValue(Arry& array, uint32_t i, double value)
{
    ArryElem::Convert(&value, ArryElemType::Double, array.Elem1D(i), array.ElemType());
}

}  // namespace

const char* BinaryElemTypeName(int32_t type)
{
    return IsType(type) ? kTypes[type].name : nullptr;
}

uint32_t BinaryElemTypeSize(int32_t type)
{
    return IsType(type) ? kTypes[type].size : 0;
}

bool BinaryElemTypeIsSigned(int32_t type)
{
    return !IsType(type) || kTypes[type].isSigned;
}

BinaryImportSpec GetDefaultBinaryImportSpec()
{
    return BinaryImportSpec{};
}

bool RandomFile::MatchBytes(const void* expected, uint32_t n, int64_t offset)
{
    lastError_ = nullptr;
    // The range test comes before the cast, which would otherwise cut a large offset to 32 bits
    // and seek to the wrong place. A negative offset skips the seek altogether.
    if (offset >= 0 && (offset > UINT32_MAX || SeekTo(static_cast<uint32_t>(offset)) != offset)) {
        lastError_ = DataFileErrorText(DFE_UnexpectedEof);
        return false;
    }
    std::vector<uint8_t> bytes(n);
    lastError_ = ReadChecked(bytes.data(), n);
    // False means either a failed read or different bytes; LastError tells them apart, being null
    // after a plain mismatch.
    return !lastError_ && std::memcmp(bytes.data(), expected, n) == 0;
}

const char* RandomImport::ImportSpec(Arry& array, const BinaryImportSpec& request)
{
    if (request.offset < 0 || SeekTo(static_cast<uint32_t>(request.offset)) != request.offset)
        return DataFileErrorText(DFE_UnexpectedEof);
    return Import(array, request.type, request.count, request.gap);
}

const char* RandomImport::Read16(void* buffer, uint32_t n)
{
    // Keeps n * 2 from wrapping, which would read too few bytes and still report success.
    if (n > UINT32_MAX / 2)
        return DataFileErrorText(DFE_UnexpectedEof);
    return ReadChecked(buffer, n * 2);
}

const char* RandomImport::Read32(void* buffer, uint32_t n)
{
    if (n > UINT32_MAX / 4)
        return DataFileErrorText(DFE_UnexpectedEof);
    return ReadChecked(buffer, n * 4);
}

const char* RandomImport::Import(Arry& array, int32_t type, int32_t count, int32_t gap)
{
    const int64_t size = BinaryElemTypeSize(type);
    const int64_t position = SeekBy(0);
    const int64_t length = Length();
    // A negative gap is accepted as long as each value still starts after the previous one: with
    // 8-byte values -4 works and -8 does not. Having nothing to import returns null, as success
    // does, and leaves the array as it was.
    if (size == 0 || position < 0 || length < 0 || gap + size <= 0)
        return nullptr;
    // Each value but the last is followed by its gap.
    int64_t available = (gap + length - position) / (gap + size);
    // With 8-byte values, a gap of 4 and 32 bytes left, (4 + 32) / 12 gives 3 values, at 0, 12 and
    // 24; the last ends exactly at the end of the file. With 31 bytes left it is 2.
    if (count >= 0 && count < available)
        available = count;
    if (available < 1)
        return nullptr;
    const uint32_t n = static_cast<uint32_t>(std::min<int64_t>(available, Arry::kMaxGrowCount));
    // The array keeps its element type in both branches. One that is already longer than n also
    // keeps its length, and its elements past n are not written.
    if (array.IsEmpty()) {
        array.Init1D(array.ElemType(), n);
    } else {
        if (array.Rank() != 1)
            throw ArryError(ArryErrorCode::Only1D, &array, array.Rank());
        if (array.GetSize1D() < n)
            array.Init1D(array.ElemType(), n);
    }
    // Values are read in groups of up to 1000, a group holding each value
    // with the gap behind it but the last; the result is the same as that of
    // reading one value at a time, at a fraction of the calls.
    const int64_t stride = size + gap;
    // At most the bytes the values span in the file.
    const uint32_t groupValues = std::min(kBlockValues, n);
    // For 1000 values of 8 bytes with a gap of 4 this is 999 * 12 + 8 = 11996 bytes, with no gap
    // after the last value.
    std::vector<uint8_t> group(static_cast<size_t>((groupValues - 1) * stride + size));
    // A compact Double target is filled directly.
    double* direct = nullptr;
    // A distance of 8 bytes between neighbours shows that the doubles lie side by side. With n ==
    // 1 there may be no second element to measure, so that test comes first.
    if (array.ElemType() == ArryElemType::Double && (n == 1 || array.Elem1D(1) - array.Elem1D(0) == 8))
        direct = reinterpret_cast<double*>(array.Elem1D(0));
    for (uint32_t done = 0; done < n;) {
        const uint32_t k = std::min(groupValues, n - done);
        const uint32_t bytes = static_cast<uint32_t>((k - 1) * stride + size);
        // A failure here leaves the values of earlier groups in the array.
        if (const char* error = ReadChecked(group.data(), bytes))
            return error;
        for (uint32_t j = 0; j < k; ++j) {
            const double v = ValueOf(&group[j * stride], type);
            if (direct)
                std::memcpy(direct + done + j, &v, sizeof v);
            else
                StoreRandomValue(array, done + j, v);
        }
        done += k;
        // The group ended right after its last value, so the gap before the next group is still to
        // be skipped. After the final value there is no skip, since the file may end there.
        if (gap != 0 && done < n && SeekBy(gap) < 0)
            return DataFileErrorText(DFE_UnexpectedEof);
    }
    return nullptr;
}
