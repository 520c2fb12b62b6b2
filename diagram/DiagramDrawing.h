// What the last drawing of a diagram covered, as the mouse finds its parts
// again: the extent drawn, the parts beside the box, the title, caption and
// legend rectangles and the legend's size in lines, and the metrics of the
// font on the page it was drawn on.
#pragma once

#include "diagram/DiagRect.h"

// The metrics of the diagram font on a page (page units): a drawing
// measures them on its page, and the model keeps those of the page it was
// last prepared for, which its length conversions use.
struct DiagTextMetrics {
    double characterHeight = 0;
    double lineHeight = 0;
    double digitWidth = 0;
    double descent = 0;
    double internalLeading = 0;
};

struct DiagramDrawing {
    DiagRect extent;              // the whole drawing (page units)
    DiagRect extentA, extentB;    // the axis parts beside and below the box
    DiagRect titleRect, captionRect;
    DiagRect legendRect;
    bool legendValid = false;     // legendRect holds the measured legend
    double legendLines = 0;       // legend lines, title included
    double legendWidest = 0;      // the widest legend text (page units)
    DiagTextMetrics metrics;      // the font's on the page drawn on
};
