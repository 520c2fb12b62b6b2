// The raw-decoding box preset of the master dialogs.
#include "imagedoc/RawOptionPresets.h"

#include "image/RawDecodeParams.h"

namespace {

// Sets check and enable bits for four neighbouring boxes from the decoding flags and the source's
// capabilities. PresetRawOptions first handles the three decoding boxes, then the raw-master box,
// which may clear the others again, so that order matters.
void Put(uint32_t& word, uint32_t bits, bool on)
{
    word = on ? word | bits : word & ~bits;
}

}  // namespace

void PresetRawOptions(RawDecodeParams& decode, uint32_t capability, RawOptionBoxes& boxes, int s, bool withRaw,
                      int rawChoice)
{
    // With s = 4 the boxes are bits 16, 32, 64 and 128. Other bits of both words stay unchanged.
    const uint32_t wb = 1u << s, ab = 1u << (s + 1), raw = 1u << (s + 2), as = 1u << (s + 3);
    const uint16_t f = decode.rawFlags;
    Put(boxes.checks, wb, !(f & 0x04));
    // Only the value 0x20 of this two-bit field unchecks the box.
    Put(boxes.checks, ab, (f & 0x60) != 0x20);
    Put(boxes.checks, as, !(f & 0x10));
    Put(boxes.enables, ab, capability & kRawCapAutoBlack);
    Put(boxes.enables, as, capability & kRawCapAutoSaturation);
    Put(boxes.enables, wb, capability & kRawCapWhiteBalance);
    if (!withRaw)
        return;
    const uint32_t rawMaster = kRawCapGainZero | kRawCapRawMaster;
    if ((capability & rawMaster) != rawMaster) {
        Put(boxes.enables, raw, false);
        return;
    }
    Put(boxes.enables, raw, true);
    // An undecided choice of -1 counts as checked.
    const bool checked = rawChoice != 0;
    Put(boxes.checks, raw, checked);
    if (checked && (capability & kRawCapAutoBlack)) {
        // A raw master is made from the untouched sensor values.
        Put(boxes.checks, wb | ab | as, false);
        decode.whiteScale = 1.0;
        decode.blackOffset = 0.0;
    }
}
