// Counting the histogram of a 6000 x 4000 display bitmap (24 bits), as the
// format and preview dialog does after every recomputation.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>

#include "image/Dib.h"
#include "imagedoc/HistoLevels.h"

static void BM_DisplayHistogram(benchmark::State& state)
{
    std::unique_ptr<Dib> dib = Dib::Create(6000, 4000, 24);
    std::mt19937 random(7);
    for (uint64_t i = 0; i < dib->BitsSize(); ++i)
        dib->Bits()[i] = static_cast<uint8_t>(random() >> 24);
    DisplayHistogram h;
    for (auto _ : state) {
        CountDisplayHistogram(*dib, 0x1C, h);
        benchmark::DoNotOptimize(h.total[0]);
    }
    state.counters["MPix/s"] =
        benchmark::Counter(24.0 * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DisplayHistogram)->Unit(benchmark::kMillisecond)->UseRealTime();
