// The manual alignment's settings as the dialog binds them, and their place
// in the image window's 22-word settings block that image-processing files
// store (words counted from 0: 0 the block's size in bytes, 1..3 levels,
// 4..6 backgrounds, 7 search count, 8 search radius, 9 method, 11 options
// with bit 15 as the version mark, 12 resolution, 13..16 the limit as a
// little-endian double, 17 interpolation radius, 18 stop value; 10 and
// 19..21 are kept as they are).
#pragma once

#include <cstdint>

struct ManualAlignSettings {
    // Option bits.
    static constexpr uint16_t kAlwaysCentroid = 0x1;  // ".. immer Sch&werpunktsuche"
    static constexpr uint16_t kLockMarked = 0x2;      // "&Markierte Bilder sperren"
    static constexpr uint16_t kAutoAdjust = 0x4;      // "Auto-&Justage"
    static constexpr uint16_t kCoupled = 0x8;         // "&§"
    static constexpr uint16_t kRotation = 0x10;       // "Rotation"
    static constexpr uint16_t kSearchBoth = 0x20;     // "oo"
    static constexpr uint16_t kFromOwnPosition = 0x40; // ".. ab aktueller &Position"
    static constexpr uint16_t kMarkedOnly = 0x80;     // "&Nur markierte Bilder auswählen"
    static constexpr uint16_t kSnapScale = 0x100;     // "&Skalierung einrasten"
    static constexpr uint16_t kVersionMark = 0x8000;

    uint16_t levels[3] = {0xFFFF, 1, 1};   // 0xFFFF in red: not yet set
    int16_t backgrounds[3] = {0, 0, 0};
    uint16_t searchCount = 3;
    uint16_t searchRadius = 1;
    uint16_t method = 2;
    uint16_t options = 0x017C;
    uint16_t resolution = 3;
    double limit = 0.0;
    uint16_t interpRadius = 1;
    uint16_t stopAbove = 0;

    bool Has(uint16_t bit) const { return (options & bit) != 0; }

    // The fields from a settings block, and back (the block's other words
    // stay as they are).
    static ManualAlignSettings FromState(const uint16_t state[22]);
    void ToState(uint16_t state[22]) const;
};
