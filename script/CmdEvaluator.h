// The evaluator of the command language: walks a parse tree and computes the
// value of each node by calling the handler of its symbol row with the
// argument cells, in the order and with the short-circuit rules of the
// language. Everything a run creates belongs to the running session.
#pragma once

#include <cstdint>

class CmdValue;
struct CmdNode;

// Deepest nesting of nodes the evaluator walks; a deeper tree (a chain of
// thousands of operators) ends the run with "Unbekannter Ausdruck" instead
// of exhausting the stack.
constexpr int kCmdMaxEvalDepth = 2000;

// Evaluates node into result. Handlers throw; the exception leaves with the
// argument cells reset.
void CmdEvaluate(CmdValue& result, const CmdNode* node);
