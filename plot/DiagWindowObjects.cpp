// The marked object of a diagram window: finding and marking it, its name
// and text, the arrow keys, applying a drag or resize after the release,
// and deleting it.
#include <cmath>
#include <functional>

#include "diagram/Axis.h"
#include "diagram/DiagramHitTest.h"
#include "plot/DiagWindow.h"
#include "diagram/Diagram.h"

namespace {

constexpr const char* kMoveHint = "Verschieben: Fein mit Strg-, ausrichten mit Shift-Taste";

// The change lives on this stack frame, so its address is valid only during the call.
void Notify(DiagWindow& w, const DiagObjRef& ref)
{
    DiagChange change{DiagObjRef::GetKindCode(ref)};
    w.DiagramChanged(&change);
}

}  // namespace

// The pointer leads into the tracker and follows its later changes. Whoever resets the tracker or
// marks something else must copy the reference first.
DiagObjRef* DiagWindow::GetMarkedObject()
{
    return diagram_ && tracker_.IsMarked() ? &tracker_.ref : nullptr;
}

bool DiagWindow::GetMarkedName(std::string& out, int maxLength, int number)
{
    out.clear();
    if (const DiagObjRef* r = GetMarkedObject())
        diagram_->GetObjectName(*r, out, maxLength, number, &Page());
    return !out.empty();
}

std::string DiagWindow::GetMarkedText()
{
    const DiagObjRef* r = GetMarkedObject();
    if (!r)
        return {};
    Diagram& d = *diagram_;
    switch (r->kind) {
    case DOK_Frame:
    // A diagram without a title answers with its caption.
    case DOK_Box: return d.s.title.empty() ? d.s.caption : d.s.title;
    case DOK_Axis:
    case DOK_AxisText: {
        const Axis* a = d.GetAxis(r->index);
        return a ? a->text : std::string();
    }
    case DOK_Curve:
    case DOK_Polynomial: {
        const Curve* c = d.GetCurve(r->index);
        return c ? (r->kind == DOK_Curve ? c->legend.text : c->legend.polyText) : std::string();
    }
    default: return {};
    }
}

// Finds the object under a device point and, with bit 1 of flags, marks it as well. The result is
// that of the hit test, whether or not the marking succeeds.
int DiagWindow::HitObject(DevPoint p, DiagObjRef* out, int flags)
{
    if (!diagram_ || !out)
        return 0;
    double x = 0, y = 0;
    TrackerToPage(p, x, y);
    // A copy, so that the comparison below holds even if out refers to the tracker's own
    // reference.
    const DiagObjRef previous = tracker_.ref;
    const int result = DiagramHitTest(*diagram_, this).HitTest(x, y, out, &previous, flags);
    if (!(flags & 1) || out->kind == 0)
        return result;
    const bool equal = out->Compare(previous);
    if (tracker_.HasDC() && equal)
        return result;
    // The reference is still right but the tracker has no DC, so it is started again and the
    // outline rebuilt, without going through MarkObject.
    if (!tracker_.HasDC() && equal) {
        if (StartTracker())
            BuildMarking(true);
    } else {
        MarkObject(*out, true);
    }
    return result;
}

// Makes ref the marked object. Marking the same one again succeeds without drawing; another
// marking is ended before its reference is overwritten.
bool DiagWindow::MarkObject(const DiagObjRef& ref, bool draw)
{
    if (!diagram_)
        return false;
    if (tracker_.IsMarked()) {
        if (tracker_.ref.Compare(ref))
            return true;
        tracker_.End();
    }
    tracker_.ref = ref;
    DiagramHitTest(*diagram_, this).SetObjectHandles(tracker_.ref);
    if (Page().Mapping().MappingValid())
        tracker_.Begin(this);
    if (draw)
        return BuildMarking(true);
    // Without drawing, the outline is left to the next RedrawTracker, which builds it. True
    // therefore does not prove that the object has a rectangle.
    tracker_.flags = TF_Marked;
    return true;
}

bool DiagWindow::KeepMarkingOnClick()
{
    if (!diagram_)
        return false;
    const int kind = tracker_.ref.kind;
    if (kind != DOK_Box && kind != DOK_Axis && kind != DOK_Curve && kind != DOK_Polynomial)
        return false;
    if (Page().Mapping().MappingValid())
        tracker_.Begin(this);
    // The box gets its marking drawn too but still answers false.
    return BuildMarking(true) && kind != DOK_Box;
}

// Drops the marking if it fits: kindMask 0 fits any object and ignores the index, and index -1
// fits any object of the given kinds. With DOK_Curve and 2 only the marking of curve 2 goes.
bool DiagWindow::UnmarkIf(Diagram* d, int kindMask, int index)
{
    if (!d || d != diagram_ || !tracker_.IsMarked())
        return false;
    const DiagObjRef& r = tracker_.ref;
    if (kindMask != 0 && (!(r.kind & kindMask) || (index != -1 && index != r.index)))
        return false;
    tracker_.End();
    return true;
}

