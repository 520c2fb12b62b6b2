// The diagram model on large curves: the data range a curve of a million
// points gives an axis (plain, log-scaled and widened by error bars), the
// undo copy of a diagram of twenty such curves (shared data), and a grid
// section of a 1000 x 1000 surface.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

#include "base/Arry.h"
#include "diagram/ArryValues.h"
#include "diagram/Diagram.h"

namespace {

constexpr uint32_t kPoints = 1000000;

Arry* Random(uint32_t n, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(0.001, 1000);
    std::vector<double> v(n);
    for (double& x : v)
        x = u(rng);
    auto* a = new Arry();
    VectorToArry(*a, v);
    return a;
}

std::unique_ptr<Curve> BigCurve()
{
    auto c = std::make_unique<Curve>(2);
    c->SetData(Random(kPoints, 1), Random(kPoints, 2), nullptr, true, false);
    return c;
}

void BM_DataRange(benchmark::State& state)
{
    auto c = BigCurve();
    const bool extra = state.range(0) == 2;
    if (extra) {
        c->SetExtraKind(3, EK_Relative);
        *c->ExtraValueRef(3) = 0.1;
    }
    const uint32_t log = state.range(0) == 1 ? 2u : 0u;
    double r[2];
    for (auto _ : state)
        benchmark::DoNotOptimize(c->DataRange(1, 2, r, extra, log));
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_DataRange)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_UndoCopyOfTwentyCurves(benchmark::State& state)
{
    Diagram d(DT_2D);
    for (int g = 0; g < 2; ++g)
        for (int dir = 0; dir < 2; ++dir) {
            AxisSpec s;
            s.InitDefault(dir, g);
            d.AddAxis(s);
        }
    for (int i = 0; i < 20; ++i)
        d.AddCurve(Random(kPoints / 10, 3), Random(kPoints / 10, 4), nullptr, 1, true, false);
    for (auto _ : state) {
        d.SaveUndoCopy();
        d.DropUndoCopy();
    }
}
BENCHMARK(BM_UndoCopyOfTwentyCurves)->Unit(benchmark::kMicrosecond);

void BM_GridSection(benchmark::State& state)
{
    Curve c(2);
    auto* z = new Arry();
    std::vector<double> v(1000 * 1000);
    for (size_t i = 0; i < v.size(); ++i)
        v[i] = static_cast<double>(i % 977);
    VectorToMatrix(*z, v, 1000, 1000);
    c.SetData(Random(1000, 5), Random(1000, 6), z, true, false);
    c.SetSection(-2, 0.37);
    Arry out;
    for (auto _ : state)
        benchmark::DoNotOptimize(c.GetValuesAt(out, 1, 2));
}
BENCHMARK(BM_GridSection)->Unit(benchmark::kMillisecond);

}  // namespace
