// Evaluations per second of command-language formulas through EvalExpression:
// a typical formula field over one argument value, and an array expression
// over an argument column of 1,000,000 elements (elements per second).
#include <benchmark/benchmark.h>

#include <cstdint>

#include "base/Arry.h"
#include "script/CmdContext.h"
#include "script/CmdRun.h"

namespace {

// A context whose first argument offers one X column of n elements.
struct ArgContext {
    explicit ArgContext(uint32_t n)
    {
        column.Init1D(ArryElemType::Double, n);
        column.FillLinear(1, 2);
        record.column[0] = &column;
        context.SetArgs(1, &recordPtr, 1, nullptr);
    }
    Arry column;
    CmdArgSet record;
    CmdArgSet* recordPtr = &record;
    CmdContext context;
};

void BM_FormulaField(benchmark::State& state)
{
    ArgContext args(1);
    double value = 0;
    for (auto _ : state) {
        const char* message = EvalExpression("2*AX1+SQRT(3)", &args.context, &value, 0);
        benchmark::DoNotOptimize(message);
        benchmark::DoNotOptimize(value);
    }
    state.counters["evals/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FormulaField);

void BM_ArrayExpression(benchmark::State& state)
{
    constexpr uint32_t kElements = 1000000;
    ArgContext args(kElements);
    Arry target;
    for (auto _ : state) {
        const char* message = EvalExpression("2*AX1+SQRT(AX1)", &args.context, &target, 1);
        benchmark::DoNotOptimize(message);
    }
    state.counters["evals/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["Melem/s"] =
        benchmark::Counter(double(state.iterations()) * kElements / 1e6, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ArrayExpression)->Unit(benchmark::kMillisecond);

}  // namespace
