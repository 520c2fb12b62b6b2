// The curve layout records of data sets: defaults, switches and the
// data-label block the layout owns.
#include "data/CurveLayoutX.h"

#include <gtest/gtest.h>

namespace ORV_UNITY_ID {

TEST(CurveLayoutX, SwitchesKeepTheMagnitude)
{
    struct Case {
        int16_t before;
        bool on;
        int16_t line, symbol;
    };
    // The sign is the switch and the absolute value is kept, so 30 switched off is -30 and -7
    // switched on is 7. A value of 0 has no magnitude to keep and takes the defaults, 30 for the
    // line density and 4 for the symbol.
    const Case cases[] = {{0, true, 30, 4}, {30, false, -30, -30}, {0, false, -30, -4}, {-7, true, 7, 7}};
    for (const Case& c : cases) {
        CurveLayoutX l;
        l.line.density = c.before;
        l.symbol = c.before;
        l.ShowLine(c.on);
        l.ShowSymbols(c.on);
        EXPECT_EQ(l.line.density, c.line) << c.before;
        EXPECT_EQ(l.symbol, c.symbol) << c.before;
    }
}

TEST(CurveLayoutX, DataLabelBlock)
{
    CurveLayoutX l;
    EXPECT_FALSE(l.HasDataLabels());
    // Switching labels off where no block exists must not create one; only switching them on
    // allocates it, with interval 1 and the default format.
    l.ShowDataLabels(false);
    EXPECT_EQ(l.DataLabels(), nullptr);
    l.ShowDataLabels(true);
    ASSERT_NE(l.DataLabels(), nullptr);
    EXPECT_EQ(l.DataLabels()->interval, 1);
    EXPECT_EQ(l.DataLabels()->format, " %!");
    EXPECT_TRUE(l.HasDataLabels());

    // Assigning a layout without labels keeps the block, switched off.
    CurveLayoutX none;
    none.symbol = 9;
    l.Assign(none);
    EXPECT_EQ(l.symbol, 9);
    ASSERT_NE(l.DataLabels(), nullptr);
    EXPECT_EQ(l.DataLabels()->interval, -1);
    EXPECT_FALSE(l.HasDataLabels());

    CurveLayoutX with;
    DataLabelParams p;
    p.interval = 3;
    // The format is bounded: 100 characters are cut to 63.
    p.SetFormat(std::string(100, 'f'));
    EXPECT_EQ(p.format.size(), 63u);
    with.SetDataLabelParams(&p);
    // The opposite direction: the target has no block yet, so Assign has to create one for the
    // source's parameters. Release then drops it, and setting null parameters does not bring it
    // back.
    none.Assign(with);
    ASSERT_NE(none.DataLabels(), nullptr);
    EXPECT_EQ(none.DataLabels()->interval, 3);
    none.Release();
    EXPECT_EQ(none.DataLabels(), nullptr);
    none.SetDataLabelParams(nullptr);
    EXPECT_EQ(none.DataLabels(), nullptr);
}

TEST(CurveLayout, DefaultsAndScaleUseRemapping)
{
    CurveLayout l;
    EXPECT_EQ(l.symbol, -4);
    EXPECT_EQ(l.mark, 47763);
    EXPECT_EQ(l.line, GetDefaultLineStyle());
    EXPECT_EQ(GetDefaultLineStyle(), (LineStyle{-1111, 30, 100, 0}));
    EXPECT_EQ(l.colors.colorB, kNoColor);
    EXPECT_EQ(l.colorRef.flags, 7);
    EXPECT_EQ(l.maxSlope, 9000);
    EXPECT_EQ(GetDefaultDataLabelParams().alignment, 0x40);
    // The two mappings must undo each other for the values 0 to 63. The order matters, because 1,
    // 2 and 3 are stored as 3, 1 and 2, which is a cycle and not a swap: applying StoredScaleUse
    // twice turns 1 into 2, not back into 1.
    for (uint16_t v = 0; v < 64; ++v)
        EXPECT_EQ(PlainScaleUse(StoredScaleUse(v)), v);
    EXPECT_EQ(StoredScaleUse(1), 3);
    EXPECT_EQ(StoredScaleUse(2), 1);
    EXPECT_EQ(StoredScaleUse(3), 2);
}

}  // namespace ORV_UNITY_ID
