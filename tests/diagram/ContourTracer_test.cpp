// Contour tracing on analytic fields: circles of a radial field at their
// radius and area, the straight lines of a plane, lines next to invalid
// nodes, the line limit, hostile grids, and the label placement rows.
#include "diagram/ContourTracer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <vector>

namespace ORV_UNITY_ID {

namespace {

struct Field {
    std::vector<double> xs, ys, z;
};

Field Sample(uint32_t nx, uint32_t ny, double lo, double hi, const std::function<double(double, double)>& f)
{
    Field g;
    for (uint32_t i = 0; i < nx; ++i)
        g.xs.push_back(lo + (hi - lo) * i / (nx - 1));
    for (uint32_t j = 0; j < ny; ++j)
        g.ys.push_back(lo + (hi - lo) * j / (ny - 1));
    for (double y : g.ys)
        for (double x : g.xs)
            g.z.push_back(f(x, y));
    return g;
}

void Build(ContourTracer& t, const Field& g)
{
    t.BuildOnAxes(g.xs.data(), static_cast<uint32_t>(g.xs.size()), g.ys.data(), static_cast<uint32_t>(g.ys.size()),
                  g.z.data());
}

double Area(const ContourLine& l)
{
    double a = 0;
    for (size_t i = 0; i + 1 < l.x.size(); ++i)
        a += l.x[i] * l.y[i + 1] - l.x[i + 1] * l.y[i];
    return std::fabs(a) / 2;
}

double Radial(double x, double y)
{
    return x * x + y * y;
}

}  // namespace

TEST(ContourTracer, TwoByTwoGridGivesOneLineWithItsLabelPoint)
{
    ContourTracer t;
    const double xs[] = {0, 1}, ys[] = {0, 1}, z[] = {0, 0, 0, 1};
    t.BuildOnAxes(xs, 2, ys, 2, z);
    std::vector<ContourLine> lines;
    EXPECT_FALSE(t.TraceLevel(0.5, 250, lines));
    ASSERT_EQ(lines.size(), 1u);
    const ContourLine& l = lines[0];
    EXPECT_FALSE(l.closed);
    ASSERT_EQ(l.x.size(), 2u);
    // From the top edge's middle to the right edge's middle, in either order.
    const double ax = std::min(l.x[0], l.x[1]), bx = std::max(l.x[0], l.x[1]);
    EXPECT_DOUBLE_EQ(ax, 0.5);
    EXPECT_DOUBLE_EQ(bx, 1.0);
    for (size_t p = 0; p < 2; ++p)
        EXPECT_DOUBLE_EQ(l.y[p], l.x[p] == 1.0 ? 0.5 : 1.0);
    size_t line = 9, point = 9;
    ASSERT_TRUE(ContourLabelPlacement::Choose(0, lines, line, point));   // largest x
    EXPECT_EQ(l.x[point], 1.0);
    ASSERT_TRUE(ContourLabelPlacement::Choose(2, lines, line, point));   // largest y
    EXPECT_EQ(l.y[point], 1.0);
}

TEST(ContourTracer, RadialFieldGivesCirclesAtTheirRadius)
{
    // z = x² + y² on 101 x 101 nodes over [-1, 1]²: straight interpolation
    // along an edge misses z by at most h²/4, the radius r by h²/(8r)
    // (1e-4 at r = 0.5).
    const Field g = Sample(101, 101, -1, 1, Radial);
    ContourTracer t;
    Build(t, g);
    struct Case {
        double level;
        double radius;
    };
    for (const Case& c : {Case{0.25, 0.5}, Case{0.04, 0.2}, Case{0.81, 0.9}}) {
        std::vector<ContourLine> lines;
        EXPECT_FALSE(t.TraceLevel(c.level, 250, lines));
        ASSERT_EQ(lines.size(), 1u) << c.level;
        const ContourLine& l = lines[0];
        EXPECT_TRUE(l.closed);
        EXPECT_EQ(l.x.front(), l.x.back());
        EXPECT_EQ(l.y.front(), l.y.back());
        EXPECT_GT(l.x.size(), 20u);
        for (size_t i = 0; i < l.x.size(); ++i)
            EXPECT_NEAR(std::hypot(l.x[i], l.y[i]), c.radius, 1.1 * 0.02 * 0.02 / (8 * c.radius)) << c.level << " " << i;
        const double disc = std::numbers::pi * c.radius * c.radius;
        EXPECT_NEAR(Area(l), disc, 0.005 * disc) << c.level;
    }
    // A level beyond the grid's corners crosses nothing; one cutting the
    // corners gives four open border lines.
    std::vector<ContourLine> lines;
    t.TraceLevel(2.5, 250, lines);
    EXPECT_TRUE(lines.empty());
    t.TraceLevel(1.5, 250, lines);
    ASSERT_EQ(lines.size(), 4u);
    for (const ContourLine& l : lines)
        EXPECT_FALSE(l.closed);
}

TEST(ContourTracer, PlaneGivesStraightLines)
{
    const Field g = Sample(7, 5, 0, 3, [](double x, double y) { return x + 2 * y; });
    ContourTracer t;
    Build(t, g);
    for (double level : {0.3, 1.25, 4.0, 7.7}) {
        std::vector<ContourLine> lines;
        t.TraceLevel(level, 250, lines);
        ASSERT_EQ(lines.size(), 1u) << level;
        EXPECT_FALSE(lines[0].closed);
        for (size_t i = 0; i < lines[0].x.size(); ++i)
            EXPECT_NEAR(lines[0].x[i] + 2 * lines[0].y[i], level, 1e-12) << level;
        // No point repeats its predecessor.
        for (size_t i = 1; i < lines[0].x.size(); ++i)
            EXPECT_TRUE(lines[0].x[i] != lines[0].x[i - 1] || lines[0].y[i] != lines[0].y[i - 1]);
    }
}

TEST(ContourTracer, LinesEndAtInvalidNodes)
{
    Field g = Sample(41, 41, -1, 1, Radial);
    // The node at (0.5, 0) lies on the circle of radius 0.5: that circle
    // opens there, the others stay closed.
    g.z[20 * 41 + 30] = std::numeric_limits<double>::quiet_NaN();
    ContourTracer t;
    Build(t, g);
    std::vector<ContourLine> lines;
    t.TraceLevel(0.25, 250, lines);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_FALSE(lines[0].closed);
    for (size_t end : {size_t{0}, lines[0].x.size() - 1})
        EXPECT_LT(std::hypot(lines[0].x[end] - 0.5, lines[0].y[end]), 0.1) << end;
    EXPECT_GT(lines[0].x.size(), 40u);
    t.TraceLevel(0.81, 250, lines);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].closed);
    EXPECT_EQ(t.CrossedLeft(), 0u);
}

