/*
 * Checks how RawDecodeParams copies the view settings and turns decodeChoice and rawFlags into a
 * method, a filter divisor and a black mode.
 */
#include "image/RawDecodeParams.h"

#include "image/ImageViewParams.h"

#include <gtest/gtest.h>

namespace ORV_UNITY_ID {

namespace {

TEST(RawDecodeParams, TakesViewSettingsAndCapsMonochromeMethod)
{
    ImageViewParams view;
    view.whiteScale = 2.0;
    view.blackOffset = 100.0;
    view.rawFlags = 0x80;
    view.decodeChoice = 3;
    RawDecodeParams r;
    r.InitFrom(&view);
    EXPECT_EQ(r.whiteScale, 2.0);
    EXPECT_EQ(r.blackOffset, 100.0);
    EXPECT_EQ(r.GetMethod(), -1); // VNG becomes keep mosaic
    r.decodeChoice = 1;
    EXPECT_EQ(r.GetMethod(), -2);
    // The low 7 bits hold the choice and the bits above them the divisor.
    r.decodeChoice = 6 | (3 << 7);
    EXPECT_EQ(r.GetMethod(), -3);
    EXPECT_EQ(r.MaxFilterDivisor(), 3);
    // Replaces flag 0x80, so the interpolation method is no longer capped.
    r.rawFlags = 0x40;
    r.decodeChoice = 5;
    EXPECT_EQ(r.GetMethod(), 3);
    EXPECT_EQ(r.BlackLevelMode(), 2);
    r.InitFrom(nullptr);
    EXPECT_EQ(r.whiteScale, 1.0);
    EXPECT_EQ(r.rawFlags, 0);
    EXPECT_EQ(r.decodeChoice, 0);
}

} // namespace

}  // namespace ORV_UNITY_ID
