// Double copies, operand checks and the two-operand rule shared by the
// operators and the element-wise mathematical built-ins.
#include "script/CmdNumeric.h"

#include "base/Arry.h"
#include "script/CmdArgs.h"
#include "script/CmdSession.h"
#include "script/CmdValue.h"

namespace {

bool IsCompare(ArryExprOp op)
{
    return op >= ArryExprOp::Equal && op <= ArryExprOp::LessEqual;
}

bool HoldsDoubles(const Arry& a)
{
    return a.ElemType() == ArryElemType::Double || a.ElemType() == ArryElemType::LDouble;
}

}  // namespace

std::unique_ptr<Arry> CmdDoubleCopy(const Arry& source)
{
    auto copy = std::make_unique<Arry>();
    copy->InitCopy(source, ArryElemType::Double, 0);
    return copy;
}

std::vector<double> CmdDoubleValues(const Arry& source)
{
    std::unique_ptr<Arry> copy = CmdDoubleCopy(source);
    const auto* p = reinterpret_cast<const double*>(copy->Data());
    return std::vector<double>(p, p + copy->GetElemCount());
}

const Arry& CmdAsDouble(const Arry& source, Arry& holder)
{
    if (HoldsDoubles(source))
        return source;
    holder.InitCopy(source, ArryElemType::Double, 0);
    return holder;
}

void CmdSetTempResult(CmdValue& result, std::unique_ptr<Arry> array)
{
    result.SetTempArray(array.release());
}

void CmdReplaceObjectArray(CmdValue& result, CmdValue& object, Arry& replacement)
{
    Arry* target = object.ArrayPtr();
    CmdSession::RetireStorage(*target);
    target->Swap(replacement);
    CmdNotifyChanged(object, true);
    result.Assign(object);
}

void CmdReleaseTemps(CmdValue* args, int32_t n)
{
    for (int32_t i = 0; i < n; ++i)
        args[i].ReleaseTemp();
}

CmdOperand CmdNumericOperand(CmdValue& cell)
{
    CmdCheckNumeric(cell);
    CmdOperand operand;
    if (cell.IsArrayKind()) {
        CmdCheckArrayInit(cell.ArrayPtr());
        operand.array = cell.ArrayPtr();
    } else {
        operand.number = CmdArgNumber(cell);
    }
    return operand;
}

void CmdPairExpr(CmdValue& result, CmdValue* args, ArryExprOp op, ArryExprOp other, double (*fn)(double, double))
{
    const CmdOperand a = CmdNumericOperand(args[0]);
    const CmdOperand b = CmdNumericOperand(args[1]);
    if (!a.array && !b.array) {
        result.SetNumber(fn(a.number, b.number));
        return;
    }
    const bool compare = IsCompare(op);
    const ArryElemType type = compare ? ArryElemType::Int : ArryElemType::Double;
    auto out = std::make_unique<Arry>();
    Arry holdA, holdB;
    if (a.array && b.array) {
        out->InitBinaryOp(type, CmdAsDouble(*a.array, holdA), CmdAsDouble(*b.array, holdB), op);
    } else {
        ArryScalar s{};
        s.d = a.array ? b.number : a.number;
        const Arry& source = a.array ? CmdAsDouble(*a.array, holdA) : CmdAsDouble(*b.array, holdB);
        // The engine takes the number as left operand for arithmetic and as
        // right operand for comparisons.
        const bool numberLeft = !a.array;
        const ArryExprOp code = numberLeft != compare ? op : other;
        out->InitScalarOp(type, s, source, code);
    }
    if (compare)
        out = CmdDoubleCopy(*out);
    CmdReleaseTemps(args, 2);
    CmdSetTempResult(result, std::move(out));
}

void CmdApplyWithArg(Arry& array, void (*fn)(void*, void*), void* arg)
{
    array.ScalarOp(ArryOp::CallWithArg, reinterpret_cast<void*>(fn), arg);
}
