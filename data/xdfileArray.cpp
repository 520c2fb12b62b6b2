// xdf container: array records (type 13). An array is stored complete (all
// of its storage with the records of its view) or compact (the visible
// elements only), raw or deflated, or as a reference to an earlier record
// holding the same shared storage. Every field read is checked before it
// sizes an allocation or addresses memory.
#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "base/Arry.h"
#include "base/ArryBroadcastIter.h"
#include "base/ArryBuffer.h"
#include "base/ArryShape.h"
#include "base/Errors.h"
#include "base/LeBytes.h"
#include "data/DataFileError.h"
#include "data/xdfile.h"

namespace {

constexpr uint16_t kArrayTag = 0x726C;
constexpr uint32_t kHeadSize = 14;
constexpr int kMaxDims = 10;
constexpr uint32_t kArrayMaxU32 = 0xFFFFFFFFu;
// deflate cannot expand data by more than about 1032:1; a record claiming
// more is damaged and must not size an allocation.
constexpr uint64_t kMaxInflateRatio = 1032;

enum ArrayFlag : uint16_t {
    AF_Complete = 1,
    AF_NoData = 2,
    AF_Reference = 4,
    AF_Shared = 8,
    AF_Zipped = 16,
};

// Bytes of one element on file (Float is stored with 4 bytes, LDouble with 8).
uint32_t FileElemSize(uint16_t type)
{
    static const uint32_t kSizes[] = {1, 4, 4, 4, 8, 8, 16};
    return type < 7 ? kSizes[type] : 0;
}

// The element type an array record is read as.
ArryElemType ReadType(uint16_t type)
{
    return type == static_cast<uint16_t>(ArryElemType::Float) ? ArryElemType::Double
                                                              : static_cast<ArryElemType>(type);
}

// An array with dimension records and no storage (a shape-only record).
void MakeShapeOnly(Arry& a, ArryElemType type, int n, const int32_t* extents)
{
    a.Init1D(type, 1);  // the element type; Free keeps it
    a.Free();
    if (n == 0)
        return;
    a.SetRecordCount(n);
    a.SetDimsFromExtents(extents, a.ElemSize());
    a.UnfixAll();
}

// Widens n floats at the start of the storage into n doubles, from the last
// element to the first, so that no float is overwritten before it is read.
void WidenFloats(uint8_t* data, uint64_t n)
{
    for (uint64_t i = n; i-- > 0;) {
        float f;
        std::memcpy(&f, data + 4 * i, 4);
        const double d = f;
        std::memcpy(data + 8 * i, &d, 8);
    }
}

const char* Text(int32_t code)
{
    return DataFileErrorText(code);
}

}  // namespace

struct xdfile::ArrayHead {
    uint16_t dims = 0;
    uint16_t type = 0;
    uint16_t flags = 0;
    uint16_t blockSize = 0;
    uint32_t data = 0;
    uint32_t offset = 0;   // of the record in the stream

    bool Complete() const { return flags & AF_Complete; }
    // Number of u32 words in the dimension block.
    uint32_t BlockWords() const { return Complete() ? 5u * dims : dims; }
};

// ----- Writing -----

