// The fit window's repaint during a fit: a 1200 x 850 diagram with the data,
// model and difference curves of 10^4 points each. A repaint with a valid
// cached picture (one copy plus the two dynamic curves) against drawing the
// two dynamic curves alone onto an image, measured in the same run; the
// first, uncached paint beside them. The counter "ratio" gives cached
// repaint / dynamic curves alone.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>

#include <QImage>
#include <QPainter>

#include "base/Arry.h"
#include "diagram/DiagramPainter.h"
#include "bench/BenchDiagramImage.h"
#include "plot/DiagFitWin.h"
#include "plot/DiagPrnWin.h"
#include "plotwin/DiagFitWidget.h"
#include "plotwin/QtDrawSurface.h"

namespace {

// Compares three ways of painting one fit diagram into the same image. Each pass frees the cached
// picture, paints once to rebuild it, paints again to reuse it, and then draws only the model and
// difference curves directly. The clock is read between these steps and the times are summed over
// all passes. Both paint helpers create a painter and surface of their own, lend them to the cache
// or the page, and take them back before returning.
constexpr int kWidth = 1200, kHeight = 850;
constexpr uint32_t kPoints = 10000;

std::unique_ptr<Arry> Values(double (*f)(double))
{
    auto a = std::make_unique<Arry>();
    a->Init1D(ArryElemType::Double, kPoints);
    for (uint32_t i = 0; i < kPoints; ++i) {
        // The argument runs from 0 to 9.999 in steps of 0.001.
        const double v = f(i * 1e-3);
        std::memcpy(a->Elem1D(i), &v, sizeof v);
    }
    return a;
}

void BM_FitWindowCachedRepaint(benchmark::State& state)
{
    BenchGuiApp();
    BenchImageWindow w(kWidth, kHeight);
    DiagPrnWin prn(w);
    DiagImageCache cache;
    DiagFitWin fit(prn, cache);
    fit.Setup();
    auto x = Values([](double t) { return t; });
    auto data = Values([](double t) { return std::sin(t) + 0.05 * std::cos(37 * t); });
    auto model = Values([](double t) { return std::sin(t); });
    // Exactly data minus model, so the three curves are consistent with each other.
    auto diff = Values([](double t) { return 0.05 * std::cos(37 * t); });
    // Curve 0 is the data, 1 the model and 2 the difference; all share x, and the arrays stay
    // owned by this function.
    fit.SetModelCurve(0, x.get(), data.get(), 1);
    fit.SetModelCurve(1, x.get(), model.get(), 2);
    fit.SetModelCurve(2, x.get(), diff.get(), 3);
    for (int i = 0; i < 3; ++i)
        fit.ShowModelCurve(i, true);
    prn.diagram.FitAllAxes(true);
    prn.drawingStopped = false;

    QImage target(kWidth, kHeight, QImage::Format_RGB32);
    const DevRect r{0, 0, kWidth, kHeight};
    auto paint = [&] {
        QPainter painter(&target);
        QtDrawSurface surface(painter, SurfaceKind::Image);
        // The cache gets pointers to locals of this lambda, so they are reset to null below,
        // before the painter and surface are destroyed.
        cache.paintPainter = &painter;
        cache.paintSurface = &surface;
        fit.PaintCached(&surface, r, r, true);
        surface.Flush();
        cache.paintPainter = nullptr;
        cache.paintSurface = nullptr;
    };
    auto dynamicAlone = [&] {
        QPainter painter(&target);
        QtDrawSurface surface(painter, SurfaceKind::Image);
        w.Page().SetDevice(&surface);
        w.Page().SetupPage(r, nullptr);
        w.Page().Mapping().FitAspect();
        // Curve 0 is left out: only the two curves that change during a fit are drawn.
        DrawDiagramCurve(prn.diagram, &w.OwnerPage(), 1, false);
        DrawDiagramCurve(prn.diagram, &w.OwnerPage(), 2, false);
        surface.Flush();
        w.Page().Canvas().ReleaseDCObjects();
        // The surface dies with this call, so the page must not keep pointing at it; the next call
        // sets the device and page up again.
        w.Page().SetDevice(nullptr);
    };
    using Clock = std::chrono::steady_clock;
    double first = 0, cached = 0, alone = 0;
    for (auto _ : state) {
        // Without this the first paint of later passes would find the picture of the pass before
        // and no longer measure an uncached paint.
        fit.FreeImageCache();
        auto t0 = Clock::now();
        paint();
        auto t1 = Clock::now();
        paint();
        auto t2 = Clock::now();
        dynamicAlone();
        auto t3 = Clock::now();
        first += std::chrono::duration<double>(t1 - t0).count();
        cached += std::chrono::duration<double>(t2 - t1).count();
        alone += std::chrono::duration<double>(t3 - t2).count();
        benchmark::DoNotOptimize(target.constBits());
    }
    const double n = static_cast<double>(state.iterations());
    // The ratio uses the totals, the other counters are means: 0.06 s cached and 0.04 s alone over
    // 20 passes give ratio 1.5, 3 ms and 2 ms.
    state.counters["ratio"] = alone > 0 ? cached / alone : 0;
    state.counters["first_ms"] = 1e3 * first / n;
    state.counters["cached_ms"] = 1e3 * cached / n;
    state.counters["dynamic_alone_ms"] = 1e3 * alone / n;
}
// The benchmark's own time covers all three paints together; the counters hold the separate
// figures.
BENCHMARK(BM_FitWindowCachedRepaint)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

}  // namespace
