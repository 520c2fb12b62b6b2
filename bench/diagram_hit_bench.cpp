// The mouse on a curve of 10^6 points (a noisy sine), one core: a click's
// hit test through DiagramHitTest, building the marking of the curve
// (its thinned squares), and one mouse move during a rubber band on a plot
// widget 1200 x 800 (the frames repainted over the cached page). What a run
// counted is its label (bench/BenchLabel.h).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <random>
#include "base/Arry.h"
#include "bench/BenchLabel.h"
#include "diagram/Axis.h"
#include "diagram/DiagramHitTest.h"
#include "plot/DiagWindow.h"
#include "diagram/Diagram.h"
#include "plotwin/PlotWidget.h"

namespace {

constexpr uint32_t kPoints = 1000000;

// Gives the x values i / 1000000, from 0 to just below 1, or the matching y values. The factor
// 12.566 is about 4 pi, so the sine makes two periods between 0.1 and 0.9, plus a little noise.
// The fixed seed repeats the same curve in every run.
std::unique_ptr<Arry> Values(bool xs)
{
    auto a = std::make_unique<Arry>();
    a->Init1D(ArryElemType::Double, kPoints);
    std::mt19937_64 rng(7);
    std::normal_distribution<double> noise(0, 0.002);
    for (uint32_t i = 0; i < kPoints; ++i) {
        const double x = static_cast<double>(i) / kPoints;
        const double v = xs ? x : 0.5 + 0.4 * std::sin(x * 12.566) + noise(rng);
        *reinterpret_cast<double*>(a->Elem1D(i)) = v;
    }
    return a;
}

Diagram* SineDiagram()
{
    auto* d = new Diagram(DT_2D);
    // Both axes run from 0 to 1, so a data value is at the same time its fraction of the plot box.
    // The click benchmark relies on this.
    for (int dir = 0; dir < 2; ++dir) {
        AxisSpec s;
        s.Init(dir, 0);
        if (Axis* a = d->AddAxis(s))
            a->SetLimits(0, 1, 5);
    }
    d->AddCurve(Values(true).release(), Values(false).release(), nullptr, 1, true, false)->line.pattern = 0;
    return d;
}

QApplication& App()
{
    static int argc = 1;
    static char arg0[] = "diagram_hit_bench";
    static char* argv[] = {arg0, nullptr};
    static QApplication* app = [] {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        return new QApplication(argc, argv);
    }();
    return *app;
}

// A plot widget showing the sine, painted once.
struct SinePlot {
    // The size is set before the widget is shown, the pending events are then handled, and grab()
    // forces a full painting. The first drawing of the page therefore falls outside the timed
    // loops.
    SinePlot()
    {
        w.AddDiagram(SineDiagram(), true, "Sinus", -1);
        w.SelectDiagram(0, true);
        w.resize(1200, 800);
        w.show();
        QApplication::processEvents();
        w.grab();
    }
    // Must stay declared before the widget: members are made in this order, and Qt allows no
    // widget before the application exists.
    QApplication& app = App();
    PlotWidget w{nullptr, "Plot"};
};

}  // namespace

static void BM_ClickOnMillionPointCurve(benchmark::State& state)
{
    SinePlot p;
    Diagram& d = *p.w.CurrentDiagram();
    // Between two data points near the end of the curve: every point is looked at.
    const double x = d.s.boxX + 0.999 * d.s.boxWidth;
    // The same formula as in Values(), without the noise: at 0.999 it gives about 0.495, so the
    // click lands just below the middle of the box and close to the curve.
    const double y = d.s.boxY + (0.5 + 0.4 * std::sin(0.999 * 12.566)) * d.Projection().height;
    for (auto _ : state) {
        DiagObjRef ref, previous;
        benchmark::DoNotOptimize(DiagramHitTest(d, &p.w).HitTest(x, y, &ref, &previous, 0));
        // A miss would time a different search, so the run is given up instead of reporting its
        // figure.
        if (ref.kind != DOK_Curve) {
            state.SkipWithError("the curve was not hit");
            break;
        }
    }
}
BENCHMARK(BM_ClickOnMillionPointCurve)->Unit(benchmark::kMillisecond);

static void BM_MarkMillionPointCurve(benchmark::State& state)
{
    SinePlot p;
    DiagObjRef curve;
    curve.Set(DOK_Curve, 0, 0);
    for (auto _ : state) {
        // Without the reset a pass would start with the marking of the one before. The label after
        // the loop reads the outline that the last pass left.
        p.w.Tracker().Reset();
        benchmark::DoNotOptimize(p.w.MarkObject(curve, true));
    }
    SetFigureLabel(state, "squares", static_cast<double>(p.w.Tracker().outline.offsets.size()));
}
BENCHMARK(BM_MarkMillionPointCurve)->Unit(benchmark::kMillisecond);

static void BM_RubberBandMoveRepaint(benchmark::State& state)
{
    SinePlot p;
    PlotWidget& w = p.w;
    const QPointF start(300, 300);
    // The press opens the rubber band once, before the timing. The moves below report the left
    // button as held but none as changed, which is how Qt describes dragging.
    QMouseEvent press(QEvent::MouseButtonPress, start, w.mapToGlobal(start), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(&w, &press);
    int k = 0;
    for (auto _ : state) {
        // The x position cycles through 400 to 599 at a fixed height, so the band changes its size
        // with every move; pass 201 is back at 400.
        const QPointF at(400 + (k++ % 200), 450);
        QMouseEvent move(QEvent::MouseMove, at, w.mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&w, &move);
        // repaint() paints at once, whereas update() would only queue a paint event and leave its
        // cost outside the pass.
        w.repaint();
    }
    // If no band was open, the loop timed plain repaints, and the figure is rejected.
    if (w.Overlay().Empty())
        state.SkipWithError("no rubber band");
    SetFigureLabel(state, "page renders", static_cast<double>(w.View().Renders()));
}
BENCHMARK(BM_RubberBandMoveRepaint)->Unit(benchmark::kMillisecond);

static void BM_PrepareMillionPoints(benchmark::State& state)
{
    SinePlot p;
    Diagram& d = *p.w.CurrentDiagram();
    // The vectors outlive the passes, so storage gained in the first pass can be used again in the
    // later ones.
    std::vector<double> xy[2];
    std::vector<int32_t> indices;
    for (auto _ : state)
        benchmark::DoNotOptimize(d.PrepareCurvePoints(d.error, *d.GetCurve(0), xy, &indices));
}
BENCHMARK(BM_PrepareMillionPoints)->Unit(benchmark::kMillisecond);
