// Handlers of the operators on numbers and arrays: arithmetic, power,
// comparisons, logical and integer operators, the unary operators and the
// compound assignments. Array results are new Double temporaries; integer
// operators round to 32 bits with a defined value for NaN and overflow.
#include <cmath>
#include <memory>

#include "base/Arry.h"
#include "script/CmdArgs.h"
#include "script/CmdBuiltins.h"
#include "script/CmdNode.h"
#include "script/CmdNumeric.h"
#include "script/CmdStrings.h"

namespace {

// --- Per-number rules ---

double Add(double a, double b) { return a + b; }
double Sub(double a, double b) { return a - b; }
double Mul(double a, double b) { return a * b; }
double Div(double a, double b) { return a / b; }
double Pow(double a, double b) { return std::pow(a, b); }
double Eq(double a, double b) { return a == b ? 1 : 0; }
double Ne(double a, double b) { return a != b ? 1 : 0; }
double Lt(double a, double b) { return a < b ? 1 : 0; }
double Gt(double a, double b) { return a > b ? 1 : 0; }
double Le(double a, double b) { return a <= b ? 1 : 0; }
double Ge(double a, double b) { return a >= b ? 1 : 0; }
// NaN != 0, so NaN counts as true.
double And(double a, double b) { return a != 0 && b != 0 ? 1 : 0; }
double Or(double a, double b) { return a != 0 || b != 0 ? 1 : 0; }

// The integer operators work on floor(x + 0.5) as 32-bit integers; the
// remainder by 0 is 0, and by -1 always 0 (INT_MIN % -1 overflows).
int32_t IntMod(int32_t a, int32_t b) { return b == 0 || b == -1 ? 0 : a % b; }
int32_t IntAnd(int32_t a, int32_t b) { return a & b; }
int32_t IntOr(int32_t a, int32_t b) { return a | b; }
int32_t IntXor(int32_t a, int32_t b) { return a ^ b; }

using LogicFn = double (*)(double, double);
using IntFn = int32_t (*)(int32_t, int32_t);

// Per-element callbacks of the engines: x an element of the Double result,
// y an element of the other Double array, or the address of the other
// (already converted) operand.
template <LogicFn F>
void LogicPair(void* x, void* y) { *static_cast<double*>(x) = F(*static_cast<double*>(x), *static_cast<double*>(y)); }
template <IntFn F>
void IntPair(void* x, void* y)
{
    *static_cast<double*>(x) = F(CmdRoundToInt(*static_cast<double*>(x)), CmdRoundToInt(*static_cast<double*>(y)));
}
template <IntFn F>
void IntRight(void* x, void* b) { *static_cast<double*>(x) = F(CmdRoundToInt(*static_cast<double*>(x)), *static_cast<int32_t*>(b)); }
template <IntFn F>
void IntLeft(void* x, void* a) { *static_cast<double*>(x) = F(*static_cast<int32_t*>(a), CmdRoundToInt(*static_cast<double*>(x))); }
template <LogicFn F>
void LogicRight(void* x, void* b) { *static_cast<double*>(x) = F(*static_cast<double*>(x), *static_cast<double*>(b)); }
template <LogicFn F>
void LogicLeft(void* x, void* a) { *static_cast<double*>(x) = F(*static_cast<double*>(a), *static_cast<double*>(x)); }

// --- Binary operators ---

// No string form of an operator.
constexpr int kNoString = -1;

template <ArryOp Code, ArryOp Reversed, LogicFn F, int StringFlags = kNoString>
void Arithmetic(CmdValue& result, int32_t, CmdValue* args, int32_t count)
{
    CmdCheckArgCount(count - 2);
    if (StringFlags != kNoString && args[0].IsStringKind()) {
        CmdStringOperator(result, args[0], args[1], StringFlags);
        return;
    }
    const CmdOperand a = CmdNumericOperand(args[0]);
    const CmdOperand b = CmdNumericOperand(args[1]);
    if (!a.array && !b.array) {
        result.SetNumber(F(a.number, b.number));
        return;
    }
    std::unique_ptr<Arry> out;
    if (a.array) {
        out = CmdDoubleCopy(*a.array);
        if (b.array) {
            out->BinaryOp(Code, *b.array);
        } else {
            double x = b.number;
            out->ScalarOp(Code, &x, nullptr);
        }
    } else {
        out = CmdDoubleCopy(*b.array);
        double x = a.number;
        out->ScalarOp(Reversed, &x, nullptr);
    }
    CmdReleaseTemps(args, 2);
    CmdSetTempResult(result, std::move(out));
}

template <ArryExprOp Op, ArryExprOp Other, LogicFn F>
void Expression(CmdValue& result, int32_t, CmdValue* args, int32_t count)
{
    CmdCheckArgCount(count - 2);
    CmdPairExpr(result, args, Op, Other, F);
}

// Logical and integer operators: a Double copy of the array operand (the
// left one of two arrays) combined element by element.
template <void (*Pair)(void*, void*), void (*Right)(void*, void*), void (*Left)(void*, void*), bool Integer, LogicFn F>
void Elementwise(CmdValue& result, int32_t, CmdValue* args, int32_t count)
{
    CmdCheckArgCount(count - 2);
    const CmdOperand a = CmdNumericOperand(args[0]);
    const CmdOperand b = CmdNumericOperand(args[1]);
    if (!a.array && !b.array) {
        result.SetNumber(F(a.number, b.number));
        return;
    }
    std::unique_ptr<Arry> out = CmdDoubleCopy(a.array ? *a.array : *b.array);
    if (a.array && b.array) {
        Arry hold;
        out->ApplyPairFn(Pair, CmdAsDouble(*b.array, hold));
    } else {
        // The number operand is converted once, before the walk.
        const double number = a.array ? b.number : a.number;
        int32_t rounded = CmdRoundToInt(number);
        double value = number;
        void* arg = Integer ? static_cast<void*>(&rounded) : static_cast<void*>(&value);
        CmdApplyWithArg(*out, a.array ? Right : Left, arg);
    }
    CmdReleaseTemps(args, 2);
    CmdSetTempResult(result, std::move(out));
}

template <IntFn G>
double IntOnNumbers(double a, double b) { return G(CmdRoundToInt(a), CmdRoundToInt(b)); }

template <IntFn G>
void IntegerOp(CmdValue& result, int32_t row, CmdValue* args, int32_t count)
{
    Elementwise<IntPair<G>, IntRight<G>, IntLeft<G>, true, IntOnNumbers<G>>(result, row, args, count);
}

template <LogicFn F>
void LogicOp(CmdValue& result, int32_t row, CmdValue* args, int32_t count)
{
    Elementwise<LogicPair<F>, LogicRight<F>, LogicLeft<F>, false, F>(result, row, args, count);
}

// --- Unary operators ---

void NotElement(void* x) { double& v = *static_cast<double*>(x); v = v == 0 ? 1 : 0; }
void ComplementElement(void* x) { double& v = *static_cast<double*>(x); v = ~CmdTruncToInt(v); }

template <void (*Fn)(void*), double (*F)(double)>
void Unary(CmdValue& result, int32_t, CmdValue* args, int32_t count)
{
    CmdCheckArgCount(count - 1);
    const CmdOperand a = CmdNumericOperand(args[0]);
    if (!a.array) {
        result.SetNumber(F(a.number));
        return;
    }
    std::unique_ptr<Arry> out = CmdDoubleCopy(*a.array);
    out->ScalarOp(ArryOp::Call, reinterpret_cast<void*>(Fn), nullptr);
    CmdReleaseTemps(args, 1);
    CmdSetTempResult(result, std::move(out));
}

double NotNumber(double x) { return x == 0 ? 1 : 0; }
double ComplementNumber(double x) { return ~CmdTruncToInt(x); }

}  // namespace

