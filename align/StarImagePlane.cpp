// Extraction of the colour plane that star detection searches, with the
// plane's statistics and its sky (ColourPlaneIter). A detection in an image
// copies its plane within its own loop (StarDetect.cpp).
#include "align/StarImagePlane.h"

#include "base/Arry.h"
#include "image/ColourPlaneIter.h"

int StarPlaneIndex(int32_t planeMask)
{
    if (planeMask == 0 || (planeMask & 2))
        return 1;
    return (planeMask & 1) ? 0 : 2;
}

bool ExtractStarPlane(const PlaneSource& image, int32_t formatWord, int plane,
                      const SubFieldRange* section, ColourPlaneIter& iter, StarPlane& out)
{
    if (!iter.ExtractForFormat(image, formatWord, plane, section))
        return false;
    out = StarPlaneOver(iter);
    out.mean = iter.mean;
    out.sigma = iter.sigma;
    out.skyLevel = iter.skyLevel;
    out.skyNoise = iter.skyNoise;
    return true;
}

StarPlane StarPlaneOver(const ColourPlaneIter& iter)
{
    StarPlane plane;
    plane.pixels = iter.pixels.get();
    plane.width = iter.Width();
    plane.height = iter.Height();
    plane.axisX = iter.axisX;
    plane.axisY = iter.axisY;
    return plane;
}
