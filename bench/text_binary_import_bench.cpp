// Throughput of bringing numbers in: a text of two columns read over all its
// lines with AsciiFile::ReadAllNumbers (MB/s of text), and 24 million floats
// (a 6000 x 4000 frame) read from a raw binary file by RandomImport, blockwise
// and with a gap that forces one value at a time (MB/s of file data).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include "base/Arry.h"
#include "data/AsciiFile.h"
#include "data/RandomFile.h"

namespace {

constexpr uint32_t kFrameValues = 6000 * 4000;

const std::string& Text()
{
    static const std::string text = [] {
        std::string t;
        std::mt19937 rng(7);
        char line[64];
        for (int i = 0; i < 1000000; ++i) {
            std::snprintf(line, sizeof line, "%d\t%.6g\r\n", i, double(rng() % 100000) / 7.0);
            t += line;
        }
        return t;
    }();
    return text;
}

const std::string& FloatFile()
{
    static const std::string path = [] {
        std::string p = "/tmp/orvanex-import-bench-" + std::to_string(::getpid()) + ".bin";
        std::vector<float> values(kFrameValues);
        std::mt19937 rng(9);
        for (float& v : values)
            v = float(rng() % 65536);
        std::FILE* f = std::fopen(p.c_str(), "wb");
        std::fwrite(values.data(), sizeof(float), values.size(), f);
        std::fclose(f);
        return p;
    }();
    return path;
}

void SetRate(benchmark::State& state, double bytes)
{
    state.counters["MB/s"] = benchmark::Counter(double(state.iterations()) * bytes / 1e6, benchmark::Counter::kIsRate);
}

void BM_ReadAllNumbers(benchmark::State& state)
{
    const std::string& text = Text();
    for (auto _ : state) {
        AsciiFile f;
        f.AttachMemory(text.data(), static_cast<uint32_t>(text.size()));
        Arry a;
        uint32_t lines = 0;
        benchmark::DoNotOptimize(f.ReadAllNumbers(a, &lines));
    }
    SetRate(state, double(Text().size()));
}
BENCHMARK(BM_ReadAllNumbers)->Unit(benchmark::kMillisecond);

void BM_RandomImportFloats(benchmark::State& state)
{
    const int32_t gap = static_cast<int32_t>(state.range(0));
    const std::string& path = FloatFile();
    for (auto _ : state) {
        RandomImport f;
        if (const char* error = f.OpenRead(path.c_str(), 0)) {
            state.SkipWithError(error);
            break;
        }
        Arry a;
        benchmark::DoNotOptimize(f.ImportSpec(a, {0, gap, -1, BinFloat}));
    }
    SetRate(state, double(kFrameValues) * 4);
}
BENCHMARK(BM_RandomImportFloats)->Arg(0)->Arg(4)->Unit(benchmark::kMillisecond);

}  // namespace
