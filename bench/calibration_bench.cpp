// Correction by dark and flat, frame accumulation and the streaming Bayer
// interpolation on a 6000 x 4000 frame, in megapixels per second on one
// core and on all cores; the correction plus accumulation is set against a
// multi-threaded memcpy of the same bytes (frame, dark and flat read, frame
// and cells written), timed in the same benchmark.
#include "base/Arr2DIter.h"
#include "base/Arry.h"
#include "calib/CorrIter.h"
#include "calib/DebayerIter.h"
#include "calib/FrameAccumulator.h"
#include "image/dRGB16Pixel.h"

#include <benchmark/benchmark.h>
#include <omp.h>

#include <chrono>
#include <cstring>
#include <random>
#include <vector>

namespace {

// Times the calibration steps on one set of random frames that Frames() builds on first use. A
// pixel is 8 bytes, four 16-bit words packed into one element of a Double array, so the element's
// value as a double has no meaning here. Correction overwrites its input and therefore runs on a
// copy, while plain accumulation and interpolation take the shared frame. The benchmark argument
// goes through Threads() to OpenMP and to the counters, and SetRate() comes after the loop because
// it needs the final iteration count.
constexpr int kWidth = 6000;
constexpr int kHeight = 4000;
constexpr double kMegapixels = double(kWidth) * kHeight * 1e-6;

// Values run from lo to lo + span - 1 and must stay below 65536, or the shifts in the packing
// would spill into the next word. The flat, with lo 20000 and span 20000, gets 20000 to 39999. A
// fixed seed makes the frame the same in each run.
Arry MakeFrame(uint32_t seed, uint16_t lo, uint16_t span)
{
    Arry a;
    const int32_t ext[2] = {kWidth, kHeight};
    a.InitN(ArryElemType::Double, 2, ext);
    std::mt19937 rng(seed);
    uint64_t* p = reinterpret_cast<uint64_t*>(a.Data());
    for (size_t i = 0; i < size_t(kWidth) * kHeight; ++i) {
        const uint64_t v = lo + rng() % span;
        const uint64_t w3 = lo + rng() % span;
        // The three low words share one value and the top word gets its own draw: v = 1 and w3 = 2
        // pack to 0x0002000100010001.
        p[i] = v | (v << 16) | (v << 32) | (w3 << 48);
    }
    return a;
}

struct Data {
    Arry frame = MakeFrame(1, 0, 60000);
    Arry dark = MakeFrame(2, 0, 2000);
    Arry flat = MakeFrame(3, 20000, 20000);
    std::vector<float> table;
    // The constructor body runs after the member initialisers, so flat is already filled when the
    // table is built from it.
    Data() { BuildFlatFactorTable(flat, table); }
};

Data& Frames()
{
    static Data d;
    return d;
}

// Argument 0 stands for all processors; another value is the thread count itself.
int Threads(const benchmark::State& state)
{
    return state.range(0) == 0 ? omp_get_num_procs() : int(state.range(0));
}

void SetRate(benchmark::State& state)
{
    state.counters["MP/s"] = benchmark::Counter(kMegapixels * state.iterations(), benchmark::Counter::kIsRate);
    state.counters["threads"] = Threads(state);
}

// The iterator is handed addresses inside d, so d has to outlive it; the static object from
// Frames() does.
void SetupCorr(CorrIter& it, Data& d)
{
    it.SetFrame(0, &d.dark, nullptr);
    it.SetFrame(1, &d.flat, nullptr);
    it.SetFlatTable(d.table.data());
    it.SetMode(3);
}

void BM_CorrectMosaic(benchmark::State& state)
{
    Data& d = Frames();
    omp_set_num_threads(Threads(state));
    Arry work;
    work.InitCopy(d.frame, d.frame.ElemType(), 0);
    CorrIter it;
    SetupCorr(it, d);
    for (auto _ : state) {
        state.PauseTiming();
        // Restores the uncorrected pixels, since the previous pass overwrote them. The copy of
        // 192,000,000 bytes stays outside the measured time.
        std::memcpy(work.Data(), d.frame.Data(), size_t(kWidth) * kHeight * 8);
        state.ResumeTiming();
        it.ApplyToMosaic(work, nullptr);
        benchmark::ClobberMemory();
    }
    SetRate(state);
}

void BM_CorrectColourPixels(benchmark::State& state)
{
    Data& d = Frames();
    Arry work;
    work.InitCopy(d.frame, d.frame.ElemType(), 0);
    for (auto _ : state) {
        // A new iterator for each pass starts the walk from the set-up state; its set-up is part
        // of the measured time.
        CorrIter it;
        SetupCorr(it, d);
        Arr2DIter px;
        px.Init(&work);
        do
            it.Apply(reinterpret_cast<double*>(px.Ptr()));
        while (px.Step());
        benchmark::ClobberMemory();
    }
    SetRate(state);
}

void BM_Accumulate(benchmark::State& state)
{
    Data& d = Frames();
    omp_set_num_threads(Threads(state));
    FrameAccumulator acc;
    // The first frame is added before timing, so the loop measures adding to an accumulator that
    // already holds one.
    acc.AddArray(d.frame);
    for (auto _ : state) {
        acc.AddArray(d.frame);
        benchmark::ClobberMemory();
    }
    SetRate(state);
}

// Correction plus accumulation against a parallel memcpy of the bytes they
// move; the ratio is memcpy time / work time (1 = as fast as memcpy).
void BM_CorrectAndAccumulateVsMemcpy(benchmark::State& state)
{
    Data& d = Frames();
    omp_set_num_threads(Threads(state));
    const size_t frameBytes = size_t(kWidth) * kHeight * 8;
    // Read frame, dark, flat and cells; write frame and cells.
    const size_t bytes = 3 * frameBytes + 2 * frameBytes + 2 * 2 * frameBytes;
    // A memcpy reads and writes each byte it copies, so half the total is enough: 9 frames of 192
    // MB are 1728 MB moved, by a copy of 864 MB. The vectors zero their storage, which touches the
    // pages before the clock starts.
    std::vector<uint8_t> from(bytes / 2), to(bytes / 2);
    Arry work;
    work.InitCopy(d.frame, d.frame.ElemType(), 0);
    FrameAccumulator acc;
    acc.AddArray(d.frame);
    CorrIter it;
    SetupCorr(it, d);
    double workSeconds = 0, copySeconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::memcpy(work.Data(), d.frame.Data(), frameBytes);
        // The copy is timed by its own clock while the benchmark timer is paused, so it enters the
        // ratio but not MP/s.
        const auto c0 = std::chrono::steady_clock::now();
        const int64_t chunks = 64;
#pragma omp parallel for schedule(static)
        for (int64_t k = 0; k < chunks; ++k) {
            // Chunk k ends where chunk k + 1 begins, so the 64 chunks cover the buffer without gap
            // or overlap even if its size is no multiple of 64.
            const size_t a = to.size() * k / chunks, b = to.size() * (k + 1) / chunks;
            std::memcpy(to.data() + a, from.data() + a, b - a);
        }
        copySeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - c0).count();
        state.ResumeTiming();
        const auto w0 = std::chrono::steady_clock::now();
        it.ApplyToMosaic(work, nullptr);
        acc.AddArray(work);
        benchmark::ClobberMemory();
        workSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - w0).count();
    }
    SetRate(state);
    state.counters["memcpy/work"] = copySeconds / workSeconds;
}

