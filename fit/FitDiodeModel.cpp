// The diode characteristic: the current I at the voltage x of n cells in
// series, from I = Io·(exp(q(U - Rs·I)/(A·kT)) - 1) + (U - Rs·I)/Rp - Iph with
// U = x/n. Explicit for Rs = 0, otherwise solved by Newton's method.
// Parameters: Io, A, Rs, Rp, Iph, T (°C), cells, Newton steps, tolerance.
#include "fit/FitModelFunctions.h"

#include <cmath>
#include <cstring>

#include "base/Arry.h"
#include "base/Errors.h"
#include "base/NewtonRoot.h"
#include "fit/FitModelDesc.h"

namespace {

// q/k in kelvin per volt.
constexpr double kQOverK = 11604.5;

// What one voltage needs; F(I) = I·g - Io·exp(u - k·I) - v.
struct DiodeState {
    double io, beta, rs, rp, iph, g, k, u, v, U;
};

DiodeState Prepare(double x, const double* a)
{
    DiodeState p{};
    p.io = a[0];
    p.rs = a[2];
    p.rp = a[3];
    p.iph = a[4];
    p.beta = kQOverK / ((a[5] + 273.15) * a[1]);
    const double cells = std::trunc(a[6]);
    p.U = x / (cells >= 1.0 ? cells : 1.0);
    p.u = p.U * p.beta;
    p.v = p.U / p.rp - (p.io + p.iph);
    p.k = p.rs * p.beta;
    p.g = 1.0 + p.rs / p.rp;
    return p;
}

double Residual(double i, void* context)
{
    const DiodeState& p = *static_cast<const DiodeState*>(context);
    return i * p.g - p.io * FitCappedExp(p.u - p.k * i) - p.v;
}

double Slope(double i, void* context)
{
    const DiodeState& p = *static_cast<const DiodeState*>(context);
    return p.k * p.io * FitCappedExp(p.u - p.k * i) + p.g;
}

// Newton converges in a few steps or not at all; a stored or typed step
// count beyond this would only make every point of a fit wait.
constexpr int kMaxNewtonSteps = 10000;

// Newton steps as a count: the setting truncated, NaN and negatives none.
int StepCount(double steps)
{
    if (!(steps > 0.0))
        return 0;
    return steps >= kMaxNewtonSteps ? kMaxNewtonSteps : static_cast<int>(steps);
}

double Solve(DiodeState& p, const double* a)
{
    if (p.rs == 0.0)
        return p.io * FitCappedExp(p.u) + p.v;
    double start;
    if (p.U <= 0.0) {
        start = p.io * FitCappedExp(p.u) + p.v;
    } else {
        start = (p.u - std::log(p.U / (p.io * p.rs))) / p.k;
        if (start < -p.iph)
            start = a[8] - p.iph;
    }
    return NewtonRoot(start, &p, Residual, Slope, a[8], StepCount(a[7]));
}

struct DiodeCurveContext {
    const double* a;
};

void CurrentElement(void* element, void* context)
{
    const double* a = static_cast<DiodeCurveContext*>(context)->a;
    double v;
    std::memcpy(&v, element, sizeof v);
    v = DiodeCurrent(v, a);
    std::memcpy(element, &v, sizeof v);
}

}  // namespace

double DiodeCurrent(double x, const double* a)
{
    DiodeState p = Prepare(x, a);
    return Solve(p, a);
}

void DiodePoint(double x, const double* a, double* y, double* dyda, int n, void*)
{
    DiodeState p = Prepare(x, a);
    const double i = Solve(p, a);
    for (int k = 5; k < n; ++k)
        dyda[k] = 0.0;
    if (p.rs == 0.0) {
        const double e = FitCappedExp(p.u);
        dyda[0] = e - 1.0;
        dyda[1] = -p.u * p.io * e / a[1];
        dyda[2] = -i * (p.beta * p.io * e + 1.0 / p.rp);
        dyda[3] = -p.U / (p.rp * p.rp);
        dyda[4] = -1.0;
    } else {
        const double e = FitCappedExp(p.u - p.k * i);
        const double d = p.k * p.io * e + p.g;
        const double drop = p.U - p.rs * i;
        const double bie = p.beta * p.io * e;
        dyda[0] = (e - 1.0) / d;
        dyda[1] = -drop / (a[1] * (p.g / bie + p.rs));
        dyda[2] = -i / (1.0 / (bie + 1.0 / p.rp) + p.rs);
        dyda[3] = -drop / (d * p.rp * p.rp);
        dyda[4] = -1.0 / d;
    }
    *y -= i;
}

void DiodeCurve(Arry& x, Arry& y, const double* a, int, void*)
{
    if (x.Rank() != 1)
        throw ArryError(ArryErrorCode::Only1D, &x, x.Rank());
    y.Init1D(ArryElemType::Double, x.GetSize1D());
    y.CopyValues(x);
    DiodeCurveContext context{a};
    y.ScalarOp(ArryOp::CallWithArg, reinterpret_cast<void*>(&CurrentElement), &context);
}

void DiodeLimit(double* a, const int16_t* flags, int n, void*)
{
    static const double kLow[9] = {1e-20, 1.0, 0.0, 0.1, 0.0, -273.15, 1.0, 3.0, 1e-33};
    for (int i = 0; i < n && i < 9; ++i)
        if ((!flags || flags[i]) && a[i] < kLow[i])
            a[i] = kLow[i];
}
