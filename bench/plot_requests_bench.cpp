// New curves by request against the diagram model's own calls: a curve that
// refers to a data set of 10^6 points, and a curve of copied arrays against
// copying the three arrays.
#include <benchmark/benchmark.h>

#include <memory>

#include "base/Arry.h"
#include "data/QuelmoData.h"
#include "diagram/Curve.h"
#include "diagram/Diagram.h"
#include "plot/PlotRequests.h"
#include "plot/PlotWindow.h"

namespace {

// Times adding a curve to the single diagram of a page, in two pairs: a reference to a data set
// through PlotRequests against the diagram's own AddDataSetCurve, and three arrays through
// PlotRequests against plain InitCopy calls. Page supplies the window, diagram and set to all
// four. A pass that adds a curve also deletes it, so each starts with an empty diagram, and the
// deletion counts in the time.
constexpr uint32_t kPoints = 1000000;

void FillRamp(Arry& a, double step)
{
    a.Init1D(ArryElemType::Double, kPoints);
    // kPoints values span kPoints - 1 steps, so step 2 ends at 1999998.
    a.FillLinear(0, step * (kPoints - 1));
}

struct Page {
    PlotWindow window{"Plot 1"};
    // Declared after the window, the set is destroyed before it; no curve refers to it by then,
    // because each pass deletes its own.
    QuelmoData set;
    Page()
    {
        window.AddDiagram(new Diagram(DT_2D), true, nullptr, -1);
        FillRamp(set.X, 1);
        FillRamp(set.Y, 2);
        set.SetTitle("Messung 1");
    }
    Diagram& First() { return *window.diagrams.GetDiagram(0); }
};

void BM_AddCurveOfSetByRequest(benchmark::State& state)
{
    Page page;
    PlotRequests ops(page.window);
    PlotCurveSource source;
    source.fromSet = true;
    source.set = &page.set;
    source.reference = true;
    source.setIndex = 0;
    for (auto _ : state) {
        // PlotAddress counts diagrams from 1, so {1, 0} means the diagram that First() gets with
        // index 0.
        benchmark::DoNotOptimize(ops.AddCurve(PlotAddress{1, 0}, source));
        page.First().DeleteCurve(0);
    }
}
BENCHMARK(BM_AddCurveOfSetByRequest)->Unit(benchmark::kMicrosecond);

void BM_DiagramAddDataSetCurve(benchmark::State& state)
{
    Page page;
    for (auto _ : state) {
        benchmark::DoNotOptimize(page.First().AddDataSetCurve(page.set, 1, true, false));
        page.First().DeleteCurve(0);
    }
}
BENCHMARK(BM_DiagramAddDataSetCurve)->Unit(benchmark::kMicrosecond);

void BM_AddCurveOfArraysByRequest(benchmark::State& state)
{
    Page page;
    PlotRequests ops(page.window);
    Arry z;
    FillRamp(z, 3);
    PlotCurveSource source;
    // The source holds plain pointers, so the set and z must outlive the loop.
    source.x = &page.set.X;
    source.y = &page.set.Y;
    source.z = &z;
    for (auto _ : state) {
        benchmark::DoNotOptimize(ops.AddCurve(PlotAddress{1, 0}, source));
        page.First().DeleteCurve(0);
    }
}
BENCHMARK(BM_AddCurveOfArraysByRequest)->Unit(benchmark::kMillisecond);

void BM_CopyThreeArrays(benchmark::State& state)
{
    Page page;
    Arry z;
    FillRamp(z, 3);
    for (auto _ : state) {
        // Declared inside the loop, the copies are freed in each pass, as DeleteCurve ends the
        // curve in the request benchmark.
        Arry copies[3];
        copies[0].InitCopy(page.set.X, ArryElemType::Double, 0);
        copies[1].InitCopy(page.set.Y, ArryElemType::Double, 0);
        copies[2].InitCopy(z, ArryElemType::Double, 0);
        benchmark::DoNotOptimize(copies);
    }
}
BENCHMARK(BM_CopyThreeArrays)->Unit(benchmark::kMillisecond);

}  // namespace
