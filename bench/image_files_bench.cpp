// Throughput of writing and reading a 6000 x 4000 16-bit colour frame as PNG,
// TIFF, FITS (Rice-compressed) and JPEG, in megapixels per second. The frame
// is sky-like: a smooth gradient with a little noise, as a camera gives it.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <string>
#include <unistd.h>

#include "base/Arry.h"
#include "image/FitsFile.h"
#include "image/FitsWriter.h"
#include "image/ImageFrame.h"
#include "image/JpegReader.h"
#include "image/JpegWriter.h"
#include "image/PngReader.h"
#include "image/PngWriter.h"
#include "image/TiffReader.h"
#include "image/TiffWriter.h"
#include "image/dRGB16Pixel.h"

namespace {

// Both benchmarks work on one synthetic frame, built on first use and shared from then on. A
// Format value picks the file extension, the writer and the reader. The write benchmark encodes
// the frame to the same path on every pass. The read benchmark writes its file once before the
// loop and then decodes it into a new ImageFrame on every pass. The process id in the path keeps
// runs that go on at the same time apart.
constexpr int32_t kWidth = 6000;
constexpr int32_t kHeight = 4000;
// 6000 * 4000 / 1e6 = 24, the work credited to each iteration.
constexpr double kMegapixels = kWidth * double(kHeight) / 1e6;

const Arry& Frame()
{
    // The static runs the lambda on the first call only. The array is never deleted, so the
    // reference stays valid until the process ends.
    static const Arry* frame = [] {
        Arry* a = new Arry;
        const int32_t extents[2] = {kWidth, kHeight};
        a->InitN(ArryElemType::Double, 2, extents);
        double* e = reinterpret_cast<double*>(a->Data());
        // The fixed seed repeats the same random sequence in every run, so the compressors meet
        // the same noise each time.
        std::mt19937 rng(42);
        for (int32_t x = 0; x < kWidth; ++x)
            for (int32_t y = 0; y < kHeight; ++y) {
                // The largest base is 2000 + 1499 + 1333 = 4832, and the noise adds at most 63, so
                // a sample never overflows 16 bits.
                const uint16_t base = static_cast<uint16_t>(2000 + x / 4 + y / 3);
                // One pixel fills one double element, column by column: pixel (1, 0) lies at
                // element 4000.
                dRGB16Pixel(static_cast<uint16_t>(base + rng() % 64), static_cast<uint16_t>(base + rng() % 64),
                            static_cast<uint16_t>(base + rng() % 64))
                    .StoreTo(e + static_cast<size_t>(x) * kHeight + y);
            }
        return a;
    }();
    return *frame;
}

std::string BenchPath(const char* extension)
{
    return "/tmp/orvanex-image-bench-" + std::to_string(::getpid()) + extension;
}

// The benchmark argument is cast to this type, so a new order here changes what each argument
// measures.
enum Format { kPng, kTiff, kFits, kJpeg };

const char* Extension(Format f)
{
    return f == kPng ? ".png" : f == kTiff ? ".tif" : f == kFits ? ".fits" : ".jpg";
}

// Returns null on success, otherwise the error text that the callers hand to SkipWithError.
const char* Write(Format f, const std::string& path)
{
    switch (f) {
    case kPng:
        return WritePngImage(path.c_str(), Frame(), true, false, false);
    case kTiff:
        return WriteTiffImage(path.c_str(), Frame(), true, false, false, nullptr);
    case kFits:
        return WriteFitsImage(path.c_str(), Frame(), false, false, nullptr);
    default:
        return WriteJpegImage(path.c_str(), Frame(), 85);
    }
}

bool Read(Format f, const std::string& path, ImageFrame& frame)
{
    switch (f) {
    case kPng:
        return ReadPngFrame(path.c_str(), frame, true);
    case kTiff:
        return ReadTiffFrame(path.c_str(), true, frame, false);
    // The braces end the life of the FitsFile here; without them the default label would jump past
    // its initialization, which C++ forbids.
    case kFits: {
        FitsFile file;
        return file.Open(path.c_str()) == 1 && file.ReadFrame(0, true, frame);
    }
    default:
        return ReadJpegFrame(path.c_str(), frame, true);
    }
}

void BM_WriteImage(benchmark::State& state)
{
    const Format f = static_cast<Format>(state.range(0));
    const std::string path = BenchPath(Extension(f));
    // Builds the frame before the timing starts; otherwise the first pass would also pay for
    // making 24 million noisy pixels.
    Frame();
    for (auto _ : state) {
        if (const char* error = Write(f, path)) {
            state.SkipWithError(error);
            // SkipWithError only marks the run as failed, so the loop has to be left by hand.
            break;
        }
    }
    ::unlink(path.c_str());
    state.counters["MP/s"] = benchmark::Counter(kMegapixels * state.iterations(), benchmark::Counter::kIsRate);
}

void BM_ReadImage(benchmark::State& state)
{
    const Format f = static_cast<Format>(state.range(0));
    const std::string path = BenchPath(Extension(f));
    if (const char* error = Write(f, path)) {
        state.SkipWithError(error);
        return;
    }
    for (auto _ : state) {
        // Made anew on every pass, so setting up and releasing the frame counts as part of a read.
        ImageFrame frame;
        if (!Read(f, path, frame)) {
            state.SkipWithError(frame.errorText.c_str());
            break;
        }
        benchmark::DoNotOptimize(frame.array.Data());
    }
    ::unlink(path.c_str());
    state.counters["MP/s"] = benchmark::Counter(kMegapixels * state.iterations(), benchmark::Counter::kIsRate);
}

// Arguments: 0 PNG, 1 TIFF, 2 FITS, 3 JPEG.
BENCHMARK(BM_WriteImage)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
// Real time makes the rate count waiting for the disk and work in other threads, which the CPU
// time of this thread would leave out.
BENCHMARK(BM_ReadImage)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

}  // namespace
