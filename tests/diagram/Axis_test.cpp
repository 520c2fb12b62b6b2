// Axis settings: descriptions of new axes, type codes, sides and grids, and
// the copies of format and scale.
#include "diagram/Axis.h"

#include <gtest/gtest.h>

#include <string>

#include "diagram/AxisGroup.h"

namespace ORV_UNITY_ID {

// The number in a name is the group plus 1 and the letter follows the direction, so direction 2 in
// group 3 gives "Z4-Achse". The index packs both as group * 3 + direction, here 11.
TEST(AxisSpec, InitNamesAndPlacesByGroup)
{
    struct Case {
        int direction, group;
        const char* name;
        double position, grid;
    };
    // Even groups step outwards from 0 and odd ones from 1, by 0.05 for every further pair: group
    // 4 lies at -2 * 0.05 = -0.1, group 14 at -7 * 0.05 = -0.35 and group 3 at 1 + 0.05. Among
    // these cases only the axis of group 0 starts with a grid.
    const Case cases[] = {
        {0, 0, "X1-Achse", 0, -0.01},  {1, 1, "Y2-Achse", 1, 0},     {0, 2, "X3-Achse", -0.05, 0},
        {2, 3, "Z4-Achse", 1.05, 0},   {1, 4, "Y5-Achse", -0.1, 0},  {2, 14, "Z15-Achse", -0.35, 0},
    };
    for (const Case& c : cases) {
        AxisSpec s;
        s.Init(c.direction, c.group);
        EXPECT_EQ(s.name, c.name);
        EXPECT_DOUBLE_EQ(s.position1, c.position) << c.name;
        EXPECT_EQ(s.grid1, c.grid) << c.name;
        EXPECT_EQ(s.type, AT_Linear);
        EXPECT_EQ(s.link, 0);
        EXPECT_EQ(s.index, static_cast<uint32_t>(c.group * 3 + c.direction));
    }
}

TEST(AxisSpec, DefaultsOfTheFirstTwoGroups)
{
    // Direction 2 shares the name of direction 1 in both groups, so a default name alone does not
    // identify the axis.
    const char* names[2][3] = {{"X-Achse", "Y-Achse", "Y-Achse"}, {"Obere Achse", "Rechte Achse", "Rechte Achse"}};
    for (int g = 0; g < 2; ++g)
        for (int d = 0; d < 3; ++d) {
            AxisSpec s;
            s.InitDefault(d, g);
            EXPECT_EQ(s.name, names[g][d]);
            EXPECT_EQ(s.type, g == 1 ? AT_Undivided : AT_Linear);
            EXPECT_EQ(s.link, g == 1 ? d + 1 : 0);
        }
    // From group 2 on the default name falls back to the numbered form that Init gives.
    AxisSpec s;
    s.InitDefault(0, 2);
    EXPECT_EQ(s.name, "X3-Achse");
}

TEST(AxisSpec, PlacedPositionsFollowTheTable)
{
    // Rows are the group modulo 4, columns the direction. Index 13 is group 4, direction 1, so it
    // reads row 0, column 1: position1 is 0 and position2 is 1. Running to group 7 checks that the
    // table repeats.
    const double side1[4][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 1}, {0, 1, 1}};
    const double side2[4][3] = {{0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 0}};
    for (int g = 0; g < 8; ++g)
        for (int d = 0; d < 3; ++d) {
            AxisSpec s;
            s.InitPlacedIndex(static_cast<uint32_t>(g * 3 + d));
            EXPECT_EQ(s.position1, side1[g % 4][d]);
            EXPECT_EQ(s.position2, side2[g % 4][d]);
            EXPECT_EQ(s.grid1, 0);
            EXPECT_EQ(s.grid2, 0);
        }
}

TEST(Axis, TypeCodesMapBothWays)
{
    struct Case {
        int code;
        int16_t type, scaled;
        bool noLine;
        int back;
    };
    // Codes -2 and -1 differ only in the hidden line, and both read back as -1, so -2 does not
    // survive a round trip. Codes 1 and 2, like 3 and 4, share a type and differ in dataScaled.
    const Case cases[] = {
        {-2, AT_Undivided, 1, true, -1}, {-1, AT_Undivided, 1, false, -1}, {0, AT_Linear, 1, false, 0},
        {1, AT_Log, 1, false, 1},        {2, AT_Log, 0, false, 2},          {3, AT_LogPlain, 1, false, 3},
        {4, AT_LogPlain, 0, false, 4},
    };
    for (const Case& c : cases) {
        Axis a(nullptr);
        a.SetTypeCode(c.code);
        EXPECT_EQ(a.type, c.type) << c.code;
        EXPECT_EQ(a.scale.dataScaled, c.scaled) << c.code;
        EXPECT_EQ((a.lineFlags & ALF_NoLine) != 0, c.noLine) << c.code;
        EXPECT_EQ(a.GetTypeCode(), c.back) << c.code;
    }
    // Codes outside -2 to 4 are ignored: after 5 and -3 the type still comes from code 2.
    Axis a(nullptr);
    a.SetTypeCode(2);
    a.SetTypeCode(5);
    a.SetTypeCode(-3);
    EXPECT_EQ(a.type, AT_Log);
    // A divided type on a hidden axis brings its line back.
    a.SetTypeCode(-2);
    a.SetTypeCode(0);
    EXPECT_EQ(a.lineFlags & ALF_NoLine, 0);
}

