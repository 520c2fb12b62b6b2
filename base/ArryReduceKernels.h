// Internal to the scalar engine (included by ArryScalarOps.cpp only): the run
// kernels that reduce the elements into the operand (sums, products,
// extremes, threshold searches, positions of extremes). NaN elements are
// skipped by the comparisons themselves: every comparison with NaN is false,
// so the bit-pattern classifiers are needed only where a search starts.
#pragma once

#include <cfloat>
#include <cmath>

#include "base/ArryScalarKernels.h"
#include "base/NanInf.h"

namespace scalar_kernels {

template <ArryElemType E>
void SumRun(const ScalarRun& r, ScalarRunState&, void* a, void*)
{
    using T = ArryElemT<E>;
    T acc = *static_cast<T*>(a);
    if constexpr (E == ArryElemType::Complex)
        ForEach<T>(r, [&](T& x) { acc = {acc.re + x.re, acc.im + x.im}; });
    else
        ForEach<T>(r, [&](T& x) { acc = Arith<E>::Add(acc, x); });
    *static_cast<T*>(a) = acc;
}

template <ArryElemType E>
void ProductRun(const ScalarRun& r, ScalarRunState&, void* a, void*)
{
    using T = ArryElemT<E>;
    T acc = *static_cast<T*>(a);
    if constexpr (E == ArryElemType::Complex)
        ForEach<T>(r, [&](T& x) { acc = CplxMul(acc, x); });
    else
        ForEach<T>(r, [&](T& x) { acc = Arith<E>::Mul(acc, x); });
    *static_cast<T*>(a) = acc;
}

// The start of Min (Max: its negative) when the first element is NaN: the
// largest finite value of the type as the program has always written it.
template <ArryElemType E> constexpr ArryElemT<E> kNaNStart{};
template <> constexpr float kNaNStart<ArryElemType::Float> = 3.4028235e38f;
template <> constexpr double kNaNStart<ArryElemType::Double> = 1.797693e308;
template <> constexpr double kNaNStart<ArryElemType::LDouble> = 1.7976931348623157e308;

template <ArryElemType E> inline bool IsNaN(const ArryElemT<E>& x)
{
    if constexpr (E == ArryElemType::Float) return FltIsNaN(&x) != 0;
    else if constexpr (kArryIsReal<E>) return DblIsNaN(&x) != 0;
    else if constexpr (E == ArryElemType::Complex) return CplxIsNaN(&x.re) != 0;
    else return false;
}

// The value Min/Max compare: the element itself, or its magnitude for
// MinAbs/MaxAbs (integers negate with wrap-around, so the most negative value
// stays itself; Complex elements keep the element and compare magnitudes).
template <ArryElemType E, bool Abs> inline ArryElemT<E> Key(const ArryElemT<E>& x)
{
    if constexpr (!Abs || E == ArryElemType::Complex) return x;
    else if constexpr (kArryIsInteger<E>) return x < 0 ? WrapNeg(x) : x;
    else return std::fabs(x);
}

template <ArryElemType E, bool Max, bool Abs>
void ExtremeRun(const ScalarRun& r, ScalarRunState& st, void* a, void*)
{
    using T = ArryElemT<E>;
    T& res = *static_cast<T*>(a);
    if (r.n == 0)
        return;
    if (!st.flag) {
        st.flag = 1;
        const T first = Key<E, Abs>(At<T>(r, 0));
        if constexpr (kArryIsReal<E>)
            res = IsNaN<E>(first) ? (Max ? -kNaNStart<E> : kNaNStart<E>) : first;
        else
            res = first;
    }
    T best = res;
    if constexpr (E == ArryElemType::Complex) {
        double m = Mag2(best);
        ForEach<T>(r, [&](T& x) {
            const double mx = Mag2(x);
            if (Max ? mx > m : mx < m) {
                best = x;
                m = mx;
            }
        });
    } else {
        ForEach<T>(r, [&](T& x) {
            const T v = Key<E, Abs>(x);
            if (Max ? v > best : v < best)
                best = v;
        });
    }
    res = best;
}

// Smallest element above (MaxBelow: largest below) the threshold in the
// second operand; the result holds the threshold until something is found.
template <ArryElemType E, bool Below>
void ThresholdRun(const ScalarRun& r, ScalarRunState& st, void* a, void* b)
{
    using T = ArryElemT<E>;
    T& res = *static_cast<T*>(a);
    const T t = *static_cast<const T*>(b);
    if (!st.flag)
        res = t;
    T best = res;
    bool found = st.flag != 0;
    if constexpr (E == ArryElemType::Complex) {
        const double mt = Mag2(t);
        double mb = Mag2(best);
        ForEach<T>(r, [&](T& x) {
            const double mx = Mag2(x);  // NaN for a NaN part: never passes
            if ((Below ? mx < mt : mx > mt) && (!found || (Below ? mx > mb : mx < mb))) {
                best = x;
                mb = mx;
                found = true;
            }
        });
    } else {
        ForEach<T>(r, [&](T& x) {
            if ((Below ? x < t : x > t) && (!found || (Below ? x > best : x < best))) {
                best = x;
                found = true;
            }
        });
    }
    res = best;
    st.flag = found ? 1 : 0;
}

// Position of the first minimum (maximum) within the run; leading NaN
// elements are skipped and a run of NaN only leaves the index unchanged.
template <ArryElemType E, bool Max>
void ArgRun(const ScalarRun& r, ScalarRunState&, void* a, void*)
{
    using T = ArryElemT<E>;
    uint32_t i = 0;
    while (i < r.n && IsNaN<E>(At<T>(r, i)))
        ++i;
    if (i >= r.n)
        return;
    uint32_t pos = i;
    if constexpr (E == ArryElemType::Complex) {
        double best = Mag2(At<T>(r, i));
        for (++i; i < r.n; ++i) {
            const double m = Mag2(At<T>(r, i));
            if (Max ? m > best : m < best) {
                best = m;
                pos = i;
            }
        }
    } else {
        T best = At<T>(r, i);
        for (++i; i < r.n; ++i) {
            const T v = At<T>(r, i);
            if (Max ? v > best : v < best) {
                best = v;
                pos = i;
            }
        }
    }
    *static_cast<int32_t*>(a) = static_cast<int32_t>(pos);
}

}  // namespace scalar_kernels
