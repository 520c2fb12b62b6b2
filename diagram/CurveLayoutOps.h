// Curve layouts taken from a curve: the display settings a data set keeps
// for the curves made from it.
#pragma once

#include "data/CurveLayoutX.h"

class Curve;

// The curve's display settings into layout; the layout mark and the
// reserved bytes stay as they are.
void LayoutFromCurve(CurveLayout& layout, const Curve& curve);
// For a layout without a data-label block: LayoutFromCurve, then a copy of
// the curve's data-label block when it has one.
void InitLayoutFromCurve(CurveLayoutX& layout, const Curve& curve);
