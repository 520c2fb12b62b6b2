// Fit model speed against references measured in the same run, on one core:
// a user-defined model of 6 parameters over 10^5 points for 20 iterations
// against as many scalar evaluations of its code as the fit makes; the
// three-peak Gauss model over 10^6 points for 20 iterations against 20
// passes of its point function; its curve over 10^6 x against a plain
// std::exp loop computing the same values; one Gauss peak on a background
// over 10^4 points as the built-in model and typed as a user function.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <algorithm>
#include <chrono>
#include <random>
#include <vector>

#include "BenchFitModels.h"
#include "base/Arry.h"
#include "base/LevenMarqFit.h"
#include "fit/FitModel.h"
#include "fit/FitModelFunctions.h"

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

void BM_UserModelFit(benchmark::State& state)
{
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

// --- one Gauss peak on a background: built in and as a user function ---
//
// The same 10^4 points, start and 20 iterations (tolerance 0: no run ends
// early). Point by point the user function took 559 ms where the built-in
// model took 5.5 ms; it now runs over the whole x array per parameter step.
// The user-function benchmark reports the built-in time measured beside it
// and the ratio; "previous_ms" is the old figure.

double MillisecondsSince(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

const char kGaussUserText[] = "Var y0=0, A1=1, P1=0, B1=1; y = y0 + A1*exp(-sqr((x - P1)/B1))";
const double kGaussStart[4] = {0.4, 2.5, 0.3, 0.9};

struct GaussOnBackground {
    GaussOnBackground()
    {
        builtIn = std::make_unique<FitModel>(FindFitModel(FitModelGaussPeaks));
        builtIn->ResetToDefaults();
        builtIn->SetCount(1);
        builtIn->ResetToDefaults();
        builtIn->SetFree(0, true);  // y0, A1, P1, B1 free; m and a stay 0
        user = std::make_unique<FitModel>(kGaussUserText);
        const double truth[6] = {0.5, 0.0, 0.0, 3.0, 0.2, 1.1};
        std::copy(truth, truth + 6, builtIn->Values());
        const std::vector<double> xs = Ramp(-5.0, 5.0, 10000);
        x = Vector(xs);
        y = Vector(Noisy(*builtIn, xs));
    }
    void StartBuiltIn()
    {
        const double start[6] = {kGaussStart[0], 0.0, 0.0, kGaussStart[1], kGaussStart[2], kGaussStart[3]};
        std::copy(start, start + 6, builtIn->Values());
        builtIn->MarkRestart();
    }
    void StartUser()
    {
        std::copy(kGaussStart, kGaussStart + 4, user->Values());
        user->MarkRestart();
    }
    std::unique_ptr<FitModel> builtIn;
    std::unique_ptr<FitModel> user;
    Arry x, y;
};

void BM_GaussBackgroundBuiltInFit(benchmark::State& state)
{
    GaussOnBackground g;
    for (auto _ : state) {
        g.StartBuiltIn();
        benchmark::DoNotOptimize(g.builtIn->Fit(kIterations, g.x, g.y, nullptr, 0.0));
    }
}
BENCHMARK(BM_GaussBackgroundBuiltInFit)->Unit(benchmark::kMillisecond);

void BM_GaussBackgroundUserFit(benchmark::State& state)
{
    GaussOnBackground g;
    if (!g.user->Function().Code().Error().empty()) {
        state.SkipWithError(g.user->Function().Code().Error().c_str());
        return;
    }
    // The built-in fit beside it, best of five.
    double builtInMs = 1e300;
    for (int i = 0; i < 5; ++i) {
        g.StartBuiltIn();
        const auto t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(g.builtIn->Fit(kIterations, g.x, g.y, nullptr, 0.0));
        builtInMs = std::min(builtInMs, MillisecondsSince(t0));
    }
    double userMs = 1e300;
    for (auto _ : state) {
        g.StartUser();
        const auto t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(g.user->Fit(kIterations, g.x, g.y, nullptr, 0.0));
        userMs = std::min(userMs, MillisecondsSince(t0));
    }
    state.counters["built_in_ms"] = builtInMs;
    state.counters["user_ms"] = userMs;
    state.counters["ratio"] = userMs / builtInMs;
    state.counters["previous_ms"] = 559.0;
}
BENCHMARK(BM_GaussBackgroundUserFit)->Unit(benchmark::kMillisecond);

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
