// The built-in models other than the diode: values and partial derivatives
// at one x for the Levenberg-Marquardt engine, and whole curves through the
// array engine (one temporary array, operations in place).
#include "fit/FitModelFunctions.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/Arry.h"
#include "fit/FitModelDesc.h"

// The comparison includes the bound: z = 709.78 already gives kFitExpCap, so larger arguments give
// a finite number instead of infinity. A NaN fails the comparison and passes through std::exp as
// NaN.
double FitCappedExp(double z)
{
    return z >= kFitExpCapArg ? kFitExpCap : std::exp(z);
}

namespace {

constexpr double kGaussMinWidth = 0.0015;
constexpr double kLorentzMinWidth = 1e-33;

// y takes the visible shape of x as Double elements unless it has it
// already.
void ShapeLike(Arry& y, const Arry& x)
{
    // An array that already fits keeps its storage. This matters for block views: a new InitN
    // there would detach the view from the array whose elements it should fill.
    if (y.IsEmpty() || y.ElemType() != ArryElemType::Double || !y.SameShape(x)) {
        int32_t extents[Arry::kMaxRank];
        for (int d = 0; d < x.Rank(); ++d)
            extents[d] = static_cast<int32_t>(x.GetDimSize(d));
        y.InitN(ArryElemType::Double, x.Rank(), extents);
    }
}

// Long vectors are evaluated in blocks of this many elements: the
// temporaries of each step then stay in the cache instead of passing whole
// arrays through memory.
constexpr uint32_t kCurveBlock = 4096;

// Only a one-dimensional Double array without fixed or narrowed dimensions may be cut into blocks,
// so that start and count refer to the whole array's own elements.
bool IsWholeVector(const Arry& a)
{
    return a.Rank() == 1 && a.ElemType() == ArryElemType::Double && a.GetFixedDimCount() == 0 &&
           a.CountNarrowedDims() == 0;
}

// Runs curve(x, y) over views of blocks of x and y when both are long whole
// vectors, else once.
template <class F>
void Blocked(Arry& x, Arry& y, F&& curve)
{
    // Shapes y before the views are made: they share its storage, so what the curve writes into a
    // view lands in y. It also lets the curves fill y without shaping it themselves.
    ShapeLike(y, x);
    if (x.GetElemCount() <= kCurveBlock || !IsWholeVector(x) || !IsWholeVector(y)) {
        curve(x, y);
        return;
    }
    const uint32_t n = x.GetSize1D();
    Arry xv;
    Arry yv;
    // With n = 10000 the blocks are 4096, 4096 and 1808 elements long. Both views are assigned
    // afresh from the whole arrays each time, so a block's start counts from the beginning of the
    // array and not from the previous block.
    for (uint32_t start = 0; start < n; start += kCurveBlock) {
        const uint32_t count = std::min(kCurveBlock, n - start);
        xv.Assign(x, ArryCopyMode::Share);
        xv.NarrowDimArgs(start, count, 1, 0);
        yv.Assign(y, ArryCopyMode::Share);
        yv.NarrowDimArgs(start, count, 1, 0);
        curve(xv, yv);
    }
}

void Fill(Arry& y, double v)
{
    y.ScalarOp(ArryOp::Assign, &v, nullptr);
}

void Scalar(Arry& y, ArryOp op, double v)
{
    y.ScalarOp(op, &v, nullptr);
}

// t = (x - x0) / b as a new Double array.
void Scaled(Arry& t, const Arry& x, double x0, double b)
{
    // The shape comes first because CopyValues only fills existing elements; t is a separate
    // Double array, so the operations in place below leave x unchanged.
    ShapeLike(t, x);
    t.CopyValues(x);
    Scalar(t, ArryOp::Sub, x0);
    Scalar(t, ArryOp::Div, b);
}

// --- peaks ---

// y - A exp(-c²) and the three derivatives at dyda.
double GaussTerm(double x, const double* p, double* dyda)
{
    // The result is the peak's own value; the callers subtract it from y. The width derivative is
    // the position derivative times c, because c depends on p[1] through -1/p[2] and on p[2]
    // through -c/p[2]. The width p[2] must not be 0.
    const double c = (x - p[1]) / p[2];
    const double g = std::exp(-c * c);
    dyda[0] = g;
    dyda[1] = 2.0 * p[0] * g * c / p[2];
    dyda[2] = dyda[1] * c;
    return p[0] * g;
}

double LorentzTerm(double x, const double* p, double* dyda)
{
    // Same layout as GaussTerm: height, position, width. For p = {2, 0, 1} and x = 1, c is 1 and q
    // is 0.5, so the derivatives are 0.5, 1 and 1 and the result is 1.
    const double c = (x - p[1]) / p[2];
    const double q = 1.0 / (1.0 + c * c);
    dyda[0] = q;
    dyda[1] = 2.0 * p[0] * c * q * q / p[2];
    dyda[2] = dyda[1] * c;
    return p[0] * q;
}

// One peak curve into t: A exp(-c²) or A / (1 + c²).
void PeakCurve(Arry& t, const Arry& x, const double* p, bool gauss)
{
    Scaled(t, x, p[1], p[2]);
    t.ApplyMath(ArryMathFn::Sqr);
    if (gauss) {
        t.ApplyMath(ArryMathFn::Neg);
        t.ApplyMath(ArryMathFn::Exp);
    } else {
        Scalar(t, ArryOp::Add, 1.0);
        t.ApplyMath(ArryMathFn::Recip);
    }
    Scalar(t, ArryOp::Mul, p[0]);
}

// On entry *y is the measured value, on return the residual, while dyda holds the derivatives of
// the model itself, without the sign change. Parameters 0 to 2 are the quadratic baseline, then
// each peak takes three; an incomplete group at the end is not used.
void PeaksPoint(double x, const double* a, double* y, double* dyda, int n, bool gauss)
{
    double r = *y - (a[0] + a[1] * x + a[2] * x * x);
    dyda[0] = 1.0;
    dyda[1] = x;
    dyda[2] = x * x;
    for (int i = 3; i + 2 < n; i += 3)
        r -= gauss ? GaussTerm(x, a + i, dyda + i) : LorentzTerm(x, a + i, dyda + i);
    *y = r;
}

void PeaksCurve(Arry& x, Arry& y, const double* a, int n, bool gauss)
{
    ShapeLike(y, x);
    Arry t;
    // The first peak is copied over the old contents of y and later ones are added, which saves
    // clearing y beforehand. With n below 6 there is no peak, and y is filled with 0 so that the
    // baseline does not add to old values.
    bool first = true;
    for (int i = 3; i + 2 < n; i += 3) {
        PeakCurve(t, x, a + i, gauss);
        if (first)
            y.CopyValues(t);
        else
            y.BinaryOp(ArryOp::Add, t);
        first = false;
    }
    if (first)
        Fill(y, 0.0);
    Scalar(y, ArryOp::Add, a[0]);
    ShapeLike(t, x);
    t.CopyValues(x);
    Scalar(t, ArryOp::Mul, a[1]);
    y.BinaryOp(ArryOp::Add, t);
    // t becomes x·x here, element by element, for the quadratic part of the baseline.
    t.InitBinaryOp(ArryElemType::Double, x, x, ArryExprOp::Mul);
    Scalar(t, ArryOp::Mul, a[2]);
    y.BinaryOp(ArryOp::Add, t);
}

// Raises the free widths from index `first` on, every third, to `low`.
void LimitWidths(double* a, const int16_t* flags, int n, int first, double low)
{
    // Held widths keep their value even below the limit; without flags every width is treated as
    // free. A negative free width is also raised to low. For two peaks on a baseline, n = 9 and
    // first = 5 reach the indexes 5 and 8.
    for (int i = first; i < n; i += 3)
        if ((!flags || flags[i]) && a[i] < low)
            a[i] = low;
}

// --- y0 + a·g((x - x0)/b) ---

struct TrigFn {
    // g is the function, dg its derivative by the argument, and math the same function for whole
    // arrays. The point and the curve form use different members, so all three must describe one
    // function, or the engine would fit another curve than the one drawn.
    double (*g)(double);
    double (*dg)(double);
    ArryMathFn math;
};

double Sin(double c) { return std::sin(c); }
double Cos(double c) { return std::cos(c); }
double Tan(double c) { return std::tan(c); }
double TanSlope(double c) { return 1.0 / (std::cos(c) * std::cos(c)); }
double Atan(double c) { return std::atan(c); }
double AtanSlope(double c) { return 1.0 / (1.0 + c * c); }
double Asin(double c) { return std::asin(c); }
double AsinSlope(double c) { return 1.0 / std::sqrt(1.0 - c * c); }

constexpr TrigFn kSineFn = {Sin, Cos, ArryMathFn::Sin};
constexpr TrigFn kTangentFn = {Tan, TanSlope, ArryMathFn::Tan};
constexpr TrigFn kArcTangentFn = {Atan, AtanSlope, ArryMathFn::Atan};
constexpr TrigFn kArcSineFn = {Asin, AsinSlope, ArryMathFn::Asin};

// Leaves the residual in *y and the model's derivatives in dyda. By the chain rule the offset a[2]
// gives -a[1]·g'(c)/a[3], and the scale a[3] gives the same times c. a[3] must not be 0.
void TrigPoint(const TrigFn& f, double x, const double* a, double* y, double* dyda)
{
    const double c = (x - a[2]) / a[3];
    const double g = f.g(c);
    *y -= a[0] + a[1] * g;
    dyda[0] = 1.0;
    dyda[1] = g;
    dyda[2] = -a[1] * f.dg(c) / a[3];
    dyda[3] = dyda[2] * c;
}

void TrigCurve(const TrigFn& f, Arry& x, Arry& y, const double* a)
{
    ShapeLike(y, x);
    Fill(y, a[0]);
    Arry t;
    Scaled(t, x, a[2], a[3]);
    t.ApplyMath(f.math);
    Scalar(t, ArryOp::Mul, a[1]);
    y.BinaryOp(ArryOp::Add, t);
}

// Called for single elements of a Double array and replaces the value in place. ArryMathFn::Exp
// would not apply the cap, and the curve would then differ from the values ExponentialPoint gives
// the engine.
void CappedExpElement(void* element)
{
    double v;
    std::memcpy(&v, element, sizeof v);
    v = FitCappedExp(v);
    std::memcpy(element, &v, sizeof v);
}

}  // namespace

