// The two entry points of the command language: running a program text for
// the command-line window, command files and EVAL, and evaluating the formula
// of a numeric field, grid cell or label. Neither ever throws.
#pragma once

#include <cstdint>
#include <string>

class CmdContext;
class CmdHost;

// Result codes of CmdRunText.
enum CmdRunResult : int32_t {
    CMD_RUN_OK = 0,
    CMD_RUN_MATH_ERROR = -1,
    CMD_RUN_ARRAY_ERROR = -2,
    CMD_RUN_OTHER_ERROR = -3,
    CMD_RUN_SYNTAX_ERROR = -4,
};

// Parses and runs a statement list. Not nested: in a session of its own over
// context (null: the global context) served by host (may be null). Nested:
// in the running session, whose program text is replaced for the call. A
// non-empty error message goes to the host (CmdHost::ReportError)
// and, when message is given, into *message.
int32_t CmdRunText(const char* text, CmdContext* context, CmdHost* host, bool nested,
                   std::string* message = nullptr);

// Evaluates a formula (white space and one '=' skipped) without host and
// without assignment. n > 0: target is an Arry that receives the number or
// the array; n <= 0: target is a double that receives the number, and n < 0
// limits the formula to the first -n bytes of text. Returns null on success,
// else the message, valid until the next call; the target is then unchanged
// unless an array copy failed half-way.
const char* EvalExpression(const char* text, CmdContext* context, void* target, int32_t n);

// Gives THIS a DataView handle of that window id.
void CmdSetThis(int32_t windowId);
