// The command language's star functions on a 6000 x 4000 16-bit colour
// frame with 2000 stars: detection in three colours into a table, painting
// 10,000 stars from a table, and mapping the frame through a turned and
// shifted transform.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "align/StarTable.h"
#include "base/Arr2DIter.h"
#include "base/Arry.h"
#include "image/dRGB16Pixel.h"
#include "stack/ImageMapping.h"

namespace {

// Times three operations on one synthetic star frame. StarFrame builds it on its first call and
// keeps it for the rest of the run, so the benchmarks call it before their timed loops and the
// building is not measured. Detection and mapping read the shared frame, while painting works on a
// copy of its own. Fixed seeds make the frame and the painted stars repeat from run to run.
constexpr int32_t kW = 6000, kH = 4000;

// A sky of 1000 with 2000 Gaussian stars (1/e radius 1.8) in all colours.
const Arry& StarFrame()
{
    static const Arry frame = [] {
        Arry image;
        const int32_t extents[2] = {kW, kH};
        image.InitN(ArryElemType::Double, 2, extents);
        std::vector<uint16_t> sky(size_t(kW) * kH, 1000);
        std::mt19937 rng(5);
        // Centres keep 20 pixels from the borders because the 13 x 13 patch below is written
        // without a bounds check: x = 20.0 reaches down to column 14.
        std::uniform_real_distribution<double> px(20, kW - 20), py(20, kH - 20), amp(2000, 30000);
        for (int i = 0; i < 2000; ++i) {
            const double x = px(rng), y = py(rng), a = amp(rng);
            for (int dy = -6; dy <= 6; ++dy)
                for (int dx = -6; dx <= 6; ++dx) {
                    const int ix = int(x) + dx, iy = int(y) + dy;
                    const double d2 = (ix - x) * (ix - x) + (iy - y) * (iy - y);
                    uint16_t& v = sky[size_t(iy) * kW + ix];
                    // A star of amplitude 30000 lifts a sky pixel at distance 1.8 by 30000/e, from
                    // 1000 to 12036. The sum is capped because overlapping bright stars can pass
                    // 65535, which uint16_t can't hold.
                    v = uint16_t(std::min(65535.0, v + a * std::exp(-d2 / (1.8 * 1.8))));
                }
        }
        std::normal_distribution<double> noise(0, 8);
        for (uint32_t x = 0; x < uint32_t(kW); ++x)
            for (uint32_t y = 0; y < uint32_t(kH); ++y) {
                // The noise is drawn once per pixel and shared by the three channels, so the
                // colour planes are equal. Clamping comes before the cast, as converting a
                // negative or too large double to uint16_t is undefined.
                const auto v = uint16_t(std::clamp(sky[size_t(y) * kW + x] + noise(rng), 0.0, 65535.0));
                const uint32_t index[2] = {x, y};
                dRGB16Pixel(v, v, v).StoreTo(reinterpret_cast<double*>(image.ElemAddress(index, 1)));
            }
        return image;
    }();
    return frame;
}

void BM_FindStarsThreeColours(benchmark::State& state)
{
    const Arry& frame = StarFrame();
    FindStarsParams params;
    params.value[4] = 5;
    int32_t rows = 0;
    for (auto _ : state) {
        Arry table;
        rows = FindStarsInArray(table, frame, params, nullptr, 0);
        benchmark::DoNotOptimize(rows);
    }
    state.counters["stars"] = rows;
}
BENCHMARK(BM_FindStarsThreeColours)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_MapImage(benchmark::State& state)
{
    const Arry& frame = StarFrame();
    Arry transform;
    transform.Init1D(ArryElemType::Double, 4);
    double* t = reinterpret_cast<double*>(transform.FirstElemAddress());
    t[0] = 5.3, t[1] = -3.7, t[2] = 1.0, t[3] = 0.5 * M_PI / 180;
    for (auto _ : state) {
        Arry result;
        benchmark::DoNotOptimize(MapImageArray(result, frame, transform, kMapKeepSize));
    }
}
BENCHMARK(BM_MapImage)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_AddStars(benchmark::State& state)
{
    Arry image;
    image.AssignCopy(StarFrame(), ArryCopyMode::Reset);
    Arry table;
    const int32_t extents[2] = {kStarTableColumns, 10000};
    table.InitN(ArryElemType::Double, 2, extents);
    // The loop below fills columns 0 to 3; any further columns stay zero.
    table.FillZero();
    std::mt19937 rng(9);
    std::uniform_real_distribution<double> px(0, kW), py(0, kH);
    for (uint32_t r = 0; r < 10000; ++r) {
        const double row[4] = {px(rng), py(rng), 5000, 3};
        for (uint32_t c = 0; c < 4; ++c) {
            const uint32_t index[2] = {c, r};
            *reinterpret_cast<double*>(table.ElemAddress(index, 1)) = row[c];
        }
    }
    const double params[3] = {0, 1, 2};
    Arr2DIter cursor;
    cursor.Init(&image);
    // The image is not restored between passes, so later passes paint over the stars of earlier
    // ones.
    for (auto _ : state)
        benchmark::DoNotOptimize(PaintStars(cursor, table, params));
}
BENCHMARK(BM_AddStars)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
