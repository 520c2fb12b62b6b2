// Fit model speed against references measured in the same run, on one core:
// a user-defined model of 6 parameters over 10^5 points for 20 iterations
// against as many scalar evaluations of its code as the fit makes; the
// three-peak Gauss model over 10^6 points for 20 iterations against 20
// passes of its point function; its curve over 10^6 x against a plain
// std::exp loop computing the same values.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "BenchFitModels.h"
#include "base/Arry.h"
#include "base/LevenMarqFit.h"
#include "fit/FitModel.h"
#include "fit/FitModelFunctions.h"
#include "script/CmdEvaluator.h"

namespace {

constexpr int kIterations = 20;
const char kUserText[] =
    "Var p1=1, p2=0.5, p3=0.2, p4=0.9, p5=0.3, p6=0.05; y = p1*exp(-p2*x) + p3*sin(p4*x + p5) + p6";
const double* const kPeaks = kBenchPeaks;

Arry Vector(const std::vector<double>& v)
{
    Arry a;
    a.Init1D(ArryElemType::Double, static_cast<uint32_t>(v.size()));
    std::memcpy(a.Data(), v.data(), v.size() * sizeof(double));
    return a;
}

std::vector<double> Ramp(double from, double to, size_t n)
{
    std::vector<double> v(n);
    for (size_t i = 0; i < n; ++i)
        v[i] = from + (to - from) * static_cast<double>(i) / static_cast<double>(n - 1);
    return v;
}

// Model values with a little seeded noise, so that no fit ends early.
std::vector<double> Noisy(FitModel& model, const std::vector<double>& xs)
{
    Arry x = Vector(xs);
    Arry y;
    model.Evaluate(x, y);
    std::mt19937 rng(7);
    std::normal_distribution<double> noise(0.0, 0.01);
    std::vector<double> out(xs.size());
    for (size_t i = 0; i < xs.size(); ++i)
        out[i] = y.GetDouble1D(static_cast<uint32_t>(i)) + noise(rng);
    return out;
}

// --- user-defined model ---

// The language's operators and functions, as the program installs them.
void InstallLanguage()
{
    static const bool ready = [] {
        CmdInstallCoreHandlers();
        return true;
    }();
    (void)ready;
}

void BM_UserModelFit(benchmark::State& state)
{
    InstallLanguage();
    FitModel model(kUserText);
    if (!model.Function().Code().Error().empty()) {
        state.SkipWithError(model.Function().Code().Error().c_str());
        return;
    }
    const std::vector<double> xs = Ramp(0.0, 10.0, 100000);
    const std::vector<double> ys = Noisy(model, xs);
    Arry x = Vector(xs);
    Arry y = Vector(ys);
    std::vector<double> start(model.Values(), model.Values() + 6);
    for (auto _ : state) {
        std::copy(start.begin(), start.end(), model.Values());
        model.MarkRestart();
        benchmark::DoNotOptimize(model.Fit(kIterations, x, y, nullptr, 0.0));
    }
    // One evaluation and one per parameter at each point of each pass
    // (the start and one pass per iteration).
    state.counters["evaluations"] = static_cast<double>((kIterations + 1) * 7 * xs.size());
}
BENCHMARK(BM_UserModelFit)->Unit(benchmark::kMillisecond);

void BM_UserEvalScalarSameCount(benchmark::State& state)
{
    InstallLanguage();
    FitModel model(kUserText);
    UserFunctionCode& code = model.Function().Code();
    const std::vector<double> xs = Ramp(0.0, 10.0, 100000);
    for (auto _ : state) {
        double sum = 0.0;
        for (int pass = 0; pass < (kIterations + 1) * 7; ++pass) {
            for (double v : xs) {
                double x = v;
                double y = 0.0;
                code.EvalScalar(&x, &y);
                sum += y;
            }
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_UserEvalScalarSameCount)->Unit(benchmark::kMillisecond);

// --- three Gauss peaks on a baseline ---

void BM_GaussPeaksFit(benchmark::State& state)
{
    auto model = BenchPeaksModel();
    for (int i = 0; i < 12; ++i)
        model->SetFree(i, true);
    const std::vector<double> xs = Ramp(-5.0, 5.0, 1000000);
    const std::vector<double> ys = Noisy(*model, xs);
    Arry x = Vector(xs);
    Arry y = Vector(ys);
    for (auto _ : state) {
        std::copy(kPeaks, kPeaks + 12, model->Values());
        model->MarkRestart();
        benchmark::DoNotOptimize(model->Fit(kIterations, x, y, nullptr, 0.0));
    }
}
BENCHMARK(BM_GaussPeaksFit)->Unit(benchmark::kMillisecond);

void BM_GaussPeaksPointPasses(benchmark::State& state)
{
    const std::vector<double> xs = Ramp(-5.0, 5.0, 1000000);
    double dyda[12];
    for (auto _ : state) {
        double sum = 0.0;
        for (int pass = 0; pass < kIterations; ++pass) {
            for (double x : xs) {
                double y = 1.0;
                GaussPeaksPoint(x, kPeaks, &y, dyda, 12, nullptr);
                sum += y + dyda[11];
            }
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_GaussPeaksPointPasses)->Unit(benchmark::kMillisecond);

void BM_GaussPeaksCurve(benchmark::State& state)
{
    Arry x = Vector(Ramp(-5.0, 5.0, 1000000));
    Arry y;
    for (auto _ : state) {
        GaussPeaksCurve(x, y, kPeaks, 12, nullptr);
        benchmark::DoNotOptimize(y.Data());
    }
}
BENCHMARK(BM_GaussPeaksCurve)->Unit(benchmark::kMillisecond);

void BM_PlainExpLoopSameValues(benchmark::State& state)
{
    const std::vector<double> xs = Ramp(-5.0, 5.0, 1000000);
    std::vector<double> y(xs.size());
    for (auto _ : state) {
        for (size_t i = 0; i < xs.size(); ++i) {
            const double x = xs[i];
            double v = kPeaks[0] + kPeaks[1] * x + kPeaks[2] * x * x;
            for (int p = 3; p < 12; p += 3) {
                const double c = (x - kPeaks[p + 1]) / kPeaks[p + 2];
                v += kPeaks[p] * std::exp(-c * c);
            }
            y[i] = v;
        }
        benchmark::DoNotOptimize(y.data());
    }
}
BENCHMARK(BM_PlainExpLoopSameValues)->Unit(benchmark::kMillisecond);

}  // namespace
