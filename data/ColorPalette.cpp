// The default palette and the colour arithmetic.
#include "data/ColorPalette.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Fills, reads and compares a palette of 16 colour words and does arithmetic on such words. Red
// sits in bits 0 to 7, green in 8 to 15 and blue in 16 to 23, so 0x0000FF is pure red. SetRGB and
// ScaleColor both build their result with ClampRGB.
constexpr uint32_t kDefaults[ColorPalette::kSize] = {
    0x000000, 0x0000FF, 0x00FF00, 0xFF0000, 0x00E0FF, 0xFF00FF, 0xFFFF00, 0x00A0FF,
    0xB0B0B0, 0x0000C0, 0x009000, 0x800000, 0x00A0D0, 0x800080, 0x808000, 0x8080FF,
};

int ScalePart(uint32_t part, double factor)
{
    // A NaN or huge factor must not reach the integer conversion.
    const double v = std::ceil(part * factor);
    // NaN fails both comparisons and gives 0. Part 100 with factor 0.505 is 50.5, rounded up to
    // 51.
    return v >= 255.0 ? 255 : (v > 0.0 ? static_cast<int>(v) : 0);
}

} // namespace

void ColorPalette::SetDefaults()
{
    std::memcpy(colors_, kDefaults, sizeof colors_);
}

uint32_t ColorPalette::GetColor(int index) const
{
    // Large indices wrap, so 17 reads entry 1, whereas SetColor ignores 17.
    return index < 0 ? kNoColor : colors_[index & 15];
}

void ColorPalette::SetColor(int index, uint32_t color)
{
    if (index >= 0 && index < kSize)
        colors_[index] = color;
}

void ColorPalette::SetRGB(int index, int red, int green, int blue)
{
    SetColor(index, ClampRGB(red, green, blue));
}

bool ColorPalette::Differs(const ColorPalette& other) const
{
    return std::memcmp(colors_, other.colors_, sizeof colors_) != 0;
}

uint32_t ClampRGB(int red, int green, int blue)
{
    return uint32_t(std::clamp(red, 0, 255)) | uint32_t(std::clamp(green, 0, 255)) << 8 |
           uint32_t(std::clamp(blue, 0, 255)) << 16;
}

uint32_t ScaleColor(uint32_t color, double factor)
{
    // Scaling would take the no-colour value apart like a real colour and lose its top byte.
    if (color == kNoColor || factor == 1.0)
        return color;
    return ClampRGB(ScalePart(color & 0xFF, factor), ScalePart((color >> 8) & 0xFF, factor),
                    ScalePart((color >> 16) & 0xFF, factor));
}
