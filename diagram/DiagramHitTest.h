// The objects of a diagram under the mouse, found on the model and the
// geometry its last drawing left (DiagramHitTest), and the edits the mouse
// makes to them (DiagramObjEdit). Neither holds more than the two and the
// window the diagram is shown on (its page's metrics, palette and aspect;
// null: none) for the length of a call: a window builds one where it asks.
#pragma once

#include <cstdint>

#include "diagram/DiagObjRef.h"
#include "diagram/DiagRect.h"
#include "diagram/Diagram.h"
#include "diagram/DiagramDrawing.h"
#include "diagram/DiagramOwner.h"

class DiagramHitTest {
public:
    DiagramHitTest(Diagram& d, const DiagramDrawing& drawing, DiagramOwner* window)
        : d_(d), drawing_(drawing), window_(window)
    {
    }
    // On the diagram's own last drawing.
    DiagramHitTest(Diagram& d, DiagramOwner* window) : DiagramHitTest(d, d.LastDrawing(), window) {}

    // The mask of the kinds found at the page point; ref (may be null) gets
    // the object, stepping on from previous (flags 1: start at it, 2: only
    // its kind).
    int HitTest(double x, double y, DiagObjRef* ref, const DiagObjRef* previous, int flags);
    // Mode bits 0x1 data, 0x2 polynomial, 0x4 beside the box (projection
    // planes), 0x8 points and bars only; result 0, 1 point, 2 bar, 4 line,
    // 8 polynomial, 16 projection plane.
    int HitTestCurve(int index, int mode, double x, double y, CurveHitPoint* selection);
    bool IsInBox(double x, double y) const;
    bool IsInExtent(double x, double y) const;
    bool GetObjectRect(const DiagObjRef& ref, DiagRect& out);
    // The handles the marking of the object shows.
    void SetObjectHandles(DiagObjRef& ref) const;
    bool SetObjectRef(DiagObjRef* ref, int kind, int index, int sub) const;

private:
    const PageMapping* Page() const { return window_ ? &window_->OwnerPage() : nullptr; }

    Diagram& d_;
    const DiagramDrawing& drawing_;
    DiagramOwner* window_;
};

class DiagramObjEdit {
public:
    DiagramObjEdit(Diagram& d, DiagramDrawing& drawing, DiagramOwner* window)
        : d_(d), drawing_(drawing), window_(window)
    {
    }
    // On the diagram's own last drawing.
    DiagramObjEdit(Diagram& d, DiagramOwner* window) : DiagramObjEdit(d, d.LastDrawing(), window) {}

    bool MoveObject(const DiagObjRef& ref, double dx, double dy, double snapX, double snapY);
    // edges: 0x04 left, 0x08 bottom, 0x02 top, 0x100 the receding axis.
    bool ResizeObject(const DiagObjRef& ref, uint32_t edges, double dx, double dy);
    bool DeleteObject(const DiagObjRef& ref);
    // The page point (x, y and z in 3D) becomes the values of the curve's
    // axes; digits (may be null) the significant digits of each.
    bool RelativeToAxisValues(int curve, double* point, bool displayUnits, int* digits);

private:
    const PageMapping* Page() const { return window_ ? &window_->OwnerPage() : nullptr; }

    Diagram& d_;
    DiagramDrawing& drawing_;
    DiagramOwner* window_;
};
