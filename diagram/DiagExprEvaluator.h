// The hook through which expressions inside diagram texts reach the command
// language: the program installs an implementation; without one, texts are
// shown as they are.
#pragma once

#include <cstddef>
#include <string>

class Arry;

class DiagExprEvaluator {
public:
    virtual ~DiagExprEvaluator() = default;
    // Evaluates the expression text[0..length) alone (x, y, z null) or with
    // the arrays X, Y and Z of the curve being drawn. True with the value,
    // false with an error text.
    virtual bool Evaluate(const char* text, size_t length, const Arry* x, const Arry* y, const Arry* z,
                          double& value, std::string& error) = 0;
};

// The installed evaluator (null when none).
DiagExprEvaluator* GetDiagExprEvaluator();
void SetDiagExprEvaluator(DiagExprEvaluator* evaluator);
