// Contour tracing of a smooth 1000 x 1000 grid at 20 levels, and 500 rows of
// 500 points through the floating horizon of a 1920-pixel data area: the
// Qt-free cores of colour maps and hidden-line surfaces, one core, with the
// peak memory beside them.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "bench/BenchMemory.h"
#include "diagram/ContourTracer.h"
#include "diagram/Horizon.h"

namespace {

void ContourLevels(benchmark::State& state)
{
    const uint32_t n = static_cast<uint32_t>(state.range(0));
    std::vector<double> xs(n), ys(n), z(static_cast<size_t>(n) * n);
    for (uint32_t i = 0; i < n; ++i)
        xs[i] = ys[i] = -1 + 2.0 * i / (n - 1);
    for (uint32_t j = 0; j < n; ++j)
        for (uint32_t i = 0; i < n; ++i)
            z[static_cast<size_t>(j) * n + i] = std::sin(3 * xs[i]) * std::cos(2 * ys[j]) + xs[i] * ys[j];
    size_t points = 0;
    for (auto _ : state) {
        ContourTracer t;
        t.BuildOnAxes(xs.data(), n, ys.data(), n, z.data());
        std::vector<ContourLine> lines;
        for (int k = 0; k < 20; ++k) {
            t.TraceLevel(-1.5 + 3.0 * k / 19, 250, lines);
            for (const ContourLine& l : lines)
                points += l.x.size();
        }
        benchmark::DoNotOptimize(points);
    }
    state.counters["peak_MB"] = PeakMegabytes();
}
BENCHMARK(ContourLevels)->Arg(1000)->Unit(benchmark::kMillisecond);

class NullSink : public HorizonSink {
public:
    void MoveTo(double, double) override { ++moves; }
    void LineTo(double, double, uint32_t) override { ++lines; }
    size_t moves = 0, lines = 0;
};

void HorizonRows(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const int columns = static_cast<int>(state.range(1));
    NullSink sink;
    for (auto _ : state) {
        Horizon h;
        h.Init(columns, 1, 2);
        for (int r = 0; r < n; ++r) {
            const double depth = 0.3 * r / n;
            h.MoveTo(depth, 0.2 + depth, sink);
            for (int i = 1; i < n; ++i) {
                const double x = 0.7 * i / (n - 1) + depth;
                h.DrawVisible(x, 0.2 + depth + 0.1 * std::sin(20.0 * i / n + r * 0.05), sink);
            }
        }
        benchmark::DoNotOptimize(sink.lines);
    }
    state.counters["peak_MB"] = PeakMegabytes();
}
// Screen width, and a 600-dpi A4 page (bounded by the horizon's cap).
BENCHMARK(HorizonRows)->Args({500, 1920})->Args({500, 4961})->Unit(benchmark::kMillisecond);

}  // namespace
