// The axis dialogs' rules: the snapshot puts back scale and type exactly,
// the digits of the limit edits only grow, tick lengths and dotted grids
// convert both ways, a linked axis locks its scale, which axes may be
// deleted or created, the column heads and the start axis.
#include "diagram/AxisDialogRules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>

#include "base/RecordIO.h"

#include "diagram/Diagram.h"
#include "support/DiagramFixtures.h"

namespace ORV_UNITY_ID {

namespace {

// Byte image of an axis record, to compare axes whole.
std::string AxisBytes(const Axis& a)
{
    // Comparing the stored form catches a change in any field that WriteRecord writes, without
    // naming the fields one by one.
    std::string out(Axis::kSize, '\0');
    WriteRecord(a, reinterpret_cast<uint8_t*>(out.data()));
    return out;
}

}  // namespace

TEST(AxisScaleSnapshot, RestoresScaleAndTypeExactly)
{
    Diagram d(DT_2D);
    AddPlainAxes(d, 2);
    Axis& a = *d.GetAxis(1);
    a.SetLimits(0.1, 1000, 4);
    a.SetType(AT_Linear, 1);
    a.link = 0;
    const std::string before = AxisBytes(a);
    AxisScaleSnapshot snap;
    snap.Take(a);
    a.SetType(AT_Log, 0);
    // The limits are extreme but their difference, about 1.797693e308, is still finite. Each value
    // differs from the one taken, so a field the snapshot forgets shows up in the byte comparison.
    a.scale.lower = -8.988465e307, a.scale.upper = 8.988465e307, a.scale.step = 3, a.scale.factor = 1.1754943508222875e-38;
    a.scale.offset = 7, a.scale.startDistance = a.scale.endDistance = 0.5, a.scale.intermediate = 9, a.scale.logSubdivision = 8;
    a.scale.labelIntermediate = 1, a.scale.reversed = 1, a.link = 1;
    snap.RestoreTo(a, false);
    EXPECT_EQ(AxisBytes(a), before);
    // Keeping the type: the scale comes back, the chosen type stays.
    a.SetType(AT_LogPlain, 1);
    a.scale.lower = 5;
    // One snapshot serves for several restores: it is used again here, after the first restore and
    // further changes.
    snap.RestoreTo(a, true);
    EXPECT_EQ(a.type, AT_LogPlain);
    EXPECT_EQ(a.scale.lower, 0.1);
}

TEST(AxisEditDigits, GrowForNarrowRangesAndNeverShrink)
{
    const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        double lower, upper;
        int current, expected;
    } cases[] = {
        {1000, 1000.000001, 8, 9},   {1e6, 1e6 + 0.0001, 8, 10}, {1e6, 1e6 + 0.0001, 12, 12},
        {0, 1, 10, 10},              {0, 1, 8, 8},               {1, 1, 8, 8},
        {-1e6, -1e6 - 0.0001, 8, 10}, {1e3, 1.0001e3, 8, 8},      {-8.988465e307, 8.988465e307, 8, 8},
        {-inf, inf, 8, 8},           {nan, 1, 8, 8},             {0, 4.9e-324, 8, 8},
    };
    // The expected digits follow the size of the limits over the width of the range: 1000 /
    // 0.000001 = 1e9 needs 9 digits, 1e6 / 0.0001 = 1e10 needs 10, while 1000 / 0.1 = 1e4 stays
    // below the current 8. Reversed and negative limits count the same. An empty, infinite or NaN
    // range leaves the current number as it is.
    for (const auto& c : cases)
        EXPECT_EQ(AxisEditDigits(c.lower, c.upper, c.current), c.expected) << c.lower << " .. " << c.upper;
    // A later axis 0 .. 1 keeps what the narrow one raised.
    int digits = AxisEditDigits(1e6, 1e6 + 0.0001, 8);
    // The result of one axis is the starting value for the next, so the number is the maximum over
    // the axes shown so far.
    digits = AxisEditDigits(0, 1, digits);
    EXPECT_EQ(digits, 10);
}

