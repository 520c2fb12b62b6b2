// Star measurement speed: fits per second of the five-parameter Gaussian star
// profile on a 15 x 15 pixel window (100 iterations at most, tolerance 1e-8),
// as star detection runs it for every candidate star.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "base/Arry.h"
#include "base/LevenMarq2DFit.h"
#include "tests/base/FitTestData.h"

namespace {

constexpr int kSize = 15;

void BM_StarProfileFit15x15(benchmark::State& state)
{
    const double truth[5] = {1000.0, 7.3, 6.8, 1.7, 100.0};
    Arry x = FitVector(FitRamp(kSize));
    Arry y = FitVector(FitRamp(kSize));
    FitNoise noise(1);
    Arry z = FitGrid(kSize, kSize, [&](int i, int j) { return Gauss2D::Value(i, j, truth) + noise(20.0); });
    int64_t iterations = 0;
    for (auto _ : state) {
        double a[5] = {800.0, 7.0, 7.0, 2.2, 80.0};
        LevenMarq2DFit fit(a, 5, nullptr, Gauss2D::Model, nullptr, nullptr);
        fit.SetData(&x, &y, &z, nullptr);
        iterations += fit.Iterate(100, 1e-8, nullptr);
        benchmark::DoNotOptimize(a);
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["iterations_per_fit"] =
        benchmark::Counter(static_cast<double>(iterations) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_StarProfileFit15x15);

} // namespace
