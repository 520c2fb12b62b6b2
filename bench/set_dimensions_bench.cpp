// New element counts for a set against the plain work they wrap: the X and
// Y arrays of a curve grown to n elements against resizing two vectors of
// doubles with zeros.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "base/Arry.h"
#include "data/QuelmoData.h"
#include "data/SetDimensions.h"

namespace {

constexpr uint32_t kCount = 10000000;

void BM_ApplyDimensions(benchmark::State& state)
{
    for (auto _ : state) {
        QuelmoData set;
        std::string error;
        DimensionEntry e;
        e.form = Form2D;
        e.x = kCount;
        benchmark::DoNotOptimize(ApplyDimensions(set, e, error));
        benchmark::DoNotOptimize(set.Y.Data());
    }
}
BENCHMARK(BM_ApplyDimensions)->Unit(benchmark::kMillisecond);

void BM_PlainResizeAndZero(benchmark::State& state)
{
    for (auto _ : state) {
        std::vector<double> x, y;
        x.resize(kCount);
        y.resize(kCount);
        benchmark::DoNotOptimize(x.data());
        benchmark::DoNotOptimize(y.data());
    }
}
BENCHMARK(BM_PlainResizeAndZero)->Unit(benchmark::kMillisecond);

}  // namespace
