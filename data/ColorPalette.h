// The 16 colours of the program's palette (RGB words: red in the low byte)
// and the colour arithmetic on them. A palette number n means entry n - 1;
// the value -5 means no colour.
#pragma once

#include <cstdint>

constexpr uint32_t kNoColor = 0xFFFFFFFBu;   // -5

class ColorPalette {
public:
    static constexpr int kSize = 16;

    ColorPalette() { SetDefaults(); }

    void SetDefaults();
    // Entry index & 15; no colour for a negative index.
    uint32_t GetColor(int index) const;
    // Entries 0 to 15 only; other indices are ignored.
    void SetColor(int index, uint32_t color);
    // Each part clamped to 0..255.
    void SetRGB(int index, int red, int green, int blue);
    bool Differs(const ColorPalette& other) const;

private:
    uint32_t colors_[kSize] = {};
};

uint32_t ClampRGB(int red, int green, int blue);
// Red, green and blue each multiplied by factor, rounded up and clamped;
// no colour and a factor of exactly 1 leave the colour as it is.
uint32_t ScaleColor(uint32_t color, double factor);
