// Combining a stack with the master and estimating their brightness ratio
// on 6000 x 4000 accumulators (megapixels per second): a seeded field whose
// cells fall below, inside and above the blend zone.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <random>

#include "calib/FrameAccumulator.h"
#include "stack/StackMix.h"

namespace {

// Times mixing a stack into a master, and the ratio estimate alone, on two seeded accumulators of
// 24 million cells. Both benchmarks fill their inputs before the timed loop, so random generation
// stays out of the figures.
constexpr uint32_t kW = 6000, kH = 4000;

void Fill(FrameAccumulator& a, uint32_t seed, double gain)
{
    a.Allocate(kW, kH);
    std::mt19937 rng(seed);
    std::uniform_int_distribution<uint32_t> level(0, 60000);
    for (uint32_t y = 0; y < kH; ++y)
        for (uint32_t x = 0; x < kW; ++x) {
            uint32_t* c = a.Cell(x, y);
            // A draw of 50000 at gain 0.2 gives the cell 10000, 10011, 5000.
            const uint32_t v = static_cast<uint32_t>(level(rng) * gain);
            c[0] = v;
            c[1] = v + 11;
            c[2] = v / 2;
            // Diagonals 97 cells apart get zero here, whatever their other three values.
            c[3] = (x + y) % 97 == 0 ? 0 : 4;
        }
}

// The limits are 10240 and 51200: the master's first values, up to 60000, span both, while the
// stack's end at 12000.
const MixLimits kLimits{40 * 256, 200 * 256, 5.0};

void BM_MixAccumulators(benchmark::State& state)
{
    FrameAccumulator master;
    Fill(master, 2, 1.0);
    FrameAccumulator base;
    Fill(base, 1, 0.2);
    FrameAccumulator stack;
    stack.Allocate(kW, kH);
    for (auto _ : state) {
        state.PauseTiming();
        // Restores the unmixed stack outside the timing, or later iterations would mix an already
        // mixed one; the single copy needs contiguous cells.
        std::copy_n(base.Cell(0, 0), 4ull * kW * kH, stack.Cell(0, 0));
        state.ResumeTiming();
        MixAccumulators(stack, master, kLimits, false);
        benchmark::DoNotOptimize(stack.Cell(0, 0));
    }
    state.counters["MP/s"] = benchmark::Counter(double(kW) * kH / 1e6 * double(state.iterations()),
                                                benchmark::Counter::kIsRate);
}

void BM_EstimateMixRatio(benchmark::State& state)
{
    FrameAccumulator master;
    Fill(master, 2, 1.0);
    FrameAccumulator stack;
    // A seed unlike the master's keeps the stack from being an exact fifth of it.
    Fill(stack, 1, 0.2);
    for (auto _ : state)
        benchmark::DoNotOptimize(EstimateMixRatio(master, stack, kLimits.low, kLimits.high));
    state.counters["MP/s"] = benchmark::Counter(double(kW) * kH / 1e6 * double(state.iterations()),
                                                benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK(BM_MixAccumulators)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EstimateMixRatio)->Unit(benchmark::kMillisecond);
