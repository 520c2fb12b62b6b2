// The legend dialog's arithmetic: where the legend will sit for the values
// being typed (the preview rectangle, as fractions of the box or the page,
// y up) and which curve and edit a start request of the dialog chooses.
#pragma once

#include <cstdint>

class Diagram;

// The typed state the preview is computed from; the rest comes from the
// diagram's last measuring (see LegendPreviewInputFor).
struct LegendPreviewInput {
    double digitWidth = 0;     // width of "0" in the diagram font; 0: never drawn
    double lineAdvance = 0;    // Diagram::LineAdvance
    double fontSize = 100;     // %
    double symbolWidth = 6;    // in digit widths
    double x = 0, y = 0;
    bool toLeft = false, upwards = false, freePosition = false;
    double measuredLines = 0;   // > 0 when the last drawing measured the legend
    double measuredWidth = 0;   // the widest measured text
    int32_t curveCount = 0;
    double boxWidth = 1, effectiveHeight = 1;
};

struct LegendPreviewRect {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool anchoredLeft = false, anchoredUp = false;
};

// False when the diagram has no text metrics yet (the dialog retries later).
bool ComputeLegendPreview(const LegendPreviewInput& in, LegendPreviewRect& out);

// The input from the diagram's settings, metrics and last legend measuring,
// with the values typed into the dialog.
LegendPreviewInput LegendPreviewInputFor(const Diagram& d, double fontSize, double symbolWidth, double x, double y,
                                         bool toLeft, bool upwards, bool freePosition);

// The curve (0-based, may be beyond the curves) and the edit to focus that
// a start request selects: >= 0 a legend line (title, a curve's entry or a
// polynomial's entry), -1 .. -9 the first curve, <= -10 curve -request - 10.
enum LegendFocus : int {
    LF_None = 0,
    LF_Title = 2421,
    LF_Entry = 2403,
    LF_Polynomial = 2413,
};
struct LegendStart {
    int32_t curve = 0;
    LegendFocus focus = LF_None;
};
LegendStart ResolveLegendStart(Diagram& d, int request);

// The label of the entry edit: "&Eintrag zu Kurve %d:" with the 1-based
// curve number when the dialog chooses among a page's diagrams, else
// "&Datensatzkommentar:".
const char* LegendEntryLabelFormat(bool withDiagramChooser);
