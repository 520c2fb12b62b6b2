/*
 * Checks the calculations of ImageViewParams without any file: resetting, the test for a linear
 * display, channel gains and offsets, saturation, the text for the gradation and the upgrade by
 * version. Fields are set directly and the result of one method is compared with numbers that can
 * be worked out by hand. Many tests change the same object step by step, so a check often depends
 * on the fields set further up. The last one combines format and correctionFlags in the free
 * function GetImageDataFormat.
 */
#include "image/ImageViewParams.h"

#include <gtest/gtest.h>

#include <string>

namespace ORV_UNITY_ID {

namespace {

// ResetDisplay and Init differ in reach. ResetDisplay leaves edgeCompression at 500, adds 0x1C to
// the correction flags already set (0x200 becomes 0x21C) and switches the gradation off. Init
// restores everything checked here, and its gradation is asinh, not off.
TEST(ImageViewParams, DefaultsAndResetDisplay)
{
    ImageViewParams p;
    p.gamma = 3.0;
    p.black = 7;
    p.edgeCompression = 500;
    p.displayFlags = 0;
    p.correctionFlags = 0x200;
    p.saturation = 5;
    p.gradationType = kGradationCurve;
    p.ResetDisplay();
    EXPECT_EQ(p.gamma, 1.0);
    EXPECT_EQ(p.black, 0u);
    EXPECT_EQ(p.edgeCompression, 500);
    EXPECT_EQ(p.displayFlags, 0x1C);
    EXPECT_EQ(p.correctionFlags, 0x21C);
    EXPECT_EQ(p.gradationType, kGradationOff);
    EXPECT_EQ(p.saturation, 0);
    p.Init();
    EXPECT_EQ(p.edgeCompression, 100);
    EXPECT_EQ(p.format, 0x60);
    EXPECT_EQ(p.rawFlags, 0x08);
    EXPECT_EQ(p.gradationType, kGradationAsinh);
}

TEST(ImageViewParams, LinearityAndLevelStretch)
{
    ImageViewParams p;
    p.gradationType = kGradationGamma;
    // A gamma this close to 1 counts as 1, so 1.0005 is still linear although the gamma type is
    // set.
    p.gamma = 1.0005;
    EXPECT_TRUE(p.IsLinear(false));
    p.gamma = 2.2;
    EXPECT_FALSE(p.IsLinear(false));
    p.gradationType = kGradationOff;
    EXPECT_TRUE(p.IsLinear(false));
    p.gradationType = kGradationCurve;
    // The argument decides whether the curve type counts: with false it is ignored, with true it
    // makes the display non-linear.
    EXPECT_TRUE(p.IsLinear(false));
    EXPECT_FALSE(p.IsLinear(true));
    p.gradationType = kGradationOff;
    // A range of 65534 is one short of the full 65535, which is enough to lose linearity even with
    // the gradation off.
    p.white = 65534;
    EXPECT_FALSE(p.IsLinear(false));
    // white below black wraps as unsigned: a full range.
    p.black = 70000;
    p.white = 0;
    // 0 - 70000 gives 4294897296 in 32 unsigned bits, far above 65535.
    EXPECT_TRUE(p.IsLinear(false));

    p.black = 0;
    p.white = 65535;
    EXPECT_FALSE(p.NeedsLevelStretch(false));
    p.black = 1;
    EXPECT_TRUE(p.NeedsLevelStretch(false));
    p.gradationType = kGradationCurve;
    // Black is still 1, yet with the curve counted no separate stretch is asked for.
    EXPECT_FALSE(p.NeedsLevelStretch(true));
}

TEST(ImageViewParams, ChannelGainsAndOffsets)
{
    ImageViewParams p;
    p.gain = 2.0;
    p.gainFactorR = 1.5;
    p.gainFactorG = 0.5;
    // Red is 2.0 * 1.5 and green 2.0 * 0.5. Blue has no factor of its own and takes the plain
    // gain.
    EXPECT_EQ(p.ChannelGain(0), 3.0);
    EXPECT_EQ(p.ChannelGain(1), 1.0);
    EXPECT_EQ(p.ChannelGain(2), 2.0);
    EXPECT_EQ(p.ChannelGainScaled(0, 2.0), 6.0);
    p.offset = 30000;
    p.offsetDeltaR = 10000;
    p.offsetDeltaG = -10000;
    // 30000 + 10000 would be 40000, so the sum stops at the 16-bit limit; -30000 - 10000 further
    // down stops at -32768 in the same way.
    EXPECT_EQ(p.ChannelOffset(0), 32767);
    EXPECT_EQ(p.ChannelOffset(1), 20000);
    EXPECT_EQ(p.ChannelOffset(2), 30000);
    // 20000 / 256 is 78.125, cut to 78. A scale of 0 gives the largest 32-bit value instead of a
    // division that has no result.
    EXPECT_EQ(p.ChannelOffsetScaled(1, 256.0), 78);
    EXPECT_EQ(p.ChannelOffsetScaled(1, 0.0), INT32_MAX);
    p.offset = -30000;
    EXPECT_EQ(p.ChannelOffset(1), -32768);
}

TEST(ImageViewParams, SaturationParameters)
{
    ImageViewParams p;
    int32_t out = 0;
    p.saturation = -99;
    // The two flag words differ in bit 0x1000 alone. The returned value is the same for both, but
    // the second result changes from -1 without the bit to 0 with it.
    p.correctionFlags = 0x101C;
    EXPECT_EQ(p.SaturationParams(&out), 4096);
    EXPECT_EQ(out, 0);
    p.correctionFlags = 0x001C;
    EXPECT_EQ(p.SaturationParams(&out), 4096);
    EXPECT_EQ(out, -1);
    p.saturation = 10; // s = -25
    EXPECT_EQ(p.SaturationParams(&out), -25);
    // Without bit 0x10 the same saturation of 10 gives 0 instead of -25.
    p.correctionFlags = 0x0C;
    EXPECT_EQ(p.SaturationParams(&out), 0);
    p.correctionFlags = 0;
    p.saturation = -99;
    EXPECT_EQ(p.SaturationParams(&out), 0);
    EXPECT_EQ(out, -1);
}

// A stored value beyond the dialog's -99..99 counts as the nearest end (the
// sanitizer build also shows that no product overflows).
TEST(ImageViewParams, SaturationBeyondTheDialogRangeIsClamped)
{
    for (uint16_t flags : {0x101C, 0x001C, 0x100C}) {
        for (int16_t stored : {int16_t(-32768), int16_t(-100), int16_t(100), int16_t(32767)}) {
            SCOPED_TRACE(stored);
            ImageViewParams p, limit;
            p.correctionFlags = limit.correctionFlags = flags;
            p.saturation = stored;
            limit.saturation = stored < 0 ? -99 : 99;
            // Both outputs start with the same value, so they also agree where a call would leave
            // its output alone.
            int32_t out = 7, limitOut = 7;
            EXPECT_EQ(p.SaturationParams(&out), limit.SaturationParams(&limitOut));
            EXPECT_EQ(out, limitOut);
        }
    }
}

// The text is appended without a separator, and the return value tells whether anything was added.
// Three calls on one string show it: off adds nothing, the next two add one piece each. A gamma of
// 1.0009 is close enough to 1 to be left out.
TEST(ImageViewParams, DescribesGradationOnlyWhenGammaCounts)
{
    ImageViewParams p;
    std::string text = "x ";
    p.gamma = 2.0;
    p.gradationType = kGradationOff;
    EXPECT_FALSE(p.DescribeGradation(text));
    p.gradationType = kGradationGamma;
    EXPECT_TRUE(p.DescribeGradation(text));
    p.gradationType = kGradationAsinh;
    p.gamma = 0.25;
    EXPECT_TRUE(p.DescribeGradation(text));
    EXPECT_EQ(text, "x Gamma = 2Grad. asinh(), 0.25");
    p.gamma = 1.0009;
    EXPECT_FALSE(p.DescribeGradation(text));
}

TEST(ImageViewParams, UpgradesOlderVersions)
{
    ImageViewParams p;
    p.version = 0;
    p.offset = 2;
    p.offsetDeltaR = -1;
    p.black = 0;
    p.white = 255;
    p.whiteScale = 3.0;
    p.blackOffset = 9.0;
    p.format = 0x60;
    p.Upgrade();
    EXPECT_EQ(p.offset, 512);
    EXPECT_EQ(p.offsetDeltaR, -256);
    EXPECT_EQ(p.format, 0x20);
    EXPECT_EQ(p.whiteScale, 1.0);
    EXPECT_EQ(p.blackOffset, 0.0);
    EXPECT_EQ(p.white, 65535u);
    EXPECT_EQ(p.version, 5);

    // Version 3 blocks show the change of the raw flags: 0x18 gains bit 0x20, 0x68 loses 0x20 and
    // 0x40, and 0x80 stays.
    const struct { uint16_t in, out; } raw[] = {{0x18, 0x38}, {0x68, 0x08}, {0x80, 0x80}};
    for (const auto& c : raw) {
        ImageViewParams q;
        q.version = 3;
        q.rawFlags = c.in;
        q.Upgrade();
        EXPECT_EQ(q.rawFlags, c.out);
    }

    // From version 4 the levels are still scaled, 1 * 257 = 257 and 128 * 257 = 32896, but the
    // offset is not: 2 stays 2. The steps hang on the stored version, and a block of version 5
    // passes unchanged.
    ImageViewParams v4;
    v4.version = 4;
    v4.black = 1;
    v4.white = 128;
    v4.offset = 2;
    v4.Upgrade();
    EXPECT_EQ(v4.black, 257u);
    EXPECT_EQ(v4.white, 32896u);
    EXPECT_EQ(v4.offset, 2);

    ImageViewParams v5;
    v5.white = 128;
    v5.Upgrade();
    EXPECT_EQ(v5.white, 128u);
}

TEST(ImageViewParams, EffectiveDataFormatUsesViewWords)
{
    ImageViewParams p;
    p.format = 0x0071;
    p.correctionFlags = 0x00C0;
    EXPECT_EQ(GetImageDataFormat(p, 0), 0x2C71);
    // Against the call with 0, the argument 0x17 sets bit 0x0200 and clears bit 0x0040; the other
    // bits of the result stay.
    EXPECT_EQ(GetImageDataFormat(p, 0x17), 0x2E31);
}

} // namespace

}  // namespace ORV_UNITY_ID
