// Throughput of the array engines on a 6000 x 4000 double image (extents
// width, height: y innermost), in megapixels per second: the addition of
// two images in place, of a column broadcast over the image, a new image
// from two, and the square root and exponential applied in place.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "base/Arry.h"

namespace {

constexpr int32_t kWidth = 6000;
constexpr int32_t kHeight = 4000;
constexpr double kPixels = double(kWidth) * kHeight;

Arry MakeImage(double from, double to)
{
    Arry a;
    int32_t ext[2] = {kWidth, kHeight};
    a.InitN(ArryElemType::Double, 2, ext);
    a.FillLinear(from, to);
    return a;
}

void SetRate(benchmark::State& state)
{
    state.counters["MPix"] =
        benchmark::Counter(double(state.iterations()) * kPixels / 1e6, benchmark::Counter::kIsRate);
}

void BM_BinaryOp_AddImage(benchmark::State& state)
{
    Arry a = MakeImage(1, 1000);
    const Arry b = MakeImage(0, 1e-6);
    for (auto _ : state) {
        a.BinaryOp(ArryOp::Add, b);
        benchmark::ClobberMemory();
    }
    SetRate(state);
}
BENCHMARK(BM_BinaryOp_AddImage)->Unit(benchmark::kMillisecond);

// One column of kHeight values added to every column.
void BM_BinaryOp_AddColumn(benchmark::State& state)
{
    Arry a = MakeImage(1, 1000);
    Arry col;
    col.Init1D(ArryElemType::Double, kHeight);
    col.FillLinear(0, 1e-6);
    for (auto _ : state) {
        a.BinaryOp(ArryOp::Add, col);
        benchmark::ClobberMemory();
    }
    SetRate(state);
}
BENCHMARK(BM_BinaryOp_AddColumn)->Unit(benchmark::kMillisecond);

// A Float image added into a Double one: the mixed-type path.
void BM_BinaryOp_AddFloatImage(benchmark::State& state)
{
    Arry a = MakeImage(1, 1000);
    Arry b;
    b.InitCopy(MakeImage(0, 1e-3), ArryElemType::Float, 0);
    for (auto _ : state) {
        a.BinaryOp(ArryOp::Add, b);
        benchmark::ClobberMemory();
    }
    SetRate(state);
}
BENCHMARK(BM_BinaryOp_AddFloatImage)->Unit(benchmark::kMillisecond);

void BM_InitBinaryOp_Add(benchmark::State& state)
{
    const Arry a = MakeImage(1, 1000);
    const Arry b = MakeImage(0, 1);
    for (auto _ : state) {
        Arry r;
        r.InitBinaryOp(ArryElemType::Double, a, b, ArryExprOp::Add);
        benchmark::DoNotOptimize(r.Data());
    }
    SetRate(state);
}
BENCHMARK(BM_InitBinaryOp_Add)->Unit(benchmark::kMillisecond);

void BM_ApplyMath(benchmark::State& state)
{
    const ArryMathFn fn = static_cast<ArryMathFn>(state.range(0));
    // Values that stay in range when the function is applied again and again.
    Arry a = MakeImage(0.5, 1.5);
    for (auto _ : state) {
        a.ApplyMath(fn);
        state.PauseTiming();
        a.FillLinear(0.5, 1.5);
        state.ResumeTiming();
    }
    SetRate(state);
}
BENCHMARK(BM_ApplyMath)
    ->ArgName("fn")
    ->Arg(int(ArryMathFn::Sqrt))
    ->Arg(int(ArryMathFn::Exp))
    ->Unit(benchmark::kMillisecond);

}  // namespace
