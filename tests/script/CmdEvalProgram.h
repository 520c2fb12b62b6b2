// Test helper: evaluates a program in a session of its own and gives back
// the value of its last statement as text, number or array values, or the
// message of the failure that ended it.
#pragma once

#include <string>
#include <vector>

#include "CmdTestData.h"
#include "base/Errors.h"
#include "script/CmdArgs.h"
#include "script/CmdEvaluator.h"
#include "script/CmdParser.h"
#include "script/CmdSession.h"
#include "script/CmdSymbolTable.h"
#include "script/CmdTokenizer.h"

struct CmdProgramValue {
    std::string error;           // empty when the program ran
    std::string text;            // a string value
    bool isString = false;
    double number = 0;           // a number value
    std::vector<double> values;  // an array value, as doubles
    std::vector<int32_t> counts; // its visible counts
    ArryElemType elemType = ArryElemType::Double;  // its element type
    std::string handle;          // the text of a data-set handle
    int32_t handleNumber = 0;    // the number of any handle
};

inline CmdProgramValue CmdEvalProgram(const char* program, CmdContext* context = nullptr, CmdHost* host = nullptr)
{
    CmdProgramValue out;
    CmdSession session(context, program);
    session.SetHost(host);
    CmdSessionScope scope(&session);
    CmdTokenizer tokenizer;
    tokenizer.SetText(program, -1);
    CmdValue result;
    try {
        CmdParser parser(tokenizer);
        const CmdNode* root = parser.ParseStatements();
        if (!root) {
            out.error = "syntax";
            return out;
        }
        CmdEvaluate(result, root);
        if (result.IsHandleKind()) {
            // Window handles ask the host for their title: only sets are shown.
            if (result.Kind() == CmdValueKind::DataSet)
                result.HandleText(out.handle);
            out.handleNumber = result.HandleNumber();
        } else if (result.IsStringKind()) {
            out.isString = true;
            out.text = CmdArgString(result);
        } else if (result.IsArrayKind()) {
            if (result.ArrayPtr() && result.ArrayPtr()->RecordCount() > 0) {
                out.values = ValuesOf(*result.ArrayPtr());
                out.elemType = result.ArrayPtr()->ElemType();
                int32_t counts[Arry::kMaxRank];
                const int rank = result.ArrayPtr()->GetCounts(counts);
                out.counts.assign(counts, counts + rank);
            }
        } else if (result.IsScalarKind()) {
            out.number = CmdArgNumber(result);
        }
    } catch (const AnyError& e) {
        out.error = e.Message();
    }
    result.Reset();
    return out;
}

// Declares a user variable holding a text.
inline void CmdSetStringVariable(const char* name, const std::string& text)
{
    const int32_t row = CmdDeclareVariable(name, CmdValueKind::NumberRef);
    CmdValue cell;
    CmdLoadVariable(cell, row, nullptr, 0);
    CmdMakeStringVar(cell, text);
}

// The text of a user variable (empty when it holds none).
inline std::string CmdStringVariable(const char* name)
{
    const CmdSections& s = CmdSymbolTable::Global().Sections();
    const int32_t row = CmdSymbolLookup(name, s.uis, s.uie);
    if (row <= 0)
        return std::string();
    const CmdValue& value = CmdSymbolTable::Global().Row(row).value;
    return value.Kind() == CmdValueKind::StringVar && value.StringBuffer() ? *value.StringBuffer() : std::string();
}