// --- polynomial ---

void PolynomialCurve(Arry& x, Arry& y, const double* a, int n, void*)
{
    Blocked(x, y, [&](Arry& xb, Arry& yb) {
        // Horner's rule starts from the highest coefficient. For a = {1, 2, 3} and x = 2 the value
        // goes from 3 to 3·2 + 2 = 8 and then to 8·2 + 1 = 17. Without coefficients the curve is
        // 0.
        Fill(yb, n > 0 ? a[n - 1] : 0.0);
        // Horner's rule: y = (...(a[n-1]·x + a[n-2])·x + ...)·x + a0.
        for (int k = n - 2; k >= 0; --k) {
            yb.BinaryOp(ArryOp::Mul, xb);
            Scalar(yb, ArryOp::Add, a[k]);
        }
    });
}

// The count asked for is the order, so there is one parameter more: order 2 gives the three start
// values 1, 0.1 and 0.01. Orders from 29 on are held to kFitMaxParams, and a negative order gives
// no parameters.
int16_t PolynomialCount(int order, double* values, uint16_t* flags)
{
    if (order < 0)
        return 0;
    const int n = order + 1 < kFitMaxParams ? order + 1 : kFitMaxParams;
    double v = 1.0;
    for (int i = 0; i < n; ++i) {
        values[i] = v;
        flags[i] = kFitParamFree;
        v /= 10.0;
    }
    return static_cast<int16_t>(n);
}

