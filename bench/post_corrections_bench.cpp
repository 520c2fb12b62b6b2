// Speed of the corrections that become masters or touch up stripes, on a
// 6000 x 4000 colour frame: anti-blooming over three channels, reflex and
// scatter spreading from 1 % and 0.1 % bright pixels, the global order-4 fit
// with its master, tiles of 256 at order 2, the radial fit of order 4 (with
// its master, and the fit alone on one and on all cores) and the row and
// column stripes of a dark. Rates in megapixels per second.
#include "calib/BrightRuns.h"
#include "calib/ReflexSpread.h"
#include "imagedoc/PolyCorrection.h"
#include "base/RadialPolynomial.h"
#include "calib/FitSamples.h"
#include "calib/PolySurface.h"

#include "bench/BenchFrames.h"

#include <benchmark/benchmark.h>

#include <omp.h>

#include <cmath>
#include <random>

namespace {

// The noisy colour frame with a vignetted sky and a share of bright pixels.
Arry SkyFrame(double brightShare)
{
    Arry a = NoisyFrame(1000, 5, true);
    Arr2DIter it;
    it.Init(&a);
    std::mt19937 rng(54);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    for (uint32_t x = 0; x < kBenchW; ++x)
        for (uint32_t y = 0; y < kBenchH; ++y) {
            double* p = reinterpret_cast<double*>(it.SetPos(x, y));
            dRGB16Pixel px = dRGB16Pixel::FromElement(p);
            const double dx = (x - 3000.0) / 3000.0, dy = (y - 2000.0) / 3000.0;
            const double f = 1.0 - 0.3 * (dx * dx + dy * dy);
            for (int c = 0; c < 3; ++c)
                px.word[c] = uint16_t(px.word[c] * f);
            if (u(rng) < brightShare)
                px = dRGB16Pixel(65535, 65535, 65535);
            px.StoreTo(p);
        }
    return a;
}

void SetRate(benchmark::State& state)
{
    state.counters["MP/s"] =
        benchmark::Counter(double(kBenchW) * kBenchH / 1e6 * double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_AntiBlooming(benchmark::State& state)
{
    const Arry frame = SkyFrame(0.0005);
    AntiBloomingParams p;
    for (auto _ : state) {
        state.PauseTiming();
        Arry img;
        img.AssignCopy(frame, 0);
        state.ResumeTiming();
        for (int c : {2, 1, 0})
            benchmark::DoNotOptimize(CorrectBrightRuns(img, p, c, kBrightRunsNoMosaic, nullptr, true, nullptr));
    }
    SetRate(state);
}

void Spread(benchmark::State& state, bool scatter, int radius, double share)
{
    const Arry frame = SkyFrame(share);
    ReflexParams p = scatter ? ReflexParams::Scatter() : ReflexParams::Reflex();
    p.radius = radius;
    p.limit = 200.0;
    const bool all[3] = {true, true, true};
    for (auto _ : state) {
        ReflexSpread sp(frame, EveryPixelSetup(p, scatter, kBenchW, kBenchH, nullptr, all, -1),
                        EveryPixelKernel(p, scatter));
        RunReflexSpread(sp, nullptr);
        benchmark::DoNotOptimize(sp.Sum(0, 0, 0));
    }
    SetRate(state);
}

void BM_Reflex20OnePercent(benchmark::State& state)
{
    Spread(state, false, 20, 0.01);
}

void BM_Scatter100PerMille(benchmark::State& state)
{
    Spread(state, true, 100, 0.001);
}

void Master(benchmark::State& state, bool flat, uint32_t bits, int order, int tile)
{
    const Arry frame = SkyFrame(0.001);
    PolyMasterSetup s;
    s.flat = flat;
    s.options.checkBits = bits;
    s.options.order = order;
    s.options.tile = tile;
    s.options.limit = 200.0;
    s.sel = PolyChannelSelection(0x1C, bits);
    for (auto _ : state) {
        Arry m;
        PolyMaster out;
        out.master = &m;
        benchmark::DoNotOptimize(BuildPolyMaster(frame, s, out, nullptr));
    }
    SetRate(state);
}

void BM_GlobalOrder4Flat(benchmark::State& state)
{
    Master(state, true, PolyCorrFlags::kCombine, 4, 0);
}

void BM_Tiles256Order2Dark(benchmark::State& state)
{
    Master(state, false, PolyCorrFlags::kCombine, 2, 256);
}

void BM_RadialOrder4Flat(benchmark::State& state)
{
    Master(state, true, PolyCorrFlags::kCombine | PolyCorrFlags::kRadial, 4, 0);
}

// The radial fit alone on the samples of the whole frame, on one core
// (argument 1) and on all cores (0): the same sums either way.
void BM_RadialFitOrder4(benchmark::State& state)
{
    Arry samples;
    samples.AssignCopy(SkyFrame(0.001), 0);
    const ChannelSelection sel = PolyChannelSelection(0x1C, PolyCorrFlags::kCombine | PolyCorrFlags::kRadial);
    PrepareFitSamples(samples, 0, sel, 51200, 0);
    Arry x, y;
    SetFitAxes(x, y, kBenchW, kBenchH);
    const int threads = state.range(0) == 0 ? omp_get_num_procs() : int(state.range(0));
    omp_set_num_threads(threads);
    for (auto _ : state) {
        Arry params;
        benchmark::DoNotOptimize(FitRadialPolynomial(x, y, samples, params, 4, 51200, nullptr));
    }
    omp_set_num_threads(omp_get_num_procs());
    state.counters["threads"] = threads;
    SetRate(state);
}

void BM_StripesDark(benchmark::State& state)
{
    Master(state, false, PolyCorrFlags::kRowStripes | PolyCorrFlags::kColumnStripes, -1, 0);
}

} // namespace

BENCHMARK(BM_AntiBlooming)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_Reflex20OnePercent)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Scatter100PerMille)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_GlobalOrder4Flat)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Tiles256Order2Dark)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_RadialOrder4Flat)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_RadialFitOrder4)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_StripesDark)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();