const char* xdfile::WriteArray(const Arry& array, uint8_t mode, uint16_t key)
{
    if (!IsOpen())
        return Text(DFE_NotOpenForWrite);
    const bool compact = mode & 1;
    const int records = array.RecordCount();
    // An array without storage can only be stored as its shape.
    const bool shapeOnly = (mode & 2) || (records > 0 && !array.Data());
    const uint32_t elemSize = array.ElemSize();

    std::vector<uint8_t> block;
    uint64_t count = 0;
    int d = 0;
    if (!compact) {
        d = records;
        block.resize(20u * d);
        const ArryDim* dims = array.Records();
        for (int r = 0; r < d; ++r) {
            PutU32LE(&block[4 * r], dims[r].extent);
            PutU32LE(&block[4 * d + 12 * r], dims[r].start);
            PutU32LE(&block[4 * d + 12 * r + 4], dims[r].count);
            PutU32LE(&block[4 * d + 12 * r + 8], dims[r].step);
            PutU32LE(&block[16 * d + 4 * r], dims[r].fixed);
        }
        count = d > 0 ? array.GetBlockElemCount() : 0;
    } else {
        int32_t counts[Arry::kMaxRank] = {};
        d = array.GetCounts(counts);
        block.resize(4u * d);
        for (int i = 0; i < d; ++i)
            PutU32LE(&block[4 * i], static_cast<uint32_t>(counts[i]));
        count = array.GetElemCount();
    }

    const bool shared = array.IsShared();
    const int32_t ordinal = static_cast<int32_t>(CountEntries(XdfArray));
    uint16_t flags = static_cast<uint16_t>((compact ? 0 : AF_Complete) | (shapeOnly ? AF_NoData : 0));
    uint64_t dataBytes = 0;
    const Arry* reference = nullptr;
    if (!shapeOnly && mode == 0 && shareMode_ == 1 && shared)
        reference = FindSharedStorage(-1, array.Data());
    uint32_t dataWord = 0;
    if (reference) {
        flags |= AF_Reference;
        for (const SharedData& s : shared_)
            if (s.storage == reference)
                dataWord = static_cast<uint32_t>(s.ordinal);
    } else if (!shapeOnly) {
        dataBytes = count * elemSize;
        if (dataBytes > kArrayMaxU32)
            return Text(DFE_ArrayTooLarge);
        dataWord = static_cast<uint32_t>(dataBytes);
        if (mode == 0 && shared)
            flags |= AF_Shared;
        if (!compact && ShouldCompress(dataWord))
            flags |= AF_Zipped;
    }
    // Offsets are 32-bit: a record that would end past 4 GiB is refused
    // before anything is written.
    const uint64_t recordBytes = kHeadSize + block.size() + dataBytes;
    if (uint64_t(NextFreeOffset()) + recordBytes + 256 * kEntrySize > kArrayMaxU32)
        return Text(DFE_DiskFull);

    uint32_t entry = 0;
    if (const char* error = AddEntry(&entry, key))
        return error;
    const uint32_t start = NextFreeOffset();
    uint8_t head[kHeadSize];
    PutU16LE(head, kArrayTag);
    PutU16LE(head + 2, static_cast<uint16_t>(d));
    PutU16LE(head + 4, static_cast<uint16_t>(array.ElemType()));
    PutU16LE(head + 6, flags);
    PutU16LE(head + 8, static_cast<uint16_t>(block.size()));
    PutU32LE(head + 10, dataWord);
    RawWrite(head, kHeadSize);
    if (!block.empty())
        RawWrite(block.data(), static_cast<uint32_t>(block.size()));
    if (WriteError() != 0)
        return FailWrite(WriteError());

    uint32_t stored = 0;
    if (dataBytes > 0) {
        stored = dataWord;
        if (compact) {
            if (const char* error = WriteVisible(array))
                return error;
        } else if (flags & AF_Zipped) {
            int32_t code = Deflate(array.Data(), stored);
            if (code == DFE_CompressFailed) {
                // Stored raw after all: the head loses its compression flag.
                stored = dataWord;
                const uint32_t dataStart = start + kHeadSize + static_cast<uint32_t>(block.size());
                if (SeekTo(dataStart) < 0)
                    return FailWrite(DFE_NotOpenForWrite);
                if ((code = WriteCode(array.Data(), dataWord)) != 0)
                    return FailWrite(code);
                uint8_t word[2];
                PutU16LE(word, static_cast<uint16_t>(flags & ~AF_Zipped));
                if (SeekTo(start + 6) < 0 || (code = WriteCode(word, 2)) != 0)
                    return FailWrite(code != 0 ? code : DFE_NotOpenForWrite);
                if (SeekTo(dataStart + dataWord) < 0)
                    return FailWrite(DFE_NotOpenForWrite);
            } else if (code != 0) {
                return FailWrite(code);
            }
        } else if (int32_t code = WriteCode(array.Data(), dataWord)) {
            return FailWrite(code);
        }
    }
    if (WriteError() != 0)
        return FailWrite(WriteError());
    if (!compact && dataBytes > 0 && shareMode_ == 1 && shared) {
        auto holder = std::make_unique<Arry>();
        holder->Assign(array, ArryCopyMode::Share);
        AddShared(SharedData{holder.release(), ordinal});
    }
    SetEntryType(entry, XdfArray);
    return AdvanceEnd(static_cast<uint32_t>(kHeadSize + block.size() + stored));
}

// The visible elements run by run; runs that are not contiguous are gathered
// into a staging buffer first.
const char* xdfile::WriteVisible(const Arry& array)
{
    const uint32_t size = array.ElemSize();
    std::vector<uint8_t> staging;
    ArryBroadcastIter walk;
    walk.Init(array);
    while (walk.Next()) {
        const uint8_t* p = walk.Run();
        const uint32_t n = walk.RunCount();
        int32_t code = 0;
        if (walk.RunStep() == static_cast<int64_t>(size)) {
            code = WriteCode(p, n * size);
        } else {
            staging.resize(static_cast<size_t>(n) * size);
            for (uint32_t i = 0; i < n; ++i)
                std::memcpy(&staging[size_t(i) * size], p + int64_t(i) * walk.RunStep(), size);
            code = WriteCode(staging.data(), n * size);
        }
        if (code != 0)
            return FailWrite(code);
    }
    return nullptr;
}

