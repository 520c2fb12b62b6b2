// Counting 16-bit values into 65536-entry tables on a 4000 x 3000 frame
// like the alignment's (sky about 2000 ADU, noise about 45, a gentle
// gradient, 3,000 stars, some saturated, hot pixels): the sky cells of star
// detection (every second band of 32 rows, cells of 64 columns, the
// differences across and the values of the 3 x 3 filtered plane, the
// differences of the raw plane) and the whole plane's statistics, on one
// core and on six.
#include <benchmark/benchmark.h>

#include <omp.h>

#include <chrono>
#include <memory>

#include "align/CellCounts.h"
#include "align/PlaneMedian.h"
#include "base/Arr2DIter.h"
#include "base/ParallelChunks.h"
#include "image/ColourPlaneIter.h"
#include "tests/align/StarField.h"

namespace {

constexpr int32_t kWidth = 4000, kHeight = 3000;

struct Frame {
    Frame() : field(kWidth, kHeight, 2000.0, 8.0, 148)
    {
        field.AddSkyGradient(0.15, 0.4);
        std::uniform_real_distribution<double> x(10.0, kWidth - 10.0), y(10.0, kHeight - 10.0), unit(0.0, 1.0);
        for (int i = 0; i < 3000; ++i)
            field.AddStar({x(field.Rng()), y(field.Rng()), 200.0 * std::pow(400.0, unit(field.Rng())),
                           1.5 + unit(field.Rng())});
        for (int i = 0; i < 300; ++i)
            field.AddHotPixel(static_cast<int32_t>(x(field.Rng())), static_cast<int32_t>(y(field.Rng())),
                              3000.0 + 60000.0 * unit(field.Rng()));
        plane = field.Render();
    }
    StarField field;
    StarPlane plane;
};

const Frame& TheFrame()
{
    static const Frame frame;
    return frame;
}

// The cells of every second band, as detection measures them: the band's
// rows filtered first (not timed), so they are in the cache as detection
// finds them, and the raw plane's rows not.
void BM_SkyCells(benchmark::State& state)
{
    const Frame& frame = TheFrame();
    CellTables tables;
    tables.Ready();
    constexpr int32_t kRows = 32, kMargin = 16, kGap = 3;
    const int32_t cells = (kWidth - 2 * kMargin) / 64;
    std::vector<uint16_t> band(static_cast<size_t>(kRows) * kWidth);
    double checksum = 0.0;
    int64_t values = 0;
    for (auto _ : state) {
        for (int32_t y0 = 1; y0 + kRows < kHeight; y0 += 2 * kRows) {
            state.PauseTiming();
            MedianFilterRows(frame.plane.pixels, kWidth, kHeight, 1, y0, kRows, band.data());
            state.ResumeTiming();
            const uint16_t* raw = frame.plane.pixels + static_cast<int64_t>(y0) * kWidth;
            for (int32_t j = 0; j < cells; ++j) {
                const int32_t x0 = kMargin + (kWidth - 2 * kMargin) * j / cells;
                const int32_t x1 = kMargin + (kWidth - 2 * kMargin) * (j + 1) / cells;
                checksum += CellDifferences(band.data(), kWidth, kRows, x0, x1, kGap, 0, tables).noise;
                checksum += CellSky(band.data(), kWidth, kRows, x0, x1, tables).sky.level;
                checksum += CellDifferences(raw, kWidth, kRows, x0, x1, kGap, 0, tables).noise;
                values += 3 * (kRows / 2) * (x1 - x0);
            }
        }
    }
    state.counters["check"] = checksum / static_cast<double>(state.iterations());
    state.counters["ns/value"] = benchmark::Counter(static_cast<double>(values), benchmark::Counter::kIsRate |
                                                                                    benchmark::Counter::kInvert);
}

// The whole plane's statistics (its histogram, sums and sky).
void BM_PlaneStatistics(benchmark::State& state)
{
    const Frame& frame = TheFrame();
    const int threads = static_cast<int>(state.range(0));
    const int saved = omp_get_max_threads();
    omp_set_num_threads(threads);
    ColourPlaneIter iter;
    iter.pixelCount = static_cast<size_t>(kWidth) * kHeight;
    iter.pixels.reset(new uint16_t[iter.pixelCount]);
    std::copy(frame.plane.pixels, frame.plane.pixels + iter.pixelCount, iter.pixels.get());
    for (auto _ : state)
        benchmark::DoNotOptimize(iter.Measure());
    omp_set_num_threads(saved);
    state.counters["threads"] = threads;
    state.counters["ns/value"] = benchmark::Counter(static_cast<double>(iter.pixelCount) * state.iterations(),
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The plane of a grey frame read in place, as the alignment detects in it:
// its strips counted by the members of the loop into their shares (kept
// from frame to frame), then joined into the statistics.
void BM_PlaneStripCounts(benchmark::State& state)
{
    const Frame& frame = TheFrame();
    const int threads = static_cast<int>(state.range(0));
    const int saved = omp_get_max_threads();
    omp_set_num_threads(threads);
    std::vector<uint16_t> samples(frame.plane.pixels, frame.plane.pixels + static_cast<size_t>(kWidth) * kHeight);
    Arr2DIter cursor;
    cursor.InitRaw(samples.data(), kWidth, kHeight, sizeof(uint16_t), kWidth * sizeof(uint16_t));
    const PlaneSource source = PlaneSource::GreySamples(cursor);
    PlaneStripCopy copy;
    double sky = 0.0, concluding = 0.0;
    for (auto _ : state) {
        ColourPlaneIter iter;
        copy.Begin(iter, source, 1, kPlaneNotMosaic | kPlaneStatistics, nullptr, true);
        ForSlotChunks(copy.Strips(), copy.Parallel(), [&](int64_t s, int slot) { copy.CopyStrip(s, slot); });
        const auto start = std::chrono::steady_clock::now();
        copy.Conclude();
        concluding += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        sky = iter.skyLevel + iter.skyNoise + iter.mean + iter.sigma + iter.maxValue + iter.maxCount;
    }
    omp_set_num_threads(saved);
    state.counters["threads"] = threads;
    state.counters["check"] = sky;
    // The joining of the shares and the sky from the joined counts, on one
    // thread.
    state.counters["conclude ms"] = 1e3 * concluding / static_cast<double>(state.iterations());
    state.counters["ns/value"] = benchmark::Counter(static_cast<double>(kWidth) * kHeight * state.iterations(),
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

} // namespace

BENCHMARK(BM_PlaneStripCounts)->Arg(1)->Arg(6)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SkyCells)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlaneStatistics)->Arg(1)->Arg(6)->Unit(benchmark::kMillisecond)->UseRealTime();
