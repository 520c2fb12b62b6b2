// Element-wise mathematical built-ins of one argument (EXP, LN, LOG, SQR,
// SQRT, the trigonometric and hyperbolic functions and their inverses, ERF,
// ERFC, ABS, SIGNUM, FIX, CEIL, FLOOR) on numbers and arrays. A plain call
// returns a new Double array; object notation changes the object in place,
// in its own element type (Complex through the complex functions).
#include <cmath>
#include <memory>

#include "base/Arry.h"
#include "script/CmdArgs.h"
#include "script/CmdBuiltins.h"
#include "script/CmdNumeric.h"

namespace {

using Fn = double (*)(double);

double Sqr(double x) { return x * x; }
double Exp(double x) { return std::exp(x); }
double Ln(double x) { return std::log(x); }
double Log10(double x) { return std::log10(x); }
double Sqrt(double x) { return std::sqrt(x); }
double Sin(double x) { return std::sin(x); }
double Cos(double x) { return std::cos(x); }
double Tan(double x) { return std::tan(x); }
double Sinh(double x) { return std::sinh(x); }
double Cosh(double x) { return std::cosh(x); }
double Tanh(double x) { return std::tanh(x); }
double Asin(double x) { return std::asin(x); }
double Acos(double x) { return std::acos(x); }
double Atan(double x) { return std::atan(x); }
double Erf(double x) { return std::erf(x); }
double Erfc(double x) { return std::erfc(x); }
double Abs(double x) { return std::fabs(x); }
double Ceil(double x) { return std::ceil(x); }
double Floor(double x) { return std::floor(x); }
// Halves go up: FIX(2.5) = 3, FIX(-2.5) = -2; the value stays a double.
double Fix(double x) { return std::floor(x + 0.5); }
// NaN counts as negative for a number.
double Signum(double x) { return x > 0 ? 1 : x == 0 ? 0 : -1; }

bool IsReference(const CmdValue& cell)
{
    return cell.Kind() == CmdValueKind::NumberRef || cell.Kind() == CmdValueKind::ElementRef;
}

// The number rule: f(x), written back through a reference in object notation.
// Returns false when the argument is an array.
bool OnNumber(CmdValue& result, int32_t row, CmdValue& x, Fn f)
{
    CmdCheckNumeric(x);
    if (x.IsArrayKind())
        return false;
    const double y = f(CmdArgNumber(x));
    if (row < 0 && IsReference(x)) {
        *CmdArgNumberAddress(x) = y;
        CmdNotifyChanged(x, false);
    }
    result.SetNumber(y);
    return true;
}

// Object notation on an array: the object changed and returned.
void InPlaceDone(CmdValue& result, CmdValue& x)
{
    CmdNotifyChanged(x, true);
    result.Assign(x);
}

// Functions the array engine computes in every element type.
template <ArryMathFn Code, Fn F>
void MathFunction(CmdValue& result, int32_t row, CmdValue* args, int32_t count)
{
    CmdFailTooFew(count < 1);
    CmdValue& x = args[0];
    if (OnNumber(result, row, x, F))
        return;
    Arry* array = CmdArgArray(x);
    if (row < 0) {
        array->ApplyMath(Code);
        InPlaceDone(result, x);
        return;
    }
    std::unique_ptr<Arry> out = CmdDoubleCopy(*array);
    out->ApplyMath(Code);
    x.ReleaseTemp();
    CmdSetTempResult(result, std::move(out));
}

// Functions mapped element by element into a new Double array; in object
// notation the mapped values are written back.
template <Fn F>
void MappedFunction(CmdValue& result, int32_t row, CmdValue* args, int32_t count)
{
    CmdFailTooFew(count < 1);
    CmdValue& x = args[0];
    if (OnNumber(result, row, x, F))
        return;
    Arry* array = CmdArgArray(x);
    Arry hold;
    auto out = std::make_unique<Arry>();
    out->InitMapped(ArryElemType::Double, CmdAsDouble(*array, hold), F);
    if (row < 0) {
        array->CopyValues(*out);
        InPlaceDone(result, x);
        return;
    }
    x.ReleaseTemp();
    CmdSetTempResult(result, std::move(out));
}

// FIX has no in-place form: object notation returns a new array too.
void FixFunction(CmdValue& result, int32_t row, CmdValue* args, int32_t count)
{
    MappedFunction<Fix>(result, row < 0 && args[0].IsArrayKind() ? -row : row, args, count);
}

// SIGNUM of an array: the engine's sign run (NaN gives 0), in the argument's
// own element type.
void SignumFunction(CmdValue& result, int32_t row, CmdValue* args, int32_t count)
{
    CmdFailTooFew(count < 1);
    CmdValue& x = args[0];
    if (OnNumber(result, row, x, Signum))
        return;
    Arry* array = CmdArgArray(x);
    auto out = std::make_unique<Arry>();
    out->RunningOp(*array, ArryRunOp::Sign);
    if (row < 0) {
        array->CopyValues(*out);
        InPlaceDone(result, x);
        return;
    }
    x.ReleaseTemp();
    CmdSetTempResult(result, std::move(out));
}

// ABS(x) or, with a second argument, the magnitude of (x, y).
void AbsFunction(CmdValue& result, int32_t row, CmdValue* args, int32_t count)
{
    // x.ABS(y) and ABS(x, y) both arrive as (x, y).
    if (count > 1 && args[1].Kind() != CmdValueKind::Omitted) {
        CmdMagnitude(result, row, args, 2);
        return;
    }
    MathFunction<ArryMathFn::Abs, Abs>(result, row, args, count);
}

}  // namespace

void CmdInstallMath()
{
    using M = ArryMathFn;
    CmdBindHandler("EXP", MathFunction<M::Exp, Exp>);
    CmdBindHandler("LN", MathFunction<M::Ln, Ln>);
    CmdBindHandler("LOG", MathFunction<M::Log10, Log10>);
    CmdBindHandler("SQR", MathFunction<M::Sqr, Sqr>);
    CmdBindHandler("SQRT", MathFunction<M::Sqrt, Sqrt>);
    CmdBindHandler("SIN", MathFunction<M::Sin, Sin>);
    CmdBindHandler("COS", MathFunction<M::Cos, Cos>);
    CmdBindHandler("TAN", MathFunction<M::Tan, Tan>);
    CmdBindHandler("SINH", MappedFunction<Sinh>);
    CmdBindHandler("COSH", MappedFunction<Cosh>);
    CmdBindHandler("TANH", MappedFunction<Tanh>);
    CmdBindHandler("ASIN", MathFunction<M::Asin, Asin>);
    CmdBindHandler("ACOS", MathFunction<M::Acos, Acos>);
    CmdBindHandler("ATAN", MathFunction<M::Atan, Atan>);
    CmdBindHandler("ERF", MathFunction<M::Erf, Erf>);
    CmdBindHandler("ERFC", MathFunction<M::Erfc, Erfc>);
    CmdBindHandler("ABS", AbsFunction);
    CmdBindHandler("SIGNUM", SignumFunction);
    CmdBindHandler("FIX", FixFunction);
    CmdBindHandler("CEIL", MappedFunction<Ceil>);
    CmdBindHandler("FLOOR", MappedFunction<Floor>);
    CmdInstallMathPairs();
}
