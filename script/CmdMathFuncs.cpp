// Element-wise mathematical built-ins on numbers and arrays. One argument
// (EXP, LN, LOG, SQR, SQRT, trigonometric and hyperbolic functions and their
// inverses, ERF, ERFC, ABS, SIGNUM, FIX, CEIL, FLOOR): a plain call returns a
// new Double array, object notation changes the object in place in its own
// element type. Two operands (POW, LOGN, MOD, ATAN2, MAG, ARG, MIN, MAX):
// array with array, array with number, or two numbers.
#include <cmath>
#include <memory>
#include <utility>

#include "base/Arry.h"
#include "base/Errors.h"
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

// Hands a mapped copy of the array back: in object notation its values are
// written into the object, else it becomes the call's result.
void DeliverMapped(CmdValue& result, int32_t row, CmdValue& x, Arry* array, std::unique_ptr<Arry> out)
{
    if (row < 0) {
        array->CopyValues(*out);
        InPlaceDone(result, x);
        return;
    }
    x.ReleaseTemp();
    CmdSetTempResult(result, std::move(out));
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
    // A copying call refuses Complex elements; in place, the real parts are
    // mapped and written back.
    if (row >= 0 && array->ElemType() == ArryElemType::Complex)
        throw ArryError(ArryErrorCode::BadType, array, static_cast<int32_t>(array->ElemType()));
    auto out = std::make_unique<Arry>();
    out->InitMapped(ArryElemType::Double, *array, F);
    DeliverMapped(result, row, x, array, std::move(out));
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
    DeliverMapped(result, row, x, array, std::move(out));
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


double Atan2(double y, double x) { return std::atan2(y, x); }
// The left operand unless the right one is larger (smaller); a comparison
// with NaN is false, so a NaN right operand loses.
double Max(double a, double b) { return a > b ? a : b; }
double Min(double a, double b) { return a < b ? a : b; }

void HypotWith(void* x, void* y)
{
    double& v = *static_cast<double*>(x);
    v = std::hypot(v, *static_cast<double*>(y));
}

template <ArryExprOp Op, ArryExprOp Other, double (*F)(double, double)>
void Pair(CmdValue& result, int32_t, CmdValue* args, int32_t count)
{
    CmdFailTooFew(count < 2);
    CmdPairExpr(result, args, Op, Other, F);
}

// ARG(re, im) = atan2(im, re).
void Arg(CmdValue& result, int32_t, CmdValue* args, int32_t count)
{
    CmdFailTooFew(count < 2);
    CmdValue swapped[2] = {args[1], args[0]};
    CmdPairExpr(result, swapped, ArryExprOp::Atan2, ArryExprOp::Atan2Rev, Atan2);
}

// LOGN(b, x) = log(x) / log(b).
void LogN(CmdValue& result, int32_t, CmdValue* args, int32_t count)
{
    CmdFailTooFew(count < 2);
    const CmdOperand b = CmdNumericOperand(args[0]);
    const CmdOperand x = CmdNumericOperand(args[1]);
    if (!b.array && !x.array) {
        result.SetNumber(std::log(x.number) / std::log(b.number));
        return;
    }
    std::unique_ptr<Arry> out;
    if (x.array) {
        out = CmdDoubleCopy(*x.array);
        out->ApplyMath(ArryMathFn::Ln);
        if (b.array) {
            std::unique_ptr<Arry> logB = CmdDoubleCopy(*b.array);
            logB->ApplyMath(ArryMathFn::Ln);
            out->BinaryOp(ArryOp::Div, *logB);
        } else {
            double logB = std::log(b.number);
            out->ScalarOp(ArryOp::Div, &logB, nullptr);
        }
    } else {
        out = CmdDoubleCopy(*b.array);
        out->ApplyMath(ArryMathFn::Ln);
        double logX = std::log(x.number);
        out->ScalarOp(ArryOp::DivInto, &logX, nullptr);
    }
    CmdReleaseTemps(args, 2);
    CmdSetTempResult(result, std::move(out));
}

// MOD(a, b) = fmod(a, b), with the sign of a.
void Mod(CmdValue& result, int32_t, CmdValue* args, int32_t count)
{
    CmdFailTooFew(count < 2);
    const CmdOperand a = CmdNumericOperand(args[0]);
    const CmdOperand b = CmdNumericOperand(args[1]);
    if (!a.array && !b.array) {
        result.SetNumber(std::fmod(a.number, b.number));
        return;
    }
    std::unique_ptr<Arry> out;
    if (a.array) {
        out = CmdDoubleCopy(*a.array);
    } else {
        // A Double array of b's shape filled with a.
        out = CmdDoubleCopy(*b.array);
        double fill = a.number;
        out->ScalarOp(ArryOp::Assign, &fill, nullptr);
    }
    if (b.array) {
        out->BinaryOp(ArryOp::Mod, *b.array);
    } else {
        double divisor = b.number;
        out->ScalarOp(ArryOp::Mod, &divisor, nullptr);
    }
    CmdReleaseTemps(args, 2);
    CmdSetTempResult(result, std::move(out));
}

}  // namespace

