/*
 * Checks the exact values that ComputeScaled and AdjustToBlack leave in small, mostly uniform dark
 * frames with a few marked pixels. ComputeScaled builds the scaled image from the dark in one of
 * two modes: a threshold of -1 weights the values, while a threshold such as 327 keeps what lies
 * above it and replaces the rest by the bias, or by 0 without one. AdjustToBlack comes second and
 * changes the scaled image only while blackPending is set, which needs the black request and no
 * bias. RawDarkImage then points at the scaled image, or at the dark itself once DropScaled has
 * discarded the result.
 */
#include "calib/DarkMaster.h"

#include "MasterImages.h"

#include <gtest/gtest.h>

namespace ORV_UNITY_ID {

namespace {

DarkMaster DarkOf(Arry image)
{
    DarkMaster d;
    d.image = std::move(image);
    return d;
}

MasterFrame BiasOf(Arry image)
{
    MasterFrame b;
    b.image = std::move(image);
    return b;
}

TEST(DarkMasterScaled, WeightingAddsBiasShare)
{
    DarkMaster d = DarkOf(GreyImage(10, 10, 3000));
    MasterFrame b = BiasOf(GreyImage(10, 10, 1000));
    d.ComputeScaled(0.5, -1, false, &b);
    // trunc(3000 x 0.5) + trunc(1000 x 0.5)
    EXPECT_EQ(PixelAt(d.scaled, 4, 7).Red(), 2000);
    EXPECT_EQ(PixelAt(d.scaled, 4, 7).Fourth(), dRGB16Pixel::kTag);
    EXPECT_EQ(d.threshold, -1);
    EXPECT_EQ(d.scaleFactor, 0.5);
    EXPECT_FALSE(d.blackPending);
    // The dark itself is untouched.
    EXPECT_EQ(PixelAt(d.image, 4, 7).Red(), 3000);
}

TEST(DarkMasterScaled, FewHotPixelsStayUnscaled)
{
    // 10 x 10 pixels: a budget of 100 / 33 = 3 channel values above 0xBFFF.
    Arry img = GreyImage(10, 10, 3000);
    // Two reds of 50000 exceed 0xBFFF (49151) and stay within the budget of 3, so they keep their
    // value and just gain the bias share: 50000 + 500 = 50500. Green of the same pixel is still
    // weighted: 50 + 500 = 550.
    PutPixel(img, 5, 5, dRGB16Pixel(50000, 100, 100));
    PutPixel(img, 6, 6, dRGB16Pixel(50000, 100, 100));
    DarkMaster d = DarkOf(std::move(img));
    MasterFrame b = BiasOf(GreyImage(10, 10, 1000));
    d.ComputeScaled(0.5, -1, false, &b);
    EXPECT_EQ(PixelAt(d.scaled, 5, 5).Red(), 50500);
    EXPECT_EQ(PixelAt(d.scaled, 5, 5).Green(), 550);
    EXPECT_EQ(PixelAt(d.scaled, 6, 6).Red(), 50500);
}

TEST(DarkMasterScaled, ExhaustedBudgetScalesEveryValue)
{
    Arry img = GreyImage(10, 10, 3000);
    // The third high value uses up the budget of 3, after which the high values are weighted too,
    // including those met first: 50000 x 0.5 = 25000.
    for (int x = 0; x < 3; ++x)
        PutPixel(img, x, 0, dRGB16Pixel(50000, 100, 100));
    DarkMaster d = DarkOf(std::move(img));
    d.ComputeScaled(0.5, -1, false, nullptr);
    EXPECT_EQ(PixelAt(d.scaled, 0, 0).Red(), 25000);
    EXPECT_EQ(PixelAt(d.scaled, 2, 0).Red(), 25000);
    EXPECT_EQ(PixelAt(d.scaled, 9, 9).Red(), 1500);
}

TEST(DarkMasterScaled, WeightAboveOneClamps)
{
    DarkMaster d = DarkOf(GreyImage(4, 4, 40000));
    // 40000 x 2.0 = 80000 does not fit 16 bits; it must stop at 65535, since wrapping would give
    // 14464.
    d.ComputeScaled(2.0, -1, false, nullptr);
    EXPECT_EQ(PixelAt(d.scaled, 1, 1).Blue(), 65535);
}

TEST(DarkMasterScaled, HotPixelThresholdWithoutBiasZeroesLowValues)
{
    Arry img = GreyImage(4, 4, 327);
    // The comparison is strict and made per channel: 328 stays, 327 becomes 0. The weight of 0.01
    // has no effect on kept values, as 5000 shows.
    PutPixel(img, 1, 2, dRGB16Pixel(328, 327, 5000));
    DarkMaster d = DarkOf(std::move(img));
    d.ComputeScaled(0.01, 327, false, nullptr);
    EXPECT_EQ(PixelAt(d.scaled, 0, 0).Red(), 0);
    EXPECT_EQ(PixelAt(d.scaled, 1, 2).Red(), 328);
    EXPECT_EQ(PixelAt(d.scaled, 1, 2).Green(), 0);
    EXPECT_EQ(PixelAt(d.scaled, 1, 2).Blue(), 5000);
    EXPECT_FALSE(d.blackPending);
}

TEST(DarkMasterScaled, HotPixelThresholdAgainstBias)
{
    Arry img = GreyImage(4, 4, 1200);
    PutPixel(img, 3, 3, dRGB16Pixel(1328, 1327, 900));
    DarkMaster d = DarkOf(std::move(img));
    MasterFrame b = BiasOf(GreyImage(4, 4, 1000));
    // With a bias the limit is relative: 1000 + 327 = 1327 is still replaced by the bias, 1328 is
    // kept.
    d.ComputeScaled(0.01, 327, true, &b);
    EXPECT_EQ(PixelAt(d.scaled, 0, 0).Red(), 1000);  // 200 above bias: not hot
    EXPECT_EQ(PixelAt(d.scaled, 3, 3).Red(), 1328);  // 328 above: kept
    EXPECT_EQ(PixelAt(d.scaled, 3, 3).Green(), 1000);
    EXPECT_EQ(PixelAt(d.scaled, 3, 3).Blue(), 1000); // below bias (signed)
    EXPECT_FALSE(d.blackPending);                     // a bias needs no black
}

TEST(DarkMasterScaled, CurrentScaledDarkIsKept)
{
    DarkMaster d = DarkOf(GreyImage(4, 4, 3000));
    d.ComputeScaled(0.5, -1, false, nullptr);
    // The altered pixel is a marker: it survives a call with unchanged arguments, which proves
    // that nothing was recomputed, and vanishes when the weight changes (3000 x 0.25 = 750).
    PutPixel(d.scaled, 0, 0, dRGB16Pixel(1, 1, 1));
    d.ComputeScaled(0.5, -1, false, nullptr);
    EXPECT_EQ(PixelAt(d.scaled, 0, 0).Red(), 1);
    d.ComputeScaled(0.25, -1, false, nullptr);
    EXPECT_EQ(PixelAt(d.scaled, 0, 0).Red(), 750);
}

TEST(DarkMasterScaled, RecomputingLeavesSharedCopiesAlone)
{
    for (int32_t t : {-1, 327}) {
        DarkMaster d = DarkOf(GreyImage(4, 4, 3000));
        d.ComputeScaled(0.5, t, false, nullptr);
        Arry held;
        // Shares the pixel storage, so a recomputation that wrote in place would change held as
        // well.
        held.Assign(d.scaled, ArryCopyMode::Share);
        const uint64_t before = PixelAt(held, 1, 1).Bits();
        // Both modes need a visibly different second result: weighting goes from 1500 to 750, and
        // the hot pixel mode from 3000 to 0 because 3000 lies below 4000.
        d.ComputeScaled(0.25, t == -1 ? -1 : 4000, false, nullptr);
        EXPECT_EQ(PixelAt(held, 1, 1).Bits(), before) << "threshold " << t;
        EXPECT_NE(PixelAt(d.scaled, 1, 1).Bits(), before) << "threshold " << t;
    }
}

TEST(DarkMasterBlack, WeightingAddsShareOfBlackOnce)
{
    DarkMaster d = DarkOf(GreyImage(4, 4, 3000));
    d.ComputeScaled(0.5, -1, true, nullptr);
    ASSERT_TRUE(d.blackPending);
    d.AdjustToBlack(2048);
    EXPECT_EQ(PixelAt(d.scaled, 2, 2).Red(), 1500 + 1024);
    EXPECT_EQ(d.GetAppliedBlack(), 1024);
    // A repeated call must not add the share of 1024 again.
    d.AdjustToBlack(2048);
    EXPECT_EQ(PixelAt(d.scaled, 2, 2).Red(), 1500 + 1024);
    EXPECT_EQ(d.RawDarkImage(), &d.scaled);
}

TEST(DarkMasterBlack, HotPixelModeLiftsLowValuesToBlack)
{
    Arry img = GreyImage(4, 4, 2000);
    PutPixel(img, 1, 1, dRGB16Pixel(2500, 2375, 2376));
    DarkMaster d = DarkOf(std::move(img));
    d.ComputeScaled(0.01, 327, true, nullptr);
    ASSERT_TRUE(d.blackPending);
    // Here the full black applies, not a weighted share, and the limit is 2048 + 327 = 2375: that
    // value falls to 2048, while 2376 stays.
    d.AdjustToBlack(2048);
    EXPECT_EQ(d.GetAppliedBlack(), 2048);
    EXPECT_EQ(PixelAt(d.scaled, 0, 0).Red(), 2048);
    EXPECT_EQ(PixelAt(d.scaled, 1, 1).Red(), 2500);
    EXPECT_EQ(PixelAt(d.scaled, 1, 1).Green(), 2048); // = black + threshold
    EXPECT_EQ(PixelAt(d.scaled, 1, 1).Blue(), 2376);
}

TEST(DarkMasterBlack, NothingWithoutPendingOrBlack)
{
    DarkMaster d = DarkOf(GreyImage(2, 2, 3000));
    d.ComputeScaled(0.5, -1, false, nullptr);
    d.AdjustToBlack(2048);
    EXPECT_EQ(PixelAt(d.scaled, 0, 0).Red(), 1500);
    d.DropScaled();
    d.ComputeScaled(0.5, -1, true, nullptr);
    // A black of 0 does not use up the request, so blackPending stays set.
    d.AdjustToBlack(0);
    EXPECT_TRUE(d.blackPending);
    EXPECT_EQ(d.GetAppliedBlack(), 0);
    d.DropScaled();
    EXPECT_EQ(d.GetAppliedBlack(), 0);
    EXPECT_EQ(d.RawDarkImage(), &d.image);
}

} // namespace

}  // namespace ORV_UNITY_ID
