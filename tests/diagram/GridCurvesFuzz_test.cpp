// The grid-curve fuzz target run as a test: named hostile cases (grids with
// NaN and infinities, one row or one column, axes that turn back; contour
// parameters with 30000 levels, label row 99, area density 65535; order 50
// polynomials, colour source 99) in every diagram type, then random bytes,
// all without a crash or a hang (the sanitizer build turns a memory fault
// into a failure). Where a bound holds, it is checked.
#include "fuzz/GridCurvesAll.h"
#include "diagram/DiagramPainter.h"
#include "diagram/SurfacePainter.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "support/GridFixtures.h"
#include "support/RecordingWindow.h"

namespace ORV_UNITY_ID {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// A 6 x 5 grid of z = (x + y) / 2 with every place on and labelled, the
// levels 0.1, 0.3, ...
grid_fuzz::GridCase Base()
{
    grid_fuzz::GridCase g;
    g.xs = EvenSteps(0, 1, 6), g.ys = EvenSteps(0, 1, 5);
    g.z.clear();
    for (double y : g.ys)
        for (double x : g.xs)
            g.z.push_back((x + y) / 2);
    g.params.placeFlags = 0x7FFF;
    g.params.levelMode = 3;
    g.params.levelCount = 5;
    g.params.levels[0] = 0.1, g.params.levels[1] = 0.2;
    g.params.plane1Height = 0, g.params.plane2Height = 1;
    return g;
}

struct HostileCase {
    const char* name;
    std::function<void(grid_fuzz::GridCase&)> change;
};

const HostileCase kCases[] = {
    {"NaN and infinities in Z",
     [](grid_fuzz::GridCase& g) {
         g.z[3] = kNaN, g.z[8] = kInf, g.z[14] = -kInf, g.z[20] = 1e308;
     }},
    {"NaN and infinities on the axes", [](grid_fuzz::GridCase& g) { g.xs[2] = kNaN, g.ys[1] = kInf, g.ys[4] = -kInf; }},
    {"one row",
     [](grid_fuzz::GridCase& g) {
         g.ys = {0.5};
         g.z.resize(g.xs.size());
     }},
    {"one column",
     [](grid_fuzz::GridCase& g) {
         g.xs = {0.5};
         g.z.resize(g.ys.size());
     }},
    {"one point",
     [](grid_fuzz::GridCase& g) {
         g.xs = {0.5}, g.ys = {0.5}, g.z = {0.5};
     }},
    {"axes that turn back",
     [](grid_fuzz::GridCase& g) {
         g.xs = {0, 0.6, 0.2, 0.9, 0.1, 1};
         g.ys = {1, 0.2, 0.8, 0.8, 0};
     }},
    {"reversed and logarithmic axes over non-positive data",
     [](grid_fuzz::GridCase& g) {
         g.reversed[0] = g.reversed[2] = true;
         g.axisTypes[1] = AT_Log, g.axisTypes[2] = AT_LogPlain;
         g.axisLimits[1][0] = -2, g.axisLimits[2][1] = 0;
     }},
    {"empty axis ranges", [](grid_fuzz::GridCase& g) { g.axisLimits[0][1] = 0, g.axisLimits[2][0] = 1; }},
    {"30000 listed levels", [](grid_fuzz::GridCase& g) { g.params.levelMode = 2, g.params.levelCount = 30000; }},
    // 30000 steps of 0.001 from 0.1: 900 levels on the axis, the rest dropped.
    {"30000 stepped levels", [](grid_fuzz::GridCase& g) { g.params.levelCount = 30000, g.params.levels[1] = 1e-3; }},
    {"negative level count and step 0",
     [](grid_fuzz::GridCase& g) { g.params.levelCount = -5, g.params.levels[1] = 0; }},
    {"unknown level and colour modes", [](grid_fuzz::GridCase& g) { g.params.levelMode = 99, g.params.colorMode = -7; }},
    {"label row 99 and a huge angle and size",
     [](grid_fuzz::GridCase& g) {
         g.params.labelPosition = 99, g.params.labelAngle = -32768, g.params.labelSize = 32767;
     }},
    {"area density 65535", [](grid_fuzz::GridCase& g) { g.areaDensity = 65535; }},
    {"B-spline of degree 30000", [](grid_fuzz::GridCase& g) { g.params.interpolation = 30000; }},
    {"no line limit", [](grid_fuzz::GridCase& g) { g.maxLines = 0; }},
    {"planes far outside the box", [](grid_fuzz::GridCase& g) { g.params.plane1Height = -1e308, g.params.plane2Height = kNaN; }},
    {"order 50 polynomial in every mode",
     [](grid_fuzz::GridCase& g) {
         g.polyOrder = 50, g.polyMode = 1;
         for (double& c : g.polyCoeffs)
             c = 1e300;
     }},
    {"colour source 99 on symbols and bars",
     [](grid_fuzz::GridCase& g) { g.colorSource = 99, g.use = 15, g.symbol = 7, g.bars = true; }},
    {"unknown surface modes", [](grid_fuzz::GridCase& g) { g.surfaceMesh = 99, g.surfaceLines = -3, g.shading = 32767; }},
    {"hostile colour reference",
     [](grid_fuzz::GridCase& g) {
         g.refX = kNaN, g.refY = 1e308, g.refZ = -kInf, g.refWidth = 32767, g.refLength = -32768;
         g.refSteps = -32768;
     }},
    {"colour reference of 32767 fields", [](grid_fuzz::GridCase& g) { g.refSteps = 32767, g.refLength = 10000; }},
};

}  // namespace

