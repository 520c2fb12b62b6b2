// The commands of the plot window on the current diagram as a whole.
#include "plot/PlotPageCommands.h"

#include "diagram/AxisGroup.h"
#include "diagram/Diagram.h"
#include "plot/PlotWindow.h"

namespace {

// The pair mask of the tick sides (Axis::SetSidePairs).
constexpr uint16_t kTickPair = 0x1;
// Grid modes that change only sides whose grid is on.
constexpr int kOnlyWhereOn = 0x1000;

// The axis an undivided or hidden axis takes its type from: its link, else
// the same direction in group 1 (for group 0) or in the group before.
Axis* TickPartner(const Diagram& d, const Axis& a, int direction, int group)
{
    // A link is stored one higher than the axis index, so that 0 can mean no link: a link of 4
    // names axis 3.
    if (a.link != 0)
        return d.GetAxis(a.link - 1);
    return d.GetAxisAt(direction, group == 0 ? 1 : group - 1);
}

// Works in two passes. The first gives each axis without a scale type the type of its partner, the
// second sets the tick sides. Groups are visited upwards, so an axis in group 2 takes the type
// that group 1 received a moment earlier in the same pass.
void TicksOnAllAxes(Diagram& d)
{
    const int groups = d.Groups().Count();
    for (int g = 0; g < groups; ++g) {
        for (int dir = 0; dir < 3; ++dir) {
            Axis* a = d.GetAxisAt(dir, g);
            // Types below AT_Linear are the ones to fill in; an axis that already has a scale type
            // keeps it.
            if (!a || a->type >= AT_Linear)
                continue;
            Axis* partner = TickPartner(d, *a, dir, g);
            if (!partner || partner == a)
                continue;
            a->SetType(partner->type, -1);
            a->SetUnlabelled(-1);
            // The axis index is three times the group plus the direction, so direction 1 of group
            // 2 is axis 7. An axis that was already linked keeps its link.
            if (a->link == 0)
                d.SetAxisLink(3 * g + dir, partner->placement.axisIndex);
        }
    }
    // This pass also reaches the axes the first one skipped, so every existing axis gets the tick
    // sides.
    for (int g = 0; g < groups; ++g)
        for (int dir = 0; dir < 3; ++dir)
            if (Axis* a = d.GetAxisAt(dir, g))
                a->SetDefaultSides(kTickPair);
}

}  // namespace

void ApplyAxisStyle(Diagram& d, int id)
{
    if (id == CM_PLOT_TICKS_ALL) {
        TicksOnAllAxes(d);
        return;
    }
    const int groups = d.Groups().Count();
    for (int g = 0; g < groups; ++g) {
        for (int dir = 0; dir < 3; ++dir) {
            Axis* a = d.GetAxisAt(dir, g);
            if (!a)
                continue;
            switch (id) {
            case CM_PLOT_TICKS_INSIDE:
                // The value is the share of the tick that lies outside: 0 for inside, 0.5 for
                // centred, 1 for outside.
                a->labelStyle.outerTick = 0;
                break;
            case CM_PLOT_TICKS_CENTRED:
                a->labelStyle.outerTick = 0.5;
                break;
            case CM_PLOT_TICKS_OUTSIDE:
                a->labelStyle.outerTick = 1;
                break;
            case CM_PLOT_GRID_OFF:
                // Switching the grid on or off touches group 0 alone, while the line styles below
                // go to every group and rely on kOnlyWhereOn not to switch on a grid.
                if (g == 0)
                    a->SetGridMode(0, 0);
                break;
            case CM_PLOT_GRID_ON:
                if (g == 0)
                    a->sides[0].grid = a->sides[1].grid = -0.01;
                break;
            case CM_PLOT_GRID_DOTTED:
                a->SetGridMode(2 | kOnlyWhereOn, 2 | kOnlyWhereOn);
                break;
            case CM_PLOT_GRID_DASHED:
                a->SetGridMode(3 | kOnlyWhereOn, 3 | kOnlyWhereOn);
                break;
            case CM_PLOT_GRID_SOLID:
                a->SetGridMode(1 | kOnlyWhereOn, 1 | kOnlyWhereOn);
                break;
            case CM_PLOT_GRID_NOT_INTERMEDIATE:
                a->SetGridAtIntermediate(0, 0);
                break;
            case CM_PLOT_GRID_INTERMEDIATE:
                a->SetGridAtIntermediate(1, 1);
                break;
            default:
                break;
            }
        }
    }
    d.MarkLayoutDirty();
}

std::string RunPlotDiagramCommand(PlotWindow& w, int id)
{
    // The undo step has to come before the first change, so that it holds the old state.
    Diagram* d = w.RecordUndo();
    if (!d)
        return {};
    // Only the fit can fill this. A fit that fails still marks the layout and reports the change
    // before its text is returned.
    std::string error;
    if (id == CM_PLOT_FITAXES)
        error = d->FitAllAxes(true);
    else if (id == CM_PLOT_EXCHANGEXY)
        d->ExchangeXY();
    else
        ApplyAxisStyle(*d, id);
    d->MarkLayoutDirty();
    w.DiagramChanged(nullptr);
    return error;
}
