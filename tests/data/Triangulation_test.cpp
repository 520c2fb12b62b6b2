// Delaunay triangulation: small cases of the shapes, merging and export,
// and seeded random point sets checked for the empty-circumcircle property,
// the counts of a planar triangulation and exact interpolation of a plane.
#include "data/Triangulation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <random>

#include "base/Errors.h"
#include "data/d2DSet.h"
#include "support/CaseNames.h"
#include "support/DoubleArrays.h"

namespace ORV_UNITY_ID {

namespace {

using double_arrays::Doubles;
using double_arrays::Values;

void Points(d2DSet& s, const std::vector<double>& x, const std::vector<double>& y, const std::vector<double>* z)
{
    Arry ax = Doubles(x), ay = Doubles(y), az;
    if (z)
        az = Doubles(*z);
    // A null z makes a plain list of 2D points, for which Is3D() is false.
    s.SetArrays(&ax, &ay, z ? &az : nullptr, 0);
}

// A grid target with the given axes.
void GridAt(d2DSet& g, const std::vector<double>& x, const std::vector<double>& y)
{
    g.SetSize(static_cast<int32_t>(x.size()), static_cast<int32_t>(y.size()));
    Arry ax = Doubles(x), ay = Doubles(y);
    g.X.CopyValues(ax);
    g.Y.CopyValues(ay);
}

using Point3 = std::array<double, 3>;
using Edge = std::pair<Point3, Point3>;

// The exported edges, each with its lower end first, sorted: two rows per
// edge with a row of NaN between edges when separated; z 0 without Z.
std::vector<Edge> EdgesOf(const d2DSet& out, bool separated)
{
    const std::vector<double> x = Values(out.X), y = Values(out.Y), z = Values(out.Z);
    std::vector<Edge> edges;
    // A separated edge takes three rows, the third being the NaN row, which the step passes over.
    // Testing k + 1 copes with a missing separator after the last edge and with empty arrays.
    for (size_t k = 0; k + 1 < x.size(); k += separated ? 3 : 2) {
        Point3 a{x[k], y[k], z.empty() ? 0.0 : z[k]}, b{x[k + 1], y[k + 1], z.empty() ? 0.0 : z[k + 1]};
        // Arrays compare element by element, so the lower end is the one with the smaller x, then
        // y, then z. That makes the result independent of the direction in which an edge was
        // exported.
        if (b < a)
            std::swap(a, b);
        edges.emplace_back(a, b);
    }
    std::sort(edges.begin(), edges.end());
    return edges;
}

// Points strictly inside the circumcircle of a triangle, found through a
// bucket grid over the unit square.
size_t PointsInsideCircumcircles(const Triangulation& t, double eps)
{
    const int cells = 64;
    std::vector<std::vector<uint32_t>> bucket(cells * cells);
    // Clamped because a coordinate of 1 would land in cell 64, one past the last, and because
    // circles can reach beyond the unit square.
    const auto cell = [&](double v) { return std::clamp(static_cast<int>(v * cells), 0, cells - 1); };
    for (uint32_t i = 0; i < t.PointCount(); ++i)
        bucket[cell(t.PointAt(i).x) * cells + cell(t.PointAt(i).y)].push_back(i);
    size_t bad = 0;
    for (const auto& tri : t.Triangles()) {
        const auto &a = t.PointAt(tri[0]), &b = t.PointAt(tri[1]), &c = t.PointAt(tri[2]);
        // Four times the signed area. Its sign follows the corner order and cancels in the centre
        // below; a triangle without area would divide by zero.
        const double d = 2 * (a.x * (b.y - c.y) + b.x * (c.y - a.y) + c.x * (a.y - b.y));
        const double a2 = a.x * a.x + a.y * a.y, b2 = b.x * b.x + b.y * b.y, c2 = c.x * c.x + c.y * c.y;
        const double ux = (a2 * (b.y - c.y) + b2 * (c.y - a.y) + c2 * (a.y - b.y)) / d;
        const double uy = (a2 * (c.x - b.x) + b2 * (a.x - c.x) + c2 * (b.x - a.x)) / d;
        const double r = std::hypot(a.x - ux, a.y - uy);
        // Only the cells under the circle's bounding box are searched, which keeps the check quick
        // for 10000 points.
        for (int i = cell(ux - r); i <= cell(ux + r); ++i)
            for (int j = cell(uy - r); j <= cell(uy + r); ++j)
                for (uint32_t p : bucket[i * cells + j]) {
                    if (p == tri[0] || p == tri[1] || p == tri[2])
                        continue;
                    const auto& q = t.PointAt(p);
                    // The corners lie on the circle themselves and are skipped above; the margin
                    // eps keeps other points on it, such as the fourth corner of a lattice square,
                    // from counting as inside through rounding.
                    if (std::hypot(q.x - ux, q.y - uy) < r * (1 - eps))
                        ++bad;
                }
    }
    return bad;
}

// Points on the convex hull boundary (collinear ones included).
size_t BoundaryPoints(std::vector<std::pair<double, double>> p)
{
    // Andrew's monotone chain needs the points ordered by x, then y.
    std::sort(p.begin(), p.end());
    const auto cross = [](auto o, auto a, auto b) {
        return (a.first - o.first) * (b.second - o.second) - (a.second - o.second) * (b.first - o.first);
    };
    std::vector<std::pair<double, double>> h(2 * p.size());
    size_t k = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        // Only a right turn removes a point. With <= the collinear ones would go as well, and the
        // counts that use this number would no longer hold.
        while (k >= 2 && cross(h[k - 2], h[k - 1], p[i]) < 0)
            --k;
        h[k++] = p[i];
    }
    // The way back starts at the last point but one, as the last already ends the lower chain. The
    // bound t keeps the lower chain from being popped.
    for (size_t i = p.size() - 1, t = k + 1; i-- > 0;) {
        while (k >= t && cross(h[k - 2], h[k - 1], p[i]) < 0)
            --k;
        h[k++] = p[i];
    }
    // The first point is entered again when the chain closes. For (0,0), (0,1), (1,0) the lower
    // chain has 2 entries and the way back adds 2, so k is 4 and the result 3.
    return k - 1;
}

TEST(Triangulation, CollinearPointsGiveTwoEdgesAndNoValues)
{
    d2DSet s;
    Points(s, {0, 1, 2}, {0, 1, 2}, nullptr);
    Triangulation t;
    ASSERT_EQ(t.FromDataSet(s, 0, 0), nullptr);
    EXPECT_EQ(t.EdgeCount(), 2u);
    EXPECT_TRUE(t.Triangles().empty());
    d2DSet g;
    GridAt(g, {0.5, 1, 1.5}, {0.5, 1, 1.5});
    // Without a triangle there is nothing to interpolate in, so even the node (1, 1), which falls
    // on a point, gets NaN.
    t.Rasterize(g, 0);
    for (double v : Values(g.Z))
        EXPECT_TRUE(std::isnan(v));
}

TEST(Triangulation, UnitSquareInterpolatesThePlane)
{
    // The plane z = x + y, so the result doesn't depend on which diagonal splits the square.
    const std::vector<double> z{0, 1, 1, 2};
    d2DSet s;
    Points(s, {0, 0, 1, 1}, {0, 1, 0, 1}, &z);
    Triangulation t;
    ASSERT_EQ(t.FromDataSet(s, 0, 0), nullptr);
    EXPECT_EQ(t.Triangles().size(), 2u);
    d2DSet g;
    // Values run through y first: v[0] and v[1] belong to x = 0.25 with y = 0.5 and 0, giving 0.75
    // and 0.25. The y axis descends, x = 1 lies on the border and still has values, and x = 2 is
    // outside and gives NaN.
    GridAt(g, {0.25, 0.5, 1, 2}, {0.5, 0});
    t.Rasterize(g, 0);
    const std::vector<double> v = Values(g.Z);
    EXPECT_DOUBLE_EQ(v[0], 0.75);
    EXPECT_DOUBLE_EQ(v[1], 0.25);
    EXPECT_DOUBLE_EQ(v[2], 1.0);
    EXPECT_DOUBLE_EQ(v[3], 0.5);
    EXPECT_DOUBLE_EQ(v[4], 1.5);
    EXPECT_DOUBLE_EQ(v[5], 1.0);
    EXPECT_TRUE(std::isnan(v[6]));
    EXPECT_TRUE(std::isnan(v[7]));
}

TEST(Triangulation, MergesAndRefuses)
{
    const std::vector<double> z{1, 3, 5, 7};
    d2DSet s;
    Points(s, {0, 0, 1, 0}, {0, 0, 0, 1}, &z);
    Triangulation t;
    ASSERT_EQ(t.FromDataSet(s, 0, 0), nullptr);
    ASSERT_EQ(t.PointCount(), 3u);
    // The two points at (0, 0) have z 1 and 3, and the merged one holds their mean.
    EXPECT_EQ(t.PointAt(0).z, 2.0);
    // With tolerances, close points become their mean.
    const std::vector<double> z2{0, 2, 4, 9};
    d2DSet near;
    Points(near, {0, 0.01, 1, 0}, {0, 0.02, 0, 1}, &z2);
    ASSERT_EQ(t.FromDataSet(near, 0.1, 0.1), nullptr);
    ASSERT_EQ(t.PointCount(), 3u);
    // Sorted again: (0, 1) comes before the merged (0.005, 0.01).
    EXPECT_DOUBLE_EQ(t.PointAt(1).x, 0.005);
    EXPECT_DOUBLE_EQ(t.PointAt(1).y, 0.01);
    EXPECT_DOUBLE_EQ(t.PointAt(1).z, 1.0);

    const std::vector<double> zn{1, NAN, 2, 3};
    // A NaN in z, a NaN in x and an infinite y each rule out a point, which leaves one of the
    // four.
    d2DSet two;
    Points(two, {0, 1, NAN, 2}, {0, 1, 1, INFINITY}, &zn);
    EXPECT_STREQ(t.FromDataSet(two, 0, 0), "Zu wenige Punkte für eine Triangulation!");
    d2DSet bad;
    Points(bad, {0, 1, 2}, {0, 1}, nullptr);
    EXPECT_STREQ(t.FromDataSet(bad, 0, 0), "2D- oder 3D-Koordinatenliste erwartet!");
}

TEST(Triangulation, EdgeExportWithSeparators)
{
    d2DSet s;
    Points(s, {0, 1, 0}, {0, 0, 1}, nullptr);
    Triangulation t;
    ASSERT_EQ(t.FromDataSet(s, 0, 0), nullptr);
    EXPECT_FALSE(t.Is3D());
    EXPECT_EQ(t.PointAt(2).z, 0.0);
    d2DSet out;
    t.EdgesToXY(out, true);
    const std::vector<double> x = Values(out.X), y = Values(out.Y);
    // Three edges of two rows and two separators between them; none follows the last edge.
    ASSERT_EQ(x.size(), 8u);
    ASSERT_EQ(y.size(), 8u);
    EXPECT_EQ(std::count_if(y.begin(), y.end(), [](double v) { return std::isnan(v); }), 2);
    EXPECT_TRUE(std::isnan(y[2]));
    EXPECT_TRUE(std::isnan(y[5]));
    // The three sides of the one triangle, with or without separators.
    const std::vector<Edge> sides = {{{0, 0, 0}, {0, 1, 0}}, {{0, 0, 0}, {1, 0, 0}}, {{0, 1, 0}, {1, 0, 0}}};
    EXPECT_EQ(EdgesOf(out, true), sides);
    t.EdgesToXY(out, false);
    EXPECT_EQ(Values(out.X).size(), 6u);
    EXPECT_EQ(EdgesOf(out, false), sides);

    // A grid of 2 x 2 nodes: 5 edges, 14 entries with separators, Z NaN there.
    d2DSet g;
    Arry gx = Doubles({0, 1}), gy = Doubles({0, 1}), gz = Doubles({1, 2, 3, 4}, {2, 2});
    g.SetArrays(&gx, &gy, &gz, 0);
    ASSERT_EQ(t.FromDataSet(g, 0, 0), nullptr);
    EXPECT_TRUE(t.Is3D());
    // With Z exported the NaN of a separator stands in Z, and Y keeps ordinary numbers throughout.
    t.EdgesToXYZ(out, true);
    const std::vector<double> oz = Values(out.Z), oy = Values(out.Y);
    ASSERT_EQ(oz.size(), 14u);
    EXPECT_EQ(std::count_if(oz.begin(), oz.end(), [](double v) { return std::isnan(v); }), 4);
    EXPECT_EQ(std::count_if(oy.begin(), oy.end(), [](double v) { return std::isnan(v); }), 0);
    // Node (x_i, y_j) holds z[i * 2 + j]: the four sides of the square and
    // one of its diagonals, each end with its node's value.
    const std::vector<Edge> edges = EdgesOf(out, true);
    ASSERT_EQ(edges.size(), 5u);
    std::vector<Edge> square = {{{0, 0, 1}, {0, 1, 2}}, {{0, 0, 1}, {1, 0, 3}}, {{0, 1, 2}, {1, 1, 4}},
                                {{1, 0, 3}, {1, 1, 4}}};
    // The four corners lie on one circle, so either diagonal is a valid Delaunay result and the
    // test takes the one it finds.
    const Edge falling{{0, 0, 1}, {1, 1, 4}}, rising{{0, 1, 2}, {1, 0, 3}};
    const bool withFalling = std::find(edges.begin(), edges.end(), falling) != edges.end();
    square.push_back(withFalling ? falling : rising);
    std::sort(square.begin(), square.end());
    EXPECT_EQ(edges, square);
}

struct RandomCase {
    const char* name;
    uint32_t points;
    bool lattice;  // nodes of a grid: many equal x, cocircular quadruples
};

// GoogleTest picks this up to print a parameter by its name instead of its bytes.
void PrintTo(const RandomCase& c, std::ostream* os) { *os << c.name; }

class TriangulationRandom : public ::testing::TestWithParam<RandomCase> {};

TEST_P(TriangulationRandom, DelaunayAndPlanarCounts)
{
    const RandomCase& c = GetParam();
    std::mt19937 rng(2024);
    std::uniform_real_distribution<double> u(0, 1);
    std::vector<double> x, y, z;
    // A lattice case needs a square number of points to fill its grid: 400 gives 20 by 20.
    const uint32_t side = static_cast<uint32_t>(std::sqrt(double(c.points)));
    for (uint32_t i = 0; i < c.points; ++i) {
        if (c.lattice) {
            // Integer division gives the column and the remainder the row: with side 20, i = 45
            // becomes (0.1, 0.25).
            x.push_back((i / side) / double(side));
            y.push_back((i % side) / double(side));
        } else {
            x.push_back(u(rng));
            y.push_back(u(rng));
        }
        // Linear in x and y, so interpolation in any triangle has to return it, whatever the
        // triangulation.
        z.push_back(2 * x.back() - y.back() + 3);
    }
    d2DSet s;
    Points(s, x, y, &z);
    Triangulation t;
    ASSERT_EQ(t.FromDataSet(s, 0, 0), nullptr);
    const uint32_t n = t.PointCount();
    std::vector<std::pair<double, double>> pts;
    for (uint32_t i = 0; i < n; ++i) {
        pts.emplace_back(t.PointAt(i).x, t.PointAt(i).y);
        EXPECT_GE(t.PointAt(i).firstEdge, 0) << i;
    }
    const size_t b = BoundaryPoints(pts);
    // Euler's formula for n points with b on the hull. The 20 by 20 lattice has b = 76, hence 722
    // triangles, two for each of its 361 squares, and 1121 edges. Collinear border points have to
    // be part of b.
    EXPECT_EQ(t.Triangles().size(), 2 * n - 2 - b);
    EXPECT_EQ(t.EdgeCount(), 3 * n - 3 - b);
    EXPECT_EQ(PointsInsideCircumcircles(t, 1e-9), 0u);

    // The plane comes back at every node inside the points' hull.
    d2DSet g;
    // g comes in without axes and leaves with the ones read below.
    t.Rasterize(g, 2);
    const std::vector<double> gx = Values(g.X), gy = Values(g.Y), gz = Values(g.Z);
    size_t inside = 0;
    for (size_t i = 0; i < gx.size(); ++i)
        for (size_t j = 0; j < gy.size(); ++j) {
            const double v = gz[i * gy.size() + j];
            if (!std::isnan(v)) {
                ++inside;
                EXPECT_NEAR(v, 2 * gx[i] - gy[j] + 3, 1e-9);
            }
        }
    // Without this a grid full of NaN would pass, since the loop skips such nodes.
    EXPECT_GT(inside, 0u);
}

INSTANTIATE_TEST_SUITE_P(Sets, TriangulationRandom,
                         ::testing::Values(RandomCase{"Random10000", 10000, false},
                                           RandomCase{"Random7", 7, false}, RandomCase{"Random50", 50, false},
                                           RandomCase{"Lattice400", 400, true}),
                         NamedCaseName());

}  // namespace

}  // namespace ORV_UNITY_ID
