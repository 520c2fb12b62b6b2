// Resampling and accumulating one 6000 x 4000 16-bit frame (bilinear, a
// sub-pixel shift with a small rotation; also the shift alone and a whole-
// pixel shift) into the stack sums, and the same frame through the sigma-
// clipping passes, in megapixels per second on one core and on all cores.
// The plain add is set against a parallel memcpy of the bytes it moves
// (frame read, cells read and written). A Bayer mosaic of that size is
// drizzled into the colour sums or copied whole-pixel by colour.
#include "base/Arry.h"
#include "image/ImageFileIter.h"
#include "image/ImageViewParams.h"
#include "stack/ImageListEntry.h"
#include "stack/StackAccumulator.h"
#include "stack/StackCombineSettings.h"

#include <benchmark/benchmark.h>
#include <omp.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;
constexpr double kMegapixels = double(kWidth) * kHeight * 1e-6;

// A colour frame, or a grey one (three equal colours) of the same values.
const Arry& Frame(bool grey = false)
{
    auto make = [](bool g) {
        Arry a;
        const int32_t ext[2] = {kWidth, kHeight};
        a.InitN(ArryElemType::Double, 2, ext);
        std::mt19937 rng(1);
        uint64_t* p = reinterpret_cast<uint64_t*>(a.Data());
        for (size_t i = 0; i < size_t(kWidth) * kHeight; ++i) {
            const uint64_t v = rng() % 60000;
            p[i] = v | ((g ? v : v + 7) << 16) | ((g ? v : v + 13) << 32) | (uint64_t(0xBF8D) << 48);
        }
        return a;
    };
    static const Arry colour = make(false);
    if (!grey)
        return colour;
    static const Arry greyFrame = make(true);
    return greyFrame;
}

// 0: sub-pixel shift and a small rotation (every pixel mapped); 1: the
// sub-pixel shift alone (rows and columns mapped once); 2: whole pixels
// (copied without the resampler).
ImageListEntry Placement(int kind = 0)
{
    ImageListEntry e;
    e.X = kind == 2 ? 3 * 256 : 3.3f * 256;
    e.Y = kind == 2 ? -2 * 256 : -2.7f * 256;
    e.Angle = kind == 0 ? 0.002f : 0.0f;
    return e;
}

int Threads(const benchmark::State& state)
{
    return state.range(0) == 0 ? omp_get_num_procs() : int(state.range(0));
}

void SetRate(benchmark::State& state)
{
    state.counters["MP/s"] = benchmark::Counter(kMegapixels * state.iterations(), benchmark::Counter::kIsRate);
    state.counters["threads"] = Threads(state);
}

bool AddOnce(StackAccumulator& acc, StackCombineSettings* cs, int kind = 0, bool grey = false)
{
    ImageFileIter it;
    if (!it.SetArray(&Frame(grey)))
        return false;
    return acc.AddFrame(it, Placement(kind), nullptr, 0, cs);
}

void BM_ResampleAccumulate(benchmark::State& state)
{
    Frame();
    omp_set_num_threads(Threads(state));
    StackAccumulator acc;
    acc.SetSizeUnit(kWidth, kHeight);
    const size_t bytes = size_t(kWidth) * kHeight * 16;
    std::vector<uint8_t> from(bytes + size_t(kWidth) * kHeight * 8, 1), to(from.size());
    double copySeconds = 0, workSeconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const auto c0 = std::chrono::steady_clock::now();
        const int64_t chunks = 64;
#pragma omp parallel for schedule(static)
        for (int64_t k = 0; k < chunks; ++k) {
            const size_t a = from.size() * k / chunks, b = from.size() * (k + 1) / chunks;
            std::memcpy(to.data() + a, from.data() + a, b - a);
        }
        copySeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - c0).count();
        state.ResumeTiming();
        const auto w0 = std::chrono::steady_clock::now();
        if (!AddOnce(acc, nullptr, int(state.range(1))))
            state.SkipWithError("frame not added");
        benchmark::ClobberMemory();
        workSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - w0).count();
    }
    SetRate(state);
    state.counters["memcpy/work"] = copySeconds / workSeconds;
    state.counters["placement"] = double(state.range(1));
}

// Pass 0 collects sums and squares, pass 1 keeps the samples below the
// limits; each iteration adds the frame once in the pass. The third
// argument 1 takes a grey frame, which the combiner sums in one channel.
void BM_SigmaPass(benchmark::State& state)
{
    const bool grey = state.range(2) == 1;
    Frame(grey);
    omp_set_num_threads(Threads(state));
    StackAccumulator acc;
    acc.SetSizeUnit(kWidth, kHeight);
    StackCombineSettings cs;
    cs.Begin(2, acc);
    cs.SetKappa(3.0f);
    if (state.range(1) == 1) {
        AddOnce(acc, &cs, 0, grey);
        cs.Finish();
        cs.NextPass();
    }
    for (auto _ : state) {
        if (!AddOnce(acc, &cs, 0, grey))
            state.SkipWithError("frame not added");
        benchmark::ClobberMemory();
    }
    SetRate(state);
    state.counters["pass"] = double(state.range(1));
    state.counters["grey"] = double(state.range(2));
}

// Bayer-drizzle AddFrame of the frame read as a mosaic: 0 sub-pixel shift
// and rotation, 1 the sub-pixel shift alone (both sampled by colour into the
// colour sums), 2 whole pixels (each pixel's own colour into the main sums).
// The reader owns a fresh copy of the frame each time, made untimed.
void BM_BayerDrizzle(benchmark::State& state)
{
    Frame();
    omp_set_num_threads(Threads(state));
    const int kind = int(state.range(1));
    ImageViewParams params;
    params.format = 0x10 | 0x1;
    StackAccumulator acc(&params);
    acc.debayer.sizeMode = 0;
    acc.SetSizeUnit(kWidth, kHeight);
    acc.Clear(false);
    acc.colourMode = kind != 2;
    if (acc.colourMode)
        acc.EnsureColourBuffer();
    for (auto _ : state) {
        state.PauseTiming();
        auto copy = std::make_unique<Arry>();
        copy->Assign(Frame(), 0);
        ImageFileIter it;
        it.AdoptArray(std::move(copy));
        state.ResumeTiming();
        if (!acc.AddFrame(it, Placement(kind), nullptr, 0, nullptr))
            state.SkipWithError("frame not added");
        benchmark::ClobberMemory();
    }
    SetRate(state);
    state.counters["placement"] = double(kind);
}

BENCHMARK(BM_ResampleAccumulate)
    ->Name("ResampleAccumulate")
    ->Args({1, 0})
    ->Args({0, 0})
    ->Args({1, 1})
    ->Args({0, 1})
    ->Args({1, 2})
    ->Args({0, 2})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_BayerDrizzle)
    ->Name("BayerDrizzle")
    ->Args({1, 0})
    ->Args({0, 0})
    ->Args({1, 1})
    ->Args({0, 1})
    ->Args({1, 2})
    ->Args({0, 2})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_SigmaPass)
    ->Name("SigmaPass")
    ->Args({1, 0, 0})
    ->Args({0, 0, 0})
    ->Args({1, 1, 0})
    ->Args({0, 1, 0})
    ->Args({1, 0, 1})
    ->Args({0, 0, 1})
    ->Args({1, 1, 1})
    ->Args({0, 1, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
