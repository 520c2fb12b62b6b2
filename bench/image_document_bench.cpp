// Speed of the image document's Bayer work on 6000 x 4000 frames: the
// superpixel decoding with a dark subtracted, the streamed bilinear
// decoding, and writing the Bayer colour word into a flat, in megapixels
// per second.
#include "imagedoc/ImageDocument.h"

#include "bench/BenchFrames.h"
#include "calib/CorrIter.h"
#include "image/ImageDataFormat.h"
#include "tests/support/DecliningImageQuestions.h"

#include <benchmark/benchmark.h>


namespace {

constexpr uint16_t kMosaic = int(kKindRGB16) | int(kFormatBayer) | 0x40;

void Rate(benchmark::State& state)
{
    state.counters["MP/s"] = benchmark::Counter(double(kBenchW) * kBenchH / 1e6 * state.iterations(),
                                                benchmark::Counter::kIsRate);
}

void Decode(benchmark::State& state, int method, int factor)
{
    DecliningImageQuestions questions(ImageQuestions::Cancel);
    ImageDocument doc(questions);
    doc.SetLocalImage(NoisyFrame(4000, 1), false);
    doc.Masters().dark.image = NoisyFrame(1000, 2);
    doc.View().ownParams.correctionFlags = MasterSet::kDarkOn;
    doc.View().ownParams.darkWeight = 1.0;
    Arry out;
    for (auto _ : state) {
        doc.DecodeBayer(doc.LocalImage(), out, method, factor, 0, kMosaic, false);
        benchmark::DoNotOptimize(out.Data());
    }
    Rate(state);
}

void BM_DocumentSuperpixel2(benchmark::State& state) { Decode(state, -1, 2); }
void BM_DocumentBilinear(benchmark::State& state) { Decode(state, 2, 1); }

void BM_DocumentBayerFlatWord(benchmark::State& state)
{
    DecliningImageQuestions questions(ImageQuestions::Cancel);
    ImageDocument doc(questions);
    doc.SetLocalImage(NoisyFrame(4000, 1), false);
    doc.Masters().flat.image = NoisyFrame(20000, 3, true);
    doc.View().ownParams.correctionFlags = MasterSet::kFlatOn;
    bool odd = false;
    for (auto _ : state) {
        // A changed phase rewrites the whole flat.
        odd = !odd;
        doc.View().ownParams.format = static_cast<uint16_t>(kMosaic | (odd ? 0x20 : 0));
        CorrIter it;
        benchmark::DoNotOptimize(doc.SetupDisplayCorrIter(it, false, 0));
    }
    Rate(state);
}

BENCHMARK(BM_DocumentSuperpixel2)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DocumentBilinear)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DocumentBayerFlatWord)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
