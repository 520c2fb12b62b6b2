// The plot window's release handling on the Qt-free window: selecting a
// diagram by a click, rescaling an axis group by a rectangle, and the undo
// step of a move or resize.
#include "plot/PlotMouse.h"
#include "diagram/DiagramHitTest.h"

#include <algorithm>
#include <cctype>

#include "diagram/Axis.h"
#include "diagram/Diagram.h"
#include "plot/PlotWindow.h"

int PlotZoomGroup(const Diagram& d, uint32_t keys)
{
    const int groups = d.Groups().Count();
    // No key gives 1, Ctrl 2, Shift 3 and both 4; with two groups Shift also gives 2.
    int g = 1 + ((keys & TK_Control) ? 1 : 0) + ((keys & TK_Shift) ? 2 : 0);
    g = std::min(g, groups);
    if (groups > 1) {
        uint32_t mask = 0;
        for (const Curve* c = d.FirstCurve(); c; c = c->next)
            mask |= static_cast<uint16_t>(c->form.groupMask);
        // Bits of groups the diagram does not have are dropped: three groups leave the mask 7.
        // Shifting a 32-bit value by 32 is undefined, hence the separate case.
        mask &= (groups >= 32 ? ~0u : (1u << groups) - 1);
        int named = 0, first = -1;
        for (int k = 0; k < groups; ++k)
            if (mask & (1u << k)) {
                ++named;
                if (first < 0)
                    first = k;
            }
        // The keys count from the one group in use. If only the third of three groups is used, no
        // key gives 1 + 2 = 3, while Ctrl gives 4, which the range check of ZoomAxisGroup turns
        // away. Curves naming no group leave g as the keys set it.
        if (named == 1)
            g += first;
        else if (named >= 2)
            return -1;
    }
    return g;
}

bool ZoomAxesToBand(DiagWindow& w, Diagram& d, int g)
{
    // This also catches 0, the answer of a cancelled group question.
    if (g <= 0 || g > d.Groups().Count())
        return false;
    bool changed = false;
    for (int dir = d.Type() == DT_3D ? 2 : 1; dir >= 0; --dir) {
        double range[2];
        // Axes are numbered in threes per group: Y (dir 1) of group 2 is 3 * 1 + 1 = 4. A
        // direction for which the band yields no axis is passed over.
        if (Axis* a = w.SelectionToAxisRange(3 * (g - 1) + dir, range)) {
            a->FitRange(range[0], range[1], true);
            changed = true;
        }
    }
    if (changed)
        d.SyncLinkedAxes();
    return changed;
}

bool ZoomAxisGroup(PlotWindow& w, Diagram& d, int g)
{
    if (g <= 0 || g > d.Groups().Count())
        return false;
    // The undo step has to hold the old limits, so it is recorded before the fit changes them.
    w.RecordUndo();
    if (!ZoomAxesToBand(w, d, g))
        return false;
    DiagChange c{DC_AxisSettings | DC_UserLimits};
    w.DiagramChanged(&c);
    return true;
}

