// Smoothing of a summed 6000 x 4000 master flat by each method (running
// median and mean, whole-image, tiled and radial polynomial), in seconds per
// run and megapixels per second. The sums are restored outside the timing.
#include "calib/FrameAccumulator.h"

#include "base/Arr2DIter.h"
#include "base/Arry.h"
#include "base/ProgressInfo.h"
#include "image/dRGB16Pixel.h"

#include <benchmark/benchmark.h>

#include <random>

namespace {

constexpr int kW = 6000, kH = 4000;

// A progress sink for the tiled and radial fits: it draws nothing, and IsAborted answers false, so
// a fit that asks is not told to stop half-way.
class QuietProgress : public ProgressInfo {
public:
    int EnsureWindow() override { return 1; }
    bool IsAborted() override { return false; }
    void SetRange(int, int) override {}
    void SetPos(int) override {}
    bool SetPosRel(int) override { return false; }
};

// One vignetted, noisy flat; the accumulator holds it four times.
const Arry& Flat()
{
    // Built on the first call and shared by the later runs. That first call comes from Run while
    // its timer is paused, so drawing 24 million noise values is not timed.
    static Arry a = [] {
        Arry f;
        const int32_t ext[2] = {kW, kH};
        f.InitN(ArryElemType::Double, 2, ext);
        std::mt19937 rng(7);
        std::normal_distribution<double> noise(0.0, 200.0);
        Arr2DIter it;
        it.Init(&f);
        for (int x = 0; x < kW; ++x)
            for (int y = 0; y < kH; ++y) {
                // The brightest point lies at (3100, 1900), off the middle of the frame. At the
                // corner (0, 0), q is about 1.47 and the factor about 0.646, so the level there is
                // near 25800 before noise.
                const double dx = (x - 3100.0) / 3000.0, dy = (y - 1900.0) / 3000.0;
                const double q = dx * dx + dy * dy;
                const double v = 40000.0 * (1.0 - 0.3 * q + 0.04 * q * q) + noise(rng);
                // Clamped before the cast, because converting a double outside the range of
                // uint16_t is undefined.
                const uint16_t g = uint16_t(v < 0 ? 0 : v > 65535 ? 65535 : v);
                // The Double element serves as storage for a packed pixel, not as a number. With g
                // = 40000 the three channels are 30000, 40000 and 20000.
                dRGB16Pixel(uint16_t(g * 3 / 4), g, uint16_t(g / 2)).StoreTo(reinterpret_cast<double*>(it.SetPos(x, y)));
            }
        return f;
    }();
    return a;
}

template <class Op>
void Run(benchmark::State& state, Op op)
{
    FrameAccumulator acc;
    for (auto _ : state) {
        state.PauseTiming();
        // acc outlives the iteration, so without this a second pass would add four frames to what
        // op left behind.
        acc.Clear();
        for (int i = 0; i < 4; ++i)
            acc.AddArray(Flat());
        state.ResumeTiming();
        op(acc);
        benchmark::DoNotOptimize(acc.Cell(0, 0));
    }
    state.counters["MP/s"] =
        benchmark::Counter(double(kW) * kH / 1e6 * state.iterations(), benchmark::Counter::kIsRate);
}

void BM_FlatMedian11(benchmark::State& state)
{
    // The fourth argument is what separates this run from the mean below; the window sizes are the
    // same.
    Run(state, [](FrameAccumulator& acc) { acc.Smooth(-1, 11, 11, true, 1); });
}
void BM_FlatMean11(benchmark::State& state)
{
    Run(state, [](FrameAccumulator& acc) { acc.Smooth(-1, 11, 11, false, 1); });
}
void BM_FlatPolyWholeOrder4(benchmark::State& state)
{
    Run(state, [](FrameAccumulator& acc) { acc.FitPolynomial(-1, 4); });
}
void BM_FlatPolyTiledOrder3Tile256(benchmark::State& state)
{
    QuietProgress p;
    Run(state, [&](FrameAccumulator& acc) { acc.FitPolynomialTiled(-1, 3, 256, p); });
}
void BM_FlatPolyRadialOrder4(benchmark::State& state)
{
    QuietProgress p;
    Run(state, [&](FrameAccumulator& acc) { acc.FitRadialPolynomial(-1, 4, p); });
}

BENCHMARK(BM_FlatMedian11)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_FlatMean11)->Unit(benchmark::kSecond)->Iterations(2);
BENCHMARK(BM_FlatPolyWholeOrder4)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_FlatPolyTiledOrder3Tile256)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_FlatPolyRadialOrder4)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace
