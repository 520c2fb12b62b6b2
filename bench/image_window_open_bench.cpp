// Opening a 6000 x 4000 16-bit FITS file in an image window up to its first
// paint (offscreen): reading, format guess, display computation, conversion
// for the screen and the painting of the visible part.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMdiArea>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "imagewin/BitmapFrame.h"
#include "imagewin/BitmapView.h"
#include "tests/imagewin/StarFieldFits.h"

namespace {

QApplication& App()
{
    static int argc = 1;
    static char name[] = "image_window_open_bench";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    return *app;
}

const std::string& BigFits()
{
    static const std::string path = [] {
        std::string p = "/tmp/orv_window_bench_XXXXXX";
        const int fd = mkstemp(p.data());
        if (fd >= 0) {
            close(fd);
            unlink(p.c_str());
        }
        p += ".fits";
        if (WriteStarField(p, 6000, 4000, 400))
            std::abort();
        return p;
    }();
    return path;
}

void BM_OpenToFirstPaint(benchmark::State& state)
{
    App();
    const std::string& file = BigFits();
    QMdiArea client;
    client.resize(1000, 750);
    client.show();
    int32_t counter = 20302;
    for (auto _ : state) {
        auto* view = new BitmapView(&client, -1, file);
        auto* frame = new BitmapFrame(&client, &counter, view);
        frame->SetupWindow();
        frame->CreateInLayer(640, 480, -1);
        benchmark::DoNotOptimize(view->viewport()->grab());
        state.PauseTiming();
        frame->StateRequest(-4);
        delete frame;
        counter = 20302;
        state.ResumeTiming();
    }
    state.counters["MP/s"] = benchmark::Counter(24.0 * state.iterations(), benchmark::Counter::kIsRate);
}

// The parts of the above: reading the file into the document, and computing
// the display image of the read file.
void BM_ReadIntoDocument(benchmark::State& state)
{
    App();
    const std::string& file = BigFits();
    for (auto _ : state) {
        BitmapView view(nullptr, -1, std::string());
        benchmark::DoNotOptimize(view.Document().LoadImageFile(file.c_str(), 0));
    }
}

void BM_ComputeDisplay(benchmark::State& state)
{
    App();
    BitmapView view(nullptr, -1, std::string());
    view.Document().LoadImageFile(BigFits().c_str(), 0);
    view.DetectImageFormat();
    for (auto _ : state) {
        view.Document().View().redrawLevel = 2;
        benchmark::DoNotOptimize(view.Document().UpdateImage());
    }
}

// The display step of the first paint alone: the display image computed
// anew (a fresh bitmap each time, as for a new window) and the visible part
// painted, for an image already read.
void BM_DisplayToFirstPaint(benchmark::State& state)
{
    App();
    QMdiArea client;
    client.resize(1000, 750);
    client.show();
    int32_t counter = 20302;
    auto* view = new BitmapView(&client, -1, BigFits());
    auto* frame = new BitmapFrame(&client, &counter, view);
    frame->SetupWindow();
    frame->CreateInLayer(640, 480, -1);
    for (auto _ : state) {
        state.PauseTiming();
        view->Document().FreeViewDib();
        state.ResumeTiming();
        view->Redraw(true);
        benchmark::DoNotOptimize(view->viewport()->grab());
    }
    state.counters["MP/s"] = benchmark::Counter(24.0 * state.iterations(), benchmark::Counter::kIsRate);
    frame->StateRequest(-4);
    delete frame;
}

} // namespace

BENCHMARK(BM_DisplayToFirstPaint)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadIntoDocument)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ComputeDisplay)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OpenToFirstPaint)->Unit(benchmark::kMillisecond)->UseRealTime();
