// Star-field matching speed: the triangle matcher on two generated lists of
// 500 and of 2,000 stars (a fifth of each list decoys), shifted, turned by
// 30 degrees and scaled by 1 %, with the default alignment settings and the
// 20 brightest stars of the first try.
#include <benchmark/benchmark.h>

#include <string>

#include "align/TriangleMatch.h"
#include "tests/align/StarFieldTestData.h"

namespace {

void BM_TriangleMatch(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    const StarFields f = MakeFields(Similarity(41.5, -17.25, 30.0, 1.01), count, count * 4 / 5, 0.05, 2024);
    const MatchParams params = MatchParams::FromSettings(GetDefaultMatchSettings());
    int failures = 0;
    for (auto _ : state) {
        TRANS trans;
        std::string message;
        failures += atFindTrans(f.master, f.image, 20, params, trans, message);
        benchmark::DoNotOptimize(trans);
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["failures"] = failures;
}
BENCHMARK(BM_TriangleMatch)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond);

} // namespace
