// Throughput of storing and reading back a 6000 x 4000 double image as one
// record of the xdf container, raw and deflated at the default level, in MB/s
// of image data (192 MB per pass).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include "data/XtdDataFile.h"

namespace {

constexpr uint32_t kWidth = 6000;
constexpr uint32_t kHeight = 4000;
constexpr uint32_t kBytes = kWidth * kHeight * 8;

// A sky-like frame: a smooth background gradient with a little noise, in
// whole counts as a camera delivers them.
const std::vector<double>& Image()
{
    static const std::vector<double> image = [] {
        std::vector<double> v(size_t(kWidth) * kHeight);
        std::mt19937 rng(42);
        for (uint32_t x = 0; x < kWidth; ++x)
            for (uint32_t y = 0; y < kHeight; ++y)
                v[size_t(x) * kHeight + y] = 1000.0 + x / 60 + y / 40 + double(rng() % 16);
        return v;
    }();
    return image;
}

std::string BenchPath()
{
    return "/tmp/orvanex-xdfile-bench-" + std::to_string(::getpid()) + ".xdf";
}

// Writes the image as one record; returns the stored size.
uint32_t WriteImage(const std::string& path, bool compressed)
{
    ::unlink(path.c_str());
    XtdDataFile f;
    f.Create(path.c_str(), 0, "bench");
    uint32_t size = kBytes;
    if (compressed) {
        uint32_t entry = 0;
        f.AddEntry(&entry, 0);
        f.Deflate(Image().data(), size);
        f.SetEntryType(entry, XdfArray);
        f.AdvanceEnd(size);
    } else {
        f.WriteBlock(XdfArray, Image().data(), kBytes, 0);
    }
    f.Close(true);
    return size;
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
        benchmark::DoNotOptimize(WriteImage(path, compressed));
    ::unlink(path.c_str());
    SetRate(state);
}
BENCHMARK(BM_WriteImage)->ArgName("deflated")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_ReadImage(benchmark::State& state)
{
    const bool compressed = state.range(0) != 0;
    const std::string path = BenchPath();
    const uint32_t stored = WriteImage(path, compressed);
    std::vector<double> back(Image().size());
    for (auto _ : state) {
        XtdDataFile f;
        f.Open(path.c_str(), 0);
        f.SeekEntry(0, XdfArray);
        if (compressed) {
            benchmark::DoNotOptimize(f.Inflate(back.data(), kBytes, stored));
        } else {
            uint32_t size = 0;
            f.ReadLengthWord(&size, 4);
            benchmark::DoNotOptimize(f.ReadCode(back.data(), size));
        }
    }
    ::unlink(path.c_str());
    SetRate(state);
}
BENCHMARK(BM_ReadImage)->ArgName("deflated")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
