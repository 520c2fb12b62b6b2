// The data-set commands against the plain computation each wraps, in the
// same run: sqrt of Y, derivative and integral of 10^7 points against plain
// loops over copies, sorting a curve of 10^7 points against std::sort of an
// index applied to X and Y, the complex FFT of D2 + iD3 (2^20 points)
// against base/'s FftForward alone, and scattered points put on a grid
// against the triangulation and rasterisation called directly.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>
#include <random>
#include <vector>

#include "base/Arry.h"
#include "base/ArryFft.h"
#include "data/DataSetStore.h"
#include "data/SetCommands.h"
#include "data/Triangulation.h"

namespace {

// Times data-set commands beside plain loops or direct library calls that do the same job. A Bench
// holds a store and the command object over it; a run fills sets from seeded random numbers,
// issues one command per round and reports points per second. The two runs of a pair draw their
// numbers from the same seeds, so they work on equal data. The integral, sort, Fourier and grid
// commands get their input refilled while the clock is paused, whereas the square root and
// derivative commands run again on the set as the last round left it.
constexpr uint32_t kPoints = 10'000'000;
constexpr uint32_t kFftPoints = 1u << 20;
constexpr uint32_t kScattered = 100'000;

// Answers a command's questions without a window. The number, count and filter questions return
// true and leave the referenced value alone, so whatever the command put there beforehand stands.
// Yes/no questions get a no, and error texts are dropped.
struct QuietHost : SetCommandHost {
    bool AskNumber(const char*, const char*, double&, double, double) override { return true; }
    bool AskCount(const char*, const char*, int32_t&, int32_t, int32_t, int) override { return true; }
    bool AskMeanFilter(const char*, SmoothingParams&, int32_t, bool) override { return true; }
    bool AskYesNo(const char*, const char*) override { return false; }
    SetAnswer AskYesNoCancel(const char*, const char*) override { return SetAnswer::No; }
    void ShowError(const char*) override {}
    void ReportSetCreationError(const char*) override {}
};

// Values lie from 1 up to but not including 2, so roots are defined and no value is zero. The same
// seed gives the same numbers again, which is how two runs come to share their data.
std::vector<double> Random(uint32_t n, uint32_t seed)
{
    std::mt19937_64 rng(seed);
    std::uniform_real_distribution<double> u(1.0, 2.0);
    std::vector<double> v(n);
    for (double& x : v)
        x = u(rng);
    return v;
}

void Fill(Arry& a, const std::vector<double>& v)
{
    // The array must have its type and length before the copy, since memcpy writes 8 bytes per
    // value straight into its storage: 80 MB for 10^7 points.
    a.Init1D(ArryElemType::Double, static_cast<uint32_t>(v.size()));
    std::memcpy(a.Data(), v.data(), 8 * v.size());
}

// A store of three sets over a quiet host.
struct Bench {
    // The body runs after all the members are built, so the three sets, 0 to 2, exist before a
    // benchmark asks for one.
    Bench() { (void)store.InsertSets(0, 3); }
    // The pointer is dereferenced unchecked, so n must be 0, 1 or 2.
    QuelmoData& S(int n) { return *store.GetSet(static_cast<uint32_t>(n)); }
    DataSetStore store;
    QuietHost host;
    SetCommandMemory memory;
    // Built from the three members above and so declared after them: members are constructed in
    // order of declaration and destroyed in reverse.
    SetCommands commands{store, host, memory};
};

void BM_SqrtYCommand(benchmark::State& state)
{
    Bench b;
    Fill(b.S(0).X, Random(kPoints, 1));
    Fill(b.S(0).Y, Random(kPoints, 2));
    for (auto _ : state) {
        b.commands.MathCommand(7333, 0);
        // Makes the compiler treat memory as read and changed here, so that stores made by the
        // command can't be dropped or moved out of the round.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_SqrtYCommand)->Unit(benchmark::kMillisecond);

void BM_SqrtPlainLoopOverCopy(benchmark::State& state)
{
    std::vector<double> y = Random(kPoints, 2);
    for (auto _ : state) {
        std::vector<double> copy(y);
        for (double& v : copy)
            v = std::sqrt(v);
        benchmark::DoNotOptimize(copy.data());
        // The result becomes the next round's input, so the roots are taken of ever flatter data:
        // 1.5 gives 1.2247, then 1.1067, tending to 1.
        y.swap(copy);
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_SqrtPlainLoopOverCopy)->Unit(benchmark::kMillisecond);

// Derivative and its inverse alternate, so the values stay bounded.
void BM_DerivativeCommand(benchmark::State& state)
{
    Bench b;
    std::vector<double> x(kPoints);
    // X runs 0, 1, 2 and so on, so neighbouring points are one apart and no slope divides by zero.
    std::iota(x.begin(), x.end(), 0.0);
    Fill(b.S(0).X, x);
    Fill(b.S(0).Y, Random(kPoints, 3));
    for (auto _ : state) {
        b.commands.DifferentiateSet(0);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_DerivativeCommand)->Unit(benchmark::kMillisecond);

void BM_DerivativePlainLoop(benchmark::State& state)
{
    std::vector<double> x(kPoints);
    std::iota(x.begin(), x.end(), 0.0);
    std::vector<double> y = Random(kPoints, 3);
    for (auto _ : state) {
        std::vector<double> d(kPoints);
        double prev = 0.0;
        for (uint32_t i = 0; i + 1 < kPoints; ++i) {
            const double s = (y[i + 1] - y[i]) / (x[i + 1] - x[i]);
            // An inner point gets the mean of the slopes to its left and right, while the first
            // has only the right one. With unit spacing, Y of 1, 2, 1.5 has slopes 1 and -0.5 and
            // gives 1, 0.25, -0.5.
            d[i] = i == 0 ? s : (prev + s) / 2;
            prev = s;
        }
        // The last point has no right neighbour and takes the last slope as it is.
        d[kPoints - 1] = prev;
        benchmark::DoNotOptimize(d.data());
        y.swap(d);
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_DerivativePlainLoop)->Unit(benchmark::kMillisecond);

void BM_IntegralCommand(benchmark::State& state)
{
    Bench b;
    std::vector<double> x(kPoints);
    std::iota(x.begin(), x.end(), 0.0);
    Fill(b.S(0).X, x);
    const std::vector<double> y = Random(kPoints, 4);
    for (auto _ : state) {
        state.PauseTiming();
        // Restores the same Y before every round, so that no round integrates the integral left by
        // the one before.
        Fill(b.S(0).Y, y);
        state.ResumeTiming();
        b.commands.IntegrateSet(0);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_IntegralCommand)->Unit(benchmark::kMillisecond);

void BM_IntegralPlainLoop(benchmark::State& state)
{
    std::vector<double> x(kPoints);
    std::iota(x.begin(), x.end(), 0.0);
    const std::vector<double> y = Random(kPoints, 4);
    for (auto _ : state) {
        // This copy is inside the timed part, and y itself stays unchanged for the next round.
        std::vector<double> in(y);
        std::vector<double> out(kPoints);
        // Running trapezoid sum starting at zero. With unit spacing, Y of 1, 2, 1.5 gives 0, 1.5,
        // 3.25. Each element needs the one before it, so the loop must go upwards.
        out[0] = 0.0;
        for (uint32_t i = 1; i < kPoints; ++i)
            out[i] = out[i - 1] + (x[i] - x[i - 1]) * (in[i - 1] + in[i]) / 2;
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_IntegralPlainLoop)->Unit(benchmark::kMillisecond);

void BM_SortByXCommand(benchmark::State& state)
{
    Bench b;
    const std::vector<double> x = Random(kPoints, 5), y = Random(kPoints, 6);
    for (auto _ : state) {
        state.PauseTiming();
        // Both columns go back to their unsorted order, since sorting data already in order would
        // measure a different case.
        Fill(b.S(0).X, x);
        Fill(b.S(0).Y, y);
        state.ResumeTiming();
        b.commands.SortSet(0, 0, true);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_SortByXCommand)->Unit(benchmark::kMillisecond);

void BM_SortIndexAndApply(benchmark::State& state)
{
    const std::vector<double> x0 = Random(kPoints, 5), y0 = Random(kPoints, 6);
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<double> x(x0), y(y0);
        state.ResumeTiming();
        std::vector<int32_t> index(kPoints);
        std::iota(index.begin(), index.end(), 0);
        // Sorts positions rather than values, so one order can serve both columns. X of 1.7, 1.2,
        // 1.5 gives the index 1, 2, 0. Points with equal X may end up in either order.
        std::sort(index.begin(), index.end(), [&](int32_t a, int32_t b) { return x[static_cast<size_t>(a)] < x[static_cast<size_t>(b)]; });
        std::vector<double> xs(kPoints), ys(kPoints);
        for (uint32_t i = 0; i < kPoints; ++i) {
            xs[i] = x[static_cast<size_t>(index[i])];
            ys[i] = y[static_cast<size_t>(index[i])];
        }
        benchmark::DoNotOptimize(xs.data());
        benchmark::DoNotOptimize(ys.data());
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_SortIndexAndApply)->Unit(benchmark::kMillisecond);

void BM_FftCommand(benchmark::State& state)
{
    Bench b;
    std::vector<double> x(kFftPoints);
    std::iota(x.begin(), x.end(), 0.0);
    const std::vector<double> re = Random(kFftPoints, 7), im = Random(kFftPoints, 8);
    for (auto _ : state) {
        state.PauseTiming();
        // Set 1 supplies the real part and set 2 the imaginary part, both over the same X. They
        // are refilled each round in case the command writes its result over them.
        Fill(b.S(1).X, x);
        Fill(b.S(1).Y, re);
        Fill(b.S(2).X, x);
        Fill(b.S(2).Y, im);
        state.ResumeTiming();
        b.commands.FourierCommand(12);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kFftPoints);
}
BENCHMARK(BM_FftCommand)->Unit(benchmark::kMillisecond);

void BM_FftForwardAlone(benchmark::State& state)
{
    Arry re, im, c;
    Fill(re, Random(kFftPoints, 7));
    Fill(im, Random(kFftPoints, 8));
    // The two parts are joined once before the loop, so this run's time leaves out that step.
    c.InitComplex(re, im, 0);
    for (auto _ : state) {
        // A new one-element spectrum each round keeps any resizing of the output within the
        // measured time.
        Arry spectrum;
        spectrum.Init1D(ArryElemType::Complex, 1);
        FftForward(c, spectrum);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kFftPoints);
}
BENCHMARK(BM_FftForwardAlone)->Unit(benchmark::kMillisecond);

// Three independent columns with fixed seeds, so both grid runs see the same points, with x and y
// between 1 and 2.
struct Scatter {
    std::vector<double> x = Random(kScattered, 9), y = Random(kScattered, 10), z = Random(kScattered, 11);
};

void BM_ListToGridCommand(benchmark::State& state)
{
    Bench b;
    const Scatter s;
    for (auto _ : state) {
        state.PauseTiming();
        Fill(b.S(0).X, s.x);
        Fill(b.S(0).Y, s.y);
        Fill(b.S(0).Z, s.z);
        // Set again with the columns each round, so the command starts from a list of points and
        // not from the grid of the round before.
        b.S(0).Set2D(false);
        state.ResumeTiming();
        b.commands.GridFromTriangulation(0, 2);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kScattered);
}
BENCHMARK(BM_ListToGridCommand)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_TriangulateAndRasterize(benchmark::State& state)
{
    const Scatter s;
    d3DSet set;
    for (auto _ : state) {
        state.PauseTiming();
        Fill(set.X, s.x);
        Fill(set.Y, s.y);
        Fill(set.Z, s.z);
        state.ResumeTiming();
        // The mesh is built and destroyed inside the round, so both count towards the time. It
        // must be made from the points before Rasterize can use it, and the columns are refilled
        // next round because Rasterize is handed the same set.
        Triangulation mesh;
        benchmark::DoNotOptimize(mesh.FromDataSet(set, 0.0, 0.0));
        mesh.Rasterize(set, 2);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kScattered);
}
BENCHMARK(BM_TriangulateAndRasterize)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
