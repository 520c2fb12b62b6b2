// Operations along the innermost dimension that build a new array: the
// extreme of every run, running sums, products and extremes, and four element
// functions. The source is walked run by run and the compact result written
// as the walk goes; nothing is carried from one run to the next.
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
using Op = ArryRunOp;

constexpr int kOpCount = 10;

using RunKernel = void (*)(uint8_t* out, const Run& x);

// x takes the place of cur in a running minimum (Max false) or maximum: a
// strict comparison, so NaN never replaces and is never replaced.
template <E A, bool Max>
inline bool Replaces(const ArryElemT<A>& x, const ArryElemT<A>& cur)
{
    if constexpr (A == E::Complex) return Max ? Mag2(x) > Mag2(cur) : Mag2(cur) > Mag2(x);
    else return Max ? x > cur : cur > x;
}

template <E A>
inline ArryElemT<A> Plus(const ArryElemT<A>& x, const ArryElemT<A>& y)
{
    if constexpr (A == E::Complex) return {x.re + y.re, x.im + y.im};
    else if constexpr (kArryIsInteger<A>) return WrapAdd(x, y);
    else return x + y;
}

template <E A>
inline ArryElemT<A> Times(const ArryElemT<A>& x, const ArryElemT<A>& y)
{
    if constexpr (A == E::Complex) return CplxMul(x, y);
    else if constexpr (kArryIsInteger<A>) return WrapMul(x, y);
    else return x * y;
}

template <E A, Op O>
inline ArryElemT<A> Elementwise(const ArryElemT<A>& x)
{
    using T = ArryElemT<A>;
    if constexpr (O == Op::Square) {
        if constexpr (A == E::Complex) return T{x.re * x.re - x.im * x.im, 2 * x.re * x.im};
        else return Times<A>(x, x);
    } else if constexpr (O == Op::Abs) {
        if constexpr (A == E::Complex) return T{std::hypot(x.re, x.im), 0.0};
        else if constexpr (kArryIsInteger<A>) return x < 0 ? WrapNeg(x) : x;
        else return x > 0 ? x : -x;  // -0 gives +0, a NaN changes its sign
    } else if constexpr (O == Op::Negate) {
        if constexpr (A == E::Complex) return T{-x.re, -x.im};
        else if constexpr (kArryIsInteger<A>) return WrapNeg(x);
        else return -x;
    } else {
        if constexpr (A == E::Complex) {
            const double m = std::hypot(x.re, x.im);
            return m == 0 ? x : T{x.re / m, x.im / m};
        } else {
            return static_cast<T>(x > 0 ? 1 : x < 0 ? -1 : 0);
        }
    }
}

template <E A, Op O>
void RunOpRun(uint8_t* out, const Run& x)
{
    using T = ArryElemT<A>;
    T* o = reinterpret_cast<T*>(out);
    if (x.n == 0)
        return;
    if constexpr (O == Op::MinOfRun || O == Op::MaxOfRun) {
        T cur = At<T>(x, 0);
        for (uint32_t i = 1; i < x.n; ++i) {
            const T& v = At<T>(x, i);
            if (Replaces<A, O == Op::MaxOfRun>(v, cur))
                cur = v;
        }
        *o = cur;
    } else if constexpr (O == Op::CumSum || O == Op::CumProd || O == Op::CumMin || O == Op::CumMax) {
        T r = At<T>(x, 0);
        o[0] = r;
        for (uint32_t i = 1; i < x.n; ++i) {
            const T& v = At<T>(x, i);
            if constexpr (O == Op::CumSum) r = Plus<A>(r, v);
            else if constexpr (O == Op::CumProd) r = Times<A>(r, v);
            else if (Replaces<A, O == Op::CumMax>(v, r)) r = v;
            o[i] = r;
        }
    } else {
        for (uint32_t i = 0; i < x.n; ++i)
            o[i] = Elementwise<A, O>(At<T>(x, i));
    }
}

template <E A, size_t... C>
constexpr std::array<RunKernel, kOpCount> Row(std::index_sequence<C...>)
{
    return {&RunOpRun<A, static_cast<Op>(C)>...};
}

template <E A>
constexpr std::array<RunKernel, kOpCount> RowFor()
{
    return Row<A>(std::make_index_sequence<kOpCount>{});
}

constexpr std::array<RunKernel, kOpCount> kRunOps[kArryElemTypeCount] = {
    RowFor<E::Char>(),   RowFor<E::Int>(),     RowFor<E::Long>(),    RowFor<E::Float>(),
    RowFor<E::Double>(), RowFor<E::LDouble>(), RowFor<E::Complex>(),
};

// The codes that refuse an unknown element type (the others leave the
// elements unwritten).
bool RaisesForUnknownType(int c)
{
    return c == 0 || c == 1 || c == 4 || c == 5 || c == 7;
}

}  // namespace

void Arry::RunningOp(const Arry& src, ArryRunOp code)
{
    const int c = static_cast<int>(code);
    const bool perRun = code == ArryRunOp::MinOfRun || code == ArryRunOp::MaxOfRun;
    if (perRun && src.rank_ < 2)
        throw ArryError(ArryErrorCode::Not1D, &src, c);
    const bool valid = ArryIsValidType(src.elemType_);
    if (!valid && RaisesForUnknownType(c))
        throw ArryError(ArryErrorCode::BadType, &src, static_cast<int32_t>(src.elemType_));
    int32_t counts[kMaxRank];
    const int rank = src.GetCounts(counts);
    Arry result;
    result.InitN(src.elemType_, perRun ? rank - 1 : rank, counts);
    std::memset(result.data_, 0, static_cast<size_t>(result.GetElemCount()) * result.ElemSize());
    if (valid && c >= 0 && c < kOpCount) {
        const RunKernel kernel = kRunOps[static_cast<int>(src.elemType_)][c];
        const size_t size = result.ElemSize();
        uint8_t* out = result.data_;
        ArryBroadcastIter w;
        w.Init(src);
        while (w.Next()) {
            kernel(out, Run{w.Run(), w.RunCount(), w.RunStep()});
            out += (perRun ? 1 : w.RunCount()) * size;
        }
    }
    Swap(result);
}
