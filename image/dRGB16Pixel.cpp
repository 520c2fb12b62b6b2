// Signed channels of dRGB16Pixel elements (the negative marks of the tag),
// and the conversion of grey 8.8 and packed 8-bit colour values to the
// 16-bit scale.
#include "image/dRGB16Pixel.h"

int32_t dRGB16Pixel::SignedChannel(int c) const
{
    const int32_t v = word[c];
    const uint16_t mark = static_cast<uint16_t>(kNegativeRed << c);
    return (word[3] & mark) ? v - 65536 : v;
}

dRGB16Pixel dRGB16Pixel::FromSigned(int32_t r, int32_t g, int32_t b)
{
    const int32_t in[3] = {r, g, b};
    dRGB16Pixel p;
    for (int c = 0; c < 3; ++c) {
        int32_t v = in[c];
        if (v < -65536)
            v = -65536;
        if (v > 65535)
            v = 65535;
        if (v < 0)
            p.word[3] = static_cast<uint16_t>(p.word[3] | (kNegativeRed << c));
        p.word[c] = static_cast<uint16_t>(static_cast<uint32_t>(v));
    }
    return p;
}

uint16_t Grey88ToU16(double value)
{
    // Written so that NaN fails the first test.
    if (!(value > 0.0))
        return 0;
    if (value >= 65535.0 / 256.0)
        return 65535;
    return static_cast<uint16_t>(value * 256.0);
}

int64_t PackedRgb8Int(double value)
{
    return value == value && value > -9.2e18 && value < 9.2e18 ? static_cast<int64_t>(value) : 0;
}

dRGB16Pixel PackedRgb8Pixel(double value)
{
    const uint64_t n = static_cast<uint64_t>(PackedRgb8Int(value));
    return dRGB16Pixel(WidenByte(static_cast<uint8_t>(n)), WidenByte(static_cast<uint8_t>(n >> 8)),
                       WidenByte(static_cast<uint8_t>(n >> 16)));
}
