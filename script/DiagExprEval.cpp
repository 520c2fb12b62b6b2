// Diagram expressions through EvalExpression, in a context of their own
// whose one argument record offers the curve's arrays as X, Y and Z.
#include "script/DiagExprEval.h"

#include <string>

#include "script/CmdContext.h"
#include "script/CmdRun.h"

bool CmdDiagExprEvaluator::Evaluate(const char* text, size_t length, const Arry* x, const Arry* y, const Arry* z,
                                    double& value, std::string& error)
{
    CmdContext context;
    // The language reads the arrays; the record's type asks for writable ones.
    CmdArgSet record;
    record.column[0] = const_cast<Arry*>(x);
    record.column[1] = const_cast<Arry*>(y);
    record.column[2] = const_cast<Arry*>(z);
    CmdArgSet* records[1] = {&record};
    static const char* const kNames[3] = {"X", "Y", "Z"};
    if (x || y || z)
        context.SetArgs(1, records, 3, kNames);
    const std::string formula(text, length);
    double result = 0;
    if (const char* message = EvalExpression(formula.c_str(), &context, &result, 0)) {
        error = message;
        return false;
    }
    value = result;
    return true;
}

void InstallDiagExprEvaluator()
{
    static CmdDiagExprEvaluator evaluator;
    SetDiagExprEvaluator(&evaluator);
}