void BM_DebayerStream(benchmark::State& state)
{
    Data& d = Frames();
    const int threads = Threads(state);
    omp_set_num_threads(threads);
    Arry out;
    const int32_t ext[2] = {kWidth, kHeight};
    out.InitN(ArryElemType::Double, 2, ext);
    for (auto _ : state) {
        // Bands of rows, each with its own iterator starting by a section.
#pragma omp parallel for schedule(static)
        for (int b = 0; b < threads; ++b) {
            // One band per thread. With 3 threads the bounds are 0, 1333, 2666 and 4000, so the
            // last band takes the extra row and no output row is written twice.
            const int y0 = kHeight * b / threads, y1 = kHeight * (b + 1) / threads;
            DebayerIter it;
            it.colPhase = 0;
            it.rowPhase = 0;
            it.flags = DebayerIter::kSourceWord16;
            Arr2DIter src, dst;
            src.Init(&d.frame);
            dst.Init(&out);
            it.BeginSection(src, nullptr, y0, 0, kWidth);
            for (int y = y0; y < y1; ++y) {
                dst.SetLanePos(1, uint32_t(y));
                dst.SetLanePos(0, 0);
                it.WriteRow(dst);
                // Moves the source on only after the current row is written. The break leaves the
                // row loop of this band, not the parallel loop.
                if (!it.NextRow(src, nullptr))
                    break;
            }
        }
        benchmark::ClobberMemory();
    }
    SetRate(state);
}

// Wall time is needed for the rates here, because the CPU time of the main thread would miss the
// work of the other OpenMP threads.
BENCHMARK(BM_CorrectMosaic)->Name("CorrectMosaicDarkFlat")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CorrectColourPixels)->Name("CorrectColourPixelByPixel")->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Accumulate)->Name("Accumulate")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CorrectAndAccumulateVsMemcpy)->Name("CorrectAndAccumulateVsMemcpy")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DebayerStream)->Name("DebayerStream")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
