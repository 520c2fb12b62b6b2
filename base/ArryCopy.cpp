// Copying and sharing of arrays: views on a shared buffer, compact copies and
// whole-block copies, with the value transfer between element types. The
// conversion is chosen once per call from a table of template kernels.
#include "base/Arry.h"

#include <cstring>

#include "base/ArryBroadcastIter.h"
#include "base/BlockMemory.h"
#include "base/ArryBuffer.h"
#include "base/ArryElemTraits.h"
#include "base/Errors.h"

namespace {

using ConvertRunFn = void (*)(uint8_t* dst, int64_t dstStep, const uint8_t* src, int64_t srcStep,
                              uint32_t n);

template <ArryElemType D, ArryElemType S>
void ConvertRun(uint8_t* dst, int64_t dstStep, const uint8_t* src, int64_t srcStep, uint32_t n)
{
    using DT = ArryElemT<D>;
    using ST = ArryElemT<S>;
    if constexpr (sizeof(DT) == sizeof(ST) && ArryIsSameStorage<D, S>()) {
        if (dstStep == static_cast<int64_t>(sizeof(DT)) && srcStep == dstStep) {
            BlockCopy(dst, src, static_cast<size_t>(n) * sizeof(DT));
            return;
        }
    }
    for (uint32_t i = 0; i < n; ++i) {
        const ST v = *reinterpret_cast<const ST*>(src + i * srcStep);
        *reinterpret_cast<DT*>(dst + i * dstStep) = ArryConvertValue<D, S>(v);
    }
}

template <ArryElemType D>
constexpr ConvertRunFn kRow[kArryElemTypeCount] = {
    &ConvertRun<D, ArryElemType::Char>,   &ConvertRun<D, ArryElemType::Int>,
    &ConvertRun<D, ArryElemType::Long>,   &ConvertRun<D, ArryElemType::Float>,
    &ConvertRun<D, ArryElemType::Double>, &ConvertRun<D, ArryElemType::LDouble>,
    &ConvertRun<D, ArryElemType::Complex>,
};

constexpr const ConvertRunFn* kConvert[kArryElemTypeCount] = {
    kRow<ArryElemType::Char>,   kRow<ArryElemType::Int>,    kRow<ArryElemType::Long>,
    kRow<ArryElemType::Float>,  kRow<ArryElemType::Double>, kRow<ArryElemType::LDouble>,
    kRow<ArryElemType::Complex>,
};

// True when the array shows its whole buffer: every record active and
// unnarrowed.
bool ShowsWholeBlock(const ArryDim* dims, int records)
{
    for (int r = 0; r < records; ++r)
        if (dims[r].IsFixed() || dims[r].start != 0 || dims[r].step != 1 || dims[r].count != dims[r].extent)
            return false;
    return true;
}

}  // namespace

// Copies every visible element of source (same visible counts) into this
// array, converting to this array's type. part 1 takes the real parts and
// part 2 the imaginary parts of a Complex source.
void Arry::TransferValuesFrom(const Arry& source, int part)
{
    ArryElemType from = source.elemType_;
    int64_t partOffset = 0;
    if (part != 0 && from == ArryElemType::Complex) {
        from = ArryElemType::Double;
        partOffset = part == 2 ? 8 : 0;
    }
    if (!ArryIsValidType(from) || !ArryIsValidType(elemType_))
        return;
    // Two whole blocks of one type and layout (a frame copied for a job):
    // one block copy, spread over the cores with its first touch.
    if (part == 0 && from == elemType_ && recordCount_ == source.recordCount_ && rank_ == recordCount_ &&
        ShowsWholeBlock(dims_, recordCount_) && ShowsWholeBlock(source.dims_, source.recordCount_)) {
        bool same = true;
        for (int r = 0; r < recordCount_ && same; ++r)
            same = dims_[r].extent == source.dims_[r].extent && dims_[r].byteStride == source.dims_[r].byteStride;
        if (same) {
            BlockCopy(data_, source.data_, static_cast<size_t>(GetBlockElemCount()) * ElemSize());
            return;
        }
    }
    const ConvertRunFn run = kConvert[static_cast<int>(elemType_)][static_cast<int>(from)];
    ArryBroadcastIter a, b;
    a.Init(*this);
    b.InitPartner(source, a);
    while (a.Next(&b))
        run(a.Run(), a.RunStep(), b.Run() + partOffset, b.RunStep(), a.RunCount());
}

void Arry::Assign(const Arry& source, uint32_t flags)
{
    if (&source != this) {
        Free();
        if (source.recordCount_ > 0)
            AssignCopy(source, flags);
        return;
    }
    if (recordCount_ == 0)
        return;
    Arry copy;
    copy.InitCopy(*this, elemType_, flags);
    Swap(copy);
}

