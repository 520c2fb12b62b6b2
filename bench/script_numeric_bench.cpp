// The numeric built-ins of the command language against the engines they
// drive, each reference measured in the same run: SORTED against std::sort
// of a copy, FFT against the array transform, IPOL against an upper_bound
// loop with the same linear interpolation into a new result (the built-in's
// value is a new array, handed on to the caller), the 2-D MEDIAN against the
// running median filter, and MEAN and MEDIAN around a baseline polynomial.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <stdexcept>
#include <vector>

#include "base/Arry.h"
#include "base/ArryFft.h"
#include "base/RunMedianFilter.h"
#include "script/CmdContext.h"
#include "script/CmdRun.h"

namespace {

// A context whose one argument offers the columns AX1, AY1 and AZ1.
struct ArgContext {
    ArgContext()
    {
        for (int k = 0; k < 3; ++k)
            record.column[k] = &columns[k];
        context.SetArgs(1, &recordPtr, 3, nullptr);
    }
    void Fill(int k, const std::vector<double>& v, std::vector<int32_t> extents = {})
    {
        if (extents.empty())
            extents.push_back(static_cast<int32_t>(v.size()));
        columns[k].InitN(ArryElemType::Double, static_cast<int>(extents.size()), extents.data());
        std::memcpy(columns[k].Data(), v.data(), v.size() * sizeof(double));
    }
    Arry columns[3];
    CmdArgSet record;
    CmdArgSet* recordPtr = &record;
    CmdContext context;
};

std::vector<double> Random(size_t n, uint32_t seed, double lo, double hi)
{
    std::mt19937_64 rng(seed);
    std::uniform_real_distribution<double> u(lo, hi);
    std::vector<double> v(n);
    for (double& x : v)
        x = u(rng);
    return v;
}

// Runs a program whose value is one element of the built-in's result, so
// that the run's copy of a whole result array is not measured.
void Eval(ArgContext& args, const char* program)
{
    double value = 0;
    const char* message = EvalExpression(program, &args.context, &value, 0);
    if (message)
        throw std::runtime_error(message);
    benchmark::DoNotOptimize(value);
}

constexpr size_t kSortCount = 10000000;

void BM_SortedBuiltin(benchmark::State& state)
{
    ArgContext args;
    args.Fill(0, Random(kSortCount, 1, -1, 1));
    for (auto _ : state)
        Eval(args, "SORTED(AX1)[0]");
}
BENCHMARK(BM_SortedBuiltin)->Unit(benchmark::kMillisecond);

void BM_StdSortOfACopy(benchmark::State& state)
{
    const std::vector<double> data = Random(kSortCount, 1, -1, 1);
    for (auto _ : state) {
        std::vector<double> copy = data;
        std::sort(copy.begin(), copy.end());
        benchmark::DoNotOptimize(copy.data());
    }
}
BENCHMARK(BM_StdSortOfACopy)->Unit(benchmark::kMillisecond);

constexpr size_t kFftCount = size_t(1) << 20;

void BM_FftBuiltin(benchmark::State& state)
{
    ArgContext args;
    args.Fill(0, Random(kFftCount, 2, -1, 1));
    args.Fill(1, Random(kFftCount, 3, -1, 1));
    args.Fill(2, std::vector<double>(kFftCount, 0.0));
    for (auto _ : state) {
        // The result goes back into AZ1 (real part) and is dropped.
        Eval(args, "FFT(AX1, AY1, AZ1)[0]");
    }
}
BENCHMARK(BM_FftBuiltin)->Unit(benchmark::kMillisecond);

void BM_FftEngine(benchmark::State& state)
{
    Arry re, im;
    const std::vector<double> r = Random(kFftCount, 2, -1, 1), i = Random(kFftCount, 3, -1, 1);
    re.Init1D(ArryElemType::Double, kFftCount);
    im.Init1D(ArryElemType::Double, kFftCount);
    std::memcpy(re.Data(), r.data(), r.size() * sizeof(double));
    std::memcpy(im.Data(), i.data(), i.size() * sizeof(double));
    Arry complex;
    complex.InitComplex(re, im, 0);
    for (auto _ : state) {
        Arry out;
        out.Init1D(ArryElemType::Complex, 1);
        FftForward(complex, out);
        benchmark::DoNotOptimize(out.Data());
    }
}
BENCHMARK(BM_FftEngine)->Unit(benchmark::kMillisecond);

constexpr size_t kTable = 1000000;
constexpr size_t kQueries = 10000000;

std::vector<double> Table()
{
    std::vector<double> x(kTable);
    for (size_t i = 0; i < kTable; ++i)
        x[i] = static_cast<double>(i) + 0.5 * static_cast<double>(i % 7) / 7.0;
    return x;
}

void BM_IpolBuiltin(benchmark::State& state)
{
    ArgContext args;
    args.Fill(0, Table());
    args.Fill(1, Random(kTable, 4, -1, 1));
    args.Fill(2, Random(kQueries, 5, -10, kTable + 10.0));
    for (auto _ : state)
        Eval(args, "IPOL(AX1, AY1, AZ1)[0]");
}
BENCHMARK(BM_IpolBuiltin)->Unit(benchmark::kMillisecond);

void BM_IpolUpperBound(benchmark::State& state)
{
    const std::vector<double> x = Table(), y = Random(kTable, 4, -1, 1), q = Random(kQueries, 5, -10, kTable + 10.0);
    for (auto _ : state) {
        // A new result each time, as the built-in makes one.
        std::vector<double> out(q.size());
        for (size_t k = 0; k < q.size(); ++k) {
            const double v = q[k];
            if (!(v > x.front())) {
                out[k] = y.front();
            } else if (!(v < x.back())) {
                out[k] = y.back();
            } else {
                const size_t j = static_cast<size_t>(std::upper_bound(x.begin(), x.end(), v) - x.begin()) - 1;
                const double u = (v - x[j]) / (x[j + 1] - x[j]);
                out[k] = (1 - u) * y[j] + u * y[j + 1];
            }
        }
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_IpolUpperBound)->Unit(benchmark::kMillisecond);

constexpr int32_t kSide = 2000;

void BM_Median2DBuiltin(benchmark::State& state)
{
    ArgContext args;
    args.Fill(0, Random(size_t(kSide) * kSide, 6, 0, 1000), {kSide, kSide});
    for (auto _ : state)
        Eval(args, "MEDIAN(AX1, 5)[0, 0]");
}
BENCHMARK(BM_Median2DBuiltin)->Unit(benchmark::kMillisecond);

void BM_Median2DEngine(benchmark::State& state)
{
    const std::vector<double> v = Random(size_t(kSide) * kSide, 6, 0, 1000);
    const int32_t extents[2] = {kSide, kSide};
    Arry data;
    data.InitN(ArryElemType::Double, 2, extents);
    std::memcpy(data.Data(), v.data(), v.size() * sizeof(double));
    for (auto _ : state) {
        Arry work;
        work.InitCopy(data, ArryElemType::Double, 0);
        RunMedianFilter filter;
        filter.Init(11, 11, work, 0);
        filter.Run(0, 0);
        benchmark::DoNotOptimize(work.Data());
    }
}
BENCHMARK(BM_Median2DEngine)->Unit(benchmark::kMillisecond);

void Baseline(benchmark::State& state, const char* program)
{
    ArgContext args;
    std::vector<double> y = Random(100000, 7, -1, 1);
    for (size_t i = 0; i < y.size(); ++i)
        y[i] += 1e-4 * static_cast<double>(i);
    args.Fill(0, y);
    for (auto _ : state)
        Eval(args, program);
}

void BM_MeanWithBaseline(benchmark::State& state)
{
    Baseline(state, "MEAN(AX1, 50, 3, 20)[0]");
}
BENCHMARK(BM_MeanWithBaseline)->Unit(benchmark::kMillisecond);

void BM_MedianWithBaseline(benchmark::State& state)
{
    Baseline(state, "MEDIAN(AX1, 50, 3, 20)[0]");
}
BENCHMARK(BM_MedianWithBaseline)->Unit(benchmark::kMillisecond);

}  // namespace