int PlotMouseUp(PlotWindow& w, uint32_t keys, const AskGroup& ask)
{
    DiagTracker& t = w.Tracker();
    // The state is read once at the start and returned unchanged, whatever the handling below does
    // to the tracker.
    const int state = t.GetState(2, 2);
    Diagram* d = w.CurrentDiagram();
    double x = 0, y = 0;
    w.TrackerToPage(t.current, x, y);
    switch (state) {
    case 1: {
        if (w.KeepMarkingOnClick() || !d)
            break;
        const int current = w.diagrams.GetCurrentIndex();
        for (int i = 0; i < w.diagrams.Count(); ++i) {
            Diagram* other = w.diagrams.GetDiagram(i);
            // The current diagram is skipped, so a click where it overlaps another selects the
            // other one. Among several hits the lowest index wins, which is also the one the page
            // draws on top.
            if (i == current || !other || !DiagramHitTest(*other, &w).IsInExtent(x, y))
                continue;
            if (w.SelectDiagram(i, false)) {
                DiagObjRef whole;
                whole.Set(DOK_Frame, 0, 0);
                w.MarkObject(whole, true);
            }
            // The search ends at the first hit even if the window refused to select it.
            break;
        }
        break;
    }
    case 2: {
        if (!d)
            break;
        // The current diagram has precedence; only when the band does not fit it are the others
        // tried in index order.
        if (!w.SelectionInBox(d)) {
            int found = -1;
            for (int i = 0; i < w.diagrams.Count() && found < 0; ++i)
                if (w.SelectionInBox(w.diagrams.GetDiagram(i)))
                    found = i;
            if (found < 0 || !w.SelectDiagram(found, true))
                break;
            // The selection has changed the current diagram, so the old pointer would zoom the
            // wrong one.
            d = w.CurrentDiagram();
        }
        int g = PlotZoomGroup(*d, keys);
        // Several groups in use need a choice. Without a question function the group becomes 0,
        // and ZoomAxisGroup does nothing.
        if (g < 0)
            g = ask ? ask(d->Groups().Count()) : 0;
        ZoomAxisGroup(w, *d, g);
        break;
    }
    case 5:
    case 6:
        // A drag that was not applied leaves no undo step.
        if (d && (state == 5 ? w.ApplyMove(keys) : w.ApplyResize(keys)))
            w.RecordUndo();
        break;
    default: break;
    }
    return state;
}

bool PlotDeleteMarked(PlotWindow& w, bool ask)
{
    const DiagObjRef* r = w.GetMarkedObject();
    if (!r)
        return false;
    // A copy, because the reference is still needed for the change notice after the diagram is
    // deleted, when the window's marking may no longer exist.
    const DiagObjRef ref = *r;
    const bool diagram = ref.kind == DOK_Frame || ref.kind == DOK_Box;
    if (!diagram && ref.kind != DOK_Curve) {
        w.RecordUndo();
        return w.DeleteMarkedObject();
    }
    if (ask && !w.AskDeleteMarked())
        return false;
    // Index -1 stands for the editors of all curves of the diagram, otherwise only the marked
    // curve's are closed. A refusal stops the deletion before anything has changed.
    if (!w.CloseCurveEditorsAsked(w.diagrams.GetCurrentIndex(), diagram ? -1 : ref.index))
        return false;
    if (!diagram) {
        w.RecordUndo();
        return w.DeleteMarkedObject();
    }
    w.Tracker().End();
    w.Tracker().End();
    w.DeleteDiagram(w.diagrams.GetCurrentIndex(), true);
    w.UpdateCaption(nullptr);
    // The notice is built from the copied reference, not from the window's marking.
    DiagChange c{DiagObjRef::GetKindCode(ref)};
    w.DiagramChanged(&c);
    w.Tracker().Reset();
    return true;
}

namespace {

PlotDialogLauncher* g_launcher = nullptr;

}  // namespace

PlotDialogLauncher* SetPlotDialogLauncher(PlotDialogLauncher* launcher)
{
    // The previous launcher is handed back so that a caller can put it back later; the pointer is
    // only stored and never deleted here.
    PlotDialogLauncher* previous = g_launcher;
    g_launcher = launcher;
    return previous;
}

bool PlotDialogFor(const DiagObjRef& ref, PlotDialogRequest& out)
{
    // The first kind bit that matches, in the order of the dialogs.
    const int k = ref.kind;
    if (k & DOK_Legend)
        out = {POD_Legend, ref.index, 0};
    else if (k & (DOK_Title | DOK_Caption))
        out = {POD_Labels, 0, (k & DOK_Title) ? DOK_Title : DOK_Caption};
    else if (k & DOK_AxisText)
        out = {POD_Axis, ref.index, 1};
    else if (k & DOK_Axis)
        out = {POD_Axis, ref.index, 0};
    else if (k & DOK_CurveText)
        out = {POD_FreeTexts, ref.index, ref.sub};
    else if (k & DOK_ColorRef)
        out = {POD_Curve, ref.index, 32};
    else if (k & DOK_Curve)
        out = {POD_Curve, ref.index, ref.sub};
    else if (k & DOK_Polynomial)
        out = {POD_Polynom, ref.index, 0};
    else if (k & (DOK_Frame | DOK_Box))
        out = {POD_Layout, 0, 0};
    else
        return false;
    return true;
}

bool OpenObjectDialog(PlotWindow& w, const DiagObjRef& ref)
{
    PlotDialogRequest r;
    // out is filled before the launcher is checked, and a missing launcher simply gives false.
    return PlotDialogFor(ref, r) && g_launcher && g_launcher->Open(w, r);
}

bool PlotDescriptionDialogFor(const DiagObjRef& ref, const Diagram& d, PlotDialogRequest& out)
{
    // Unlike PlotDialogFor this compares the whole kind, so a combination of bits falls to the
    // default.
    switch (ref.kind) {
    case DOK_Frame:
    case DOK_Box: out = {POD_Labels, 0, d.s.title.empty() ? DOK_Caption : DOK_Title}; return true;
    case DOK_Axis:
    case DOK_AxisText: out = {POD_Axis, ref.index, 1}; return true;
    // The legend dialog's code of a curve's own entry.
    case DOK_Curve:
    // Curve index 0 becomes -10 and index 3 becomes -13, which keeps these codes apart from entry
    // numbers from 0 up.
    case DOK_Polynomial: out = {POD_Legend, -ref.index - 10, 0}; return true;
    default: return false;
    }
}

bool OpenDescriptionDialog(PlotWindow& w)
{
    const DiagObjRef* ref = w.GetMarkedObject();
    const Diagram* d = w.CurrentDiagram();
    PlotDialogRequest r;
    return ref && d && PlotDescriptionDialogFor(*ref, *d, r) && g_launcher && g_launcher->Open(w, r);
}

namespace {

// The position after "Plot " and its digits, or npos when the name does not
// begin with "Plot " and a digit.
size_t AfterPlotNumber(const std::string& name)
{
    // The size check guards name[5]. The cast is needed because isdigit is undefined for negative
    // char values, as in names with umlauts.
    if (name.compare(0, 5, "Plot ") != 0 || name.size() < 6 || !std::isdigit(static_cast<unsigned char>(name[5])))
        return std::string::npos;
    size_t p = 5;
    while (p < name.size() && std::isdigit(static_cast<unsigned char>(name[p])))
        ++p;
    // For "Plot 7: Messung" this is 6, the position of the colon.
    return p;
}

}  // namespace

std::string PastedPageName(const std::string& remembered, const std::string& pasted)
{
    const size_t tail = AfterPlotNumber(pasted);
    if (tail == std::string::npos)
        return pasted.substr(0, 80);
    std::string rest = pasted.substr(tail);
    std::string out;
    if (remembered.compare(0, 5, "Plot ") == 0) {
        // "Plot 4: Alt" is cut after its number, and with the rest ": Messung" becomes "Plot 4:
        // Messung".
        size_t p = 5;
        while (p < remembered.size() && std::isdigit(static_cast<unsigned char>(remembered[p])))
            ++p;
        out = remembered.substr(0, p) + rest;
    } else {
        // Colons go first, then blanks: ": Messung" becomes " Messung" and then "Messung". A rest
        // of nothing but these gives an empty name.
        const size_t colon = rest.find_first_not_of(':');
        rest = colon == std::string::npos ? std::string() : rest.substr(colon);
        const size_t blank = rest.find_first_not_of(' ');
        out = blank == std::string::npos ? std::string() : rest.substr(blank);
    }
    if (out.size() > 80) {
        // The cut must not split a UTF-8 character. Bytes of the form 10xxxxxx continue one, so n
        // moves back to its first byte: a two-byte character at 79 and 80 gives n = 79 and is
        // dropped whole.
        size_t n = 80;
        while (n > 0 && (static_cast<unsigned char>(out[n]) & 0xC0) == 0x80)
            --n;
        out.resize(n);
    }
    return out;
}
