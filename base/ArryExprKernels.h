// Internal to the expression engine (included by ArryExpr.cpp only): the
// value of one expression code for a left and a right operand in one element
// type, and the type combinations each code supports.
#pragma once

#include <cmath>
#include <cstdint>

#include "base/ArryCodes.h"
#include "base/ArryEngineRules.h"

namespace arry_expr {

using namespace arry_rules;
using E = ArryElemType;
using Op = ArryExprOp;

constexpr int kCodeCount = 22;

constexpr bool IsCompare(Op op) { return op >= Op::Equal && op <= Op::LessEqual; }
constexpr bool IsReversed(Op op)
{
    return op == Op::SubRev || op == Op::DivRev || op == Op::ModRev || op == Op::PowRev || op == Op::Atan2Rev;
}
// The code a reversed code computes with its operands exchanged.
constexpr Op BaseOf(Op op)
{
    switch (op) {
    case Op::SubRev: return Op::Sub;
    case Op::DivRev: return Op::Div;
    case Op::ModRev: return Op::Mod;
    case Op::PowRev: return Op::Pow;
    case Op::Atan2Rev: return Op::Atan2;
    default: return op;
    }
}

constexpr bool IsInt(E e) { return e == E::Char || e == E::Int || e == E::Long; }
constexpr bool IsNotComplex(E e) { return e != E::Complex; }

// The scalar form: which source types a code handles.
constexpr bool ScalarSupports(Op op, E t)
{
    const int c = static_cast<int>(op);
    if (c <= 5 || (c >= 8 && c <= 11) || c == 19 || c == 12 || c == 13)
        return true;
    if (c == 6 || c == 7)
        return IsInt(t);
    return IsNotComplex(t);
}

// The two-array form: which first-operand types a code handles with a second
// operand of the same type (same) or of a smaller type code (mixed).
constexpr bool PairSupports(Op op, E a, bool mixed)
{
    const Op base = BaseOf(op);
    const int c = static_cast<int>(base);
    if (op == Op::ClampIndex || op == Op::Rotate)
        return false;
    if (mixed) {
        if (a == E::Char)
            return false;
        if (c <= 5 || base == Op::Pow)
            return true;
        if (base == Op::Mod)
            return a == E::Int || a == E::Long;
        return IsNotComplex(a);
    }
    if (base == Op::Mod)
        return IsInt(a);
    if (base == Op::Add || base == Op::Sub || base == Op::Mul || base == Op::Div || base == Op::Pow ||
        op == Op::Equal || op == Op::NotEqual)
        return true;
    return IsNotComplex(a);
}

template <E A> using T = ArryElemT<A>;

// l op r computed in type A (Op a base code); comparisons give 0 or 1.
template <E A, Op O>
inline auto Calc(const T<A>& l, const T<A>& r)
{
    using V = T<A>;
    if constexpr (IsCompare(O)) {
        bool v;
        if constexpr (A == E::Complex) {
            const bool eq = l.re == r.re && l.im == r.im;
            v = O == Op::Equal ? eq : !eq;
        } else {
            if constexpr (O == Op::Equal) v = l == r;
            else if constexpr (O == Op::NotEqual) v = l != r;
            else if constexpr (O == Op::Greater) v = l > r;
            else if constexpr (O == Op::Less) v = l < r;
            else if constexpr (O == Op::GreaterEqual) v = l >= r;
            else v = l <= r;
        }
        return static_cast<int32_t>(v);
    } else if constexpr (A == E::Complex) {
        if constexpr (O == Op::Add) return V{l.re + r.re, l.im + r.im};
        else if constexpr (O == Op::Sub) return V{l.re - r.re, l.im - r.im};
        else if constexpr (O == Op::Mul) return CplxMul(l, r);
        else if constexpr (O == Op::Div) return CplxDiv(l, r);
        else if constexpr (O == Op::Pow) return CplxPow(l, r);
        else if constexpr (O == Op::Max) return Mag2(l) > Mag2(r) ? l : r;
        else if constexpr (O == Op::Min) return Mag2(r) > Mag2(l) ? l : r;
        else return V{NAN, NAN};  // not reached: excluded by the support tables
    } else if constexpr (kArryIsInteger<A>) {
        if constexpr (O == Op::Add) return WrapAdd(l, r);
        else if constexpr (O == Op::Sub) return WrapSub(l, r);
        else if constexpr (O == Op::Mul) return WrapMul(l, r);
        else if constexpr (O == Op::Div) return IntDiv(l, r);
        else if constexpr (O == Op::Mod) return IntMod(l, r);
        else if constexpr (O == Op::Pow) return IntFromDouble<V>(std::pow(double(l), double(r)));
        else if constexpr (O == Op::Atan2) return IntFromDouble<V>(std::atan2(double(l), double(r)));
        else if constexpr (O == Op::Max) return l > r ? l : r;
        else return l < r ? l : r;
    } else {
        if constexpr (O == Op::Add) return static_cast<V>(l + r);
        else if constexpr (O == Op::Sub) return static_cast<V>(l - r);
        else if constexpr (O == Op::Mul) return static_cast<V>(l * r);
        else if constexpr (O == Op::Div) return static_cast<V>(l / r);
        else if constexpr (O == Op::Pow) return static_cast<V>(std::pow(double(l), double(r)));
        else if constexpr (O == Op::Atan2) return static_cast<V>(std::atan2(double(l), double(r)));
        else if constexpr (O == Op::Max) return l > r ? l : r;
        else if constexpr (O == Op::Min) return l < r ? l : r;
        else return V(NAN);  // Mod on floating values: excluded by the support tables
    }
}

// A Complex first operand a with a real second value b (code O, reversed
// codes included): the real value touches only what it must.
template <Op O>
inline ArryCplx CalcComplexReal(const ArryCplx& a, double b)
{
    if constexpr (O == Op::Add) return {a.re + b, a.im};
    else if constexpr (O == Op::Sub) return {a.re - b, a.im};
    else if constexpr (O == Op::SubRev) return {b - a.re, -a.im};
    else if constexpr (O == Op::Mul) return {a.re * b, a.im * b};
    else if constexpr (O == Op::Div) return {a.re / b, a.im / b};
    else if constexpr (O == Op::DivRev) return CplxDiv({b, 0.0}, a);
    else if constexpr (O == Op::Pow) return CplxPow(a, {b, 0.0});
    else if constexpr (O == Op::PowRev) return CplxPow({b, 0.0}, a);
    else return {NAN, NAN};  // excluded by the support tables
}

}  // namespace arry_expr
