// The plot window's choices of curves and axes of its current diagram: the
// preselected row, the caption with the diagram number, and the list the
// window shows, and the rows of a list of its diagrams (see PlotWindow.h).
#include <cstdio>

#include "base/TextEncoding.h"
#include "diagram/Diagram.h"
#include "plot/PlotWindow.h"

namespace {

// " aus Diagramm %d" with the current diagram's number on a page of several.
std::string DiagramSuffix(const PlotWindow& w)
{
    if (w.diagrams.Count() < 2)
        return {};
    char buf[32];
    std::snprintf(buf, sizeof buf, " aus Diagramm %d", w.diagrams.GetCurrentIndex() + 1);
    return buf;
}

}  // namespace

// One row of the current diagram's curves or axes: the key preselects, or
// below 0 the marked object of that kind, else row 0; the chosen key is
// written back. -1 when cancelled.
int PlotWindow::ChooseOneKey(ChoiceRows rows, int markedKind, int* key, const char* prompt, std::string caption)
{
    ListChoice choice;
    choice.rows = rows;
    choice.diagram = GetCurrentDiagram();
    choice.preselect = key && *key >= 0 ? *key : 0;
    if (key && *key < 0)
        if (const DiagObjRef* marked = GetMarkedObject(); marked && marked->kind == markedKind)
            choice.preselect = marked->index;
    choice.caption = std::move(caption);
    choice.prompt = prompt ? prompt : "";
    if (!ChooseFromList(choice) || choice.chosen.Count() < 1)
        return -1;
    const int i = choice.chosen.At(0);
    if (key)
        *key = i;
    return i;
}

Curve* PlotWindow::ChooseCurve(int* key, const char* prompt, const char* caption)
{
    Diagram* d = GetCurrentDiagram();
    if (!d || d->CurveCount() == 0)
        return nullptr;
    // The diagram's number follows the caption on a page of several.
    const std::string text = (caption ? caption : "Kurvenauswahl") + DiagramSuffix(*this);
    const int i = ChooseOneKey(ChoiceRows::Curves, DOK_Curve, key, prompt, text);
    return i >= 0 ? d->GetCurve(i) : nullptr;
}

Axis* PlotWindow::SelectAxis(int* index, const char* prompt, const char* caption)
{
    Diagram* d = GetCurrentDiagram();
    if (!d || d->CountAxes(false) == 0)
        return nullptr;
    const std::string text = caption ? caption : "Achsenauswahl" + DiagramSuffix(*this);
    const int i = ChooseOneKey(ChoiceRows::Axes, DOK_Axis, index, prompt, text);
    return i >= 0 ? d->GetAxis(i) : nullptr;
}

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

int PlotWindow::ListDiagrams(const std::function<void(const std::string& text, int32_t key)>& add,
                             int32_t firstKey) const
{
    constexpr size_t kRowSize = 99;
    const int n = diagrams.Count();
    for (int i = 0; i < n; ++i) {
        std::string row = "Diagramm " + std::to_string(i + 1);
        if (const Diagram* d = diagrams.GetDiagram(i)) {
            const std::string& name = !d->s.title.empty()           ? d->s.title
                                      : !d->s.caption.empty()       ? d->s.caption
                                      : d->s.legendShown != 0 ? d->s.legendTitle
                                                                    : std::string();
            if (!name.empty())
                row += " (" + name + ")";
        }
        add(FitStoredText(row, kRowSize), firstKey + i);
    }
    return n;
}
