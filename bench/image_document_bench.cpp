// Speed of the image document's Bayer work on 6000 x 4000 frames: the
// superpixel decoding with a dark subtracted, the streamed bilinear
// decoding, and writing the Bayer colour word into a flat, in megapixels
// per second.
#include "imagedoc/ImageDocument.h"

#include "base/Arr2DIter.h"
#include "calib/CorrIter.h"
#include "image/ImageDataFormat.h"
#include "image/dRGB16Pixel.h"
#include "tests/support/DecliningImageQuestions.h"

#include <benchmark/benchmark.h>

#include <random>

namespace {

constexpr int kW = 6000, kH = 4000;
constexpr uint16_t kMosaic = int(kKindRGB16) | int(kFormatBayer) | 0x40;

Arry Frame(uint16_t base, unsigned seed, bool colour)
{
    Arry a;
    const int32_t ext[2] = {kW, kH};
    a.InitN(ArryElemType::Double, 2, ext);
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> noise(0, 200);
    Arr2DIter it;
    it.Init(&a);
    do {
        const uint16_t v = static_cast<uint16_t>(base + noise(rng));
        dRGB16Pixel(v, colour ? uint16_t(v + 500) : v, colour ? uint16_t(v + 900) : v)
            .StoreTo(reinterpret_cast<double*>(it.Ptr()));
    } while (it.StepYFirst());
    return a;
}

void Rate(benchmark::State& state)
{
    state.counters["MP/s"] = benchmark::Counter(double(kW) * kH / 1e6 * state.iterations(),
                                                benchmark::Counter::kIsRate);
}

void Decode(benchmark::State& state, int method, int factor)
{
    DecliningImageQuestions questions(ImageQuestions::Cancel);
    ImageDocument doc(questions);
    doc.SetLocalImage(Frame(4000, 1, false), false);
    doc.masters.dark.image = Frame(1000, 2, false);
    doc.ownParams.correctionFlags = MasterSet::kDarkOn;
    doc.ownParams.darkWeight = 1.0;
    Arry out;
    for (auto _ : state) {
        doc.DebayerArray(doc.LocalImage(), out, method, factor, 0, kMosaic, false);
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
    doc.SetLocalImage(Frame(4000, 1, false), false);
    doc.masters.flat.image = Frame(20000, 3, true);
    doc.ownParams.correctionFlags = MasterSet::kFlatOn;
    bool odd = false;
    for (auto _ : state) {
        // A changed phase rewrites the whole flat.
        odd = !odd;
        doc.ownParams.format = static_cast<uint16_t>(kMosaic | (odd ? 0x20 : 0));
        CorrIter it;
        benchmark::DoNotOptimize(doc.SetupDisplayCorrIter(it, false, 0));
    }
    Rate(state);
}

BENCHMARK(BM_DocumentSuperpixel2)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DocumentBilinear)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DocumentBayerFlatWord)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
