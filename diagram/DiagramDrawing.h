// What the last drawing of a diagram covered, as the mouse finds its parts
// again: the extent drawn, the parts beside the box, the title, caption and
// legend rectangles and the legend's size in lines, and the metrics of the
// font on the page it was drawn on.
#pragma once

#include <array>
#include <cstddef>
#include <vector>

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

// Where an axis went: its line with ticks and labels, and its text.
struct DrawnAxis {
    DiagRect line, text;
};

// Where the three free texts of a curve went.
struct DrawnCurveTexts {
    DiagRect texts[3];
};

struct DiagramDrawing {
    // The axis slots (group x 3 + direction) of the 15 groups a diagram holds.
    static constexpr int kAxisSlots = 45;
    DiagRect extent;              // the whole drawing (page units)
    DiagRect extentA, extentB;    // the axis parts beside and below the box
    DiagRect titleRect, captionRect;
    DiagRect legendRect;
    bool legendValid = false;     // legendRect holds the measured legend
    double legendLines = 0;       // legend lines, title included
    double legendWidest = 0;      // the widest legend text (page units)
    DiagTextMetrics metrics;      // the font's on the page drawn on
    std::array<DrawnAxis, kAxisSlots> axes{};   // by axis index
    std::vector<DrawnCurveTexts> curveTexts;   // by curve index

    // The rectangles of axis index (empty ones outside the slots).
    const DrawnAxis& Axis(int index) const
    {
        static const DrawnAxis kNone;
        return index >= 0 && index < kAxisSlots ? axes[static_cast<std::size_t>(index)] : kNone;
    }
    // Free text t (0-2) of curve index; empty when that was not drawn.
    DiagRect CurveText(int index, int t) const
    {
        if (index < 0 || static_cast<std::size_t>(index) >= curveTexts.size() || t < 0 || t > 2)
            return {};
        return curveTexts[static_cast<std::size_t>(index)].texts[t];
    }
};
