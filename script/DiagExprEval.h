// The command language as the evaluator of expressions inside diagram texts
// (rich-text arguments and label formats), with the arrays of the curve
// being drawn as the arguments X, Y and Z.
#pragma once

#include "diagram/DiagExprEvaluator.h"

class CmdDiagExprEvaluator : public DiagExprEvaluator {
public:
    bool Evaluate(const char* text, size_t length, const Arry* x, const Arry* y, const Arry* z, double& value,
                  std::string& error) override;
};

// Installs one evaluator for the program's diagrams.
void InstallDiagExprEvaluator();
