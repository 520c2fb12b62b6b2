// The computed image of a whole 6000 x 4000 16-bit colour mosaic with dark,
// flat, Bayer interpolation and gradation, into a 24-bit DIB and into a
// packed-pixel array, in megapixels per second on one core and on all
// cores. The set-up checks that both thread counts give the same bytes.
#include "base/Arr2DIter.h"
#include "base/Arry.h"
#include "calib/CorrIter.h"
#include "calib/GradationTable.h"
#include "calib/ImageCompute.h"
#include "calib/StarFringeMap.h"
#include "image/Dib.h"
#include "image/ImageViewParams.h"

#include <benchmark/benchmark.h>
#include <omp.h>

#include <sys/resource.h>

#include <chrono>
#include <cstring>
#include <random>
#include <vector>

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;
constexpr double kMegapixels = double(kWidth) * kHeight * 1e-6;

// Fills a frame with values from lo to lo + span - 1; the seed makes them repeatable. span must
// not be 0, and lo + span must not exceed 65536, or a value would spill into the next 16-bit
// field.
Arry MakeFrame(uint32_t seed, uint16_t lo, uint16_t span)
{
    Arry a;
    const int32_t ext[2] = {kWidth, kHeight};
    a.InitN(ArryElemType::Double, 2, ext);
    std::mt19937 rng(seed);
    uint64_t* p = reinterpret_cast<uint64_t*>(a.Data());
    for (size_t i = 0; i < size_t(kWidth) * kHeight; ++i) {
        const uint64_t v = lo + rng() % span;
        // Writes the bits of the Double element directly: the same value in the three low 16-bit
        // fields and a fixed mark in the top one. v = 1 gives 0xBF8D000100010001.
        p[i] = v | (v << 16) | (v << 32) | (uint64_t(0xBF8D) << 48);
    }
    return a;
}

// in holds pointers to the other members, so a copied or moved Data would still point into the old
// one. Frames() therefore hands out a reference to one static object.
struct Data {
    Arry frame = MakeFrame(1, 0, 60000);
    Arry dark = MakeFrame(2, 0, 2000);
    Arry flat = MakeFrame(3, 20000, 20000);
    std::vector<float> table;
    ImageViewParams params;
    GradationTable gradation;
    StarFringeMap map;
    ComputeInput in;
    bool identical = true;

    Data()
    {
        // Comes before table.data() is taken below, since filling the vector may move its storage.
        BuildFlatFactorTable(flat, table);
        params.Init();
        params.format = 0x11 | (1 << 5); // 16-bit mosaic
        params.correctionFlags = 0x003C | 0x40; // channels, interpolation, balance
        params.displayFlags = 0x001C;
        params.gradationType = 2;
        params.gamma = 2.5;
        params.black = 1000;
        params.white = 60000;
        in.image = &frame;
        in.params = &params;
        in.gradation = &gradation;
        in.fringeMap = &map;
        in.correction.dark = &dark;
        in.correction.flat = &flat;
        in.correction.flatTable = table.data();
        // One core and all cores give the same bytes.
        std::unique_ptr<Dib> one, all;
        Arry a1, aN;
        omp_set_num_threads(1);
        ImageComputation c(in);
        c.ToDib(one, 0);
        c.ToArray(a1, 0);
        omp_set_num_threads(omp_get_num_procs());
        c.ToDib(all, 0);
        c.ToArray(aN, 0);
        // The null checks come first, so a missing bitmap counts as a difference instead of being
        // dereferenced. The array comparison covers 8 bytes per pixel, 192 million in all.
        identical = one && all && std::memcmp(one->Bits(), all->Bits(), one->BitsSize()) == 0 &&
                    std::memcmp(a1.Data(), aN.Data(), size_t(kWidth) * kHeight * 8) == 0;
    }
};

Data& Frames()
{
    static Data d;
    return d;
}

int Threads(const benchmark::State& state)
{
    // The argument 0 stands for all processors; other values are the thread count itself.
    return state.range(0) == 0 ? omp_get_num_procs() : int(state.range(0));
}

// CPU seconds of the whole process (all threads).
double ProcessCpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + 1e-6 * double(u.ru_utime.tv_usec + u.ru_stime.tv_usec);
}

// Cores busy on average during the timed loop: CPU time over wall time.
struct CoreMeter {
    double cpu0 = ProcessCpuSeconds();
    std::chrono::steady_clock::time_point t0 = std::chrono::steady_clock::now();
    double Cores() const
    {
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        return wall > 0 ? (ProcessCpuSeconds() - cpu0) / wall : 0.0;
    }
};

void SetRate(benchmark::State& state, const Data& d)
{
    state.counters["MP/s"] = benchmark::Counter(kMegapixels * state.iterations(), benchmark::Counter::kIsRate);
    state.counters["threads"] = Threads(state);
    // A mismatch does not stop the run; it shows as 0 in this counter.
    state.counters["identical"] = d.identical ? 1 : 0;
}

void BM_ComputeToDib(benchmark::State& state)
{
    // Has to precede the next line: the first call constructs Data, which leaves the thread count
    // at all processors and would override the one chosen here.
    Data& d = Frames();
    omp_set_num_threads(Threads(state));
    std::unique_ptr<Dib> dib;
    ImageComputation c(d.in);
    // An untimed pass, so that first-time costs such as creating the bitmap stay out of both the
    // loop and the meter.
    c.ToDib(dib, 0);
    const CoreMeter meter;
    for (auto _ : state) {
        c.ToDib(dib, 0);
        benchmark::ClobberMemory();
    }
    state.counters["cores busy"] = meter.Cores();
    SetRate(state, d);
}

void BM_ComputeToArray(benchmark::State& state)
{
    Data& d = Frames();
    omp_set_num_threads(Threads(state));
    Arry out;
    ImageComputation c(d.in);
    // As with the bitmap, out is filled once before the meter and the timing start.
    c.ToArray(out, 0);
    const CoreMeter meter;
    for (auto _ : state) {
        c.ToArray(out, 0);
        benchmark::ClobberMemory();
    }
    state.counters["cores busy"] = meter.Cores();
    SetRate(state, d);
}

} // namespace

// Wall time is needed here: by default the library goes by the CPU time of the main thread, which
// leaves out the work of the other threads and would distort MP/s.
BENCHMARK(BM_ComputeToDib)->Name("ComputeMosaicToDib")->Arg(1)->Arg(2)->Arg(4)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ComputeToArray)->Name("ComputeMosaicToArray")->Arg(1)->Arg(2)->Arg(4)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
