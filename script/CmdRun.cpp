// Running program texts and evaluating formulas: sessions made current and
// restored, parse errors as syntax messages with an excerpt, exceptions turned
// into result codes and messages, the EVAL built-in and THIS.
#include "script/CmdRun.h"

#include <cstring>

#include "base/Arry.h"
#include "base/Errors.h"
#include "script/CmdArgs.h"
#include "script/CmdBuiltins.h"
#include "script/CmdContext.h"
#include "script/CmdEvaluator.h"
#include "script/CmdParser.h"
#include "script/CmdHost.h"
#include "script/CmdSession.h"
#include "script/CmdSymbolTable.h"
#include "script/CmdTokenizer.h"

namespace {

const char kException[] = "Ausnahmefehler";

// Evaluates a whole program in the running session; the code and message of
// the first failure.
int32_t RunInSession(const char* text, std::string& message)
{
    CmdTokenizer tokenizer;
    tokenizer.SetText(text, -1);
    CmdValue result;
    try {
        CmdParser parser(tokenizer);
        const CmdNode* root = parser.ParseStatements();
        if (!root) {
            tokenizer.ErrorText(message, text);
            return CMD_RUN_SYNTAX_ERROR;
        }
        CmdEvaluate(result, root);
        // The program's own value is not wanted.
        result.ReleaseTemp();
        result.Reset();
        return CMD_RUN_OK;
    } catch (const MathError& e) {
        message = e.Message();
        return CMD_RUN_MATH_ERROR;
    } catch (const ArryError& e) {
        message = e.Message();
        return CMD_RUN_ARRAY_ERROR;
    } catch (const AnyError& e) {
        message = e.Message();
        return CMD_RUN_OTHER_ERROR;
    } catch (...) {
        message = kException;
        return CMD_RUN_OTHER_ERROR;
    }
}

void ReportError(CmdHost* host, const std::string& message)
{
    if (!host || message.empty())
        return;
    try {
        host->ReportError(message.c_str());
    } catch (...) {
        // The report is the last thing a failed run does; a host that fails
        // to show it changes nothing about the result.
    }
}

// Writes the formula's value into the target; the message, or null.
const char* StoreResult(CmdValue& value, void* target, int32_t n)
{
    static const char kArrayTarget[] = "Hier wird ein Feld geeigneter Größe oder ein Zahlenwert erwartet!";
    if (n <= 0) {
        const double* x = CmdArgNumberAddress(value);
        // A one-element array of another element type has no double to
        // point at, but it is a number all the same.
        const bool single = !x && value.IsInitArray() && value.ArrayPtr()->GetElemCount() == 1;
        if (!x && !single)
            return "Das Ergebnis ist kein skalarer Zahlenwert!";
        *static_cast<double*>(target) = x ? *x : CmdArgNumber(value);
        return nullptr;
    }
    Arry& array = *static_cast<Arry*>(target);
    if (value.IsScalarKind()) {
        const double* x = value.NumberAddress();
        if (!x)
            return kArrayTarget;
        if (array.RecordCount() == 0)
            array.Init1D(ArryElemType::Double, 1);
        alignas(double) uint8_t element[16] = {};
        ArryElem::Convert(x, ArryElemType::Double, element, array.ElemType());
        array.ScalarOp(ArryOp::Assign, element, nullptr);
        return nullptr;
    }
    if (!value.IsInitArray())
        return kArrayTarget;
    try {
        if (array.RecordCount() > 0)
            array.CopyValues(*value.ArrayPtr());
        else
            array.Assign(*value.ArrayPtr(), 0);
    } catch (...) {
        return kArrayTarget;
    }
    return nullptr;
}

}  // namespace

int32_t CmdRunText(const char* text, CmdContext* context, CmdHost* host, bool nested, std::string* message)
{
    if (!text)
        text = "";
    std::string error;
    int32_t code = CMD_RUN_OTHER_ERROR;
    CmdSession* running = CmdSession::Current();
    if (nested && running) {
        const char* previous = running->SetText(text);
        code = RunInSession(text, error);
        running->SetText(previous);
    } else {
        try {
            CmdSession session(context ? context : &CmdContext::Global(), text);
            session.SetHost(host);
            CmdSessionScope scope(&session);
            code = RunInSession(text, error);
        } catch (...) {
            error = kException;
            code = CMD_RUN_OTHER_ERROR;
        }
    }
    ReportError(host, error);
    if (message)
        *message = error;
    return code;
}

const char* EvalExpression(const char* text, CmdContext* context, void* target, int32_t n)
{
    static std::string message;
    if (!text || !target)
        return kException;
    int32_t skip = 0;
    while (text[skip] == ' ' || text[skip] == '\t' || text[skip] == '\r' || text[skip] == '\n')
        ++skip;
    if (text[skip] == '=')
        ++skip;
    const char* formula = text + skip;
    // A limited formula is a copy, so the tokenizer never reads past it.
    std::string limited;
    if (n < 0) {
        const int32_t length = static_cast<int32_t>(std::strlen(text));
        const int32_t end = -n < length ? -n : length;
        limited.assign(formula, end > skip ? static_cast<size_t>(end - skip) : 0u);
        formula = limited.c_str();
    }
    try {
        CmdSession session(context ? context : &CmdContext::Global(), n < 0 ? nullptr : formula);
        CmdSessionScope scope(&session);
        CmdTokenizer tokenizer;
        tokenizer.SetText(formula, -1);
        CmdParser parser(tokenizer);
        const CmdNode* root = parser.ParseFormula();
        if (!root) {
            tokenizer.ErrorText(message, formula);
            return message.c_str();
        }
        CmdValue value;
        CmdEvaluate(value, root);
        const char* failure = StoreResult(value, target, n);
        if (!failure)
            return nullptr;
        message = failure;
    } catch (const AnyError& e) {
        message = e.Message();
    } catch (...) {
        message = kException;
    }
    return message.c_str();
}

void CmdSetThis(int32_t windowId)
{
    const CmdSections& s = CmdSymbolTable::Global().Sections();
    const int32_t row = CmdSymbolLookup("THIS", s.scs, s.sce);
    if (row)
        CmdSymbolTable::Global().Row(row).value.SetHandle(CmdValueKind::DataView, windowId);
}

namespace {

// EVAL(text): runs the text nested, without reporting to the host; the
// result is the run's code.
void EvalBuiltin(CmdValue& result, int32_t, CmdValue* args, int32_t count)
{
    CmdFailTooFew(count < 1);
    const std::string text = CmdArgString(args[0]);
    CmdSession* running = CmdSession::Current();
    const int32_t code = CmdRunText(text.c_str(), running ? running->Context() : nullptr, nullptr, true);
    result.SetNumber(code);
}

constexpr CmdRowSpec kRunRows[] = {
    {"EVAL", 1, 1, EvalBuiltin,
     {"text",
      "runs the text as a program; its result code (0 when it ran)",
      "VAR A; PRINT(EVAL(\"A = 6 * 7\")); PRINT(FORMAT(\" %g\", A))",
      "0 42"}},
};

}  // namespace

CmdRowList CmdRunRows()
{
    return kRunRows;
}
