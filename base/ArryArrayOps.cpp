// The in-place engine of an array with a second array: a = a op b element by
// element, b broadcast over a's leading dimensions and converted to a's type.
// One table of run kernels per operation, target type and operand type is
// chosen once per call; the loops run on raw element pointers.
#include "base/Arry.h"

#include <array>
#include <cmath>
#include <cstring>

#include "base/ArryBroadcastIter.h"
#include "base/ArryEngineRules.h"
#include "base/Errors.h"

namespace {

using namespace arry_rules;
using E = ArryElemType;

using PairKernel = void (*)(const Run& a, const Run& b);

// The operations this engine knows, in table order.
constexpr ArryOp kOps[] = {
    ArryOp::Assign,   ArryOp::Add,        ArryOp::Sub,         ArryOp::Mul,        ArryOp::Div,
    ArryOp::DivInto,  ArryOp::ClipLow,    ArryOp::ClipHigh,    ArryOp::RealPart,   ArryOp::ImagPart,
    ArryOp::RoundToInt, ArryOp::Mod,      ArryOp::ClipAbsLow,  ArryOp::ClipAbsHigh,
};
constexpr int kOpCount = sizeof(kOps) / sizeof(kOps[0]);

int OpIndex(ArryOp op)
{
    for (int i = 0; i < kOpCount; ++i) {
        if (kOps[i] == op)
            return i;
    }
    return -1;
}

// a op t for one element, t already in a's type. real is true when t came
// from a real operand: a Complex a is then shifted, scaled or reduced in its
// real part only (Mod keeps the imaginary part); a Complex operand acts on
// both parts by complex arithmetic.
template <E A, ArryOp Op>
inline void Apply(ArryElemT<A>& x, const ArryElemT<A>& t, bool real)
{
    using T = ArryElemT<A>;
    if constexpr (A == E::Complex) {
        if constexpr (Op == ArryOp::Assign) x = t;
        else if constexpr (Op == ArryOp::Add) x = real ? T{x.re + t.re, x.im} : T{x.re + t.re, x.im + t.im};
        else if constexpr (Op == ArryOp::Sub) x = real ? T{x.re - t.re, x.im} : T{x.re - t.re, x.im - t.im};
        else if constexpr (Op == ArryOp::Mul) x = real ? T{x.re * t.re, x.im * t.re} : CplxMul(x, t);
        else if constexpr (Op == ArryOp::Div) x = real ? T{x.re / t.re, x.im / t.re} : CplxDiv(x, t);
        else if constexpr (Op == ArryOp::DivInto) x = CplxDiv(t, x);
        else if constexpr (Op == ArryOp::Mod) x = T{std::fmod(x.re, t.re), real ? x.im : std::fmod(x.im, t.im)};
        else if constexpr (Op == ArryOp::ClipLow) { if (Mag2(t) > Mag2(x)) x = t; }
        else if constexpr (Op == ArryOp::ClipHigh) { if (Mag2(t) < Mag2(x)) x = t; }
    } else if constexpr (kArryIsInteger<A>) {
        if constexpr (Op == ArryOp::Assign) x = t;
        else if constexpr (Op == ArryOp::Add) x = WrapAdd(x, t);
        else if constexpr (Op == ArryOp::Sub) x = WrapSub(x, t);
        else if constexpr (Op == ArryOp::Mul) x = WrapMul(x, t);
        else if constexpr (Op == ArryOp::Div) x = IntDiv(x, t);
        else if constexpr (Op == ArryOp::DivInto) x = IntDiv(t, x);
        else if constexpr (Op == ArryOp::Mod) x = IntMod(x, t);
        else if constexpr (Op == ArryOp::ClipLow) { if (x < t) x = t; }
        else if constexpr (Op == ArryOp::ClipHigh) { if (x > t) x = t; }
        else if constexpr (Op == ArryOp::ClipAbsLow) {
            if (x < 0 ? WrapNeg(x) < t : x < t) x = x < 0 ? WrapNeg(t) : t;
        } else if constexpr (Op == ArryOp::ClipAbsHigh) {
            if (x < 0 ? WrapNeg(x) > t : x > t) x = x < 0 ? WrapNeg(t) : t;
        }
    } else {
        if constexpr (Op == ArryOp::Assign) x = t;
        else if constexpr (Op == ArryOp::Add) x = x + t;
        else if constexpr (Op == ArryOp::Sub) x = x - t;
        else if constexpr (Op == ArryOp::Mul) x = x * t;
        else if constexpr (Op == ArryOp::Div) x = x / t;
        else if constexpr (Op == ArryOp::DivInto) x = t / x;
        else if constexpr (Op == ArryOp::Mod) x = static_cast<T>(std::fmod(x, t));
        else if constexpr (Op == ArryOp::ClipLow) { if (t > x) x = t; }
        else if constexpr (Op == ArryOp::ClipHigh) { if (t < x) x = t; }
        else if constexpr (Op == ArryOp::ClipAbsLow) {
            if (x < 0 ? -x < t : x < t) x = x < 0 ? -t : t;
        } else if constexpr (Op == ArryOp::ClipAbsHigh) {
            if (x < 0 ? -x > t : x > t) x = x < 0 ? -t : t;
        }
    }
}

// The element kernel of a = a op b for one run pair. A contiguous pair of
// the same type gets plain indexed loops the compiler can vectorise.
template <E A, E B, ArryOp Op>
void PairRun(const Run& a, const Run& b)
{
    using TA = ArryElemT<A>;
    using TB = ArryElemT<B>;
    constexpr bool real = B != E::Complex;
    if constexpr (Op == ArryOp::Assign && ArryIsSameStorage<A, B>() && sizeof(TA) == sizeof(TB)) {
        if (a.step == sizeof(TA) && b.step == sizeof(TB)) {
            if (a.p != b.p)
                std::memmove(a.p, b.p, static_cast<size_t>(a.n) * sizeof(TA));
            return;
        }
    }
    if constexpr (A == B) {
        if (a.step == sizeof(TA) && b.step == sizeof(TB)) {
            TA* x = reinterpret_cast<TA*>(a.p);
            const TB* y = reinterpret_cast<const TB*>(b.p);
            for (uint32_t i = 0; i < a.n; ++i)
                Apply<A, Op>(x[i], y[i], real);
            return;
        }
    }
    for (uint32_t i = 0; i < a.n; ++i)
        Apply<A, Op>(At<TA>(a, i), ArryConvertValue<A, B>(At<TB>(b, i)), real);
}

// RealPart / ImagPart: the chosen part of a Complex b, converted to a's type.
template <E A, bool Imag>
void PartRun(const Run& a, const Run& b)
{
    for (uint32_t i = 0; i < a.n; ++i) {
        const ArryCplx& z = At<ArryCplx>(b, i);
        At<ArryElemT<A>>(a, i) = ArryConvertValue<A, E::Double>(Imag ? z.im : z.re);
    }
}

// RoundToInt into Int or Long: floor(b + 0.5) in double, NaN and values out
// of range INT32_MIN.
template <E B>
void RoundRun(const Run& a, const Run& b)
{
    for (uint32_t i = 0; i < a.n; ++i)
        At<int32_t>(a, i) = ArryDoubleToInt(std::floor(static_cast<double>(At<ArryElemT<B>>(b, i)) + 0.5));
}

template <E A, E B>
constexpr PairKernel KernelFor(ArryOp op)
{
    constexpr bool cplxA = A == E::Complex;
    constexpr bool cplxB = B == E::Complex;
    if (op == ArryOp::RealPart || op == ArryOp::ImagPart) {
        if constexpr (!cplxB)
            return nullptr;  // a real b leaves a unchanged
        else
            return op == ArryOp::RealPart ? &PartRun<A, false> : &PartRun<A, true>;
    }
    if (op == ArryOp::RoundToInt) {
        if constexpr ((A == E::Int || A == E::Long) && kArryIsReal<B>)
            return &RoundRun<B>;
        else
            return nullptr;
    }
    if constexpr (cplxB && !cplxA) {
        return nullptr;  // refused before the walk
    } else {
        switch (op) {
        case ArryOp::Assign: return &PairRun<A, B, ArryOp::Assign>;
        case ArryOp::Add: return &PairRun<A, B, ArryOp::Add>;
        case ArryOp::Sub: return &PairRun<A, B, ArryOp::Sub>;
        case ArryOp::Mul: return &PairRun<A, B, ArryOp::Mul>;
        case ArryOp::Div: return &PairRun<A, B, ArryOp::Div>;
        case ArryOp::DivInto: return &PairRun<A, B, ArryOp::DivInto>;
        case ArryOp::Mod: return &PairRun<A, B, ArryOp::Mod>;
        case ArryOp::ClipLow:
            if constexpr (cplxA && !cplxB) return nullptr;  // a Complex a with a real b stays
            else return &PairRun<A, B, ArryOp::ClipLow>;
        case ArryOp::ClipHigh:
            if constexpr (cplxA && !cplxB) return nullptr;
            else return &PairRun<A, B, ArryOp::ClipHigh>;
        case ArryOp::ClipAbsLow:
            if constexpr (cplxA) return nullptr;
            else return &PairRun<A, B, ArryOp::ClipAbsLow>;
        case ArryOp::ClipAbsHigh:
            if constexpr (cplxA) return nullptr;
            else return &PairRun<A, B, ArryOp::ClipAbsHigh>;
        default: return nullptr;
        }
    }
}

using OpRow = std::array<PairKernel, kOpCount>;

template <E A, E B>
constexpr OpRow Ops()
{
    OpRow row{};
    for (int i = 0; i < kOpCount; ++i)
        row[i] = KernelFor<A, B>(kOps[i]);
    return row;
}

template <E A>
constexpr std::array<OpRow, kArryElemTypeCount> ForTarget()
{
    return {Ops<A, E::Char>(),   Ops<A, E::Int>(),     Ops<A, E::Long>(),   Ops<A, E::Float>(),
            Ops<A, E::Double>(), Ops<A, E::LDouble>(), Ops<A, E::Complex>()};
}

constexpr std::array<OpRow, kArryElemTypeCount> kKernels[kArryElemTypeCount] = {
    ForTarget<E::Char>(),   ForTarget<E::Int>(),     ForTarget<E::Long>(),    ForTarget<E::Float>(),
    ForTarget<E::Double>(), ForTarget<E::LDouble>(), ForTarget<E::Complex>(),
};

// 1-based number of the record of a that holds its active dimension d.
int32_t RecordNumberOf(const Arry& a, int d)
{
    int active = 0;
    for (int r = 0; r < a.RecordCount(); ++r) {
        if (!a.Records()[r].IsFixed() && active++ == d)
            return r + 1;
    }
    return d + 1;
}

}  // namespace