// --- Boltzmann ---

void BoltzmannPoint(double x, const double* a, double* y, double* dyda, int, void*)
{
    // The model is a[0] + a[1] / (1 + exp(c)). At x = a[2], exp(c) is 1 and the value lies
    // halfway, at a[0] + a[1] / 2. a[3] sets the width of the step and must not be 0.
    const double c = (x - a[2]) / a[3];
    const double e = std::exp(c);
    const double d = a[1] / (e + 1.0);
    *y -= a[0] + d;
    dyda[0] = 1.0;
    dyda[1] = 1.0 / (1.0 + e);
    dyda[2] = a[1] * e / (a[3] * (1.0 + e) * (1.0 + e));
    dyda[3] = dyda[2] * c;
}

void BoltzmannCurve(Arry& x, Arry& y, const double* a, int, void*)
{
    Blocked(x, y, [&](Arry& xb, Arry& yb) {
        Fill(yb, a[0]);
        Arry t;
        Scaled(t, xb, a[2], a[3]);
        t.ApplyMath(ArryMathFn::Exp);
        Scalar(t, ArryOp::Add, 1.0);
        t.ApplyMath(ArryMathFn::Recip);
        Scalar(t, ArryOp::Mul, a[1]);
        yb.BinaryOp(ArryOp::Add, t);
    });
}