TEST(TickLengthPercent, ShowsAndStoresThroughTheFactor)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        double length;
        int percent;
    } cases[] = {
        {0.8, 100}, {0.3, 37}, {0.4, 50}, {0.296, 37}, {0, 0}, {-1, 0}, {nan, 0}, {1e300, 65535},
    };
    // A length of 0.8 is 100 percent. 0.3 would be 37.5 and shows as 37. Negative lengths and NaN
    // show as 0 and huge ones stop at 65535, since converting a double outside the range of int is
    // undefined.
    for (const auto& c : cases)
        EXPECT_EQ(TickLengthPercent(c.length), c.percent) << c.length;
    // Storing a shown percentage can change the length: 0.3 shows as 37, and 37 is stored as
    // 0.296. From then on it is stable, as 0.296 shows as 37 again.
    EXPECT_DOUBLE_EQ(TickLengthFromPercent(37), 0.296);
    EXPECT_DOUBLE_EQ(TickLengthFromPercent(50), 0.4);
    EXPECT_EQ(TickLengthPercent(TickLengthFromPercent(100)), 100);
}

TEST(GridSegment, DottedGridIsNegative)
{
    double length = 0;
    bool dotted = false;
    GridShown(-0.2, length, dotted);
    EXPECT_EQ(length, 0.2);
    EXPECT_TRUE(dotted);
    // The flag is still true from the call before, so this also proves that GridShown clears it
    // for a solid grid.
    GridShown(0.5, length, dotted);
    EXPECT_FALSE(dotted);
    EXPECT_EQ(GridStored(0.5, true), -0.5);
    EXPECT_EQ(GridStored(0.5, false), 0.5);
}

TEST(SideColumnHead, NamesWhereEachSidePoints)
{
    const struct {
        int index;
        const char* side1;
        const char* side2;
    } cases[] = {
        {0, "Y-Richtung", "Z-Richtung"}, {1, "Z-Richtung", "X-Richtung"}, {2, "X-Richtung", "Y-Richtung"},
        {4, "Z-Richtung", "X-Richtung"},
    };
    // Only the direction, index % 3, matters: the first column names the next direction in the
    // cycle X, Y, Z and the second the one after it. Index 4 is the Y axis of group 1 and reads
    // like index 1.
    for (const auto& c : cases) {
        EXPECT_STREQ(SideColumnHead(c.index, 0), c.side1) << c.index;
        EXPECT_STREQ(SideColumnHead(c.index, 1), c.side2) << c.index;
    }
    EXPECT_STREQ(MinDigitsLabel(AT_LogPlain), "Labels exponent&iell ab Stellenz. >");
    EXPECT_STREQ(MinDigitsLabel(AT_Linear), "M&indeststellenzahl der Labels");
}

TEST(ScaleEnabling, LinkedAxisFollowsItsOwnersType)
{
    Diagram d(DT_2D);
    AddPlainAxes(d, 2);
    // Axis indices are 3 * group + direction, so this Y axis of group 1 has index 4.
    ASSERT_NE(AddNamedAxis(d, 1, 1), nullptr);
    const struct {
        int ownerType;
        bool linear, log;
    } cases[] = {
        {AT_Log, false, true}, {AT_LogPlain, false, true}, {AT_Linear, true, false}, {AT_Undivided, false, false},
    };
    for (const auto& c : cases) {
        d.GetAxis(1)->type = static_cast<int16_t>(c.ownerType);
        // Axis 4 takes its scale from axis 1. It may then be undivided or of the owner's kind
        // only: a linear owner leaves button 1, either logarithmic type leaves buttons 2 and 3,
        // and an undivided owner leaves neither.
        d.SetAxisLink(4, 1);
        const AxisScaleEnabling e = ScaleEnabling(d, 4);
        EXPECT_FALSE(e.scale) << c.ownerType;
        EXPECT_TRUE(e.typeButton[0]);
        EXPECT_EQ(e.typeButton[1], c.linear) << c.ownerType;
        EXPECT_EQ(e.typeButton[2], c.log) << c.ownerType;
        EXPECT_EQ(e.typeButton[3], c.log) << c.ownerType;
    }
    // Its own scale again: everything on.
    d.SetAxisLink(4, 4);
    const AxisScaleEnabling own = ScaleEnabling(d, 4);
    EXPECT_TRUE(own.scale);
    EXPECT_TRUE(own.typeButton[1] && own.typeButton[2] && own.typeButton[3]);
    // A link into nothing locks nothing.
    d.GetAxis(4)->link = 40;
    EXPECT_TRUE(ScaleEnabling(d, 4).scale);
    EXPECT_TRUE(ScaleEnabling(d, 30).scale);
}

