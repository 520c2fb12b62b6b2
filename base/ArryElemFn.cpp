// Constructors of new arrays from existing ones: element functions (integer
// rounding, complex parts, value-class masks), joining two arrays along the
// innermost or a new leading dimension, and Complex arrays built from parts.
// Each builds into a temporary and takes it over only when it is complete.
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

// Classes are numbered 0 to 13. The count sizes each row of the mask table and bounds the codes
// that InitUnaryOp takes as masks.
constexpr int kClassCount = 14;
constexpr int32_t kMaskBase = static_cast<int32_t>(ArryUnaryOp::ClassMask);

// The extreme of the whole source that the mask of a class compares with.
template <class T> struct Ref {
    T value{};
};

// A complex element counts as NaN when either part is NaN. Integer elements give a constant false,
// so the tests built on this vanish for them.
template <E A>
inline bool HasNan(const ArryElemT<A>& x)
{
    if constexpr (A == E::Complex) return IsNan(x.re) || IsNan(x.im);
    else if constexpr (kArryIsReal<A>) return IsNan(static_cast<double>(x));
    else return false;
}

template <E A>
inline bool HasInf(const ArryElemT<A>& x)
{
    if constexpr (A == E::Complex) return std::isinf(x.re) || std::isinf(x.im);
    else if constexpr (kArryIsReal<A>) return std::isinf(static_cast<double>(x));
    else return false;
}

// Membership as the mask tests it: NaN elements belong to no class that
// compares values, except that a NaN magnitude differs from every other.
template <E A, int C>
inline bool InMask(const ArryElemT<A>& x, const ArryElemT<A>& ref)
{
    const bool nan = HasNan<A>(x);
    // Class 3 is the plain negation of class 2, so a NaN element gets 1 there, while class 5
    // excludes both NaN and infinity. A complex element with one NaN and one infinite part is in
    // classes 0 and 2 at once.
    if constexpr (C == 0) return nan;
    else if constexpr (C == 1) return !nan;
    else if constexpr (C == 2) return HasInf<A>(x);
    else if constexpr (C == 3) return !HasInf<A>(x);
    else if constexpr (C == 4) return nan || HasInf<A>(x);
    else if constexpr (C == 5) return !nan && !HasInf<A>(x);
    else if constexpr (A == E::Complex) {
        const bool zero = x.re == 0 && x.im == 0;
        // Complex values have no order, so class 8 shrinks to zero elements and class 9 is empty.
        // Classes 10 to 13 compare squared magnitudes: 3+4i and 5+0i both give 25 and count as
        // equal. The last branch negates an equality instead of using !=-style ordering, which is
        // why a NaN magnitude gives 1 there.
        if constexpr (C == 6 || C == 8) return !nan && zero;
        else if constexpr (C == 7) return !nan && !zero;
        else if constexpr (C == 9) return false;
        else if constexpr (C == 10 || C == 12) return !nan && !HasNan<A>(ref) && Mag2(x) == Mag2(ref);
        else return !(Mag2(x) == Mag2(ref));
    } else {
        // For the elements 1, 3, 3 class 10 (equal to the minimum 1) gives 1,0,0 and class 11
        // (above it) gives 0,1,1; class 12 (equal to the maximum 3) gives 0,1,1 and class 13
        // (below it) gives 1,0,0. A NaN reference puts no element in these four.
        if constexpr (C == 6) return !nan && x == 0;
        else if constexpr (C == 7) return !nan && x != 0;
        else if constexpr (C == 8) return !nan && x >= 0;
        else if constexpr (C == 9) return !nan && x < 0;
        else if constexpr (C == 10 || C == 12) return !nan && !HasNan<A>(ref) && x == ref;
        else if constexpr (C == 11) return !nan && !HasNan<A>(ref) && x > ref;
        else return !nan && !HasNan<A>(ref) && x < ref;
    }
}

using UnaryKernel = void (*)(uint8_t* out, const Run& x, const void* ref);

