// Speed of the scaled dark on a 6000 x 4000 dark: weighting against a bias
// and the hot-pixel selection, in megapixels per second.
#include "calib/DarkMaster.h"

#include "base/Arr2DIter.h"
#include "image/dRGB16Pixel.h"

#include <benchmark/benchmark.h>

#include <random>

namespace {

constexpr int kW = 6000, kH = 4000;

Arry Frame(uint16_t base, unsigned seed)
{
    Arry a;
    const int32_t ext[2] = {kW, kH};
    a.InitN(ArryElemType::Double, 2, ext);
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> noise(0, 200);
    Arr2DIter it;
    it.Init(&a);
    do {
        const uint16_t v = static_cast<uint16_t>(base + noise(rng));
        dRGB16Pixel(v, v, v).StoreTo(reinterpret_cast<double*>(it.Ptr()));
    } while (it.StepYFirst());
    return a;
}

void Run(benchmark::State& state, double x, int32_t t)
{
    DarkMaster dark;
    dark.image = Frame(3000, 1);
    MasterFrame bias;
    bias.image = Frame(1000, 2);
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
