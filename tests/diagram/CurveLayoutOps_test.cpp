// Layouts taken from curves keep their mark and reserved bytes and copy the
// curve's data-label block.
#include "diagram/CurveLayoutOps.h"

#include <gtest/gtest.h>

#include "diagram/Curve.h"

namespace ORV_UNITY_ID {

TEST(CurveLayoutOps, FromCurveKeepsMarkAndReservedBytes)
{
    Curve c(2);
    c.SetSymbol(6, 80);
    c.SetColor(5);
    c.SetColorScaleUse(2);
    c.colorRef.steps = 64;
    CurveLayoutX l;
    // The mark, one entry in each reserved array and the upper half of the flags are set before
    // the call, because the conversion must write around them; the checks below look for the same
    // values.
    l.mark = 47761;
    l.reserved[0] = 1;
    l.colors.reserved[2] = 2;
    l.colorRef.flags = static_cast<int32_t>(0x00070000);
    LayoutFromCurve(l, c);
    EXPECT_EQ(l.symbol, 6);
    EXPECT_EQ(l.symbolSize, 80);
    EXPECT_EQ(l.colors.colorNumber, 5);
    EXPECT_EQ(l.colors.scaleUse, 2);
    EXPECT_EQ(l.colorRef.x, 1.1);
    // The upper half, 0x0007, is what the layout held before the call; only the lower half, 5,
    // comes from the curve.
    EXPECT_EQ(static_cast<uint32_t>(l.colorRef.flags), 0x00070005u);   // shown, labelled, not framed
    EXPECT_EQ(l.mark, 47761);
    EXPECT_EQ(l.reserved[0], 1);
    EXPECT_EQ(l.colors.reserved[2], 2);

    Curve back(2);
    back.ApplyLayout(l);
    EXPECT_EQ(back.colors.scaleUse, c.colors.scaleUse);
    EXPECT_EQ(back.colorRef.steps, 64);

    CurveLayoutX withLabels;
    // One layout is initialised twice: the first call leaves the label block null, the second must
    // add it.
    InitLayoutFromCurve(withLabels, c);
    EXPECT_EQ(withLabels.DataLabels(), nullptr);
    c.ShowDataLabels(true);
    c.GetDataLabelParams()->angle = -90;
    InitLayoutFromCurve(withLabels, c);
    ASSERT_NE(withLabels.DataLabels(), nullptr);
    EXPECT_EQ(withLabels.DataLabels()->angle, -90);
    EXPECT_TRUE(withLabels.HasDataLabels());
}

}  // namespace ORV_UNITY_ID
