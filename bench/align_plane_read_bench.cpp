// What the alignment does with a frame before its stars are searched: a
// plain 16-bit FITS frame of 4000 x 3000 pixels read as grey samples, and the
// plane the detection searches copied from them with its statistics. Arg 0
// reads the samples into columns (the stack's layout), arg 1 keeps the
// file's rows (the alignment's). Counter MP/s (megapixels a second, the
// read and the copy together); run with OMP_NUM_THREADS=1 for one core.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>
#include <unistd.h>

#include <fitsio.h>

#include "data/UnknownFile.h"
#include "image/ColourPlaneIter.h"
#include "image/ImageFileIter.h"

namespace {

constexpr long kWidth = 4000, kHeight = 3000;

// The frame's file, removed when the process ends.
struct FrameFile {
    std::string path;
    ~FrameFile() { ::unlink(path.c_str()); }
};

// A sky rising across the frame with noise and a few hundred stars,
// written once per process.
const std::string& FramePath()
{
    static const FrameFile file{[] {
        const std::string p = "/tmp/orvanex-align-plane-bench-" + std::to_string(::getpid()) + ".fits";
        std::mt19937 rng(3);
        std::normal_distribution<double> noise(0.0, 14.0);
        std::vector<double> v(size_t(kWidth * kHeight));
        for (long y = 0; y < kHeight; ++y)
            for (long x = 0; x < kWidth; ++x)
                v[size_t(y * kWidth + x)] = 1200.0 * (1.0 + 0.15 * double(x + y) / double(kWidth + kHeight)) +
                                            noise(rng);
        std::uniform_real_distribution<double> place(0.0, 1.0);
        for (int s = 0; s < 600; ++s) {
            const double cx = place(rng) * kWidth, cy = place(rng) * kHeight, peak = 40000.0 * place(rng);
            for (long y = std::max(0L, long(cy) - 6); y < std::min(kHeight, long(cy) + 7); ++y)
                for (long x = std::max(0L, long(cx) - 6); x < std::min(kWidth, long(cx) + 7); ++x)
                    v[size_t(y * kWidth + x)] +=
                        peak * std::exp(-((x - cx) * (x - cx) + (y - cy) * (y - cy)) / (2.0 * 1.6 * 1.6));
        }
        std::vector<uint16_t> samples(v.size());
        for (size_t i = 0; i < v.size(); ++i)
            samples[i] = uint16_t(std::min(65535.0, v[i]));
        ::unlink(p.c_str());
        fitsfile* f = nullptr;
        int status = 0;
        long axes[2] = {kWidth, kHeight};
        fits_create_diskfile(&f, p.c_str(), &status);
        fits_create_img(f, USHORT_IMG, 2, axes, &status);
        fits_write_img(f, TUSHORT, 1, LONGLONG(samples.size()), samples.data(), &status);
        fits_close_file(f, &status);
        return p;
    }()};
    return file.path;
}

void BM_AlignPlaneRead(benchmark::State& state)
{
    const std::string& path = FramePath();
    ImageFileIter reader;
    reader.greyFrames = state.range(0) != 0 ? kGreyRows : kGreyColumns;
    for (auto _ : state) {
        if (!reader.Open(path.c_str(), 0, true, FileKindUnknown)) {
            state.SkipWithError(reader.ErrorText());
            return;
        }
        const std::optional<PlaneSource> source = PlaneSource::OfFrame(reader);
        ColourPlaneIter plane;
        benchmark::DoNotOptimize(plane.ExtractForFormat(*source, 0, 1, nullptr));
        benchmark::DoNotOptimize(plane.skyNoise);
    }
    state.counters["MP/s"] = benchmark::Counter(double(kWidth * kHeight) / 1e6 * double(state.iterations()),
                                                benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK(BM_AlignPlaneRead)->Arg(0)->Arg(1)->ArgName("rows")->Unit(benchmark::kMillisecond)->UseRealTime();
