// Speed of cropping a 6000 x 4000 frame to a section: the shown frame copied
// into the local image cut to a 5000 x 3000 section with its dark master cut
// along, and the result image installed in the same document; megapixels
// of the whole frame per second.
#include "imagedoc/ImageDocument.h"

#include "bench/BenchFrames.h"
#include "image/ImageDataFormat.h"
#include "tests/support/DecliningImageQuestions.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kW = kBenchW, kH = kBenchH;

void Rate(benchmark::State& state)
{
    state.counters["MP/s"] =
        benchmark::Counter(double(kW) * kH / 1e6 * state.iterations(), benchmark::Counter::kIsRate);
}

void CropShownFrame(benchmark::State& state)
{
    const Arry frame = NoisyFrame(4000, 1);
    const Arry dark = NoisyFrame(1000, 2);
    const SubFieldRange section[2] = {{501, 5000, 1}, {500, 3000, 1}};
    for (auto _ : state) {
        state.PauseTiming();
        DecliningImageQuestions questions;
        ImageDocument doc(questions);
        doc.Source().dataSetImage = &frame;
        doc.View().ownParams.format = static_cast<uint16_t>(int(kFormatBayer) | int(kKindRGB16));
        doc.View().ownParams.rawFlags = 0;
        doc.Masters().dark.image.Assign(dark, 0);
        doc.Sections().Set(2, section);
        doc.Sections().SetActive(2);
        state.ResumeTiming();
        benchmark::DoNotOptimize(doc.CropToSection());
    }
    Rate(state);
}
BENCHMARK(CropShownFrame)->Unit(benchmark::kMillisecond);

void ResultInSameDocument(benchmark::State& state)
{
    DecliningImageQuestions questions;
    ImageDocument doc(questions);
    doc.SetLocalImage(NoisyFrame(4000, 1), false);
    doc.View().ownParams.format = kKindRGB16;
    for (auto _ : state) {
        Arry result;
        result.Assign(doc.LocalImage(), 0);
        benchmark::DoNotOptimize(doc.ShowResult(std::move(result), "Ergebnis", false, true, false));
    }
    Rate(state);
}
BENCHMARK(ResultInSameDocument)->Unit(benchmark::kMillisecond);

} // namespace
