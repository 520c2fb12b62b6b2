// Axes in a diagram: slots and valid directions, the group limit, links and
// their followers, deleting axes and groups, the search for a curve's axis,
// and the axis remapping of a type change and of exchanging X and Y.
#include "diagram/Diagram.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "base/Arry.h"

namespace ORV_UNITY_ID {

namespace {

void AddAxes(Diagram& d, int groups, int directions = 3)
{
    for (int g = 0; g < groups; ++g)
        for (int dir = 0; dir < directions; ++dir) {
            AxisSpec s;
            s.Init(dir, g);
            d.AddAxis(s);
        }
}

Curve* AddCurveWithMask(Diagram& d, int mask)
{
    auto x = std::make_unique<Arry>();
    auto y = std::make_unique<Arry>();
    x->Init1D(ArryElemType::Double, 3);
    y->Init1D(ArryElemType::Double, 3);
    x->FillLinear(0, 2);
    y->FillLinear(0, 2);
    return d.AddCurve(x.release(), y.release(), nullptr, mask, true, false);
}

}  // namespace

TEST(DiagramAxes, SlotsHonourTheValidDirections)
{
    Diagram d(DT_2D);
    AddAxes(d, 1);
    EXPECT_EQ(d.GetAxis(2), nullptr);
    EXPECT_NE(d.GetAxisSlot(2), nullptr);
    EXPECT_EQ(d.CountAxes(false), 2);
    EXPECT_EQ(d.CountAxes(true), 3);
    EXPECT_EQ(d.GetAxis(-1), nullptr);
    EXPECT_EQ(d.GetAxisSlot(30), nullptr);
    EXPECT_EQ(d.GetAxisSlot(1)->placement.axisIndex, 1);

    auto z = std::make_unique<Axis>(nullptr, 0, "Z");
    z->placement.axisIndex = 2;
    EXPECT_STREQ(d.PlaceAxis(std::move(z), 1), "Die Achse kann in diesem Diagramm-Typ nicht angezeigt werden!");
    EXPECT_NE(d.GetAxisSlot(5), nullptr);
    EXPECT_EQ(d.GetAxisSlot(5)->owner, &d);
}

TEST(DiagramAxes, NeverMoreThanFifteenGroups)
{
    Diagram d(DT_3D);
    EXPECT_NE(d.NewAxis(0, 14, "X15", 0), nullptr);
    EXPECT_EQ(d.Groups().Count(), 15);
    EXPECT_EQ(d.NewAxis(0, 15, "X16", 0), nullptr);
    EXPECT_EQ(d.NewAxis(1, 1364, "Y", 0), nullptr);
    EXPECT_FALSE(d.AddAxisGroup(std::make_unique<AxisGroup>()));
    EXPECT_EQ(d.Groups().Count(), 15);
    Diagram other(DT_3D);
    AddAxes(other, 2);
    EXPECT_EQ(other.MoveContentTo(d, 1, -1), nullptr);
    EXPECT_EQ(d.Groups().Count(), 15);
    EXPECT_EQ(other.Groups().Count(), 2);
}

TEST(DiagramAxes, LinksAndTheirFollowers)
{
    Diagram d(DT_2D);
    AddAxes(d, 3, 2);
    d.SetAxisLink(3, 3);
    EXPECT_EQ(d.GetAxis(3)->link, 0);
    d.SetAxisLink(3, 0);
    EXPECT_EQ(d.GetAxis(3)->link, 1);

    // A cycle 3 -> 6 -> 3 is tolerated.
    d.SetAxisLink(6, 3);
    d.GetAxis(3)->scale.lower = 5;
    d.GetAxis(6)->scale.lower = 7;
    d.SetAxisLink(3, 6);
    d.SyncLinkedAxes();
    EXPECT_EQ(d.GetAxis(3)->scale.lower, 5);
    EXPECT_EQ(d.GetAxis(6)->scale.lower, 7);
    EXPECT_EQ(d.ResolveAxisLink(3, false, false), nullptr);
    EXPECT_EQ(d.ResolveAxisLink(3, false, true), d.GetAxis(3));

    // A chain 4 -> 1 -> 0 ends at the root 0.
    d.SetAxisLink(4, 1);
    d.SetAxisLink(1, 0);
    d.GetAxis(0)->scale.upper = 9;
    EXPECT_EQ(d.ResolveAxisLink(4, false, false), d.GetAxis(0));
    EXPECT_EQ(d.ResolveAxisLink(4, true, false), nullptr);
    d.SyncLinkedAxes();
    EXPECT_EQ(d.GetAxis(4)->scale.upper, 9);
    EXPECT_EQ(d.FindAxis(1, 1, 8), d.GetAxis(0));

    // Deleting axis 1: axis 4 takes over its link to 0.
    d.DeleteAxis(1);
    EXPECT_EQ(d.GetAxis(1), nullptr);
    EXPECT_EQ(d.GetAxis(4)->link, 1);
    d.RelinkAxes(0, 7);
    EXPECT_EQ(d.GetAxis(4)->link, 8);
}

TEST(DiagramAxes, DeletingAGroupMovesMasksAndLinksDown)
{
    Diagram d(DT_2D);
    AddAxes(d, 4, 2);
    Curve* c = AddCurveWithMask(d, 0b1011);
    ASSERT_NE(c, nullptr);
    Curve* keep = AddCurveWithMask(d, 0b1);
    d.SetAxisLink(1, 10);   // Y of group 0 to Y of group 3
    d.SetAxisLink(9, 4);    // X of group 3 to the Y of group 1, linked on to 0
    d.SetAxisLink(4, 0);
    d.DeleteAxisGroup(1);
    EXPECT_EQ(c->form.groupMask, 0b101);
    EXPECT_EQ(keep->form.groupMask, 0b1);
    EXPECT_EQ(d.Groups().Count(), 3);
    EXPECT_EQ(d.GetAxis(1)->link, 8);   // index 10 became 7
    EXPECT_EQ(d.GetAxis(6)->link, 1);   // took over the deleted axis's link
    EXPECT_EQ(d.GetAxis(7)->placement.axisIndex, 7);
    EXPECT_EQ(d.GetAxis(7)->name, "Y4-Achse");
}

TEST(DiagramAxes, FindAxisAndTheAxisOfACurve)
{
    Diagram d(DT_2D);
    AddAxes(d, 3, 2);
    d.GetAxis(1)->SetTypeCode(-1);   // Y of group 0 undivided
    EXPECT_EQ(d.FindAxis(1, 0, 0), d.GetAxis(1));
    EXPECT_EQ(d.FindAxis(1, 0, 1), nullptr);
    EXPECT_EQ(d.FindAxis(1, 0, 1 | 2), d.GetAxis(4));
    d.GetAxis(4)->SetTypeCode(-1);
    d.GetAxis(7)->SetTypeCode(-1);
    EXPECT_EQ(d.FindAxis(1, 2, 1 | 2), nullptr);
    EXPECT_EQ(d.FindAxis(0, 2, 2), d.GetAxis(6));

    Curve* c = AddCurveWithMask(d, 0b100);
    EXPECT_EQ(d.FindAxisForCurve(0, c), d.GetAxis(6));
    EXPECT_EQ(d.FindAxisForCurve(1, c), d.GetAxis(7));   // undivided, but the curve's
    c->form.groupMask = 0b11;
    d.GetAxis(4)->SetTypeCode(0);
    EXPECT_EQ(d.FindAxisForCurve(1, c), d.GetAxis(4));
    EXPECT_EQ(d.FindAxisForCurve(1, nullptr), d.GetAxis(4));
    EXPECT_EQ(d.LogMaskFor(c, 1), 0u);
    d.GetAxis(4)->SetTypeCode(1);
    EXPECT_EQ(d.LogMaskFor(c, 1), 2u);
    double lim[2];
    d.GetAxis(4)->scale.lower = -1;
    d.GetAxis(4)->scale.upper = 2;
    ASSERT_TRUE(d.ReferenceLimits(1, c, lim));
    EXPECT_DOUBLE_EQ(lim[0], 0.1);
    EXPECT_DOUBLE_EQ(lim[1], 100);
}

TEST(DiagramAxes, ChangeTypeTo3DTurnsYIntoZ)
{
    Diagram d(DT_2D);
    AxisSpec s;
    s.InitDefault(0, 0);
    d.AddAxis(s);
    s.InitDefault(1, 0);
    Axis* y = d.AddAxis(s);
    y->SetName("Y-Achse");
    Axis* link = d.NewAxis(1, 1, "Rechte Y", 1);
    EXPECT_EQ(link->sides[0].position, 1);   // the position puts it on the right
    link->link = 2;   // to the Y axis of group 0
    d.ChangeType(DT_3D);
    EXPECT_EQ(d.GetAxis(2), y);
    EXPECT_EQ(y->name, "Z-Achse");
    EXPECT_EQ(y->placement.axisIndex, 2);
    EXPECT_EQ(d.GetAxis(5), link);
    EXPECT_EQ(link->name, "Rechte Z");
    EXPECT_EQ(link->link, 3);
    ASSERT_NE(d.GetAxis(1), nullptr);
    EXPECT_NE(d.GetAxis(1), y);
    EXPECT_EQ(d.GetAxis(1)->name, "Y1-Achse");
    EXPECT_EQ(d.GetAxis(1)->sides[1].position, 1);
    // And back: the new Y becomes the kept Z slot.
    d.ChangeType(DT_2D);
    EXPECT_EQ(d.GetAxis(1), y);
    EXPECT_EQ(y->name, "Y-Achse");
    EXPECT_EQ(link->link, 2);
}

TEST(DiagramAxes, ChangeTypeSideBitRules)
{
    struct Case {
        int from, to;
        uint16_t xBefore;
        double outer;
        uint16_t xAfter;
        uint16_t yBefore, yAfter;
    };
    const Case cases[] = {
        // To 2D: X with a side-2 bit swaps its pairs; Y merges both sides.
        {DT_3D, DT_2D, 0x0022, 0, 0x0011, 0x0022, 0x0011},
        {DT_3D, DT_2D, 0x8011, 0, 0x8011, 0x8033, 0x0011},
        {DT_3D, DT_2D, 0x0AAA, 0, 0x0555, 0x0004, 0x0004},
        // To 3D: only a negative outer tick part swaps X; Y is left.
        {DT_2D, DT_3D, 0x0011, 0, 0x0011, 0x8033, 0x8033},
        {DT_2D, DT_3D, 0xF011, -0.5, 0x0022, 0x0011, 0x0011},
        {DT_2D, DT_Contour, 0x0012, -1, 0x0021, 0x0001, 0x0001},
    };
    for (const Case& c : cases) {
        Diagram d(c.from);
        AddAxes(d, 1);
        Axis* x = d.GetAxisSlot(0);
        x->labelStyle.sideFlags = c.xBefore;
        x->labelStyle.outerTick = c.outer;
        x->sides[0].position = 0.25;
        x->sides[1].position = 0.75;
        // The axis that becomes the new Y.
        Axis* futureY = d.GetAxisSlot(2);
        futureY->labelStyle.sideFlags = c.yBefore;
        d.ChangeType(c.to);
        EXPECT_EQ(x->labelStyle.sideFlags, c.xAfter) << std::hex << c.xBefore;
        EXPECT_EQ(x->sides[0].position, 0.75);
        EXPECT_EQ(x->sides[1].position, 0.25);
        EXPECT_EQ(d.GetAxisSlot(1)->labelStyle.sideFlags, c.yAfter) << std::hex << c.yBefore;
    }
}

TEST(DiagramAxes, ChangeTypeExchangesGridsAndPositionsOfYAndZ)
{
    Diagram d(DT_3D);
    AddAxes(d, 1);
    Axis* y = d.GetAxis(1);
    Axis* z = d.GetAxis(2);
    y->sides[0].grid = 0.1;
    y->sides[1].grid = 0.2;
    y->sides[0].position = 0.3;
    z->sides[0].grid = 0.4;
    z->sides[1].grid = 0.5;
    z->sides[0].position = 0.6;
    d.ChangeType(DT_2D);
    // Z is now the Y slot and Y the Z slot.
    EXPECT_EQ(d.GetAxisSlot(1), z);
    EXPECT_EQ(z->sides[0].grid, 0.2);
    EXPECT_EQ(z->sides[1].grid, 0.1);
    EXPECT_EQ(z->sides[0].position, 0.3);
    EXPECT_EQ(y->sides[0].grid, 0.5);
    EXPECT_EQ(y->sides[1].grid, 0.4);
    EXPECT_EQ(y->sides[0].position, 0.6);
}

TEST(DiagramAxes, ExchangeXYTwiceRestoresEverything)
{
    for (int type : {DT_2D, DT_3D}) {
        Diagram d(type);
        AddAxes(d, 2);
        Axis* slots[6];
        for (int i = 0; i < 6; ++i)
            slots[i] = d.GetAxisSlot(i);
        slots[3]->link = 2;   // X of group 1 to Y of group 0
        slots[4]->link = 1;   // Y of group 1 to X of group 0
        slots[5]->link = 2;
        slots[0]->sides[0].grid = 0.1;
        slots[0]->sides[1].position = 0.9;
        Curve* c = AddCurveWithMask(d, 1);
        d.ExchangeXY();
        EXPECT_EQ(d.GetAxisSlot(0), slots[1]);
        EXPECT_EQ(d.GetAxisSlot(1), slots[0]);
        EXPECT_EQ(slots[3]->link, 1);
        EXPECT_EQ(slots[4]->link, 2);
        EXPECT_EQ(slots[5]->link, 1);
        EXPECT_EQ(c->form.exchanged, 1);
        EXPECT_EQ(slots[0]->sides[1].grid, type == DT_2D ? 0 : 0.1);
        d.ExchangeXY();
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(d.GetAxisSlot(i), slots[i]);
        EXPECT_EQ(slots[3]->link, 2);
        EXPECT_EQ(slots[4]->link, 1);
        EXPECT_EQ(slots[5]->link, 2);
        EXPECT_EQ(slots[0]->sides[0].grid, 0.1);
        EXPECT_EQ(slots[0]->sides[1].position, 0.9);
        EXPECT_EQ(c->form.exchanged, 0);
    }
}

}  // namespace ORV_UNITY_ID
