// Speed of the post-processing on 6000 x 4000 frames: superpixel decoding
// with one hot pixel dropped per colour, the transformation by a quarter
// turn with halving, free rotations with and without colour shift, and the
// median and mean filters over the three channels, border fading, Gauss
// weights and the wavelet noise filter (with the process's peak memory),
// and the AHD decoding command beside the bare AHD demosaic.
#include "imagedoc/BayerCommands.h"
#include "imagedoc/BorderFade.h"
#include "imagedoc/ImageDocument.h"
#include "imagedoc/ImageTransform.h"
#include "imagedoc/PixelWeights.h"
#include "imagedoc/TransformCommand.h"

#include "base/Arr2DIter.h"
#include "bench/BenchFrames.h"
#include "bench/BenchMemory.h"
#include "calib/WaveletNoiseFilter.h"
#include "image/Demosaic.h"
#include "image/ImageDataFormat.h"
#include "image/Superpixel.h"
#include "tests/support/DecliningImageQuestions.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>

namespace {

// Times image operations on noisy synthetic frames. The whole commands run on an ImageDocument,
// which gets its frame through SetLocalImage and then its pixel format; the other benchmarks hand
// an array, an iterator or a sampling function straight to the routine. The transformations and
// both AHD benchmarks need a new frame for each pass and make it while the timer is paused,
// whereas the rest build one frame before the loop and keep it. Transform and Filter are shared
// bodies that small wrappers call with their settings.
void BM_Superpixel2HotPixels1(benchmark::State& state)
{
    const Arry frame = NoisyFrame(4000, 1);
    Arr2DIter it;
    it.Init(&frame);
    const uint8_t* base = it.Ptr();
    const int64_t sx = it.Lane(0).byteStep, sy = it.Lane(1).byteStep;
    const MosaicSampleFn sample = [base, sx, sy](uint32_t x, uint32_t y) {
        uint16_t v;
        std::memcpy(&v, base + x * sx + y * sy, sizeof v);
        return int32_t(v);
    };
    SuperpixelParams params;
    params.factor = 2;
    params.hotPixels = 1;
    Arry out;
    for (auto _ : state) {
        SuperpixelReduce(sample, kBenchW, kBenchH, BayerPhase::FromPattern(2), params, out);
        benchmark::DoNotOptimize(out.Data());
    }
}

void Transform(benchmark::State& state, const TransformSettings& s)
{
    // Questions are answered by this object with Cancel, so no dialog can hold up a run. It is
    // declared before the document, which receives it by reference, and is therefore destroyed
    // after it.
    DecliningImageQuestions questions(ImageQuestions::Cancel);
    ImageDocument doc(questions);
    doc.View().ownParams.correctionFlags = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // The settings passed in come from InPlace, so a pass works on the document's own image;
        // frame and format are therefore set anew before each one.
        doc.SetLocalImage(NoisyFrame(4000, 1, true), false);
        doc.View().ownParams.format = kKindRGB16;
        state.ResumeTiming();
        const char* error = nullptr;
        benchmark::DoNotOptimize(TransformImage(doc, s, &error));
    }
}

// The AHD decoding command against the bare demosaic of the same mosaic:
// the command copies, decodes and shows the result in its window.
void BM_AhdCommand(benchmark::State& state)
{
    DecliningImageQuestions questions(ImageQuestions::Cancel);
    ImageDocument doc(questions);
    doc.View().ownParams.correctionFlags = 0;
    DebayerParams p;
    p.method = 5;
    // The result stays in this document, where the next pass replaces it with a new mosaic.
    p.newWindow = false;
    for (auto _ : state) {
        state.PauseTiming();
        doc.SetLocalImage(NoisyFrame(4000, 1), false);
        // The pattern number sits above the low five bits: 2 << 5 is 64. It is the same pattern 2
        // that BM_AhdBareDemosaic passes to FromPattern, so both decode the same mosaic.
        doc.View().ownParams.format = uint16_t(int(kKindRGB16) | int(kFormatBayer) | (2 << 5));
        state.ResumeTiming();
        const char* error = nullptr;
        benchmark::DoNotOptimize(DecodeBayerImage(doc, p, &error));
    }
}

void BM_AhdBareDemosaic(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        // DemosaicAHD is given only the iterator and no separate output, so each pass gets its own
        // mosaic. Frame and iterator are made while the timer is paused; freeing the frame at the
        // end of the pass is timed.
        Arry frame = NoisyFrame(4000, 1);
        Arr2DIter it;
        it.Init(&frame);
        state.ResumeTiming();
        DemosaicAHD(BayerPhase::FromPattern(2), it);
        benchmark::ClobberMemory();
    }
}