void CmdNegateOp(CmdValue& result, int32_t, CmdValue* args, int32_t count)
{
    CmdCheckArgCount(count - 1);
    const CmdOperand a = CmdNumericOperand(args[0]);
    if (!a.array) {
        result.SetNumber(-a.number);
        return;
    }
    std::unique_ptr<Arry> out = CmdDoubleCopy(*a.array);
    out->ApplyMath(ArryMathFn::Neg);
    CmdReleaseTemps(args, 1);
    CmdSetTempResult(result, std::move(out));
}

namespace {

// --- Compound assignments ---

template <ArryOp Code, LogicFn F, int StringFlags = kNoString>
void CompoundAssign(CmdValue& result, int32_t, CmdValue* args, int32_t count)
{
    CmdCheckArgCount(count - 2);
    CmdValue& left = args[0];
    CmdValue& right = args[1];
    if (StringFlags != kNoString && left.IsStringKind()) {
        CmdStringOperator(result, left, right, StringFlags);
        return;
    }
    CmdCheckNumeric(right);
    if (left.Kind() == CmdValueKind::NumberRef || left.Kind() == CmdValueKind::ElementRef) {
        double* target = CmdArgNumberAddress(left);
        if (!target)
            CmdThrow("Diese Funktion benötigt einen skalaren Parameter!");
        if (right.IsArrayKind() && (!right.ArrayPtr() || right.ArrayPtr()->RecordCount() == 0 ||
                                    right.ArrayPtr()->GetElemCount() != 1))
            CmdThrow("Die Zuweisung eines Arrays an einen Skalar ist nicht sinnvoll!");
        *target = F(*target, CmdArgNumber(right));
        if (left.Kind() == CmdValueKind::ElementRef)
            CmdNotifyChanged(left, false);
    } else {
        if (!left.IsStaticArray(false) || !left.ArrayPtr())
            CmdThrow("Diese Zuweisung ist nicht möglich!");
        Arry& target = *left.ArrayPtr();
        CmdCheckArrayInit(&target);
        if (right.IsArrayKind()) {
            CmdCheckArrayInit(right.ArrayPtr());
            target.BinaryOp(Code, *right.ArrayPtr());
        } else {
            // The number in the array's own element type.
            const double x = CmdArgNumber(right);
            alignas(double) uint8_t operand[16] = {};
            ArryElem::Convert(&x, ArryElemType::Double, operand, target.ElemType());
            target.ScalarOp(Code, operand, nullptr);
        }
        CmdNotifyChanged(left, true);
    }
    right.ReleaseTemp();
    result.Assign(left);
}

}  // namespace

