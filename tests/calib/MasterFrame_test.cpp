/*
 * Checks how a kind name is put into a text format, how grey pixels on an image diagonal are
 * counted, and what Release clears in a master. The texts run from a table of cases, while the
 * other tests build small images with GreyImage and change single pixels with PutPixel.
 */
#include "calib/MasterFrame.h"

#include "MasterImages.h"
#include "support/CaseNames.h"

#include <gtest/gtest.h>

namespace ORV_UNITY_ID {

namespace {

struct KindTextCase {
    const char* name;
    int kind;
    const char* format;
    const char* want;
};

void PrintTo(const KindTextCase& c, std::ostream* os) { *os << c.name; }

class MasterKindTextTable : public ::testing::TestWithParam<KindTextCase> {};

TEST_P(MasterKindTextTable, FillsFirstPlaceholder)
{
    const KindTextCase& c = GetParam();
    EXPECT_EQ(MasterKindText(c.kind, c.format), c.want);
}

// Kind 5 shares the text of kind 3. The format matters too: kind 1 gives "Flat" for "%s" but
// "Hellbild" for "%sbild". An escaped "%%s" is no placeholder and keeps both percent signs.
const KindTextCase kKindTexts[] = {
    {"DefaultDark", 0, "%s", "Dark"},
    {"DefaultFlat", 1, "%s", "Flat"},
    {"DefaultBias", 2, "%s", "Bias"},
    {"BadPixelRecord", 3, "%s", "Badpixel"},
    {"OtherCodeIsBadPixel", 5, "%s", "Badpixel"},
    {"HotPixel", 8, "%s", "Hotpixel"},
    {"ScalingSlipKept", 1, "Skalierunng des Master-%ss", "Skalierunng des Master-Flats"},
    {"GermanDark", 0, "%sbild", "Dunkelbild"},
    {"GermanFlat", 1, "%sbild", "Hellbild"},
    {"BiasHasNoGermanForm", 2, "%sbild", "Biasbild"},
    {"EscapedPlaceholderUnchanged", 0, "100%%s", "100%%s"},
    {"OnlyFirstPlaceholder", 2, "%s und %s", "Bias und %s"},
    {"NoPlaceholder", 0, "Kein Platzhalter", "Kein Platzhalter"},
};

INSTANTIATE_TEST_SUITE_P(Kinds, MasterKindTextTable, ::testing::ValuesIn(kKindTexts),
                         NamedCaseName());

TEST(DiagonalGreyCount, CountsNonZeroGreyDiagonalPixels)
{
    Arry a = GreyImage(3, 100, 7);
    EXPECT_EQ(DiagonalGreyCount(a), 3);
    // Black on the diagonal is not counted, so the three pixels (0, 0), (1, 1), (2, 2) give 2.
    PutPixel(a, 1, 1, dRGB16Pixel(0, 0, 0));
    EXPECT_EQ(DiagonalGreyCount(a), 2);
}

TEST(DiagonalGreyCount, ColourOnlyOnTheDiagonalCounts)
{
    Arry a = GreyImage(3, 100, 7);
    PutPixel(a, 0, 50, dRGB16Pixel(1, 2, 3)); // off the diagonal: not seen
    EXPECT_EQ(DiagonalGreyCount(a), 3);
    PutPixel(a, 2, 2, dRGB16Pixel(1, 2, 3));
    // One coloured diagonal pixel turns the whole result into -1 instead of lowering the count.
    EXPECT_EQ(DiagonalGreyCount(a), -1);
}

TEST(MasterFrame, ReleaseFreesImageAndFlags)
{
    MasterFrame m;
    m.image = GreyImage(2, 2, 1);
    m.flags = MasterFrame::kConfirmed | MasterFrame::kRawMark;
    m.path = "bias.fits";
    m.Release();
    EXPECT_FALSE(m.HasImage());
    EXPECT_EQ(m.flags, 0u);
    // The path outlives the image.
    EXPECT_EQ(m.path, "bias.fits");
}

} // namespace

}  // namespace ORV_UNITY_ID