// --- single peaks ---

void GaussPoint(double x, const double* a, double* y, double* dyda, int, void*)
{
    *y -= GaussTerm(x, a, dyda);
}

void GaussCurve(Arry& x, Arry& y, const double* a, int, void*)
{
    // Kept outside the lambda so that blocks of equal size reuse one temporary; a shorter last
    // block makes ShapeLike set it up again.
    Arry t;
    Blocked(x, y, [&](Arry& xb, Arry& yb) {
        PeakCurve(t, xb, a, true);
        yb.CopyValues(t);
    });
}

void GaussLimit(double* a, const int16_t* flags, int n, void*)
{
    LimitWidths(a, flags, n, 2, kGaussMinWidth);
}

void LorentzPoint(double x, const double* a, double* y, double* dyda, int, void*)
{
    *y -= LorentzTerm(x, a, dyda);
}

void LorentzCurve(Arry& x, Arry& y, const double* a, int, void*)
{
    Arry t;
    Blocked(x, y, [&](Arry& xb, Arry& yb) {
        PeakCurve(t, xb, a, false);
        yb.CopyValues(t);
    });
}

void LorentzLimit(double* a, const int16_t* flags, int n, void*)
{
    LimitWidths(a, flags, n, 2, kLorentzMinWidth);
}

// --- peaks on a baseline ---

void GaussPeaksPoint(double x, const double* a, double* y, double* dyda, int n, void*)
{
    PeaksPoint(x, a, y, dyda, n, true);
}

void GaussPeaksCurve(Arry& x, Arry& y, const double* a, int n, void*)
{
    Blocked(x, y, [&](Arry& xb, Arry& yb) {
        PeaksCurve(xb, yb, a, n, true);
    });
}

void GaussPeaksLimit(double* a, const int16_t* flags, int n, void*)
{
    // The first width is at index 5: three baseline parameters, then height and position of the
    // first peak.
    LimitWidths(a, flags, n, 5, kGaussMinWidth);
}

void LorentzPeaksPoint(double x, const double* a, double* y, double* dyda, int n, void*)
{
    PeaksPoint(x, a, y, dyda, n, false);
}

void LorentzPeaksCurve(Arry& x, Arry& y, const double* a, int n, void*)
{
    Blocked(x, y, [&](Arry& xb, Arry& yb) {
        PeaksCurve(xb, yb, a, n, false);
    });
}

void LorentzPeaksLimit(double* a, const int16_t* flags, int n, void*)
{
    LimitWidths(a, flags, n, 5, kLorentzMinWidth);
}

// Nine peaks are the most that fit: 3 · 9 + 3 = 30 = kFitMaxParams. The baseline starts at 0 with
// its flags cleared, so it is held until freed. For two peaks the count is 9, with heights 1,
// positions 0 and 1 and widths 0.5.
int16_t PeaksCount(int peaks, double* values, uint16_t* flags)
{
    if (peaks < 1)
        peaks = 1;
    if (peaks > 9)
        peaks = 9;
    for (int i = 0; i < 3; ++i) {
        values[i] = 0.0;
        flags[i] = 0;
    }
    for (int i = 0; i < peaks; ++i) {
        double* v = values + 3 + 3 * i;
        uint16_t* f = flags + 3 + 3 * i;
        v[0] = 1.0;
        v[1] = i;
        v[2] = 0.5;
        f[0] = f[1] = f[2] = kFitParamFree;
    }
    return static_cast<int16_t>(3 * peaks + 3);
}

