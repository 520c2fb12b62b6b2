// The plot window's choices of curves and axes of its current diagram: the
// preselected row, the caption with the diagram number, and the list the
// window shows (see PlotWindow.h).
#include <cstdio>

#include "diagram/Diagram.h"
#include "diagram/PlotWindow.h"

namespace {

// The number goes only onto the fallback text: a caption passed by the caller comes back
// unchanged, however many diagrams there are.
std::string WithDiagramNumber(const PlotWindow& w, const char* caption, const char* fallback)
{
    std::string text = caption ? caption : fallback;
    if (!caption && w.diagrams.Count() > 1) {
        char buf[32];
        // The index counts from 0, so index 0 reads " aus Diagramm 1". The text needs at most 26
        // bytes with a 32-bit int, which fits the buffer.
        std::snprintf(buf, sizeof buf, " aus Diagramm %d", w.diagrams.GetCurrentIndex() + 1);
        text += buf;
    }
    return text;
}

}  // namespace

// On entry *key picks the preselected row: 0 or more is a curve index, a negative value asks for
// the marked curve, and a null key means row 0. *key is written only after a confirmed choice, so
// a null return leaves it as it was.
Curve* PlotWindow::ChooseCurve(int* key, const char* prompt, const char* caption)
{
    Diagram* d = GetCurrentDiagram();
    if (!d || d->CurveCount() == 0)
        return nullptr;
    ListChoice choice;
    choice.rows = ChoiceRows::Curves;
    choice.diagram = d;
    choice.preselect = key && *key >= 0 ? *key : 0;
    // Row 0 stays preselected when nothing is marked or the marked object is not a curve.
    if (key && *key < 0)
        if (const DiagObjRef* marked = GetMarkedObject(); marked && marked->kind == DOK_Curve)
            choice.preselect = marked->index;
    // The diagram's number follows the caption on a page of several.
    std::string text = caption ? caption : "Kurvenauswahl";
    if (diagrams.Count() > 1) {
        char buf[32];
        std::snprintf(buf, sizeof buf, " aus Diagramm %d", diagrams.GetCurrentIndex() + 1);
        text += buf;
    }
    choice.caption = text;
    choice.prompt = prompt ? prompt : "";
    if (!ChooseFromList(choice) || choice.chosen.Count() < 1)
        return nullptr;
    const int i = choice.chosen.At(0);
    if (key)
        *key = i;
    return d->GetCurve(i);
}

// Follows the key protocol of ChooseCurve with axes: a negative *index asks for the marked axis,
// and *index changes only when an axis was chosen.
Axis* PlotWindow::SelectAxis(int* index, const char* prompt, const char* caption)
{
    Diagram* d = GetCurrentDiagram();
    if (!d || d->CountAxes(false) == 0)
        return nullptr;
    ListChoice choice;
    choice.rows = ChoiceRows::Axes;
    choice.diagram = d;
    choice.preselect = index && *index >= 0 ? *index : 0;
    if (index && *index < 0)
        if (const DiagObjRef* marked = GetMarkedObject(); marked && marked->kind == DOK_Axis)
            choice.preselect = marked->index;
    choice.caption = WithDiagramNumber(*this, caption, "Achsenauswahl");
    choice.prompt = prompt ? prompt : "";
    if (!ChooseFromList(choice) || choice.chosen.Count() < 1)
        return nullptr;
    const int i = choice.chosen.At(0);
    if (index)
        *index = i;
    return d->GetAxis(i);
}

// Returns the indices of the chosen curves. An empty result means no diagram, no curves or a
// cancelled list alike.
std::vector<int> PlotWindow::ChooseCurves(const char* prompt, int mode, const char* caption)
{
    std::vector<int> out;
    Diagram* d = GetCurrentDiagram();
    if (!d || d->CurveCount() == 0)
        return out;
    ListChoice choice;
    choice.rows = ChoiceRows::Curves;
    choice.diagram = d;
    choice.mode = mode;
    choice.multiple = true;
    if (const DiagObjRef* marked = GetMarkedObject(); marked && marked->kind == DOK_Curve)
        choice.preselect = marked->index;
    choice.caption = caption ? caption : BuildTitle(nullptr, true);
    choice.prompt = prompt ? prompt : "";
    if (ChooseFromList(choice))
        out.assign(choice.chosen.Items().begin(), choice.chosen.Items().end());
    return out;
}
