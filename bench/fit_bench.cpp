// Star measurement speed: fits per second of the five-parameter Gaussian star
// profile on a 15 x 15 pixel window (100 iterations at most, tolerance 1e-8),
// as star detection runs it for every candidate star.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <random>

#include "base/Arry.h"
#include "base/LevenMarq2DFit.h"

namespace {

constexpr int kSize = 15;

// z = A·exp(-((x - x0)² + (y - y0)²) / (2 s²)) + B with a = {A, x0, y0, s, B}.
void StarModel(double x, double y, const double* a, double* value, double* d, int, void*)
{
    const double dx = x - a[1];
    const double dy = y - a[2];
    const double s2 = a[3] * a[3];
    const double r2 = dx * dx + dy * dy;
    const double e = std::exp(-r2 / (2.0 * s2));
    const double ae = a[0] * e;
    *value -= ae + a[4];
    d[0] = e;
    d[1] = ae * dx / s2;
    d[2] = ae * dy / s2;
    d[3] = ae * r2 / (s2 * a[3]);
    d[4] = 1.0;
}

Arry Vector(int n)
{
    Arry v;
    v.Init1D(ArryElemType::Double, static_cast<uint32_t>(n));
    for (int i = 0; i < n; ++i)
        reinterpret_cast<double*>(v.Data())[i] = i;
    return v;
}

void BM_StarProfileFit15x15(benchmark::State& state)
{
    const double truth[5] = {1000.0, 7.3, 6.8, 1.7, 100.0};
    Arry x = Vector(kSize);
    Arry y = Vector(kSize);
    Arry z;
    const int32_t ext[2] = {kSize, kSize};
    z.InitN(ArryElemType::Double, 2, ext);
    std::mt19937 gen(1);
    double* p = reinterpret_cast<double*>(z.Data());
    for (int i = 0; i < kSize; ++i)
        for (int j = 0; j < kSize; ++j) {
            const double dx = i - truth[1], dy = j - truth[2];
            const double noise = (static_cast<double>(gen()) / 4294967296.0 - 0.5) * 40.0;
            p[i * kSize + j] =
                truth[0] * std::exp(-(dx * dx + dy * dy) / (2.0 * truth[3] * truth[3])) + truth[4] + noise;
        }
    int64_t iterations = 0;
    for (auto _ : state) {
        double a[5] = {800.0, 7.0, 7.0, 2.2, 80.0};
        LevenMarq2DFit fit(a, 5, nullptr, StarModel, nullptr, nullptr);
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
