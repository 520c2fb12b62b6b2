// Drawing one curve of a 2D diagram.
#include "diagram/Diagram.h"

void Diagram::DrawCurve2D(Curve& /*curve*/, bool /*markCurves*/) {}

// Contours and 3D surfaces are drawn by their own renderers; until they
// exist such curves draw nothing.
void Diagram::DrawCurve3D(Curve& /*curve*/) {}
