#include "align/StarPairing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace ORV_UNITY_ID {

namespace {

MatchStar At(int id, double x, double y)
{
    MatchStar s;
    s.id = id;
    s.x = x;
    s.y = y;
    return s;
}

} // namespace

TEST(StarPairing, PairsEachMasterStarWithItsNearestImageStarInsideTheRadius)
{
    const std::vector<MatchStar> a = {At(0, 0, 0), At(1, 100, 100), At(2, 50, 0), At(3, 52, 0)};
    const std::vector<MatchStar> b = {At(10, 3, 4),   // 5 away from star 0: on the radius
                                      At(11, 101, 100), At(12, 100, 101), // equal distances
                                      At(13, 51, 0)};
    const StarPairs p = PairStarsWithinRadius(a, b, 5.0);
    ASSERT_EQ(p.a.size(), 4u);
    ASSERT_EQ(p.b.size(), 4u);
    EXPECT_EQ(p.a[0].id, 0);
    EXPECT_EQ(p.b[0].id, 10);
    EXPECT_EQ(p.b[1].id, 11); // the first of equal distances
    EXPECT_EQ(p.b[2].id, 13); // one image star for two master stars
    EXPECT_EQ(p.b[3].id, 13);

    // Inside the square but outside the circle; and just beyond.
    const std::vector<MatchStar> corner = {At(20, 4, 4), At(21, 5.001, 0)};
    EXPECT_TRUE(PairStarsWithinRadius(std::span(a).first(1), corner, 5.0).a.empty());
}

TEST(StarPairing, ScatterLeavesOutPairsBeyondThreeRms)
{
    std::vector<MatchStar> a, b;
    for (int i = 0; i < 20; ++i) {
        a.push_back(At(i, i, 0));
        b.push_back(At(i, i + (i % 2 ? 0.3 : -0.3), 0.0));
    }
    PairScatter s = atCalcRMS(a, b);
    // y is exact: that axis keeps every pair for x.
    EXPECT_NEAR(s.sx, 0.3, 1e-12);
    EXPECT_EQ(s.sy, 0.0);

    b[5].x += 30.0; // far beyond three times the rms
    b[6].y = 0.2;
    s = atCalcRMS(a, b);
    EXPECT_NEAR(s.sx, 0.3, 1e-12);
    EXPECT_EQ(s.sy, 0.0); // the one pair off in y is itself beyond three rms

    std::vector<MatchStar> exact = a;
    s = atCalcRMS(a, exact);
    EXPECT_EQ(s.sx, 0.0);
    EXPECT_EQ(s.sy, 0.0);
    s = atCalcRMS({}, {});
    EXPECT_EQ(s.sx, 0.0);
}

}  // namespace ORV_UNITY_ID