// The shared storage entered for an ordinal (ordinal >= 0) or holding the
// given element data; null when the list has none.
const Arry* xdfile::FindSharedStorage(int32_t ordinal, const uint8_t* data) const
{
    for (const SharedData& s : shared_) {
        if (ordinal >= 0 ? s.ordinal == ordinal : s.storage->Data() == data)
            return s.storage;
    }
    return nullptr;
}

// ----- Reading -----

namespace {

// Checks the extents of a dimension block (the first d words) and copies
// them; the storage they describe must be addressable with 32 bits.
int32_t TakeExtents(int d, const uint32_t* words, ArryElemType type, int32_t* extents, uint64_t* count)
{
    uint64_t n = 1;
    for (int i = 0; i < d; ++i) {
        if (words[i] == 0 || words[i] > 0x7FFFFFFFu)
            return DFE_BadObjectSize;
        extents[i] = static_cast<int32_t>(words[i]);
        n *= words[i];
        if (n * ArryElemSize(type) > kArrayMaxU32)
            return DFE_ArrayTooLarge;
    }
    *count = n;
    return 0;
}

// Puts the stored view on an array built from the block's extents: the
// triples {start, count, step} (a step of 0 leaves the dimension whole),
// then the fixed marks, which are byte offsets of the fixed index as stored
// and are re-based on the element size the array is read with.
int32_t ApplyView(Arry& a, int d, const uint32_t* words, uint16_t fileType)
{
    ArryDim* records = a.Records();
    int fixedCount = 0;
    for (int r = 0; r < d; ++r)
        if (words[4 * d + r] != 0)
            ++fixedCount;
    if (fixedCount >= d)
        return DFE_BadObjectSize;
    for (int r = 0; r < d; ++r) {
        const uint32_t step = words[d + 3 * r + 2];
        if (step == 0)
            continue;
        ArryDim& rec = records[r];
        const uint32_t count = words[d + 3 * r + 1];
        if (count == 0)
            throw ArryError(ArryErrorCode::BadSize, &a, 0);
        rec.step = step;
        rec.start = std::min(words[d + 3 * r], rec.extent - 1);
        rec.count = std::min(count, (rec.extent - rec.start - 1) / step + 1);
    }
    const uint64_t memSize = a.ElemSize();
    const uint64_t fileSize = FileElemSize(fileType);
    for (int r = 0; r < d; ++r) {
        const uint32_t mark = words[4 * d + r];
        if (mark == 0)
            continue;
        ArryDim& rec = records[r];
        const uint64_t fileStride = rec.byteStride / memSize * fileSize;
        const uint64_t offset = mark - 1;
        if (fileStride == 0 || offset % fileStride != 0 || offset / fileStride >= rec.extent)
            return DFE_BadObjectSize;
        const ArryDim view = rec;
        rec.Reset();
        a.FixRecord(static_cast<uint32_t>(offset / fileStride), r);
        rec.start = view.start;
        rec.count = view.count;
        rec.step = view.step;
    }
    return 0;
}

}  // namespace

const char* xdfile::ReadArrayHead(ArrayHead& head)
{
    head = ArrayHead{};
    head.offset = GetEntry(cursor_).offset;
    uint8_t bytes[kHeadSize];
    if (int32_t code = ReadCode(bytes, kHeadSize))
        return Text(code);
    head.dims = GetU16LE(bytes + 2);
    head.type = GetU16LE(bytes + 4);
    head.flags = GetU16LE(bytes + 6);
    head.blockSize = GetU16LE(bytes + 8);
    head.data = GetU32LE(bytes + 10);
    if (GetU16LE(bytes) != kArrayTag)
        return Text(DFE_UnknownDataType);
    if (head.dims > kMaxDims)
        return Text(DFE_TooManyDimensions);
    if (FileElemSize(head.type) == 0)
        return Text(DFE_UnknownDataType);
    if (head.blockSize != 4 * head.BlockWords())
        return Text(DFE_BadObjectSize);
    return nullptr;
}

