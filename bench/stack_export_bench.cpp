// Speed of exporting a 6000 x 4000 stack of three frames: the copy of the
// sums, their normalisation and the 32-bit TIFF or FITS file with weights
// written to /tmp, in megapixels per second.
#include "stack/StackAccumulator.h"
#include "stack/StackExport.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <string>
#include <unistd.h>

namespace {

constexpr uint32_t kW = 6000, kH = 4000;

void Fill(StackAccumulator& acc)
{
    acc.SetSizeUnit(kW, kH);
    std::mt19937 rng(7);
    for (uint32_t y = 0; y < kH; ++y)
        for (uint32_t x = 0; x < kW; ++x) {
            uint32_t* c = acc.Cell(x, y);
            for (int i = 0; i < 3; ++i)
                c[i] = (rng() & 0xFFFF) * 3;
            c[3] = 3;
        }
    acc.frameCount = 3;
}

void Export(benchmark::State& state, int type, const char* ext)
{
    StackAccumulator acc;
    Fill(acc);
    const std::string path = std::string("/tmp/orv-stack-export-") + std::to_string(::getpid()) + "." + ext;
    for (auto _ : state) {
        const StackExportResult r = ExportStack(type, path.c_str(), acc, 0, 1.0, true, "Summe");
        if (r.message)
            state.SkipWithError(r.message);
    }
    std::remove(path.c_str());
    state.counters["MP/s"] =
        benchmark::Counter(double(kW) * kH / 1e6 * double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_ExportStackTiff32(benchmark::State& state)
{
    Export(state, kStackExportTiff, "tif");
}
BENCHMARK(BM_ExportStackTiff32)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ExportStackFits32(benchmark::State& state)
{
    Export(state, kStackExportFits, "fits");
}
BENCHMARK(BM_ExportStackFits32)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