// Reads the source through its byte step but writes packed 32-bit integers, so the result must be
// an Int or Long array; ref must hold a value of the source's own type.
template <E A, int C>
void MaskRun(uint8_t* out, const Run& x, const void* ref)
{
    using T = ArryElemT<A>;
    const T& r = *static_cast<const T*>(ref);
    int32_t* o = reinterpret_cast<int32_t*>(out);
    for (uint32_t i = 0; i < x.n; ++i)
        o[i] = InMask<A, C>(At<T>(x, i), r) ? 1 : 0;
}

// Rounds by floor(x + 0.5), so halves go up: 2.5 gives 3 and -2.5 gives -2. NaN and results
// outside the 32-bit range become INT32_MIN through ArryDoubleToInt.
template <E A>
void RoundRun(uint8_t* out, const Run& x, const void*)
{
    int32_t* o = reinterpret_cast<int32_t*>(out);
    for (uint32_t i = 0; i < x.n; ++i)
        o[i] = ArryDoubleToInt(std::floor(static_cast<double>(At<ArryElemT<A>>(x, i)) + 0.5));
}

// For 3+4i code 4 gives the squared magnitude 25 and code 6 the magnitude 5. Code 6 uses hypot,
// which does not overflow while squaring large parts, as code 4 can. Code 5 is the angle in
// radians, from -pi to pi.
template <int Code>
void PartRun(uint8_t* out, const Run& x, const void*)
{
    double* o = reinterpret_cast<double*>(out);
    for (uint32_t i = 0; i < x.n; ++i) {
        const ArryCplx& z = At<ArryCplx>(x, i);
        if constexpr (Code == 2) o[i] = z.re;
        else if constexpr (Code == 3) o[i] = z.im;
        else if constexpr (Code == 4) o[i] = Mag2(z);
        else if constexpr (Code == 5) o[i] = std::atan2(z.im, z.re);
        else o[i] = std::hypot(z.re, z.im);
    }
}

// Expands to one kernel per class, placed so that the array index equals the class number.
template <E A, size_t... C>
constexpr std::array<UnaryKernel, kClassCount> MaskRow(std::index_sequence<C...>)
{
    return {&MaskRun<A, static_cast<int>(C)>...};
}

template <E A>
constexpr std::array<UnaryKernel, kClassCount> MaskRowFor()
{
    return MaskRow<A>(std::make_index_sequence<kClassCount>{});
}

// Indexed by the numeric value of the element type, so the rows must stay in the order of
// ArryElemType.
constexpr std::array<UnaryKernel, kClassCount> kMask[kArryElemTypeCount] = {
    MaskRowFor<E::Char>(),   MaskRowFor<E::Int>(),     MaskRowFor<E::Long>(),    MaskRowFor<E::Float>(),
    MaskRowFor<E::Double>(), MaskRowFor<E::LDouble>(), MaskRowFor<E::Complex>(),
};

// Only the real floating types have a rounding kernel. For the null entries InitUnaryOp runs
// nothing and the result stays zero.
constexpr UnaryKernel kRound[kArryElemTypeCount] = {
    nullptr, nullptr, nullptr, &RoundRun<E::Float>, &RoundRun<E::Double>, &RoundRun<E::LDouble>, nullptr,
};

// Indexed by code - 2, for the codes 2 to 6.
constexpr UnaryKernel kParts[5] = {&PartRun<2>, &PartRun<3>, &PartRun<4>, &PartRun<5>, &PartRun<6>};

bool IsDoubleType(ArryElemType t) { return t == E::Double || t == E::LDouble; }

// A compact zeroed array of the type with the counts of shapeOf.
void BuildLike(Arry& r, ArryElemType type, const Arry& shapeOf)
{
    int32_t counts[Arry::kMaxRank];
    const int rank = shapeOf.GetCounts(counts);
    r.InitN(type, rank, counts);
    // Zeroing gives the elements a defined value when no kernel or mode writes them later. The
    // cast comes before the multiplication so that the byte count is computed in size_t.
    std::memset(r.Data(), 0, static_cast<size_t>(r.GetElemCount()) * r.ElemSize());
}

