// Array expressions that build a new compact array: a scalar combined with
// every element of a source, or two arrays element by element with the one of
// lower rank repeated over the other's leading dimensions. The kernel is
// chosen once per call from tables over code and element types.
#include "base/Arry.h"

#include <array>
#include <cmath>
#include <cstring>
#include <utility>

#include "base/ArryBroadcastIter.h"
#include "base/ArryExprKernels.h"
#include "base/Errors.h"

namespace {

using namespace arry_expr;

// out: the compact result run; x: the source run; s: the scalar.
using ScalarKernel = void (*)(uint8_t* out, const Run& x, const ArryScalar& s);
// out: the compact result run; a, b: the two operand runs.
using PairKernel = void (*)(uint8_t* out, const Run& a, const Run& b);

template <E A>
inline const T<A>& ScalarValue(const ArryScalar& s)
{
    if constexpr (A == E::Char) return s.c;
    else if constexpr (A == E::Int || A == E::Long) return s.i;
    else if constexpr (A == E::Float) return s.f;
    else if constexpr (A == E::Complex) return *reinterpret_cast<const ArryCplx*>(s.z);
    else return s.d;
}

template <E A, Op O>
void ScalarArith(uint8_t* out, const Run& x, const ArryScalar& sv)
{
    constexpr Op base = BaseOf(O);
    using R = decltype(Calc<A, base>(T<A>{}, T<A>{}));
    R* o = reinterpret_cast<R*>(out);
    const T<A> s = ScalarValue<A>(sv);
    for (uint32_t i = 0; i < x.n; ++i) {
        const T<A>& v = At<T<A>>(x, i);
        // Arithmetic takes the scalar as left operand, comparisons the element.
        if constexpr (IsCompare(O) || IsReversed(O))
            o[i] = Calc<A, base>(v, s);
        else
            o[i] = Calc<A, base>(s, v);
    }
}

// Values rounded to indices and clamped to 0..limit.
template <E A>
void ClampRun(uint8_t* out, const Run& x, const ArryScalar& s)
{
    int32_t* o = reinterpret_cast<int32_t*>(out);
    const int32_t limit = s.i;
    for (uint32_t i = 0; i < x.n; ++i) {
        const T<A> v = At<T<A>>(x, i);
        int32_t r;
        if constexpr (kArryIsReal<A>) {
            const double f = std::floor(static_cast<double>(v) + 0.5);
            r = f != f || f < 0 ? 0 : f > limit ? limit : static_cast<int32_t>(f);
        } else if constexpr (A == E::Char) {
            const int8_t top = static_cast<int8_t>(static_cast<uint8_t>(static_cast<uint32_t>(limit)));
            r = v < 0 ? 0 : v > top ? top : v;
        } else {
            r = v < 0 ? 0 : v > limit ? limit : v;
        }
        o[i] = r;
    }
}

// Cyclic shift of the run by n places: the element at i moves to (i + n) mod N.
template <E A>
void RotateRun(uint8_t* out, const Run& x, const ArryScalar& s)
{
    const int64_t n = x.n;
    if (n == 0)
        return;
    const int64_t shift = s.i;
    const int64_t k = shift >= 0 ? shift % n : (n - (-shift) % n) % n;
    T<A>* o = reinterpret_cast<T<A>*>(out);
    for (int64_t i = 0; i < n; ++i)
        std::memcpy(&o[(i + k) % n], x.p + i * x.step, sizeof(T<A>));
}

template <E A>
constexpr ScalarKernel ScalarKernelFor(Op op)
{
    if (!ScalarSupports(op, A))
        return nullptr;
    switch (op) {
#define ORV_CASE(name) \
    case Op::name:     \
        return &ScalarArith<A, Op::name>;
        ORV_CASE(Add) ORV_CASE(Sub) ORV_CASE(SubRev) ORV_CASE(Mul) ORV_CASE(Div) ORV_CASE(DivRev)
        ORV_CASE(Pow) ORV_CASE(PowRev) ORV_CASE(Max) ORV_CASE(Min) ORV_CASE(Equal) ORV_CASE(NotEqual)
#undef ORV_CASE
    case Op::Mod:
        if constexpr (IsInt(A)) return &ScalarArith<A, Op::Mod>;
        else return nullptr;
    case Op::ModRev:
        if constexpr (IsInt(A)) return &ScalarArith<A, Op::ModRev>;
        else return nullptr;
    case Op::Greater:
    case Op::Less:
    case Op::GreaterEqual:
    case Op::LessEqual:
    case Op::Atan2:
    case Op::Atan2Rev:
    case Op::ClampIndex:
        if constexpr (A == E::Complex) {
            return nullptr;
        } else {
            if (op == Op::Greater) return &ScalarArith<A, Op::Greater>;
            if (op == Op::Less) return &ScalarArith<A, Op::Less>;
            if (op == Op::GreaterEqual) return &ScalarArith<A, Op::GreaterEqual>;
            if (op == Op::LessEqual) return &ScalarArith<A, Op::LessEqual>;
            if (op == Op::Atan2) return &ScalarArith<A, Op::Atan2>;
            if (op == Op::Atan2Rev) return &ScalarArith<A, Op::Atan2Rev>;
            return &ClampRun<A>;
        }
    case Op::Rotate: return &RotateRun<A>;
    }
    return nullptr;
}

// a op b with b read in its own type B and brought to A's computing type: a
// Float A computes in double, a Complex A with a real b by CalcComplexReal.
template <E A, E B, Op O>
void PairRun(uint8_t* out, const Run& a, const Run& b)
{
    constexpr Op base = BaseOf(O);
    constexpr bool rev = IsReversed(O);
    if constexpr (A == B || (A != E::Float && A != E::Complex)) {
        using R = decltype(Calc<A, base>(T<A>{}, T<A>{}));
        R* o = reinterpret_cast<R*>(out);
        for (uint32_t i = 0; i < a.n; ++i) {
            const T<A>& x = At<T<A>>(a, i);
            const T<A> y = ArryConvertValue<A, B>(At<T<B>>(b, i));
            o[i] = rev ? Calc<A, base>(y, x) : Calc<A, base>(x, y);
        }
    } else if constexpr (A == E::Float) {
        using R = decltype(Calc<E::Float, base>(0.0f, 0.0f));
        R* o = reinterpret_cast<R*>(out);
        for (uint32_t i = 0; i < a.n; ++i) {
            const double x = At<float>(a, i);
            const double y = ArryConvertValue<E::Double, B>(At<T<B>>(b, i));
            o[i] = static_cast<R>(rev ? Calc<E::Double, base>(y, x) : Calc<E::Double, base>(x, y));
        }
    } else {
        ArryCplx* o = reinterpret_cast<ArryCplx*>(out);
        for (uint32_t i = 0; i < a.n; ++i)
            o[i] = CalcComplexReal<O>(At<ArryCplx>(a, i), ArryConvertValue<E::Double, B>(At<T<B>>(b, i)));
    }
}

template <E A, E B, size_t C>
constexpr PairKernel PairEntry()
{
    constexpr Op op = static_cast<Op>(C);
    if constexpr (static_cast<int>(B) <= static_cast<int>(A) && PairSupports(op, A, A != B))
        return &PairRun<A, B, op>;
    else
        return nullptr;
}

template <E A, E B, size_t... C>
constexpr std::array<PairKernel, kCodeCount> PairRow(std::index_sequence<C...>)
{
    return {PairEntry<A, B, C>()...};
}

template <E A, E B>
constexpr std::array<PairKernel, kCodeCount> PairRowFor()
{
    return PairRow<A, B>(std::make_index_sequence<kCodeCount>{});
}

template <E A>
constexpr std::array<std::array<PairKernel, kCodeCount>, kArryElemTypeCount> PairTable()
{
    return {PairRowFor<A, E::Char>(),   PairRowFor<A, E::Int>(),     PairRowFor<A, E::Long>(),
            PairRowFor<A, E::Float>(),  PairRowFor<A, E::Double>(),  PairRowFor<A, E::LDouble>(),
            PairRowFor<A, E::Complex>()};
}

template <E A, size_t... C>
constexpr std::array<ScalarKernel, kCodeCount> ScalarRow(std::index_sequence<C...>)
{
    return {ScalarKernelFor<A>(static_cast<Op>(C))...};
}

template <E A>
constexpr std::array<ScalarKernel, kCodeCount> ScalarTable()
{
    return ScalarRow<A>(std::make_index_sequence<kCodeCount>{});
}

constexpr std::array<ScalarKernel, kCodeCount> kScalar[kArryElemTypeCount] = {
    ScalarTable<E::Char>(),   ScalarTable<E::Int>(),     ScalarTable<E::Long>(),
    ScalarTable<E::Float>(),  ScalarTable<E::Double>(),  ScalarTable<E::LDouble>(),
    ScalarTable<E::Complex>(),
};

constexpr std::array<std::array<PairKernel, kCodeCount>, kArryElemTypeCount> kPair[kArryElemTypeCount] = {
    PairTable<E::Char>(),   PairTable<E::Int>(),     PairTable<E::Long>(),
    PairTable<E::Float>(),  PairTable<E::Double>(),  PairTable<E::LDouble>(),
    PairTable<E::Complex>(),
};

// The element type a code writes, given the type it computes in.
bool ResultTypeFits(Op op, ArryElemType result, ArryElemType computing)
{
    if (IsCompare(op) || op == Op::ClampIndex)
        return IsIntType(result);
    return ArryElemSize(result) == ArryElemSize(computing) &&
           (result == computing || (IsIntType(result) && IsIntType(computing)) ||
            ((result == E::Double || result == E::LDouble) &&
             (computing == E::Double || computing == E::LDouble)));
}

// A new compact array of the type with the source's visible counts; without
// a kernel to write them the elements are zeroed, so that they have a
// defined value.
void BuildResult(Arry& r, ArryElemType type, const Arry& shapeOf, bool written)
{
    int32_t counts[Arry::kMaxRank];
    const int rank = shapeOf.GetCounts(counts);
    r.InitN(type, rank, counts);
    if (!written)
        std::memset(r.Data(), 0, static_cast<size_t>(r.GetElemCount()) * r.ElemSize());
}

}  // namespace

