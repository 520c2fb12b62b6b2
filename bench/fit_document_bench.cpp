// The fit window's model evaluation against its reference in the same run:
// the model and difference curves of a three-peak Gauss model for 10^6 data
// points on a 200-point grid (the difference read at the data's abscissae)
// against the model's curve function over the same 10^6 x values.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "BenchFitModels.h"
#include "base/Arry.h"
#include "fit/FitArrays.h"
#include "fit/FitDocument.h"
#include "fit/FitModel.h"
#include "tests/fit/fuzz/FitDocumentFuzz.h"

namespace {

constexpr size_t kPoints = 1000000;

std::vector<double> Abscissae()
{
    std::vector<double> x(kPoints);
    for (size_t i = 0; i < kPoints; ++i)
        x[i] = -3.0 + 7.0 * static_cast<double>(i) / static_cast<double>(kPoints - 1);
    return x;
}

void BM_EvaluateModelWithDifference(benchmark::State& state)
{
    fitdoc_fuzz::QuietView view;
    fitdoc_fuzz::YesQuestions questions;
    FitDocument doc(view, questions, -1);
    const std::vector<double> xs = Abscissae();
    std::vector<double> ys(kPoints);
    for (size_t i = 0; i < kPoints; ++i)
        ys[i] = std::sin(xs[i]);
    Arry x = FitArrayOf(xs);
    Arry y = FitArrayOf(ys);
    doc.TakeData(x, y, 4);
    doc.SetModel(BenchPeaksModel());
    doc.BuildSimulationGrid(200);
    for (auto _ : state) {
        const bool ok = doc.EvaluateModel(true);
        benchmark::DoNotOptimize(ok);
        benchmark::DoNotOptimize(doc.Curves().diffY.Data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kPoints));
}
BENCHMARK(BM_EvaluateModelWithDifference)->Unit(benchmark::kMillisecond);

void BM_ModelCurveFunction(benchmark::State& state)
{
    auto model = BenchPeaksModel();
    Arry x = FitArrayOf(Abscissae());
    Arry y;
    for (auto _ : state) {
        model->Evaluate(x, y);
        benchmark::DoNotOptimize(y.Data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kPoints));
}
BENCHMARK(BM_ModelCurveFunction)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
