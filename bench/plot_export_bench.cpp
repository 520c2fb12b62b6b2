// A plot page with a random walk of 10^6 points exported as an enhanced
// metafile at normal resolution (the screen's 96 dpi), against painting the
// same page onto an image of the same size, in the same run; and the
// metafile's size (counter "emf_MiB").
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <vector>

#include "bench/BenchDiagramImage.h"
#include "bench/BenchWalkDiagram.h"
#include "diagram/EmfSurface.h"
#include "plot/PlotWindow.h"
#include "plotwin/QtDrawSurface.h"

namespace {

constexpr double kPxPerMm = 96 / 25.4;

// A page of one diagram of the walk, 297 x 210 mm.
struct Page {
    Page()
    {
        window.Page().Settings().fnamePrnPos = 0;
        window.AddDiagram(bench_walk::WalkDiagram(1000000).release(), true, nullptr, -1);
    }
    PlotWindow window{"Seite"};
    MetafileSize size = MetafileSizeFor(297, 210, false, kPxPerMm, kPxPerMm);
};

void BM_PageToImage(benchmark::State& state)
{
    BenchGuiApp();
    Page page;
    QImage image(page.size.width, page.size.height, QImage::Format_RGB32);
    for (auto _ : state) {
        image.fill(Qt::white);
        QPainter painter(&image);
        QtDrawSurface surface(painter, SurfaceKind::Printer);
        page.window.DrawPage(surface, {0, 0, image.width(), image.height()}, nullptr);
        surface.Flush();
        benchmark::DoNotOptimize(image.constBits());
    }
    state.SetItemsProcessed(state.iterations() * 1000000);
}

void BM_PageToEmf(benchmark::State& state)
{
    BenchGuiApp();
    Page page;
    QImage scratch(1, 1, QImage::Format_RGB32);
    QPainter measurePainter(&scratch);
    QtDrawSurface measure(measurePainter, SurfaceKind::Image);
    size_t bytes = 0;
    for (auto _ : state) {
        EmfSurface emf(page.size, 297, 210, &measure);
        page.window.DrawPage(emf, {0, 0, page.size.width, page.size.height}, nullptr, &measure);
        const std::vector<uint8_t> file = emf.Finish();
        bytes = file.size();
        benchmark::DoNotOptimize(file.data());
    }
    state.SetItemsProcessed(state.iterations() * 1000000);
    state.counters["emf_MiB"] = double(bytes) / (1 << 20);
}

BENCHMARK(BM_PageToImage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageToEmf)->Unit(benchmark::kMillisecond);

}  // namespace
