// Internal to the array engines (never included by a public header): the
// arithmetic rules every engine shares. Integers wrap through unsigned
// arithmetic; integer division and remainder by zero and the most negative
// value divided by -1 have defined results; complex division is Smith's.
#pragma once

#include <cmath>
#include <cstdint>
#include <type_traits>

#include "base/ArryElemTraits.h"

class Arry;

// The minimum (max false) or maximum of all visible elements into *result,
// a value of the element type, by ArryOp::Min / ArryOp::Max: floating NaN
// elements are skipped, Complex elements compare by squared magnitude.
void ArryWholeExtreme(const Arry& a, bool max, void* result);

namespace arry_rules {

// One run of elements: first element, count, byte distance.
struct Run {
    uint8_t* p;
    uint32_t n;
    int64_t step;
};

template <class T>
inline T& At(const Run& r, uint32_t i)
{
    return *reinterpret_cast<T*>(r.p + static_cast<int64_t>(i) * r.step);
}

template <class T> using U = std::make_unsigned_t<T>;

template <class T> inline T WrapAdd(T x, T y) { return static_cast<T>(static_cast<U<T>>(static_cast<U<T>>(x) + static_cast<U<T>>(y))); }
template <class T> inline T WrapSub(T x, T y) { return static_cast<T>(static_cast<U<T>>(static_cast<U<T>>(x) - static_cast<U<T>>(y))); }
template <class T> inline T WrapMul(T x, T y) { return static_cast<T>(static_cast<U<T>>(static_cast<U<T>>(x) * static_cast<U<T>>(y))); }
template <class T> inline T WrapNeg(T x) { return WrapSub<T>(0, x); }

// What an integer operation without a result gives: the conversion of the
// NaN the same operation gives in double, INT32_MIN for Int and Long and its
// low byte 0 for Char.
template <class T> constexpr T kIntInvalid = sizeof(T) == 1 ? T(0) : static_cast<T>(INT32_MIN);

// Truncating division; x / 0 gives kIntInvalid, the most negative value
// divided by -1 wraps to itself.
template <class T> inline T IntDiv(T x, T s)
{
    if (s == 0)
        return kIntInvalid<T>;
    if (s == -1)
        return WrapNeg(x);
    return static_cast<T>(x / s);
}

// Remainder with the sign of the dividend; x mod 0 gives kIntInvalid, x mod -1 is 0.
template <class T> inline T IntMod(T x, T s)
{
    if (s == 0)
        return kIntInvalid<T>;
    if (s == -1)
        return 0;
    return static_cast<T>(x % s);
}

// A double stored into an integer element by truncation toward zero: NaN and
// values outside 32 bits give INT32_MIN (Int, Long) or its low byte 0 (Char).
template <class T> inline T IntFromDouble(double v)
{
    if constexpr (sizeof(T) == 1)
        return ArryDoubleToChar(v);
    else
        return ArryDoubleToInt(v);
}

inline bool IsNan(double v) { return v != v; }

// Int and Long: the 32-bit integer types.
inline bool IsIntType(ArryElemType t) { return t == ArryElemType::Int || t == ArryElemType::Long; }

inline double Mag2(const ArryCplx& c) { return c.re * c.re + c.im * c.im; }

inline ArryCplx CplxMul(const ArryCplx& x, const ArryCplx& y)
{
    return {x.re * y.re - x.im * y.im, x.re * y.im + x.im * y.re};
}

// x / (c + di), scaled by the larger part of the divisor so that nothing
// overflows on the way; a NaN or zero divisor gives NaN in both parts.
inline ArryCplx CplxDiv(const ArryCplx& x, const ArryCplx& y)
{
    const ArryCplx nan = {NAN, NAN};
    const double c = y.re, d = y.im;
    if (c != c || d != d)
        return nan;
    if (std::fabs(c) > std::fabs(d)) {
        const double r = d / c;
        const double den = r * d + c;
        if (den == 0 || den != den)
            return nan;
        return {(x.re + x.im * r) / den, (x.im - x.re * r) / den};
    }
    if (d == 0)
        return nan;
    const double r = c / d;
    const double den = r * c + d;
    if (den == 0 || den != den)
        return nan;
    return {(x.re * r + x.im) / den, (x.im * r - x.re) / den};
}

// e^(u + iv) = e^u (cos v + i sin v).
inline ArryCplx CplxExp(const ArryCplx& z)
{
    const double e = std::exp(z.re);
    return {e * std::cos(z.im), e * std::sin(z.im)};
}

// Principal value of z^w = exp(w log z), log z = (ln|z|, atan2(im, re)).
// A real base that is not negative with a real exponent takes the real
// power; a positive real base with a complex exponent exp(w ln z).
inline ArryCplx CplxPow(const ArryCplx& z, const ArryCplx& w)
{
    if (z.im == 0 && z.re >= 0) {
        if (w.im == 0)
            return {std::pow(z.re, w.re), 0.0};
        if (z.re > 0) {
            const double l = std::log(z.re);
            return CplxExp({w.re * l, w.im * l});
        }
    }
    const ArryCplx l = {std::log(std::hypot(z.re, z.im)), std::atan2(z.im, z.re)};
    return CplxExp(CplxMul(w, l));
}

}  // namespace arry_rules
