// Small generated frames for the stacking tests: the packed-pixel images of
// the master tests under the names these tests use.
#pragma once

#include "calib/MasterImages.h"
#include "image/ImageFileIter.h"
#include "stack/ImageListEntry.h"
#include "stack/StackAccumulator.h"

#include <gtest/gtest.h>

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

// One pass of six frames of (w + 8) x (h + 8) pixels, pixel(f, x, y) of
// frame f, each shifted by 0.3 f pixel and -0.7 pixel, frame 2 also turned:
// the combiner's passes meet fractional shifts and a rotation.
template <class F>
void AddShiftedFrames(StackAccumulator& acc, StackCombineSettings& cs, int w, int h, F pixel)
{
    for (int f = 0; f < 6; ++f) {
        const Arry frame = MakeFrame(w + 8, h + 8, [&](int x, int y) { return pixel(f, x, y); });
        ImageFileIter it;
        EXPECT_TRUE(it.SetArray(&frame));
        ImageListEntry e;
        e.X = 0.3f * 256 * f;
        e.Y = -0.7f * 256;
        e.Angle = f == 2 ? 0.004f : 0.0f;
        EXPECT_TRUE(acc.AddFrame(it, e, nullptr, 0, &cs));
    }
}

inline dRGB16Pixel FramePixel(const Arry& a, int x, int y)
{
    return PixelAt(a, x, y);
}
