// Small generated frames for the stacking tests: the packed-pixel images of
// the master tests under the names these tests use.
#pragma once

#include "calib/MasterImages.h"

#include <cstdint>

template <class F>
Arry MakeFrame(int w, int h, F fn)
{
    return MasterImage(w, h, fn);
}

inline Arry GreyFrame(int w, int h, uint16_t v)
{
    return GreyImage(w, h, v);
}

inline dRGB16Pixel FramePixel(const Arry& a, int x, int y)
{
    return PixelAt(a, x, y);
}
