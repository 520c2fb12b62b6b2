// The histogram of the format settings after a recomputation: counting a
// 6000 x 4000 display bitmap (24 bits) and building its diagram with the
// colour curves, the transfer function of stretched levels and the level
// bar, as the settings dialog does for each new picture.
#include <benchmark/benchmark.h>

#include <QtGlobal>  // the diagram is built by the image window's library
#include <memory>

#include "diagram/DiagControlCore.h"
#include "diagram/DiagWindow.h"
#include "bench/BenchFrames.h"
#include "image/Dib.h"
#include "image/ImageViewParams.h"
#include "imagewin/HistogramDiagram.h"

static void BM_HistogramDiagram(benchmark::State& state)
{
    std::unique_ptr<Dib> dib = RandomDisplayBitmap();
    DiagWindow window;
    DiagControlCore control(window);
    ImageViewParams params;
    params.black = 1200;
    params.white = 30000;
    params.gamma = 1.8;
    HistogramSource source;
    source.dib = dib.get();
    source.title = "Bild 1";
    HistogramDiagram histogram;
    for (auto _ : state) {
        benchmark::DoNotOptimize(histogram.Build(control, params, source));
    }
    state.counters["MPix/s"] =
        benchmark::Counter(24.0 * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_HistogramDiagram)->Unit(benchmark::kMillisecond)->UseRealTime();