void Arry::InitScalarOp(ArryElemType resultType, const ArryScalar& s, const Arry& src, ArryExprOp code)
{
    const int c = static_cast<int>(code);
    const bool known = c >= 0 && c < kCodeCount;
    // The result must have the type the code writes: a kernel writes its own
    // element type, never a conversion.
    if (known && ArryIsValidType(src.elemType_) && !ResultTypeFits(code, resultType, src.elemType_))
        throw ArryError(ArryErrorCode::TypeMismatch, &src, static_cast<int32_t>(resultType));
    const ScalarKernel kernel =
        known && ArryIsValidType(src.elemType_) ? kScalar[static_cast<int>(src.elemType_)][c] : nullptr;
    Arry result;
    BuildResult(result, resultType, src, kernel != nullptr);
    if (kernel) {
        const uint32_t size = result.ElemSize();
        uint8_t* out = result.data_;
        ArryBroadcastIter w;
        w.Init(src);
        while (w.Next()) {
            kernel(out, Run{w.Run(), w.RunCount(), w.RunStep()}, s);
            out += static_cast<size_t>(w.RunCount()) * size;
        }
    }
    Swap(result);
}

void Arry::InitBinaryOp(ArryElemType resultType, const Arry& a, const Arry& b, ArryExprOp code)
{
    if (a.rank_ == 0 && b.rank_ == 0)
        throw ArryError(ArryErrorCode::BadSize, this, 0);
    // The operand of higher rank (b when equal) gives the shape; the other
    // must match its trailing counts.
    const bool aHigh = a.rank_ > b.rank_;
    const Arry& high = aHigh ? a : b;
    const Arry& low = aHigh ? b : a;
    if (low.rank_ == 0)
        throw ArryError(ArryErrorCode::ShapeMismatch, this, 0);
    const int shift = high.rank_ - low.rank_;
    for (int j = 0; j < low.rank_; ++j) {
        if (low.GetDimSize(j) != high.GetDimSize(shift + j))
            throw ArryError(ArryErrorCode::ShapeMismatch, this, static_cast<int32_t>(low.GetDimSize(j)));
    }
    const int c = static_cast<int>(code);
    const bool valid = ArryIsValidType(a.elemType_) && ArryIsValidType(b.elemType_);
    if (valid && static_cast<int>(b.elemType_) > static_cast<int>(a.elemType_))
        throw ArryError(ArryErrorCode::TypeMismatch, &b, static_cast<int32_t>(b.elemType_));
    if (valid && c >= 0 && c < kCodeCount && !ResultTypeFits(code, resultType, a.elemType_))
        throw ArryError(ArryErrorCode::TypeMismatch, &a, static_cast<int32_t>(resultType));

    const PairKernel kernel = valid && c >= 0 && c < kCodeCount
                                  ? kPair[static_cast<int>(a.elemType_)][static_cast<int>(b.elemType_)][c]
                                  : nullptr;
    Arry result;
    BuildResult(result, resultType, high, kernel != nullptr);
    if (kernel) {
        const uint32_t size = result.ElemSize();
        uint8_t* out = result.data_;
        ArryBroadcastIter wh, wl;
        wh.Init(high);
        wl.InitPartner(low, wh);
        while (wh.Next(&wl)) {
            const Run rh{wh.Run(), wh.RunCount(), wh.RunStep()};
            const Run rl{wl.Run(), wh.RunCount(), wl.RunStep()};
            kernel(out, aHigh ? rh : rl, aHigh ? rl : rh);
            out += static_cast<size_t>(wh.RunCount()) * size;
        }
    }
    Swap(result);
}
