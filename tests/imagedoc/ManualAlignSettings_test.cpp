#include "imagedoc/ManualAlignSettings.h"

#include <gtest/gtest.h>

#include <vector>

#include "DocTestSupport.h"
#include "base/LeBytes.h"
#include "data/XtdMemFile.h"
#include "imagedoc/ImageDocument.h"

namespace ORV_UNITY_ID {

namespace {

std::vector<uint8_t> StateBytes(const uint16_t state[22])
{
    std::vector<uint8_t> bytes(44);
    for (int i = 0; i < 22; ++i)
        PutU16LE(&bytes[2 * i], state[i]);
    return bytes;
}

} // namespace

// A new window's block holds the documented defaults in their fields.
TEST(ManualAlignSettings, NewWindowDefaults)
{
    ScriptedImageQuestions q;
    ImageDocument doc(q);
    const ManualAlignSettings s = ManualAlignSettings::FromState(doc.Alignment().manualAlignState);
    EXPECT_EQ(s.levels[0], 0xFFFF);
    EXPECT_EQ(s.levels[1], 1);
    EXPECT_EQ(s.levels[2], 1);
    EXPECT_EQ(s.backgrounds[0], 0);
    EXPECT_EQ(s.searchCount, 3);
    EXPECT_EQ(s.searchRadius, 1);
    EXPECT_EQ(s.method, 2);
    EXPECT_EQ(s.options, 0x17C);
    EXPECT_EQ(s.resolution, 3);
    EXPECT_EQ(s.limit, 0.0);
    EXPECT_EQ(s.interpRadius, 1);
    EXPECT_EQ(s.stopAbove, 0);
}

// The word map, byte for byte: 44, levels, backgrounds, count, radius,
// method, a kept word, options with bit 15, resolution, the limit as a
// little-endian double, radius of the fit, stop value, kept words.
TEST(ManualAlignSettings, GoldenBytesOfTheBlock)
{
    ManualAlignSettings s;
    s.levels[0] = 2, s.levels[1] = 3, s.levels[2] = 0;
    s.backgrounds[0] = -5, s.backgrounds[1] = 7, s.backgrounds[2] = 128;
    s.searchCount = 4, s.searchRadius = 12, s.method = 3;
    s.options = 0x1A5;
    s.resolution = 2;
    s.limit = 12.5; // 0x4029000000000000
    s.interpRadius = 6;
    s.stopAbove = 999;
    uint16_t state[22] = {44, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x1234, 0, 0, 0, 0, 0, 0, 0, 0, 0xAAAA, 0xBBBB, 0xCCCC};
    s.ToState(state);
    const std::vector<uint8_t> expected = {
        0x2C, 0x00, 0x02, 0x00, 0x03, 0x00, 0x00, 0x00, 0xFB, 0xFF, 0x07, 0x00, 0x80, 0x00, 0x04, 0x00,
        0x0C, 0x00, 0x03, 0x00, 0x34, 0x12, 0xA5, 0x81, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
        0x29, 0x40, 0x06, 0x00, 0xE7, 0x03, 0xAA, 0xAA, 0xBB, 0xBB, 0xCC, 0xCC};
    EXPECT_EQ(StateBytes(state), expected);
    const ManualAlignSettings back = ManualAlignSettings::FromState(state);
    EXPECT_EQ(back.options, 0x1A5);
    EXPECT_EQ(back.limit, 12.5);
    EXPECT_EQ(back.backgrounds[0], -5);
    EXPECT_EQ(back.stopAbove, 999);
}

// Through an image-processing record the block comes back whole, "&Skalierung
// einrasten" (bit 8) included; a block of the older version is brought up
// to date (bit 8 then meant the sub-pixel fit).
TEST(ManualAlignSettings, ProcessingRecordRoundTrip)
{
    struct Case {
        const char* name;
        uint16_t flagWord;
        uint16_t expectedFlags, expectedRadius, expectedStop;
    };
    const Case cases[] = {
        {"current with snap", 0x817C, 0x817C, 6, 17},
        {"older with fit", 0x0101, 0x8044, 1, 17},
        {"older without centroid", 0x0000, 0x8044, 6, 999},
    };
    for (const Case& c : cases) {
        ScriptedImageQuestions qa;
        ImageDocument a(qa);
        a.SetLocalImage(GreyDocImage(4, 3, 100), false);
        ManualAlignSettings s = ManualAlignSettings::FromState(a.Alignment().manualAlignState);
        s.limit = 3.25;
        s.interpRadius = 6;
        s.stopAbove = 17;
        s.ToState(a.Alignment().manualAlignState);
        a.Alignment().manualAlignState[11] = c.flagWord;
        XtdMemFile w;
        w.InitForWriting(0, "");
        ASSERT_EQ(a.WriteProcessing(w, false), nullptr) << c.name;
        ASSERT_EQ(w.Close(true), nullptr);
        const std::vector<uint8_t> bytes(w.Bytes(), w.Bytes() + w.DataLength());
        XtdMemFile r;
        ASSERT_EQ(r.AttachForeign(bytes.data(), bytes.size()), nullptr);
        ScriptedImageQuestions qb;
        ImageDocument b(qb);
        ASSERT_EQ(b.ReadProcessing(r, 0, 0, nullptr), nullptr) << c.name;
        EXPECT_EQ(b.Alignment().manualAlignState[11], c.expectedFlags) << c.name;
        const ManualAlignSettings t = ManualAlignSettings::FromState(b.Alignment().manualAlignState);
        EXPECT_EQ(t.interpRadius, c.expectedRadius) << c.name;
        EXPECT_EQ(t.stopAbove, c.expectedStop) << c.name;
        EXPECT_EQ(t.limit, 3.25) << c.name;
    }
}

}  // namespace ORV_UNITY_ID
