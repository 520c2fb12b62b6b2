// Where and how a rich text is drawn: anchor point (relative to the box or
// on the page), colour, anchor and vertical-alignment flags, angle, size and
// line spacing; and the tables the drawing reads them by.
#pragma once

#include <cstdint>

class Diagram;
class PageMapping;

enum TextAnchorFlags : int32_t {
    TA_Centred = 0x1,
    TA_End = 0x2,              // without TA_Centred: each line ends at the anchor
    TA_StackSteep = 0x4,       // steep texts stack their lines side by side
    TA_StackFlat = 0x8,        // flat texts stack their lines vertically
    TA_AlignShift = 4,         // bits 4-6: vertical alignment
    TA_AlignMask = 0x70,
};

struct TextPlacement {
    double x = 0, y = 0;
    int32_t pageCoordinates = 0;
    int32_t color = 0;         // -1 keeps the drawing colour, -5 draws nothing
    int32_t flags = 0;
    double angle = 0;          // radians, counter-clockwise
    double size = 1;
    double lineSpacing = 1;

    void Init() { *this = TextPlacement(); }
    // Init, then the diagram's label colour and line-spacing factor.
    void InitFor(const Diagram& diagram);
    void SetRelative(double rx, double ry) { x = rx, y = ry, pageCoordinates = 0; }
    void SetPage(double px, double py) { x = px, y = py, pageCoordinates = 1; }
    // The colour of a palette number on the page (none without a page).
    void SetColorIndex(const PageMapping* page, int number);
    void SetAngleDeg(double degrees);
    void Shift(double dx, double dy) { x += dx, y += dy; }
    // A relative anchor becomes a page point once.
    void ToPage(const Diagram& diagram);
    // The position code of data labels: bits 0-1 anchor, bits 5-7 alignment.
    void SetLabelPosition(int code);
    int VerticalAlignment() const { return (flags & TA_AlignMask) >> TA_AlignShift; }
};

// Where the anchor lies for vertical alignment v (0..7), in line heights
// above the first baseline (negative: below); alignments 4 to 6 count from
// the last baseline as well (see LastLineWeight).
double AlignmentOffset(int v);
// 1 when alignment v puts the last baseline at the anchor, 0.5 for 6, else 0.
double LastLineWeight(int v);