TEST(TypeControls, ShownByTypeEnabledByOwnScale)
{
    const struct {
        int type;
        bool own, subShown, interShown, labelInter;
    } cases[] = {
        {AT_Undivided, true, false, true, false}, {AT_Linear, true, false, true, false},
        {AT_Log, true, true, false, true},        {AT_LogPlain, true, true, false, true},
        {AT_Log, false, true, false, false},
    };
    // Subdivision and intermediate ticks take turns: logarithmic types show the first, the others
    // the second. Whether they are enabled depends on the own scale alone. Labels at intermediate
    // ticks need both a logarithmic type and an own scale, as the last case shows.
    for (const auto& c : cases) {
        const AxisTypeControls t = TypeControls(c.type, c.own);
        EXPECT_EQ(t.subdivisionShown, c.subShown) << c.type;
        EXPECT_EQ(t.intermediateShown, c.interShown) << c.type;
        EXPECT_EQ(t.subdivisionEnabled, c.own);
        EXPECT_EQ(t.intermediateEnabled, c.own);
        EXPECT_EQ(t.labelIntermediateEnabled, c.labelInter) << c.type << c.own;
    }
}

TEST(AxisDeletion, OnlyAxisOfADirectionStays)
{
    Diagram d(DT_2D);
    AddPlainAxes(d, 2);
    EXPECT_FALSE(AxisDeletable(d, 0));
    EXPECT_FALSE(AxisDeletable(d, 1));
    // Buttons 0 to 2 delete the X, Y and Z axis of the group, buttons 3 to 5 create them. Here
    // nothing can be deleted, as each axis is the only one of its direction, and nothing created,
    // as both already exist.
    AxisManageButtons b = ManageButtons(d, 0);
    EXPECT_FALSE(b.enabled[0] || b.enabled[1] || b.enabled[2]);
    EXPECT_FALSE(b.enabled[3] || b.enabled[4]);
    EXPECT_FALSE(b.enabled[5]);   // no Z axis in 2D
    // A second X axis in group 1: both X axes may go.
    ASSERT_NE(AddNamedAxis(d, 0, 1), nullptr);
    // The count runs over all groups: with a second X axis, neither X axis is the last one, and
    // the one in group 0 may go as well. The Y axis is still alone.
    EXPECT_TRUE(AxisDeletable(d, 0));
    EXPECT_TRUE(AxisDeletable(d, 3));
    EXPECT_FALSE(AxisDeletable(d, 1));
    b = ManageButtons(d, 1);
    EXPECT_TRUE(b.enabled[0]);
    EXPECT_TRUE(b.enabled[4]);   // group 1 may get a Y axis
    EXPECT_FALSE(b.enabled[3]);
    // The row "Neue Achsengruppe": only creation.
    b = ManageButtons(d, 2);
    EXPECT_TRUE(b.enabled[3] && b.enabled[4]);
    EXPECT_FALSE(b.enabled[0] || b.enabled[1] || b.enabled[2] || b.enabled[5]);
    EXPECT_FALSE(AxisDeletable(d, -1));
}

TEST(AxisDeletion, ZAxisLeftInA2DDiagramMayGo)
{
    Diagram d3(DT_3D);
    AddPlainAxes(d3, 3);
    EXPECT_FALSE(AxisDeletable(d3, 2));
    Diagram d(DT_2D);
    AddPlainAxes(d, 2);
    AxisSpec z;
    z.Init(2, 0);
    // PutAxis places the Z axis directly, a state that the dialog's create button does not offer
    // in 2D. The rule that a direction keeps its last axis does not hold for a direction the
    // diagram type lacks.
    ASSERT_NE(d.PutAxis(2, 0, std::make_unique<Axis>(&d, z)), nullptr);
    EXPECT_TRUE(AxisDeletable(d, 2));
    EXPECT_TRUE(ManageButtons(d, 0).enabled[2]);
    // The question counts groups from 1: index 4 is direction 1 in group 1, hence the second
    // group.
    EXPECT_EQ(AxisDeleteQuestion(4), "Y-Achse der 2. Gruppe löschen?");
    EXPECT_EQ(AxisDeleteQuestion(2), "Z-Achse der 1. Gruppe löschen?");
}

