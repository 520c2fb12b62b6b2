// The array handle: construction, reshaping, records, buffer sharing and
// element addressing. Copies and value transfer are in ArryCopy.cpp, views
// and shape queries in ArryViews.cpp.
#include "base/Arry.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "base/Arr2DIter.h"
#include "base/ArryBuffer.h"
#include "base/Errors.h"

namespace {

// Byte size of a block built from n extents, or 0 when an extent is not
// positive or the size needs more than 32 bits.
uint32_t BlockBytes(int n, const int32_t* extents, uint32_t elemSize)
{
    // The limit is tested after each factor, so the running product stays below 2^32 before it
    // meets the next extent, which is below 2^31. The 64-bit multiply therefore cannot wrap,
    // whatever the extents. An element size of 0 also ends in 0, which callers treat as failure.
    uint64_t bytes = elemSize;
    for (int i = 0; i < n; ++i) {
        if (extents[i] <= 0)
            return 0;
        bytes *= static_cast<uint64_t>(extents[i]);
        if (bytes > UINT32_MAX)
            return 0;
    }
    return static_cast<uint32_t>(bytes);
}

}  // namespace

Arry::~Arry()
{
    ArryBuffer::Release(data_);
    delete[] dims_;
}

// Returns the handle to the empty state but keeps elemType_, so a later Resize1D builds elements
// of the same type.
void Arry::Free()
{
    delete[] dims_;
    dims_ = nullptr;
    recordCount_ = recordCapacity_ = 0;
    rank_ = 0;
    ArryBuffer::Release(data_);
}

// Exchanges only the handle fields, so no element or record is copied. Move assignment relies on
// this: the old contents of the target stay alive in the moved-from array until that one is freed
// or destroyed.
void Arry::Swap(Arry& other) noexcept
{
    std::swap(dims_, other.dims_);
    std::swap(recordCount_, other.recordCount_);
    std::swap(recordCapacity_, other.recordCapacity_);
    std::swap(elemType_, other.elemType_);
    std::swap(rank_, other.rank_);
    std::swap(data_, other.data_);
}

// Old records are not carried over when the block is replaced, so callers must fill all n records
// afterwards.
void Arry::SetRecordCount(int n)
{
    if (n > recordCapacity_ || !dims_) {
        // Allocating before deleting leaves the old records intact if new throws. At least one
        // record is allocated, so dims_ is non-null even for n = 0.
        ArryDim* fresh = new ArryDim[std::max(n, 1)];
        delete[] dims_;
        dims_ = fresh;
    }
    recordCount_ = recordCapacity_ = static_cast<uint8_t>(n);
}

// Walks from the last record outwards, since the stride of each record is the byte size of
// everything inside it. With 8-byte elements and extents {4, 3}, record 1 gets stride 8, record 0
// gets stride 24, and the result is 96.
uint32_t Arry::SetDimsFromExtents(const int32_t* extents, uint32_t elemSize)
{
    uint64_t stride = elemSize;
    bool valid = elemSize > 0;
    for (int r = recordCount_ - 1; r >= 0; --r) {
        uint32_t extent = extents[r] > 0 ? static_cast<uint32_t>(extents[r]) : 0;
        // Records are filled even for a shape that will be refused, so the stride is capped to
        // keep the narrowing cast from wrapping. Once valid is false it stays false, and later
        // values of stride no longer matter.
        dims_[r].Init(extent, static_cast<uint32_t>(std::min<uint64_t>(stride, UINT32_MAX)));
        stride *= extent;
        if (extent == 0 || stride > UINT32_MAX)
            valid = false;
    }
    return valid ? static_cast<uint32_t>(stride) : 0;
}

// Validates the extents, then builds n whole active records from them; the
// failure code is the caller's (4 for a buffer size, 3 for a records-only
// reshape). Nothing changes on failure.
void Arry::BuildRecords(int n, const int32_t* extents, ArryErrorCode code, uint32_t* bytes)
{
    if (n > kMaxRank)
        throw ArryError(ArryErrorCode::BadDimension, this, n);
    if (n <= 0)
        throw ArryError(code, this, 0);
    *bytes = BlockBytes(n, extents, ElemSize());
    if (*bytes == 0)
        throw ArryError(code, this, 0);
    SetRecordCount(n);
    SetDimsFromExtents(extents, ElemSize());
    rank_ = static_cast<uint8_t>(n);
}

uint32_t Arry::Build1DRecord(uint32_t n)
{
    // The product is formed in 64 bits so that the range test can see an overflow: 0x20000001
    // elements of 8 bytes need 0x100000008 bytes, which would look like 8 in 32 bits.
    const uint64_t bytes = static_cast<uint64_t>(n) * ElemSize();
    if (bytes == 0 || bytes > UINT32_MAX)
        throw ArryError(ArryErrorCode::BadSize, this, 0);
    SetRecordCount(1);
    dims_[0].Init(n, ElemSize());
    rank_ = 1;
    return static_cast<uint32_t>(bytes);
}

