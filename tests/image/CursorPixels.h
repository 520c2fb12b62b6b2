// The pixels an image file's cursor walks, in its order, for tests that
// compare two ways of reading one file.
#pragma once

#include <cstdint>
#include <vector>

#include "image/ImageFileIter.h"
#include "image/dRGB16Pixel.h"

namespace imagetest {

// The packed bits of every pixel from the first to the last; the cursor is
// left at the first.
inline std::vector<uint64_t> CursorPixels(ImageFileIter& it)
{
    std::vector<uint64_t> out;
    it.ResetCursor();
    do {
        dRGB16Pixel p;
        it.GetPixel(p);
        out.push_back(p.Bits());
    } while (it.NextPixel());
    it.ResetCursor();
    return out;
}

}  // namespace imagetest
