// The colour references of a diagram's curves: whether a curve shows one,
// the bar's rectangle on the page, its scale axis and the whole reference
// (axis, colour fields, frame) drawn through the diagram's surface. It
// holds the diagram for the length of a call.
#pragma once

#include "diagram/DiagRect.h"

class Curve;
class Diagram;

class ColorRefPainter {
public:
    explicit ColorRefPainter(Diagram& d) : d_(d) {}

    // The curve is shown and has a colour reference (a colour scale in use).
    bool ColorRefShown(const Curve& curve) const;
    // The bar of the curve's colour reference on the page; false (empty)
    // when it is not shown.
    bool GetColorRefRect(const Curve& curve, DiagRect& out) const;
    // The scale axis of the colour reference; whether the curve shows one.
    bool DrawColorRef(Curve& curve);
    // The whole colour reference: the scale axis, the fields, the frame.
    void DrawColorRefBar(Curve& curve);
    // Every curve's scale axis, for the measuring run.
    void LayoutColorRefs();

private:
    Diagram& d_;
};
