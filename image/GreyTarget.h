// Grey frames of the scientific and table formats: the raw black offset and
// white scale of the iterator's decoding settings applied to each sample,
// the value clamped to 16 bits and stored as a grey pixel of the target
// (three equal words in an array, the top byte three times in a bitmap).
#pragma once

#include "image/RawDecodeParams.h"
#include "image/dRGB16Pixel.h"

#include <cstdint>

class GreyLevels {
public:
    explicit GreyLevels(const RawDecodeParams& raw)
        : black_(raw.blackOffset), white_(raw.whiteScale), scaled_(raw.whiteScale != 1.0 || raw.blackOffset != 0.0)
    {
    }
    // (sample - black) x white when either is set, clamped to 0..65535
    // (NaN as 0).
    uint16_t operator()(double sample) const
    {
        const double v = scaled_ ? (sample - black_) * white_ : sample;
        if (!(v > 0.0))
            return 0;
        return v >= 65535.0 ? uint16_t(65535) : static_cast<uint16_t>(v);
    }

private:
    double black_;
    double white_;
    bool scaled_;
};

inline void StoreGreyPixel(uint8_t* p, uint16_t v, bool asArray)
{
    if (asArray) {
        dRGB16Pixel(v, v, v).StoreTo(reinterpret_cast<double*>(p));
    } else {
        const auto byte = static_cast<uint8_t>(v >> 8);
        p[0] = p[1] = p[2] = byte;
    }
}
