/*
 * Checks that two tables listing the same stars yield the transform between them, and that the
 * helpers around the match keep coordinates right. Field scatters seeded points, Moved or a plain
 * scaling makes the second set from the first, Table lays each set out in star-table columns, and
 * FromVector unpacks the matcher's result so that it can be tested on the first set's points.
 * Separate tests, which need no tables, cover moving a transform's origin and turning a centred
 * star list into pixel coordinates.
 */
#include "align/StarTableMatch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "align/StarList.h"
#include "align/StarTable.h"
#include "align/Trans.h"
#include "align/TransArray.h"
#include "base/Arry.h"

namespace ORV_UNITY_ID {

namespace {

struct Point {
    double x, y;
};

constexpr double kCentreX = 200.0, kCentreY = 150.0;

// Seeded star positions on a 400 x 300 image, at least 12 px apart.
std::vector<Point> Field(size_t n, uint32_t seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> px(20.0, 380.0), py(20.0, 280.0);
    std::vector<Point> stars;
    // Rejection sampling: a candidate too close to a star already kept is dropped and drawn again.
    // The loop ends only once n stars fit, so n must stay well below what the 360 x 260 px drawing
    // area can hold.
    while (stars.size() < n) {
        const Point p{px(rng), py(rng)};
        bool clear = true;
        for (const Point& s : stars)
            clear = clear && std::hypot(s.x - p.x, s.y - p.y) >= 12.0;
        if (clear)
            stars.push_back(p);
    }
    return stars;
}

// p rotated by angle about the image centre, then shifted.
Point Moved(const Point& p, double dx, double dy, double angle)
{
    const double u = p.x - kCentreX, v = p.y - kCentreY;
    return {kCentreX + std::cos(angle) * u - std::sin(angle) * v + dx,
            kCentreY + std::sin(angle) * u + std::cos(angle) * v + dy};
}

// A 17 x n star table: the positions, and in every colour amplitudes
// falling with the row, FWHM 2.5.
Arry Table(const std::vector<Point>& stars, int32_t columns = kStarTableColumns)
{
    Arry table;
    const int32_t extents[2] = {columns, int32_t(stars.size())};
    table.InitN(ArryElemType::Double, 2, extents);
    table.FillZero();
    // Row r belongs to stars[r], so a star has the same brightness rank in two tables built from
    // matching vectors. The amplitudes stay positive up to row 59; row 39, the last one used here,
    // holds 10500.
    for (uint32_t r = 0; r < stars.size(); ++r) {
        const auto set = [&](uint32_t c, double v) {
            const uint32_t index[2] = {c, r};
            *reinterpret_cast<double*>(table.ElemAddress(index, 1)) = v;
        };
        set(0, stars[r].x);
        set(1, stars[r].y);
        // The bound keeps the writes inside a narrower table: with 16 columns the last one written
        // is 13.
        for (uint32_t c = 0; c < 3 && 2 + 5 * c + 1 < uint32_t(columns); ++c) {
            set(2 + 5 * c, 30000.0 - 500.0 * r);
            set(3 + 5 * c, 2.5);
        }
    }
    return table;
}

TRANS FromVector(const Arry& v)
{
    TRANS t;
    TransFromArray(t, v);
    return t;
}

}  // namespace

TEST(TransMoveOrigin, GivesTheSameMappingAboutAnotherOrigin)
{
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> small(-1e-4, 1e-4), tiny(-1e-7, 1e-7);
    for (int order = 1; order <= 3; ++order) {
        TRANS t;
        t.order = order;
        t.A = 4.0, t.B = 0.999, t.C = -0.02, t.I = -3.0, t.J = 0.021, t.K = 1.001;
        if (order >= 2)
            t.D = small(rng), t.E = small(rng), t.F = small(rng), t.L = small(rng), t.M = small(rng),
            t.N = small(rng);
        if (order == 3)
            t.G = tiny(rng), t.H = tiny(rng), t.O = tiny(rng), t.P = tiny(rng);
        TRANS moved = t;
        ASSERT_TRUE(TransMoveOrigin(moved, 321.0, -123.0));
        for (const Point q : {Point{0, 0}, Point{50, -70}, Point{-200, 130}}) {
            // The moved transform takes and gives coordinates relative to (321, -123), so moved(q)
            // must equal t(q + origin) - origin: q goes into the old frame, through t, and the
            // origin comes off again below.
            double x = q.x + 321.0, y = q.y - 123.0;
            TransApply(t, x, y, order);
            double u = q.x, v = q.y;
            TransApply(moved, u, v, order);
            EXPECT_NEAR(u, x - 321.0, 1e-9) << order;
            EXPECT_NEAR(v, y + 123.0, 1e-9) << order;
        }
    }
    // Order 4 cannot be moved: the call has to return false and leave the coefficients as they
    // were.
    TRANS distortion;
    distortion.order = 4;
    distortion.D = 1.0;
    EXPECT_FALSE(TransMoveOrigin(distortion, 1.0, 1.0));
    EXPECT_EQ(distortion.D, 1.0);
}

TEST(MatchStarTables, RecoversAShiftAndRotationBetweenTwoTables)
{
    const std::vector<Point> a = Field(40, 3);
    // Half a degree moves a star 200 px from the centre by about 1.75 px, so a match that missed
    // the rotation would fail the 0.01 px tolerance below.
    const double angle = 0.5 * M_PI / 180.0;
    std::vector<Point> b;
    for (const Point& p : a)
        b.push_back(Moved(p, 5.0, -3.0, angle));
    Arry result;
    ASSERT_EQ(MatchStarTables(result, Table(a), Table(b), 0, StarMatchOptions{}), 0);
    ASSERT_EQ(result.GetElemCount(), 23u);
    const TRANS t = FromVector(result);
    EXPECT_EQ(t.id, 40) << "the master's star count";
    // The transform runs from the first table, the master, to the second: applied to a[i] it must
    // land on b[i].
    for (size_t i = 0; i < a.size(); ++i) {
        double x = a[i].x, y = a[i].y;
        TransApply(t, x, y, t.order);
        EXPECT_NEAR(x, b[i].x, 0.01) << i;
        EXPECT_NEAR(y, b[i].y, 0.01) << i;
    }
}

TEST(MatchStarTables, FailsWithoutMasterStarsOrWithAWrongTable)
{
    const std::vector<Point> a = Field(20, 8);
    Arry result;
    const Arry empty;
    EXPECT_EQ(MatchStarTables(result, empty, Table(a), 0, StarMatchOptions{}), -1);
    EXPECT_EQ(MatchStarTables(result, Table(a, 16), Table(a), 0, StarMatchOptions{}), -1);
    EXPECT_EQ(MatchStarTables(result, Table(a), Table(a, 16), 0, StarMatchOptions{}), -1);
    EXPECT_TRUE(result.IsEmpty()) << "a failed match writes nothing";
}

TEST(MatchStarTables, OptionsChooseScalingAndThirdOrder)
{
    const std::vector<Point> a = Field(40, 4);
    std::vector<Point> b;
    for (const Point& p : a)
        b.push_back({p.x * 1.0005 + 2.0, p.y * 1.0005 - 1.0});
    // A rotation with scale s has linear terms of size s·cos and s·sin in B and C, so their
    // hypotenuse is s whatever the angle.
    const auto scaleOf = [&](const StarMatchOptions& options) {
        Arry result;
        // EXPECT, since an ASSERT returns void and would not compile in a lambda that returns a
        // value.
        EXPECT_EQ(MatchStarTables(result, Table(a), Table(b), 0, options), 0) << options.options;
        return std::hypot(FromVector(result).B, FromVector(result).C);
    };
    // Mode 1 keeps the scale found; mode 2 snaps one within 0.1 % of 1.
    EXPECT_NEAR(scaleOf({1, 5.0}), 1.0005, 1e-7);
    EXPECT_NEAR(scaleOf({2, 5.0}), 1.0, 1e-12);
    Arry result;
    ASSERT_EQ(MatchStarTables(result, Table(a), Table(b), 0, {1 | 8, 5.0}), 0);
    EXPECT_EQ(FromVector(result).order, 3) << "bit 3 asks for the third order";
    // The result array still holds the third-order transform, so this also shows that a new match
    // replaces it.
    ASSERT_EQ(MatchStarTables(result, Table(a), Table(b), 0, {1, 5.0}), 0);
    EXPECT_EQ(FromVector(result).order, 1);
}

TEST(StarListInPixels, MovesCentredStarsByTheHalfExtents)
{
    StarList centred;
    centred.InitWithCapacity(2);
    StarRecord s;
    s.x = -10.0, s.y = 4.0;
    centred.AddStar(s);
    centred.axisX.offset = 200.0f;
    centred.axisY.offset = 150.0f;
    const StarList pixels = StarListInPixels(centred);
    ASSERT_EQ(pixels.Count(), 1);
    EXPECT_EQ(pixels.Star(0).x, 190.0);
    EXPECT_EQ(pixels.Star(0).y, 154.0);
    // The offsets are now part of the positions (-10 + 200 = 190, 4 + 150 = 154); left in place,
    // they would be counted twice by code that adds them.
    EXPECT_EQ(pixels.axisX.offset, 0.0f);
    EXPECT_EQ(centred.Star(0).x, -10.0) << "the list itself stays centred";
}

}  // namespace ORV_UNITY_ID