void CmdPowerOp(CmdValue& result, int32_t row, CmdValue* args, int32_t count)
{
    Expression<ArryExprOp::Pow, ArryExprOp::PowRev, Pow>(result, row, args, count);
}

namespace {

constexpr CmdRowSpec kOperators[] = {
    {"+", 14, 0, Arithmetic<ArryOp::Add, ArryOp::Add, Add, CMD_STROP_PLUS>},
    {"-", 14, 0, Arithmetic<ArryOp::Sub, ArryOp::SubFrom, Sub>},
    {"*", 15, 0, Arithmetic<ArryOp::Mul, ArryOp::Mul, Mul>},
    {"/", 15, 0, Arithmetic<ArryOp::Div, ArryOp::DivInto, Div, CMD_STROP_SLASH>},
    {",", 3, 0, CmdCommaOp},
    {"(", 18, 0, nullptr},
    {"[", 18, 0, CmdIndexOp},
    {"==", 11, 0, Expression<ArryExprOp::Equal, ArryExprOp::Equal, Eq>},
    {"!=", 11, 0, Expression<ArryExprOp::NotEqual, ArryExprOp::NotEqual, Ne>},
    {"<", 12, 0, Expression<ArryExprOp::Less, ArryExprOp::Greater, Lt>},
    {">", 12, 0, Expression<ArryExprOp::Greater, ArryExprOp::Less, Gt>},
    {"<=", 12, 0, Expression<ArryExprOp::LessEqual, ArryExprOp::GreaterEqual, Le>},
    {">=", 12, 0, Expression<ArryExprOp::GreaterEqual, ArryExprOp::LessEqual, Ge>},
    {"||", 6, 0, LogicOp<Or>},
    {"|", 8, 0, IntegerOp<IntOr>},
    {"^", 9, 0, IntegerOp<IntXor>},
    {"&&", 7, 0, LogicOp<And>},
    {"&", 10, 0, IntegerOp<IntAnd>},
    {"%", 15, 0, IntegerOp<IntMod>},
    {"**", 16, 0, CmdPowerOp},
    {"~", 17, 0, Unary<ComplementElement, ComplementNumber>},
    {"!", 17, 0, Unary<NotElement, NotNumber>},
    {"]", 3, 0, nullptr},
    {"?", 5, 0, CmdQueryOp},
    {")", 3, 0, nullptr},
    {"=", 4, 0, CmdAssignOp},
    {"+=", 4, 0, CompoundAssign<ArryOp::Add, Add, CMD_STROP_PLUS_ASSIGN>},
    {"-=", 4, 0, CompoundAssign<ArryOp::Sub, Sub>},
    {"*=", 4, 0, CompoundAssign<ArryOp::Mul, Mul>},
    {"/=", 4, 0, CompoundAssign<ArryOp::Div, Div, CMD_STROP_SLASH_ASSIGN>},
};

}  // namespace

CmdRowList CmdOperatorRows()
{
    return kOperators;
}
