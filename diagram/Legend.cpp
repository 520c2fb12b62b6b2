// The legend of a diagram: measured before the draw, drawn last.
#include "diagram/Diagram.h"

#include "diagram/DiagWindow.h"

uint32_t Diagram::ResolveBackground(uint32_t color) const
{
    if (color != kDiagNoColor)
        return color;
    return s.dataAreaColor != kDiagNoColor ? s.dataAreaColor : s.backgroundColor;
}

void Diagram::MeasureLegend()
{
    legendValid_ = false;
}

void Diagram::DrawLegend() {}
