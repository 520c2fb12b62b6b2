// The saved view of a data-set grid, kept by its owner in a project record:
// 40 bytes, little-endian, read and written field by field.
#pragma once

#include <cstdint>

struct GridViewState {
    static constexpr int kBytes = 40;
    // Flag bits.
    static constexpr uint32_t kRowWise = 0x1;
    static constexpr uint32_t kModified = 0x2;
    static constexpr uint32_t kNotSynced = 0x10000000;

    int32_t owner = 0;        // the owner's (data-set number); the grid leaves it
    uint32_t flags = 0;       // bits 2-11 row height, 12-19 font height byte, 20-27 weight / 16
    int32_t row = 0;          // current row, from 0
    int32_t column = 0;       // current column - 1
    double upperLimit = 0;
    double lowerLimit = 0;
    int32_t digits = 0;       // positive: significant digits, negative: fixed decimals
    int32_t colWidth = 0;     // pixels, 0 = keep

    int RowHeight() const { return static_cast<int>((flags >> 2) & 0x3FF); }
    // The font height as a signed byte (0 = keep the font).
    int FontHeight() const { return static_cast<int8_t>((flags >> 12) & 0xFF); }
    int FontWeight() const { return static_cast<int>((flags >> 20) & 0xFF) * 16; }

    void Write(uint8_t* out) const;
    static GridViewState Read(const uint8_t* in);
};
