// Legend position preview and start requests of the legend dialog.
#include "diagram/LegendPreview.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "diagram/Diagram.h"

// Predicts the legend rectangle for values still being typed, and maps a start request to a curve
// and an edit. LegendPreviewInputFor joins the typed values with the diagram's metrics and last
// measured legend, and ComputeLegendPreview repeats the sizing of the drawn legend on them.
// Without a measured legend it estimates the size from the curve count.
bool ComputeLegendPreview(const LegendPreviewInput& in, LegendPreviewRect& out)
{
    if (in.digitWidth <= 0 || in.lineAdvance <= 0)
        return false;
    const double cw = in.digitWidth, f = in.fontSize / 100, n = in.symbolWidth;
    double lines, w0;
    if (in.measuredLines > 0) {
        lines = in.measuredLines;
        w0 = in.measuredWidth;
    } else {
        // Estimate for a legend not yet measured: one line per curve plus one, with text 15 digits
        // wide.
        lines = in.curveCount + 1.0;
        w0 = 15 * cw * f;
    }
    // Must match LegendSampleWidth, or the preview differs from the drawing. A symbol width of 6
    // gives 7.25, with the gap 8 digit widths.
    const double sample = n == 0 ? 0.75 : n + 1.25;
    double width = w0 + (sample + 0.75) * cw * f;
    double height = in.lineAdvance * (lines + 0.5) * f;
    if (!in.freePosition) {
        // Sizes so far are page fractions; a position tied to the box needs them as fractions of
        // the box.
        width /= in.boxWidth;
        height /= in.effectiveHeight;
    }
    out.x0 = out.x1 = in.x;
    if (in.toLeft)
        out.x0 = in.x - width;
    else
        out.x1 = in.x + width;
    out.y0 = out.y1 = in.y;
    if (in.upwards)
        out.y1 = in.y + height;
    else
        out.y0 = in.y - height;
    out.anchoredLeft = in.toLeft;
    out.anchoredUp = in.upwards;
    return true;
}

LegendPreviewInput LegendPreviewInputFor(const Diagram& d, double fontSize, double symbolWidth, double x, double y,
                                         bool toLeft, bool upwards, bool freePosition)
{
    LegendPreviewInput in;
    in.digitWidth = d.metrics.digitWidth;
    in.lineAdvance = LineAdvance(d);
    in.fontSize = fontSize;
    in.symbolWidth = symbolWidth;
    in.x = x, in.y = y;
    in.toLeft = toLeft, in.upwards = upwards, in.freePosition = freePosition;
    in.curveCount = d.CurveCount();
    in.boxWidth = d.s.boxWidth;
    in.effectiveHeight = d.Type() == DT_Contour ? 2 * d.s.spaceLength : d.s.boxHeight;
    const DiagramDrawing& drawn = d.LastDrawing();
    if (d.s.legendShown > 0 && drawn.legendLines > 0) {
        // The last drawing measured the lines and the widest entry text.
        in.measuredLines = drawn.legendLines;
        in.measuredWidth = drawn.legendWidest;
    }
    return in;
}

LegendStart ResolveLegendStart(Diagram& d, int request)
{
    LegendStart st;
    if (request >= 0) {
        const int entry = LegendEntryAtLine(d, request);
        if (entry == 0) {
            st.curve = 0;
            st.focus = LF_Title;
        } else if (entry > 0) {
            // Entry ids are 1-based and negative for polynomials: 3 and -3 both select curve 2,
            // with different edits.
            st.curve = entry - 1;
            st.focus = LF_Entry;
        } else {
            st.curve = -entry - 1;
            st.focus = LF_Polynomial;
        }
        return st;
    }
    // In 64 bits: the most negative request must not overflow.
    st.curve = request > -10 ? 0 : static_cast<int32_t>(std::min<int64_t>(-int64_t{request} - 10, INT32_MAX));
    // Only -1 focuses the entry edit. A request of -12 selects curve 2 and leaves the focus open.
    st.focus = request == -1 ? LF_Entry : LF_None;
    return st;
}

const char* LegendEntryLabelFormat(bool withDiagramChooser)
{
    return withDiagramChooser ? "&Eintrag zu Kurve %d:" : "&Datensatzkommentar:";
}
