// Cursors that read the channels of a computed image uniformly, whether it
// is a 24-bit DIB (bytes B, G, R) or an array of packed 16-bit colour
// pixels: the image writers and exporters walk them pixel by pixel (x
// fastest) and ask for 8, 16 or 32 bits of channel c (0 red, 1 green,
// 2 blue).
#pragma once

#include "base/Arr2DIter.h"

#include <cstdint>

class Arry;
class Dib;

class ImageIter : public Arr2DIter {
public:
    virtual ~ImageIter() = default;
    virtual uint8_t Byte(int c) const = 0;
    virtual uint16_t Word(int c) const = 0;
    virtual uint32_t Word32(int c) const = 0;
};

class Dib24ImageIter : public ImageIter {
public:
    // The DIB's rows as stored (first stored row first); an empty cursor
    // for a null DIB or one that is not 24-bit.
    void InitDib(const Dib* dib);

    uint8_t Byte(int c) const override { return Ptr()[2 - c]; }
    uint16_t Word(int c) const override { return uint16_t(Ptr()[2 - c] << 8); }
    uint32_t Word32(int c) const override { return uint32_t(Ptr()[2 - c]) << 24; }
};

class dRGB16ImageIter : public ImageIter {
public:
    void InitArray(const Arry* array);

    uint8_t Byte(int c) const override { return uint8_t(Word(c) >> 8); }
    uint16_t Word(int c) const override;
    uint32_t Word32(int c) const override { return uint32_t(Word(c)) << 16; }
};
