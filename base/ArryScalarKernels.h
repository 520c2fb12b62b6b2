// Internal to the scalar engine (included by ArryScalarOps.cpp only): the run
// kernels of the element-wise operations with a scalar, written once as
// templates over the element type. Integers wrap through unsigned arithmetic;
// integer division and remainder by zero, and the most negative value divided
// by -1, have defined results (see IntDiv); hot loops use raw pointers.
#pragma once

#include <cmath>
#include <cstdint>
#include <type_traits>

#include "base/ArryElemTraits.h"
#include "base/ArryEngineRules.h"
#include "base/ArryOp.h"

struct ScalarRun {
    uint8_t* p;
    uint32_t n;
    int64_t step;
};

// State carried from run to run within one call: the ramp counter, and one
// integer that is the "initialised" flag of Min/Max or the "found" flag of the
// threshold searches; stop ends a failed raw transfer.
struct ScalarRunState {
    int64_t k = 0;
    int32_t flag = 0;
    bool stop = false;
};

using ScalarKernel = void (*)(const ScalarRun& run, ScalarRunState& st, void* a, void* b);

namespace scalar_kernels {

// Calls f(element&) for every element of the run; contiguous runs get a
// plain indexed loop the compiler can vectorise.
template <class T, class F>
inline void ForEach(const ScalarRun& r, F&& f)
{
    if (r.step == static_cast<int64_t>(sizeof(T))) {
        T* x = reinterpret_cast<T*>(r.p);
        for (uint32_t i = 0; i < r.n; ++i)
            f(x[i]);
    } else {
        for (uint32_t i = 0; i < r.n; ++i)
            f(*reinterpret_cast<T*>(r.p + static_cast<int64_t>(i) * r.step));
    }
}

template <class T>
inline T& At(const ScalarRun& r, uint32_t i)
{
    return *reinterpret_cast<T*>(r.p + static_cast<int64_t>(i) * r.step);
}

// --- Integer and complex arithmetic shared by every array engine ---

using arry_rules::CplxDiv;
using arry_rules::CplxMul;
using arry_rules::IntDiv;
using arry_rules::IntMod;
using arry_rules::kIntInvalid;
using arry_rules::Mag2;
using arry_rules::WrapAdd;
using arry_rules::WrapMul;
using arry_rules::WrapNeg;
using arry_rules::WrapSub;

// --- Arithmetic with a scalar, per element ---

template <ArryElemType E> struct Arith {
    using T = ArryElemT<E>;
    static T Add(T x, T s)
    {
        if constexpr (kArryIsInteger<E>) return WrapAdd(x, s);
        else return x + s;
    }
    static T Sub(T x, T s)
    {
        if constexpr (kArryIsInteger<E>) return WrapSub(x, s);
        else return x - s;
    }
    static T Mul(T x, T s)
    {
        if constexpr (kArryIsInteger<E>) return WrapMul(x, s);
        else return x * s;
    }
    static T Div(T x, T s)
    {
        if constexpr (kArryIsInteger<E>) return IntDiv(x, s);
        else return x / s;
    }
    static T Mod(T x, T s)
    {
        if constexpr (kArryIsInteger<E>) return IntMod(x, s);
        else if constexpr (E == ArryElemType::Float) return static_cast<float>(std::fmod(double(x), double(s)));
        else return std::fmod(x, s);
    }
};

template <> struct Arith<ArryElemType::Complex> {
    using T = ArryCplx;
    // A real scalar (imaginary part 0) changes only the real part.
    static T Add(T x, T s) { return s.im == 0 ? T{x.re + s.re, x.im} : T{x.re + s.re, x.im + s.im}; }
    static T Sub(T x, T s) { return s.im == 0 ? T{x.re - s.re, x.im} : T{x.re - s.re, x.im - s.im}; }
    static T Mul(T x, T s) { return s.im != 0 ? CplxMul(x, s) : T{x.re * s.re, x.im * s.re}; }
    // A real divisor scales both parts; (0, 0) goes through the complex
    // division so that division by zero gives NaN, not infinity.
    static T Div(T x, T s)
    {
        return (s.im != 0 || s.re == 0) ? CplxDiv(x, s) : T{x.re / s.re, x.im / s.re};
    }
    static T Mod(T x, T s) { return {std::fmod(x.re, s.re), std::fmod(x.im, s.im)}; }
};

template <ArryElemType E, ArryOp Op>
void ArithRun(const ScalarRun& r, ScalarRunState&, void* a, void*)
{
    using T = ArryElemT<E>;
    using A = Arith<E>;
    const T s = *static_cast<const T*>(a);
    ForEach<T>(r, [s](T& x) {
        if constexpr (Op == ArryOp::Assign) x = s;
        else if constexpr (Op == ArryOp::Add) x = A::Add(x, s);
        else if constexpr (Op == ArryOp::Sub) x = A::Sub(x, s);
        else if constexpr (Op == ArryOp::Mul) x = A::Mul(x, s);
        else if constexpr (Op == ArryOp::Div) x = A::Div(x, s);
        else if constexpr (Op == ArryOp::Mod) x = A::Mod(x, s);
        else if constexpr (Op == ArryOp::SubFrom) {
            if constexpr (E == ArryElemType::Complex) x = T{s.re - x.re, s.im - x.im};
            else x = A::Sub(s, x);
        } else if constexpr (Op == ArryOp::DivInto) {
            if constexpr (E == ArryElemType::Complex) x = CplxDiv(s, x);
            else x = A::Div(s, x);
        }
    });
}

// --- Ramps ---

template <ArryElemType E>
void RampRun(const ScalarRun& r, ScalarRunState& st, void* a, void* b)
{
    using T = ArryElemT<E>;
    const T start = *static_cast<const T*>(a);
    const T step = *static_cast<const T*>(b);
    int64_t k = st.k;
    ForEach<T>(r, [&](T& x) {
        if constexpr (E == ArryElemType::Char) {
            // start + k x step in 8-bit wrapping arithmetic.
            x = static_cast<T>(static_cast<uint8_t>(static_cast<uint32_t>(static_cast<uint8_t>(start)) +
                                                    static_cast<uint32_t>(k & 0xFF) * static_cast<uint8_t>(step)));
        } else if constexpr (kArryIsInteger<E>) {
            x = ArryDoubleToInt(static_cast<double>(k) * step + start);
        } else if constexpr (E == ArryElemType::Float) {
            x = static_cast<float>(static_cast<double>(step) * static_cast<double>(k) + start);
        } else if constexpr (E == ArryElemType::Complex) {
            x = T{static_cast<double>(k) * step.re + start.re, static_cast<double>(k) * step.im + start.im};
        } else {
            x = static_cast<double>(k) * step + start;
        }
        ++k;
    });
    st.k = k;
}

template <ArryElemType E>
void RampFromDoubleRun(const ScalarRun& r, ScalarRunState& st, void* a, void* b)
{
    using T = ArryElemT<E>;
    const double start = *static_cast<const double*>(a);
    const double step = *static_cast<const double*>(b);
    int64_t k = st.k;
    ForEach<T>(r, [&](T& x) {
        const double v = static_cast<double>(k++) * step + start;
        x = ArryConvertValue<E, ArryElemType::Double>(v);
    });
    st.k = k;
}

// --- Clipping ---

template <ArryElemType E, bool High>
void ClipRun(const ScalarRun& r, ScalarRunState&, void* a, void*)
{
    using T = ArryElemT<E>;
    const T s = *static_cast<const T*>(a);
    if constexpr (E == ArryElemType::Complex) {
        const double ms = Mag2(s);
        ForEach<T>(r, [&](T& x) {
            if (High ? ms < Mag2(x) : ms > Mag2(x))
                x = s;
        });
    } else {
        // A NaN element or scalar fails both comparisons and stays; the
        // select without a branch lets contiguous runs vectorise.
        ForEach<T>(r, [s](T& x) { x = (High ? x > s : x < s) ? s : x; });
    }
}

template <ArryElemType E, bool High>
void ClipAbsRun(const ScalarRun& r, ScalarRunState&, void* a, void*)
{
    using T = ArryElemT<E>;
    const T s = *static_cast<const T*>(a);
    T negS;
    if constexpr (kArryIsInteger<E>) negS = WrapNeg(s);
    else negS = -s;
    ForEach<T>(r, [&](T& x) {
        if (x < 0) {
            T mag;
            if constexpr (kArryIsInteger<E>) mag = WrapNeg(x);
            else mag = -x;
            if (High ? mag > s : mag < s)
                x = negS;
        } else if (x >= 0 && (High ? x > s : x < s)) {  // NaN fails both tests
            x = s;
        }
    });
}

// --- Logarithms and reciprocal with a replacement value ---

template <ArryElemType E, bool Base10>
void LogRun(const ScalarRun& r, ScalarRunState&, void* a, void*)
{
    using T = ArryElemT<E>;
    if constexpr (E == ArryElemType::Complex) {
        ForEach<T>(r, [](T& x) {
            // Principal logarithm: ln|x| (hypot does not overflow) + i arg x.
            T y{std::log(std::hypot(x.re, x.im)), std::atan2(x.im, x.re)};
            if (Base10) {
                y.re *= 0.4342944819032518;
                y.im *= 0.4342944819032518;
            }
            x = y;
        });
    } else {
        const T s = *static_cast<const T*>(a);
        ForEach<T>(r, [s](T& x) {
            if constexpr (kArryIsInteger<E>) {
                x = x > 0 ? static_cast<T>(ArryDoubleToInt(Base10 ? std::log10(double(x)) : std::log(double(x)))) : s;
            } else if constexpr (E == ArryElemType::Float) {
                if (x > 0) x = Base10 ? std::log10(x) : std::log(x);
                else if (x <= 0) x = s;
            } else {
                if (x > 0) x = Base10 ? std::log10(x) : std::log(x);
                else if (x <= 0) x = s;
            }
        });
    }
}

template <ArryElemType E>
void RecipRun(const ScalarRun& r, ScalarRunState&, void* a, void*)
{
    using T = ArryElemT<E>;
    const T s = *static_cast<const T*>(a);
    ForEach<T>(r, [s](T& x) {
        if constexpr (E == ArryElemType::Complex) {
            x = (x.re != 0 || x.im != 0) ? CplxDiv(ArryCplx{1, 0}, x) : s;
        } else if constexpr (kArryIsInteger<E>) {
            // Integer division of 1: only 1 and -1 stay non-zero.
            x = x == 0 ? s : (x == 1 || x == -1) ? x : T(0);
        } else {
            x = x != 0 ? T(1) / x : s;  // NaN != 0 gives NaN
        }
    });
}

inline void MulIRun(const ScalarRun& r, ScalarRunState&, void* a, void*)
{
    const double s = *static_cast<const double*>(a);
    ForEach<ArryCplx>(r, [s](ArryCplx& x) {
        if (s == 1) x = {-x.im, x.re};
        else if (s == -1) x = {x.im, -x.re};
        else x = {-x.im * s, x.re * s};
    });
}

template <ArryElemType E>
void CallRun(const ScalarRun& r, ScalarRunState&, void* a, void*)
{
    const ArryElemFn fn = reinterpret_cast<ArryElemFn>(a);
    for (uint32_t i = 0; i < r.n; ++i)
        fn(r.p + static_cast<int64_t>(i) * r.step);
}

template <ArryElemType E>
void CallWithArgRun(const ScalarRun& r, ScalarRunState&, void* a, void* b)
{
    const ArryElemArgFn fn = reinterpret_cast<ArryElemArgFn>(a);
    for (uint32_t i = 0; i < r.n; ++i)
        fn(r.p + static_cast<int64_t>(i) * r.step, b);
}

}  // namespace scalar_kernels