TEST(StartAxisIndex, NextAxisOrTheLast)
{
    Diagram d(DT_2D);
    EXPECT_EQ(StartAxisIndex(d, 0), -1);
    AddPlainAxes(d, 2);
    ASSERT_NE(AddNamedAxis(d, 1, 2), nullptr);   // index 7
    const struct {
        int request, expected;
    } cases[] = {{-1, 0}, {0, 0}, {1, 1}, {2, 7}, {3, 7}, {7, 7}, {8, 7}, {1000, 7}};
    // Indices 2 to 6 are empty, so a request for 2 moves up to the next axis, 7. Requests beyond
    // the last axis fall back to it, and negative ones start at 0.
    for (const auto& c : cases)
        EXPECT_EQ(StartAxisIndex(d, c.request), c.expected) << c.request;
    // Counts the axes present (0, 1 and 7), not the span of indices up to the last one.
    EXPECT_EQ(AxisSlotCount(d), 3);
}

}  // namespace ORV_UNITY_ID

namespace ORV_UNITY_ID {

// A full diagram of 15 groups whose Y axes link in a ring: the rules stay
// within the slots, and the ring locks every scale without looping.
TEST(AxisDialogRulesHostile, FifteenGroupsWithALinkRing)
{
    Diagram d(DT_2D);
    AddPlainAxes(d, 2);
    // Starts at 1 because AddPlainAxes has already filled group 0.
    for (int g = 1; g < kMaxAxisGroups; ++g) {
        ASSERT_NE(AddNamedAxis(d, 0, g), nullptr);
        ASSERT_NE(AddNamedAxis(d, 1, g), nullptr);
    }
    // Each Y axis links to that of the next group, and the modulo leads group 14 back to group 0.
    // The second + 1 makes the index one-based, as the field wants it. No axis in the ring owns a
    // scale, so a search that follows links until it finds an owner would never end.
    for (int g = 0; g < kMaxAxisGroups; ++g)
        d.GetAxis(3 * g + 1)->link = static_cast<int16_t>(3 * ((g + 1) % kMaxAxisGroups) + 1 + 1);
    for (int g = 0; g < kMaxAxisGroups; ++g) {
        EXPECT_FALSE(ScaleEnabling(d, 3 * g + 1).scale) << g;
        EXPECT_TRUE(AxisDeletable(d, 3 * g));
        const AxisManageButtons b = ManageButtons(d, g);
        EXPECT_TRUE(b.enabled[0] && b.enabled[1]);
        EXPECT_FALSE(b.enabled[3] || b.enabled[4] || b.enabled[5]);
    }
    // The row "Neue Achsengruppe" of a full diagram offers the new axes; the
    // model refuses them.
    EXPECT_TRUE(ManageButtons(d, kMaxAxisGroups).enabled[4]);
    AxisSpec s;
    s.Init(1, kMaxAxisGroups);
    EXPECT_EQ(d.AddAxis(s), nullptr);
    // 3 * 15 - 2 = 43 is the Y axis of group 14; index 44 would be its Z axis, which a 2D diagram
    // does not have.
    EXPECT_EQ(StartAxisIndex(d, 1000), 3 * kMaxAxisGroups - 2);
    EXPECT_EQ(AxisSlotCount(d), 2 * kMaxAxisGroups);
    // Index 45 is the first behind the 15 * 3 slots. Like a missing axis, an index outside the
    // slots counts as unlinked.
    for (const int index : {-1000, 45, 1 << 30})
        EXPECT_TRUE(ScaleEnabling(d, index).scale);
}

}  // namespace ORV_UNITY_ID
