// Counting the histogram of a 6000 x 4000 display bitmap (24 bits), as the
// format and preview dialog does after every recomputation.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/BenchFrames.h"
#include "image/Dib.h"
#include "imagedoc/HistoLevels.h"

static void BM_DisplayHistogram(benchmark::State& state)
{
    std::unique_ptr<Dib> dib = RandomDisplayBitmap();
    DisplayHistogram h;
    for (auto _ : state) {
        CountDisplayHistogram(*dib, 0x1C, h);
        benchmark::DoNotOptimize(h.total[0]);
    }
    state.counters["MPix/s"] =
        benchmark::Counter(24.0 * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DisplayHistogram)->Unit(benchmark::kMillisecond)->UseRealTime();
