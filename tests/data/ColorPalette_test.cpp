// The palette's entries and limits, and the colour scaling of new sets'
// area colours.
#include "data/ColorPalette.h"

#include <gtest/gtest.h>

#include <cmath>

namespace ORV_UNITY_ID {

TEST(ColorPalette, MasksReadsAndIgnoresWritesOutOfRange)
{
    // Index 17 lies past the entries yet still reads a colour, whereas -1 reads as kNoColor; the
    // writes at 16 and -1 further down must leave the palette equal to p.
    ColorPalette p;
    EXPECT_EQ(p.GetColor(0), 0x000000u);
    EXPECT_EQ(p.GetColor(4), 0x00E0FFu);
    EXPECT_EQ(p.GetColor(-1), kNoColor);
    EXPECT_EQ(p.GetColor(17), 0x0000FFu);
    // Components are clamped to 0..255 and packed with red in the low byte: 300 becomes 0xFF, -4
    // becomes 0 and 128 stays 0x80, giving 0x8000FF.
    p.SetRGB(3, 300, -4, 128);
    EXPECT_EQ(p.GetColor(3), 0x8000FFu);
    ColorPalette q;
    EXPECT_TRUE(p.Differs(q));
    q.SetRGB(3, 255, 0, 128);
    EXPECT_FALSE(p.Differs(q));
    q.SetRGB(16, 1, 2, 3);
    q.SetColor(-1, 5);
    EXPECT_FALSE(p.Differs(q));
}

TEST(ScaleColor, RoundsUpAndLeavesNoColourAndFactorOne)
{
    // 255 * 0.625 is 159.375, which rounds up to 160, or 0xA0.
    EXPECT_EQ(ScaleColor(0x0000FF, 0.625), 0x0000A0u);
    EXPECT_EQ(ScaleColor(kNoColor, 0.5), kNoColor);
    EXPECT_EQ(ScaleColor(0xB0B0B0, 1.0), 0xB0B0B0u);
    EXPECT_EQ(ScaleColor(0x102030, 2.0), 0x204060u);
    EXPECT_EQ(ScaleColor(0x808080, 3.0), 0xFFFFFFu);
    EXPECT_EQ(ScaleColor(0x808080, -1.0), 0u);
    EXPECT_EQ(ScaleColor(0x808080, std::nan("")), 0u);
}

}  // namespace ORV_UNITY_ID
