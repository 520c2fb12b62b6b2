// The preset of the raw-decoding check boxes in the master dialogs: white
// balance (bit s), auto black (s + 1), raw master (s + 2) and auto saturation
// (s + 3), set from the decoding settings, the source's capabilities and the
// user's remembered raw-master choice.
#pragma once

#include <cstdint>

struct RawDecodeParams;

// Capability bits of the frames a master is made from.
enum RawCapability : uint32_t {
    kRawCapGainZero = 0x01,    // FITS, RAW or float frames
    kRawCapAutoBlack = 0x02,
    kRawCapRawMaster = 0x04,   // with 0x01: a raw master can be made
    kRawCapAutoSaturation = 0x08,
    kRawCapWhiteBalance = 0x10,
};

// A dialog's check and enable bits.
struct RawOptionBoxes {
    uint32_t checks = 0;
    uint32_t enables = 0;
};

// Sets the boxes from bit s on. With withRaw, the raw-master box is enabled
// only for a source that can give a raw master (its check then stays as it
// was when it cannot); it is checked unless rawChoice is 0 (-1 undecided, 0
// no, 1 yes), and a checked box with auto black possible unchecks the other
// three and makes the decoding scale 1 and offset 0.
void PresetRawOptions(RawDecodeParams& decode, uint32_t capability, RawOptionBoxes& boxes, int s, bool withRaw,
                      int rawChoice);
