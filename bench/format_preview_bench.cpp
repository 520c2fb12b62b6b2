// The format and preview settings on 6000 x 4000 frames: a level change
// previewed up to the finished display bitmap (the window's own
// computation), and a 2 x 2 superpixel decoding chosen for a camera RAW
// frame and for a Bayer mosaic FITS, read again and displayed; times per
// change.
#include "imagedoc/FormatSettings.h"

#include "bench/BenchDng.h"
#include "bench/BenchFrames.h"
#include "image/ImageDataFormat.h"
#include "image/ImageViewParams.h"
#include "imagedoc/ImageDocument.h"
#include "tests/image/MosaicFits.h"
#include "tests/support/DecliningImageQuestions.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <string>

namespace {

void BM_LevelChangeToDisplay(benchmark::State& state)
{
    DecliningImageQuestions questions(ImageQuestions::Cancel);
    ImageDocument doc(questions);
    doc.View().ownParams.format = kKindRGB16;
    doc.SetLocalImage(NoisyFrame(4000, 1, true), false);
    ImageViewParams work;
    work.Assign(doc.View().ownParams);
    FormatSettingsModel model(doc, work, questions);
    bool up = false;
    for (auto _ : state) {
        up = !up;
        work.gain = up ? 4.0 : 2.0;
        model.PreviewChanged(1, true);
        doc.View().redrawLevel = 1;
        benchmark::DoNotOptimize(doc.UpdateImage());
    }
    state.counters["MP/s"] = benchmark::Counter(double(kBenchW) * kBenchH / 1e6 * state.iterations(),
                                                benchmark::Counter::kIsRate);
}

// A 6000 x 4000 16-bit mosaic FITS (pattern named), written once.
const std::string& MosaicFitsPath()
{
    static const benchdng::TempFile file{[] {
        const std::string p = (std::filesystem::temp_directory_path() /
                               ("orv_bench_" + std::to_string(getpid()) + "_mosaic.fits"))
                                  .string();
        std::mt19937 rng(7);
        (void)mosaictest::WriteMosaicFits(p, kBenchW, kBenchH, "RGGB", [&rng](int x, int r) {
            return uint16_t(600 + (size_t(r) * kBenchW + size_t(x)) * 7 % 12000 + rng() % 1000);
        });
        return p;
    }()};
    return file.path;
}

void SuperpixelChange(benchmark::State& state, const std::string& path)
{
    DecliningImageQuestions questions(ImageQuestions::Cancel);
    ImageDocument doc(questions);
    if (!doc.LoadImageFile(path.c_str(), 0)) {
        state.SkipWithError("the frame could not be read");
        return;
    }
    ImageViewParams work;
    work.Assign(doc.View().ownParams);
    FormatSettingsModel model(doc, work, questions);
    for (auto _ : state) {
        work.decodeChoice = 1;
        if (model.PreviewChanged(2, true) != FormatSettingsModel::PreviewReread) {
            state.SkipWithError("no re-read");
            break;
        }
        doc.View().redrawLevel = 2;
        benchmark::DoNotOptimize(doc.UpdateImage());
        state.PauseTiming();
        // Back to the mosaic for the next change.
        doc.SetPreviewParams(nullptr);
        state.ResumeTiming();
    }
}

void BM_SuperpixelChangeWithReread(benchmark::State& state)
{
    SuperpixelChange(state, benchdng::DngPath());
}

void BM_SuperpixelChangeWithRereadBayerFits(benchmark::State& state)
{
    SuperpixelChange(state, MosaicFitsPath());
}

BENCHMARK(BM_LevelChangeToDisplay)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(BM_SuperpixelChangeWithReread)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_SuperpixelChangeWithRereadBayerFits)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace
