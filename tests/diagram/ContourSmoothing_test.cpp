// Smoothed contour lines: the cubic spline passes through its nodes and
// closes without a kink, the B-spline stays in the hull of its nodes and
// closes on itself, short lines stay straight, and a smoothed contour of a
// worked surface still follows its level.
#include "diagram/ContourSmoothing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "diagram/ContourParams.h"
#include "diagram/ContourTracer.h"
#include "diagram/Diagram.h"
#include "support/DiagramFixtures.h"
#include "support/GridFixtures.h"
#include "support/RecordingWindow.h"

namespace ORV_UNITY_ID {

namespace {

ContourLine Line(const std::vector<std::pair<double, double>>& pts)
{
    ContourLine l;
    for (const auto& p : pts)
        l.x.push_back(p.first), l.y.push_back(p.second);
    return l;
}

// The turn (radians) of the line at point k (0 at a closed line's start
// uses the point before the repeated last one).
double TurnAt(const ContourLine& l, size_t k)
{
    const size_t n = l.x.size();
    const size_t before = k > 0 ? k - 1 : n - 2, after = k + 1 < n ? k + 1 : 1;
    const double a = std::atan2(l.y[k] - l.y[before], l.x[k] - l.x[before]);
    const double b = std::atan2(l.y[after] - l.y[k], l.x[after] - l.x[k]);
    return std::remainder(b - a, 2 * std::numbers::pi);
}

// True when (x, y) lies in the convex polygon (counter-clockwise corners).
bool InConvex(const std::vector<std::pair<double, double>>& hull, double x, double y)
{
    for (size_t k = 0; k < hull.size(); ++k) {
        const auto& a = hull[k];
        const auto& b = hull[(k + 1) % hull.size()];
        if ((b.first - a.first) * (y - a.second) - (b.second - a.second) * (x - a.first) < -1e-12)
            return false;
    }
    return true;
}

// The index of (x, y) in the line, or -1.
int Find(const ContourLine& l, double x, double y)
{
    for (size_t k = 0; k < l.x.size(); ++k)
        if (l.x[k] == x && l.y[k] == y)
            return static_cast<int>(k);
    return -1;
}

const std::vector<std::pair<double, double>> kPentagon = {{0, 0}, {2, 0.2}, {2.6, 1.5}, {1.1, 2.4}, {-0.4, 1.2}, {0, 0}};

}  // namespace

TEST(ContourSpline, PassesThroughEveryNodeInOrder)
{
    const std::vector<std::vector<std::pair<double, double>>> lines = {
        {{0, 0}, {1, 0.5}, {1.5, 2}, {3, 2.2}, {3.2, 0.1}},
        kPentagon,
    };
    for (const auto& nodes : lines) {
        ContourLine l = Line(nodes);
        SmoothContourLine(l, 1, 50);
        EXPECT_GT(l.x.size(), 4 * nodes.size());
        int last = -1;
        for (const auto& p : nodes) {
            const int at = Find(l, p.first, p.second);
            ASSERT_GE(at, 0) << p.first << " " << p.second;
            if (&p != &nodes.back() || nodes.front() != nodes.back()) {
                EXPECT_GT(at, last);
            }
            last = at;
        }
        EXPECT_EQ(l.x.back(), nodes.back().first);
        EXPECT_EQ(l.y.back(), nodes.back().second);
    }
}

TEST(ContourSpline, ClosedLineIsPeriodicWithoutAKinkAtItsStart)
{
    ContourLine closed = Line(kPentagon);
    SmoothContourLine(closed, 1, 2000);
    ASSERT_EQ(closed.x.front(), closed.x.back());
    // The steps are 1/256 of a chord: a smooth line turns by a few hundredths
    // of a radian between samples, a corner of the pentagon by about one.
    const double start = std::fabs(TurnAt(closed, 0));
    EXPECT_LT(start, 0.05);
    for (size_t k = 1; k + 1 < closed.x.size(); ++k)
        EXPECT_LT(std::fabs(TurnAt(closed, k)), 0.05) << k;
    // The same nodes as an open line meet at the start with a corner.
    std::vector<double> x, y;
    std::vector<double> nx, ny;
    for (const auto& p : kPentagon)
        nx.push_back(p.first), ny.push_back(p.second);
    ParametricCubicSpline(nx, ny, false, 2000, x, y);
    ContourLine open;
    open.x = x, open.y = y;
    EXPECT_GT(std::fabs(TurnAt(open, 0)), 0.3);

    // A regular hexagon: the closing node turns exactly like any other.
    std::vector<std::pair<double, double>> hexagon;
    for (int k = 0; k <= 6; ++k)
        hexagon.emplace_back(std::cos(k * std::numbers::pi / 3), std::sin(k * std::numbers::pi / 3));
    hexagon.back() = hexagon.front();
    ContourLine hex = Line(hexagon);
    SmoothContourLine(hex, 1, 40);
    const int second = Find(hex, hexagon[2].first, hexagon[2].second);
    ASSERT_GT(second, 0);
    EXPECT_NEAR(TurnAt(hex, 0), TurnAt(hex, static_cast<size_t>(second)), 1e-9);
    for (size_t k = 0; k < hex.x.size(); ++k)
        EXPECT_NEAR(std::hypot(hex.x[k], hex.y[k]), 1.0, 0.02);   // close to the circle through the corners
}

TEST(ContourBSpline, StaysInTheHullOfItsNodes)
{
    struct Case {
        std::vector<std::pair<double, double>> nodes, hull;
        int degree;
    };
    const std::vector<std::pair<double, double>> square = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}};
    const Case cases[] = {
        {{{0, 0}, {1, 1}, {2, 0}, {3, 1}, {4, 0}}, {{0, 0}, {4, 0}, {3, 1}, {1, 1}}, 2},
        {{{0, 0}, {1, 1}, {2, 0}, {3, 1}, {4, 0}}, {{0, 0}, {4, 0}, {3, 1}, {1, 1}}, 3},
        {{{0, 0}, {1, 1}, {2, 0}, {3, 1}}, {{0, 0}, {2, 0}, {3, 1}, {1, 1}}, 9},   // degree reduced to 3
        {square, {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, 3},
        {square, {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, 4},
    };
    for (const Case& k : cases) {
        ContourLine l = Line(k.nodes);
        SmoothContourLine(l, k.degree, 100);
        ASSERT_GT(l.x.size(), k.nodes.size()) << k.degree;
        for (size_t q = 0; q < l.x.size(); ++q)
            EXPECT_TRUE(InConvex(k.hull, l.x[q], l.y[q])) << k.degree << " " << l.x[q] << " " << l.y[q];
        const bool closed = k.nodes.front() == k.nodes.back();
        if (closed) {
            // It closes on itself and cuts the corners.
            EXPECT_EQ(l.x.front(), l.x.back());
            EXPECT_EQ(l.y.front(), l.y.back());
            for (const auto& c : k.hull)
                EXPECT_EQ(Find(l, c.first, c.second), -1);
            EXPECT_LT(std::fabs(TurnAt(l, 0)), 0.1);
        } else {
            // An open one starts and ends at its end nodes.
            EXPECT_EQ(l.x.front(), k.nodes.front().first);
            EXPECT_EQ(l.x.back(), k.nodes.back().first);
            EXPECT_EQ(l.y.back(), k.nodes.back().second);
        }
    }
}

TEST(ContourBSpline, HugeDegreesFromFilesStayBounded)
{
    // A degree of 2000 on a fine zigzag of 4000 points would cost 2000
    // spans of 2000² steps each: drawn at the capped degree instead, in
    // the hull (the band 0 <= y <= 0.001), ending at the end node.
    ContourLine l;
    for (int k = 0; k < 4000; ++k)
        l.x.push_back(k * 0.001), l.y.push_back((k % 2) * 0.001);
    SmoothContourLine(l, 2000, 20);
    ASSERT_GT(l.x.size(), 3000u);
    for (size_t k = 0; k < l.y.size(); ++k)
        ASSERT_TRUE(l.y[k] >= 0 && l.y[k] <= 0.001) << k;
    EXPECT_EQ(l.x.back(), 3.999);
    // Away from the ends a high degree averages the zigzag to its middle.
    EXPECT_NEAR(l.y[l.y.size() / 2], 0.0005, 0.00005);
}

TEST(ContourSmoothingModes, StraightAndShortLinesKeepTheirPoints)
{
    const std::vector<std::pair<double, double>> three = {{0, 0}, {1, 1}, {2, 0}};
    const std::vector<std::pair<double, double>> two = {{0, 0}, {1, 1}};
    const std::pair<std::vector<std::pair<double, double>>, int> cases[] = {
        {three, 0}, {two, 1}, {two, 3}, {{{0, 0}, {0, 0}, {1, 1}}, 1}};
    const auto same = [](const ContourLine& l, const std::vector<std::pair<double, double>>& nodes) {
        return l.x.size() == nodes.size() && l.y.size() == nodes.size() &&
               std::equal(nodes.begin(), nodes.end(), l.x.begin(), [](auto& p, double x) { return p.first == x; }) &&
               std::equal(nodes.begin(), nodes.end(), l.y.begin(), [](auto& p, double y) { return p.second == y; });
    };
    for (const auto& [nodes, mode] : cases) {
        ContourLine l = Line(nodes);
        SmoothContourLine(l, mode, 100);
        if (mode == 0 || nodes.size() < 3) {
            EXPECT_TRUE(same(l, nodes)) << mode << " " << nodes.size();
            continue;
        }
        // A repeated node leaves two distinct ones: straight.
        EXPECT_TRUE(same(l, {{0, 0}, {1, 1}}));
    }
    // Points whose spline overflows keep their straight line.
    const std::vector<std::pair<double, double>> farNodes = {{0, 0}, {1e308, 1e308}, {-1e308, 1e308}, {1, 0}};
    ContourLine far = Line(farNodes);
    SmoothContourLine(far, 1, 1);
    EXPECT_TRUE(same(far, farNodes));
    // A density of 0 and huge densities stay bounded: one step and at most
    // the cap per chord.
    ContourLine l = Line(three);
    SmoothContourLine(l, 1, 0);
    EXPECT_TRUE(same(l, three));
    l = Line(three);
    SmoothContourLine(l, 1, 1e12);
    EXPECT_EQ(l.x.size(), 2u * kMaxStepsPerChord + 1);
    // The spline still runs from the first node through the middle one to
    // the last.
    EXPECT_EQ(l.x.front(), 0);
    EXPECT_EQ(l.y.front(), 0);
    EXPECT_EQ(l.x.back(), 2);
    EXPECT_EQ(l.y.back(), 0);
    EXPECT_EQ(Find(l, 1, 1), int(kMaxStepsPerChord));
}

TEST(ContourSmoothingDrawn, SmoothedParaboloidLevelStaysOnItsCircle)
{
    // z = x² + y² on 101 x 101 points over [-1, 1]²: level 0.25 is the
    // circle of radius 0.5. The spline through the traced points stays on
    // it; the cubic B-spline lies inside it, within its chord sag.
    size_t straight = 0;
    for (const int mode : {0, 1, 3}) {
        Diagram d(DT_Contour);
        AddPlainAxes(d, 3);
        d.GetAxis(0)->SetLimits(-1, 1, 4);
        d.GetAxis(1)->SetLimits(-1, 1, 4);
        d.GetAxis(2)->SetLimits(0, 2, 4);
        std::vector<double> xs;
        for (int i = 0; i <= 100; ++i)
            xs.push_back(-1 + i / 50.0);
        Curve* c = AddGridCurve(d, xs, xs, [](double x, double y) { return x * x + y * y; });
        ASSERT_NE(c, nullptr);
        ContourParams p;
        p.placeFlags = CPB_SpaceOn;
        p.colorMode = 0;
        p.levelMode = 2;
        p.levelCount = 1;
        p.levels[0] = 0.25;
        p.interpolation = static_cast<int16_t>(mode);
        c->SetContourParams(p);
        c->style.surfaceMesh = 0;
        RecordingWindow window;
        DrawAllCurves(window, d);
        std::vector<std::pair<double, double>> pts = RecordedPoints(window.surface.Calls("move").at(0));
        for (const std::string& l : window.surface.Calls("line"))
            pts.push_back(RecordedPoints(l)[0]);
        if (mode == 0) {
            straight = pts.size();
        } else {
            EXPECT_GT(pts.size(), 2 * straight) << mode;   // a few steps per traced chord
        }
        for (const auto& q : pts) {
            const double x = -1 + 2 * (q.first - d.s.boxX) / d.s.boxWidth;
            const double y = -1 + 2 * (q.second - d.s.boxY) / d.Projection().spaceLength;
            const double r = std::hypot(x, y);
            // Page rounding 2e-4; a cubic B-spline over chords of 0.02 sags
            // inwards by at most about chord² / (6 r) = 1.3e-4.
            EXPECT_LT(r, 0.5 + 1.1e-4 + 2e-4) << mode;
            EXPECT_GT(r, 0.5 - 1.1e-4 - 2e-4 - (mode == 3 ? 1.4e-4 : 0)) << mode;
        }
    }
}

}  // namespace ORV_UNITY_ID
