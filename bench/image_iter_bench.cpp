// Throughput of the image file iterator on a 6000 x 4000 frame, in megapixels
// per second: opening a 24-bit BMP into a packed-pixel array, opening an xdf
// image array, walking every pixel of an opened frame in the common 16-bit
// form, and the crop and bad-pixel step at open.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "base/Arry.h"
#include "data/XtdDataFile.h"
#include "image/BadPixelMap.h"
#include "image/BmpFile.h"
#include "image/Dib.h"
#include "image/ImageFileIter.h"
#include "image/dRGB16Pixel.h"

namespace {

constexpr int32_t kWidth = 6000;
constexpr int32_t kHeight = 4000;
constexpr double kPixels = double(kWidth) * kHeight;

// Paths of the frame files once written.
std::string g_written;
std::string g_writtenXdf;

// A frame file that could not be written would be measured as a failed open.
void Require(const char* error)
{
    if (error) {
        std::fprintf(stderr, "Writing the benchmark frame failed: %s\n", error);
        std::exit(1);
    }
}

// A 24-bit frame with a gradient and a little pattern, written once.
const std::string& BenchBmp()
{
    static const std::string path = [] {
        std::string p = "/tmp/orvanex-image-iter-bench-" + std::to_string(::getpid()) + ".bmp";
        auto dib = Dib::Create(kWidth, kHeight, 24);
        for (int32_t y = 0; y < kHeight; ++y) {
            uint8_t* row = dib->Row(y);
            for (int32_t x = 0; x < kWidth; ++x) {
                row[3 * x] = static_cast<uint8_t>(x / 24 + (y & 7));
                row[3 * x + 1] = static_cast<uint8_t>(y / 16);
                row[3 * x + 2] = static_cast<uint8_t>((x ^ y) & 0xFF);
            }
        }
        Require(WriteBmpFile(*dib, p.c_str()));
        g_written = p;
        return p;
    }();
    return path;
}

// The same kind of frame as packed pixels in an xdf array record.
const std::string& BenchXdf()
{
    static const std::string path = [] {
        std::string p = "/tmp/orvanex-image-iter-bench-" + std::to_string(::getpid()) + ".xdf";
        Arry image;
        const int32_t extents[2] = {kWidth, kHeight};
        image.InitN(ArryElemType::Double, 2, extents);
        double* e = reinterpret_cast<double*>(image.Data());
        for (int32_t x = 0; x < kWidth; ++x)
            for (int32_t y = 0; y < kHeight; ++y)
                dRGB16Pixel(uint16_t(x * 10), uint16_t(y * 16), uint16_t((x ^ y) << 4)).StoreTo(e++);
        XtdDataFile f;
        Require(f.Create(p.c_str(), 0, "bench"));
        Require(f.WriteArray(image, 0, kXdfImageKey));
        Require(f.Close(true));
        g_writtenXdf = p;
        return p;
    }();
    return path;
}

void SetRate(benchmark::State& state)
{
    state.counters["MP/s"] =
        benchmark::Counter(kPixels / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_OpenBmpAsArray(benchmark::State& state)
{
    const std::string& path = BenchBmp();
    for (auto _ : state) {
        ImageFileIter it;
        if (!it.Open(path.c_str(), 0, true, 1) || !it.MakeOwnedArray())
            state.SkipWithError(it.ErrorText());
        benchmark::DoNotOptimize(it.GetArray());
    }
    SetRate(state);
}

void BM_OpenXdfArray(benchmark::State& state)
{
    const std::string& path = BenchXdf();
    for (auto _ : state) {
        ImageFileIter it;
        if (!it.Open(path.c_str(), 0, true, 1))
            state.SkipWithError(it.ErrorText());
        benchmark::DoNotOptimize(it.GetArray());
    }
    SetRate(state);
}

void BM_ReadPixelsOfOpenedFrame(benchmark::State& state)
{
    ImageFileIter it;
    if (!it.Open(BenchBmp().c_str(), 0, true, 1) || !it.MakeOwnedArray())
        state.SkipWithError(it.ErrorText());
    for (auto _ : state) {
        it.ResetCursor();
        uint64_t sum = 0;
        dRGB16Pixel px;
        do {
            it.GetPixel(px);
            sum += px.word[0] + px.word[1] + px.word[2];
        } while (it.NextPixel());
        benchmark::DoNotOptimize(sum);
    }
    SetRate(state);
}

void BM_OpenWithCropAndBadPixels(benchmark::State& state)
{
    Arry map;
    CropMargins margins{16, 16, 8, 8};
    std::vector<BadPixel> bad;
    for (int16_t i = 0; i < 200; ++i)
        bad.push_back({static_cast<int16_t>(29 * i + 40), static_cast<int16_t>(19 * i + 30), 7});
    BadPixelCursor(map).Build(bad, &margins, map);
    const std::string& path = BenchBmp();
    for (auto _ : state) {
        ImageFileIter it;
        it.SetBadPixelMap(&map);
        if (!it.Open(path.c_str(), 0, true, 1))
            state.SkipWithError(it.ErrorText());
        benchmark::DoNotOptimize(it.GetArray());
    }
    SetRate(state);
}

BENCHMARK(BM_OpenBmpAsArray)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenXdfArray)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadPixelsOfOpenedFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenWithCropAndBadPixels)->Unit(benchmark::kMillisecond);

// Removes the frame file when the program ends.
struct Cleanup {
    ~Cleanup()
    {
        for (const std::string* p : {&g_written, &g_writtenXdf})
            if (!p->empty())
                ::unlink(p->c_str());
    }
} cleanup;

} // namespace