// The parts of a Complex array are read as doubles: another real type is
// converted through a Double copy first, a Complex one refused.
const Arry& AsDouble(const Arry& a, Arry& copy)
{
    // The returned reference is either the argument or the caller's copy, so both must outlive its
    // use.
    if (IsDoubleType(a.ElemType()))
        return a;
    if (a.ElemType() == E::Complex || !ArryIsValidType(a.ElemType()))
        throw ArryError(ArryErrorCode::BadType, &a, static_cast<int32_t>(a.ElemType()));
    copy.InitCopy(a, E::Double, 0);
    return copy;
}

inline ArryCplx FromParts(double first, double second, int mode)
{
    // Mode 0 takes the arguments as real and imaginary part; otherwise they are magnitude and
    // angle in radians, so (2, 0) gives 2+0i. The callers let only modes 0 and 1 get here.
    if (mode == 0)
        return {first, second};
    return {first * std::cos(second), first * std::sin(second)};
}

}  // namespace

// Codes 0 and 1 round, 2 to 6 extract a part of a Complex source, and the 14 codes from kMaskBase
// on build 0/1 masks. A code or source type without a kernel is no error: the result has the
// source's counts and holds zeros.
void Arry::InitUnaryOp(ArryElemType resultType, const Arry& src, int32_t code)
{
    const bool mask = code >= kMaskBase && code < kMaskBase + kClassCount;
    const bool part = code >= 2 && code <= 6;
    const bool round = code == 0 || code == 1;
    // Kernels write their own element type, never a conversion.
    if ((mask || round) && !IsIntType(resultType))
        throw ArryError(ArryErrorCode::TypeMismatch, &src, static_cast<int32_t>(resultType));
    if (part && !IsDoubleType(resultType))
        throw ArryError(ArryErrorCode::TypeMismatch, &src, static_cast<int32_t>(resultType));
    Arry result;
    BuildLike(result, resultType, src);
    // The type must be checked before it is used as an index into the kernel tables.
    const bool valid = ArryIsValidType(src.elemType_);
    const int t = static_cast<int>(src.elemType_);
    UnaryKernel kernel = nullptr;
    // Large enough for the biggest element, a complex pair of two doubles. Classes below 10
    // receive it zeroed and ignore it.
    uint8_t ref[16] = {};
    if (valid && mask) {
        const int cls = code - kMaskBase;
        // The extreme is taken over the whole source before the loop, because a kernel sees only
        // one run at a time. Classes 10 and 11 need the minimum, 12 and 13 the maximum.
        if (cls >= 10)
            ArryWholeExtreme(src, cls >= 12, ref);
        kernel = kMask[t][cls];
    } else if (valid && round) {
        kernel = kRound[t];
    } else if (part && src.elemType_ == E::Complex) {
        kernel = kParts[code - 2];
    }
    if (kernel) {
        uint8_t* out = result.data_;
        ArryBroadcastIter w;
        w.Init(src);
        while (w.Next()) {
            kernel(out, Run{w.Run(), w.RunCount(), w.RunStep()}, ref);
            // The result is compact, so the output moves on by the bytes just written, whatever
            // the source's step: a run of 4 Int elements advances it by 16.
            out += static_cast<size_t>(w.RunCount()) * result.ElemSize();
        }
    }
    Swap(result);
}

