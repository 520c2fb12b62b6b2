// The scale of a value slider, free of any window: integer slider positions
// map to values through an offset, a scale (divisor or factor) and an
// optional square law (twice: fourth power), which gives fine steps near 0.
#pragma once

#include <climits>
#include <cstdint>

// Flags of a value slider.
enum : uint16_t {
    SLF_SQUARE = 0x01,     // value = sign(v) v^2 of the scaled position
    SLF_FOURTH = 0x02,     // with SLF_SQUARE: the square law twice
    SLF_TEXT = 0x10,       // no companion: the value as text in control id + 1
    SLF_EDIT = 0x20,       // make a companion edit with id + 1
    SLF_256 = 0x40,        // the bound short holds 1/256 units
    SLF_DOUBLE = 0x100,    // the bound variable is a double
    SLF_SHORT = 0x200,     // the bound variable is a short
    SLF_DBLEDIT = 0x1000,  // the companion is a double edit
    SLF_INTEDIT = 0x2000,  // the companion is a 16-bit integer edit
};

class SliderScaler {
public:
    // scale > 0: value = (position + offset) / scale; < 0: times -scale
    // (0 counts as 1).
    SliderScaler(int scale, int offset, uint16_t flags) : scale_(scale == 0 ? 1 : scale), offset_(offset), flags_(flags) {}

    double PosToValue(int position) const;
    // The position of the value, clamped to -32768 .. 32767 and truncated
    // (a NaN value gives 0).
    int ValueToPos(double value) const;

    uint16_t Flags() const { return flags_; }
    int Scale() const { return scale_; }
    int Offset() const { return offset_; }

protected:
    int scale_;
    int offset_;
    int lastPos_ = INT_MAX;
    uint16_t flags_;
    uint16_t state_ = 0;  // bit 0 the companion holds a new value, bit 1 moved by the program
};