// Two peaks with a disc of invalid nodes between them: every line is closed
// or ends at the disc, and every crossing of a marching-squares reference
// over the cells with four valid nodes is a point of a traced line.
TEST(ContourTracer, TwoPeaksAroundAHoleKeepEveryRing)
{
    const auto peak = [](double x, double y, double cx) {
        return std::exp(-((x - cx) * (x - cx) + (y - 0.5) * (y - 0.5)) / (2 * 0.1 * 0.1));
    };
    Field g = Sample(81, 81, 0, 1, [&](double x, double y) { return peak(x, y, 0.3) + peak(x, y, 0.7); });
    const size_t n = g.xs.size();
    for (size_t j = 0; j < n; ++j)
        for (size_t i = 0; i < n; ++i)
            if (std::hypot(g.xs[i] - 0.5, g.ys[j] - 0.5) < 0.08)
                g.z[j * n + i] = std::numeric_limits<double>::quiet_NaN();
    ContourTracer t;
    Build(t, g);
    const double cell = 1.0 / 80;
    for (double level = 0.05; level < 1; level += 0.1) {
        std::vector<ContourLine> lines;
        t.TraceLevel(level, 250, lines);
        std::vector<std::pair<double, double>> traced;
        for (const ContourLine& l : lines) {
            for (size_t k = 0; k < l.x.size(); ++k)
                traced.emplace_back(l.x[k], l.y[k]);
            if (l.closed)
                continue;
            for (size_t end : {size_t{0}, l.x.size() - 1})
                EXPECT_LT(std::hypot(l.x[end] - 0.5, l.y[end] - 0.5), 0.08 + 2 * cell) << "level " << level;
        }
        // The reference: the four edges of each cell with valid corners.
        size_t crossings = 0;
        const auto crossing = [&](size_t a, size_t b) {
            if ((level <= g.z[a]) == (level <= g.z[b]))
                return;
            ++crossings;
            const double s = (level - g.z[a]) / (g.z[b] - g.z[a]);
            const double x = g.xs[a % n] + s * (g.xs[b % n] - g.xs[a % n]);
            const double y = g.ys[a / n] + s * (g.ys[b / n] - g.ys[a / n]);
            const bool found = std::any_of(traced.begin(), traced.end(), [&](const auto& p) {
                return std::fabs(p.first - x) < 1e-9 && std::fabs(p.second - y) < 1e-9;
            });
            EXPECT_TRUE(found) << "level " << level << " at (" << x << ", " << y << ")";
        };
        for (size_t j = 0; j + 1 < n; ++j)
            for (size_t i = 0; i + 1 < n; ++i) {
                const size_t c[4] = {j * n + i, j * n + i + 1, (j + 1) * n + i + 1, (j + 1) * n + i};
                if (std::any_of(std::begin(c), std::end(c), [&](size_t k) { return std::isnan(g.z[k]); }))
                    continue;
                for (int e = 0; e < 4; ++e)
                    crossing(std::min(c[e], c[(e + 1) % 4]), std::max(c[e], c[(e + 1) % 4]));
            }
        EXPECT_GT(crossings, 0u) << "level " << level;
    }
}

