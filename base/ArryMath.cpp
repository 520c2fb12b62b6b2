// The mathematical functions applied in place to every visible element:
// integers wrap or go through double with the defined invalid value, Float
// runs in single precision, Complex uses the principal-value functions and
// the complex error function. One table of run kernels per code and type.
#include "base/Arry.h"

#include <array>
#include <cmath>
#include <complex>

#include "base/ArryBroadcastIter.h"
#include "base/ArryEngineRules.h"
#include "base/ComplexErf.h"

namespace {

using namespace arry_rules;
using E = ArryElemType;
using Fn = ArryMathFn;

// Sizes each row of the kernel table and bounds the code check in ApplyMath, so it must grow
// together with the function codes; a code at or past it is ignored.
constexpr int kFnCount = 24;
constexpr double kLog10E = 0.4342944819032518;

using MathKernel = void (*)(const Run& r);

// The double function of a code (codes 7 to 16, 22 and 23).
template <Fn F>
inline double ByDouble(double x)
{
    if constexpr (F == Fn::Sqrt) return std::sqrt(x);
    else if constexpr (F == Fn::Ln) return std::log(x);
    else if constexpr (F == Fn::Log10) return std::log10(x);
    else if constexpr (F == Fn::Exp) return std::exp(x);
    else if constexpr (F == Fn::Sin) return std::sin(x);
    else if constexpr (F == Fn::Cos) return std::cos(x);
    else if constexpr (F == Fn::Tan) return std::tan(x);
    else if constexpr (F == Fn::Asin) return std::asin(x);
    else if constexpr (F == Fn::Acos) return std::acos(x);
    else if constexpr (F == Fn::Atan) return std::atan(x);
    else if constexpr (F == Fn::Erf) return std::erf(x);
    else return std::erfc(x);
}

// The same in single precision.
template <Fn F>
inline float BySingle(float x)
{
    // The float argument selects the float overloads of the standard functions, so nothing here
    // passes through double.
    if constexpr (F == Fn::Sqrt) return std::sqrt(x);
    else if constexpr (F == Fn::Ln) return std::log(x);
    else if constexpr (F == Fn::Log10) return std::log10(x);
    else if constexpr (F == Fn::Exp) return std::exp(x);
    else if constexpr (F == Fn::Sin) return std::sin(x);
    else if constexpr (F == Fn::Cos) return std::cos(x);
    else if constexpr (F == Fn::Tan) return std::tan(x);
    else if constexpr (F == Fn::Asin) return std::asin(x);
    else if constexpr (F == Fn::Acos) return std::acos(x);
    else if constexpr (F == Fn::Atan) return std::atan(x);
    else if constexpr (F == Fn::Erf) return std::erf(x);
    else return std::erfc(x);
}

constexpr bool IsTranscendental(Fn f)
{
    // Relies on Sqrt to Atan being consecutive codes. A new code placed inside that range would
    // count as transcendental and fall through to the final erfc branch of ByDouble and BySingle.
    return (f >= Fn::Sqrt && f <= Fn::Atan) || f == Fn::Erf || f == Fn::Erfc;
}

// Changes one non-complex element in place. The code is resolved at compile time, and a code that
// matches no branch would leave x as it is.
template <E A, Fn F>
inline void ApplyReal(ArryElemT<A>& x)
{
    using T = ArryElemT<A>;
    // Integers stay in wrapping arithmetic: Abs of the Char -128 is still -128. Recip is an
    // integer division, so 1 and -1 keep their value, 2 gives 0, and a zero element gets the
    // result IntDiv defines.
    if constexpr (kArryIsInteger<A>) {
        if constexpr (F == Fn::Abs) { if (x < 0) x = WrapNeg(x); }
        else if constexpr (F == Fn::Neg) x = WrapNeg(x);
        else if constexpr (F == Fn::Recip) x = IntDiv<T>(1, x);
        else if constexpr (F == Fn::Sqr) x = WrapMul(x, x);
        else if constexpr (IsTranscendental(F)) x = IntFromDouble<T>(ByDouble<F>(x));
    } else {
        // NaN and -0 fail x < 0, so Abs leaves them alone. Round sends halves upwards, 2.5 to 3
        // and -2.5 to -2; adding 0.5 in double matters for Float, where 0.49999997 + 0.5 would
        // round to 1 in single precision.
        if constexpr (F == Fn::Abs) { if (x < 0) x = -x; }
        else if constexpr (F == Fn::Neg) x = -x;
        else if constexpr (F == Fn::Round) x = static_cast<T>(std::floor(static_cast<double>(x) + 0.5));
        else if constexpr (F == Fn::Floor) x = std::floor(x);
        else if constexpr (F == Fn::Ceil) x = std::ceil(x);
        else if constexpr (F == Fn::Recip) x = 1 / x;
        else if constexpr (F == Fn::Sqr) x = x * x;
        else if constexpr (IsTranscendental(F)) {
            if constexpr (A == E::Float) x = BySingle<F>(x);
            else x = ByDouble<F>(x);
        }
    }
}

// Std and Ours carry a value to std::complex and back, for the functions taken from the standard
// library.
inline std::complex<double> Std(const ArryCplx& z) { return {z.re, z.im}; }
inline ArryCplx Ours(const std::complex<double>& z) { return {z.real(), z.imag()}; }

template <Fn F>
inline void ApplyComplex(ArryCplx& z)
{
    if constexpr (F == Fn::Abs) z = {std::hypot(z.re, z.im), 0.0};
    else if constexpr (F == Fn::Neg) z = {-z.re, -z.im};
    else if constexpr (F == Fn::Recip) {
        // The reciprocal is the conjugate over the squared magnitude: (3, 4) has q = 25 and gives
        // (0.12, -0.16).
        const double q = z.re * z.re + z.im * z.im;
        z = {z.re / q, -z.im / q};
    } else if constexpr (F == Fn::Sqr) z = {z.re * z.re - z.im * z.im, 2 * z.re * z.im};
    else if constexpr (F == Fn::Sqrt) z = Ours(std::sqrt(Std(z)));
    else if constexpr (F == Fn::Ln || F == Fn::Log10) {
        // hypot keeps ln|z| free of overflow and underflow.
        const double f = F == Fn::Log10 ? kLog10E : 1.0;
        // Both parts are scaled for Log10, the angle too: (-1, 0) gives (0, 1.3644) instead of (0,
        // 3.1416).
        z = {std::log(std::hypot(z.re, z.im)) * f, std::atan2(z.im, z.re) * f};
    } else if constexpr (F == Fn::Exp) z = Ours(std::exp(Std(z)));
    else if constexpr (F == Fn::Sin) z = Ours(std::sin(Std(z)));
    else if constexpr (F == Fn::Cos) z = Ours(std::cos(Std(z)));
    else if constexpr (F == Fn::Tan) z = Ours(std::tan(Std(z)));
    else if constexpr (F == Fn::Asin) z = Ours(std::asin(Std(z)));
    else if constexpr (F == Fn::Acos) z = Ours(std::acos(Std(z)));
    else if constexpr (F == Fn::Atan) z = Ours(std::atan(Std(z)));
    else if constexpr (F == Fn::Conj) z.im = -z.im;
    else if constexpr (F == Fn::ToPolar) {
        // Zero gets angle 0 explicitly, because atan2 looks at the signs of zeros and would return
        // pi for a real part of -0.
        const bool zero = z.re * z.re + z.im * z.im == 0;
        z = {std::hypot(z.re, z.im), zero ? 0.0 : std::atan2(z.im, z.re)};
    } else if constexpr (F == Fn::FromPolar) z = {z.re * std::cos(z.im), z.re * std::sin(z.im)};
    else if constexpr (F == Fn::Abs2) z = {z.re * z.re + z.im * z.im, 0.0};
    else if constexpr (F == Fn::MulI) z = {-z.im, z.re};
    else if constexpr (F == Fn::Erf || F == Fn::Erfc) {
        // ComplexErf works on plain {re, im} pairs; its last argument picks erf (0) or erfc (1).
        const double in[2] = {z.re, z.im};
        double out[2];
        ComplexErf(out, in, F == Fn::Erf ? 0 : 1);
        z = {out[0], out[1]};
    }
}

template <E A, Fn F>
void MathRun(const Run& r)
{
    using T = ArryElemT<A>;
    // The step is in bytes, so equality with the element size means adjacent elements, which get a
    // plain indexed loop. Other steps use the loop below, which locates each element through At.
    if (r.step == static_cast<int64_t>(sizeof(T))) {
        T* x = reinterpret_cast<T*>(r.p);
        for (uint32_t i = 0; i < r.n; ++i) {
            if constexpr (A == E::Complex) ApplyComplex<F>(x[i]);
            else ApplyReal<A, F>(x[i]);
        }
        return;
    }
    for (uint32_t i = 0; i < r.n; ++i) {
        if constexpr (A == E::Complex) ApplyComplex<F>(At<T>(r, i));
        else ApplyReal<A, F>(At<T>(r, i));
    }
}

// Codes a type leaves unchanged get no kernel.
template <E A, size_t C>
constexpr MathKernel Entry()
{
    constexpr Fn f = static_cast<Fn>(C);
    // Also a range test on the codes: those from Conj to MulI must stay consecutive.
    constexpr bool complexOnly = f >= Fn::Conj && f <= Fn::MulI;
    constexpr bool rounding = f == Fn::Round || f == Fn::Floor || f == Fn::Ceil;
    // Complex lacks only the rounding codes, real types lack the complex-only ones, and integers
    // lack both: Round is null for Int but has a kernel for Float. The discarded branch keeps
    // MathRun from being instantiated for such pairs.
    if constexpr (A == E::Complex ? rounding : (complexOnly || (kArryIsInteger<A> && rounding)))
        return nullptr;
    else
        return &MathRun<A, f>;
}

template <E A, size_t... C>
constexpr std::array<MathKernel, kFnCount> Row(std::index_sequence<C...>)
{
    // The pack expands in order, so slot c holds the kernel of code c.
    return {Entry<A, C>()...};
}

template <E A>
constexpr std::array<MathKernel, kFnCount> RowFor()
{
    return Row<A>(std::make_index_sequence<kFnCount>{});
}

// Rows are indexed by the numeric value of the element type, so their order must follow
// ArryElemType.
constexpr std::array<MathKernel, kFnCount> kMath[kArryElemTypeCount] = {
    RowFor<E::Char>(),   RowFor<E::Int>(),     RowFor<E::Long>(),    RowFor<E::Float>(),
    RowFor<E::Double>(), RowFor<E::LDouble>(), RowFor<E::Complex>(),
};

}  // namespace

// Picks one kernel for the whole array, then hands it each run of the walk; the kernels keep
// nothing between runs.
void Arry::ApplyMath(ArryMathFn code)
{
    const int c = static_cast<int>(code);
    // These checks come before the table lookup because both indices depend on them. An unsuitable
    // array or code returns silently and does not throw.
    if (rank_ == 0 || !data_ || c < 0 || c >= kFnCount || !ArryIsValidType(elemType_))
        return;
    const MathKernel kernel = kMath[static_cast<int>(elemType_)][c];
    // A null entry means the function would change nothing for this type, so the walk is skipped.
    if (!kernel)
        return;
    ArryBroadcastIter w;
    w.Init(*this);
    while (w.Next())
        kernel(Run{w.Run(), w.RunCount(), w.RunStep()});
}
