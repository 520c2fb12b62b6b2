// Drawing large curves onto a 1920 x 1080 image through the QPainter
// surface, one core: a random walk of 10^6 points as a solid line, dashed,
// with symbols, thinned to 10,000 points, 10,000 data labels, and the peak
// memory of a walk of 10^7 points (label "peak_MiB", bench/BenchLabel.h).
#include <benchmark/benchmark.h>

#include <QImage>
#include <memory>
#include <random>

#include "base/Arry.h"
#include "bench/BenchDiagramImage.h"
#include "bench/BenchLabel.h"
#include "bench/BenchMemory.h"
#include "bench/BenchWalkDiagram.h"
#include "data/CurveLayout.h"
#include "diagram/Axis.h"
#include "plot/DiagWindow.h"
#include "diagram/Diagram.h"

namespace {

using bench_walk::WalkDiagram;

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
    d->FirstCurve()->line.pattern = 5151;
    Run(state, *d);
}
BENCHMARK(BM_MillionPointDashed)->Unit(benchmark::kMillisecond);

void BM_MillionPointSymbols(benchmark::State& state)
{
    auto d = WalkDiagram(1000000);
    d->FirstCurve()->style.symbol = 15;
    d->FirstCurve()->line.density = -30;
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
    SetFigureLabel(state, "peak_MiB", PeakMegabytes(), 1);
}
BENCHMARK(BM_TenMillionPointLinePeakMemory)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
