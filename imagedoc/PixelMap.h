// A new array of doubles holding a function of each packed pixel of a source
// (inside a section when given): the conversions of images into data-set
// values share it.
#pragma once

#include <cstdint>

#include "base/Arry.h"
#include "imagedoc/PasteCombine.h"

// out becomes a compact 2-D array of the source's (section's) size whose
// element bits are f(the pixel's 64 bits).
template <class F>
void MapPixelBits(const Arry& source, const SubFieldRange* section, Arry& out, F f)
{
    const PixelGrid in = GridOf(source, section);
    const int32_t ext[2] = {static_cast<int32_t>(in.count0), static_cast<int32_t>(in.count1)};
    out.InitN(ArryElemType::Double, 2, ext);
    const PixelGrid to = GridOf(out);
    for (uint32_t y = 0; y < in.count1; ++y)
        for (uint32_t x = 0; x < in.count0; ++x) {
            uint64_t p;
            __builtin_memcpy(&p, in.base + y * in.step1 + x * in.step0, sizeof p);
            const uint64_t v = f(p);
            __builtin_memcpy(to.base + y * to.step1 + x * to.step0, &v, sizeof v);
        }
}

// The bits of a double.
inline uint64_t DoubleBits(double d)
{
    uint64_t v;
    __builtin_memcpy(&v, &d, sizeof v);
    return v;
}
