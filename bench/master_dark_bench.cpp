// A master dark from 20 frames of 6000 x 4000: summing (plainly or with the
// bright-pixel limits), post-processing and the 16-bit result, in seconds
// per master, with the process's peak resident memory. Making the frames
// is not timed.
#include "bench/BenchMemory.h"
#include "calib/FrameAccumulator.h"
#include "calib/MasterBuild.h"
#include "calib/MasterFrame.h"

#include "base/Arr2DIter.h"
#include "base/Arry.h"
#include "image/dRGB16Pixel.h"

#include <benchmark/benchmark.h>

#include <random>

namespace {

constexpr int kW = 6000, kH = 4000, kFrames = 20;

// Overwrites every pixel of the array and allocates it only when it is empty, so one buffer can
// serve all frames. The same seed gives the same frame.
void MakeFrame(Arry& a, unsigned seed)
{
    const int32_t ext[2] = {kW, kH};
    if (a.IsEmpty())
        a.InitN(ArryElemType::Double, 2, ext);
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> noise(0, 100);
    // Both ends are included, so one pixel in 5001 on average becomes a bright one, about 4800 per
    // frame. They stand at 30000 against a background of 1000 to 1100.
    std::uniform_int_distribution<int> ray(0, 5000);
    Arr2DIter it;
    it.Init(&a);
    do {
        uint16_t v = uint16_t(1000 + noise(rng));
        if (ray(rng) == 0)
            v = 30000;
        dRGB16Pixel(v, uint16_t(v + 20), uint16_t(v + 40)).StoreTo(reinterpret_cast<double*>(it.Ptr()));
    } while (it.StepYFirst());
}

void Run(benchmark::State& state, bool limits)
{
    // Only one input frame exists at a time, so the peak memory does not include all 20.
    Arry frame;
    for (auto _ : state) {
        // Each pass sums into a new accumulator, which is declared before the build that uses it
        // and so outlives it. The order is PrepareDark, the frames, FinishDark, then Merge.
        FrameAccumulator acc;
        MasterBuild build(acc, -1);
        DarkBuildOptions o;
        // This flag is the only difference between the two benchmarks; the limits themselves are
        // filled in either way.
        o.cutBright = limits;
        o.limit[0] = o.limit[1] = o.limit[2] = 20.0;
        o.meanLimit = 15.0;
        build.PrepareDark(o);
        for (int i = 0; i < kFrames; ++i) {
            state.PauseTiming();
            MakeFrame(frame, unsigned(i + 1));
            state.ResumeTiming();
            acc.AddArray(frame);
        }
        build.FinishDark(o, nullptr);
        MasterFrame master;
        build.Merge(master, 0.0);
        benchmark::DoNotOptimize(master.image.Data());
    }
    // This is a figure for the whole process, so it also covers the input frame and the
    // generator's work, although their time is not counted.
    state.counters["peak MB"] = PeakMegabytes();
    // The rate counts input pixels: 24 megapixels times 20 frames, or 480 per master.
    state.counters["MP/s"] =
        benchmark::Counter(double(kW) * kH * kFrames / 1e6 * state.iterations(), benchmark::Counter::kIsRate);
}

void BM_MasterDark20Plain(benchmark::State& state) { Run(state, false); }
void BM_MasterDark20Limits(benchmark::State& state) { Run(state, true); }

BENCHMARK(BM_MasterDark20Plain)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_MasterDark20Limits)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace
