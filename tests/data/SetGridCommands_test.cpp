// Grids and triangulation of the Filter menu: list and grid conversions with
// the gap question, gap filling and new even grids through a triangulation,
// the edges of the triangles, and the refusals that leave the set alone.
#include "data/SetCommands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>
#include <vector>

#include "SetCommandFakes.h"

namespace ORV_UNITY_ID {

namespace {

using V = std::vector<double>;

const char kGapQuestion[] =
    "Koordinatenliste auf Grid umrechnen:|Sollen fehlende Datenwerte durch lineare Interpolation aufgefüllt werden?";

using Point3 = std::array<double, 3>;
using Edge = std::pair<Point3, Point3>;

// The edges of an exported triangulation, each with its lower point first,
// in sorted order: two rows per edge, with a row of NaN between edges when
// they are separated. Without Z the points lie at z = 0.
std::vector<Edge> EdgesOf(const V& x, const V& y, const V& z, bool separated)
{
    std::vector<Edge> edges;
    const size_t step = separated ? 3 : 2;
    for (size_t k = 0; k + 1 < x.size(); k += step) {
        if (separated && k + 2 < x.size()) {
            EXPECT_TRUE(std::isnan(y[k + 2])) << "separator after row " << k + 1;
        }
        Point3 a{x[k], y[k], z.empty() ? 0.0 : z[k]}, b{x[k + 1], y[k + 1], z.empty() ? 0.0 : z[k + 1]};
        if (b < a)
            std::swap(a, b);
        edges.emplace_back(a, b);
    }
    std::sort(edges.begin(), edges.end());
    return edges;
}

}  // namespace

TEST_F(SetCommandTest, GridBecomesListByRowsOrColumns)
{
    // Z of node (x_i, y_j) is z[i * 3 + j]: 1 2 3 along Y at x = 1, 4 5 6 at
    // x = 2. By rows X runs fastest, by columns Y does; every point keeps its
    // own node's value.
    struct Case {
        int command;
        V x, y, z;
    };
    const Case cases[] = {
        {7152, {1, 2, 1, 2, 1, 2}, {5, 5, 6, 6, 7, 7}, {1, 4, 2, 5, 3, 6}},
        {7153, {1, 1, 1, 2, 2, 2}, {5, 6, 7, 5, 6, 7}, {1, 2, 3, 4, 5, 6}},
    };
    for (const Case& c : cases) {
        Grid(0, {1, 2}, {5, 6, 7}, {1, 2, 3, 4, 5, 6});
        commands.FilterCommand(c.command, 0);
        EXPECT_EQ(S(0).GetShape() & DSS_Points, DSS_Points) << c.command;
        EXPECT_EQ(ValuesOf(S(0).X), c.x) << c.command;
        EXPECT_EQ(ValuesOf(S(0).Y), c.y) << c.command;
        EXPECT_EQ(ValuesOf(S(0).Z), c.z) << c.command;
        EXPECT_TRUE(Published(0));
    }
    commands.FilterCommand(7152, 0);
    EXPECT_EQ(host.errors, std::vector<std::string>{"Der Datensatz hat nicht die Form eines 3D-Rasters!"});
}

TEST_F(SetCommandTest, ListWithHolesKeepsGapsWhenAnsweredNo)
{
    // Three of the four nodes of a 2 x 2 grid.
    Points(0, {0, 1, 0}, {0, 0, 1}, {1, 2, 3});
    host.yesNo = {false};
    commands.FilterCommand(7154, 0);
    EXPECT_EQ(host.asked, std::vector<std::string>{kGapQuestion});
    // Node (x_i, y_j) at z[i * 2 + j]: (1, 1) has no point and stays a gap.
    EXPECT_EQ(ValuesOf(S(0).X), (V{0, 1}));
    EXPECT_EQ(ValuesOf(S(0).Y), (V{0, 1}));
    const V z = ValuesOf(S(0).Z);
    ASSERT_EQ(z.size(), 4u);
    EXPECT_EQ(z[0], 1);
    EXPECT_EQ(z[1], 3);
    EXPECT_EQ(z[2], 2);
    EXPECT_TRUE(std::isnan(z[3]));
    EXPECT_TRUE(S(0).GetShape() & DSS_Grid);
}

TEST_F(SetCommandTest, ListWithHolesFilledWhenAnsweredYes)
{
    // The ring of a 3 x 3 grid on the plane z = x + y; the centre is
    // missing.
    Points(0, {0, 0, 0, 1, 1, 2, 2, 2}, {0, 1, 2, 0, 2, 0, 1, 2}, {0, 1, 2, 1, 3, 2, 3, 4});
    host.yesNo = {true};
    commands.FilterCommand(7154, 0);
    const V z = ValuesOf(S(0).Z);
    ASSERT_EQ(z.size(), 9u);
    EXPECT_NEAR(z[4], 2.0, 1e-12);  // (1, 1)
    EXPECT_NEAR(z[5], 3.0, 1e-12);  // (1, 2)
    EXPECT_EQ(host.asked, std::vector<std::string>{kGapQuestion});
}

TEST_F(SetCommandTest, InterpolatingAGapFreeGridKeepsItsValues)
{
    V z;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 3; ++j)
            z.push_back(std::sin(i) + j * j);
    Grid(0, {0, 1, 2, 3}, {0, 1, 2}, z);
    commands.FilterCommand(7155, 0);
    const V got = ValuesOf(S(0).Z);
    ASSERT_EQ(got.size(), z.size());
    for (size_t i = 0; i < z.size(); ++i)
        EXPECT_NEAR(got[i], z[i], 1e-12) << i;
    EXPECT_EQ(host.busyCalls, (std::vector<bool>{true, false}));
}

