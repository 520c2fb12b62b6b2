// Small master images built in code for the master tests: packed pixels
// from a function of (x, y), and single-pixel access.
#pragma once

#include <algorithm>
#include <cmath>

#include "base/Arr2DIter.h"
#include "base/Arry.h"
#include "image/dRGB16Pixel.h"

template <class F>
Arry MasterImage(int w, int h, F fn)
{
    Arry a;
    const int32_t ext[2] = {w, h};
    a.InitN(ArryElemType::Double, 2, ext);
    Arr2DIter it;
    it.Init(&a);
    for (int x = 0; x < w; ++x)
        for (int y = 0; y < h; ++y)
            fn(x, y).StoreTo(reinterpret_cast<double*>(it.SetPos(x, y)));
    return a;
}

inline Arry GreyImage(int w, int h, uint16_t v)
{
    return MasterImage(w, h, [&](int, int) { return dRGB16Pixel(v, v, v); });
}

inline dRGB16Pixel PixelAt(const Arry& a, int x, int y)
{
    Arr2DIter it;
    it.Init(&a);
    return dRGB16Pixel::FromElement(reinterpret_cast<const double*>(it.SetPos(x, y)));
}

inline void PutPixel(Arry& a, int x, int y, dRGB16Pixel p)
{
    Arr2DIter it;
    it.Init(&a);
    p.StoreTo(reinterpret_cast<double*>(it.SetPos(x, y)));
}

// 120 x 100: a star of height 120000 at (40, 60) above a sky of 1000,
// clipped, and a saturated pixel at (100, 50) with sky under it (the marked
// star and blooming-source corrections).
inline Arry StarAndStreakImage()
{
    return MasterImage(120, 100, [](int x, int y) {
        const double r2 = double((x - 40) * (x - 40) + (y - 60) * (y - 60));
        if (x == 100 && y == 50)
            return dRGB16Pixel(65535, 65535, 65535);
        const uint16_t v = uint16_t(std::min(65535.0, 1000.0 + 120000.0 * std::exp(-r2 / 9.0)));
        return dRGB16Pixel(v, v, v);
    });
}
