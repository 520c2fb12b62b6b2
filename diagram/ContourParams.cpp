// Defaults and the place queries of the contour parameters.
#include "diagram/ContourParams.h"

// Selects the contour places for a drawing pass by bit tests, looks up a plane's height and
// supplies one shared set of defaults.
uint16_t ContourParams::PlacesInPass(const ContourParams* params, uint16_t mask, int pass)
{
    if (!params)
        return 0;
    const uint32_t f = params->placeFlags;
    switch (pass) {
    case 1:
        // The shift lines each drawn-over bit up with its on bit: flags 0x9 with mask 0x1 give 0
        // here, 1 in pass 2.
        return static_cast<uint16_t>(mask & f & ~(f >> 3));
    case 2:
        return static_cast<uint16_t>(mask & f & (f >> 3));
    case 3:
        return static_cast<uint16_t>(mask & f);
    default:
        return 0;
    }
}

double ContourParams::PlaneHeight(const ContourParams& params, uint16_t place)
{
    return (place & CPB_AllOn) == CPB_Plane1On ? params.plane1Height : params.plane2Height;
}

const ContourParams& GetDefaultContourParams()
{
    static const ContourParams s;
    return s;
}
