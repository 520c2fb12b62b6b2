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
#include "plot/DiagWindow.h"
#include "diagram/Diagram.h"
#include "diagram/DiagramPainter.h"
#include "diagram/DrawSurface.h"
#include "diagram/LabelFormat.h"
#include "diagram/TextPlacement.h"
#include "diagram/TickList.h"
#include "diagram/UndoHistory.h"

namespace {

// Times diagram work in isolation from any real output device. Each benchmark builds its input
// before the timed loop, so only the repeated calls are measured. The axis fit and the undo step
// share one input, a diagram holding a single curve of two linear arrays; the other cases use bare
// axes or an empty diagram. For the text case a do-nothing surface ignores all drawing but still
// answers font and width queries from the last font height it was given, so text layout has
// consistent numbers to work with.
class NullSurface : public DrawSurface {
public:
    SurfaceKind Kind() const override { return SurfaceKind::Image; }
    SurfaceMetrics Metrics() const override { return {}; }
    void SetPen(uint32_t, int32_t, bool) override {}
    void SetBrush(uint32_t) override {}
    void SetFont(const SurfaceFont& f) override { height_ = f.height; }
    bool GetFontMetrics(SurfaceFontMetrics& out) override
    {
        // Integer division throughout: height 20 gives 25, 20, 5, 5, 0, and the initial height 5
        // gives 6, 5, 1, 1, 0.
        out = {height_ + height_ / 4, height_, height_ / 4, height_ / 4, 0};
        return true;
    }
    bool GetTextWidth(const std::string& t, int32_t& w) override
    {
        // Half the font height per byte, multiplied before dividing: 3 bytes at height 5 give 15 /
        // 2 = 7.
        w = static_cast<int32_t>(t.size()) * height_ / 2;
        return true;
    }
    void MoveTo(int32_t, int32_t) override {}
    void LineTo(int32_t, int32_t) override {}
    void Polyline(const DevPoint*, int) override {}
    void Polygon(const DevPoint*, int, bool) override {}
    void Ellipse(int32_t, int32_t, int32_t, int32_t) override {}
    void Arc(int32_t, int32_t, int32_t, int32_t, DevPoint, DevPoint) override {}
    void FillRect(int32_t, int32_t, int32_t, int32_t) override {}
    int32_t Text(int32_t, int32_t, const std::string& t, uint32_t) override
    {
        benchmark::DoNotOptimize(t.data());
        // Must stay the same formula as GetTextWidth, so that the drawn advance agrees with the
        // measured one.
        return static_cast<int32_t>(t.size()) * height_ / 2;
    }
    void SetClip(int32_t, int32_t, int32_t, int32_t) override {}
    void Save() override {}
    void Restore() override {}
    void XorRect(int32_t, int32_t, int32_t, int32_t) override {}

private:
    int32_t height_ = 5;
};

std::unique_ptr<Arry> Ramp(uint32_t n, double start)
{
    auto a = std::make_unique<Arry>();
    a->Init1D(ArryElemType::Double, n);
    // The sum is done in double, so n cannot wrap: start 0.5 with a million elements gives
    // 999999.5.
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
    // release() gives up both arrays, so nothing in this function frees them afterwards.
    d->AddCurve(Ramp(1000000, 0.5).release(), Ramp(1000000, -3).release(), nullptr, 1, true, false);
    return d;
}

void BM_MakeTicksCapped(benchmark::State& state)
{
    Axis a(nullptr);
    // The range holds 1e6 / 1e-3 = 1e9 steps, which is what drives the list to its cap.
    a.scale.lower = 0, a.scale.upper = 1e6, a.scale.step = 1e-3;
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
    a.scale.lower = -100, a.scale.upper = 100, a.scale.step = 1;
    a.scale.logSubdivision = 8;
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
    // Each pass counts a million x values and a million y values.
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
        // Last pass's copy is dropped first, so that each pass goes through the whole sequence
        // again.
        d->DropUndoCopy();
        d->KeepUndoCopy(true);
        d->SaveUndoCopy();   // the curve data is shared, not copied
        list.RecordUndo(d, history);
    }
    // The depth is set by a free function and outlives this benchmark, so it is replaced before
    // others run.
    SetUndoDepth(-1);
}
BENCHMARK(BM_UndoStepOfMillionPointDiagram);

void BM_LabelFormatPerPoint(benchmark::State& state)
{
    Diagram diagram(DT_2D);
    Axis x(&diagram), y(&diagram);
    LabelFactory f(&diagram);
    // The factory holds plain pointers to the axes; they are declared before it and so outlive it.
    f.coords[0].axis = &x;
    f.coords[1].axis = &y;
    int32_t flags = 0;
    const char* format = "(%x.2f; %Y.3^e) #%I";
    f.Prepare(flags, format);
    double v = 0;
    for (auto _ : state) {
        // The values change on each pass: x goes 0, 0.25, 0.5 while y goes 0, 308.625, 617.25.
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
    DiagWindow window;
    window.Page().SetDevice(&surface);
    window.Page().SetupPage({0, 0, 1920, 1080}, nullptr);
    PrepareForDrawing(diagram, &window.Page());
    DiagramPainter painter(diagram, &window.Page());
    TextPlacement p;
    p.SetPage(0.5, 0.5);
    p.color = -1;
    p.flags = TA_Centred | (6 << TA_AlignShift);
    // The doubled backslashes reach the painter as single ones, so \\n is a backslash and an n,
    // not a newline byte.
    const char* text = "E = mc\\^2\\v, \\ga\\_0\\~ \\m+ 0.5\\nsecond line \\b bold\\b \\>(,2,0) arrow";
    for (auto _ : state)
        benchmark::DoNotOptimize(painter.DrawRichText(text, p, false, nullptr));
}
BENCHMARK(BM_DrawRichText);

}  // namespace
