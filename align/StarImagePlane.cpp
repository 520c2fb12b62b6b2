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
                      const SubFieldRange* section, std::unique_ptr<uint16_t[]>& pixels,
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
    const size_t count = static_cast<size_t>(width) * height;
    pixels.reset(new uint16_t[count]);
    // Lane 0 (x) runs fastest: the buffer fills row by row, the rows spread
    // over the cores, with exact integer sums.
    const uint8_t* const start = iter.cursor.Ptr();
    const int64_t sx = iter.cursor.Lane(0).byteStep, sy = iter.cursor.Lane(1).byteStep;
    uint16_t* const samples = pixels.get();
    uint64_t total = 0, totalSquares = 0;
#pragma omp parallel for schedule(static) reduction(+ : total, totalSquares) if (count >= 65536)
    for (int64_t y = 0; y < int64_t(height); ++y) {
        const uint8_t* const row = start + y * sy;
        uint16_t* const line = samples + y * int64_t(width);
        uint64_t s = 0, q = 0;
        for (uint32_t x = 0; x < width; ++x) {
            uint16_t v;
            std::memcpy(&v, row + int64_t(x) * sx, sizeof v);
            line[x] = v;
            s += v;
            q += uint64_t(v) * v;
        }
        total += s;
        totalSquares += q;
    }
    // The sums in double, added in pixel order: every partial sum is an
    // integer, exact up to 2^53, so below that the integer sums are the
    // same numbers; above it the rounding of that order is kept.
    constexpr uint64_t kExact = uint64_t(1) << 53;
    double sum = double(total), squares = double(totalSquares);
    if (total > kExact || totalSquares > kExact) {
        sum = squares = 0.0;
        for (size_t k = 0; k < count; ++k) {
            sum += samples[k];
            squares += static_cast<double>(samples[k]) * samples[k];
        }
    }
    iter.mean = sum;
    iter.sigma = squares;
    iter.NoiseSigma();
    out.pixels = samples;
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
    std::unique_ptr<uint16_t[]> pixels;
    StarPlane plane;
    if (!ExtractStarPlane(image, formatWord, StarPlaneIndex(settings.planeMask), section, pixels,
                          plane))
        return 0;
    return Detect(plane, planeMode);
}
