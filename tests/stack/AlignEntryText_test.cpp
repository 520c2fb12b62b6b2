// The alignment text line of an entry: the default entry, matched and
// distorted entries, long shifts cut, index, full path and frame index.
#include "stack/AlignEntryText.h"

#include <gtest/gtest.h>

#include <string>

#include "stack/ImageListEntry.h"
#include "support/CaseNames.h"

namespace ORV_UNITY_ID {

namespace {

struct TextCase {
    const char* name;
    float x, y, angle, scale;
    int order, nr;
    uint16_t mismatch;
    uint32_t frame;
    uint32_t flags;
    const char* text;
};

// Lets GoogleTest show a failing case by its name.
void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

class AlignText : public testing::TestWithParam<TextCase> {};

} // namespace

TEST_P(AlignText, FormatsTheEntryLine)
{
    const TextCase& c = GetParam();
    ImageListEntry e;
    // Shifts are in 1/256 pixel and the angle is in radians.
    e.X = c.x, e.Y = c.y, e.Angle = c.angle, e.Scaling = c.scale;
    e.Trans.order = c.order;
    e.Trans.nr = c.nr;
    e.Mismatch = c.mismatch;
    e.Frameindex = c.frame;
    // The leading character shows that the formatter appends to the text and keeps what is already
    // there.
    std::string text = ">";
    FormatAlignEntry(e, "/data/night 1/IMG_0042.CR2", text, c.flags);
    EXPECT_EQ(text, std::string(">") + c.text);
}

// Shifts are printed negated and divided by 256: X = -3200 gives 12.5 and Y = 512 gives -2.
// Mismatch 384 gives 1.5 in the same unit, without the sign change. The flags carry an index from
// bit 8 upwards, printed plus one, so 4 << 8 starts the line with 5:. The cases with 0x4 end
// without a file name, and there frame index 3 appears as [3] while 0 adds nothing.
INSTANTIATE_TEST_SUITE_P(
    Entry, AlignText,
    testing::Values(
        TextCase{"defaultEntry", 0, 0, 0, 1, 0, 0, 0, 0, 0, " 0\t 0\t 0°   \t1.0x   \t     0\tIMG_0042.CR2"},
        TextCase{"matched", -3200, 512, 0.0174532925f, 1, 1, 40, 384, 0, 0,
                 " 12.5\t-2\t 1.0000°\t1.0x   \t +  1.5\tIMG_0042.CR2"},
        TextCase{"longShiftsCut", 123456.7f, -98765.4f, 0, 2, 4, 9, 0, 3, 0x4,
                 "-482.3\t 385.8\t 0°   \t2.0000x\t ++* 0\t[3] "},
        TextCase{"indexFullPathNoUnitScale", 256, 0, 0, 1, 3, 9, 256, 0, (4u << 8) | 0x2 | 0x1 | 0x8,
                 "5:\t-1\t 0\t 0°   \t ++ 1\t/data/night 1/IMG_0042.CR2"},
        TextCase{"linearWithoutPairs", 0, 0, 0, 1, 1, 2, 0, 0, 0x4, " 0\t 0\t 0°   \t1.0x   \t 0\t"}),
    NamedCaseName());

}  // namespace ORV_UNITY_ID
