// Data sets as bitmaps: the set's image array (the last of Z, Y and X with
// two dimensions) becomes a 24-bit DIB whose pixels are the packed values
// R + 256 G + 65536 B, the inverse of reading a DIB into an array with
// DibToImageArray's flags 0; and the maker the client's bitmap export writes BMP
// files with.
#pragma once

#include <functional>
#include <memory>

#include "data/SetExports.h"
#include "image/Dib.h"

class Arry;
class d2DSet;

// The set's image array: the last of its Z, Y and X arrays with two
// dimensions; null without one.
const Arry* DataSetImageArray(const d2DSet& set);
// A 24-bit DIB of the values (a one-dimensional array gives one row); null
// without memory or values. Each value is truncated to an integer v (NaN
// and values outside the 32-bit range give INT32_MIN): R = v & 0xFF,
// G = (v >> 8) & 0xFF, B = (v >> 16) & 0xFF.
std::unique_ptr<Dib> ArrayToDib24(const Arry& values);
// The DIB of the set's image array; null without one or without memory.
std::unique_ptr<Dib> DataSetToDib(const d2DSet& set);

class DibSetBitmaps : public SetBitmapWriter {
public:
    // How a set becomes its DIB; DataSetToDib unless the owner sets it.
    std::function<std::unique_ptr<Dib>(const d2DSet&)> make;

    bool Make(const d2DSet& set) override;
    const char* Write(const char* path) override;

private:
    std::unique_ptr<Dib> dib_;
};