// --- trigonometric models ---

void SinePoint(double x, const double* a, double* y, double* dyda, int, void*)
{
    TrigPoint(kSineFn, x, a, y, dyda);
}

void SineCurve(Arry& x, Arry& y, const double* a, int, void*)
{
    Blocked(x, y, [&](Arry& xb, Arry& yb) {
        TrigCurve(kSineFn, xb, yb, a);
    });
}

void TangentPoint(double x, const double* a, double* y, double* dyda, int, void*)
{
    TrigPoint(kTangentFn, x, a, y, dyda);
}

void TangentCurve(Arry& x, Arry& y, const double* a, int, void*)
{
    Blocked(x, y, [&](Arry& xb, Arry& yb) {
        TrigCurve(kTangentFn, xb, yb, a);
    });
}

void ArcTangentPoint(double x, const double* a, double* y, double* dyda, int, void*)
{
    TrigPoint(kArcTangentFn, x, a, y, dyda);
}

void ArcTangentCurve(Arry& x, Arry& y, const double* a, int, void*)
{
    Blocked(x, y, [&](Arry& xb, Arry& yb) {
        TrigCurve(kArcTangentFn, xb, yb, a);
    });
}

void ArcSinePoint(double x, const double* a, double* y, double* dyda, int, void*)
{
    TrigPoint(kArcSineFn, x, a, y, dyda);
}

void ArcSineCurve(Arry& x, Arry& y, const double* a, int, void*)
{
    Blocked(x, y, [&](Arry& xb, Arry& yb) {
        TrigCurve(kArcSineFn, xb, yb, a);
    });
}

// --- exponential parts ---

void ExponentialPoint(double x, const double* a, double* y, double* dyda, int n, void*)
{
    double r = *y - a[0];
    dyda[0] = 1.0;
    // Each part is a pair of offset and scale without a factor of its own. The bound i + 1 < n
    // skips a last offset that has no scale.
    for (int i = 1; i + 1 < n; i += 2) {
        const double c = (x - a[i]) / a[i + 1];
        // The capped value is used for the residual and both derivatives, so a large argument does
        // not bring in an infinite exponential.
        const double e = FitCappedExp(c);
        r -= e;
        dyda[i] = -e / a[i + 1];
        dyda[i + 1] = -e * c / a[i + 1];
    }
    *y = r;
}

void ExponentialCurve(Arry& x, Arry& y, const double* a, int n, void*)
{
    Blocked(x, y, [&](Arry& xb, Arry& yb) {
        Fill(yb, a[0]);
        Arry t;
        for (int i = 1; i + 1 < n; i += 2) {
            Scaled(t, xb, a[i], a[i + 1]);
            t.ScalarOp(ArryOp::Call, reinterpret_cast<void*>(&CappedExpElement), nullptr);
            yb.BinaryOp(ArryOp::Add, t);
        }
    });
}

int16_t ExponentialCount(int parts, double* values, uint16_t* flags)
{
    if (parts < 1)
        parts = 1;
    // Two parameters per part and the constant make 29 for 14 parts; a fifteenth would need 31,
    // more than kFitMaxParams.
    if (parts > 14)
        parts = 14;
    // Three parts give the constant -3, the offsets 0, 1 and 2 with scales of 1, and a count of 7,
    // all free.
    values[0] = -parts;
    flags[0] = kFitParamFree;
    for (int i = 0; i < parts; ++i) {
        values[1 + 2 * i] = i;
        values[2 + 2 * i] = 1.0;
        flags[1 + 2 * i] = flags[2 + 2 * i] = kFitParamFree;
    }
    return static_cast<int16_t>(2 * parts + 1);
}