TransformSettings InPlace()
{
    TransformSettings s;
    // Clears this one bit and leaves the other default flags as they are.
    s.flags &= ~TransformSettings::kNewWindow;
    return s;
}

void BM_TransformQuarterTurnHalf(benchmark::State& state)
{
    TransformSettings s = InPlace();
    // A quarter turn swaps the sides and the scale halves them, so 6000 x 4000 becomes 2000 x
    // 3000.
    s.angle = 90;
    s.scale = 0.5;
    Transform(state, s);
}

void BM_TransformRotate10(benchmark::State& state)
{
    TransformSettings s = InPlace();
    s.angle = 10;
    Transform(state, s);
}

void BM_TransformRotate10ColourShift(benchmark::State& state)
{
    TransformSettings s = InPlace();
    s.angle = 10;
    // One shift is fractional and the other whole, with opposite signs. The angle is that of
    // BM_TransformRotate10, so the difference between the two times is the cost of the shifts.
    s.redShift = 1.5;
    s.blueShift = -1;
    Transform(state, s);
}

// Each wrapper sets one radius and leaves the other at 0, so the median and the mean are timed
// apart.
void Filter(benchmark::State& state, int median, int mean)
{
    TransformSettings s;
    s.medianRadius = median;
    s.meanRadius = mean;
    Arry frame = NoisyFrame(4000, 1, true);
    for (auto _ : state)
        benchmark::DoNotOptimize(FilterChannels(frame, s));
}

void BM_MedianRadius5(benchmark::State& state) { Filter(state, 5, 0); }
void BM_MeanRadius20(benchmark::State& state) { Filter(state, 0, 20); }

void BM_FadeBorders20(benchmark::State& state)
{
    BorderFadePlan plan;
    std::fill(plan.zones.w, plan.zones.w + 4, 20);
    plan.depth = 4;
    plan.fringe = true;
    plan.limit = 38400;
    // Made once outside the loop, so later passes work on the frame as the earlier ones left it.
    Arry frame = NoisyFrame(4000, 1, true);
    for (auto _ : state) {
        Arr2DIter it;
        it.Init(&frame);
        FadeBorderPixels(it, plan);
        benchmark::DoNotOptimize(frame.Data());
    }
}

void BM_GaussWeights(benchmark::State& state)
{
    DecliningImageQuestions questions(ImageQuestions::Cancel);
    ImageDocument doc(questions);
    doc.View().ownParams.correctionFlags = 0;
    doc.SetLocalImage(NoisyFrame(4000, 1, true), false);
    // Set after SetLocalImage, in the same order as in Transform, but only once because the image
    // is not replaced between passes.
    doc.View().ownParams.format = kKindRGB16;
    PixelWeightSettings s;
    s.factor = 0.5;
    for (auto _ : state)
        benchmark::DoNotOptimize(ApplyPixelWeights(doc, kWeightGauss, s, questions));
}

// Run alone (--benchmark_filter=Wavelet) for the peak memory: the frame
// and the filter's three float planes.
void BM_WaveletFilter40(benchmark::State& state)
{
    Arry frame = NoisyFrame(4000, 1, true);
    for (auto _ : state) {
        Arr2DIter it;
        it.Init(&frame);
        benchmark::DoNotOptimize(WaveletNoiseFilter(it, 40 * 256, false));
    }
    // A process's peak never falls, so whatever ran earlier in the same process would still show
    // in this figure.
    state.counters["peak_MB"] = PeakMegabytes();
}

} // namespace

// Iterations(2) fixes the number of passes, so the library does not search for a count by running
// these slow bodies repeatedly.
BENCHMARK(BM_FadeBorders20)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_GaussWeights)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_WaveletFilter40)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_Superpixel2HotPixels1)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_TransformQuarterTurnHalf)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_TransformRotate10)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_TransformRotate10ColourShift)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_MedianRadius5)->Unit(benchmark::kMillisecond)->Iterations(2);
// Wall-clock time is used for both AHD entries, because the default CPU time covers the main
// thread only and would leave out work done by other threads.
BENCHMARK(BM_AhdCommand)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_AhdBareDemosaic)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_MeanRadius20)->Unit(benchmark::kMillisecond)->Iterations(2);