bool DiagWindow::OnKeyDown(int key, uint32_t keys)
{
    // The key counts as used even when there was nothing to end. The capture and the hint are
    // touched only if the tracker really ended something.
    if (key == 27) {
        if (tracker_.End()) {
            CaptureMouse(false);
            SetStatusHint(nullptr);
        }
        return true;
    }
    double dx = 0, dy = 0;
    switch (key) {
    case 37: dx = -0.025; break;
    case 39: dx = 0.025; break;
    case 38: dy = 0.025; break;
    case 40: dy = -0.025; break;
    default: return false;
    }
    // Arrow keys are consumed without a marking as well.
    DiagObjRef* r = GetMarkedObject();
    if (!r)
        return true;
    // Ctrl makes the step ten times finer, 0.0025 instead of 0.025.
    if (keys & TK_Control)
        dx /= 10, dy /= 10;
    // For these handles the two directions change places, so the horizontal keys supply dy: key 39
    // then gives dx 0 and dy 0.025.
    if (tracker_.HasRecedingAxis() && (r->handles & 7) == 6)
        std::swap(dx, dy);
    double sx = 0, sy = 0;
    // Steps of 0 mean no alignment. Here Shift turns it on, whereas in ApplyMove it is on unless
    // Ctrl is held.
    if (keys & TK_Shift)
        sx = Page().GetMetric(4) * 0.001, sy = Page().GetMetric(5) * 0.001;
    if (DiagramObjEdit(*diagram_, this).MoveObject(*r, dx, dy, sx, sy))
        Notify(*this, *r);
    if (tracker_.HasDC()) {
        PostStatusText(1, kMoveHint);
        statusShown_ = true;
    }
    return true;
}

// Applies a finished move. The lambda may capture locals by reference because ApplyDrag calls it
// before returning.
bool DiagWindow::ApplyMove(uint32_t keys)
{
    const DeviceMapping& map = Page().Mapping();
    double sx = 0, sy = 0;
    if (!(keys & TK_Control))
        sx = Page().GetMetric(4) * 0.001, sy = Page().GetMetric(5) * 0.001;
    return ApplyDrag([&](Diagram& d, const DiagObjRef& r, double dx, double dy) {
        const DiagTracker& t = tracker_;
        if (t.HasRecedingAxis() && (r.handles & DOH_MoveDepth)) {
            // The part along the receding axis goes into its own direction.
            const double delta = t.depthCurrent - t.depthStart;
            const double cosA = d.Projection().cosA, sinA = d.Projection().sinA;
            // The depth share leaves dx and enters dy at its full length. A drag of 50 pixels to
            // the right with delta 30, scale 100 and cosA 0.6 gives dx 0.2 and dy 0.5.
            if (r.handles & DOH_MoveX) {
                dx = (t.current.x - t.start.x - delta) / map.ScaleX();
                dy = (t.start.y - t.current.y) / map.ScaleY() + delta / cosA / map.ScaleX();
            } else {
                // An object that cannot move in x uses dx for the vertical travel and dy for the
                // depth, which is derived from sinA and the page's aspect.
                dx = (t.start.y + delta - t.current.y) / map.ScaleY();
                dy = -(delta / sinA * AspectOnPage(&Page(), d.s.pageAspect)) / map.ScaleX();
            }
        }
        return DiagramObjEdit(d, this).MoveObject(r, dx, dy, sx, sy);
    });
}

bool DiagWindow::ApplyResize(uint32_t keys)
{
    // The edges were fixed when the press hit a handle; Ctrl is read at the release and adds
    // 0x100.
    const uint32_t edges = tracker_.handleMask | ((keys & TK_Control) ? 0x100u : 0u);
    return ApplyDrag([&](Diagram& d, const DiagObjRef& r, double dx, double dy) {
        return DiagramObjEdit(d, this).ResizeObject(r, edges, dx, dy);
    });
}

// The common frame of move and resize: page distances, undo copy, notice and the return to the
// plain marked state. The result tells whether the diagram changed.
bool DiagWindow::ApplyDrag(const std::function<bool(Diagram&, const DiagObjRef&, double, double)>& apply)
{
    DiagObjRef* r = GetMarkedObject();
    if (!r)
        return false;
    Diagram& d = *diagram_;
    const DiagTracker& t = tracker_;
    bool changed = false;
    if (!d.LayoutDirty()) {
        // Must come before apply, or the copy would already hold the changed diagram.
        d.RenewUndoCopy();
        changed = apply(d, *r, (t.current.x - t.start.x) / Page().Mapping().ScaleX(), (t.start.y - t.current.y) / Page().Mapping().ScaleY());
        if (changed)
            Notify(*this, *r);
    }
    // Ends the drag mode even if nothing was applied; otherwise a repaint would go on drawing the
    // drag.
    tracker_.flags = TF_Marked;
    // Nothing changed: the marking stands where it was.
    if (!changed)
        tracker_.DrawMarking();
    return changed;
}

bool DiagWindow::DeleteMarkedObject()
{
    DiagObjRef* r = GetMarkedObject();
    if (!r)
        return false;
    // The notice still needs the reference after the object is gone, so it must not depend on the
    // tracker.
    const DiagObjRef ref = *r;
    if (!DiagramObjEdit(*diagram_, this).DeleteObject(ref))
        return false;
    Notify(*this, ref);
    // The box keeps its marking (its curves went); the repaint that the
    // change asks for erases the other outlines.
    if (ref.kind != DOK_Box)
        tracker_.Reset();
    return true;
}

// Only asks; the caller deletes. Objects without a word of their own, such as axes, get the
// general one.
bool DiagWindow::AskDeleteMarked()
{
    const DiagObjRef* r = GetMarkedObject();
    if (!r)
        return false;
    const char* what = "Markiertes Objekt";
    if (r->kind == DOK_Frame || r->kind == DOK_Box)
        what = "Markiertes Diagramm";
    else if (r->kind == DOK_Curve)
        what = "Markierten Datensatz";
    else if (r->kind == DOK_Polynomial)
        what = "Markiertes Polynom";
    return AskYesNo(std::string(what) + " löschen?", GetTitle());
}
