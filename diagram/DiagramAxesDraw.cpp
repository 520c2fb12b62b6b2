// Drawing the axes of a diagram for one pass: behind the curves, in a
// single pass, or in front of them.
#include "diagram/Diagram.h"

void Diagram::DrawAxisLines(int /*pass*/) {}
