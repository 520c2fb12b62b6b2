// The engine of element-wise operations with a scalar: one table of run
// kernels per operation code and element type, chosen once per call; the
// array is walked run by run along its innermost active dimension. Raw file
// transfer and the reversal of a dimension are here as well.
#include "base/Arry.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <unistd.h>
#include <vector>

#include "base/ArryBroadcastIter.h"
#include "base/ArryReduceKernels.h"
#include "base/Errors.h"

namespace {

using namespace scalar_kernels;

constexpr int kOpCount = 37;

// Raw transfer of the element bytes: one call per contiguous run, else one
// per element. A call is repeated until all its bytes have moved (the system
// may move fewer at a time); a failure or end of file sets the descriptor
// operand to 0 and stops the whole operation.
template <bool Write>
void RawRun(const ScalarRun& r, ScalarRunState& st, void* a, void* b, uint32_t size)
{
    int32_t& fd = *static_cast<int32_t*>(a);
    auto transfer = [&](uint8_t* p, size_t want) {
        size_t done = 0;
        ssize_t got = 0;
        while (done < want) {
            got = Write ? ::write(fd, p + done, want - done) : ::read(fd, p + done, want - done);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                break;
            done += static_cast<size_t>(got);
        }
        if (b)
            *static_cast<int32_t*>(b) = (done == 0 && got < 0) ? -1 : static_cast<int32_t>(done);
        if (done < want) {
            fd = 0;
            st.stop = true;
        }
        return done == want;
    };
    if (r.step == static_cast<int64_t>(size)) {
        transfer(r.p, static_cast<size_t>(r.n) * size);
        return;
    }
    for (uint32_t i = 0; i < r.n; ++i) {
        if (!transfer(r.p + static_cast<int64_t>(i) * r.step, size))
            return;
    }
}

template <ArryElemType E, bool Write>
void RawKernel(const ScalarRun& r, ScalarRunState& st, void* a, void* b)
{
    RawRun<Write>(r, st, a, b, sizeof(ArryElemT<E>));
}

template <ArryElemType E>
constexpr ScalarKernel KernelFor(ArryOp op)
{
    constexpr bool complex = E == ArryElemType::Complex;
    switch (op) {
    case ArryOp::Ramp: return &RampRun<E>;
    case ArryOp::RampFromDouble: return &RampFromDoubleRun<E>;
    case ArryOp::Assign: return &ArithRun<E, ArryOp::Assign>;
    case ArryOp::Add: return &ArithRun<E, ArryOp::Add>;
    case ArryOp::Sub: return &ArithRun<E, ArryOp::Sub>;
    case ArryOp::Mul: return &ArithRun<E, ArryOp::Mul>;
    case ArryOp::Div: return &ArithRun<E, ArryOp::Div>;
    case ArryOp::DivInto: return &ArithRun<E, ArryOp::DivInto>;
    case ArryOp::SubFrom: return &ArithRun<E, ArryOp::SubFrom>;
    case ArryOp::Mod: return &ArithRun<E, ArryOp::Mod>;
    case ArryOp::Sum: return &SumRun<E>;
    case ArryOp::Product: return &ProductRun<E>;
    case ArryOp::Min: return &ExtremeRun<E, false, false>;
    case ArryOp::Max: return &ExtremeRun<E, true, false>;
    case ArryOp::MinAbs: return &ExtremeRun<E, false, true>;
    case ArryOp::MaxAbs: return &ExtremeRun<E, true, true>;
    case ArryOp::MinAbove: return &ThresholdRun<E, false>;
    case ArryOp::MaxBelow: return &ThresholdRun<E, true>;
    case ArryOp::ArgMin: return &ArgRun<E, false>;
    case ArryOp::ArgMax: return &ArgRun<E, true>;
    case ArryOp::ReadRaw: return &RawKernel<E, false>;
    case ArryOp::WriteRaw: return &RawKernel<E, true>;
    case ArryOp::Call: return &CallRun<E>;
    case ArryOp::CallWithArg: return &CallWithArgRun<E>;
    case ArryOp::ClipLow: return &ClipRun<E, false>;
    case ArryOp::ClipHigh: return &ClipRun<E, true>;
    case ArryOp::ClipAbsLow:
        if constexpr (complex) return nullptr;  // Complex elements stay
        else return &ClipAbsRun<E, false>;
    case ArryOp::ClipAbsHigh:
        if constexpr (complex) return nullptr;
        else return &ClipAbsRun<E, true>;
    case ArryOp::Log10: return &LogRun<E, true>;
    case ArryOp::Ln: return &LogRun<E, false>;
    case ArryOp::Recip: return &RecipRun<E>;
    case ArryOp::MulI: return complex ? &MulIRun : nullptr;  // real arrays stay
    default: return nullptr;  // print and reverse have their own walks; 24, 25, 29 act only with arrays
    }
}

template <ArryElemType E>
constexpr std::array<ScalarKernel, kOpCount> Row()
{
    std::array<ScalarKernel, kOpCount> row{};
    for (int c = 0; c < kOpCount; ++c)
        row[c] = KernelFor<E>(static_cast<ArryOp>(c));
    return row;
}

constexpr std::array<ScalarKernel, kOpCount> kKernels[kArryElemTypeCount] = {
    Row<ArryElemType::Char>(),   Row<ArryElemType::Int>(),    Row<ArryElemType::Long>(),
    Row<ArryElemType::Float>(),  Row<ArryElemType::Double>(), Row<ArryElemType::LDouble>(),
    Row<ArryElemType::Complex>(),
};

// Operations that raise ArryError 8 for an element type outside the seven.
bool RaisesForUnknownType(ArryOp op)
{
    switch (op) {
    case ArryOp::RampFromDouble:
    case ArryOp::Min:
    case ArryOp::Max:
    case ArryOp::MinAbove:
    case ArryOp::MaxBelow:
    case ArryOp::MinAbs:
    case ArryOp::MaxAbs: return true;
    default: return false;
    }
}

// Operations that read the second operand (the rest leave it alone or, as
// the raw transfers, write it only when given).
bool NeedsSecond(ArryOp op)
{
    return op == ArryOp::Ramp || op == ArryOp::RampFromDouble || op == ArryOp::MinAbove ||
           op == ArryOp::MaxBelow;
}

}  // namespace

