// The histogram of the format settings after a recomputation: counting a
// 6000 x 4000 display bitmap (24 bits) and building its diagram with the
// colour curves, the transfer function of stretched levels and the level
// bar, as the settings dialog does for each new picture; and a stretch
// chosen on the histogram up to the finished display of a 6000 x 4000
// colour frame with its new histogram.
#include <benchmark/benchmark.h>

#include <QtGlobal>  // the diagram is built by the image window's library
#include <memory>

#include "plot/DiagControlCore.h"
#include "plot/DiagWindow.h"
#include "bench/BenchFrames.h"
#include "image/Dib.h"
#include "image/ImageViewParams.h"
#include "imagedoc/HistoLevels.h"
#include "imagedoc/ImageDocument.h"
#include "imagewin/HistogramDiagram.h"
#include "tests/support/DecliningImageQuestions.h"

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

static void BM_StretchToDisplay(benchmark::State& state)
{
    DecliningImageQuestions questions(ImageQuestions::Cancel);
    ImageDocument doc(questions);
    doc.SetLocalImage(NoisyFrame(4000, 1, true), false);
    doc.View().redrawLevel = 2;
    doc.UpdateImage();
    DiagWindow window;
    DiagControlCore control(window);
    HistogramDiagram histogram;
    bool narrow = false;
    for (auto _ : state) {
        // The release of a range over the first quarter, alternately with
        // and without Ctrl, so that every step changes the levels.
        narrow = !narrow;
        StretchLevelsToRange(doc.View().ownParams, 0, 64, !narrow);
        doc.View().redrawLevel = 1;
        doc.UpdateImage();
        HistogramSource source;
        source.dib = doc.Display().viewDib.get();
        benchmark::DoNotOptimize(histogram.Build(control, doc.View().ownParams, source));
    }
}
BENCHMARK(BM_StretchToDisplay)->Unit(benchmark::kMillisecond)->UseRealTime();
