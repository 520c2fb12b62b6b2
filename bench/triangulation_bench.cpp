// Delaunay triangulation of 100,000 seeded random points (a 3-D coordinate
// list), the whole FromDataSet: filtering, sorting, merging and building.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "data/Triangulation.h"
#include "data/d2DSet.h"

namespace {

// Times Triangulation::FromDataSet on coordinates made once before the loop. Fill copies the x, y
// and z vectors into arrays, which the d2DSet takes through SetArrays; the passes then share that
// set.
void Fill(Arry& a, const std::vector<double>& v)
{
    a.Init1D(ArryElemType::Double, static_cast<uint32_t>(v.size()));
    std::memcpy(a.Data(), v.data(), sizeof(double) * v.size());
}

void BM_Triangulate100k(benchmark::State& state)
{
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> u(0, 1000);
    std::vector<double> x(100000), y(100000), z(100000);
    for (size_t i = 0; i < x.size(); ++i) {
        x[i] = u(rng);
        y[i] = u(rng);
        z[i] = u(rng);
    }
    d2DSet set;
    Arry ax, ay, az;
    Fill(ax, x);
    Fill(ay, y);
    Fill(az, z);
    set.SetArrays(&ax, &ay, &az, 0);
    for (auto _ : state) {
        // A new object in each pass, so nothing built by an earlier pass is reused.
        Triangulation t;
        benchmark::DoNotOptimize(t.FromDataSet(set, 0, 0));
        benchmark::DoNotOptimize(t.EdgeCount());
    }
}
BENCHMARK(BM_Triangulate100k)->Unit(benchmark::kMillisecond);

}  // namespace
