// The model functions of the user-defined fit model: values through the
// compiled code of its user function, derivatives by forward differences.
#include "fit/FitModelFunctions.h"

#include <cmath>

#include "base/Arry.h"
#include "base/ArryShape.h"
#include "base/Errors.h"
#include "script/UserFunction.h"

namespace {

void ThrowIfError(const UserFunctionCode& code)
{
    if (!code.Error().empty())
        throw MathError(code.Error().c_str());
}

// The compiled tree reads the parameters from the function's parameter
// block, which is the engine's parameter array: a is that array. The step
// of parameter k is that of UserModelStep; a symmetric difference also
// evaluates a[k] - h.
template <bool Symmetric>
void UserPoint(double x, const double* a, double* y, double* dyda, int n, void* context, const double* floors)
{
    UserFunctionCode& code = *static_cast<UserFunctionCode*>(context);
    code.ClearError();
    double argument = x;
    double result = 0.0;
    code.EvalScalar(&argument, &result);
    const double f0 = result;
    *y -= f0;
    double* params = const_cast<double*>(a);
    for (int k = 0; k < n && code.Error().empty(); ++k) {
        const double keep = params[k];
        const double h = UserModelStep(keep, floors ? floors[k] : 0.0);
        params[k] = keep + h;
        code.Run();
        if constexpr (Symmetric) {
            const double above = result;
            params[k] = keep - h;
            code.Run();
            dyda[k] = (above - result) / (2.0 * h);
        } else {
            dyda[k] = (result - f0) / h;
        }
        params[k] = keep;
    }
    ThrowIfError(code);
}

}  // namespace

double UserModelStep(double a, double floor)
{
    double h = a * 1e-6;
    if (std::fabs(h) < 1e-100)
        h = 1e-11;
    if (std::fabs(h) < floor)
        h = std::signbit(a) ? -floor : floor;
    return h;
}

void UserModelPoint(double x, const double* a, double* y, double* dyda, int n, void* context)
{
    UserPoint<false>(x, a, y, dyda, n, context, nullptr);
}

void UserModelPointSymmetric(double x, const double* a, double* y, double* dyda, int n, void* context)
{
    UserPoint<true>(x, a, y, dyda, n, context, nullptr);
}

void UserModelPointFloors(double x, const double* a, double* y, double* dyda, int n, void* context, bool symmetric,
                          const double* floors)
{
    if (symmetric)
        UserPoint<true>(x, a, y, dyda, n, context, floors);
    else
        UserPoint<false>(x, a, y, dyda, n, context, floors);
}

void UserModelCurve(Arry& x, Arry& y, const double*, int, void* context)
{
    UserFunctionCode& code = *static_cast<UserFunctionCode*>(context);
    if (y.IsEmpty() || y.ElemType() != ArryElemType::Double || !y.SameShape(x)) {
        ArryShape shape;
        x.ShapeOf(shape);
        y.InitFromShape(ArryElemType::Double, shape);
    }
    code.ClearError();
    code.EvalArray(x, y);
    ThrowIfError(code);
}
