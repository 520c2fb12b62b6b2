// Extraction of the colour plane that star detection searches, with the
// plane's statistics and its sky (ColourPlaneIter).
#include "align/StarImagePlane.h"

#include "align/StarList.h"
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
    out.pixels = iter.pixels.get();
    out.width = iter.Width();
    out.height = iter.Height();
    out.mean = iter.mean;
    out.sigma = iter.sigma;
    out.skyLevel = iter.skyLevel;
    out.skyNoise = iter.skyNoise;
    out.axisX = iter.axisX;
    out.axisY = iter.axisY;
    return true;
}

int32_t StarList::DetectInImage(const PlaneSource& image, int32_t formatWord,
                                const SubFieldRange* section, bool planeMode)
{
    ColourPlaneIter iter;
    StarPlane plane;
    if (!ExtractStarPlane(image, formatWord, StarPlaneIndex(settings.planeMask), section, iter, plane))
        return 0;
    return Detect(plane, planeMode);
}
