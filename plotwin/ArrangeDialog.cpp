// The arrangement dialog of a plot page and its kept settings.
#include "plotwin/ArrangeDialog.h"

#include <algorithm>

#include "diagram/DiagChange.h"
#include "diagram/DiagList.h"
#include "diagram/Diagram.h"
#include "diagram/LayoutRules.h"
#include "platform/WinDefs.h"
#include "plotwin/PlotWidget.h"
#include "ui/AutoDialog.h"
#include "ui/DialogCatalog.h"
#include "ui/DialogForm.h"
#include "ui/MessageBoxes.h"

namespace {

// Asks for the number of rows or columns, the spacing, the margin, the base diagram and the option
// bits, then arranges the page's diagrams with them. RunArrangeDialog hands the settings held by
// KeptArrangeSettings to AskArrangement, which edits a copy and writes it back only after the
// arrange button. The view then moves the diagrams, and undo copies taken just before are compared
// with the result to find which diagrams changed. Those copies must therefore exist before
// ArrangeDiagrams runs.
constexpr int kResource = 2200;
constexpr int kHelpTopic = 4545;
constexpr int kCount = 2201, kDistance = 2202, kBase = 2203, kMargin = 2204;
constexpr int kFirstCheck = 2210, kArrangeButton = 2216;

class ArrangeInputDialog : public AutoInputDialog {
public:
    using AutoInputDialog::AutoInputDialog;
    void SetupWindow() override
    {
        // Built on the first call and reused by later dialogs, which works because nothing in it
        // depends on the instance.
        static const DialogForm form{
            {{nullptr,
              {{0, {kCount}, "&Anzahl der Reihen (oder Spalten)"},
               {0, {kDistance}, "A&bstand zwischen den Diagrammen in mm:"},
               {0, {kBase}, "basierend auf Diagram&m"},
               {0, {kMargin}, "&Randbereich in mm:"}}},
             {nullptr,
              {{kFirstCheck, {}}, {kFirstCheck + 1, {}}, {kFirstCheck + 2, {}}, {kFirstCheck + 3, {}},
               {kFirstCheck + 4, {}}}}},
            {kArrangeButton, IDCANCEL}};
        Arrange(form);
        AutoInputDialog::SetupWindow();
    }
};

// Runs the dialog on the settings; true with "Diagramme an&ordnen".
bool AskArrangement(QWidget* parent, ArrangeSettings& kept, int32_t& number, int32_t diagrams, double paperWidth,
                    double paperHeight)
{
    // Two margins of this size still leave 2 mm of the shorter side: a page of 297 x 210 gives 105
    // - 1 = 104.
    const double limit = std::min(paperWidth, paperHeight) / 2 - 1;
    // Written as a negation so that a NaN limit is refused too. The clamps below need a limit of
    // at least 0, as std::clamp is undefined when the upper bound lies under the lower one.
    if (!(limit >= 0)) {
        ErrorBoxCaption(parent, kPageTooSmallForMargin, "Diagramme anordnen:");
        return false;
    }
    // The kept values may come from a larger page, so they are fitted to this one first: a margin
    // of 120 becomes 104 on a 297 x 210 page. Working on a copy leaves the 120 in place if the
    // user cancels.
    ArrangeSettings s = kept;
    s.distance = std::clamp(s.distance, 0.0, limit);
    s.margin = std::clamp(s.margin, 0.0, limit);
    AutoOptions o;
    o.firstAnswer = kArrangeButton;
    o.checkId = kFirstCheck;
    o.checkMask = 31;
    o.checkEnable = 31;
    o.bits = s.options;
    InputItem items[5];
    items[0].SetInt(InputItem::Int, kCount, &s.count, 1, 100);
    items[1].SetDouble(kDistance, &s.distance, 0, limit);
    // The upper bound is held at 1 or more, so that a page without diagrams does not give an empty
    // range.
    items[2].SetInt(InputItem::Int, kBase, &number, 1, std::max(diagrams, 1));
    items[3].SetDouble(kMargin, &s.margin, 0, limit);
    const AutoText texts[] = {{"Diagramme anordnen:", 0},
                              {"Diagramme an&ordnen", kArrangeButton},
                              {"Spalten&zahl vorgeben", kFirstCheck},
                              {"&Spaltenweise (anstatt in Reihen) anordnen", kFirstCheck + 1},
                              {"&Diagrammgrößen anpassen", kFirstCheck + 2},
                              {"&Datenbereich aller Diagramme gleich groß einrichten, ", kFirstCheck + 3},
                              {"&Nur den bedruckbaren Bereich des Plots berücksichtigen", kFirstCheck + 4},
                              {nullptr, 0}};
    DialogDescr descr;
    descr.resourceId = kResource;
    descr.helpTopic = kHelpTopic;
    ArrangeInputDialog dialog(parent, descr, o, items, texts);
    dialog.Execute();
    // Answer 1 belongs to firstAnswer, the arrange button. With another result the copy is dropped
    // and kept stays untouched.
    if (o.result != 1)
        return false;
    s.options = o.bits;
    kept = s;
    return true;
}

void RunArrangeSample(QWidget* parent)
{
    ArrangeSettings s;
    int32_t number = 1;
    AskArrangement(parent, s, number, 3, 297, 210);
}

[[maybe_unused]] const bool kListedArrange = ListDialog("diagram_arrange_2200", RunArrangeSample);

}  // namespace

// Created with the struct's defaults on the first call. Callers get a reference, so what one of
// them writes is what the next one finds.
ArrangeSettings& KeptArrangeSettings()
{
    static ArrangeSettings settings;
    return settings;
}

bool RunArrangeDialog(PlotWidget& view)
{
    const int current = view.diagrams.GetCurrentIndex();
    if (!view.GetCurrentDiagram())
        return false;
    // The dialog counts diagrams from 1: index 2 is shown as 3 and goes to ArrangeDiagrams as 3 -
    // 1 = 2 again.
    int32_t number = current + 1;
    ArrangeSettings& kept = KeptArrangeSettings();
    if (!AskArrangement(&view, kept, number, view.diagrams.Count(), view.Page().Settings().paperWidth, view.Page().Settings().paperHeight))
        return false;
    // The arrangement moves diagrams without copies of its own: take one of
    // each, and keep those of the diagrams that moved as the undo step.
    DiagList& list = view.diagrams;
    // Copies left from earlier steps are cleared first, so that the comparison below works on the
    // state right before the arranging.
    list.DropUndoCopies();
    for (int i = 0; i < list.Count(); ++i)
        if (Diagram* d = list.GetDiagram(i))
            d->SaveUndoCopy();
    const bool changed =
        view.ArrangeDiagrams(kept.count, kept.margin, kept.distance, number - 1, static_cast<uint32_t>(kept.options));
    // When nothing was arranged, the copies are all dropped. Otherwise a copy goes if its settings
    // still equal the diagram's: with three diagrams of which one kept its place, two copies
    // remain for the undo step.
    for (int i = 0; i < list.Count(); ++i)
        if (Diagram* d = list.GetDiagram(i); d && d->UndoCopy() && (!changed || d->UndoCopy()->s == d->s))
            d->DropUndoCopy();
    if (!changed)
        return false;
    DiagChange change{DC_Layout};
    view.DiagramChanged(&change);
    view.diagrams.RecordAllUndo(view.History());
    view.Invalidate(false);
    return true;
}
