/*
 * Tests the star matcher from single steps to the whole search. Two star fields related by a known
 * transform go into atFindTrans, which has to find the pairs by itself, or into atRecalcTrans,
 * which takes entries of equal index as pairs and refines the fit. The found transform is judged
 * on the common stars. Smaller tests fix the rules underneath: how stars are ranked by brightness,
 * how triangles are labelled and pruned, how votes are picked and how settings become limits and a
 * mode word.
 */
#include "align/TriangleMatch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "align/StarList.h"
#include "tests/align/StarFieldTestData.h"
#include "support/CaseNames.h"

namespace ORV_UNITY_ID {

namespace {

double WorstCommonError(const StarFields& f, const TRANS& trans)
{
    std::string msg;
    double worst = 0.0;
    // The loop takes the first f.common entries of both lists as true pairs at equal index; the
    // decoys behind them have no partner and are left out.
    for (int i = 0; i < f.common; ++i) {
        // A copy is needed because calc_trans_coords overwrites the star it maps.
        MatchStar a = f.master[static_cast<size_t>(i)];
        calc_trans_coords(trans, a, msg);
        const MatchStar& b = f.image[static_cast<size_t>(i)];
        worst = std::fmax(worst, std::hypot(a.x - b.x, a.y - b.y));
    }
    return worst;
}

MatchParams ParamsFor(int scalingMode)
{
    // Only the scaling mode differs from the defaults, so the order and the minimum number of
    // pairs follow from the default flags.
    MatchSettings settings = GetDefaultMatchSettings();
    settings.scalingMode = static_cast<int16_t>(scalingMode);
    return MatchParams::FromSettings(settings);
}

} // namespace

struct FieldCase {
    const char* name;
    double dx, dy, degrees, inverseScale;
    int scalingMode;
};

static void PrintTo(const FieldCase& c, std::ostream* os) { *os << c.name; }

class TriangleMatchField : public testing::TestWithParam<FieldCase> {};

TEST_P(TriangleMatchField, MatchesFortyStarsWithOneFifthDecoys)
{
    const FieldCase& c = GetParam();
    const TRANS truth = Similarity(c.dx, c.dy, c.degrees, c.inverseScale);
    // Several seeds guard against one lucky arrangement of stars and decoys.
    for (unsigned seed : {11u, 12u, 13u}) {
        // There are 40 stars per field, 32 of them common, which leaves 8 decoys or one fifth.
        const StarFields f = MakeFields(truth, 40, 32, 0.02, seed);
        TRANS found;
        std::string msg;
        ASSERT_EQ(atFindTrans(f.master, f.image, 20, ParamsFor(c.scalingMode), found, msg), 0)
            << msg << " seed " << seed;
        EXPECT_GE(found.nr, 8) << seed;
        // The similarity comes from differences of neighbouring pairs, each
        // with the noise of two positions: a fraction of a pixel at the rim.
        EXPECT_LT(WorstCommonError(f, found), 0.5) << seed;
        EXPECT_LT(found.sig, 0.01) << seed;
    }
}

// The scale given is the inverse one: 1.0 / 1.01 makes the image one percent larger. The last
// column is the scaling mode of the settings, which differs from the mode word of the fit
// functions.
INSTANTIATE_TEST_SUITE_P(
    Transforms, TriangleMatchField,
    testing::Values(FieldCase{"shift", 37.5, -12.25, 0.0, 1.0, 2},
                    FieldCase{"rotate30", 5.0, 8.0, 30.0, 1.0, 2},
                    FieldCase{"rotate180", -20.0, 14.0, 180.0, 1.0, 2},
                    FieldCase{"larger1percent", 3.0, -4.0, 0.0, 1.0 / 1.01, 2},
                    FieldCase{"smaller1percentTurned", -60.0, 25.0, -75.0, 1.0 / 0.99, 2},
                    FieldCase{"freeScaleTurned", 12.0, 0.0, 123.0, 1.004, 1},
                    FieldCase{"anisotropicFit", 0.0, 30.0, 200.0, 0.995, 3}),
    NamedCaseName());

TEST(TriangleMatch, SnapsHalfSizeImagesToAnInverseScaleOfTwo)
{
    // The scale lies close enough to 2 to be snapped in scaling mode 2, whereas scaling mode 1
    // must report 2.0004 from the same stars.
    const TRANS truth = Similarity(10.0, -6.0, 47.0, 2.0004);
    const StarFields f = MakeFields(truth, 40, 32, 0.0, 21);
    TRANS found;
    std::string msg;
    ASSERT_EQ(atFindTrans(f.master, f.image, 20, ParamsFor(2), found, msg), 0) << msg;
    EXPECT_NEAR(1.0 / std::hypot(found.B, found.C), 2.0, 1e-12);
    EXPECT_NEAR(1.0 / std::hypot(found.J, found.K), 2.0, 1e-12);
    ASSERT_EQ(atFindTrans(f.master, f.image, 20, ParamsFor(1), found, msg), 0) << msg;
    EXPECT_NEAR(1.0 / std::hypot(found.B, found.C), 2.0004, 1e-9);
}

TEST(TriangleMatch, StarCountLimitsAndNotes)
{
    // All six stars are common and six is the minimum, so the search succeeds with nothing to
    // spare.
    const StarFields f = MakeFields(Similarity(1.0, 2.0, 10.0, 1.0), 6, 6, 0.0, 5);
    const MatchParams p = ParamsFor(2); // minMatches 6
    TRANS found;
    std::string msg;
    EXPECT_EQ(atFindTrans(f.master, f.image, 20, p, found, msg), 0) << msg;
    EXPECT_EQ(found.nr, 6);

    // One list alone being short is enough to refuse: the count in the message is that of the
    // shorter one.
    const std::span<const MatchStar> five(f.image.data(), 5);
    EXPECT_EQ(atFindTrans(f.master, five, 20, p, found, msg), 1);
    EXPECT_EQ(msg, "atFindTrans: only 5 stars in list(s), require at least 6");
}

TEST(TriangleMatch, ExactPairsStopAfterTheFirstDistancePass)
{
    const TRANS truth = Similarity(4.0, -3.0, 15.0, 1.0);
    const StarFields f = MakeFields(truth, 12, 12, 0.0, 8);
    MatchParams p = ParamsFor(3);
    TRANS found;
    std::string msg;
    ASSERT_EQ(atRecalcTrans(f.master, f.image, p, found, msg), 0) << msg;
    EXPECT_EQ(found.nr, 12);
    // Without noise the residual is rounding error alone, so no pair may be dropped and nr stays
    // at 12.
    EXPECT_LT(found.sig, 1e-18);
    EXPECT_LT(WorstCommonError(f, found), 1e-9);
}

TEST(TriangleMatch, RecalcDropsFarPairsAndOutliers)
{
    const TRANS truth = Similarity(4.0, -3.0, -15.0, 1.0);
    StarFields f = MakeFields(truth, 14, 14, 0.0, 9);
    // One pair 60 pixels off, one 3 pixels off.
    f.image[3].x += 60.0;
    f.image[8].y -= 3.0;
    MatchParams p = ParamsFor(3);
    TRANS found;
    std::string msg;
    ASSERT_EQ(atRecalcTrans(f.master, f.image, p, found, msg), 0) << msg;
    // The first fit, spoilt by both, may cost some good pairs too; the
    // final one sees only exact pairs.
    EXPECT_GE(found.nr, 8);
    // Two of the 14 pairs are wrong, so more than 12 would mean that a wrong one was kept.
    EXPECT_LE(found.nr, 12);
    // The spoilt entries are replaced by pair 0 in both lists, so that the error below is taken
    // over correct pairs and does not report the shifts made above.
    f.image[3] = f.image[0];
    f.image[8] = f.image[0];
    f.master[3] = f.master[0];
    f.master[8] = f.master[0];
    EXPECT_LT(WorstCommonError(f, found), 1e-9);
}

TEST(TriangleMatch, RecalcRefusesBadOrdersAndTooFewPairs)
{
    const StarFields f = MakeFields(Similarity(0.0, 0.0, 0.0, 1.0), 8, 8, 0.0, 3);
    MatchParams p = ParamsFor(3);
    // The value is set below the need of a third-order fit, to show that the larger of the two
    // limits holds.
    p.minMatches = 2;
    TRANS t;
    std::string msg;
    // The order is read from the transform passed in, so it is an input as well as a part of the
    // result.
    t.order = 5;
    EXPECT_EQ(atRecalcTrans(f.master, f.image, p, t, msg), 1);
    EXPECT_EQ(msg, "atRecalcTrans: invalid trans->order 5 ");
    // Third order needs 8 pairs whatever minMatches says.
    t.order = 3;
    // A third-order fit has 8 coefficients per axis. Seven pairs cannot determine them, while the
    // full list of 8 just does.
    const std::span<const MatchStar> seven(f.image.data(), 7);
    EXPECT_EQ(atRecalcTrans(f.master, seven, p, t, msg), 1);
    EXPECT_EQ(msg, "atRecalcTrans: only 7 stars in list(s), require at least 8");
    EXPECT_EQ(atRecalcTrans(f.master, f.image, p, t, msg), 0) << msg;
}

TEST(TriangleMatch, TrianglesAreLabelledBySideLengthAndNearEquilateralOnesPruned)
{
    // A right triangle 3-4-5 and an equilateral one, brightest first.
    std::vector<MatchStar> stars(4);
    // The last star is at (2, 2 * sqrt(3)), 4 away from both of the first two, which makes the
    // equilateral triangle. The magnitudes rise with the index, so the brightness order equals the
    // input order.
    const double xy[4][2] = {{0, 0}, {4, 0}, {0, 3}, {2, 3.4641016}};
    for (int i = 0; i < 4; ++i) {
        stars[static_cast<size_t>(i)].x = xy[i][0];
        stars[static_cast<size_t>(i)].y = xy[i][1];
        stars[static_cast<size_t>(i)].mag = -1.0 + 0.1 * i;
    }
    // Limiting the call to 3 stars leaves the one 3-4-5 triangle: a is the longest side, 5, and
    // the ratios are 4/5 and 3/5.
    std::vector<MatchTriangle> tris = MakeTriangles(stars, 3);
    ASSERT_EQ(tris.size(), 1u);
    EXPECT_DOUBLE_EQ(tris[0].a, 5.0);
    EXPECT_DOUBLE_EQ(tris[0].ba, 0.8);
    EXPECT_DOUBLE_EQ(tris[0].ca, 0.6);
    // Vertex A lies opposite the longest side a, so it is star 0.
    EXPECT_EQ(tris[0].vertexA, 0); // the right angle
    EXPECT_EQ(tris[0].vertexB, 2); // c = |AB| = 3
    EXPECT_EQ(tris[0].vertexC, 1); // b = |AC| = 4
    // The angle is the direction from B to A: (0, 0) minus (0, 3) is (0, -3), which is -pi/2.
    EXPECT_DOUBLE_EQ(tris[0].side, std::atan2(-3.0, 0.0));

    tris = MakeTriangles(stars, 4);
    // Four stars taken three at a time give four triangles. The equilateral one has a ratio near 1
    // and must go; the others have 0.75, 0.8 and 0.8 and stay.
    ASSERT_EQ(tris.size(), 4u);
    PruneTriangles(tris);
    for (const MatchTriangle& t : tris)
        EXPECT_LE(t.ba, 0.9);
    EXPECT_LT(tris.size(), 4u);
    // Pruning also leaves the triangles in ascending order of ba.
    for (size_t i = 1; i < tris.size(); ++i)
        EXPECT_LE(tris[i - 1].ba, tris[i].ba);
}

TEST(TriangleMatch, TopVotesKeepTheBestFirstAndDropSingleVotes)
{
    // 3 x 3 counts, row by row.
    const std::vector<int> votes = {1, 5, 2,
                                    5, 0, 7,
                                    3, 2, 1};
    // The row is rankA and the column rankB. Equal counts are taken in row order, so the 5 at (0,
    // 1) comes before the 5 at (1, 0), and the 3 no longer fits into the three places.
    const std::vector<MatchVote> top = TopVotes(votes, 3);
    ASSERT_EQ(top.size(), 3u);
    EXPECT_EQ(top[0].votes, 7);
    EXPECT_EQ(top[1].votes, 5); // the earlier of the two fives
    EXPECT_EQ(top[1].rankA, 0);
    EXPECT_EQ(top[1].rankB, 1);
    EXPECT_EQ(top[2].rankA, 1);
    EXPECT_EQ(top[2].rankB, 0);

    // This is a 2 x 2 table. A single vote is dropped even though a place is still free.
    const std::vector<int> weak = {1, 0, 2, 1};
    const std::vector<MatchVote> cut = TopVotes(weak, 2);
    ASSERT_EQ(cut.size(), 1u);
    EXPECT_EQ(cut[0].votes, 2);
    EXPECT_TRUE(TopVotes({}, 0).empty());
}

TEST(TriangleMatch, StarListsEnterBrightestFirstWithinTheSection)
{
    StarList list;
    list.Allocate(3);
    const double xy[3][2] = {{-40, -30}, {0, 0}, {9.5, 5}};
    for (int i = 0; i < 3; ++i) {
        StarRecord& r = list.Star(i);
        r.amplitude = 0.9 - 0.3 * i;
        // The key is the negated amplitude, so ascending order means brightest first: -0.9, -0.6,
        // -0.3.
        r.sortKey = -r.amplitude;
        r.x = xy[i][0];
        r.y = xy[i][1];
    }
    const std::vector<MatchStar> all = MatchStarsFromStarList(list);
    ASSERT_EQ(all.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(all[static_cast<size_t>(i)].id, i);
        EXPECT_EQ(all[static_cast<size_t>(i)].x, xy[i][0]);
        EXPECT_EQ(all[static_cast<size_t>(i)].mag, list.Star(i).sortKey);
    }
}

TEST(TriangleMatch, ExactScaleModeOnlyLetsNearEqualTrianglesVote)
{
    const MatchParams exact = ParamsFor(0);
    EXPECT_EQ(exact.minScale, 0.95);
    EXPECT_EQ(exact.maxScale, 1.05);
    TRANS found;
    std::string msg;
    // A scale of 1.02 lies inside 0.95 to 1.05, as does its reciprocal. For the field of scale 2
    // no true triangle pair may vote, so no transform can be built from it.
    const StarFields near = MakeFields(Similarity(5.0, 5.0, 60.0, 1.02), 40, 32, 0.0, 31);
    EXPECT_EQ(atFindTrans(near.master, near.image, 20, exact, found, msg), 0) << msg;
    const StarFields half = MakeFields(Similarity(5.0, 5.0, 60.0, 2.0), 40, 32, 0.0, 31);
    EXPECT_EQ(atFindTrans(half.master, half.image, 20, exact, found, msg), 1);
    EXPECT_EQ(msg, "atFindTrans: iter_trans unable to create a valid TRANS");
    // The same field matches once the scale limits are off, which shows that the limits caused the
    // refusal and not the stars.
    EXPECT_EQ(atFindTrans(half.master, half.image, 20, ParamsFor(2), found, msg), 0) << msg;
}

struct ParamsCase {
    const char* name;
    int scalingMode;
    uint32_t flags;
    int order, minMatches, mode;
};

static void PrintTo(const ParamsCase& c, std::ostream* os) { *os << c.name; }

class MatchParamsFromSettings : public testing::TestWithParam<ParamsCase> {};

TEST_P(MatchParamsFromSettings, DerivesOrderPairMinimaAndModeWord)
{
    const ParamsCase& c = GetParam();
    MatchSettings s = GetDefaultMatchSettings();
    s.scalingMode = static_cast<int16_t>(c.scalingMode);
    s.flags = c.flags;
    const MatchParams p = MatchParams::FromSettings(s);
    EXPECT_EQ(p.order, c.order);
    EXPECT_EQ(p.minMatches, c.minMatches);
    EXPECT_EQ(p.mode, c.mode);
    // The lower scale limit applies just to the exact mode at first order; -1.0 stands for no
    // limit.
    EXPECT_EQ(p.minScale, c.scalingMode == 0 && c.order == 1 ? 0.95 : -1.0);
}

// Flag 0x0800 raises the order to 3 and the minimum to 16. Flag 0x2000 changes the mode word to 8
// in the row where it comes with 0x0800; alone it leaves the result equal to the free case.
INSTANTIATE_TEST_SUITE_P(
    Settings, MatchParamsFromSettings,
    testing::Values(ParamsCase{"exact", 0, 0x12ae, 1, 6, 3},
                    ParamsCase{"free", 1, 0x12ae, 1, 6, 2},
                    ParamsCase{"snapped", 2, 0x12ae, 1, 6, 3},
                    ParamsCase{"anisotropic", 3, 0x12ae, 1, 6, 0},
                    ParamsCase{"thirdOrderExact", 0, 0x0800, 3, 16, 3},
                    ParamsCase{"distortionStep", 3, 0x2800, 3, 16, 8},
                    ParamsCase{"distortionFlagAlone", 1, 0x2000, 1, 6, 2}),
    NamedCaseName());

TEST(TriangleMatch, StarsWithoutABrightnessKeyRankLast)
{
    std::vector<MatchStar> stars(5);
    // The brightest is star 2. Stars 0 and 3 tie and keep their input order, and so do the two NaN
    // stars at the end. NaN needs a rule of its own, as a plain less-than gives no valid sort
    // order with it.
    const double mags[5] = {-0.2, std::nan(""), -0.9, -0.2, std::nan("")};
    for (int i = 0; i < 5; ++i) {
        stars[static_cast<size_t>(i)].id = i;
        stars[static_cast<size_t>(i)].x = 10.0 * i;
        // The points lie on a parabola, so no three are on one line and no triangle is flat.
        stars[static_cast<size_t>(i)].y = i * i;
        stars[static_cast<size_t>(i)].mag = mags[i];
    }
    // The triangles are not needed here. The call is made for its side effect: it sorts the stars
    // in place, stores the new rank in matchId and the old position in index.
    MakeTriangles(stars, 5);
    const int order[5] = {2, 0, 3, 1, 4};
    for (int r = 0; r < 5; ++r) {
        EXPECT_EQ(stars[static_cast<size_t>(r)].id, order[r]);
        EXPECT_EQ(stars[static_cast<size_t>(r)].matchId, r);
        EXPECT_EQ(stars[static_cast<size_t>(r)].index, order[r]);
    }
}

}  // namespace ORV_UNITY_ID
