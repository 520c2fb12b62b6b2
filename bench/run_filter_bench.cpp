// The running median and mean on a 6000 x 4000 16-bit frame (y innermost),
// in megapixels per second, on one core and on all (argument: thread count,
// 0 = all).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#ifdef _OPENMP
#include <omp.h>
#endif

#include "base/Arr2DIter.h"
#include "base/RunMeanFilter.h"
#include "base/RunMedianFilter.h"

namespace {

// Times 5 x 5 filters over one large frame, with the thread count set at the start of each
// benchmark. The median runs on noise from Frame, which Run5x5 copies back before each pass; the
// mean runs on a constant frame without such a refresh.
constexpr uint32_t kWidth = 6000;
constexpr uint32_t kHeight = 4000;

// The fixed seed gives the same frame in each run. Zero lies 25 standard deviations below the mean
// of 1000, so the cast to 16 bits has room on both sides.
std::vector<uint16_t> Frame()
{
    std::mt19937 rng(3);
    std::normal_distribution<double> g(1000, 40);
    std::vector<uint16_t> v(size_t(kWidth) * kHeight);
    for (uint16_t& x : v)
        x = static_cast<uint16_t>(g(rng));
    return v;
}

void SetThreads(benchmark::State& state)
{
#ifdef _OPENMP
    // The setting outlasts the benchmark, so each one must set its own. Without OpenMP nothing
    // happens here and both arguments run alike.
    omp_set_num_threads(state.range(0) > 0 ? int(state.range(0)) : omp_get_num_procs());
#endif
}

template <class Filter>
void Run5x5(benchmark::State& state, Filter run)
{
    SetThreads(state);
    const std::vector<uint16_t> source = Frame();
    std::vector<uint16_t> frame = source;
    for (auto _ : state) {
        state.PauseTiming();
        // Untimed, so that each pass filters the same noise and not the result of the pass before.
        frame = source;
        state.ResumeTiming();
        Arr2DIter it;
        // Steps are in bytes: 8000 from one x to the next, 2 between neighbours in y.
        it.InitRaw(frame.data(), kWidth, kHeight, 2 * kHeight, 2);
        run(it);
        benchmark::ClobberMemory();
    }
    state.counters["MPix"] =
        benchmark::Counter(double(state.iterations()) * kWidth * kHeight / 1e6, benchmark::Counter::kIsRate);
}

void BM_Median16_5x5(benchmark::State& state)
{
    Run5x5(state, [](const Arr2DIter& it) {
        RunMedianFilter16 f;
        f.Init(5, 5, it, 0);
        f.Run(0, -1);
    });
}
BENCHMARK(BM_Median16_5x5)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Mean32_5x5(benchmark::State& state)
{
    SetThreads(state);
    std::vector<uint32_t> frame(size_t(kWidth) * kHeight, 7);
    for (auto _ : state) {
        Arr2DIter it;
        it.InitRaw(frame.data(), kWidth, kHeight, 4 * kHeight, 4);
        RunMeanFilter32 f;
        f.Init(5, 5, it, 0);
        f.Run(-1);
        benchmark::ClobberMemory();
    }
    state.counters["MPix"] =
        benchmark::Counter(double(state.iterations()) * kWidth * kHeight / 1e6, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Mean32_5x5)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
