// Speed of saving a 6000 x 4000 result: Bayer encoding of a colour image,
// writing the whole document as an image-processing record and reading it
// back (in memory), and the dispatch writing a 16-bit FITS file (a noisy
// colour image, and a grey stack-like one on 1 and 4 threads), in megapixels
// per second.
#include "imagedoc/BayerMosaic.h"
#include "imagedoc/ImageDocument.h"

#include "base/Arr2DIter.h"
#include "data/XtdMemFile.h"
#include "image/ImageFileType.h"
#include "image/dRGB16Pixel.h"
#include "tests/support/DecliningImageQuestions.h"

#include <benchmark/benchmark.h>

#include <omp.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>

namespace {

constexpr int kW = 6000, kH = 4000;

Arry Frame(unsigned seed)
{
    Arry a;
    const int32_t ext[2] = {kW, kH};
    a.InitN(ArryElemType::Double, 2, ext);
    std::mt19937 rng(seed);
    Arr2DIter it;
    it.Init(&a);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            dRGB16Pixel(static_cast<uint16_t>(rng()), static_cast<uint16_t>(rng()), static_cast<uint16_t>(rng()))
                .StoreTo(reinterpret_cast<double*>(it.SetPos(x, y)));
    return a;
}

void Rate(benchmark::State& state)
{
    state.counters["MP/s"] =
        benchmark::Counter(double(kW) * kH / 1e6 * double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_MakeBayerMosaic(benchmark::State& state)
{
    Arry image = Frame(1);
    for (auto _ : state)
        benchmark::DoNotOptimize(MakeBayerMosaic(image, 2));
    Rate(state);
}

void BM_ProcessingRecordRoundTrip(benchmark::State& state)
{
    DecliningImageQuestions q(ImageQuestions::Cancel);
    ImageDocument doc(q);
    doc.SetLocalImage(Frame(2), false);
    for (auto _ : state) {
        XtdMemFile w;
        w.InitForWriting(0, "");
        if (doc.WriteProcessing(w, false) || w.Close(true))
            state.SkipWithError("write failed");
        XtdMemFile r;
        if (r.AttachForeign(w.Bytes(), w.DataLength()))
            state.SkipWithError("attach failed");
        ImageDocument back(q);
        if (back.ReadProcessing(r, 0, 2, nullptr))
            state.SkipWithError("read failed");
    }
    Rate(state);
}

void BM_WriteFits16(benchmark::State& state)
{
    const Arry image = Frame(3);
    const std::string path = "/tmp/orvanex_image_save_bench.fits";
    for (auto _ : state)
        if (WriteImageFile(ImageFileType::Fits, path.c_str(), image, false, 85, false, "Bench"))
            state.SkipWithError("write failed");
    std::remove(path.c_str());
    Rate(state);
}

// A grey result as the stack writes it: sky with noise of a few counts and
// some bright spots, 12 MP, its rows Rice-coded on the threads given.
void BM_WriteFits16Grey(benchmark::State& state)
{
    constexpr int w = 4000, h = 3000;
    Arry image;
    const int32_t ext[2] = {w, h};
    image.InitN(ArryElemType::Double, 2, ext);
    std::mt19937 rng(4);
    std::normal_distribution<double> noise(0.0, 6.0);
    Arr2DIter it;
    it.Init(&image);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double v = 2000.0 + noise(rng) + ((x * 7 + y * 13) % 997 == 0 ? 30000.0 : 0.0);
            const uint16_t g = static_cast<uint16_t>(std::min(65535.0, std::max(0.0, v)));
            dRGB16Pixel(g, g, g).StoreTo(reinterpret_cast<double*>(it.SetPos(x, y)));
        }
    const int before = omp_get_max_threads();
    omp_set_num_threads(static_cast<int>(state.range(0)));
    const std::string path = "/tmp/orvanex_image_save_bench_grey.fits";
    for (auto _ : state)
        if (WriteImageFile(ImageFileType::Fits, path.c_str(), image, false, 85, true, "Bench"))
            state.SkipWithError("write failed");
    omp_set_num_threads(before);
    std::remove(path.c_str());
    state.counters["MP/s"] =
        benchmark::Counter(double(w) * h / 1e6 * double(state.iterations()), benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK(BM_MakeBayerMosaic)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ProcessingRecordRoundTrip)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_WriteFits16)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_WriteFits16Grey)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();