// Bytes from the data's start to the next record (an entry other than a
// free or continuation entry) or to the end of the stream.
uint64_t xdfile::StoredLength(uint32_t dataStart)
{
    const int64_t length = Length();
    uint64_t end = length > 0 ? static_cast<uint64_t>(length) : 0;
    for (uint32_t j = cursor_ + 1; j <= lastEntry_; ++j) {
        const Entry e = GetEntry(j);
        if (e.type != XdfFree && e.type != XdfContinuation) {
            end = std::min<uint64_t>(end, e.offset);
            break;
        }
    }
    return end > dataStart ? end - dataStart : 0;
}

// Reads the data that follows a record's block (the stream stands there)
// into a new array of the block's extents.
const char* xdfile::ReadOwnData(const ArrayHead& head, const uint32_t* words, Arry& out)
{
    const ArryElemType type = ReadType(head.type);
    int32_t extents[kMaxDims];
    uint64_t count = 0;
    if (int32_t code = TakeExtents(head.dims, words, type, extents, &count))
        return Text(code);
    const uint64_t fileBytes = count * FileElemSize(head.type);
    if (head.data != fileBytes)
        return Text(DFE_BadObjectSize);
    uint64_t stored = 0;
    if (head.flags & AF_Zipped) {
        stored = std::min<uint64_t>(StoredLength(head.offset + kHeadSize + head.blockSize), kArrayMaxU32);
        if (fileBytes > stored * kMaxInflateRatio)
            return Text(DFE_InflateFailed);
    } else if (fileBytes > Remaining()) {
        return Text(DFE_UnexpectedEof);
    }
    out.InitN(type, head.dims, extents);
    int32_t code = (head.flags & AF_Zipped)
                       ? Inflate(out.Data(), fileBytes, static_cast<uint32_t>(stored))
                       : ReadCode(out.Data(), static_cast<uint32_t>(fileBytes));
    if (code != 0) {
        out.Free();
        return Text(code);
    }
    if (head.type == static_cast<uint16_t>(ArryElemType::Float))
        WidenFloats(out.Data(), count);
    return nullptr;
}

// Reads the storage of the earlier record `referenced` (which must hold data
// of its own); the cursor is restored afterwards.
const char* xdfile::ReadReferenced(int32_t ordinal, int32_t referenced, Arry& storage)
{
    if (referenced < 0 || referenced >= ordinal)
        return Text(DFE_UnknownReference);
    if (!IsOpen())
        return Text(DFE_NotOpenForRead);
    // The cursor comes back also when an array error ends the read.
    struct KeepCursor {
        xdfile& file;
        uint32_t saved;
        ~KeepCursor() { file.SetCursor(saved); }
    } keep{*this, cursor_};
    const char* error = nullptr;
    const int32_t index = FindEntry(referenced, XdfArray);
    ArrayHead head;
    uint32_t words[5 * kMaxDims] = {};
    if (index < 0) {
        error = Text(DFE_UnknownObject);
    } else {
        cursor_ = static_cast<uint32_t>(index);
        if (SeekTo(GetEntry(cursor_).offset) < 0)
            error = Text(DFE_UnexpectedEof);
        else if ((error = ReadArrayHead(head)) == nullptr && ((head.flags & (AF_NoData | AF_Reference)) || head.dims == 0))
            error = Text(DFE_ArrayHasNoData);
        if (!error) {
            uint8_t bytes[4 * 5 * kMaxDims];
            if (int32_t code = ReadCode(bytes, head.blockSize))
                error = Text(code);
            for (uint32_t i = 0; !error && i < head.BlockWords(); ++i)
                words[i] = GetU32LE(bytes + 4 * i);
        }
        if (!error)
            error = ReadOwnData(head, words, storage);
    }
    if (!error && shareMode_ == -1 && !FindSharedStorage(referenced, nullptr)) {
        auto holder = std::make_unique<Arry>();
        holder->Assign(storage, ArryCopyMode::Share);
        AddShared(SharedData{holder.release(), referenced});
    }
    return error;
}

