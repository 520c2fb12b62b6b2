// The legend of a diagram: measured before the draw, drawn last.
#include "diagram/Diagram.h"

void Diagram::MeasureLegend()
{
    legendValid_ = false;
}

void Diagram::DrawLegend() {}