TEST_F(SetCommandTest, ScatteredPointsGetAGridSizedByTheirAspect)
{
    // Ten points over an X range of 2 and a Y range of 1: f = sqrt(20).
    V x, y, z;
    for (int i = 0; i < 10; ++i) {
        x.push_back(0.2 * (i % 5) + (i >= 5 ? 1.0 : 0.0) + 0.05 * (i % 3));
        y.push_back(i % 2 == 0 ? 0.0 : 1.0);
        z.push_back(i);
    }
    x[0] = 0.0;
    x[9] = 2.0;
    Points(0, x, y, z);
    commands.FilterCommand(7156, 0);
    ASSERT_TRUE(host.errors.empty());
    EXPECT_EQ(ValuesOf(S(0).X), (V{0, 0.5, 1, 1.5, 2}));
    EXPECT_EQ(ValuesOf(S(0).Y), (V{0, 0.5, 1}));
    EXPECT_TRUE(S(0).GetShape() & DSS_Grid);

    // The same points on the plane z = 2x + 3y: the triangles give the plane
    // inside the points' hull (0, 0), (1.7, 0), (2, 1), (0.25, 1) and no
    // value outside it; nodes on its border may take either.
    for (size_t i = 0; i < x.size(); ++i)
        z[i] = 2 * x[i] + 3 * y[i];
    Points(0, x, y, z);
    commands.FilterCommand(7156, 0);
    const V got = ValuesOf(S(0).Z);
    ASSERT_EQ(got.size(), 15u);
    // Node (x_i, y_j) at i * 3 + j: I inside, O outside, B on the border.
    const char where[] = "BOO" "BIB" "BIB" "BIB" "OOB";
    for (size_t k = 0; k < 15; ++k) {
        const double plane = 2 * 0.5 * double(k / 3) + 3 * 0.5 * double(k % 3);
        if (where[k] == 'O') {
            EXPECT_TRUE(std::isnan(got[k])) << k << ": " << got[k];
        } else if (where[k] == 'I' || !std::isnan(got[k])) {
            EXPECT_NEAR(got[k], plane, 1e-9) << k;
        }
    }
}

