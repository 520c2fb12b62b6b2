// Opening the diagram settings dialogs from the plot window and from the
// printable diagram window.
#include "plotwin/PlotDialogs.h"

#include <algorithm>
#include <functional>

#include "diagram/DiagList.h"
#include "diagram/DiagObjRef.h"
#include "diagram/Diagram.h"
#include "diagram/UndoHistory.h"
#include "plot/DiagPrnWin.h"
#include "plot/PlotMouse.h"
#include "plotwin/AchsenDialog.h"
#include "plotwin/ArrangeDialog.h"
#include "plotwin/BeschrDialog.h"
#include "plotwin/CurveDialog.h"
#include "plotwin/ExtraDataDialog.h"
#include "plotwin/FehlerbDialog.h"
#include "plotwin/DiagPrnWidget.h"
#include "plotwin/FontDialog.h"
#include "plotwin/LageDialog.h"
#include "plotwin/LegendeDialog.h"
#include "plotwin/NewAxisDialog.h"
#include "plotwin/PlotWidget.h"
#include "plotwin/PolynomDialog.h"
#include "plotwin/TexteDialog.h"
#include "plotwin/VorgabeDialog.h"
#include "plotwin/ZuordnDialog.h"

namespace {

// Routes a dialog request from the plot window to the functions below. True means the request was
// routed, not that a dialog appeared: RunOnCurrentDiagram, for one, returns silently when the page
// has no current diagram.
class PlotDialogs : public PlotDialogLauncher {
public:
    bool Open(PlotWindow& w, const PlotDialogRequest& r) override
    {
        // The dialogs need a widget as parent, so a PlotWindow that is not a PlotWidget gets false
        // and no dialog.
        auto* view = dynamic_cast<PlotWidget*>(&w);
        if (!view)
            return false;
        switch (r.dialog) {
        case POD_Layout: OpenLayoutDialog(*view); return true;
        case POD_Labels: OpenLabelsDialog(*view, r.arg == DOK_Caption ? 1 : 0); return true;
        case POD_Legend: OpenLegendDialog(*view, r.index); return true;
        case POD_Axis:
            // For an axis, arg chooses the page: 1 opens the labels page, any other value the
            // scale page.
            if (r.arg == 1)
                EditAxisLabels(*view, r.index);
            else
                EditAxis(*view, r.index);
            return true;
        case POD_FreeTexts: OpenFreeTextsDialog(*view, r.index, r.arg); return true;
        case POD_Polynom: OpenPolynomDialog(*view, r.index); return true;
        case POD_Curve: ShowCurveDialog(*view, r.index, r.arg); return true;
        default: return false;
        }
    }
};

// Registered by address in InstallPlotDialogs, so it has to be an object of static lifetime and
// not a local one.
PlotDialogs g_dialogs;

// Builds a dialog for the printable window without running it; the caller receives the new object,
// or null for a kind not handled here. That window has a single diagram, so the layout and legend
// dialogs get null where the plot window passes its diagram list.
DiagSettingsDialog* MakeSettingsDialog(DiagPrnWidget& owner, const SettingsDialogArgs& args)
{
    switch (args.kind) {
    case SDK_Layout: return new LageDialog(&owner, &owner.diagram, nullptr, args.caption);
    case SDK_Legend: return new LegendeDialog(&owner, &owner.diagram, nullptr, args.index, args.caption);
    case SDK_AxisScaling: return new AchsenDialog(&owner, &owner.diagram, args.index, args.part, args.caption);
    // A negative index falls back to the first curve, so -1 becomes 0. The legend index above is
    // passed on unclamped because its negative values carry a meaning of their own.
    case SDK_Polynom: return new PolynomDialog(&owner, &owner.diagram, std::max(args.index, 0), args.caption);
    case SDK_CurveStyle:
        return new KurvenDialog(&owner, &owner.diagram, std::max(args.index, 0), args.part, args.caption);
    default: return nullptr;
    }
}

}  // namespace

void OpenLayoutDialog(PlotWidget& view)
{
    // The current diagram is looked up inside the lambda, thus only when RunDiagPageDialog calls
    // it. The dialog also gets the whole diagram list, whereas RunOnCurrentDiagram hands its
    // dialogs one diagram and records undo for that one alone.
    RunDiagPageDialog(view, [&] {
        LageDialog dialog(&view, view.GetCurrentDiagram(), &view.diagrams, view.BuildTitle("Größe und Layout - ", false));
        dialog.Execute();
    });
}

void OpenLabelsDialog(PlotWidget& view, int focus)
{
    RunDiagPageDialog(view, [&] {
        BeschrDialog dialog(&view, view.GetCurrentDiagram(), &view.diagrams, focus,
                            view.BuildTitle("Beschriftung - ", false));
        dialog.Execute();
    });
}

void OpenLegendDialog(PlotWidget& view, int start)
{
    RunDiagPageDialog(view, [&] {
        LegendeDialog dialog(&view, view.GetCurrentDiagram(), &view.diagrams, start,
                             view.BuildTitle("Legende - ", false));
        dialog.Execute();
    });
}

