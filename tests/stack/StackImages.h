// Small generated frames for the stacking tests: packed-pixel arrays built
// from a function of (x, y), and reading their pixels back.
#pragma once

#include "base/Arr2DIter.h"
#include "base/Arry.h"
#include "image/dRGB16Pixel.h"

#include <cstdint>

template <class F>
Arry MakeFrame(int w, int h, F fn)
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

inline Arry GreyFrame(int w, int h, uint16_t v)
{
    return MakeFrame(w, h, [&](int, int) { return dRGB16Pixel(v, v, v); });
}

inline dRGB16Pixel FramePixel(const Arry& a, int x, int y)
{
    Arr2DIter it;
    it.Init(&a);
    return dRGB16Pixel::FromElement(reinterpret_cast<const double*>(it.SetPos(x, y)));
}