void Arry::InitCopy(const Arry& source, ArryElemType type, uint32_t flags)
{
    if (&source == this) {
        Arry copy;
        copy.InitCopy(*this, type, flags);
        Swap(copy);
        return;
    }
    Free();
    elemType_ = type;
    try {
        AssignCopy(source, flags);
    } catch (...) {
        Free();
        throw;
    }
}

// A view on the source's buffer: records copied exactly, a reference added.
// With RealPart the innermost record addresses the double halves of the
// Complex elements: extent and step doubled, stride halved, start doubled
// (+1 for the imaginary parts).
void Arry::ShareFrom(const Arry& source, uint32_t flags)
{
    const bool part = flags & ArryCopyMode::RealPart;
    if (part) {
        // Halving the stride of anything but a 16-byte Complex element, or
        // reading 16 bytes at 8-byte steps, would address past the buffer.
        if (source.elemType_ != ArryElemType::Complex)
            throw ArryError(ArryErrorCode::BadType, this, static_cast<int32_t>(source.elemType_));
        if (ElemSize() > 8 || ElemSize() == 0)
            throw ArryError(ArryErrorCode::BadType, this, static_cast<int32_t>(elemType_));
    } else {
        elemType_ = source.elemType_;
    }
    CopyRecords(source);
    ArryBuffer::AddRef(data_, source.data_);
    if (flags & ArryCopyMode::Reset) {
        for (int r = 0; r < recordCount_; ++r) {
            dims_[r].fixed = 0;
            dims_[r].Reset();
        }
        rank_ = recordCount_;
    }
    if (part) {
        ArryDim& inner = dims_[recordCount_ - 1];
        const uint32_t oldStride = inner.byteStride;
        const bool imag = flags & ArryCopyMode::ImagPart;
        inner.extent *= 2;
        inner.byteStride /= 2;
        inner.start = inner.start * 2 + (imag ? 1 : 0);
        inner.step *= 2;
        if (inner.fixed && imag)
            inner.fixed += oldStride / 2;
    }
}

void Arry::AssignCopy(const Arry& source, uint32_t flags)
{
    if (source.recordCount_ == 0)
        return;
    if (recordCount_ > 0 || data_ != nullptr) {
        // Into an array that holds a buffer: the copy is built aside and
        // swapped in, so the old buffer is released, and kept when the copy
        // fails.
        Arry copy;
        copy.elemType_ = elemType_;
        copy.AssignCopy(source, flags);
        Swap(copy);
        return;
    }
    if (!ArryIsValidType(elemType_))
        throw ArryError(ArryErrorCode::BadType, this, static_cast<int32_t>(elemType_));
    if (flags & ArryCopyMode::Share) {
        ShareFrom(source, flags);
        CheckRank();
        return;
    }
    const bool complexSource = source.elemType_ == ArryElemType::Complex;
    int part = 0;
    if (complexSource && (flags & ArryCopyMode::RealPart))
        part = (flags & ArryCopyMode::ImagPart) ? 2 : 1;
    else if (complexSource && elemType_ != ArryElemType::Complex)
        throw ArryError(ArryErrorCode::BadType, this, 6);
    const bool values = !(flags & ArryCopyMode::ShapeOnly);

    int32_t extents[256];
    if (flags & ArryCopyMode::Whole) {
        source.GetExtents(extents);
        uint32_t bytes = 0;
        BuildRecords(source.recordCount_, extents, ArryErrorCode::BadSize, &bytes);
        data_ = ArryBuffer::Alloc(bytes);
        if (values) {
            Arry whole;
            whole.ShareFrom(source, ArryCopyMode::Share | ArryCopyMode::Reset);
            TransferValuesFrom(whole, part);
        }
        if (!(flags & ArryCopyMode::Reset))
            CopyRecordsForType(source);
    } else {
        source.GetCounts(extents);
        uint32_t bytes = 0;
        BuildRecords(source.rank_, extents, ArryErrorCode::BadSize, &bytes);
        data_ = ArryBuffer::Alloc(bytes);
        if (values)
            TransferValuesFrom(source, part);
    }
    CheckRank();
}

void Arry::InitMapped(ArryElemType type, const Arry& source, double (*fn)(double))
{
    // Every caller asks for Double results; other result types are refused.
    if (type != ArryElemType::Double && type != ArryElemType::LDouble)
        throw ArryError(ArryErrorCode::BadType, this, static_cast<int32_t>(type));
    Arry result;
    int32_t counts[kMaxRank];
    const int rank = source.GetCounts(counts);
    result.InitN(type, rank, counts);
    const ArryElemType from = source.elemType_;
    ArryBroadcastIter a, b;
    a.Init(result);
    b.InitPartner(source, a);
    while (a.Next(&b)) {
        uint8_t* dst = a.Run();
        const uint8_t* src = b.Run();
        for (uint32_t i = 0; i < a.RunCount(); ++i) {
            const double v = fn(ArryElem::ToDouble(src + i * b.RunStep(), from));
            std::memcpy(dst + i * a.RunStep(), &v, sizeof v);
        }
    }
    Swap(result);
}
