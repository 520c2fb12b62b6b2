// Bayer encoding over the packed pixels of an image array.
#include "imagedoc/BayerMosaic.h"

#include "base/Arr2DIter.h"
#include "base/Arry.h"
#include "image/BayerPhase.h"
#include "image/dRGB16Pixel.h"

int MakeBayerMosaic(Arry& image, int pattern)
{
    if (image.IsEmpty() || image.GetDimSize(0) < 2 || image.GetDimSize(1) < 2 || pattern < 0 || pattern > 3)
        return -1;
    const int32_t w = static_cast<int32_t>(image.GetDimSize(0));
    const int32_t h = static_cast<int32_t>(image.GetDimSize(1));
    // The pattern is seen from the top row; the stored one counts rows from
    // the bottom, which flips the row phase when the height is even.
    const int stored = (h & 1) ? pattern : pattern ^ 2;
    const BayerPhase phase = BayerPhase::FromPattern(stored);
    Arr2DIter it;
    it.Init(&image);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            double* element = reinterpret_cast<double*>(it.SetPos(x, y));
            const dRGB16Pixel p = dRGB16Pixel::FromElement(element);
            const uint16_t v = p.word[phase.ColourAt(x, y)];
            dRGB16Pixel(v, v, v, p.Fourth()).StoreTo(element);
        }
    return stored;
}
