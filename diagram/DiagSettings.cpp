// Defaults of the diagram settings block.
#include "diagram/DiagSettings.h"

void DiagSettings::ResetLights()
{
    lights[0] = {-45, 40, 0xFFFFFF};
    lights[1] = {-45, 40, 0x0000FF};
    lights[2] = {-225, 40, 0xFF0000};
}
