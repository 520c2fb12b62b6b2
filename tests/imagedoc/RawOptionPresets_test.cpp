// The raw-decoding box preset of the master dialogs over the source's
// capabilities and the remembered raw-master choice.
#include "imagedoc/RawOptionPresets.h"

#include "image/RawDecodeParams.h"

#include <gtest/gtest.h>

namespace ORV_UNITY_ID {

namespace {

// Boxes from bit 4 on: white balance 0x10, auto black 0x20, raw 0x40,
// auto saturation 0x80.
constexpr uint32_t kWb = 0x10, kAb = 0x20, kRaw = 0x40, kAs = 0x80;

struct PresetCase {
    uint32_t capability;
    uint16_t rawFlags;
    int choice;
    uint32_t checksBefore;
    uint32_t checks;
    uint32_t enables;
    bool neutral;  // scale 1 and offset 0
};

}  // namespace

TEST(PresetRawOptions, FollowsCapabilityFlagsAndChoice)
{
    const PresetCase cases[] = {
        // First use with a raw-capable source: the raw box alone is checked.
        {15, 0, -1, 0, kRaw, kAb | kRaw | kAs, true},
        {31, 0, 1, 0, kRaw, kWb | kAb | kRaw | kAs, true},
        // Capability 1: the raw box disabled and left as it was.
        {1, 0, -1, kRaw, kWb | kAb | kAs | kRaw, 0, false},
        {1, 0, -1, 0, kWb | kAb | kAs, 0, false},
        // The user chose no raw master: the boxes follow the flags.
        {15, 0, 0, kRaw, kWb | kAb | kAs, kAb | kRaw | kAs, false},
        {15, 0x04 | 0x20 | 0x10, 0, 0, 0, kAb | kRaw | kAs, false},
        // Raw master without auto black: the other boxes stay.
        {13, 0, -1, 0, kWb | kAb | kAs | kRaw, kRaw | kAs, false},
    };
    for (const PresetCase& c : cases) {
        RawDecodeParams d;
        d.whiteScale = 2.5;
        d.blackOffset = 100;
        d.rawFlags = c.rawFlags;
        RawOptionBoxes boxes{c.checksBefore | 0x1, 0x1};
        PresetRawOptions(d, c.capability, boxes, 4, true, c.choice);
        EXPECT_EQ(boxes.checks, c.checks | 0x1) << c.capability << "/" << c.choice;
        EXPECT_EQ(boxes.enables, c.enables | 0x1) << c.capability << "/" << c.choice;
        EXPECT_EQ(d.whiteScale, c.neutral ? 1.0 : 2.5);
        EXPECT_EQ(d.blackOffset, c.neutral ? 0.0 : 100.0);
    }
}

TEST(PresetRawOptions, WithoutRawBoxOnlyTheThreeBoxes)
{
    RawDecodeParams d;
    d.whiteScale = 3;
    RawOptionBoxes boxes{0, 0};
    // The flat's boxes from bit 11 on: bit 13 is not the flat's and stays.
    PresetRawOptions(d, 31, boxes, 11, false, -1);
    EXPECT_EQ(boxes.checks, (1u << 11) | (1u << 12) | (1u << 14));
    EXPECT_EQ(boxes.enables, (1u << 11) | (1u << 12) | (1u << 14));
    EXPECT_EQ(d.whiteScale, 3.0);
}

}  // namespace ORV_UNITY_ID