TEST_F(SetCommandTest, PointsOnALineGetOneRow)
{
    Points(0, {0, 1, 2, 3}, {5, 5, 5, 5}, {1, 2, 3, 4});
    commands.FilterCommand(7156, 0);
    // Without a Y range the grid is N x 1; a line holds no triangle, so
    // every node stays NaN.
    EXPECT_TRUE(host.errors.empty());
    EXPECT_EQ(ValuesOf(S(0).X), (V{0, 1, 2, 3}));
    EXPECT_EQ(ValuesOf(S(0).Y), (V{5}));
    const V z = ValuesOf(S(0).Z);
    ASSERT_EQ(z.size(), 4u);
    for (double v : z)
        EXPECT_TRUE(std::isnan(v));
}

TEST_F(SetCommandTest, TooFewPointsForTriangulation)
{
    Points(0, {0, 1}, {0, 1}, {1, 2});
    const std::string before = SetBytes(0);
    commands.FilterCommand(7157, 0);
    commands.FilterCommand(7156, 0);
    EXPECT_EQ(host.errors, std::vector<std::string>(2, "Zu wenige Punkte für eine Triangulation!"));
    EXPECT_TRUE(SetBytes(0) == before);
    EXPECT_EQ(notices, 0);
}

TEST_F(SetCommandTest, TriangulationReplacesSetByEdges)
{
    Curve(0, {0, 1, 0}, {0, 0, 1});
    host.yesNo = {true};
    commands.FilterCommand(7157, 0);
    EXPECT_EQ(host.asked,
              std::vector<std::string>{"Dreiecksvermaschung|Sollen die Dreieckskanten durch ungültige Datenpunkte separiert werden?"});
    // Three edges of two points with two separators: the sides of the one
    // triangle.
    ASSERT_EQ(ValuesOf(S(0).X).size(), 8u);
    EXPECT_TRUE(S(0).Z.IsEmpty());
    const std::vector<Edge> sides = {{{0, 0, 0}, {0, 1, 0}}, {{0, 0, 0}, {1, 0, 0}}, {{0, 1, 0}, {1, 0, 0}}};
    EXPECT_EQ(EdgesOf(ValuesOf(S(0).X), ValuesOf(S(0).Y), {}, true), sides);

    // With Z each end keeps the value of its point.
    Points(1, {0, 1, 0}, {0, 0, 1}, {1, 2, 3});
    host.yesNo = {false};
    commands.FilterCommand(7157, 1);
    ASSERT_EQ(ValuesOf(S(1).Z).size(), 6u);
    const std::vector<Edge> withZ = {{{0, 0, 1}, {0, 1, 3}}, {{0, 0, 1}, {1, 0, 2}}, {{0, 1, 3}, {1, 0, 2}}};
    EXPECT_EQ(EdgesOf(ValuesOf(S(1).X), ValuesOf(S(1).Y), ValuesOf(S(1).Z), false), withZ);
    EXPECT_TRUE(Published(1));
}

TEST_F(SetCommandTest, DuplicateAndCollinearPointsTriangulateCalmly)
{
    // Identical points merge into one: too few for a triangle.
    Points(0, {1, 1, 1, 1}, {2, 2, 2, 2}, {3, 3, 3, 3});
    commands.FilterCommand(7157, 0);
    EXPECT_EQ(host.errors, std::vector<std::string>{"Zu wenige Punkte für eine Triangulation!"});
    EXPECT_EQ(ValuesOf(S(0).X), (V{1, 1, 1, 1}));
    // Points on a line are joined by their three edges.
    Points(1, {0, 1, 2, 3}, {0, 1, 2, 3}, {0, 0, 0, 0});
    commands.FilterCommand(7157, 1);
    EXPECT_EQ(host.errors.size(), 1u);
    ASSERT_EQ(ValuesOf(S(1).X).size(), 6u);
    const std::vector<Edge> chain = {{{0, 0, 0}, {1, 1, 0}}, {{1, 1, 0}, {2, 2, 0}}, {{2, 2, 0}, {3, 3, 0}}};
    EXPECT_EQ(EdgesOf(ValuesOf(S(1).X), ValuesOf(S(1).Y), ValuesOf(S(1).Z), false), chain);
}

}  // namespace ORV_UNITY_ID