TEST(GridCurvesFuzz, HostileCasesInEveryDiagramType)
{
    for (const HostileCase& c : kCases) {
        for (const int type : {DT_2D, DT_3D, DT_Contour}) {
            SCOPED_TRACE(std::string(c.name) + " in type " + std::to_string(type));
            grid_fuzz::GridCase g = Base();
            g.type = type;
            c.change(g);
            for (const int mode : {1, 2, 3, 4, 5, 6, 7}) {
                g.polyMode = g.polyOrder == 50 ? static_cast<int16_t>(mode) : g.polyMode;
                std::unique_ptr<Diagram> d = grid_fuzz::WorkCase(g);
                if (g.polyOrder != 50)
                    break;
                // An order beyond the table is no polynomial.
                ASSERT_NE(d->GetCurve(0), nullptr);
                EXPECT_FALSE(d->GetCurve(0)->HasPolynomial(type == DT_2D ? 2 : 3));
            }
        }
    }
}

// The bounds that keep hostile parameters finite, checked on the recording
// window: at most the 20 stored values as levels, at most 1000 sub-cells
// per cell of a colour map.
TEST(GridCurvesFuzz, HostileParametersStayBounded)
{
    grid_fuzz::GridCase g = Base();
    g.params.levelMode = 2;
    g.params.levelCount = 30000;
    for (int i = 0; i < 20; ++i)
        g.params.levels[i] = i / 19.0;
    std::unique_ptr<Diagram> d = grid_fuzz::MakeDiagram(g);
    std::vector<double> levels;
    DiagramPainter painter(*d, nullptr);   // the fuzz diagram has no page
    ASSERT_TRUE(SurfacePainter(painter).ComputeContourLevels(levels, *d->GetCurve(0)));
    EXPECT_EQ(levels.size(), 20u);

    g = Base();
    g.params.placeFlags = CPB_Plane1On | 0x40;   // plane 1 as areas only
    g.params.colorMode = 1;
    g.areaDensity = 65535;
    g.surfaceMesh = 0;
    g.refWidth = -100;
    d = grid_fuzz::MakeDiagram(g);
    RecordingWindow window;
    DrawAllCurves(window, *d);
    const size_t cells = (g.xs.size() - 1) * (g.ys.size() - 1);
    const size_t polygons = window.surface.Calls("polygon").size();
    EXPECT_GT(polygons, cells);
    EXPECT_LE(polygons, cells * 1000);
}

TEST(GridCurvesFuzz, RandomBytes)
{
    std::mt19937 rng(7027);
    std::vector<uint8_t> bytes;
    for (int round = 0; round < 1000; ++round) {
        bytes.resize(rng() % 200);
        for (uint8_t& b : bytes)
            b = static_cast<uint8_t>(rng());
        grid_fuzz::GridCurvesAll(bytes.data(), bytes.size());
    }
    grid_fuzz::GridCurvesAll(nullptr, 0);
}

}  // namespace ORV_UNITY_ID
