// A pixel cursor over the bits of a DIB: the two-lane array cursor set on the
// bitmap's rows (bottom row first) that also keeps the DIB, so that palette
// and 16-bit pixels can be read as colours.
#pragma once

#include "base/Arr2DIter.h"

#include <cstdint>

class Arry;
class Dib;

class DibCursor : public Arr2DIter {
public:
    // Pixel size = bits / 8 bytes (0 for the depths below 8, whose column
    // is taken from the lane position), row stride = the DIB's row bytes,
    // width x height pixels. A null DIB gives an empty, done cursor.
    void InitDib(const Dib* dib);
    // The cursor on an array's last two dimensions, without a DIB.
    void InitArray(const Arry* array);

    const Dib* GetDib() const { return dib_; }

    // The pixel under the cursor as R + 256 G + 65536 B: palette depths
    // through the palette, 16 bits with each channel widened to 8 bits
    // (5-5-5 or 5-6-5), 24 and 32 bits
    // from the bytes B, G, R.
    uint32_t GetDibColor() const;

private:
    const Dib* dib_ = nullptr;
};
