/*
 * Checks which colour a Bayer phase gives to a position, and how the phase follows when an image
 * is split into colour planes, cut to a section or turned. A phase is a column and a row bit.
 * ColourAt is first compared with the reference RefColour for the four phases, and the plane tests
 * then build on it.
 */
#include "image/BayerPhase.h"

#include "base/Arry.h"
#include "base/ArryDim.h"
#include "DemosaicTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>

namespace ORV_UNITY_ID {

namespace {

TEST(BayerPhase, ColoursOfThePhases)
{
    // Colours are 0 red, 1 green, 2 blue. Here row 0 runs green, blue and row 1 starts with red.
    const BayerPhase p00{0, 0};
    EXPECT_EQ(p00.ColourAt(0, 0), 1);
    EXPECT_EQ(p00.ColourAt(1, 0), 2);
    EXPECT_EQ(p00.ColourAt(0, 1), 0);
    EXPECT_EQ(BayerPhase({1, 0}).ColourAt(0, 0), 2);
    // No pattern is read as column phase 1; outside positions extend it.
    EXPECT_EQ(BayerPhase({255, 0}).ColourAt(0, 0), 2);
    EXPECT_FALSE(BayerPhase({255, 0}).HasPattern());
    EXPECT_EQ(p00.ColourAt(-1, 0), p00.ColourAt(1, 0));
    EXPECT_EQ(p00.ColourAt(0, -1), p00.ColourAt(0, 1));
    // Starting at -2 covers negative positions, where a plain % 2 would give -1.
    for (int cp = 0; cp < 2; ++cp)
        for (int rp = 0; rp < 2; ++rp)
            for (int y = -2; y < 4; ++y)
                for (int x = -2; x < 4; ++x)
                    ASSERT_EQ(BayerPhase({uint8_t(cp), uint8_t(rp)}).ColourAt(x, y), RefColour(cp, rp, x, y));
}

// Plane i starts where its colour is: 0 red, 1 green of red rows, 2 blue,
// 3 green of blue rows; pattern codes map to phases bit by bit.
TEST(BayerPhase, PlaneStartsHoldThePlaneColours)
{
    for (int code = 0; code < 4; ++code) {
        const BayerPhase ph = BayerPhase::FromPattern(code);
        EXPECT_EQ(ph.col, code & 1);
        EXPECT_EQ(ph.row, code >> 1);
        for (int plane = 0; plane < 4; ++plane) {
            const int x = BayerPlaneColPhase(ph, plane);
            const int y = BayerPlaneRowPhase(ph, plane);
            const int colour = ph.ColourAt(x, y);
            EXPECT_EQ(colour, plane == 3 ? 1 : plane) << code << " " << plane;
            if (plane == 1 || plane == 3) {
                // Both planes are green, so the right-hand neighbour tells them apart: red beside
                // plane 1, blue beside plane 3.
                EXPECT_EQ(ph.ColourAt(x + 1, y), plane == 1 ? 0 : 2);
            }
        }
    }
    EXPECT_FALSE(BayerPhase::FromPattern(-1).HasPattern());
}

TEST(BayerPhase, NarrowToPlaneKeepsEverySecondElement)
{
    const int32_t ext[2] = {7, 6};
    Arry a;
    a.InitN(ArryElemType::Double, 2, ext);
    for (uint32_t x = 0; x < 7; ++x)
        for (uint32_t y = 0; y < 6; ++y) {
            const uint32_t idx[2] = {x, y};
            *reinterpret_cast<double*>(a.ElemAddress(idx, 1)) = x * 6 + y;
        }
    const BayerPhase ph{1, 0};
    NarrowToBayerPlane(ph, a, 0);
    int32_t counts[2];
    a.GetCounts(counts);
    // With phase (1, 0) red starts at (1, 1), which leaves columns 1, 3, 5 and rows 1, 3, 5. A
    // start at column 0 would give 4 columns. The first element is then 1 * 6 + 1 = 7.
    EXPECT_EQ(counts[0], 3);
    EXPECT_EQ(counts[1], 3);
    // Element (x, y) of the full array holds x * 6 + y.
    EXPECT_EQ(*reinterpret_cast<const double*>(a.FirstElemAddress()),
              BayerPlaneColPhase(ph, 0) * 6 + BayerPlaneRowPhase(ph, 0));
}

TEST(BayerPhase, ShiftPatternBySection)
{
    SubFieldRange s[2];
    s[0].start = 3;
    s[1].start = 2;
    // Pattern 1 is column bit 1, row bit 0. The odd start 3 flips the column bit and the even
    // start 2 keeps the row bit, giving 0; with start 5 the row bit flips too, giving 2.
    EXPECT_EQ(ShiftBayerPattern(1, s), 0);
    s[1].start = 5;
    EXPECT_EQ(ShiftBayerPattern(1, s), 2);
    EXPECT_EQ(ShiftBayerPattern(1, nullptr), 1);
    EXPECT_EQ(ShiftBayerPattern(-1, s), -1);
}

TEST(BayerPhase, HalfTurnOfEvenImageTogglesBoth)
{
    // Turned by 180 degrees, column x comes from width - 1 - x. For width 6 that is 5 - x, which
    // swaps odd and even; for width 5 it is 4 - x, which keeps them. Rows behave alike.
    const BayerPhase p = TransformBayerPhase(BayerPhase{0, 1}, 180, 0, 6, 4);
    EXPECT_EQ(p.col, 1);
    EXPECT_EQ(p.row, 0);
    const BayerPhase q = TransformBayerPhase(BayerPhase{0, 1}, 180, 0, 5, 3);
    EXPECT_EQ(q.col, 0);
    EXPECT_EQ(q.row, 1);
    // Angles round to quarter turns; absurd angles do not crash.
    const BayerPhase r = TransformBayerPhase(BayerPhase{0, 1}, 175.0, 0, 6, 4);
    EXPECT_EQ(r.col, 1);
    // Neither result is checked: the calls just have to return.
    TransformBayerPhase(BayerPhase{0, 1}, 1e300, 3, 6, 4);
    TransformBayerPhase(BayerPhase{0, 1}, std::nan(""), 3, 6, 4);
}

} // namespace

}  // namespace ORV_UNITY_ID
