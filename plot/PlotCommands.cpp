// Enabling rules and the view commands of the plot window.
#include "plot/PlotCommands.h"

#include <string>
#include <utility>

#include "diagram/Diagram.h"
#include "plot/PlotWindow.h"

namespace {

// The check mark of a command of rule Check or IX.
bool Checked(const PlotWindow& w, int id)
{
    switch (id) {
    case CM_PLOT_PORTRAIT:
        // Both orientation tests are strict, so a square page checks neither command.
        return w.Page().Settings().paperHeight > w.Page().Settings().paperWidth;
    case CM_PLOT_LANDSCAPE:
        return w.Page().Settings().paperWidth > w.Page().Settings().paperHeight;
    case CM_PLOT_FNAME_LOWERLEFT:
    case CM_PLOT_FNAME_LOWERRIGHT:
    case CM_PLOT_FNAME_UPPERLEFT:
    case CM_PLOT_FNAME_UPPERRIGHT:
        // The four corner ids are consecutive and map to 1 to 4; a stored 0 matches none of them,
        // so no corner is checked.
        return w.Page().Settings().fnamePrnPos == id - CM_PLOT_FNAME_LOWERLEFT + 1;
    case CM_PLOT_OUTLINE:
        return w.outlineMode == 1;
    case CM_PLOT_OUTLINE_ALL:
        return w.outlineMode == -1;
    case CM_PLOT_ASPECT_FRAME:
        return w.Page().Settings().aspectMode == AM_AdjustFrame;
    case CM_PLOT_ASPECT_FIT:
        return w.Page().Settings().aspectMode == AM_FitPage;
    case CM_PLOT_ASPECT_CLIP:
        return w.Page().Settings().aspectMode == AM_FitAndClip;
    case CM_PLOT_ASPECT_IGNORE:
        return w.Page().Settings().aspectMode == AM_Ignore;
    case CM_PLOT_ZOOM:
        return w.zoom;
    case CM_PLOT_PRINTABLE:
        return w.showPrintable;
    case CM_PLOT_INDEXING:
        return w.indexing;
    default:
        // The ids 6775 to 6779 stand for bits 0 to 4 of templateRules, so 6777 tests bit 2. A
        // range test is needed because PlotCommand names only the two ends.
        if (id >= CM_PLOT_RULE_COLORS && id <= CM_PLOT_RULE_LINEWIDTH)
            return (w.templateRules & (1u << (id - CM_PLOT_RULE_COLORS))) != 0;
        return false;
    }
}

}  // namespace

// Starts from enabled and unchecked and lets the one case of the rule change that, so Always and
// Check need not touch enabled. Without a current diagram curves is 0 and tmpl false, which
// disables the curve and template rules without going through the null pointer.
CommandState PlotCommandState(const PlotWindow& w, int id, PlotRule rule, const PlotRuleInputs& in)
{
    const int n = w.diagrams.Count();
    const Diagram* d = w.GetCurrentDiagram();
    const int curves = d ? d->CurveCount() : 0;
    const bool tmpl = d && d->TemplateCurve();
    std::string text;
    CommandState s;
    switch (rule) {
    case PlotRule::Always:
        break;
    case PlotRule::A:
        s.enabled = n >= 1;
        break;
    case PlotRule::B:
        s.enabled = n >= 2;
        break;
    case PlotRule::M:
        s.enabled = in.marked;
        break;
    case PlotRule::P:
        s.enabled = in.canPaste;
        break;
    case PlotRule::U:
        // Only the answer counts; text is there for the call and dropped afterwards.
        s.enabled = w.UndoText(text);
        break;
    case PlotRule::R:
        s.enabled = w.RedoText(text);
        break;
    case PlotRule::C1:
        s.enabled = curves >= 1;
        break;
    case PlotRule::C2:
        s.enabled = curves >= 2;
        break;
    case PlotRule::CT:
        s.enabled = curves >= 1 || tmpl;
        break;
    case PlotRule::CR:
        s.enabled = d && in.refersToSet;
        break;
    case PlotRule::T:
        s.enabled = tmpl;
        break;
    case PlotRule::CT2:
        s.enabled = curves >= 1 && tmpl;
        break;
    case PlotRule::IX:
        s.enabled = d && d->Type() == DT_2D && curves >= 1;
        // The check is set whether or not the command is enabled.
        s.checked = Checked(w, id);
        break;
    case PlotRule::Check:
        s.checked = Checked(w, id);
        break;
    }
    return s;
}