const char* xdfile::ReadArrayRecord(int32_t ordinal, Arry*& out, uint8_t acceptShape)
{
    ArrayHead head;
    if (const char* error = ReadArrayHead(head))
        return error;
    if ((head.flags & AF_NoData) && !acceptShape)
        return Text(DFE_ArrayHasNoData);
    const ArryElemType type = ReadType(head.type);
    auto a = std::make_unique<Arry>();
    const int d = head.dims;
    if (d == 0) {
        MakeShapeOnly(*a, type, 0, nullptr);
        out = a.release();
        return nullptr;
    }
    uint8_t bytes[4 * 5 * kMaxDims];
    if (int32_t code = ReadCode(bytes, head.blockSize))
        return Text(code);
    uint32_t words[5 * kMaxDims] = {};
    for (uint32_t i = 0; i < head.BlockWords(); ++i)
        words[i] = GetU32LE(bytes + 4 * i);
    int32_t extents[kMaxDims];
    uint64_t count = 0;
    if (int32_t code = TakeExtents(d, words, type, extents, &count))
        return Text(code);

    if (head.flags & AF_NoData) {
        MakeShapeOnly(*a, type, d, extents);
    } else if (head.flags & AF_Reference) {
        if (head.data >= static_cast<uint32_t>(std::max(ordinal, 0)))
            return Text(DFE_UnknownReference);
        const int32_t referenced = static_cast<int32_t>(head.data);
        const Arry* storage = shareMode_ == -1 ? FindSharedStorage(referenced, nullptr) : nullptr;
        Arry fetched;
        if (!storage) {
            if (const char* error = ReadReferenced(ordinal, referenced, fetched))
                return error;
            storage = &fetched;
        }
        // The view must lie inside the storage it refers to.
        if (count * ArryElemSize(type) > ArryBuffer::Capacity(storage->Data()))
            return Text(DFE_BadObjectSize);
        a->InitSharedN(*storage, type, d, extents);
    } else {
        if (const char* error = ReadOwnData(head, words, *a))
            return error;
        if ((head.flags & AF_Shared) && shareMode_ == -1 && !FindSharedStorage(ordinal, nullptr)) {
            auto holder = std::make_unique<Arry>();
            holder->Assign(*a, ArryCopyMode::Share);
            AddShared(SharedData{holder.release(), ordinal});
        }
    }
    if (head.Complete()) {
        if (int32_t code = ApplyView(*a, d, words, head.type))
            return Text(code);
    }
    out = a.release();
    return nullptr;
}

const char* xdfile::ReadArray(int32_t n, Arry*& out, uint8_t acceptShape, int32_t wanted)
{
    out = nullptr;
    if (const char* error = SeekEntry(n, XdfArray))
        return error;
    const int32_t ordinal = n >= 0 ? n : GetOrdinal(-1, XdfArray);
    try {
        Arry* read = nullptr;
        if (const char* error = ReadArrayRecord(ordinal, read, acceptShape))
            return error;
        std::unique_ptr<Arry> result(read);
        if (wanted >= 0 && wanted != static_cast<int32_t>(result->ElemType())) {
            if (wanted >= kArryElemTypeCount)
                return Text(DFE_IncompatibleType);
            if (result->ElemType() == ArryElemType::Complex)
                return Text(DFE_ComplexToReal);
            const auto to = static_cast<ArryElemType>(wanted);
            auto converted = std::make_unique<Arry>();
            if (result->Data()) {
                converted->InitCopy(*result, to, 0);
            } else {
                int32_t counts[Arry::kMaxRank];
                const int rank = result->GetCounts(counts);
                MakeShapeOnly(*converted, to, rank, counts);
            }
            result = std::move(converted);
        }
        out = result.release();
        return nullptr;
    } catch (const AnyError& error) {
        return ExceptionFileMessage(error);
    } catch (const std::bad_alloc&) {
        return ArryErrorText(ArryErrorCode::NoMemory);
    }
}

const char* xdfile::ReadArrayInto(int32_t n, Arry& target, uint8_t acceptShape)
{
    Arry* read = nullptr;
    if (const char* error = ReadArray(n, read, acceptShape, static_cast<int32_t>(target.ElemType())))
        return error;
    target.Swap(*read);
    delete read;
    return nullptr;
}

const char* xdfile::ReadArrayShape(int32_t n, ArryShape& shape, int32_t* type)
{
    shape.Init(0);
    if (const char* error = SeekEntry(n, XdfArray))
        return error;
    ArrayHead head;
    if (const char* error = ReadArrayHead(head))
        return error;
    if (head.flags & AF_NoData)
        return Text(DFE_ArrayHasNoData);
    uint8_t bytes[4 * kMaxDims];
    if (int32_t code = ReadCode(bytes, 4u * head.dims))
        return Text(code);
    // The extents pass the same checks as for reading the array, so no zero
    // or negative size reaches a caller that allocates by the shape.
    uint32_t words[kMaxDims];
    for (int i = 0; i < head.dims; ++i)
        words[i] = GetU32LE(bytes + 4 * i);
    int32_t extents[kMaxDims];
    uint64_t count = 0;
    if (int32_t code = TakeExtents(head.dims, words, ReadType(head.type), extents, &count))
        return Text(code);
    shape.Init(head.dims);
    for (int i = 0; i < head.dims; ++i)
        shape[i] = extents[i];
    if (type)
        *type = static_cast<int32_t>(ReadType(head.type));
    return nullptr;
}