TEST(Axis, GridModesKeepOrReplaceTheSegmentLength)
{
    struct Case {
        double before;
        int mode;
        double after;
    };
    // Mode 2 keeps a length that is already negative but replaces 0.7 by -0.01, whereas 0x1002
    // keeps the amount and only turns the sign, 0.3 to -0.3. Mode 3 takes the amount as positive
    // and raises the tiny 0.0005 to 0.01. The unknown mode 7 changes nothing.
    const Case cases[] = {
        {0.7, 2, -0.01}, {-0.2, 2, -0.2}, {-0.2, 3, 0.2}, {0.0005, 3, 0.01}, {0.3, 1, 1},
        {0.3, 0, 0},     {0.3, 7, 0.3},   {0, 0x1002, 0}, {0.3, 0x1002, -0.3},
    };
    for (const Case& c : cases) {
        Axis a(nullptr);
        a.sides[0].grid = c.before;
        a.sides[1].grid = c.before;
        a.SetGridMode(c.mode, 9);
        EXPECT_DOUBLE_EQ(a.sides[0].grid, c.after) << c.before << " mode " << c.mode;
        // Both sides start with the same value, so this shows that the call touches side 0 alone.
        EXPECT_DOUBLE_EQ(a.sides[1].grid, c.before);
    }
}

TEST(Axis, SidesPairsAndDefaults)
{
    Axis a(nullptr);
    EXPECT_EQ(a.labelStyle.sideFlags, 0x8033);
    // The calls up to SetUnlabelled(-1) build on each other's flags, so their order matters.
    a.SetSides(0, 2);
    EXPECT_EQ(a.labelStyle.sideFlags, 0x0022);
    a.SetSides(5, 1);
    EXPECT_EQ(a.labelStyle.sideFlags, 0x0022);
    a.SetSidePairs(1, 1 | 16);
    EXPECT_EQ(a.labelStyle.sideFlags, 0x0011);
    a.SetGridAtIntermediate(0, 1);
    EXPECT_EQ(a.labelStyle.sideFlags, 0x0015);
    // A negative count clears bit 0x10, turning 0x0015 into 0x0005.
    a.SetUnlabelled(-1);
    EXPECT_EQ(a.labelStyle.sideFlags, 0x0005);
    // The count is held at the largest 16-bit signed value instead of wrapping to a negative one.
    a.SetUnlabelled(40000);
    EXPECT_EQ(a.scale.unlabelled, 32767);

    struct Case {
        int16_t diagType;
        int index;
        double outer;
        uint16_t sides, allowed;
    };
    // Only diagram type 3 allows both sides (mask 3), and there outerTick picks the default: 0
    // gives side 1 and 1 gives side 2 for axis 0, the reverse for axis 2.
    const Case cases[] = {
        {2, 0, 0, 1, 1}, {2, 1, 1, 1, 1}, {4, 1, 0, 2, 2}, {4, 0, 0, 1, 1}, {4, 2, 0, 1, 1},
        {3, 0, 0, 1, 3}, {3, 0, 1, 2, 3}, {3, 2, 1, 1, 3}, {3, 2, 0, 2, 3}, {3, 1, 0, 2, 3},
    };
    for (const Case& c : cases) {
        Axis x(nullptr);
        x.placement.diagType = c.diagType;
        x.placement.axisIndex = c.index;
        x.labelStyle.outerTick = c.outer;
        EXPECT_EQ(x.DefaultSides(), c.sides) << c.diagType << "/" << c.index;
        EXPECT_EQ(x.SideAllowed(-1), c.allowed);
    }
    Axis y(nullptr);
    y.placement.diagType = 2;
    y.labelStyle.sideFlags = 2;   // ticks on side 2 only
    EXPECT_FALSE(y.HasSideFlag(1, 1));   // side 2 does not exist in 2D
    EXPECT_FALSE(y.HasSideFlag(1, 0));
    // With -1 the flag on side 2 counts, although asking for that side by itself fails.
    EXPECT_TRUE(y.HasSideFlag(1, -1));
}