void OpenPageLayoutDialog(PlotWidget& view)
{
    // Works on the page instead of one diagram, so no undo copy of a diagram is taken here.
    VorgabeDialog dialog(&view, view);
    dialog.Execute();
}

void OpenPageFontDialog(PlotWidget& view)
{
    FontDialog dialog(&view, view, &view.diagrams);
    dialog.Execute();
}

namespace {

// One modal dialog on the current diagram as one undo step.
void RunOnCurrentDiagram(PlotWidget& view, bool redraw, const std::function<void(Diagram&)>& run)
{
    Diagram* d = view.GetCurrentDiagram();
    if (!d)
        return;
    // The old copy has to go before the dialog runs, so that the one kept next holds the state
    // just before this dialog.
    d->DropUndoCopy();
    // With an undo depth of 0 the argument is false; the dialog runs all the same.
    d->KeepUndoCopy(GetUndoDepth() > 0);
    run(*d);
    // Reached however the dialog was closed, since its result is not looked at. The pointer d was
    // fetched before the dialog ran, so a dialog run through here must not delete the current
    // diagram.
    view.diagrams.RecordUndo(d, view.History());
    if (redraw && view.ChangedSincePaint())
        view.Invalidate(false);
}

// Shared by both axis commands; page 0 is the scale page, 1 the labels page.
void RunAchsenDialog(PlotWidget& view, int index, int page)
{
    RunOnCurrentDiagram(view, true, [&](Diagram& d) {
        AchsenDialog dialog(&view, &d, index, page, view.BuildTitle("Achsenlayout - ", true));
        dialog.Execute();
    });
}

}  // namespace

void EditAxis(PlotWidget& view, int index)
{
    RunAchsenDialog(view, index, 0);
}

void EditAxisLabels(PlotWidget& view, int index)
{
    RunAchsenDialog(view, index, 1);
}

void ManageAxes(PlotWidget& view)
{
    // With redraw false, no repaint is requested here after the dialog, even if the view has
    // changed since it was last painted.
    RunOnCurrentDiagram(view, false, [&](Diagram& d) {
        NewAxisDialog dialog(&view, &d, view.BuildTitle("Achsenverwaltung - ", true));
        dialog.Execute();
    });
}

void AssignCurvesToAxes(PlotWidget& view)
{
    RunOnCurrentDiagram(view, false, [&](Diagram& d) {
        ZuordnDialog dialog(&view, &d, 0, view.BuildTitle("Kurvenzuordnung - ", true));
        dialog.Execute();
    });
}

void OpenFreeTextsDialog(PlotWidget& view, int curve, int focusText)
{
    RunOnCurrentDiagram(view, true, [&](Diagram& d) {
        TexteDialog dialog(&view, &d, curve, focusText, view.BuildTitle("Freie Texte - ", true));
        dialog.Execute();
    });
}

void OpenPolynomDialog(PlotWidget& view, int curve)
{
    RunOnCurrentDiagram(view, true, [&](Diagram& d) {
        PolynomDialog dialog(&view, &d, curve, view.BuildTitle("Polynom - ", true));
        dialog.Execute();
    });
}

void OpenExtraDataDialog(PlotWidget& view)
{
    RunOnCurrentDiagram(view, true, [&](Diagram& d) {
        ExtraDataDialog dialog(&view, &d, view.BuildTitle("Vektor-, Fehler- und Zusatzdatenfelder verwalten - ", true),
                               nullptr);
        dialog.Execute();
    });
}

void OpenErrorBarDialog(PlotWidget& view)
{
    RunOnCurrentDiagram(view, true, [&](Diagram& d) {
        FehlerbDialog dialog(&view, &d, view.BuildTitle("Fehlerbalken - ", true));
        dialog.Execute();
    });
}

// Reached both from the commands and from the launcher's POD_Curve case, which passes its index
// and arg through unchanged as curve and page code.
void ShowCurveDialog(PlotWidget& view, int curve, int pageCode)
{
    RunOnCurrentDiagram(view, true, [&](Diagram& d) {
        KurvenDialog dialog(&view, &d, curve, pageCode, view.BuildTitle("Kurvendarstellung - ", true));
        dialog.Execute();
    });
}

// Takes the curve itself, where ShowCurveDialog passes a diagram and an index. No undo copy is
// kept and no view is repainted, so a caller that needs either has to see to it.
int EditLoneCurve(QWidget* parent, Curve& curve, const std::string& caption)
{
    CurveDialog dialog(parent, &curve, caption, nullptr, 0);
    return dialog.Execute();
}

// Sets two independent hooks: the launcher for requests from plot windows and the factory for the
// printable window. Both are cleared again by UninstallPlotDialogs.
void InstallPlotDialogs()
{
    SetPlotDialogLauncher(&g_dialogs);
    DiagPrnWidget::SetSettingsDialogFactory(MakeSettingsDialog);
}

void UninstallPlotDialogs()
{
    SetPlotDialogLauncher(nullptr);
    DiagPrnWidget::SetSettingsDialogFactory(nullptr);
}
