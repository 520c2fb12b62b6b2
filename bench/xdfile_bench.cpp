// Throughput of storing and reading back a 6000 x 4000 double image as one
// array record of the xdf container, raw and deflated at the default level,
// in MB/s of image data (192 MB per pass).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <unistd.h>

#include "base/Arry.h"
#include "data/XtdDataFile.h"

namespace {

constexpr uint32_t kWidth = 6000;
constexpr uint32_t kHeight = 4000;
constexpr uint32_t kBytes = kWidth * kHeight * 8;

// A sky-like frame: a smooth background gradient with a little noise, in
// whole counts as a camera delivers them; y is innermost.
const Arry& Image()
{
    static const Arry image = [] {
        Arry a;
        const int32_t extents[2] = {int32_t(kWidth), int32_t(kHeight)};
        a.InitN(ArryElemType::Double, 2, extents);
        double* v = reinterpret_cast<double*>(a.Data());
        std::mt19937 rng(42);
        for (uint32_t x = 0; x < kWidth; ++x)
            for (uint32_t y = 0; y < kHeight; ++y)
                v[size_t(x) * kHeight + y] = 1000.0 + x / 60 + y / 40 + double(rng() % 16);
        return a;
    }();
    return image;
}

std::string BenchPath()
{
    return "/tmp/orvanex-xdfile-bench-" + std::to_string(::getpid()) + ".xdf";
}

// A file that could not be written would be measured as a failed read.
void Require(const char* error)
{
    if (error) {
        std::fprintf(stderr, "Writing the benchmark file failed: %s\n", error);
        std::exit(1);
    }
}

// Writes the image as one array record.
void WriteImage(const std::string& path, bool compressed)
{
    ::unlink(path.c_str());
    const uint32_t limit = DataFile::SetCompressionLimit(compressed ? 1024 : 0xFFFFFFFFu);
    XtdDataFile f;
    Require(f.Create(path.c_str(), 0, "bench"));
    Require(f.WriteArray(Image(), 0, 0));
    Require(f.Close(true));
    DataFile::SetCompressionLimit(limit);
}

void SetRate(benchmark::State& state)
{
    state.counters["MB/s"] =
        benchmark::Counter(double(state.iterations()) * kBytes / 1e6, benchmark::Counter::kIsRate);
}

void BM_WriteImage(benchmark::State& state)
{
    const bool compressed = state.range(0) != 0;
    const std::string path = BenchPath();
    Image();
    for (auto _ : state)
        WriteImage(path, compressed);
    ::unlink(path.c_str());
    SetRate(state);
}
BENCHMARK(BM_WriteImage)->ArgName("deflated")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_ReadImage(benchmark::State& state)
{
    const bool compressed = state.range(0) != 0;
    const std::string path = BenchPath();
    WriteImage(path, compressed);
    for (auto _ : state) {
        XtdDataFile f;
        if (const char* error = f.Open(path.c_str(), 0)) {
            state.SkipWithError(error);
            break;
        }
        Arry* back = nullptr;
        benchmark::DoNotOptimize(f.ReadArray(0, back, 0, -1));
        delete back;
    }
    ::unlink(path.c_str());
    SetRate(state);
}
BENCHMARK(BM_ReadImage)->ArgName("deflated")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
