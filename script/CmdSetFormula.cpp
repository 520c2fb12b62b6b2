// Formulas over one data set's arrays (see CmdSetFormula.h).
#include "script/CmdSetFormula.h"

#include "script/CmdContext.h"
#include "script/CmdRun.h"

// Wraps the three array pointers in one argument record, hands it with the global data sets to a
// fresh context, and runs the evaluator; context and record last only for this call.
const char* EvalSetFormula(const char* text, Arry* const arrays[3], double& result)
{
    CmdContext context;
    context.SetDataSets(CmdContext::Global().DataSets());
    CmdArgSet record;
    for (int i = 0; i < 3; ++i)
        record.column[i] = arrays[i];
    CmdArgSet* records[1] = {&record};
    static const char* const kNames[3] = {"DX", "DY", "DZ"};
    context.SetArgs(1, records, 3, kNames);
    return EvalExpression(text, &context, &result, 0);
}
