// The program's complex FFT of 2^20 points against an FFTW_ESTIMATE plan of
// the same size (linked here only, as a yardstick), in transforms per second.
#include <benchmark/benchmark.h>

#include <fftw3.h>

#include <cstdint>
#include <random>
#include <vector>

#include "base/Fft.h"

namespace {

// Times two in-place transforms of the same seeded Gaussian noise, so both start from identical
// input on every run. Signal, planning and buffer filling stay outside the timed loops. Each pass
// transforms the output of the pass before, since the data is not reloaded.
constexpr uint32_t kPoints = 1u << 20;

std::vector<double> Signal()
{
    std::mt19937 rng(1);
    std::normal_distribution<double> g;
    // Real and imaginary parts alternate, so 2^20 complex points need 2^21 doubles.
    std::vector<double> v(2 * size_t(kPoints));
    for (double& x : v)
        x = g(rng);
    return v;
}

void BM_FftRadix2_1M(benchmark::State& state)
{
    std::vector<double> data = Signal();
    for (auto _ : state) {
        FftRadix2(data.data(), kPoints, 1);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_FftRadix2_1M)->Unit(benchmark::kMillisecond);

void BM_FftwEstimate_1M(benchmark::State& state)
{
    std::vector<double> data = Signal();
    fftw_complex* buf = fftw_alloc_complex(kPoints);
    fftw_plan plan = fftw_plan_dft_1d(kPoints, buf, buf, FFTW_BACKWARD, FFTW_ESTIMATE);
    // Filled after planning, an order that also suits planner flags which overwrite the arrays.
    for (uint32_t i = 0; i < kPoints; ++i) {
        buf[i][0] = data[2 * i];
        buf[i][1] = data[2 * i + 1];
    }
    for (auto _ : state) {
        fftw_execute(plan);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
    fftw_destroy_plan(plan);
    fftw_free(buf);
}
BENCHMARK(BM_FftwEstimate_1M)->Unit(benchmark::kMillisecond);

}  // namespace
