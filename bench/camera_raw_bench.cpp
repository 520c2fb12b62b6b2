// Camera RAW decoding through LibRaw: a 6000 x 4000 DNG written here, read
// as a kept mosaic and as AHD colour, in megapixels per second.
#include "image/ImageFileIter.h"

#include "bench/BenchDng.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using benchdng::DngPath;
using benchdng::kHeight;
using benchdng::kWidth;

// decodeChoice 0 keeps the mosaic, 5 interpolates with AHD.
void BM_CameraRaw(benchmark::State& state)
{
    const std::string& path = DngPath();
    for (auto _ : state) {
        ImageFileIter it;
        it.raw.decodeChoice = static_cast<uint16_t>(state.range(0));
        if (!it.Open(path.c_str(), 0, true, 1)) {
            state.SkipWithError(it.ErrorText());
            break;
        }
        benchmark::DoNotOptimize(it.GetArray());
    }
    state.counters["MP/s"] =
        benchmark::Counter(double(kWidth) * kHeight * 1e-6 * double(state.iterations()), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_CameraRaw)->ArgName("choice")->Arg(0)->Arg(5)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
