// Star detection with profile fits on a 6000 x 4000 plane holding 2,000
// stars (peak SNR 15 to 300) on a noisy sky, on one core and on all cores.
#include <benchmark/benchmark.h>

#include <omp.h>

#include "align/StarList.h"
#include "tests/align/StarField.h"

namespace {

struct Frame {
    Frame() : field(6000, 4000, 1000.0, 5.0, 2026)
    {
        std::uniform_real_distribution<double> x(20.0, 5980.0), y(20.0, 3980.0), unit(0.0, 1.0);
        const double noise = std::sqrt(1025.0);
        for (int i = 0; i < 2000; ++i)
            field.AddStar({x(field.Rng()), y(field.Rng()),
                           noise * 15.0 * std::pow(20.0, unit(field.Rng())), 2.0 + 0.5 * unit(field.Rng())});
        plane = field.Render();
    }
    StarField field;
    StarPlane plane;
};

const Frame& TheFrame()
{
    static const Frame frame;
    return frame;
}

void BM_DetectStars(benchmark::State& state)
{
    const Frame& frame = TheFrame();
    const int threads = state.range(0) ? static_cast<int>(state.range(0)) : omp_get_num_procs();
    const int saved = omp_get_max_threads();
    omp_set_num_threads(threads);
    StarList list;
    list.settings.maxStars = 2000;
    list.settings.threshold = 3.0;
    for (auto _ : state)
        benchmark::DoNotOptimize(list.Detect(frame.plane, false));
    omp_set_num_threads(saved);
    state.counters["stars"] = list.Count();
    state.counters["threads"] = threads;
    state.counters["Mpx/s"] = benchmark::Counter(24.0 * state.iterations(), benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK(BM_DetectStars)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