void Arry::ScalarOp(ArryOp code, void* operand, void* second)
{
    if (rank_ == 0 || !data_)
        return;
    if (code == ArryOp::Print) {
        PrintRuns(static_cast<const char*>(operand));
        return;
    }
    if (code == ArryOp::Reverse) {
        ReverseDim(static_cast<int>(reinterpret_cast<intptr_t>(operand)));
        return;
    }
    const int c = static_cast<int>(code);
    if (c >= kArryReplaceBase) {
        ValueClassOp(c, operand);
        return;
    }
    if (c < 0 || c >= kOpCount)
        return;
    if (!ArryIsValidType(elemType_)) {
        if (RaisesForUnknownType(code))
            throw ArryError(ArryErrorCode::BadType, static_cast<int32_t>(elemType_));
        return;
    }
    const ScalarKernel kernel = kKernels[static_cast<int>(elemType_)][c];
    if (!kernel || !operand || (NeedsSecond(code) && !second))
        return;
    ArryBroadcastIter walk;
    walk.Init(*this);
    ScalarRunState state;
    while (!state.stop && walk.Next())
        kernel(ScalarRun{walk.Run(), walk.RunCount(), walk.RunStep()}, state, operand, second);
}

void Arry::FillZero()
{
    uint8_t zero[16] = {};
    ScalarOp(ArryOp::Assign, zero, nullptr);
}

void Arry::FillLinear(double a, double b)
{
    const uint64_t n = GetElemCount();
    double step = n < 2 ? 0.0 : (b - a) / static_cast<double>(n - 1);
    ScalarOp(ArryOp::RampFromDouble, &a, &step);
}

// Reverses the order of the visible indices of active dimension k. The block
// of one index is everything the index covers in the buffer: the whole inner
// block (byteStride of k) when an active record follows, or the part that the
// fixed records behind k select.
void Arry::ReverseDim(int k)
{
    if (k < 0 || k >= rank_)
        return;
    int rk = -1;
    int64_t base = 0;
    int active = 0;
    for (int r = 0; r < recordCount_ && rk < 0; ++r) {
        if (dims_[r].IsFixed())
            base += dims_[r].FixedOffset();
        else if (active++ == k)
            rk = r;
    }
    // Fixed records directly behind k select within its block; the first
    // active record after them moves whole with the block.
    const ArryDim& rec = dims_[rk];
    uint64_t blockSize = ElemSize();
    int r = rk + 1;
    uint32_t lastStride = rec.byteStride;
    for (; r < recordCount_ && dims_[r].IsFixed(); ++r) {
        base += dims_[r].FixedOffset();
        lastStride = dims_[r].byteStride;
    }
    if (r < recordCount_)
        blockSize = lastStride;
    const uint32_t count = rec.count;
    if (count < 2)
        return;
    // Offsets of the active dimensions before k, walked as an odometer.
    int32_t counts[kMaxRank];
    GetCounts(counts);
    uint32_t idx[kMaxRank] = {};
    std::vector<uint8_t> temp(blockSize);
    const int64_t stepK = static_cast<int64_t>(rec.step) * rec.byteStride;
    for (;;) {
        int64_t offset = base + static_cast<int64_t>(rec.start) * rec.byteStride;
        for (int d = 0; d < k; ++d) {
            const ArryDim& outer = GetDimRecord(d);
            offset += (outer.start + static_cast<int64_t>(idx[d]) * outer.step) * outer.byteStride;
        }
        for (uint32_t i = 0; i < count / 2; ++i) {
            uint8_t* p = data_ + offset + i * stepK;
            uint8_t* q = data_ + offset + (count - 1 - i) * stepK;
            std::memcpy(temp.data(), p, blockSize);
            std::memcpy(p, q, blockSize);
            std::memcpy(q, temp.data(), blockSize);
        }
        int d = k - 1;
        while (d >= 0 && ++idx[d] >= static_cast<uint32_t>(counts[d]))
            idx[d--] = 0;
        if (d < 0)
            return;
    }
}
