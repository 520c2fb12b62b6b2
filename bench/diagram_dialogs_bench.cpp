// The diagram dialogs offscreen: opening the axis dialog (set-up, loading
// the shared settings, the axis list and the first axis) on a diagram of 15
// groups and 100 curves against one of one group and one curve; and the
// legend dialog's preview recompute of a key step against measuring the
// legend of the same drawn diagram of 1000 curves.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <cstdlib>
#include <cstring>
#include <memory>

#include "base/Arry.h"
#include "diagram/Diagram.h"
#include "diagram/DiagramPainter.h"
#include "diagram/DiagramLegend.h"
#include "diagram/LegendPreview.h"
#include "platform/WinDefs.h"
#include "plot/DiagWindow.h"
#include "plotwin/AchsenDialog.h"
#include "plotwin/QtDrawSurface.h"

namespace {

// QApplication keeps referring to argc and argv for as long as it lives, so they are static here.
// The last argument 0 of setenv leaves a platform already chosen in the environment in force.
void EnsureApplication()
{
    static int argc = 1;
    static char name[] = "diagram_dialogs_bench";
    static char* argv[] = {name, nullptr};
    static QApplication* app = nullptr;
    if (!app) {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        app = new QApplication(argc, argv);
    }
}

// Returns a new array holding i * scale: Values(50, 2.5) runs from 0 to 122.5. The caller has to
// pass it on to an owner.
Arry* Values(int n, double scale)
{
    auto* a = new Arry;
    a->Init1D(ArryElemType::Double, static_cast<uint32_t>(n));
    for (int i = 0; i < n; ++i) {
        const double v = i * scale;
        std::memcpy(a->Elem1D(static_cast<uint32_t>(i)), &v, sizeof v);
    }
    return a;
}

std::unique_ptr<Diagram> Sample(int groups, int curves)
{
    auto d = std::make_unique<Diagram>(DT_2D);
    for (int g = 0; g < groups; ++g)
        for (int dir = 0; dir < 2; ++dir) {
            AxisSpec s;
            s.Init(dir, g);
            d->AddAxis(s);
        }
    // The curves go round the groups in turn, each with a mask of a single bit: with 15 groups,
    // curve 16 gets 1 << 1 = 2. A hundred curves thus give groups 0 to 9 seven curves each and the
    // others six. The modulo needs at least one group.
    for (int c = 0; c < curves; ++c)
        if (Curve* curve = d->AddCurve(Values(50, 1), Values(50, 0.5 + c), nullptr, (1 << (c % groups)), true, false))
            curve->legend.text = "Kurve " + std::to_string(c + 1);
    return d;
}

void OpenAxisDialog(benchmark::State& state, int groups, int curves)
{
    EnsureApplication();
    std::unique_ptr<Diagram> d = Sample(groups, curves);
    // The diagram is built once outside the loop, while the dialog is made, created and destroyed
    // in each pass, so closing it is part of the measured time.
    for (auto _ : state) {
        AchsenDialog dialog(nullptr, d.get(), 0, 0, "Achsenlayout");
        dialog.Create();
        benchmark::DoNotOptimize(dialog.CurrentAxis());
        dialog.Destroy(IDCANCEL);
    }
}

void BM_AxisDialogOpenOneGroupOneCurve(benchmark::State& state)
{
    OpenAxisDialog(state, 1, 1);
}
BENCHMARK(BM_AxisDialogOpenOneGroupOneCurve)->Unit(benchmark::kMillisecond);

void BM_AxisDialogOpenFifteenGroupsHundredCurves(benchmark::State& state)
{
    OpenAxisDialog(state, 15, 100);
}
BENCHMARK(BM_AxisDialogOpenFifteenGroupsHundredCurves)->Unit(benchmark::kMillisecond);

// A window that keeps its image surface while the benchmark measures.
class MeasuringWindow : public DiagWindow {
public:
    MeasuringWindow() : image(1280, 720, QImage::Format_RGB32), painter(&image), surface(painter, SurfaceKind::Image)
    {
        Page().Settings().SetStretchMode(true);
        Page().SetDevice(&surface);
        Page().SetupPage({0, 0, image.width(), image.height()}, nullptr);
    }
    // The page belongs to the base class and outlives the members below, so it must let go of the
    // surface before that is destroyed.
    ~MeasuringWindow() override { Page().SetDevice(nullptr); }
    // The order of these three members matters: the painter is opened on the image and the surface
    // on the painter, and they are destroyed in reverse.
    QImage image;
    QPainter painter;
    QtDrawSurface surface;
};

struct LegendCase {
    std::unique_ptr<Diagram> d = Sample(1, 1000);
    MeasuringWindow window;
    // Draws the whole diagram once, then measures the legend with a painter of its own and stores
    // that painter's drawing state as the diagram's last drawing. Both benchmarks start from this
    // state. The application must exist before a case is made, as text is drawn.
    LegendCase()
    {
        d->s.legendShown = 1;
        DrawDiagram(*d, &window.Page(), 0, false);
        PrepareForDrawing(*d, &window.Page());
        DiagramPainter painter(*d, &window.Page());
        DiagramLegend(painter).MeasureLegend();
        d->LastDrawing() = painter.Drawing();
    }
};

void BM_LegendPreviewKeyStep(benchmark::State& state)
{
    EnsureApplication();
    LegendCase c;
    double x = 0.1;
    for (auto _ : state) {
        // The position moves on by 0.01 in each pass and returns to 0.1 once it has passed 0.5, so
        // consecutive passes never compute the same preview. The first pass uses 0.11.
        x = x > 0.5 ? 0.1 : x + 0.01;
        LegendPreviewRect r;
        ComputeLegendPreview(LegendPreviewInputFor(*c.d, 100, 6, x, 0.9, false, false, false), r);
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_LegendPreviewKeyStep);

void BM_MeasureLegendReference(benchmark::State& state)
{
    EnsureApplication();
    LegendCase c;
    // The painter is made once before the loop, so that the passes time the measuring of the
    // legend and not the painter's set-up.
    DiagramPainter painter(*c.d, &c.window.OwnerPage());
    for (auto _ : state) {
        DiagramLegend(painter).MeasureLegend();
        benchmark::DoNotOptimize(c.d->LastDrawing().legendLines);
    }
}
BENCHMARK(BM_MeasureLegendReference);

}  // namespace
