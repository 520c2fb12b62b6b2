// Contour curves drawn onto a 1920 x 1080 image through the QPainter
// surface, one core: 20 contour levels of a smooth 1000 x 1000 grid (straight
// and smoothed), and the colour map of its projection plane (colour-coded
// sub-cells), a shaded 500 x 500 mesh in a 3D diagram and its rows with
// hidden lines removed (also on an A4 page at 600 dpi), each with the peak memory of the process so far (counter "peak_MB").
#include <benchmark/benchmark.h>

#include <QImage>
#include <cmath>
#include <memory>
#include <vector>

#include "base/Arry.h"
#include "bench/BenchDiagramImage.h"
#include "bench/BenchMemory.h"
#include "diagram/ArryValues.h"
#include "diagram/Axis.h"
#include "diagram/ContourParams.h"
#include "plot/DiagWindow.h"
#include "diagram/Diagram.h"

namespace {

// A contour diagram of z = sin 3x · cos 2y + x y over [-1, 1]², n x n
// points, 20 levels from -1.5 in steps of 3/19, at the places given.
std::unique_ptr<Diagram> SmoothGrid(uint32_t n, uint16_t places, int16_t colorMode)
{
    auto d = std::make_unique<Diagram>(DT_Contour);
    const double limits[3][2] = {{-1, 1}, {-1, 1}, {-2, 2}};
    for (int dir = 0; dir < 3; ++dir) {
        AxisSpec s;
        s.Init(dir, 0);
        if (Axis* a = d->AddAxis(s))
            a->SetLimits(limits[dir][0], limits[dir][1], 4);
    }
    std::vector<double> xs(n), z(static_cast<size_t>(n) * n);
    for (uint32_t i = 0; i < n; ++i)
        xs[i] = -1 + 2.0 * i / (n - 1);
    for (uint32_t j = 0; j < n; ++j)
        for (uint32_t i = 0; i < n; ++i)
            z[static_cast<size_t>(j) * n + i] = std::sin(3 * xs[i]) * std::cos(2 * xs[j]) + xs[i] * xs[j];
    auto* za = new Arry();
    VectorToMatrix(*za, z, n, n);
    Arry* x = new Arry();
    Arry* y = new Arry();
    VectorToArry(*x, xs);
    VectorToArry(*y, xs);
    Curve* c = d->AddCurve(x, y, za, 1, true, false);
    ContourParams p;
    p.placeFlags = places;
    p.colorMode = colorMode;
    p.interpolation = 0;
    p.levelMode = 3;
    p.levelCount = 20;
    p.levels[0] = -1.5;
    p.levels[1] = 3.0 / 19;
    p.boundaryColor = 0xFFFFFFFBu;
    c->SetContourParams(p);
    c->style.surfaceMesh = 0;
    return d;
}

void Run(benchmark::State& state, Diagram& d, int width = 1920, int height = 1080)
{
    BenchPaintLoop(state, d, width, height);
    state.counters["peak_MB"] = PeakMegabytes();
}

void BM_TwentyContourLevels1000x1000(benchmark::State& state)
{
    auto d = SmoothGrid(1000, CPB_SpaceOn, 1);
    Run(state, *d);
}
BENCHMARK(BM_TwentyContourLevels1000x1000)->Unit(benchmark::kMillisecond);

// The same levels smoothed: argument 1 the cubic spline, 3 the cubic
// B-spline (the default of new contour settings).
void BM_TwentySmoothedContourLevels1000x1000(benchmark::State& state)
{
    auto d = SmoothGrid(1000, CPB_SpaceOn, 1);
    ContourParams p = *d->FirstCurve()->GetContourParams();
    p.interpolation = static_cast<int16_t>(state.range(0));
    d->FirstCurve()->SetContourParams(p);
    Run(state, *d);
}
BENCHMARK(BM_TwentySmoothedContourLevels1000x1000)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond);

// Plane 1 as colour-coded areas: the colour map seen from above.
void BM_ColourMap1000x1000(benchmark::State& state)
{
    auto d = SmoothGrid(1000, CPB_Plane1On | 0x40, 1);
    Run(state, *d);
}
BENCHMARK(BM_ColourMap1000x1000)->Unit(benchmark::kMillisecond);

// A shaded 500 x 500 mesh of the same surface in a 3D diagram.
void BM_ShadedMesh500x500(benchmark::State& state)
{
    auto d = SmoothGrid(500, 0, 1);
    d->SetType(DT_3D, true);
    Curve* c = d->FirstCurve();
    c->style.surfaceMesh = 3;
    c->style.surfaceLines = 1;
    c->colors.shading = 60;
    Run(state, *d);
}
BENCHMARK(BM_ShadedMesh500x500)->Unit(benchmark::kMillisecond);

// The 500 rows of the same surface as lines with hidden lines removed.
void BM_HiddenLineRows500x500(benchmark::State& state)
{
    auto d = SmoothGrid(500, 0, 1);
    d->SetType(DT_3D, true);
    Curve* c = d->FirstCurve();
    c->style.surfaceMesh = 1;
    c->style.surfaceLines = 1;
    Run(state, *d);
}
BENCHMARK(BM_HiddenLineRows500x500)->Unit(benchmark::kMillisecond);

// The same rows on a landscape A4 page at 600 dpi (7016 x 4961 pixels), as
// printed.
void BM_HiddenLineRows500x500A4At600Dpi(benchmark::State& state)
{
    auto d = SmoothGrid(500, 0, 1);
    d->SetType(DT_3D, true);
    Curve* c = d->FirstCurve();
    c->style.surfaceMesh = 1;
    c->style.surfaceLines = 1;
    Run(state, *d, 7016, 4961);
}
BENCHMARK(BM_HiddenLineRows500x500A4At600Dpi)->Unit(benchmark::kMillisecond);

}  // namespace
