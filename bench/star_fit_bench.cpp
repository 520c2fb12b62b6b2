// The profile fits of the star detection alone, on one core: every star of a
// 2000 x 1500 field (a sky rising across it, Poisson and read noise, hot
// pixels beside the bright stars, a few saturated ones) measured at its
// brightest pixel; and the selections the fit makes per star (the median
// and spread of a window's residuals, the median and lower quartile of its
// border's 16-bit values) by std::nth_element and by SelectValue.
// Counter stars/s or selections/s.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "align/StarProfileFit.h"
#include "align/ValueSelect.h"
#include "tests/align/StarField.h"

namespace {

struct Field {
    Field() : field(2000, 1500, 900.0, 6.0, 77)
    {
        field.AddSkyGradient(0.4, 0.6);
        std::uniform_real_distribution<double> x(12.0, 1988.0), y(12.0, 1488.0), unit(0.0, 1.0);
        for (int i = 0; i < 1500; ++i)
            field.AddStar({x(field.Rng()), y(field.Rng()), 30.0 * std::pow(1500.0, unit(field.Rng())),
                           1.2 + 0.8 * unit(field.Rng())});
        for (const auto& [i, j] : HotPixelsBeside(field.stars, 150, 0.0, 0.0, 5))
            if (i >= 0 && j >= 0 && i < 2000 && j < 1500)
                field.AddHotPixel(i, j, 20000.0);
        plane = field.Render();
        // The brightest pixel of each star's 3 x 3, away from the border.
        for (const FieldStar& s : field.stars) {
            const int32_t cx = static_cast<int32_t>(std::lround(s.x)), cy = static_cast<int32_t>(std::lround(s.y));
            int32_t bx = cx, by = cy;
            for (int32_t j = cy - 1; j <= cy + 1; ++j)
                for (int32_t i = cx - 1; i <= cx + 1; ++i)
                    if (plane.At(i, j) > plane.At(bx, by))
                        bx = i, by = j;
            if (bx >= 8 && by >= 8 && bx < 1992 && by < 1492)
                candidates.push_back({bx, by});
        }
    }
    StarField field;
    StarPlane plane;
    std::vector<std::pair<int32_t, int32_t>> candidates;
};

const Field& TheField()
{
    static const Field f;
    return f;
}

void BM_MeasureStars(benchmark::State& state)
{
    const Field& f = TheField();
    StarProfileFit fit(5, 1, 1);
    size_t stars = 0;
    for (auto _ : state) {
        stars = 0;
        for (const auto& [i, j] : f.candidates) {
            StarRecord r;
            stars += fit.Measure(f.plane, i, j, f.plane.At(i, j), r);
            benchmark::DoNotOptimize(r);
        }
    }
    state.counters["stars"] = static_cast<double>(stars);
    state.counters["stars/s"] =
        benchmark::Counter(static_cast<double>(f.candidates.size() * state.iterations()), benchmark::Counter::kIsRate);
}

// 1000 sets of values: arg 0 the residuals of a fit window (121 values of
// noise with a star's misfit and a hot pixel), arg 1 a border's 40 16-bit
// values on a sky with a neighbour's wing.
std::vector<std::vector<double>> SelectionSets(int kind)
{
    std::mt19937_64 rng(11);
    std::normal_distribution<double> noise(0.0, kind == 0 ? 9.0 : 30.0);
    std::vector<std::vector<double>> sets(1000);
    for (std::vector<double>& s : sets) {
        if (kind == 0) {
            for (int k = 0; k < 121; ++k)
                s.push_back(noise(rng) + (k % 11 > 3 && k % 11 < 7 && k / 11 > 3 && k / 11 < 7 ? 40.0 : 0.0));
            s[17] = 5000.0;
        } else {
            for (int k = 0; k < 40; ++k)
                s.push_back(std::round(900.0 + noise(rng) + (k < 8 ? 200.0 - 25.0 * k : 0.0)));
        }
    }
    return sets;
}

template <bool kOwn>
void BM_Select(benchmark::State& state)
{
    const std::vector<std::vector<double>> sets = SelectionSets(static_cast<int>(state.range(0)));
    std::vector<double> v;
    for (auto _ : state)
        for (const std::vector<double>& s : sets) {
            v = s;
            const size_t mid = v.size() / 2;
            double a;
            if constexpr (kOwn) {
                a = SelectValue(v.data(), v.size(), mid);
                a += SelectValue(v.data(), mid, mid / 2);
            } else {
                std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(mid), v.end());
                a = v[mid];
                std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(mid / 2),
                                 v.begin() + static_cast<std::ptrdiff_t>(mid));
                a += v[mid / 2];
            }
            benchmark::DoNotOptimize(a);
        }
    state.counters["sets/s"] = benchmark::Counter(1000.0 * state.iterations(), benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK(BM_MeasureStars)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Select, false)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_Select, true)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
