// The 3 x 3 running median star detection smooths its search copy with, on
// a 4000 x 3000 frame (a sky rising across it, noise, stars, a few saturated
// ones and hot pixels), asked for the rows the way detection asks for them:
//   BM_MedianBands   the whole plane in bands of arg rows (34 is what the
//                    search asks for: its 32 rows and one above and below;
//                    the bands overlap by those two rows);
//   BM_MedianSkyRows every second row of every second band of 32, one row
//                    a call (the rows the sky mesh measures).
// Last arg: the widest kernel allowed (0 plain, 1 AVX2, 2 AVX-512BW; a
// kernel the processor lacks is skipped). One thread; counter MP/s
// (megapixels of output a second).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "align/PlaneMedian.h"

namespace {

constexpr int32_t kWidth = 4000, kHeight = 3000;

const std::vector<uint16_t>& Frame()
{
    static const std::vector<uint16_t> frame = [] {
        std::mt19937 rng(5);
        std::normal_distribution<double> noise(0.0, 14.0);
        std::vector<double> v(size_t(kWidth) * kHeight);
        for (int32_t y = 0; y < kHeight; ++y)
            for (int32_t x = 0; x < kWidth; ++x)
                v[size_t(y) * kWidth + x] =
                    1200.0 * (1.0 + 0.15 * double(x + y) / double(kWidth + kHeight)) + noise(rng);
        std::uniform_real_distribution<double> place(0.0, 1.0);
        for (int s = 0; s < 800; ++s) {
            const double cx = place(rng) * kWidth, cy = place(rng) * kHeight;
            const double peak = s % 40 == 0 ? 200000.0 : 30000.0 * place(rng);
            for (int32_t y = std::max(0, int32_t(cy) - 7); y < std::min(kHeight, int32_t(cy) + 8); ++y)
                for (int32_t x = std::max(0, int32_t(cx) - 7); x < std::min(kWidth, int32_t(cx) + 8); ++x)
                    v[size_t(y) * kWidth + x] +=
                        peak * std::exp(-((x - cx) * (x - cx) + (y - cy) * (y - cy)) / (2.0 * 1.7 * 1.7));
        }
        for (int h = 0; h < 3000; ++h)
            v[size_t(rng() % kHeight) * kWidth + rng() % kWidth] = 65535.0;
        std::vector<uint16_t> samples(v.size());
        for (size_t i = 0; i < v.size(); ++i)
            samples[i] = uint16_t(std::clamp(v[i], 0.0, 65535.0));
        return samples;
    }();
    return frame;
}

bool UseKernel(benchmark::State& state, int arg)
{
    const auto kernel = static_cast<MedianKernel>(state.range(arg));
    if (!MedianKernelAvailable(kernel)) {
        state.SkipWithError("the processor lacks this kernel");
        return false;
    }
    LimitMedianKernel(kernel);
    return true;
}

void BM_MedianBands(benchmark::State& state)
{
    const std::vector<uint16_t>& in = Frame();
    const int32_t band = int32_t(state.range(0)), step = band - 2;
    if (!UseKernel(state, 1))
        return;
    std::vector<uint16_t> rows(size_t(band) * kWidth);
    int64_t pixels = 0;
    for (auto _ : state) {
        for (int32_t y0 = 0; y0 < kHeight; y0 += step) {
            const int32_t first = std::max(0, y0 - 1), last = std::min(kHeight - 1, y0 + step);
            MedianFilterRows(in.data(), kWidth, kHeight, 1, first, last - first + 1, rows.data());
            pixels += int64_t(last - first + 1) * kWidth;
            benchmark::ClobberMemory();
        }
    }
    LimitMedianKernel(MedianKernel::Widest);
    state.counters["MP/s"] = benchmark::Counter(double(pixels) / 1e6, benchmark::Counter::kIsRate);
}

void BM_MedianSkyRows(benchmark::State& state)
{
    const std::vector<uint16_t>& in = Frame();
    if (!UseKernel(state, 0))
        return;
    constexpr int32_t kBand = 32;
    std::vector<uint16_t> rows(size_t(kBand + 2) * kWidth);
    int64_t pixels = 0;
    for (auto _ : state) {
        for (int32_t y0 = 0; y0 < kHeight; y0 += 2 * kBand) {
            for (int32_t y = y0; y < std::min(kHeight, y0 + kBand); y += 2) {
                MedianFilterRows(in.data(), kWidth, kHeight, 1, y, 1, rows.data() + size_t(y - y0 + 1) * kWidth);
                pixels += kWidth;
            }
            benchmark::ClobberMemory();
        }
    }
    LimitMedianKernel(MedianKernel::Widest);
    state.counters["MP/s"] = benchmark::Counter(double(pixels) / 1e6, benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK(BM_MedianBands)
    ->ArgsProduct({{34, 66}, {0, 1, 2}})
    ->ArgNames({"rows", "kernel"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_MedianSkyRows)->DenseRange(0, 2)->ArgName("kernel")->Unit(benchmark::kMillisecond)->UseRealTime();
