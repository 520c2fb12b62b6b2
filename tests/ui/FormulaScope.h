// Installs the command language as the formula evaluator of the numeric
// edits for the lifetime of a scope, as the program does at start.
#pragma once

#include "script/CmdRun.h"
#include "ui/NumberText.h"

inline const char* EvalScriptFormula(const char* text, double& result)
{
    return EvalExpression(text, nullptr, &result, 0);
}

class FormulaScope {
public:
    FormulaScope() : previous_(SetFormulaEvaluator(EvalScriptFormula)) {}
    ~FormulaScope() { SetFormulaEvaluator(previous_); }
    FormulaScope(const FormulaScope&) = delete;
    FormulaScope& operator=(const FormulaScope&) = delete;

private:
    FormulaEvaluator previous_;
};
