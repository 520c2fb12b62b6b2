// Internal to the array engines (never included by a public header): the C++
// type behind each element type, so that kernels are written once as
// templates and instantiated per element type in the engine's dispatch table.
#pragma once

#include <cstdint>

#include "base/ArryElem.h"

struct ArryCplx {
    double re;
    double im;
};

template <ArryElemType E> struct ArryElemTraits;
template <> struct ArryElemTraits<ArryElemType::Char> { using T = int8_t; };
template <> struct ArryElemTraits<ArryElemType::Int> { using T = int32_t; };
template <> struct ArryElemTraits<ArryElemType::Long> { using T = int32_t; };
template <> struct ArryElemTraits<ArryElemType::Float> { using T = float; };
template <> struct ArryElemTraits<ArryElemType::Double> { using T = double; };
template <> struct ArryElemTraits<ArryElemType::LDouble> { using T = double; };
template <> struct ArryElemTraits<ArryElemType::Complex> { using T = ArryCplx; };

template <ArryElemType E> using ArryElemT = typename ArryElemTraits<E>::T;

template <ArryElemType E>
constexpr bool kArryIsInteger =
    E == ArryElemType::Char || E == ArryElemType::Int || E == ArryElemType::Long;
template <ArryElemType E>
constexpr bool kArryIsReal =
    E == ArryElemType::Float || E == ArryElemType::Double || E == ArryElemType::LDouble;

// Types whose elements have the same bytes for the same value, so that a
// transfer between them is a plain copy.
template <ArryElemType D, ArryElemType S>
constexpr bool ArryIsSameStorage()
{
    auto norm = [](ArryElemType e) {
        return e == ArryElemType::Long ? ArryElemType::Int
               : e == ArryElemType::LDouble ? ArryElemType::Double : e;
    };
    return norm(D) == norm(S);
}

// Converts one element value between the C++ types by the rules of
// ArryElem::Convert (integers wrap to 8 bits, floating values truncate with
// NaN and out-of-range values giving ArryDoubleToInt's INT32_MIN).
template <ArryElemType D, ArryElemType S>
inline ArryElemT<D> ArryConvertValue(const ArryElemT<S>& v)
{
    if constexpr (S == ArryElemType::Complex && D == ArryElemType::Complex) {
        return v;
    } else if constexpr (S == ArryElemType::Complex) {
        return ArryConvertValue<D, ArryElemType::Double>(v.re);
    } else if constexpr (D == ArryElemType::Complex) {
        return ArryCplx{static_cast<double>(v), 0.0};
    } else if constexpr (D == ArryElemType::Char) {
        if constexpr (kArryIsInteger<S>)
            return static_cast<int8_t>(static_cast<uint8_t>(static_cast<uint32_t>(v)));
        else
            return ArryDoubleToChar(static_cast<double>(v));
    } else if constexpr (kArryIsInteger<D>) {
        if constexpr (kArryIsInteger<S>)
            return static_cast<int32_t>(v);
        else
            return ArryDoubleToInt(static_cast<double>(v));
    } else {
        return static_cast<ArryElemT<D>>(v);
    }
}
