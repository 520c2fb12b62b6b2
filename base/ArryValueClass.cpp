// The in-place engine of value classes: replacing, finding and gap-filling
// the elements of an ArryElemClass (NaN, infinite, zero, sign, extremes).
// Kernels are templates over element type and class, chosen once per call
// from a table; the array is walked run by run along its innermost dimension.
#include "base/Arry.h"

#include <array>
#include <cmath>

#include "base/ArryBroadcastIter.h"
#include "base/ArryEngineRules.h"
#include "base/Errors.h"

namespace {

using namespace arry_rules;
using E = ArryElemType;

constexpr int kClassCount = 14;

// The extremes m and M of the whole array, for classes 10 to 13.
template <class T> struct Extremes {
    T min{};
    T max{};
};

template <E A>
inline bool IsNanElem(const ArryElemT<A>& x)
{
    if constexpr (A == E::Complex) return IsNan(x.re) || IsNan(x.im);
    else if constexpr (kArryIsReal<A>) return IsNan(static_cast<double>(x));
    else return false;
}

template <E A>
inline bool IsInfElem(const ArryElemT<A>& x)
{
    if constexpr (A == E::Complex) return std::isinf(x.re) || std::isinf(x.im);
    else if constexpr (kArryIsReal<A>) return std::isinf(static_cast<double>(x));
    else return false;
}

template <E A>
inline bool IsZeroElem(const ArryElemT<A>& x)
{
    if constexpr (A == E::Complex) return x.re == 0 && x.im == 0;
    else return x == 0;
}

// Membership of x in class C by the rules of the in-place engine.
template <E A, int C>
inline bool Member(const ArryElemT<A>& x, const Extremes<ArryElemT<A>>& e)
{
    constexpr bool cplx = A == E::Complex;
    if constexpr (C == 0) return IsNanElem<A>(x);
    else if constexpr (C == 1) return !IsNanElem<A>(x);
    else if constexpr (C == 2) return IsInfElem<A>(x);
    else if constexpr (C == 3) return !IsInfElem<A>(x);
    else if constexpr (C == 4) return IsNanElem<A>(x) || IsInfElem<A>(x);
    else if constexpr (C == 5) return !IsNanElem<A>(x) && !IsInfElem<A>(x);
    else if constexpr (C == 6) return IsZeroElem<A>(x);
    else if constexpr (C == 7) return !IsZeroElem<A>(x);
    else if constexpr (C == 8) {
        if constexpr (cplx) return IsZeroElem<A>(x);
        else return x >= 0;
    } else if constexpr (C == 9) {
        if constexpr (cplx) return !IsZeroElem<A>(x);
        else return x < 0;
    } else if constexpr (C == 10 || C == 11) {
        bool eq;
        if constexpr (cplx) eq = Mag2(x) == Mag2(e.min);
        else eq = x == e.min;
        return C == 10 ? eq : !eq;
    } else {
        bool eq;
        if constexpr (cplx) eq = Mag2(x) == Mag2(e.max);
        else eq = x == e.max;
        return C == 12 ? eq : !eq;
    }
}

template <E A, int C>
void ReplaceRun(const Run& r, const Extremes<ArryElemT<A>>& e, void* operand)
{
    using T = ArryElemT<A>;
    const T v = *static_cast<const T*>(operand);
    for (uint32_t i = 0; i < r.n; ++i) {
        T& x = At<T>(r, i);
        if (Member<A, C>(x, e))
            x = v;
    }
}

// Classes 0 to 9: the first member's position; true ends the operation.
template <E A, int C>
bool FindFirstRun(const Run& r, int32_t* pos)
{
    using T = ArryElemT<A>;
    const Extremes<T> none{};
    for (uint32_t i = 0; i < r.n; ++i) {
        if (Member<A, C>(At<T>(r, i), none)) {
            *pos = static_cast<int32_t>(i);
            return true;
        }
    }
    return false;
}

// x < y by the comparison of the searches: signed integers, floating values
// (NaN never less or greater) and Complex by squared magnitude.
template <E A>
inline bool Less(const ArryElemT<A>& x, const ArryElemT<A>& y)
{
    if constexpr (A == E::Complex) return Mag2(x) < Mag2(y);
    else return x < y;
}

// First element of the run that is not NaN (Complex: without a NaN part); n when none.
template <E A>
uint32_t FirstValid(const Run& r)
{
    uint32_t i = 0;
    while (i < r.n && IsNanElem<A>(At<ArryElemT<A>>(r, i)))
        ++i;
    return i;
}

// Classes 10 and 12: the first minimum (maximum) of the run.
template <E A, bool Max>
void FindExtremeRun(const Run& r, int32_t* pos)
{
    using T = ArryElemT<A>;
    uint32_t best = FirstValid<A>(r);
    if (best >= r.n)
        return;
    for (uint32_t i = best + 1; i < r.n; ++i) {
        const T& x = At<T>(r, i);
        if (Max ? Less<A>(At<T>(r, best), x) : Less<A>(x, At<T>(r, best)))
            best = i;
    }
    *pos = static_cast<int32_t>(best);
}

// Classes 11 and 13: f, the first valid element, is written when a later
// element is smaller (class 11) or greater (13); else the first element on
// the other side of f, if any.
template <E A, bool Max>
void FindNotExtremeRun(const Run& r, int32_t* pos)
{
    using T = ArryElemT<A>;
    const uint32_t f = FirstValid<A>(r);
    if (f >= r.n)
        return;
    const T& ref = At<T>(r, f);
    int64_t other = -1;
    for (uint32_t i = f + 1; i < r.n; ++i) {
        const T& x = At<T>(r, i);
        if (Max ? Less<A>(ref, x) : Less<A>(x, ref)) {
            *pos = static_cast<int32_t>(f);
            return;
        }
        if (other < 0 && (Max ? Less<A>(x, ref) : Less<A>(ref, x)))
            other = i;
    }
    if (other >= 0)
        *pos = static_cast<int32_t>(other);
}

// The mean of two gap neighbours in the element type.
template <E A>
inline ArryElemT<A> Mean(const ArryElemT<A>& x, const ArryElemT<A>& y)
{
    using T = ArryElemT<A>;
    if constexpr (A == E::Float) return (x + y) * 0.5f;
    else if constexpr (kArryIsReal<A>) return (x + y) * 0.5;
    else return static_cast<T>(WrapAdd<int32_t>(x, y) / 2);
}

template <E A, int C>
void FillRun(const Run& r, const Extremes<ArryElemT<A>>& e)
{
    using T = ArryElemT<A>;
    int64_t gap = -1;     // first element of the open gap
    int64_t anchor = -1;  // last element outside the class
    for (uint32_t i = 0; i < r.n; ++i) {
        const T x = At<T>(r, i);
        if (Member<A, C>(x, e)) {
            if (gap < 0)
                gap = i;
            continue;
        }
        if (gap >= 0) {
            const T v = anchor >= 0 ? Mean<A>(At<T>(r, static_cast<uint32_t>(anchor)), x) : x;
            for (int64_t k = gap; k < i; ++k)
                At<T>(r, static_cast<uint32_t>(k)) = v;
            gap = -1;
        }
        anchor = i;
    }
    if (gap >= 0 && anchor >= 0) {
        const T v = At<T>(r, static_cast<uint32_t>(anchor));
        for (int64_t k = gap; k < r.n; ++k)
            At<T>(r, static_cast<uint32_t>(k)) = v;
    }
}

// Walks every run of a with fn(run); fn returns true to stop.
template <class Fn>
void ForEachRun(const Arry& a, Fn&& fn)
{
    ArryBroadcastIter w;
    w.Init(a);
    while (w.Next()) {
        if (fn(Run{w.Run(), w.RunCount(), w.RunStep()}))
            return;
    }
}

template <E A, int C>
void ClassOpFor(Arry& a, int family, void* operand)
{
    using T = ArryElemT<A>;
    Extremes<T> e{};
    constexpr bool ext = C >= 10;
    if (family == 0) {
        if constexpr (kArryIsInteger<A> && (C == 0 || C == 2 || C == 4))
            return;
        if (!operand)
            return;
        if (ext)
            ArryWholeExtreme(a, C >= 12, C >= 12 ? static_cast<void*>(&e.max) : &e.min);
        ForEachRun(a, [&](const Run& r) {
            ReplaceRun<A, C>(r, e, operand);
            return false;
        });
    } else if (family == 1) {
        if (!operand)
            return;
        int32_t* pos = static_cast<int32_t*>(operand);
        ForEachRun(a, [&](const Run& r) {
            if constexpr (C == 10 || C == 12) FindExtremeRun<A, C == 12>(r, pos);
            else if constexpr (C == 11 || C == 13) FindNotExtremeRun<A, C == 13>(r, pos);
            else return FindFirstRun<A, C>(r, pos);
            return false;
        });
    } else {
        if constexpr (A == E::Complex || (kArryIsInteger<A> && C < 6)) {
            return;
        } else {
            if (ext)
                ArryWholeExtreme(a, C >= 12, C >= 12 ? static_cast<void*>(&e.max) : &e.min);
            ForEachRun(a, [&](const Run& r) {
                FillRun<A, C>(r, e);
                return false;
            });
        }
    }
}

using ClassFn = void (*)(Arry&, int, void*);

template <E A, size_t... C>
constexpr std::array<ClassFn, kClassCount> ClassRow(std::index_sequence<C...>)
{
    return {&ClassOpFor<A, static_cast<int>(C)>...};
}

template <E A>
constexpr std::array<ClassFn, kClassCount> Row()
{
    return ClassRow<A>(std::make_index_sequence<kClassCount>{});
}

constexpr std::array<ClassFn, kClassCount> kClassOps[kArryElemTypeCount] = {
    Row<E::Char>(),   Row<E::Int>(),     Row<E::Long>(),    Row<E::Float>(),
    Row<E::Double>(), Row<E::LDouble>(), Row<E::Complex>(),
};

}  // namespace

void ArryWholeExtreme(const Arry& a, bool max, void* result)
{
    // The scalar engine's reduction, on a view so that the source stays const.
    Arry view;
    view.Assign(a, ArryCopyMode::Share);
    view.ScalarOp(max ? ArryOp::Max : ArryOp::Min, result, nullptr);
}

void Arry::ValueClassOp(int32_t code, void* operand)
{
    if (rank_ == 0 || !data_ || !ArryIsValidType(elemType_))
        return;
    const int32_t rel = code - kArryReplaceBase;
    if (rel < 0 || rel >= 3 * 20)
        return;
    const int family = rel / 20;
    const int cls = rel % 20;
    if (cls >= kClassCount)
        return;
    kClassOps[static_cast<int>(elemType_)][cls](*this, family, operand);
}