TEST(ContourTracer, LineLimitStopsTheLevelAfterOneMore)
{
    // 17 x 17 isolated peaks, each its own closed line.
    const Field g = Sample(35, 35, 0, 34, [](double x, double y) {
        return (int(x) % 2 == 1 && int(y) % 2 == 1) ? 1.0 : 0.0;
    });
    ContourTracer t;
    Build(t, g);
    std::vector<ContourLine> lines;
    EXPECT_TRUE(t.TraceLevel(0.5, 250, lines));
    EXPECT_EQ(lines.size(), 251u);
    EXPECT_FALSE(t.TraceLevel(0.5, 0, lines));
    EXPECT_EQ(lines.size(), 289u);
    for (const ContourLine& l : lines)
        EXPECT_TRUE(l.closed);
    // The next level starts afresh.
    EXPECT_TRUE(t.TraceLevel(0.25, 250, lines));
    EXPECT_EQ(lines.size(), 251u);
}

TEST(ContourTracer, FilledRegionsCloseAlongTheBorder)
{
    struct Case {
        const char* what;
        Field field;
        double level;
        size_t lines;
        double area;   // of each closed region
    };
    const Case cases[] = {
        {"corner", Sample(2, 2, 0, 1, [](double x, double y) { return x * y; }), 0.5, 1, 0.125},
        {"half plane", Sample(5, 5, 0, 1, [](double x, double) { return x; }), 0.5, 1, 0.5},
        {"half plane, falling", Sample(5, 5, 0, 1, [](double x, double) { return 1 - x; }), 0.5, 1, 0.5},
        {"upper band", Sample(6, 6, 0, 1, [](double, double y) { return y; }), 0.3, 1, 0.7},
    };
    for (const Case& c : cases) {
        ContourTracer t;
        Build(t, c.field);
        std::vector<ContourLine> lines;
        t.TraceLevel(c.level, 250, lines, true);
        ASSERT_EQ(lines.size(), c.lines) << c.what;
        for (const ContourLine& l : lines) {
            EXPECT_TRUE(l.closed) << c.what;
            EXPECT_EQ(l.x.front(), l.x.back()) << c.what;
            EXPECT_NEAR(Area(l), c.area, 1e-12) << c.what;
        }
    }
    // The corners of a radial field: each region holds its own corner only.
    const Field g = Sample(41, 41, -1, 1, Radial);
    ContourTracer t;
    Build(t, g);
    std::vector<ContourLine> lines;
    t.TraceLevel(1.5, 250, lines, true);
    ASSERT_EQ(lines.size(), 4u);
    for (const ContourLine& l : lines) {
        int corners = 0;
        for (size_t i = 0; i < l.x.size(); ++i) {
            EXPECT_GE(std::hypot(l.x[i], l.y[i]), std::sqrt(1.5) - 1e-3);
            corners += std::fabs(l.x[i]) == 1 && std::fabs(l.y[i]) == 1;
        }
        EXPECT_EQ(corners, 1);
    }
    // Lines that do not start at the border stay as they are.
    t.TraceLevel(0.25, 250, lines, true);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NEAR(Area(lines[0]), std::numbers::pi / 4, 0.01);
}