// The order of the pushes is the order in the menu, so an optional item must be pushed between its
// neighbours. RunPlotViewCommand answers false for the ids written as numbers; the caller has to
// run those elsewhere.
std::vector<PlotMenuItem> PlotContextItems(const PlotWindow& w)
{
    const bool several = w.diagrams.Count() >= 2;
    std::vector<PlotMenuItem> items = {
        {6675, "&Einfügen\tStrg+V"},
        {6711, "&Kurven + Symbole...\tStrg+K"},
        {6941, "&Achsen skalieren...\tStrg+A"},
        {0, ""},
        {6846, "Drucken...\tStrg+P"},
    };
    if (several)
        items.push_back({6891, "&Diagramm auswählen...\tStrg+D"});
    items.push_back({6900, "Diagramm &Größe, Lage...\tStrg+G"});
    items.push_back({6902, "Diagramm &Beschriftung...\tStrg+B"});
    items.push_back({0, ""});
    if (several)
        items.push_back({CM_PLOT_OUTLINE, "Ent&wurfsmodus\tStrg+E"});
    items.push_back({CM_PLOT_ZOOM, "&Zoom\tStrg+Z"});
    return items;
}

bool RunPlotViewCommand(PlotWindow& w, int id)
{
    switch (id) {
    case CM_PLOT_PORTRAIT:
    case CM_PLOT_LANDSCAPE:
        // Only a page of the other orientation turns.
        if (id == CM_PLOT_PORTRAIT ? w.Page().Settings().paperWidth > w.Page().Settings().paperHeight : w.Page().Settings().paperHeight > w.Page().Settings().paperWidth) {
            // Exchanging the two sizes keeps the paper format: 210 by 297 becomes 297 by 210. A
            // square page has nothing to turn and reports no change.
            std::swap(w.Page().Settings().paperWidth, w.Page().Settings().paperHeight);
            w.DiagramChanged(nullptr);
        }
        return true;
    case CM_PLOT_FNAME_LOWERLEFT:
    case CM_PLOT_FNAME_LOWERRIGHT:
    case CM_PLOT_FNAME_UPPERLEFT:
    case CM_PLOT_FNAME_UPPERRIGHT: {
        const int16_t code = static_cast<int16_t>(id - CM_PLOT_FNAME_LOWERLEFT + 1);
        // Works as a switch: 6919 gives code 3, and choosing it again while 3 is stored writes 0.
        w.Page().Settings().fnamePrnPos = w.Page().Settings().fnamePrnPos == code ? 0 : code;
        w.DiagramChanged(nullptr);
        return true;
    }
    case CM_PLOT_OUTLINE:
        // From -1 the command goes to 1 and takes the check mark over from CM_PLOT_OUTLINE_ALL;
        // from 2 it goes to -1 and gives the mark to that command.
        if (w.outlineMode == 0 || w.outlineMode == -1)
            w.outlineMode = 1;
        else if (w.outlineMode == 1)
            w.outlineMode = 0;
        else if (w.outlineMode == 2)
            w.outlineMode = -1;
        w.Invalidate(true);
        return true;
    case CM_PLOT_OUTLINE_ALL:
        // Switching off ends at 0 whatever the mode was before: 1 becomes -1 and then 0, not 1
        // again.
        w.outlineMode = w.outlineMode == -1 ? 0 : -1;
        w.Invalidate(true);
        return true;
    case CM_PLOT_ASPECT_FRAME:
        if (w.Page().Settings().aspectMode != AM_AdjustFrame) {
            w.Page().Settings().aspectMode = AM_AdjustFrame;
            int32_t cx = 0, cy = 0;
            // The frame is adjusted once, on entering the mode. Without a client size this step is
            // left out, yet the mode stays set.
            if (w.ClientSize(cx, cy))
                w.AdjustFrameToPaper(cx, cy);
            w.Invalidate(true);
        }
        return true;
    case CM_PLOT_ASPECT_FIT:
    case CM_PLOT_ASPECT_CLIP:
    case CM_PLOT_ASPECT_IGNORE: {
        const int16_t mode = id == CM_PLOT_ASPECT_FIT ? AM_FitPage : id == CM_PLOT_ASPECT_CLIP ? AM_FitAndClip : AM_Ignore;
        if (w.Page().Settings().aspectMode != mode) {
            w.Page().Settings().aspectMode = mode;
            w.Invalidate(true);
        }
        return true;
    }
    case CM_PLOT_ZOOM:
        w.zoom = !w.zoom;
        w.Invalidate(true);
        return true;
    case CM_PLOT_PRINTABLE:
        w.showPrintable = !w.showPrintable;
        w.Invalidate(true);
        return true;
    default:
        // CM_PLOT_INDEXING and the template rule ids end here too, although Checked knows their
        // marks.
        return false;
    }
}