void CmdMagnitude(CmdValue& result, int32_t, CmdValue* args, int32_t count)
{
    CmdFailTooFew(count < 2);
    const CmdOperand a = CmdNumericOperand(args[0]);
    const CmdOperand b = CmdNumericOperand(args[1]);
    if (!a.array && !b.array) {
        result.SetNumber(std::hypot(a.number, b.number));
        return;
    }
    std::unique_ptr<Arry> out;
    if (a.array && b.array) {
        // The operand of higher rank (b when equal) gives the shape; the
        // other is repeated over its leading dimensions.
        const bool aHigh = a.array->Rank() > b.array->Rank();
        out = CmdDoubleCopy(aHigh ? *a.array : *b.array);
        Arry hold;
        out->ApplyPairFn(HypotWith, CmdAsDouble(aHigh ? *b.array : *a.array, hold));
    } else {
        out = CmdDoubleCopy(a.array ? *a.array : *b.array);
        double other = a.array ? b.number : a.number;
        CmdApplyWithArg(*out, HypotWith, &other);
    }
    CmdReleaseTemps(args, 2);
    CmdSetTempResult(result, std::move(out));
}

namespace {

constexpr CmdRowSpec kMathRows[] = {
    {"EXP", 1, 3, MathFunction<ArryMathFn::Exp, Exp>,
     {"x",
      "e to the power x; of an array, a new array element by element (called with a point, the array itself changes; so for every function of this family)",
      "PRINT(EXP(1))",
      "2.71828"}},
    {"LN", 1, 3, MathFunction<ArryMathFn::Ln, Ln>,
     {"x",
      "the natural logarithm",
      "PRINT(LN(E))",
      "1"}},
    {"LOG", 1, 3, MathFunction<ArryMathFn::Log10, Log10>,
     {"x",
      "the logarithm to base 10",
      "PRINT(LOG(1000))",
      "3"}},
    {"LOGN", 2, 1, LogN,
     {"b, x",
      "the logarithm of x to base b",
      "PRINT(LOGN(2, 8))",
      "3"}},
    {"POW", 2, 1, CmdPowerOp,
     {"a, b",
      "a to the power b, as a ** b",
      "PRINT(POW(2, 10))",
      "1024"}},
    {"MOD", 2, 1, Mod,
     {"a, b",
      "the remainder of a / b, with the sign of a",
      "PRINT(MOD(-7, 3))",
      "-1"}},
    {"SQR", 1, 3, MathFunction<ArryMathFn::Sqr, Sqr>,
     {"x",
      "x * x",
      "PRINT(SQR(1.5))",
      "2.25"}},
    {"SQRT", 1, 3, MathFunction<ArryMathFn::Sqrt, Sqrt>,
     {"x",
      "the square root (NAN below 0)",
      "PRINT(SQRT(2))",
      "1.41421"}},
    {"SIN", 1, 3, MathFunction<ArryMathFn::Sin, Sin>,
     {"x",
      "the sine of x in radians",
      "PRINT(SIN(PI / 6))",
      "0.5"}},
    {"COS", 1, 3, MathFunction<ArryMathFn::Cos, Cos>,
     {"x",
      "the cosine of x in radians",
      "PRINT(COS(PI))",
      "-1"}},
    {"TAN", 1, 3, MathFunction<ArryMathFn::Tan, Tan>,
     {"x",
      "the tangent of x in radians",
      "PRINT(TAN(PI / 4))",
      "1"}},
    {"SINH", 1, 3, MappedFunction<Sinh>,
     {"x",
      "the hyperbolic sine",
      "PRINT(SINH(1))",
      "1.1752"}},
    {"COSH", 1, 3, MappedFunction<Cosh>,
     {"x",
      "the hyperbolic cosine",
      "PRINT(COSH(0))",
      "1"}},
    {"TANH", 1, 3, MappedFunction<Tanh>,
     {"x",
      "the hyperbolic tangent",
      "PRINT(TANH(100))",
      "1"}},
    {"ASIN", 1, 3, MathFunction<ArryMathFn::Asin, Asin>,
     {"x",
      "the arc sine in radians",
      "PRINT(ASIN(1))",
      "1.5708"}},
    {"ACOS", 1, 3, MathFunction<ArryMathFn::Acos, Acos>,
     {"x",
      "the arc cosine in radians",
      "PRINT(ACOS(-1))",
      "3.14159"}},
    {"ATAN", 1, 3, MathFunction<ArryMathFn::Atan, Atan>,
     {"x",
      "the arc tangent in radians",
      "PRINT(ATAN(1) * 4)",
      "3.14159"}},
    {"ATAN2", 2, 1, Pair<ArryExprOp::Atan2, ArryExprOp::Atan2Rev, Atan2>,
     {"y, x",
      "the angle of the point (x, y) in radians, -pi to pi",
      "PRINT(ATAN2(1, -1))",
      "2.35619"}},
    {"ERF", 1, 3, MathFunction<ArryMathFn::Erf, Erf>,
     {"x",
      "the error function",
      "PRINT(ERF(0.5))",
      "0.5205"}},
    {"ERFC", 1, 3, MathFunction<ArryMathFn::Erfc, Erfc>,
     {"x",
      "1 - ERF(x)",
      "PRINT(ERFC(0.5))",
      "0.4795"}},
    {"ABS", 2, 3, AbsFunction,
     {"x, [y]",
      "the absolute value of x; with y the length of (x, y), as MAG",
      "PRINT(FORMAT(\"%g %g\", ABS(-2.5), ABS(3, 4)))",
      "2.5 5"}},
    {"MAG", 2, 1, CmdMagnitude,
     {"a, b",
      "the square root of a² + b²",
      "PRINT(MAG(5, 12))",
      "13"}},
    {"ARG", 2, 1, Arg,
     {"re, im",
      "the phase of the complex number re + i im in radians",
      "PRINT(ARG(0, 2))",
      "1.5708"}},
    {"SIGNUM", 1, 3, SignumFunction,
     {"x",
      "1 for x > 0, 0 for 0, -1 below",
      "PRINT(SIGNUM(VECTOR(-3, 0, 8)))",
      "-1  0  1  "}},
    {"FIX", 1, 3, FixFunction,
     {"x",
      "x rounded to the nearest whole number (halves upwards)",
      "PRINT(FORMAT(\"%g %g\", FIX(2.5), FIX(-2.5)))",
      "3 -2"}},
    {"CEIL", 1, 3, MappedFunction<Ceil>,
     {"x",
      "the smallest whole number not below x",
      "PRINT(CEIL(2.1))",
      "3"}},
    {"FLOOR", 1, 3, MappedFunction<Floor>,
     {"x",
      "the largest whole number not above x",
      "PRINT(FLOOR(-2.1))",
      "-3"}},
    {"MIN", 2, 1, Pair<ArryExprOp::Min, ArryExprOp::Min, Min>,
     {"a, b",
      "the smaller of a and b (element by element for arrays)",
      "PRINT(MIN(VECTOR(1, 5), 3))",
      "1  3  "}},
    {"MAX", 2, 1, Pair<ArryExprOp::Max, ArryExprOp::Max, Max>,
     {"a, b",
      "the larger of a and b (element by element for arrays)",
      "PRINT(MAX(VECTOR(1, 5), 3))",
      "3  5  "}},
};

}  // namespace

CmdRowList CmdMathRows()
{
    return kMathRows;
}