void Arry::CheckRank() const
{
    if (!dims_ || recordCount_ == 0)
        throw ArryError(ArryErrorCode::NoMemory, this, rank_);
    if (rank_ < 1 || rank_ > kMaxRank)
        throw ArryError(ArryErrorCode::BadDimension, this, rank_);
}

void Arry::CopyRecords(const Arry& source)
{
    if (&source == this)
        return;
    SetRecordCount(source.recordCount_);
    std::copy(source.dims_, source.dims_ + source.recordCount_, dims_);
    rank_ = source.rank_;
}

// Takes over the source's view while keeping this array's own byte strides, which fit its own
// element size. When the sizes differ, this array must already have records built for its type,
// because only the records both arrays have are adjusted.
void Arry::CopyRecordsForType(const Arry& source)
{
    const uint32_t from = source.ElemSize();
    const uint32_t to = ElemSize();
    if (from == to || from == 0) {
        CopyRecords(source);
        return;
    }
    const int n = std::min<int>(recordCount_, source.recordCount_);
    for (int r = 0; r < n; ++r) {
        const ArryDim& s = source.dims_[r];
        ArryDim& d = dims_[r];
        d.start = s.start;
        d.count = s.count;
        d.step = s.step;
        // A non-zero fixed mark is handled as a byte offset plus one, and 0 stays 0. Going from
        // 8-byte to 4-byte elements, a mark of 25 is offset 24, or element 3, which becomes offset
        // 12 and mark 13.
        d.fixed = s.fixed ? (s.fixed - 1) / from * to + 1 : 0;
    }
    rank_ = source.rank_;
}

// --- Construction ---

void Arry::Init1D(ArryElemType type, uint32_t n)
{
    Free();
    elemType_ = type;
    const uint32_t bytes = Build1DRecord(n);
    try {
        // The records already describe the new block here, so a failed allocation must drop them
        // too; otherwise the handle would show a shape with no elements behind it.
        data_ = ArryBuffer::Alloc(bytes);
    } catch (...) {
        Free();
        throw;
    }
}

void Arry::InitN(ArryElemType type, int n, const int32_t* extents)
{
    Free();
    elemType_ = type;
    uint32_t bytes = 0;
    BuildRecords(n, extents, ArryErrorCode::BadSize, &bytes);
    try {
        data_ = ArryBuffer::Alloc(bytes);
    } catch (...) {
        Free();
        throw;
    }
}

void Arry::InitFromShape(ArryElemType type, const ArryShape& shape)
{
    InitN(type, shape.Count(), shape.Values());
}

void Arry::InitFromDims(ArryElemType type, const ArryDims& dims)
{
    // At most three extents are used, even if dims.count is larger.
    InitN(type, std::min(dims.count, 3), dims.extents);
}

void Arry::InitScalar(ArryElemType type, int n, const void* value)
{
    // Checked before the fill, because ones has room for kMaxRank entries only. A refusal here
    // also comes before InitN frees the old contents.
    if (n < 1 || n > kMaxRank)
        throw ArryError(ArryErrorCode::BadSize, this, n);
    int32_t ones[kMaxRank];
    std::fill(ones, ones + n, 1);
    InitN(type, n, ones);
    if (value)
        std::memcpy(data_, value, ElemSize());
}

void Arry::InitSharedN(const Arry& source, ArryElemType type, int n, const int32_t* extents)
{
    uint8_t* keep = nullptr;
    // The reference is taken before Free, so the buffer survives even when source is this array or
    // this array holds the last other reference to it.
    ArryBuffer::AddRef(keep, source.data_);
    Free();
    elemType_ = type;
    try {
        uint32_t bytes = 0;
        // The new records start at the beginning of the buffer; any narrowing or fixed index of
        // the source is not carried over. A 96-byte buffer can be seen as 4 by 3 elements of 8
        // bytes, but 5 by 3 needs 120 and is refused.
        BuildRecords(n, extents, ArryErrorCode::BadSize, &bytes);
        // A view may never address bytes beyond the buffer it is built on.
        if (bytes > ArryBuffer::Capacity(keep))
            throw ArryError(ArryErrorCode::NoMemory, this, 0);
    } catch (...) {
        ArryBuffer::Release(keep);
        Free();
        throw;
    }
    // The reference held by keep passes to the handle, so it is not released on this path.
    data_ = keep;
}

void Arry::InitShared(const Arry& source, ArryElemType type, const ArryDims& dims)
{
    InitSharedN(source, type, std::min(dims.count, 3), dims.extents);
}

