// The installed expression evaluator of diagram texts.
#include "diagram/DiagExprEvaluator.h"

namespace {

DiagExprEvaluator* g_evaluator = nullptr;

}  // namespace

DiagExprEvaluator* GetDiagExprEvaluator()
{
    return g_evaluator;
}

void SetDiagExprEvaluator(DiagExprEvaluator* evaluator)
{
    g_evaluator = evaluator;
}
