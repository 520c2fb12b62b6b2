// Axis scaling, ticks, undo and texts of diagrams: the capped tick list,
// fitting the axes to a curve of a million points, undo steps with their
// snapshots, a label format per point and a rich text drawn on a surface
// that does nothing.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "base/Arry.h"
#include "diagram/Axis.h"
#include "diagram/DiagList.h"
#include "diagram/Diagram.h"
#include "diagram/DrawSurface.h"
#include "diagram/LabelFormat.h"
#include "diagram/TextPlacement.h"
#include "diagram/TickList.h"
#include "diagram/UndoHistory.h"

namespace {

class NullSurface : public DrawSurface {
public:
    void MoveTo(double, double) override {}
    void LineTo(double, double) override {}
    void Polygon(const double*, int, bool) override {}
    void SetDrawColor(uint32_t) override {}
    void SetFillColor(uint32_t) override {}
    void SetPenWidth(double) override {}
    uint32_t GetColor(int) override { return 0; }
    void SetFont(double, int, double) override {}
    void DrawText(double, double, const std::string& t) override { benchmark::DoNotOptimize(t.data()); }
    double TextWidth(const std::string& t) override { return 0.02 * static_cast<double>(t.size()); }
    double LineHeight() override { return 0.04; }
    double DigitWidth() override { return 0.02; }
    double PageAspect() override { return 1; }
};

std::unique_ptr<Arry> Ramp(uint32_t n, double start)
{
    auto a = std::make_unique<Arry>();
    a->Init1D(ArryElemType::Double, n);
    a->FillLinear(start, start + n - 1);
    return a;
}

std::unique_ptr<Diagram> MillionPointDiagram()
{
    auto d = std::make_unique<Diagram>(DT_2D);
    for (int dir = 0; dir < 2; ++dir) {
        AxisSpec s;
        s.Init(dir, 0);
        d->AddAxis(s);
    }
    d->AddCurve(Ramp(1000000, 0.5).release(), Ramp(1000000, -3).release(), nullptr, 1, true, false);
    return d;
}

void BM_MakeTicksCapped(benchmark::State& state)
{
    Axis a(nullptr);
    a.lower = 0, a.upper = 1e6, a.step = 1e-3;
    TickList list;
    for (auto _ : state) {
        a.MakeTicks(list, true);
        benchmark::DoNotOptimize(list.At(list.Count() - 1).value);
    }
}
BENCHMARK(BM_MakeTicksCapped);

void BM_MakeTicksLogNineMarks(benchmark::State& state)
{
    Axis a(nullptr);
    a.SetType(AT_Log, 1);
    a.lower = -100, a.upper = 100, a.step = 1;
    a.logSubdivision = 8;
    TickList list;
    for (auto _ : state) {
        a.MakeTicks(list, false);
        benchmark::DoNotOptimize(list.Count());
    }
}
BENCHMARK(BM_MakeTicksLogNineMarks);

void BM_FitAllAxesMillionPoints(benchmark::State& state)
{
    auto d = MillionPointDiagram();
    for (auto _ : state)
        benchmark::DoNotOptimize(d->FitAllAxes(true));
    state.SetItemsProcessed(state.iterations() * 2000000);
}
BENCHMARK(BM_FitAllAxesMillionPoints)->Unit(benchmark::kMillisecond);

void BM_UndoStepOfMillionPointDiagram(benchmark::State& state)
{
    SetUndoDepth(10);
    DiagList list;
    UndoHistory history;
    list.Insert(MillionPointDiagram().release(), true, "D");
    Diagram* d = list.GetDiagram(0);
    for (auto _ : state) {
        d->DropUndoCopy();
        d->KeepUndoCopy(true);
        d->SaveUndoCopy();   // the curve data is shared, not copied
        list.RecordUndo(d, history);
    }
    SetUndoDepth(-1);
}
BENCHMARK(BM_UndoStepOfMillionPointDiagram);

void BM_LabelFormatPerPoint(benchmark::State& state)
{
    Diagram diagram(DT_2D);
    Axis x(&diagram), y(&diagram);
    LabelFactory f(&diagram);
    f.coords[0].axis = &x;
    f.coords[1].axis = &y;
    int32_t flags = 0;
    const char* format = "(%x.2f; %Y.3^e) #%I";
    f.Prepare(flags, format);
    double v = 0;
    for (auto _ : state) {
        f.SetAxisValue(0, v);
        f.SetAxisValue(1, v * 1234.5);
        v += 0.25;
        benchmark::DoNotOptimize(f.Format(format, false).data());
    }
}
BENCHMARK(BM_LabelFormatPerPoint);

void BM_DrawRichText(benchmark::State& state)
{
    Diagram diagram(DT_2D);
    NullSurface surface;
    diagram.SetSurface(&surface);
    TextPlacement p;
    p.SetPage(0.5, 0.5);
    p.color = -1;
    p.flags = TA_Centred | (6 << TA_AlignShift);
    const char* text = "E = mc\\^2\\v, \\ga\\_0\\~ \\m+ 0.5\\nsecond line \\b bold\\b \\>(,2,0) arrow";
    for (auto _ : state)
        benchmark::DoNotOptimize(diagram.DrawRichText(text, p, false, nullptr));
}
BENCHMARK(BM_DrawRichText);

}  // namespace
