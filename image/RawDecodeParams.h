// The raw-decoding settings every opened image takes over from its format
// parameters: gain, black offset, raw flags and the decoding choice with its
// max-filter divisor.
#pragma once

#include <cstdint>

struct ImageViewParams;

// rawFlags bits.
enum RawFlags : uint16_t {
    kRawAcceptOverflow = 0x0001,
    kRawSigned = 0x0002,
    kRawNoCameraWhiteBalance = 0x0004,
    kRawDarkIsRaw = 0x0008,
    kRawNoAutoSaturation = 0x0010,
    kRawBlackModeMask = 0x0060, // 0 automatic, 1 never correct, 2 always adapt
    kRawMonochrome = 0x0080,
    kRawNoZeroInFlat = 0x0100,
};

struct RawDecodeParams {
    double whiteScale = 1.0;
    double blackOffset = 0.0;
    uint16_t rawFlags = 0;
    uint16_t decodeChoice = 0; // bits 0-6 choice, bits 7-15 max-filter divisor

    // Copies the four fields from view; without a view the defaults.
    void InitFrom(const ImageViewParams* view);

    // DecodeModeToMethod of the choice; monochrome caps it at -1 (keep the
    // mosaic instead of interpolating colours; block sizes stay).
    int GetMethod() const;

    // Black-level mode 0..2 of bits 5-6.
    int BlackLevelMode() const { return (rawFlags & kRawBlackModeMask) >> 5; }
    // Max-filter divisor of superpixel and binning, 0 when off.
    int MaxFilterDivisor() const { return decodeChoice >> 7; }
};
