// Star detection with profile fits on a 6000 x 4000 plane holding 2,000
// stars (peak SNR 15 to 300) on a noisy sky, on one core and on all cores;
// and on the same plane crossed by two satellite trails (2 and 6 px FWHM,
// 15,000 ADU), whose ridges give thousands of candidates on a line.
#include <benchmark/benchmark.h>

#include <omp.h>

#include "align/StarList.h"
#include "tests/align/StarField.h"

namespace {

struct Frame {
    explicit Frame(bool trails = false) : field(6000, 4000, 1000.0, 5.0, 2026)
    {
        std::uniform_real_distribution<double> x(20.0, 5980.0), y(20.0, 3980.0), unit(0.0, 1.0);
        const double noise = std::sqrt(1025.0);
        for (int i = 0; i < 2000; ++i)
            field.AddStar({x(field.Rng()), y(field.Rng()),
                           noise * 15.0 * std::pow(20.0, unit(field.Rng())), 2.0 + 0.5 * unit(field.Rng())});
        if (trails) {
            field.AddTrail(-20.0, 900.0, 6020.0, 3300.0, 15000.0, 2.0 / 1.66511);
            field.AddTrail(1500.0, -20.0, 4200.0, 4020.0, 15000.0, 6.0 / 1.66511);
        }
        plane = field.Render();
    }
    StarField field;
    StarPlane plane;
};

const Frame& TheFrame(bool trails)
{
    if (trails) {
        static const Frame crossed(true);
        return crossed;
    }
    static const Frame plain;
    return plain;
}

void Detect(benchmark::State& state, bool trails)
{
    const Frame& frame = TheFrame(trails);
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

void BM_DetectStars(benchmark::State& state) { Detect(state, false); }
void BM_DetectStarsTrails(benchmark::State& state) { Detect(state, true); }

} // namespace

BENCHMARK(BM_DetectStars)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DetectStarsTrails)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
