// Data sets as bitmaps: the set's image array (its two-dimensional Z)
// becomes a 24-bit DIB whose pixels are the packed values R + 256 G +
// 65536 B, the inverse of reading a DIB into an array with DibToArray's
// flags 0; and the maker the client's bitmap export writes BMP files with.
#pragma once

#include <memory>

#include "data/SetExports.h"
#include "image/Dib.h"

class d2DSet;

// Null when the set has no two-dimensional Z or the DIB cannot be made.
// Each value is truncated to an integer v (NaN and values outside the
// 32-bit range give INT32_MIN): R = v & 0xFF, G = (v >> 8) & 0xFF,
// B = (v >> 16) & 0xFF.
std::unique_ptr<Dib> DataSetToDib(const d2DSet& set);

class DibSetBitmaps : public SetBitmapWriter {
public:
    bool Make(const d2DSet& set) override;
    const char* Write(const char* path) override;

private:
    std::unique_ptr<Dib> dib_;
};