void Arry::BinaryOp(ArryOp code, const Arry& b)
{
    if (b.rank_ > rank_)
        throw ArryError(ArryErrorCode::ShapeMismatch, this, b.rank_);
    const int shift = rank_ - b.rank_;
    for (int j = 0; j < b.rank_; ++j) {
        if (GetDimSize(shift + j) != b.GetDimSize(j))
            throw ArryError(ArryErrorCode::ShapeMismatch, this, RecordNumberOf(*this, shift + j));
    }
    if (!ArryIsValidType(elemType_))
        throw ArryError(ArryErrorCode::BadType, this, static_cast<int32_t>(elemType_));
    if (!ArryIsValidType(b.elemType_))
        throw ArryError(ArryErrorCode::BadType, this, static_cast<int32_t>(b.elemType_));
    if (b.elemType_ == ArryElemType::Complex && elemType_ != ArryElemType::Complex &&
        code != ArryOp::RealPart && code != ArryOp::ImagPart)
        throw ArryError(ArryErrorCode::BadType, this, 6);
    if (rank_ == 0 || b.rank_ == 0 || !data_ || !b.data_)
        return;
    const int op = OpIndex(code);
    if (op < 0)
        return;
    const PairKernel kernel = kKernels[static_cast<int>(elemType_)][static_cast<int>(b.elemType_)][op];
    if (!kernel)
        return;
    ArryBroadcastIter wa, wb;
    wa.Init(*this);
    wb.InitPartner(b, wa);
    while (wa.Next(&wb))
        kernel(Run{wa.Run(), wa.RunCount(), wa.RunStep()}, Run{wb.Run(), wa.RunCount(), wb.RunStep()});
}

Arry& Arry::CopyValues(const Arry& b)
{
    BinaryOp(ArryOp::Assign, b);
    return *this;
}