// --- Reshaping ---

void Arry::Reshape(int n, const int32_t* extents)
{
    uint32_t bytes = 0;
    // A refused shape throws here with the array unchanged, whereas a failure in the buffer step
    // below empties it, since the records have already moved on.
    BuildRecords(n, extents, ArryErrorCode::BadSize, &bytes);
    try {
        ArryBuffer::Reuse(data_, bytes);
    } catch (...) {
        Free();
        throw;
    }
}

void Arry::ReshapeShape(const ArryShape& shape)
{
    Reshape(shape.Count(), shape.Values());
}

void Arry::ReshapeToDims(const ArryDims& dims)
{
    Reshape(std::min(dims.count, 3), dims.extents);
}

void Arry::Resize1D(uint32_t n)
{
    if (n == 0) {
        Free();
        return;
    }
    const uint32_t bytes = Build1DRecord(n);
    try {
        ArryBuffer::Reuse(data_, bytes);
    } catch (...) {
        Free();
        throw;
    }
}

void Arry::ReshapeN(int n, const int32_t* extents)
{
    if (n <= 0)
        throw ArryError(ArryErrorCode::NoMemory, this, 0);
    if (n > kMaxRank)
        throw ArryError(ArryErrorCode::BadDimension, this, n);
    // The full block is measured against the buffer's capacity, not the current shape, so a
    // reshape may grow back into bytes that an earlier smaller shape left out.
    const uint32_t bytes = BlockBytes(n, extents, ElemSize());
    // Zero or overflowing sizes, and shapes that would reach past the end of
    // the buffer, are refused before the records change.
    if (bytes == 0 || bytes > ArryBuffer::Capacity(data_))
        throw ArryError(ArryErrorCode::NoMemory, this, 0);
    SetRecordCount(n);
    SetDimsFromExtents(extents, ElemSize());
    rank_ = static_cast<uint8_t>(n);
    CheckRank();
}

void Arry::ReshapeRecords(const ArryShape& shape)
{
    ReshapeN(shape.Count(), shape.Values());
}

void Arry::ReshapeDims(const ArryDims& dims)
{
    ReshapeN(std::min(dims.count, 3), dims.extents);
}

void Arry::Reshape1D(uint32_t n)
{
    const uint64_t bytes = static_cast<uint64_t>(n) * ElemSize();
    if (bytes == 0 || bytes > ArryBuffer::Capacity(data_))
        throw ArryError(ArryErrorCode::NoMemory, this, 0);
    SetRecordCount(1);
    dims_[0].Init(n, ElemSize());
    rank_ = 1;
}

void Arry::ReshapeShapeFrom(const Arry& source, const ArryShape& shape)
{
    // Reshaping in place leaves the array untouched when the shape is refused. The sharing branch
    // frees this array first, so a refusal there leaves it empty.
    if (&source == this)
        ReshapeN(shape.Count(), shape.Values());
    else
        InitSharedN(source, elemType_, shape.Count(), shape.Values());
}

void Arry::ReshapeDimsFrom(const Arry& source, const ArryDims& dims)
{
    if (&source == this)
        ReshapeN(std::min(dims.count, 3), dims.extents);
    else
        InitSharedN(source, elemType_, std::min(dims.count, 3), dims.extents);
}

// --- Buffer sharing ---

void Arry::ShareBufferOf(const Arry& other)
{
    // This array keeps its own records, so the test uses the whole block they describe, including
    // elements outside a narrowed view.
    if (recordCount_ > 0 && other.data_ &&
        GetBlockElemCount() * ElemSize() > ArryBuffer::Capacity(other.data_))
        throw ArryError(ArryErrorCode::NoMemory, this, 0);
    ArryBuffer::Share(data_, other.data_);
}

void Arry::CopyInRaw(const void* bytes, uint32_t length)
{
    // Bytes are copied in block order from the start of the buffer, ignoring narrowing, and a
    // longer input is cut off. A shared buffer is not detached, so its other holders see the new
    // bytes as well.
    const uint64_t block = GetBlockElemCount() * ElemSize();
    uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(length, block));
    if (n == 0)
        return;
    if (!data_)
        data_ = ArryBuffer::Alloc(n);
    n = std::min(n, ArryBuffer::Capacity(data_));
    std::memcpy(data_, bytes, n);
}

bool Arry::IsShared() const
{
    return ArryBuffer::RefCount(data_) > 1;
}

bool Arry::SharesBuffer(const Arry& other) const
{
    // With records present, two arrays that both lack a buffer do not count as sharing; without
    // records, an array shares only with itself.
    if (recordCount_ > 0)
        return data_ != nullptr && data_ == other.data_;
    return this == &other;
}

