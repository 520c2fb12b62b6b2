// The plot window's commands on the current diagram as a whole: the styles
// for all axes on a diagram of two axis groups, exchanging X and Y, fitting
// all axes, and their undo step.
#include "plot/PlotPageCommands.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "diagram/AxisGroup.h"
#include "diagram/Diagram.h"
#include "plot/PlotWindow.h"
#include "support/DiagramFixtures.h"
#include "support/UndoDepthScope.h"

namespace ORV_UNITY_ID {

namespace {

// A 2D diagram of a curve on group 0 and a second group whose axes are
// undivided and linked to the first group's (the default second group).
std::unique_ptr<Diagram> TwoGroups()
{
    auto d = std::make_unique<Diagram>(DT_2D);
    for (int g = 0; g < 2; ++g) {
        for (int dir = 0; dir < 2; ++dir) {
            AxisSpec s;
            s.InitDefault(dir, g);
            Axis* a = d->AddAxis(s);
            a->sides[0].grid = 0;
            a->sides[1].grid = 0;
        }
    }
    d->AddCurve(ValuesArry({0, 1, 2}).release(), ValuesArry({0, 10, 20}).release(), nullptr, 1, true, false);
    return d;
}

void ForEachAxis(Diagram& d, const std::function<void(Axis&, int group)>& f)
{
    for (int g = 0; g < d.Groups().Count(); ++g)
        for (int dir = 0; dir < 2; ++dir)
            if (Axis* a = d.GetAxisAt(dir, g))
                f(*a, g);
}

}  // namespace

TEST(PlotPageCommands, TickSidesReachEveryAxisOfEveryGroup)
{
    const struct {
        int id;
        double outer;
    } cases[] = {{CM_PLOT_TICKS_INSIDE, 0}, {CM_PLOT_TICKS_CENTRED, 0.5}, {CM_PLOT_TICKS_OUTSIDE, 1}};
    for (const auto& c : cases) {
        auto d = TwoGroups();
        ForEachAxis(*d, [](Axis& a, int) { a.labelStyle.outerTick = 0.25; });
        ApplyAxisStyle(*d, c.id);
        int axes = 0;
        ForEachAxis(*d, [&](Axis& a, int) {
            EXPECT_EQ(a.labelStyle.outerTick, c.outer) << c.id;
            ++axes;
        });
        EXPECT_EQ(axes, 4);
    }
}

TEST(PlotPageCommands, GridCommandsChangeTheFirstGroupOrOnlySidesWithAGrid)
{
    const struct {
        int id;
        double first1, first2;  // X axis of group 0: side 1 had a grid, side 2 none
        double second1;          // X axis of group 1, which had a solid grid on side 1
    } cases[] = {
        {CM_PLOT_GRID_OFF, 0, 0, 1},        {CM_PLOT_GRID_ON, -0.01, -0.01, 1},
        {CM_PLOT_GRID_DOTTED, -0.02, 0, -0.01}, {CM_PLOT_GRID_DASHED, 0.02, 0, 0.01},
        {CM_PLOT_GRID_SOLID, 1, 0, 1},
    };
    for (const auto& c : cases) {
        auto d = TwoGroups();
        d->GetAxisAt(0, 0)->sides[0].grid = 0.02;
        d->GetAxisAt(0, 1)->sides[0].grid = 1;
        ApplyAxisStyle(*d, c.id);
        EXPECT_DOUBLE_EQ(d->GetAxisAt(0, 0)->sides[0].grid, c.first1) << c.id;
        EXPECT_DOUBLE_EQ(d->GetAxisAt(0, 0)->sides[1].grid, c.first2) << c.id;
        EXPECT_DOUBLE_EQ(d->GetAxisAt(0, 1)->sides[0].grid, c.second1) << c.id;
    }
}

TEST(PlotPageCommands, GridAtIntermediateTicksOnBothSidesOfEveryAxis)
{
    auto d = TwoGroups();
    ApplyAxisStyle(*d, CM_PLOT_GRID_NOT_INTERMEDIATE);
    ForEachAxis(*d, [](Axis& a, int) { EXPECT_EQ(a.labelStyle.sideFlags & 0xC, 0xC); });
    ApplyAxisStyle(*d, CM_PLOT_GRID_INTERMEDIATE);
    ForEachAxis(*d, [](Axis& a, int) { EXPECT_EQ(a.labelStyle.sideFlags & 0xC, 0); });
}

TEST(PlotPageCommands, TicksOnAllAxesDividesHiddenAxesLikeTheirPartners)
{
    auto d = TwoGroups();
    d->GetAxisAt(1, 0)->SetType(AT_Log, 1);
    // An unlinked undivided axis of group 1 takes the group before's axis.
    Axis* x1 = d->GetAxisAt(0, 1);
    x1->link = 0;
    ForEachAxis(*d, [](Axis& a, int) { a.labelStyle.sideFlags |= 16 | 32; a.labelStyle.sideFlags &= ~3u; });
    ApplyAxisStyle(*d, CM_PLOT_TICKS_ALL);
    EXPECT_EQ(d->GetAxisAt(1, 1)->type, AT_Log);
    EXPECT_EQ(x1->type, AT_Linear);
    EXPECT_EQ(x1->link, 1);  // linked to the X axis of group 0
    ForEachAxis(*d, [](Axis& a, int g) {
        // Hidden axes lose their labels; every axis gets its ticks on side 1.
        EXPECT_EQ(a.labelStyle.sideFlags & 48, g == 1 ? 0u : 48u) << g;
        EXPECT_EQ(a.labelStyle.sideFlags & 3, 1u) << g;
    });
}

TEST(PlotPageCommands, WindowCommandsRecordAnUndoStepAndReportTheChange)
{
    undo_fixture::DepthScope depth{10};
    PlotWindow w;
    // Nothing without a diagram.
    EXPECT_EQ(RunPlotDiagramCommand(w, CM_PLOT_TICKS_OUTSIDE), "");
    EXPECT_FALSE(w.Modified());
    w.AddDiagram(TwoGroups().release(), true, nullptr, -1);
    Diagram* d = w.GetCurrentDiagram();
    d->GetAxisAt(0, 0)->SetName("Zeit");
    d->GetAxisAt(1, 0)->SetName("Wert");
    EXPECT_EQ(RunPlotDiagramCommand(w, CM_PLOT_EXCHANGEXY), "");
    EXPECT_EQ(w.GetCurrentDiagram()->GetAxisAt(0, 0)->name, "Wert");
    EXPECT_EQ(w.GetCurrentDiagram()->GetAxisAt(1, 0)->name, "Zeit");
    EXPECT_TRUE(w.Modified());
    std::string text;
    EXPECT_TRUE(w.UndoText(text));
    EXPECT_EQ(text, "Rückgängig");
    ASSERT_TRUE(w.Undo());
    EXPECT_EQ(w.GetCurrentDiagram()->GetAxisAt(0, 0)->name, "Zeit");

    // Fitting all axes takes the curve's range.
    EXPECT_EQ(RunPlotDiagramCommand(w, CM_PLOT_FITAXES), "");
    EXPECT_GE(w.GetCurrentDiagram()->GetAxisAt(1, 0)->scale.upper, 20);
}

}  // namespace ORV_UNITY_ID
