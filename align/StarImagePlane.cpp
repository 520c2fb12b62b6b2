// Extraction of the colour plane that star detection searches, with the
// plane's statistics: mean and sigma = sqrt(max(mean, variance)), the Poisson
// noise of the mean being the floor.
#include "align/StarImagePlane.h"

#include <cstring>

#include "align/StarList.h"
#include "base/Arry.h"
#include "image/ColourPlaneIter.h"
#include "image/ImageDataFormat.h"

int StarPlaneIndex(int32_t planeMask)
{
    if (planeMask == 0 || (planeMask & 2))
        return 1;
    return (planeMask & 1) ? 0 : 2;
}

bool ExtractStarPlane(const Arry& image, int32_t formatWord, int plane,
                      const SubFieldRange* section, std::vector<uint16_t>& pixels,
                      StarPlane& out)
{
    const int flags = (formatWord & kFormatBayer) ? ((formatWord >> 5) & 3) : kPlaneNotMosaic;
    ColourPlaneIter iter;
    if (!SetupColourPlaneIter(iter, image, plane, flags, section) || iter.cursor.Done())
        return false;
    const uint32_t width = iter.cursor.Lane(0).count;
    const uint32_t height = iter.cursor.Lane(1).count;
    if (width == 0 || height == 0)
        return false;
    pixels.resize(static_cast<size_t>(width) * height);
    // Lane 0 (x) runs fastest: the buffer fills row by row.
    double sum = 0.0, squares = 0.0;
    size_t k = 0;
    do {
        uint16_t v;
        std::memcpy(&v, iter.cursor.Ptr(), sizeof v);
        pixels[k++] = v;
        sum += v;
        squares += static_cast<double>(v) * v;
    } while (iter.cursor.Step() && k < pixels.size());
    iter.mean = sum;
    iter.sigma = squares;
    iter.NoiseSigma();
    out.pixels = pixels.data();
    out.width = static_cast<int32_t>(width);
    out.height = static_cast<int32_t>(height);
    out.mean = iter.mean;
    out.sigma = iter.sigma;
    out.axisX = iter.axisX;
    out.axisY = iter.axisY;
    return true;
}

int32_t StarList::DetectInImage(const Arry& image, int32_t formatWord,
                                const SubFieldRange* section, bool planeMode)
{
    std::vector<uint16_t> pixels;
    StarPlane plane;
    if (!ExtractStarPlane(image, formatWord, StarPlaneIndex(settings.planeMask), section, pixels,
                          plane))
        return 0;
    return Detect(plane, planeMode);
}