TEST(Axis, InitKeepsPositionNameAndReservedBytes)
{
    Axis a(nullptr, 0.4, "Zeit");
    a.reserved.tail[3] = 7;
    a.sidesMark = 5;
    a.scale.lower = 3;
    a.SetText("t");
    // Init resets the scale and the text, but position, name, reserved bytes and sidesMark must
    // come through unchanged.
    a.Init(nullptr);
    EXPECT_EQ(a.sides[0].position, 0.4);
    EXPECT_EQ(a.name, "Zeit");
    EXPECT_EQ(a.reserved.tail[3], 7);
    EXPECT_EQ(a.sidesMark, 5);
    EXPECT_EQ(a.scale.lower, 0);
    EXPECT_EQ(a.text, "");
}

TEST(Axis, CopyFormatAndScale)
{
    Axis a(nullptr, 0.2, "A");
    Axis b(nullptr, 0.9, "B");
    b.SetTypeCode(3);
    b.scale.lower = -2;
    b.scale.upper = 3;
    b.scale.step = 1;
    b.text = "Text";
    b.sides[1].position = 0.5;
    b.reserved.b = 4;
    b.placement.axisIndex = 7;
    // Type, name and text come over from b, while positions, reserved bytes and placement stay
    // those of a.
    a.CopyFormat(b);
    EXPECT_EQ(a.type, AT_LogPlain);
    EXPECT_EQ(a.name, "B");
    EXPECT_EQ(a.text, "Text");
    EXPECT_EQ(a.sides[0].position, 0.2);
    EXPECT_EQ(a.sides[1].position, 0);
    EXPECT_EQ(a.reserved.b, 0);
    EXPECT_EQ(a.placement.axisIndex, 0);

    Axis lin(nullptr), log(nullptr), und(nullptr);
    log.SetTypeCode(1);
    log.scale.lower = -1;
    und.SetTypeCode(-1);
    lin.CopyScale(log);
    EXPECT_EQ(lin.type, AT_Log);
    EXPECT_EQ(lin.scale.lower, -1);
    // An undivided axis keeps its type even when the source is logarithmic, unlike the linear one
    // above.
    und.CopyScale(log);
    EXPECT_EQ(und.type, AT_Undivided);
}

TEST(Axis, ShiftTextDistanceUsesTheLastLayout)
{
    Axis x(nullptr);
    x.placement.lineHeight = 0.02;
    x.placement.digitWidth = 0.01;
    x.placement.sideSign = -1;
    // The shift is divided by the line height and takes the side's sign: 1 - 0.01 / 0.02 = 0.5.
    x.ShiftTextDistance(0.01);
    EXPECT_DOUBLE_EQ(x.labelStyle.labelTextDistance, 0.5);
    Axis y(nullptr);
    y.placement.axisIndex = 4;
    y.placement.digitWidth = 0.01;
    // Axis index 4 measures in digit widths instead: 1 + 0.01 / 0.01 = 2.
    y.ShiftTextDistance(0.01);
    EXPECT_DOUBLE_EQ(y.labelStyle.labelTextDistance, 2.0);
    Axis none(nullptr);
    // Without a layout the sizes are zero, so the distance stays at its default of 1.
    none.ShiftTextDistance(1);
    EXPECT_EQ(none.labelStyle.labelTextDistance, 1.0);
}

TEST(AxisIndices, StepsSkipInvalidDirections)
{
    EXPECT_EQ(NextDirection(0, 2), 1);
    EXPECT_EQ(NextDirection(1, 2), 0);
    EXPECT_EQ(NextDirection(1, 3), 2);
    EXPECT_EQ(NextDirection(2, 3), 0);
    // With two directions index 2 is skipped, so 1 leads straight to 3, the first axis of the next
    // group.
    EXPECT_EQ(NextAxisIndex(1, 2), 3);
    EXPECT_EQ(NextAxisIndex(1, 3), 2);
    EXPECT_EQ(NextAxisIndex(2, 3), 3);
    // The result stays in 0 to 3 even for a negative sum, 2 - 5 = -3 giving 1, where the %
    // operator would give -3. A modulus of 0 yields 0.
    EXPECT_EQ(AddModulo(2, -5, 4), 1);
    EXPECT_EQ(AddModulo(3, 1, 4), 0);
    EXPECT_EQ(AddModulo(3, 1, 0), 0);
}

}  // namespace ORV_UNITY_ID