void Arry::InitJoin(const Arry& a, int mode, const Arry& b)
{
    // The type with the higher code wins, so joining Int (1) with Float (3) builds a Float array.
    const ArryElemType type = static_cast<int>(b.elemType_) > static_cast<int>(a.elemType_) ? b.elemType_ : a.elemType_;
    const int ra = a.rank_, rb = b.rank_;
    if (ra == 0 || rb == 0)
        throw ArryError(ArryErrorCode::BadSize, &b, 0);
    int32_t counts[kMaxRank + 1];
    Arry result;
    if (mode == 0) {
        if (ra != rb)
            throw ArryError(ArryErrorCode::SizeMismatch, &b, ra);
        // Along the innermost dimension all other counts must agree: 2x3 joined with 2x4 gives
        // 2x7.
        for (int d = 0; d + 1 < ra; ++d) {
            if (a.GetDimSize(d) != b.GetDimSize(d))
                throw ArryError(ArryErrorCode::SizeMismatch, &b, d + 1);
        }
        a.GetCounts(counts);
        const uint32_t na = ra > 0 ? a.GetDimSize(ra - 1) : 0;
        const uint32_t nb = rb > 0 ? b.GetDimSize(rb - 1) : 0;
        // The sum is formed in 64 bits so that it cannot wrap before the check that it fits a
        // signed 32-bit count.
        if (static_cast<uint64_t>(na) + nb > INT32_MAX)
            throw ArryError(ArryErrorCode::BadSize, &b, ra);
        if (ra > 0)
            counts[ra - 1] = static_cast<int32_t>(na + nb);
        result.InitN(type, ra, counts);
        // The range on the innermost dimension selects the first na places for a, then the nb
        // places after them for b. It is reset before the swap so that this array does not take
        // over a narrowed view.
        result.SetDimRangeArgs(0, na, 1, ra - 1);
        result.CopyValues(a);
        result.SetDimRangeArgs(na, nb, 1, ra - 1);
        result.CopyValues(b);
        result.ResetDims();
        Swap(result);
        return;
    }
    if (ra - rb > 1 || rb - ra > 1)
        throw ArryError(ArryErrorCode::SizeMismatch, &b, ra);
    // Counts of the common dimensions (trailing ones aligned), the last excepted.
    const int common = ra < rb ? ra : rb;
    for (int j = 0; j + 1 < common; ++j) {
        // With ranks 3 and 2, common is 2 and dimension 1 of a is compared with dimension 0 of b.
        const uint32_t ca = a.GetDimSize(ra - common + j);
        if (ca != b.GetDimSize(rb - common + j))
            throw ArryError(ArryErrorCode::SizeMismatch, &b, static_cast<int32_t>(ca));
    }
    int rank;
    if (ra == rb) {
        // Equal ranks add a dimension, so there must be room for one more.
        if (ra >= kMaxRank)
            throw ArryError(ArryErrorCode::SizeMismatch, &b, ra);
        // Two arrays of 3x4 give 2x3x4, a at leading index 0 and b at 1.
        counts[0] = 2;
        a.GetCounts(counts + 1);
        rank = ra + 1;
    } else if (rb > ra) {
        // A 3x4 array a joined with a 5x3x4 array b gives 6x3x4: a becomes slice 0 and the slices
        // of b move up by one.
        counts[0] = static_cast<int32_t>(b.GetDimSize(0)) + 1;
        a.GetCounts(counts + 1);
        rank = rb;
    } else {
        // In the opposite case the lower-rank b is appended as the last slice: 5x3x4 with 3x4
        // gives 6x3x4, b at index 5.
        a.GetCounts(counts);
        counts[0] += 1;
        rank = ra;
    }
    result.InitN(type, rank, counts);
    if (ra == rb) {
        result.FixIndex(0, 0);
        result.CopyValues(a);
        result.UnfixAll();
        result.FixIndex(1, 0);
        result.CopyValues(b);
        result.UnfixAll();
    } else if (rb > ra) {
        result.FixIndex(0, 0);
        result.CopyValues(a);
        result.UnfixAll();
        result.SetDimRangeArgs(1, b.GetDimSize(0), 1, 0);
        result.CopyValues(b);
        result.ResetDims();
    } else {
        const uint32_t n = a.GetDimSize(0);
        result.SetDimRangeArgs(0, n, 1, 0);
        result.CopyValues(a);
        result.ResetDims();
        // Index n is the one slice added behind the n slices of a.
        result.FixIndex(n, 0);
        result.CopyValues(b);
        result.UnfixAll();
    }
    Swap(result);
}

