// One colour pixel packed into the 64 bits of a double image element: red,
// green and blue as 16-bit words, the top word the tag 0xBF8D (or an alpha or
// weight word). Every other double is a grey value. The bits are moved and
// compared as integers, never through floating-point operations.
#pragma once

#include <cstdint>
#include <cstring>

struct dRGB16Pixel {
    static constexpr uint16_t kTag = 0xBF8D;
    // Marks in the tag for channels stored as two's complement (negative).
    static constexpr uint16_t kNegativeRed = 0x10;
    static constexpr uint16_t kNegativeGreen = 0x20;
    static constexpr uint16_t kNegativeBlue = 0x40;
    static constexpr uint16_t kNegativeMarks = 0x70;
    // Black colour pixel; as a double it reads -0.01416015625.
    static constexpr uint64_t kBlackBits = 0xBF8D000000000000ull;

    // Words in element order: 0 red, 1 green, 2 blue, 3 tag (or alpha/weight).
    uint16_t word[4] = {0, 0, 0, kTag};

    dRGB16Pixel() = default;
    dRGB16Pixel(uint16_t r, uint16_t g, uint16_t b, uint16_t fourth = kTag)
        : word{r, g, b, fourth} {}

    // The bits of the colour pixel with three equal colours v.
    static constexpr uint64_t GreyBits(uint16_t v) { return kBlackBits | uint64_t(v) * 0x100010001ull; }

    // Inline: readers and kernels pack and unpack pixel after pixel.
    static dRGB16Pixel FromBits(uint64_t bits)
    {
        return dRGB16Pixel(static_cast<uint16_t>(bits), static_cast<uint16_t>(bits >> 16),
                           static_cast<uint16_t>(bits >> 32), static_cast<uint16_t>(bits >> 48));
    }
    static dRGB16Pixel FromElement(const double* element);
    uint64_t Bits() const
    {
        return uint64_t(word[0]) | uint64_t(word[1]) << 16 | uint64_t(word[2]) << 32 | uint64_t(word[3]) << 48;
    }
    void StoreTo(double* element) const;

    uint16_t Red() const { return word[0]; }
    uint16_t Green() const { return word[1]; }
    uint16_t Blue() const { return word[2]; }
    uint16_t Fourth() const { return word[3]; }

    // A colour pixel has exactly the tag 0xBF8D (no negative marks).
    bool IsColour() const { return word[3] == kTag; }

    // Channel c (0..2) with the negative marks honoured: a marked channel
    // reads as its word - 65536.
    int32_t SignedChannel(int c) const;

    // Packs channels that may be negative: a value below zero is stored as
    // its low 16 bits and marked in the tag. Values are clamped to
    // -65536..65535, the range the marks can carry.
    static dRGB16Pixel FromSigned(int32_t r, int32_t g, int32_t b);
};

// The 64 bits of an element, and an element from bits, without touching an
// FPU register's interpretation of the value.
inline uint64_t ElementBits(const double* element)
{
    uint64_t bits;
    std::memcpy(&bits, element, sizeof bits);
    return bits;
}

inline void SetElementBits(double* element, uint64_t bits)
{
    std::memcpy(element, &bits, sizeof bits);
}

inline dRGB16Pixel dRGB16Pixel::FromElement(const double* element)
{
    return FromBits(ElementBits(element));
}

inline void dRGB16Pixel::StoreTo(double* element) const
{
    SetElementBits(element, Bits());
}

// True when the element's top word is the colour tag 0xBF8D.
inline bool IsColourElement(const double* element)
{
    return (ElementBits(element) >> 48) == dRGB16Pixel::kTag;
}

// 8-bit colour sources enter the 16-bit scale shifted left by 8 (not x 257).
inline uint16_t WidenByte(uint8_t v)
{
    return static_cast<uint16_t>(v << 8);
}

// 16-bit equivalent of a grey 8.8 value: min(value x 256, 65535), truncated;
// values below zero and NaN give 0.
uint16_t Grey88ToU16(double value);

// The integer an 8-bit colour value (R + 256 G + 65536 B) stands for: the
// value truncated towards zero; NaN and values beyond the 64-bit range give
// 0. Its three low bytes are the channels, whatever the value's range, so a
// value below 0 or above 16,777,215 shows its low three bytes.
int64_t PackedRgb8Int(double value);

// The colour pixel of an 8-bit colour value: the three low bytes of
// PackedRgb8Int, each widened to 16 bits.
dRGB16Pixel PackedRgb8Pixel(double value);
