// Builds a grid curve from arbitrary bytes and works it in every diagram
// type: hostile grids (NaN, infinities, one row or column, axes that turn
// back), hostile contour parameters (huge level counts, label rows outside
// the table, area densities up to 65535), surfaces, colour sources and
// polynomials of any order, the colour reference; then draws the diagram
// and tests hits all over the page. Shared by the fuzz target and its test;
// it must return for any input without a crash, a hang or an unbounded
// allocation.
#pragma once

#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "base/Arry.h"
#include "diagram/ArryValues.h"
#include "diagram/Axis.h"
#include "diagram/ContourParams.h"
#include "diagram/Diagram.h"
#include "diagram/DiagramPainter.h"
#include "DiagramDrawAll.h"
#include "diagram/DiagramHitTest.h"

namespace grid_fuzz {

// One grid curve and the settings that decide how it is drawn.
struct GridCase {
    int type = DT_Contour;
    std::vector<double> xs{0, 1}, ys{0, 1}, z{0, 0, 0, 1};   // z: row by row (x fastest)
    double axisLimits[3][2] = {{0, 1}, {0, 1}, {0, 1}};
    int16_t axisTypes[3] = {AT_Linear, AT_Linear, AT_Linear};
    bool reversed[3] = {};
    ContourParams params;
    int16_t surfaceMesh = 3, surfaceLines = 1, shading = 50;
    int16_t colorSource = 0;
    int use = 3;
    int16_t symbol = 0, symbolSize = 100;
    bool bars = false;
    int16_t polyOrder = -1, polyMode = 0;
    double polyCoeffs[11] = {};
    double refX = 1.1, refY = 1, refZ = 0;
    int16_t refWidth = 100, refLength = 100, refSteps = -128;
    uint16_t areaDensity = 2, maxLines = 250;
    uint32_t maxPoints = 0;
};

// The diagram of a case, its curve at index 0 (none when the diagram
// refuses the data).
inline std::unique_ptr<Diagram> MakeDiagram(const GridCase& g)
{
    auto d = std::make_unique<Diagram>(g.type);
    for (int dir = 0; dir < 3; ++dir) {
        AxisSpec s;
        s.Init(dir, 0);
        if (Axis* a = d->AddAxis(s)) {
            a->sides[0].grid = 0;
            a->SetLimits(g.axisLimits[dir][0], g.axisLimits[dir][1], 5);
            a->type = g.axisTypes[dir];
            a->scale.reversed = g.reversed[dir];
        }
    }
    d->s.contourAreaDensity = g.areaDensity;
    d->s.maxContourLines = g.maxLines;
    d->s.maxPoints = g.maxPoints;
    if (g.xs.empty() || g.ys.empty() || g.z.size() != g.xs.size() * g.ys.size())
        return d;
    auto x = std::make_unique<Arry>(), y = std::make_unique<Arry>(), z = std::make_unique<Arry>();
    VectorToArry(*x, g.xs);
    VectorToArry(*y, g.ys);
    VectorToMatrix(*z, g.z, static_cast<uint32_t>(g.xs.size()), static_cast<uint32_t>(g.ys.size()));
    Curve* c = d->AddCurve(x.release(), y.release(), z.release(), 1, true, false);
    if (!c)
        return d;
    c->SetContourParams(g.params);
    c->style.surfaceMesh = g.surfaceMesh;
    c->style.surfaceLines = g.surfaceLines;
    c->colors.shading = g.shading;
    c->SetColorScale(g.use, 0, 0x0000FF, 0xFF0000, 0, 0);
    c->colors.colorSource = g.colorSource;   // as read from a file: unchecked
    c->style.symbol = g.symbol, c->style.symbolSize = g.symbolSize;
    c->bars.on = g.bars;
    c->poly.order = g.polyOrder, c->poly.mode = g.polyMode;
    std::memcpy(c->poly.coeffs, g.polyCoeffs, sizeof c->poly.coeffs);
    c->colorRef.x = g.refX, c->colorRef.y = g.refY, c->colorRef.z = g.refZ;
    c->colorRef.width = g.refWidth, c->colorRef.length = g.refLength, c->colorRef.steps = g.refSteps;
    return d;
}

// Draws the case (whole, without curves, as a place-holder, with curve
// numbers) and clicks across the page while its window lives; returns the
// diagram, detached from the window.
inline std::unique_ptr<Diagram> WorkCase(const GridCase& g)
{
    std::unique_ptr<Diagram> d = MakeDiagram(g);
    diagram_fuzz::CountingSurface surface;
    DiagWindow window("Fuzz");
    window.Page().Settings().SetStretchMode(true);
    window.Page().SetDevice(&surface);
    window.Page().SetupPage({0, 0, 800, 600}, nullptr);
    for (const int number : {0, -1, 3, 0})
        DrawDiagram(*d, &window.Page(), number, number == 0);
    for (int i = 0; i <= 5; ++i)
        for (int j = 0; j <= 5; ++j) {
            const double x = -0.1 + i * 0.24, y = -0.1 + j * 0.24;
            DiagObjRef ref;
            DiagramHitTest(*d, &window).HitTest(x, y, &ref, nullptr, 0);
            CurveHitPoint at;
            for (const int mode : {1, 2, 3, 5, 9, 15})
                DiagramHitTest(*d, &window).HitTestCurve(0, mode, x, y, &at);
        }
    DiagObjRef ref;
    ref.Set(DOK_ColorRef, 0, 0);
    DiagRect r;
    DiagramHitTest(*d, &window).GetObjectRect(ref, r);
    window.Page().SetDevice(nullptr);
    return d;
}

// Reads a case from bytes; short input reads as zeros.
inline GridCase ReadCase(const uint8_t* data, size_t size)
{
    diagram_fuzz::Feed f(data, size);
    static const double kPicks[] = {0, 1, -1, 0.5, 2, 1e308, -1e308, 1e-308, 1e9,
                                    std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                                    std::numeric_limits<double>::quiet_NaN(), 0.25, -0.5, 3};
    const auto byte = [&] { return *f.Take(1); };
    const auto value = [&] {
        const uint8_t b = byte();
        return b < 15 ? kPicks[b] : (b - 15) / 240.0;
    };
    const auto word = [&] { return static_cast<int16_t>(f.Word()); };
    GridCase g;
    g.type = DT_2D + byte() % 3;
    const size_t nx = 1 + byte() % 9, ny = 1 + byte() % 9;
    g.xs.resize(nx), g.ys.resize(ny), g.z.resize(nx * ny);
    for (double& v : g.xs)
        v = value();
    for (double& v : g.ys)
        v = value();
    for (double& v : g.z)
        v = value();
    for (int dir = 0; dir < 3; ++dir) {
        g.axisLimits[dir][0] = value(), g.axisLimits[dir][1] = value();
        g.axisTypes[dir] = static_cast<int16_t>(byte() % 5);
        g.reversed[dir] = byte() & 1;
    }
    ContourParams& p = g.params;
    p.placeFlags = f.Word();
    p.interpolation = word();
    p.colorMode = word();
    p.levelMode = word();
    p.levelCount = word();
    p.labelPosition = word();
    p.labelAngle = word();
    p.labelSize = word();
    p.labelColorAsContour = word();
    p.boundaryColor = byte() & 1 ? 0xFFFFFFFBu : 0x123456;
    p.plane1Height = value(), p.plane2Height = value();
    for (double& v : p.levels)
        v = value();
    static const char* const kFormats[] = {" %!", "%z%|%Z", "%", "%|%|%|", "%.400z", "%!%!%!%!%!%!%!%!"};
    p.labelFormat = kFormats[byte() % std::size(kFormats)];
    g.surfaceMesh = word(), g.surfaceLines = word(), g.shading = word();
    g.colorSource = word();
    g.use = byte();
    g.symbol = word(), g.symbolSize = word();
    g.bars = byte() & 1;
    g.polyOrder = word(), g.polyMode = word();
    for (double& v : g.polyCoeffs)
        v = value();
    g.refX = value(), g.refY = value(), g.refZ = value();
    g.refWidth = word(), g.refLength = word(), g.refSteps = word();
    g.areaDensity = f.Word();
    g.maxLines = f.Word();
    g.maxPoints = f.Word();
    return g;
}

inline void GridCurvesAll(const uint8_t* data, size_t size)
{
    WorkCase(ReadCase(data, size));
}

}  // namespace grid_fuzz
