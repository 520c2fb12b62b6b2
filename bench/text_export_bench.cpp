// The text export of 10^6 X/Y pairs in columns (exact numbers, one write a
// line, into a file in the page cache) beside a plain snprintf("%G") loop
// over the same values into memory.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include "base/Arry.h"
#include "base/IndexList.h"
#include "data/DataSetStore.h"
#include "data/TextExport.h"

namespace {

// Compares a full export through DataSetStore and ExportSetsAsText with bare formatting of the
// same pairs. Both benchmarks take x from Values(1) and y from Values(2), so they handle equal
// numbers, prepared before the timed loop. Both count pairs as items, which makes their rates
// comparable.
constexpr uint32_t kPairs = 1000000;

std::vector<double> Values(uint64_t seed)
{
    std::mt19937_64 rng(seed);
    std::uniform_real_distribution<double> value(-1000.0, 1000.0);
    std::vector<double> v(kPairs);
    for (double& x : v)
        x = value(rng);
    return v;
}

void FillArray(Arry& a, const std::vector<double>& v)
{
    a.Init1D(ArryElemType::Double, uint32_t(v.size()));
    auto* p = reinterpret_cast<double*>(a.FirstElemAddress());
    std::copy(v.begin(), v.end(), p);
}

// Answers the exporter without a dialog, so a run can't stall waiting for a user; errors go to
// stderr.
struct Quiet : TextExportHost {
    void ShowError(const char* text) override { std::fprintf(stderr, "%s\n", text); }
    bool EditComments(const char*, std::string*, bool*) override { return false; }
};

void BM_TextExportColumns(benchmark::State& state)
{
    DataSetStore store;
    (void)store.InsertSets(0, 1);
    // Set 0 has to be inserted before its arrays can be filled.
    FillArray(store.GetSet(0)->X, Values(1));
    FillArray(store.GetSet(0)->Y, Values(2));
    IndexList sets;
    sets.Add(0);
    const std::string path = "/tmp/orvanex-text-export-bench-" + std::to_string(::getpid()) + ".txt";
    Quiet host;
    for (auto _ : state) {
        const bool ok = ExportSetsAsText(path.c_str(), 1, store, sets, TextArrangeColumns, 0, {" ", nullptr, nullptr},
                                         host);
        benchmark::DoNotOptimize(ok);
    }
    std::remove(path.c_str());
    state.SetItemsProcessed(int64_t(state.iterations()) * kPairs);
}
BENCHMARK(BM_TextExportColumns)->Unit(benchmark::kMillisecond);

void BM_SnprintfGIntoMemory(benchmark::State& state)
{
    const std::vector<double> x = Values(1), y = Values(2);
    std::string out;
    for (auto _ : state) {
        // clear() keeps the string's capacity, so growth is paid for mainly in the first pass.
        out.clear();
        char line[64];
        for (uint32_t i = 0; i < kPairs; ++i) {
            // %G gives at most six significant digits, as in -1.23457E-05 with 12 characters, so
            // two fields, a space and the line end stay far below 64 and n is the full length.
            const int n = std::snprintf(line, sizeof line, "%G %G\r\n", x[i], y[i]);
            out.append(line, size_t(n));
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kPairs);
}
BENCHMARK(BM_SnprintfGIntoMemory)->Unit(benchmark::kMillisecond);

}  // namespace
