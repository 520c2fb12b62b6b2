// Text placements: initialisation for a diagram, setters, the conversion of
// relative anchors to the page, and the vertical-alignment table.
#include "diagram/TextPlacement.h"

#include <cmath>
#include <numbers>

#include "diagram/Diagram.h"
#include "diagram/PageMapping.h"

namespace {

// Per alignment: the offset of the anchor above the first baseline (line
// heights x size) and how much the extra lines move the text up.
struct Alignment {
    double above;
    double lastLine;
};
constexpr Alignment kAlignments[8] = {
    {0, 0}, {-0.13, 0}, {0.3, 0}, {0.75, 0}, {0, 1}, {-0.13, 1}, {0.375, 0.5}, {0.75, 0},
};

}  // namespace

double AlignmentOffset(int v)
{
    return kAlignments[v & 7].above;
}

double LastLineWeight(int v)
{
    return kAlignments[v & 7].lastLine;
}

void TextPlacement::InitFor(const Diagram& diagram)
{
    Init();
    color = static_cast<int32_t>(diagram.s.labelColor);
    lineSpacing = diagram.s.lineSpacing;
}

void TextPlacement::SetColorIndex(const PageMapping* page, int number)
{
    color = static_cast<int32_t>(ColorOnPage(page, number));
}

void TextPlacement::SetAngleDeg(double degrees)
{
    angle = degrees * std::numbers::pi / 180;
}

void TextPlacement::ToPage(const Diagram& diagram)
{
    if (pageCoordinates)
        return;
    x = diagram.s.boxX + x * diagram.s.boxWidth;
    y = diagram.s.boxY + y * diagram.Projection().height;
    pageCoordinates = 1;
}

void TextPlacement::SetLabelPosition(int code)
{
    const int anchor = (code & 3) == 1 ? TA_Centred : (code & 3) == 2 ? TA_End : 0;
    int vertical = 0;
    switch (code & 0xE0) {
    case 0x20:
        vertical = 3;   // text below the point
        break;
    case 0x40:
        vertical = 6;   // centred on it
        break;
    case 0x80:
        vertical = 4;   // above it
        break;
    default:
        break;
    }
    flags = (flags & ~(TA_Centred | TA_End | TA_AlignMask)) | anchor | (vertical << TA_AlignShift);
}
