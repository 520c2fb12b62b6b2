// Drawing large curves onto a 1920 x 1080 image through the QPainter
// surface, one core: a random walk of 10^6 points as a solid line, dashed,
// with symbols, thinned to 10,000 points, 10,000 data labels, and the peak
// memory of a walk of 10^7 points (counter "peak_MiB").
#include <benchmark/benchmark.h>

#include <QImage>
#include <memory>
#include <random>
#include <sys/resource.h>

#include "base/Arry.h"
#include "bench/BenchDiagramImage.h"
#include "data/CurveLayout.h"
#include "diagram/Axis.h"
#include "diagram/DiagWindow.h"
#include "diagram/Diagram.h"

namespace {

std::unique_ptr<Arry> Walk(uint32_t n, bool xs)
{
    auto a = std::make_unique<Arry>();
    a->Init1D(ArryElemType::Double, n);
    std::mt19937_64 rng(42);
    std::normal_distribution<double> step(0, 1);
    double v = 0;
    for (uint32_t i = 0; i < n; ++i) {
        v = xs ? i : v + step(rng);
        *reinterpret_cast<double*>(a->Elem1D(i)) = v;
    }
    return a;
}

// A 2D diagram of one random walk with its axes fitted.
std::unique_ptr<Diagram> WalkDiagram(uint32_t n)
{
    auto d = std::make_unique<Diagram>(DT_2D);
    for (int dir = 0; dir < 2; ++dir) {
        AxisSpec s;
        s.Init(dir, 0);
        d->AddAxis(s);
    }
    Curve* c = d->AddCurve(Walk(n, true).release(), Walk(n, false).release(), nullptr, 1, true, false);
    c->linePattern = 0;
    d->FitAllAxes(true);
    return d;
}

void Run(benchmark::State& state, Diagram& d)
{
    BenchPaintLoop(state, d);
    state.SetItemsProcessed(state.iterations() * d.FirstCurve()->PointCount());
}

void BM_MillionPointLine(benchmark::State& state)
{
    auto d = WalkDiagram(1000000);
    Run(state, *d);
}
BENCHMARK(BM_MillionPointLine)->Unit(benchmark::kMillisecond);

void BM_MillionPointDashed(benchmark::State& state)
{
    auto d = WalkDiagram(1000000);
    d->FirstCurve()->linePattern = 5151;
    Run(state, *d);
}
BENCHMARK(BM_MillionPointDashed)->Unit(benchmark::kMillisecond);

void BM_MillionPointSymbols(benchmark::State& state)
{
    auto d = WalkDiagram(1000000);
    d->FirstCurve()->symbol = 15;
    d->FirstCurve()->lineDensity = -30;
    Run(state, *d);
}
BENCHMARK(BM_MillionPointSymbols)->Unit(benchmark::kMillisecond);

void BM_MillionPointsThinnedTo10000(benchmark::State& state)
{
    auto d = WalkDiagram(1000000);
    d->s.maxPoints = 10000;
    Run(state, *d);
}
BENCHMARK(BM_MillionPointsThinnedTo10000)->Unit(benchmark::kMillisecond);

void BM_TenThousandDataLabels(benchmark::State& state)
{
    auto d = WalkDiagram(10000);
    DataLabelParams p;
    p.interval = 1;
    p.SetFormat("%y.1f");
    d->FirstCurve()->SetDataLabelParams(p);
    Run(state, *d);
}
BENCHMARK(BM_TenThousandDataLabels)->Unit(benchmark::kMillisecond);

void BM_TenMillionPointLinePeakMemory(benchmark::State& state)
{
    auto d = WalkDiagram(10000000);
    Run(state, *d);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_MiB"] = static_cast<double>(usage.ru_maxrss) / 1024;
}
BENCHMARK(BM_TenMillionPointLinePeakMemory)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
