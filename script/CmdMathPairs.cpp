// Element-wise mathematical built-ins of two operands: POW, LOGN, MOD, ATAN2,
// MAG, ARG, MIN and MAX on numbers and arrays, each number or array operand
// combined with the other as the two-operand rule of the engines says.
#include <cmath>
#include <memory>
#include <utility>

#include "base/Arry.h"
#include "script/CmdArgs.h"
#include "script/CmdBuiltins.h"
#include "script/CmdNumeric.h"

namespace {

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

void CmdInstallMathPairs()
{
    using E = ArryExprOp;
    CmdBindHandler("POW", CmdPowerOp);
    CmdBindHandler("LOGN", LogN);
    CmdBindHandler("MOD", Mod);
    CmdBindHandler("ATAN2", Pair<E::Atan2, E::Atan2Rev, Atan2>);
    CmdBindHandler("MAG", CmdMagnitude);
    CmdBindHandler("ARG", Arg);
    CmdBindHandler("MIN", Pair<E::Min, E::Min, Min>);
    CmdBindHandler("MAX", Pair<E::Max, E::Max, Max>);
}
