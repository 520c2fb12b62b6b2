// Demosaicing and the integer box reduction on a 6000 x 4000 Bayer mosaic,
// in megapixels per second, on one core and on all cores.
#include "base/Arr2DIter.h"
#include "base/Arry.h"
#include "image/BayerPhase.h"
#include "image/Demosaic.h"
#include "image/ImageGeometry.h"
#include "image/dRGB16Pixel.h"

#include <benchmark/benchmark.h>
#include <omp.h>

#include <random>

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

// A seeded mosaic with smooth structure and noise; phase (0, 0).
Arry& Mosaic()
{
    static Arry a = [] {
        Arry m;
        const int32_t ext[2] = {kWidth, kHeight};
        m.InitN(ArryElemType::Double, 2, ext);
        Arr2DIter it;
        it.Init(&m);
        std::mt19937 rng(42);
        const BayerPhase ph{0, 0};
        for (int x = 0; x < kWidth; ++x)
            for (int y = 0; y < kHeight; ++y) {
                const int v = 4000 + (x * 7 + y * 3) % 20000 + int(rng() % 2000);
                uint16_t w[3] = {0, 0, 0};
                w[ph.ColourAt(x, y)] = uint16_t(v);
                dRGB16Pixel(w[0], w[1], w[2]).StoreTo(reinterpret_cast<double*>(it.SetPos(x, y)));
            }
        return m;
    }();
    return a;
}

int Threads(const benchmark::State& state)
{
    return state.range(0) == 0 ? omp_get_num_procs() : int(state.range(0));
}

template <void (*Method)(BayerPhase, Arr2DIter&)>
void BM_Demosaic(benchmark::State& state)
{
    Arry& m = Mosaic();
    omp_set_num_threads(Threads(state));
    for (auto _ : state) {
        // Only the missing channels are written: the mosaic stays valid.
        Arr2DIter it;
        it.Init(&m);
        Method(BayerPhase{0, 0}, it);
        benchmark::ClobberMemory();
    }
    state.counters["MP/s"] =
        benchmark::Counter(double(kWidth) * kHeight * 1e-6 * state.iterations(), benchmark::Counter::kIsRate);
    state.counters["threads"] = Threads(state);
}

void BM_IntegerReduction(benchmark::State& state)
{
    Arry& m = Mosaic();
    omp_set_num_threads(Threads(state));
    Arry dst;
    ScaleImageArray(m, dst, 0.5); // the result array exists: it is reused
    for (auto _ : state) {
        ScaleImageArray(m, dst, 0.5);
        benchmark::ClobberMemory();
    }
    state.counters["MP/s"] =
        benchmark::Counter(double(kWidth) * kHeight * 1e-6 * state.iterations(), benchmark::Counter::kIsRate);
    state.counters["threads"] = Threads(state);
}

// Argument 1: one core; 0: all cores.
BENCHMARK(BM_Demosaic<DemosaicBilinear>)->Name("Bilinear")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Demosaic<DemosaicVNG>)->Name("VNG")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Demosaic<DemosaicPPG>)->Name("PPG")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Demosaic<DemosaicAHD>)->Name("AHD")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_IntegerReduction)->Name("IntegerReduction2x2")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
