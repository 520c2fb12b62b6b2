// What the last drawing of a diagram covered, as the mouse finds its parts
// again: the extent drawn, the parts beside the box, the title, caption and
// legend rectangles and the legend's size in lines.
#pragma once

#include "diagram/DiagRect.h"

struct DiagramDrawing {
    DiagRect extent;              // the whole drawing (page units)
    DiagRect extentA, extentB;    // the axis parts beside and below the box
    DiagRect titleRect, captionRect;
    DiagRect legendRect;
    bool legendValid = false;     // legendRect holds the measured legend
    double legendLines = 0;       // legend lines, title included
    double legendWidest = 0;      // the widest legend text (page units)
};