TEST(ContourTracer, HostileGridsTraceSafely)
{
    const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        std::vector<double> xs, ys, z;
    };
    const Case cases[] = {
        {{0, 1, 2, 3}, {0}, {0, 1, 2, 3}},
        {{0}, {0, 1, 2}, {0, 1, 2}},
        {{}, {}, {}},
        {{0, 1}, {0, 1}, {nan, nan, nan, nan}},
        {{0, 1, 2}, {0, 1}, {inf, -inf, 0, 1, nan, 2}},
        // Axes out of order.
        {{3, 0, 2, 1}, {1, 0, 2}, {0, 1, 0, 1, 1, 0, 1, 0, 0, 1, 1, 0}},
        {{0, nan, 2}, {0, inf}, {0, 1, 2, 1, 0, 1}},
    };
    for (const Case& c : cases) {
        ContourTracer t;
        t.BuildOnAxes(c.xs.data(), static_cast<uint32_t>(c.xs.size()), c.ys.data(),
                      static_cast<uint32_t>(c.ys.size()), c.z.data());
        std::vector<ContourLine> lines;
        for (double level : {0.5, 1.5, nan, inf}) {
            t.TraceLevel(level, 250, lines, level == 0.5);
            for (const ContourLine& l : lines)
                for (size_t i = 0; i < l.x.size(); ++i)
                    EXPECT_TRUE(std::isfinite(l.x[i]) && std::isfinite(l.y[i]));
        }
    }
}

TEST(ContourTracer, LabelPlacementRows)
{
    EXPECT_EQ(ContourLabelPlacement::LabelAngle(3, -30), 15);
    EXPECT_EQ(ContourLabelPlacement::LabelAngle(3, 20), 20);
    EXPECT_EQ(ContourLabelPlacement::Row(99).angle, -90);
    EXPECT_EQ(ContourLabelPlacement::Row(-1).angle, -90);
    EXPECT_EQ(ContourLabelPlacement::Row(5).offset, -1);
    // The four points of a diamond and its centre; ties keep the earlier point.
    std::vector<ContourLine> lines(2);
    lines[0].x = {1, 0, -1, 0};
    lines[0].y = {0, 1, 0, -1};
    lines[1].x = {0, 1};
    lines[1].y = {0, 0};
    struct Case {
        int row;
        double x, y;
    };
    const Case cases[] = {{0, 1, 0}, {2, 0, 1}, {4, -1, 0}, {6, 0, -1}, {1, 1, 0}, {3, 0, 1}, {5, -1, 0}, {7, 1, 0}};
    for (const Case& c : cases) {
        size_t line = 9, point = 9;
        ASSERT_TRUE(ContourLabelPlacement::Choose(c.row, lines, line, point));
        EXPECT_EQ(line, 0u) << c.row;
        EXPECT_EQ(lines[line].x[point], c.x) << c.row;
        EXPECT_EQ(lines[line].y[point], c.y) << c.row;
    }
    size_t line = 0, point = 0;
    EXPECT_FALSE(ContourLabelPlacement::Choose(0, {}, line, point));
}

}  // namespace ORV_UNITY_ID