void Arry::InitComplex(const Arry& first, const Arry& second, int mode)
{
    // Rank and every count must match; unlike InitBinaryOp, nothing is repeated over leading
    // dimensions.
    if (second.rank_ != first.rank_)
        throw ArryError(ArryErrorCode::ShapeMismatch, &second, second.rank_);
    for (int d = first.rank_ - 1; d >= 0; --d) {
        if (first.GetDimSize(d) != second.GetDimSize(d))
            throw ArryError(ArryErrorCode::SizeMismatch, &second, static_cast<int32_t>(second.GetDimSize(d)));
    }
    // These hold the Double copies that f and s may refer to, so they must live until the loop
    // ends.
    Arry c1, c2;
    const Arry& f = AsDouble(first, c1);
    const Arry& s = AsDouble(second, c2);
    Arry result;
    BuildLike(result, E::Complex, f);
    if (mode == 0 || mode == 1) {
        ArryCplx* out = reinterpret_cast<ArryCplx*>(result.data_);
        ArryBroadcastIter wf, ws;
        wf.Init(f);
        ws.InitPartner(s, wf);
        // Both iterators advance together and share the run length of wf, but each keeps its own
        // step, since the two arrays may be laid out differently in memory.
        while (wf.Next(&ws)) {
            const Run rf{wf.Run(), wf.RunCount(), wf.RunStep()};
            const Run rs{ws.Run(), wf.RunCount(), ws.RunStep()};
            for (uint32_t i = 0; i < rf.n; ++i)
                *out++ = FromParts(At<double>(rf, i), At<double>(rs, i), mode);
        }
    }
    Swap(result);
}

// The scalar is the real part or, in mode 1, the magnitude of every element; the array supplies
// the imaginary parts or angles. Another mode leaves the elements zero.
void Arry::InitComplex(double first, const Arry& second, int mode)
{
    Arry c;
    const Arry& s = AsDouble(second, c);
    Arry result;
    BuildLike(result, E::Complex, s);
    if (mode == 0 || mode == 1) {
        ArryCplx* out = reinterpret_cast<ArryCplx*>(result.data_);
        ArryBroadcastIter w;
        w.Init(s);
        while (w.Next()) {
            const Run r{w.Run(), w.RunCount(), w.RunStep()};
            for (uint32_t i = 0; i < r.n; ++i)
                *out++ = FromParts(first, At<double>(r, i), mode);
        }
    }
    Swap(result);
}

// Here the array supplies the real parts or magnitudes and the scalar is the common imaginary part
// or angle.
void Arry::InitComplex(const Arry& first, double second, int mode)
{
    Arry c;
    const Arry& f = AsDouble(first, c);
    Arry result;
    BuildLike(result, E::Complex, f);
    if (mode == 0 || mode == 1) {
        ArryCplx* out = reinterpret_cast<ArryCplx*>(result.data_);
        ArryBroadcastIter w;
        w.Init(f);
        while (w.Next()) {
            const Run r{w.Run(), w.RunCount(), w.RunStep()};
            for (uint32_t i = 0; i < r.n; ++i)
                *out++ = FromParts(At<double>(r, i), second, mode);
        }
    }
    Swap(result);
}

// Gives a one-dimensional array with a single element, which is 0+0i for a mode other than 0 and
// 1.
void Arry::InitComplex(double first, double second, int mode)
{
    Arry result;
    result.Init1D(E::Complex, 1);
    ArryCplx z = {0.0, 0.0};
    if (mode == 0 || mode == 1)
        z = FromParts(first, second, mode);
    std::memcpy(result.data_, &z, sizeof z);
    Swap(result);
}
