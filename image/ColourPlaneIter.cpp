// Colour-plane cursors for measurements on mosaics and packed pixels.
#include "image/ColourPlaneIter.h"

#include "base/Arry.h"
#include "image/ImageDataFormat.h"

#include <algorithm>
#include <cmath>

// Prepares a cursor that reads one colour plane straight from the array, without copying, and
// turns accumulated sums into mean and noise. The sums must be complete and the cursor set before
// NoiseSigma, which takes the count from the cursor and overwrites the sums, so it may run once
// per set.
double ColourPlaneIter::NoiseSigma()
{
    const double n = static_cast<double>(cursor.Lane(0).count) * cursor.Lane(1).count;
    mean /= n;
    const double variance = sigma / n - mean * mean;
    // Values 2 and 4 have mean 3 and variance 1, so sigma becomes sqrt(3).
    sigma = std::sqrt(std::max(mean, variance));
    return sigma;
}

bool SetupColourPlaneIter(ColourPlaneIter& iter, const Arry& array, int colour, int flags,
                          const SubFieldRange* section)
{
    iter.auxCursor.Clear();
    iter.pixels.reset();
    iter.pixelCount = 0;
    iter.cursor.Init(&array);
    const int32_t step = (flags & kPlaneNotMosaic) ? 1 : 2;
    // The offsets need the whole array's extent, so they are taken before the section narrows the
    // cursor.
    iter.axisX = {section ? static_cast<int32_t>(section[0].start) : 0, step,
                  static_cast<float>(iter.cursor.Lane(0).count / 2)};
    iter.axisY = {section ? static_cast<int32_t>(section[1].start) : 0, step,
                  static_cast<float>(iter.cursor.Lane(1).count / 2)};
    iter.cursor.NarrowSection(section);

    if (flags & kPlaneNotMosaic) {
        iter.planeIndex = 0;
        // Channel words are two bytes apart within a pixel.
        if (iter.cursor.Ptr())
            iter.cursor.SetData(iter.cursor.Ptr() + 2 * colour);
        return true;
    }

    iter.planeIndex = colour;
    // Needs the section's own origin, so it comes before column and row are added below.
    const int pattern = BayerPatternAtOrigin(flags & 3, iter.axisX.origin, iter.axisY.origin);
    const int32_t column = BayerPlaneStartColumn(pattern, colour);
    const int32_t row = BayerPlaneStartRow(pattern, colour);
    uint32_t width = iter.cursor.Lane(0).count;
    uint32_t height = iter.cursor.Lane(1).count;
    if (!(flags & kPlaneKeepHalfSize)) {
        // A plane starting at the edge holds the odd sample too.
        if (column == 0)
            ++width;
        if (row == 0)
            ++height;
    }
    iter.axisX.origin += column;
    iter.axisY.origin += row;
    width /= 2;
    height /= 2;
    if (width == 0 || height == 0)
        return false;
    iter.cursor.NarrowLane(SubFieldRange{static_cast<uint32_t>(column), width, 2}, 0);
    iter.cursor.NarrowLane(SubFieldRange{static_cast<uint32_t>(row), height, 2}, 1);
    return true;
}
