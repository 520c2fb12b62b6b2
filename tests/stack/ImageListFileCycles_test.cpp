// The image-list text file saved and loaded again and again keeps every
// entry field, the 1/256 mismatch included; a name whose closing quote is
// missing ends at the first comma and its entry keeps its numbers.
#include "stack/ImageListFile.h"

#include <gtest/gtest.h>

#include <string>

#include "stack/ImageList.h"

namespace ORV_UNITY_ID {

namespace {

// Says No to each question and drops each notice. Entry 0 below is the master and has a shift, so
// the first load asks about it, and No resets the master alone.
class SilentQuestions : public ImageListFileQuestions {
public:
    bool AskYesNo(const std::string&, const std::string&) override { return false; }
    void Notify(const std::string&, const std::string&) override {}
};

} // namespace

TEST(ImageListFileCycles, TenSavesAndLoadsChangeNoField)
{
    ImageList list;
    // In steps of 1/256: 1234 means 4.8203125 and 65535 means 255.99609375. A text with too few
    // digits would merge neighbours such as 65534 and 65535.
    const uint16_t mismatches[] = {0, 1, 255, 1234, 4095, 25600, 65534, 65535};
    for (int i = 0; i < 8; ++i) {
        list.SetEntry(i, "/Bilder/f" + std::to_string(i) + ".fit");
        ImageListEntry e = GetDefaultEntry();
        // The writer goes by number, so a number equal to the position keeps entry i at place i
        // after loading; the comparisons by index need that.
        e.Number = i;
        e.Frameindex = uint32_t(i);
        e.X = float(-1000.0 + 377.0 * i);
        e.Y = float(513.0 - 91.0 * i);
        e.SetRotation(float(0.0017 * (i - 4)));
        e.SetScale(float(1.0 + 0.0003 * i));
        e.Format = i;
        e.Select = uint16_t(i % 2);
        e.Mismatch = mismatches[i];
        e.UpdateTrans();
        list.PutEntry(i, e);
    }
    list.Master_Index = 0;
    SilentQuestions q;
    ImageListFileSettings settings;
    ImageList first;
    ASSERT_EQ(ParseImageListText(FormatImageListText(list, settings), false, first, settings, q), 8);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(first.GetEntry(i).Mismatch, mismatches[i]) << i;
    // The baseline comes after the first load, not from the list built above, because that load
    // resets the master's correction. From here on nothing may change.
    const std::string once = FormatImageListText(first, settings);
    ImageList cycled = first;
    for (int cycle = 0; cycle < 10; ++cycle) {
        ImageList next;
        ASSERT_EQ(ParseImageListText(FormatImageListText(cycled, settings), false, next, settings, q), 8);
        cycled = next;
    }
    // Comparing whole texts also catches drift in the header settings, which the field checks
    // below do not look at.
    EXPECT_EQ(FormatImageListText(cycled, settings), once);
    for (int i = 0; i < 8; ++i) {
        const ImageListEntry a = first.GetEntry(i), b = cycled.GetEntry(i);
        EXPECT_EQ(b.Mismatch, mismatches[i]) << i;
        EXPECT_EQ(b.X, a.X) << i;
        EXPECT_EQ(b.Y, a.Y) << i;
        EXPECT_EQ(b.Angle, a.Angle) << i;
        EXPECT_EQ(b.Scaling, a.Scaling) << i;
        EXPECT_EQ(b.Select, a.Select) << i;
        EXPECT_EQ(b.Format, a.Format) << i;
    }
}

struct QuoteCase {
    const char* line;
    const char* name;
    uint32_t frameIndex;
    // Stored as -256 times the number in the text, so -2 gives 512.
    float x;
};

class ImageListFileQuotes : public testing::TestWithParam<QuoteCase> {};

TEST_P(ImageListFileQuotes, NameEndsWhereItShould)
{
    const QuoteCase& c = GetParam();
    ImageList list;
    ImageListFileSettings settings;
    SilentQuestions q;
    // The line is the second entry: the master's own shift would be reset.
    const std::string text = std::string("#Master_Index=0\r\n\"/a/m.fit\"\r\n") + c.line + "\r\n";
    ASSERT_EQ(ParseImageListText(text, false, list, settings, q), 2);
    EXPECT_EQ(list.Name(1), c.name);
    EXPECT_EQ(list.GetEntry(1).Frameindex, c.frameIndex);
    EXPECT_EQ(list.GetEntry(1).X, c.x);
}

// In order: a closed quote, a comma inside closed quotes, a missing closing quote, no quotes, and
// an open quote with no numbers after it, where frame index and shift stay 0.
INSTANTIATE_TEST_SUITE_P(
    Lines, ImageListFileQuotes,
    testing::Values(QuoteCase{"\"/a/b.fit\", 3, -2, 0", "/a/b.fit", 3, 512.0f},
                    QuoteCase{"\"/a/b,c.fit\", 3, -2, 0", "/a/b,c.fit", 3, 512.0f},
                    QuoteCase{"\"/a/b.fit, 3, -2, 0", "/a/b.fit", 3, 512.0f},
                    QuoteCase{"/a/b.fit, 3, -2, 0", "/a/b.fit", 3, 512.0f},
                    QuoteCase{"\"/a/b.fit", "/a/b.fit", 0, 0.0f}));

}  // namespace ORV_UNITY_ID
