// The objects of a diagram under the mouse, found on the model and the
// geometry its last drawing left (DiagramHitTest), and the edits the mouse
// makes to them (DiagramObjEdit). Neither holds more than the two for the
// length of a call: a window builds one where it asks.
#pragma once

#include <cstdint>

#include "diagram/DiagObjRef.h"
#include "diagram/DiagRect.h"
#include "diagram/Diagram.h"
#include "diagram/DiagramDrawing.h"

class DiagramHitTest {
public:
    DiagramHitTest(Diagram& d, const DiagramDrawing& drawing) : d_(d), drawing_(drawing) {}
    // On the diagram's own last drawing.
    explicit DiagramHitTest(Diagram& d) : DiagramHitTest(d, d.LastDrawing()) {}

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
    Diagram& d_;
    const DiagramDrawing& drawing_;
};

class DiagramObjEdit {
public:
    DiagramObjEdit(Diagram& d, DiagramDrawing& drawing) : d_(d), drawing_(drawing) {}
    // On the diagram's own last drawing.
    explicit DiagramObjEdit(Diagram& d) : DiagramObjEdit(d, d.LastDrawing()) {}

    bool MoveObject(const DiagObjRef& ref, double dx, double dy, double snapX, double snapY);
    // edges: 0x04 left, 0x08 bottom, 0x02 top, 0x100 the receding axis.
    bool ResizeObject(const DiagObjRef& ref, uint32_t edges, double dx, double dy);
    bool DeleteObject(const DiagObjRef& ref);
    // The page point (x, y and z in 3D) becomes the values of the curve's
    // axes; digits (may be null) the significant digits of each.
    bool RelativeToAxisValues(int curve, double* point, bool displayUnits, int* digits);

private:
    Diagram& d_;
    DiagramDrawing& drawing_;
};
