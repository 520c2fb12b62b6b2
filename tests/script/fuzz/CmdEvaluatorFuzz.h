// One fuzz input for the command-language evaluator: the bytes are run as a
// program and evaluated as a formula over a context with two data sets and
// argument columns; every run must end with a known result code, leave no
// session running, and its declarations are cleared again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "CmdTokenizerFuzz.h"
#include "base/Arry.h"
#include "script/CmdContext.h"
#include "script/CmdParser.h"
#include "script/CmdRun.h"
#include "script/CmdSymbolTable.h"

// Two small data sets (a curve and a 3 x 4 matrix) and one argument record.
class CmdFuzzData : public CmdDataSetList {
public:
    CmdFuzzData()
    {
        for (int k = 0; k < 6; ++k) {
            const int32_t n = k == 5 ? 3 : 4;
            columns_[k].Init1D(k == 1 ? ArryElemType::Int : ArryElemType::Double, static_cast<uint32_t>(n));
            columns_[k].FillLinear(-1.5, 2.5);
        }
        const int32_t matrix[2] = {3, 4};
        columns_[5].InitN(ArryElemType::Double, 2, matrix);
        columns_[5].FillLinear(0, 11);
        columns_[3].Init1D(ArryElemType::Double, 3);
        columns_[3].FillLinear(1, 3);
        args_[0].Init1D(ArryElemType::Double, 3);
        args_[0].FillLinear(1, 3);
        args_[1].Init1D(ArryElemType::Float, 3);
        args_[1].FillLinear(-2, 0);
        record_.column[0] = &args_[0];
        record_.column[1] = &args_[1];
        context_.SetDataSets(this);
        context_.SetArgs(1, &recordPtr_, 2, nullptr);
    }
    int32_t Count() const override { return 2; }
    Arry* Column(int32_t set, int axis) const override { return const_cast<Arry*>(&columns_[set * 3 + axis]); }
    void SetChangedMark(int32_t, bool) override {}
    CmdContext* Context() { return &context_; }

private:
    Arry columns_[6];
    Arry args_[2];
    CmdArgSet record_;
    CmdArgSet* recordPtr_ = &record_;
    CmdContext context_;
};

// Inputs that parsed and were evaluated (to a value or a run-time error).
inline int64_t g_cmdFuzzEvaluated = 0;

// Where the parse of text fails (its length when it parses).
inline size_t CmdFuzzParsedPrefix(const std::string& text)
{
    CmdSession session(nullptr, text.c_str());
    CmdSessionScope scope(&session);
    CmdTokenizer t;
    t.SetText(text.c_str(), -1);
    CmdParser parser(t);
    const bool parsed = parser.ParseStatements() != nullptr;
    CmdClearAll();
    return parsed ? text.size() : static_cast<size_t>(t.TokenStart());
}

inline void CmdFuzzRun(const std::string& text);

inline void CmdFuzzEvaluator(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    CmdFuzzRun(text);
    // The part before a syntax error is run as well, so broken inputs still
    // reach the evaluator.
    const size_t prefix = CmdFuzzParsedPrefix(text);
    if (prefix > 0 && prefix < text.size())
        CmdFuzzRun(text.substr(0, prefix));
}

inline void CmdFuzzRun(const std::string& text)
{
    static CmdFuzzData fuzzData;
    std::string message;
    const int32_t code = CmdRunText(text.c_str(), fuzzData.Context(), nullptr, false, &message);
    CmdFuzzCheck(code >= -4 && code <= 0);
    CmdFuzzCheck((code == 0) == message.empty());
    CmdFuzzCheck(CmdSession::Current() == nullptr);
    g_cmdFuzzEvaluated += code != CMD_RUN_SYNTAX_ERROR;
    double value = 0;
    EvalExpression(text.c_str(), fuzzData.Context(), &value, 0);
    Arry target;
    EvalExpression(text.c_str(), fuzzData.Context(), &target, 1);
    CmdFuzzCheck(CmdSession::Current() == nullptr);
    CmdClearAll();
}
