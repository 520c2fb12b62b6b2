// The colour references of a diagram's curves: whether a curve shows one,
// the bar's rectangle on the page, its scale axis and the whole reference
// (axis, colour fields, frame) drawn through the diagram's surface. It
// holds the diagram for the length of a call.
#pragma once

#include "diagram/DiagRect.h"

class Curve;
class Diagram;
class DiagramPainter;

class ColorRefPainter {
public:
    explicit ColorRefPainter(DiagramPainter& painter);

    // The curve is shown and has a colour reference (a colour scale in use).
    static bool ColorRefShown(const Diagram& d, const Curve& curve);
    // The bar of the curve's colour reference on the page; false (empty)
    // when it is not shown.
    static bool GetColorRefRect(const Diagram& d, const Curve& curve, DiagRect& out);
    // The scale axis of the colour reference; whether the curve shows one.
    bool DrawColorRef(const Curve& curve);
    // The whole colour reference: the scale axis, the fields, the frame.
    void DrawColorRefBar(const Curve& curve);
    // Every curve's scale axis, for the measuring run.
    void LayoutColorRefs();

private:
    DiagramPainter& p_;
    const Diagram& d_;
};
