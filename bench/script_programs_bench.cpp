// The command language as a language for programs: a WHILE loop run from a
// command file, user functions for numbers and arrays (against a plain C++
// loop of the same formula), FORMAT with three conversions, SCAN of large
// texts, a pixel loop over a 4000 x 3000 picture, and a chain of string
// literals joined by + into a text of 1 and 4 MB.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "bench/BenchPrograms.h"
#include "base/Arry.h"
#include "script/CmdDocument.h"
#include "script/CmdEvaluator.h"
#include "script/CmdParser.h"
#include "script/CmdRun.h"
#include "script/CmdSession.h"
#include "script/CmdSymbolTable.h"
#include "script/CmdTokenizer.h"
#include "script/UserFunction.h"

namespace {

// Runs command-language programs and user functions in timed loops and reports each as a rate.
// Variables are declared and sized by separate short programs before the loop and stay there for
// the timed program, so the benchmarks that use them end with CmdClearAll. Most programs go in as
// text and are parsed again in each iteration; BM_FormatThreeConversions evaluates one finished
// tree instead, which separates evaluation from parsing. NullWindow drops output and answers no,
// so that no run waits for a user.
class NullWindow : public CmdWindowPort {
public:
    void WriteText(const std::string&) override {}
    bool AskYesNo(const std::string&, const std::string&) override { return false; }
    void FileError(const std::string&, const std::string&) override {}
};

void BM_WhileFromCommandFile(benchmark::State& state)
{
    const std::filesystem::path file = WriteWhileLoopFile("orv_bench_while_");
    NullWindow window;
    CmdDocument document(window);
    for (auto _ : state) {
        int32_t result = 0;
        document.RunFile(file.string(), true, nullptr, &result);
        benchmark::DoNotOptimize(result);
    }
    // Three statements per iteration: WHILE, two assignments.
    state.counters["statements/s"] =
        benchmark::Counter(3.0 * 100000 * state.iterations(), benchmark::Counter::kIsRate);
    // Only after the loop, since each iteration runs the file by its path.
    std::filesystem::remove(file);
    CmdClearAll();
}
BENCHMARK(BM_WhileFromCommandFile)->Unit(benchmark::kMillisecond);

const char* const kFitNames[] = {"x", "y"};
const UserFuncVarList kFitVariables = {2, 1, kFitNames};
// With these values the formula comes down to sin(x) * sin(1.1 * x), about 0.0672 at x = 0.25.
// BM_PlainLoopOfTheSameFormula repeats both formula and values by hand, so a change here must be
// made there too.
const char kTemplate[] =
    "Var ofs=0, Amplitude=1;\nVar k1=1, t1=0;\nVar k2=1.1, t2=0;\n\n"
    "y = ofs + Amplitude * sin(k1*x - t1) * sin(k2*x - t2);";

void BM_UserFunctionScalar(benchmark::State& state)
{
    UserFunction f(&kFitVariables, 30);
    // The text is set before the loop, which then times the evaluation alone.
    f.SetText(kTemplate, 0);
    double x = 0.25;
    double y = 0;
    for (auto _ : state) {
        f.Code().EvalScalar(&x, &y);
        benchmark::DoNotOptimize(y);
    }
    state.counters["evals/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_UserFunctionScalar);

constexpr uint32_t kArrayElements = 1000000;

void BM_UserFunctionArray(benchmark::State& state)
{
    UserFunction f(&kFitVariables, 30);
    f.SetText(kTemplate, 0);
    Arry xs;
    xs.Init1D(ArryElemType::Double, kArrayElements);
    xs.FillLinear(0, 10);
    Arry ys;
    ys.Init1D(ArryElemType::Double, kArrayElements);
    for (auto _ : state) {
        f.Code().EvalArray(xs, ys);
        benchmark::DoNotOptimize(ys.Data());
    }
    state.counters["elements/s"] =
        benchmark::Counter(static_cast<double>(kArrayElements) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_UserFunctionArray)->Unit(benchmark::kMillisecond);

void BM_PlainLoopOfTheSameFormula(benchmark::State& state)
{
    std::vector<double> xs(kArrayElements);
    std::vector<double> ys(kArrayElements);
    // Spreads x evenly from 0 to 10 with both ends included: the last index, 999999, gives exactly
    // 10. The factor 10.0 comes first, so the division is done in floating point.
    for (uint32_t i = 0; i < kArrayElements; ++i)
        xs[i] = 10.0 * i / (kArrayElements - 1);
    // Volatile keeps the compiler from folding the known values into the formula, where factors of
    // 1 and offsets of 0 would vanish.
    volatile double ofs = 0, amplitude = 1, k1 = 1, t1 = 0, k2 = 1.1, t2 = 0;
    for (auto _ : state) {
        // Each pass reads the volatile values once into locals; read inside the inner loop, they
        // would force a memory access per element.
        const double a = ofs, b = amplitude, c = k1, d = t1, e = k2, g = t2;
        for (uint32_t i = 0; i < kArrayElements; ++i)
            ys[i] = a + b * std::sin(c * xs[i] - d) * std::sin(e * xs[i] - g);
        benchmark::DoNotOptimize(ys.data());
    }
    state.counters["elements/s"] =
        benchmark::Counter(static_cast<double>(kArrayElements) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PlainLoopOfTheSameFormula)->Unit(benchmark::kMillisecond);

// The statement is parsed once and its tree evaluated again and again.
void BM_FormatThreeConversions(benchmark::State& state)
{
    // QF is declared by a program of its own, before the timed statement that assigns to it is
    // parsed.
    CmdRunText("VAR QF", nullptr, nullptr, false);
    const char program[] = "QF = FORMAT(\"%5.2f|%x|%s\", 3.14159, 255, \"abc\")";
    CmdSession session(nullptr, program);
    // The evaluation runs under this session. The previous one is kept and put back after the
    // loop, since this session is a local and must not stay current once the function returns.
    CmdSession* previous = CmdSession::SetCurrent(&session);
    CmdTokenizer tokenizer;
    tokenizer.SetText(program, -1);
    CmdParser parser(tokenizer);
    const CmdNode* root = parser.ParseStatements();
    // SkipWithError also keeps the loop below from running, so a null root is never evaluated.
    if (!root)
        state.SkipWithError("parse failed");
    for (auto _ : state) {
        CmdValue result;
        CmdEvaluate(result, root);
        result.ReleaseTemp();
        benchmark::DoNotOptimize(result);
    }
    state.counters["formats/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    CmdSession::SetCurrent(previous);
    CmdClearAll();
}
BENCHMARK(BM_FormatThreeConversions);

// The same with the parsing of each run: 100 statements per program text.
void BM_FormatThreeConversionsParsedEachRun(benchmark::State& state)
{
    CmdRunText("VAR QF", nullptr, nullptr, false);
    std::string program = "QF = FORMAT(\"%5.2f|%x|%s\", 3.14159, 255, \"abc\")";
    // One statement and 99 more, joined by commas, make the 100 that the rate counts per
    // iteration.
    for (int i = 0; i < 99; ++i)
        program += ", QF = FORMAT(\"%5.2f|%x|%s\", 3.14159, 255, \"abc\")";
    for (auto _ : state)
        benchmark::DoNotOptimize(CmdRunText(program.c_str(), nullptr, nullptr, false));
    state.counters["formats/s"] = benchmark::Counter(100.0 * state.iterations(), benchmark::Counter::kIsRate);
    CmdClearAll();
}
BENCHMARK(BM_FormatThreeConversionsParsedEachRun);

void BM_ScanNumbers(benchmark::State& state)
{
    const int64_t count = state.range(0);
    std::string text;
    text.reserve(static_cast<size_t>(count) * 10);
    // The numbers run from 1000000 to 9999998 and so have seven digits each; with the space that
    // is 8 bytes, or 800000 bytes for 100000 numbers. The 10 bytes reserved per number are enough.
    for (int64_t i = 0; i < count; ++i)
        text += std::to_string(1000000 + i % 8999999) + " ";
    // SCAN takes its text from a string variable.
    const int32_t row = CmdDeclareVariable("QT", CmdValueKind::NumberRef);
    CmdValue cell;
    CmdLoadVariable(cell, row, nullptr, 0);
    // Puts the text into the variable through its cell instead of a literal in a program, so the
    // parser never has to read it.
    CmdMakeStringVar(cell, text);
    CmdRunText("VAR QA", nullptr, nullptr, false);
    // One element per number, sized before the first scan.
    CmdRunText(("DIM(QA, " + std::to_string(count) + ")").c_str(), nullptr, nullptr, false);
    // One %d per number: the format repeats through a loop of 8 conversions.
    std::string scan = "SCAN(QT, \"";
    // Adds 3 bytes of format per number, so the program for 10000000 numbers is about 30 MB long.
    // It is parsed in each iteration and is part of the time, but the rate counts only the scanned
    // text.
    for (int64_t i = 0; i < count; ++i)
        scan += "%d ";
    scan += "\", QA)";
    for (auto _ : state)
        benchmark::DoNotOptimize(CmdRunText(scan.c_str(), nullptr, nullptr, false));
    state.counters["bytes/s"] =
        benchmark::Counter(static_cast<double>(text.size()) * state.iterations(), benchmark::Counter::kIsRate);
    CmdClearAll();
}
BENCHMARK(BM_ScanNumbers)->Arg(100000)->Arg(1000000)->Arg(10000000)->Unit(benchmark::kMillisecond);

// QS = "abcdefgh" + "abcdefgh" + ... until the text holds state.range(0)
// bytes: parsed and run once per iteration, as a command file does it.
void BM_StringPlusChain(benchmark::State& state)
{
    const int64_t bytes = state.range(0);
    CmdRunText("VAR QS", nullptr, nullptr, false);
    std::string program = "QS = \"abcdefgh\"";
    // Each further literal adds 13 characters of program for 8 bytes of result, so twice the
    // result's size is enough: 1 MB of result takes 1703938 characters.
    program.reserve(static_cast<size_t>(bytes) * 2);
    // Starts at 8 for the literal already there. For 1 << 20 bytes it appends 131071 more, 131072
    // in all; a size that isn't a multiple of 8 would be rounded up.
    for (int64_t n = 8; n < bytes; n += 8)
        program += " + \"abcdefgh\"";
    for (auto _ : state)
        benchmark::DoNotOptimize(CmdRunText(program.c_str(), nullptr, nullptr, false));
    state.counters["bytes/s"] =
        benchmark::Counter(static_cast<double>(bytes) * state.iterations(), benchmark::Counter::kIsRate);
    CmdClearAll();
}
// One iteration per size, so each rate rests on a single run.
BENCHMARK(BM_StringPlusChain)->Arg(1 << 20)->Arg(4 << 20)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_PixelLoopFromDocument(benchmark::State& state)
{
    NullWindow window;
    CmdDocument document(window);
    CmdRunText("VAR QP, QV, QC", nullptr, nullptr, false);
    CmdRunText("DIM(QP, 4000, 3000)", nullptr, nullptr, false);
    for (auto _ : state)
        benchmark::DoNotOptimize(document.RunText("QP.FORRGB(QV, QC) {\nQV += 1\n}", true));
    // The picture has 4000 * 3000 = 12 million pixels, and each counts once for each of three
    // channels: 36 million per iteration.
    state.counters["Mpx/s/channel"] =
        benchmark::Counter(12.0 * 3 * state.iterations(), benchmark::Counter::kIsRate);
    CmdClearAll();
}
BENCHMARK(BM_PixelLoopFromDocument)->Unit(benchmark::kMillisecond);

}  // namespace
