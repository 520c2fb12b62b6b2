// The format and preview settings on 6000 x 4000 frames: a level change
// previewed up to the finished display bitmap (the window's own
// computation), and a 2 x 2 superpixel decoding chosen for a camera RAW
// frame, read again and displayed; times per change.
#include "imagedoc/FormatSettings.h"

#include "bench/BenchDng.h"
#include "bench/BenchFrames.h"
#include "image/ImageDataFormat.h"
#include "image/ImageViewParams.h"
#include "imagedoc/ImageDocument.h"
#include "tests/support/DecliningImageQuestions.h"

#include <benchmark/benchmark.h>

namespace {

void BM_LevelChangeToDisplay(benchmark::State& state)
{
    DecliningImageQuestions questions(ImageQuestions::Cancel);
    ImageDocument doc(questions);
    doc.ownParams.format = kKindRGB16;
    doc.SetLocalImage(NoisyFrame(4000, 1, true), false);
    ImageViewParams work;
    work.Assign(doc.ownParams);
    FormatSettingsModel model(doc, work, questions);
    bool up = false;
    for (auto _ : state) {
        up = !up;
        work.gain = up ? 4.0 : 2.0;
        model.PreviewChanged(1, true);
        doc.redrawLevel = 1;
        benchmark::DoNotOptimize(doc.UpdateImage());
    }
    state.counters["MP/s"] = benchmark::Counter(double(kBenchW) * kBenchH / 1e6 * state.iterations(),
                                                benchmark::Counter::kIsRate);
}

void BM_SuperpixelChangeWithReread(benchmark::State& state)
{
    DecliningImageQuestions questions(ImageQuestions::Cancel);
    ImageDocument doc(questions);
    if (!doc.LoadImageFile(benchdng::DngPath().c_str(), 0)) {
        state.SkipWithError("the camera frame could not be read");
        return;
    }
    ImageViewParams work;
    work.Assign(doc.ownParams);
    FormatSettingsModel model(doc, work, questions);
    for (auto _ : state) {
        work.decodeChoice = 1;
        if (model.PreviewChanged(2, true) != FormatSettingsModel::PreviewReread) {
            state.SkipWithError("no re-read");
            break;
        }
        doc.redrawLevel = 2;
        benchmark::DoNotOptimize(doc.UpdateImage());
        state.PauseTiming();
        // Back to the mosaic for the next change.
        doc.SetPreviewParams(nullptr);
        state.ResumeTiming();
    }
}

BENCHMARK(BM_LevelChangeToDisplay)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(BM_SuperpixelChangeWithReread)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace
