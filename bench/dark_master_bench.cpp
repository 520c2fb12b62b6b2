// Speed of the scaled dark on a 6000 x 4000 dark: weighting against a bias
// and the hot-pixel selection, in megapixels per second.
#include "calib/DarkMaster.h"

#include "bench/BenchFrames.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kW = kBenchW, kH = kBenchH;

void Run(benchmark::State& state, double x, int32_t t)
{
    DarkMaster dark;
    dark.image = NoisyFrame(3000, 1);
    MasterFrame bias;
    bias.image = NoisyFrame(1000, 2);
    // A changed weight recomputes the scaled dark in its existing buffer.
    bool odd = false;
    for (auto _ : state) {
        odd = !odd;
        dark.ComputeScaled(odd ? x : x * 1.001, t, false, &bias);
        benchmark::DoNotOptimize(dark.scaled.Data());
    }
    state.counters["MP/s"] = benchmark::Counter(double(kW) * kH / 1e6 * state.iterations(),
                                                benchmark::Counter::kIsRate);
}

void BM_ScaledDarkWeighting(benchmark::State& state) { Run(state, 0.5, -1); }
void BM_ScaledDarkHotPixels(benchmark::State& state) { Run(state, 0.01, 327); }

BENCHMARK(BM_ScaledDarkWeighting)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ScaledDarkHotPixels)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
