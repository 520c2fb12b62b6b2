// The preview of a data set in the diagram control of a dialog: a diagram
// of the type the set's arrays call for, laid out to fill the control, with
// the set's curves and a legend in the top right corner of the page.
#pragma once

class CurveLayoutX;
class Diagram;
class DiagControlCore;
class d2DSet;

// Adds the preview of the set to the control and returns it (the control
// owns it); null when the set has nothing to show.
Diagram* MakePreviewDiagram(DiagControlCore& control, d2DSet& set, const CurveLayoutX* style, const char* title);