void Arry::MakeUnique()
{
    if (IsShared())
        Assign(*this, 0);
}

// --- Element addressing ---

uint8_t* Arry::ElemAddress(const uint32_t* indices, int n) const
{
    // n is the position of the last index supplied, not a count, so n + 1 entries of indices are
    // read.
    if (n < 0 || n >= rank_)
        throw ArryError(ArryErrorCode::BadDimension, this, n);
    uint64_t offset = 0;
    int a = 0;
    for (int r = 0; r < recordCount_; ++r) {
        const ArryDim& rec = dims_[r];
        if (rec.IsFixed()) {
            offset += rec.FixedOffset();
        } else if (a <= n) {
            const uint32_t i = indices[a++];
            // The bound is the visible count of the view, not the extent of the record. With start
            // 1, step 2 and stride 24, index 1 means position 3 and adds 72 bytes.
            if (i >= rec.count)
                throw ArryError(ArryErrorCode::BadIndex, this, static_cast<int32_t>(i));
            offset += (rec.start + static_cast<uint64_t>(i) * rec.step) * rec.byteStride;
        }
    }
    return data_ + offset;
}

uint8_t* Arry::FirstElemAddress(int64_t* byteStep, const ArryDim** inner) const
{
    uint64_t offset = 0;
    const ArryDim* last = nullptr;
    for (int r = 0; r < recordCount_; ++r) {
        const ArryDim& rec = dims_[r];
        if (rec.IsFixed()) {
            offset += rec.FixedOffset();
        } else {
            offset += static_cast<uint64_t>(rec.start) * rec.byteStride;
            // Ends as the innermost active record, whose stride times step is the distance between
            // neighbouring visible elements. It stays null when every record is fixed, and the
            // step is then 0.
            last = &rec;
        }
    }
    if (byteStep)
        *byteStep = last ? static_cast<int64_t>(last->byteStride) * last->step : 0;
    if (inner)
        *inner = last;
    return data_ ? data_ + offset : nullptr;
}

uint8_t* Arry::LastElemAddress() const
{
    uint64_t offset = 0;
    for (int r = 0; r < recordCount_; ++r) {
        const ArryDim& rec = dims_[r];
        // For start 2, count 3 and step 4 the last position is 2 + 2 * 4 = 10. An active record
        // with count 0 adds nothing.
        if (rec.IsFixed())
            offset += rec.FixedOffset();
        else if (rec.count > 0)
            offset += (rec.start + static_cast<uint64_t>(rec.count - 1) * rec.step) * rec.byteStride;
    }
    return data_ ? data_ + offset : nullptr;
}

uint8_t* Arry::GetFixedOffset(int* count) const
{
    uint64_t offset = 0;
    int r = 0;
    // Stops at the first active record, so fixed records further in are not included; the count
    // handed back is also the index of that active record.
    while (r < recordCount_ && dims_[r].IsFixed())
        offset += dims_[r++].FixedOffset();
    if (count)
        *count = r;
    return data_ ? data_ + offset : nullptr;
}

uint8_t* Arry::Elem1D(uint32_t i) const
{
    // Tests the number of active dimensions, so a higher-dimensional array with all but one index
    // fixed is accepted.
    if (rank_ != 1)
        throw ArryError(ArryErrorCode::Only1D, this, 5);
    return ElemAddress(&i, 0);
}

double Arry::GetDouble1D(uint32_t i) const
{
    return ArryElem::ToDouble(Elem1D(i), elemType_);
}

uint8_t* Arry::MakeLanes(ArrIterLane* lanes, int n) const
{
    for (int k = 0; k < n; ++k)
        lanes[k] = ArrIterLane{};
    uint64_t offset = 0;
    int a = 0;
    // With rank 3 and two lanes this is 1, so dimensions 1 and 2 fill lanes 0 and 1. With rank 1
    // and two lanes it is -1, and the clamp below puts dimension 0 in lane 0 while lane 1 stays
    // cleared.
    const int first = rank_ - n;  // first active dimension that gets a lane
    for (int r = 0; r < recordCount_; ++r) {
        const ArryDim& rec = dims_[r];
        if (rec.IsFixed()) {
            offset += rec.FixedOffset();
            continue;
        }
        // Outer dimensions without a lane still add their start, so the pointer rests on their
        // first visible index.
        offset += static_cast<uint64_t>(rec.start) * rec.byteStride;
        if (a >= first) {
            ArrIterLane& lane = lanes[a - std::max(first, 0)];
            lane.pos = 0;
            lane.byteStep = static_cast<int64_t>(rec.byteStride) * rec.step;
            lane.count = rec.count;
        }
        ++a;
    }
    return data_ ? data_ + offset : nullptr;
}
