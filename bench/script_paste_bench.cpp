// PASTE of a 10 MB text table into an array variable: the program's PASTE
// built-in with a client that hands over the clipboard's text, so the time is
// the reading of the numbers and the shaping of the array.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "script/CmdBuiltins.h"
#include "script/CmdEvaluator.h"
#include "script/CmdImageRecords.h"
#include "script/CmdParser.h"
#include "script/CmdHost.h"
#include "script/CmdSession.h"
#include "script/CmdSymbolTable.h"
#include "script/CmdTokenizer.h"
#include "script/ClientPort.h"

namespace {

// Lines of eight numbers with a decimal comma, tab-separated, until the text
// holds about 10 MB.
std::string TextTable()
{
    std::string text;
    text.reserve(10'100'000);
    char number[32];
    for (long line = 0; text.size() < 10'000'000; ++line) {
        for (int column = 0; column < 8; ++column) {
            std::snprintf(number, sizeof number, "%s%ld,%03d", column ? "\t" : "", line * 8 + column, column * 125);
            text += number;
        }
        text += "\r\n";
    }
    return text;
}

// A host whose client's clipboard holds the text.
class TextHost : public CmdHost, public ClientPort {
public:
    explicit TextHost(const std::string& t) : text(t) {}
    const std::string& text;

    CmdPorts Ports() override
    {
        CmdPorts ports;
        ports.client = this;
        return ports;
    }
    int32_t PasteFromClipboard(int32_t, std::string& pasted, std::unique_ptr<Arry>&) override
    {
        pasted = text;
        return CMD_PASTE_TEXT;
    }
};

double RunProgram(const char* program, CmdHost& host)
{
    CmdSession session(nullptr, program);
    session.SetHost(&host);
    CmdSessionScope scope(&session);
    CmdTokenizer tokenizer;
    tokenizer.SetText(program, -1);
    CmdParser parser(tokenizer);
    CmdValue result;
    CmdEvaluate(result, parser.ParseStatements());
    return result.Number();
}

void BM_PasteTextTable(benchmark::State& state)
{
    const std::string text = TextTable();
    TextHost host(text);
    RunProgram("VAR PA", host);
    for (auto _ : state) {
        const double answer = RunProgram("PASTE(PA)", host);
        if (answer != double(CMD_PASTE_TEXT))
            state.SkipWithError("PASTE failed");
    }
    state.counters["MB/s"] = benchmark::Counter(double(state.iterations()) * double(text.size()) / 1e6,
                                                benchmark::Counter::kIsRate);
    CmdClearAll();
}
BENCHMARK(BM_PasteTextTable)->Unit(benchmark::kMillisecond);

}  // namespace
