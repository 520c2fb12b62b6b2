// Opening a plot page whose one 2D curve holds 10^6 points, against reading
// the curve's two arrays alone with the xdf array reader from the same file:
// what the page, diagram, axis and curve records add to the data. The arrays
// are stored deflated (the default compression), so both sides are mostly
// inflating and touching fresh memory. And the first paint of that page in a
// plot window of 1200 x 850 pixels, against QPainter drawing the same points
// already mapped to the image as one polyline.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPolygonF>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>

#include "base/Arry.h"
#include "data/XdfEntryType.h"
#include "data/XtdDataFile.h"
#include "diagram/Axis.h"
#include "diagram/DiagList.h"
#include "plot/DiagWindow.h"
#include "diagram/Diagram.h"
#include "plot/PlotPageFile.h"
#include "plotwin/PlotWidget.h"

namespace {

constexpr uint32_t kPoints = 1000000;

std::unique_ptr<Arry> Ramp(double scale)
{
    auto a = std::make_unique<Arry>();
    a->Init1D(ArryElemType::Double, kPoints);
    auto* v = reinterpret_cast<double*>(a->Data());
    for (uint32_t i = 0; i < kPoints; ++i)
        v[i] = scale * i + (i % 7) * 0.125;
    return a;
}

// The page file, written once per run.
const std::string& PagePath()
{
    static const std::string path = [] {
        const std::string p = "/tmp/orvanex-plot-bench-" + std::to_string(::getpid()) + ".dgm";
        DiagWindow w("Messung");
        DiagList list;
        auto d = std::make_unique<Diagram>(DT_2D);
        for (int dir = 0; dir < 2; ++dir) {
            AxisSpec s;
            s.Init(dir, 0);
            d->AddAxis(s);
        }
        d->AddCurve(Ramp(0.001).release(), Ramp(0.5).release(), nullptr, 1, true, false);
        list.Insert(d.release(), true, "Kurve", -1);
        if (const char* error = SavePlotFile(p.c_str(), w, list)) {
            std::fprintf(stderr, "Writing the benchmark page failed: %s\n", error);
            std::exit(1);
        }
        std::atexit([] { ::unlink(PagePath().c_str()); });
        return p;
    }();
    return path;
}

void BM_OpenPage(benchmark::State& state)
{
    const std::string& path = PagePath();
    for (auto _ : state) {
        XtdDataFile f;
        if (f.Open(path.c_str(), 0) != nullptr)
            state.SkipWithError("open");
        DiagWindow w;
        DiagList list;
        const PlotLoadResult r = LoadPlotPage(f, w, list, false, 0, false);
        if (r.error || list.Count() != 1)
            state.SkipWithError("load");
        benchmark::DoNotOptimize(list.GetDiagram(0)->FirstCurve()->PointCount());
        (void)f.Close(false);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * 2 * kPoints * 8);
}
BENCHMARK(BM_OpenPage)->Unit(benchmark::kMillisecond);

void BM_ReadTwoArrays(benchmark::State& state)
{
    // Both arrays stay alive until the end of the pass, as in the curve that
    // the page holds (the pages the arrays take are then new to each pass).
    const std::string& path = PagePath();
    for (auto _ : state) {
        XtdDataFile f;
        if (f.Open(path.c_str(), 0) != nullptr)
            state.SkipWithError("open");
        std::unique_ptr<Arry> arrays[2];
        for (int32_t n = 0; n < 2; ++n) {
            Arry* a = nullptr;
            if (f.ReadArray(n, a, 0, static_cast<int32_t>(ArryElemType::Double)) != nullptr)
                state.SkipWithError("read");
            arrays[n].reset(a);
            benchmark::DoNotOptimize(a->Data());
        }
        (void)f.Close(false);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * 2 * kPoints * 8);
}
BENCHMARK(BM_ReadTwoArrays)->Unit(benchmark::kMillisecond);

constexpr int kWidth = 1200, kHeight = 850;

void EnsureApplication()
{
    static int argc = 1;
    static char name[] = "plot_file_bench";
    static char* argv[] = {name, nullptr};
    static QApplication* app = nullptr;
    if (!app) {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        app = new QApplication(argc, argv);
    }
}

// A plot window of the benchmark's size with the page loaded, not painted.
std::unique_ptr<PlotWidget> LoadedWindow()
{
    auto w = std::make_unique<PlotWidget>(nullptr, "Plot 1");
    w->resize(kWidth, kHeight);
    if (w->LoadPlot(PagePath().c_str(), -2) != nullptr)
        return nullptr;
    return w;
}

void BM_FirstPaint(benchmark::State& state)
{
    EnsureApplication();
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<PlotWidget> w = LoadedWindow();
        if (!w)
            state.SkipWithError("load");
        image.fill(Qt::white);
        state.ResumeTiming();
        w->RenderTo(image);
        benchmark::DoNotOptimize(image.constBits());
        state.PauseTiming();
        w.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kPoints);
}
BENCHMARK(BM_FirstPaint)->Unit(benchmark::kMillisecond);

void BM_DrawPolylineMapped(benchmark::State& state)
{
    // The curve's points mapped by its axes into the diagram's box on the
    // window's device, as the paint puts them.
    EnsureApplication();
    std::unique_ptr<PlotWidget> w = LoadedWindow();
    if (!w) {
        state.SkipWithError("load");
        return;
    }
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    w->RenderTo(image);
    const Diagram& d = *w->diagrams.GetDiagram(0);
    const Axis* ax = d.GetAxisAt(0, 0);
    const Axis* ay = d.GetAxisAt(1, 0);
    const Curve* c = d.FirstCurve();
    const auto* x = reinterpret_cast<const double*>(c->GetArray(0)->Data());
    const auto* y = reinterpret_cast<const double*>(c->GetArray(1)->Data());
    const double left = w->Page().Mapping().DevX(d.s.boxX), right = w->Page().Mapping().DevX(d.s.boxX + d.s.boxWidth);
    const double bottom = w->Page().Mapping().DevY(d.s.boxY), top = w->Page().Mapping().DevY(d.s.boxY + d.s.boxHeight);
    QPolygonF points(static_cast<int>(kPoints));
    for (uint32_t i = 0; i < kPoints; ++i)
        points[int(i)] = QPointF(left + (x[i] - ax->scale.lower) / (ax->scale.upper - ax->scale.lower) * (right - left),
                                 bottom + (y[i] - ay->scale.lower) / (ay->scale.upper - ay->scale.lower) * (top - bottom));
    for (auto _ : state) {
        state.PauseTiming();
        image.fill(Qt::white);
        state.ResumeTiming();
        QPainter painter(&image);
        painter.setPen(QPen(Qt::black, 0));
        painter.drawPolyline(points);
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kPoints);
}
BENCHMARK(BM_DrawPolylineMapped)->Unit(benchmark::kMillisecond);

}  // namespace
