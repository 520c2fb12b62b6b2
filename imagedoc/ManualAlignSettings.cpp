// The manual alignment's settings in the window's settings block.
#include "imagedoc/ManualAlignSettings.h"

#include <cstring>

// Unpacks the settings from fixed words of the block and packs them into the same words again.
// Word 0 is neither read nor written, so ToState needs a block that already holds it.
ManualAlignSettings ManualAlignSettings::FromState(const uint16_t state[22])
{
    ManualAlignSettings s;
    for (int c = 0; c < 3; ++c) {
        s.levels[c] = state[1 + c];
        s.backgrounds[c] = static_cast<int16_t>(state[4 + c]);
    }
    s.searchCount = state[7];
    s.searchRadius = state[8];
    s.method = state[9];
    s.options = static_cast<uint16_t>(state[11] & ~kVersionMark);
    s.resolution = state[12];
    uint64_t bits = 0;
    // The lowest 16 bits come first: a limit of 1.0 is 0x3FF0000000000000, so word 16 holds 0x3FF0
    // and words 13 to 15 hold 0.
    for (int k = 0; k < 4; ++k)
        bits |= static_cast<uint64_t>(state[13 + k]) << (16 * k);
    std::memcpy(&s.limit, &bits, sizeof bits);
    s.interpRadius = state[17];
    s.stopAbove = state[18];
    return s;
}

void ManualAlignSettings::ToState(uint16_t state[22]) const
{
    for (int c = 0; c < 3; ++c) {
        state[1 + c] = levels[c];
        state[4 + c] = static_cast<uint16_t>(backgrounds[c]);
    }
    state[7] = searchCount;
    state[8] = searchRadius;
    state[9] = method;
    // The mark exists only in the block and FromState strips it: options 0x017C are stored as
    // 0x817C.
    state[11] = static_cast<uint16_t>(options | kVersionMark);
    state[12] = resolution;
    uint64_t bits;
    std::memcpy(&bits, &limit, sizeof bits);
    for (int k = 0; k < 4; ++k)
        state[13 + k] = static_cast<uint16_t>(bits >> (16 * k));
    state[17] = interpRadius;
    state[18] = stopAbove;
}
