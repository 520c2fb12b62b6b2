// Grids and triangulation of the Filter menu: list and grid conversions with
// the gap question, gap filling and new even grids through a triangulation,
// the edges of the triangles, and the refusals that leave the set alone.
#include "data/SetCommands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "SetCommandFakes.h"

namespace ORV_UNITY_ID {

namespace {

using V = std::vector<double>;

const char kGapQuestion[] =
    "Koordinatenliste auf Grid umrechnen:|Sollen fehlende Datenwerte durch lineare Interpolation aufgefüllt werden?";

}  // namespace

TEST_F(SetCommandTest, GridBecomesListByRowsOrColumns)
{
    for (int command : {7152, 7153}) {
        Grid(0, {1, 2}, {5, 6, 7}, {1, 2, 3, 4, 5, 6});
        commands.FilterCommand(command, 0);
        EXPECT_EQ(S(0).GetShape() & DSS_Points, DSS_Points) << command;
        EXPECT_EQ(ValuesOf(S(0).Z).size(), 6u);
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
    const V z = ValuesOf(S(0).Z);
    ASSERT_EQ(z.size(), 4u);
    EXPECT_EQ(std::count_if(z.begin(), z.end(), [](double v) { return std::isnan(v); }), 1);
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
    // Three edges of two points with two separators.
    EXPECT_EQ(ValuesOf(S(0).X).size(), 8u);
    EXPECT_TRUE(S(0).Z.IsEmpty());

    Points(1, {0, 1, 0}, {0, 0, 1}, {1, 2, 3});
    host.yesNo = {false};
    commands.FilterCommand(7157, 1);
    EXPECT_EQ(ValuesOf(S(1).Z).size(), 6u);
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
    EXPECT_EQ(ValuesOf(S(1).X).size(), 6u);
}

}  // namespace ORV_UNITY_ID
