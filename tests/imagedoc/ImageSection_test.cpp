// Sections: the stored form (y from the bottom row) against the user's form
// (y from the top edge) with clipping, whether a section restricts an image,
// scaling with halves rounded up, and shifting to a new origin.
#include "imagedoc/ImageSection.h"

#include "DocTestSupport.h"
#include "imagedoc/ImageDocument.h"
#include "support/CaseNames.h"

#include <gtest/gtest.h>

#include <ostream>

namespace ORV_UNITY_ID {

namespace {

// A count with all bits set marks an unbounded axis; it is also the count that ResetSection leaves
// behind.
constexpr uint32_t kAll = 0xFFFFFFFFu;

// Pairs a section in stored form, start and count per axis with y from the bottom row, with the
// rectangle expected in user form for an image of w x h.
struct ClipCase {
    const char* name;
    uint32_t w, h;
    uint32_t xs, xc, ys, yc;
    RegionRect expected;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of ClipCase; without it a case would be printed as raw bytes.
void PrintTo(const ClipCase& c, std::ostream* os)
{
    *os << c.name;
}

class SectionClip : public testing::TestWithParam<ClipCase> {};

TEST_P(SectionClip, GivesTheUserForm)
{
    const ClipCase& c = GetParam();
    const SubFieldRange s[2] = {{c.xs, c.xc, 1}, {c.ys, c.yc, 1}};
    const RegionRect r = ClipSectionToImage(s, c.w, c.h);
    EXPECT_EQ(r.left, c.expected.left);
    EXPECT_EQ(r.top, c.expected.top);
    EXPECT_EQ(r.width, c.expected.width);
    EXPECT_EQ(r.height, c.expected.height);
}

// The top edge is height - start - count after clipping: 800 - 5 - 20 = 775 for the first row.
// Start 790 with count 50 keeps 10 rows and reaches top 0. In the last row 200 + kAll would wrap
// to 199 in 32 bits, so the count has to be limited without forming that sum.
INSTANTIATE_TEST_SUITE_P(
    Table, SectionClip,
    testing::Values(ClipCase{"inside", 1000, 800, 10, 100, 5, 20, {10, 775, 100, 20}},
                    ClipCase{"bottom rows", 1000, 800, 0, 50, 0, 10, {0, 790, 50, 10}},
                    ClipCase{"width past right edge", 1000, 800, 950, 100, 0, 800, {950, 0, 50, 800}},
                    ClipCase{"height past top edge", 1000, 800, 0, 10, 790, 50, {0, 0, 10, 10}},
                    ClipCase{"unbounded counts", 1000, 800, 0, kAll, 0, kAll, {0, 0, 1000, 800}},
                    ClipCase{"unbounded x from 200", 1000, 800, 200, kAll, 100, 100, {200, 600, 800, 100}}),
    PrintedCaseName());

TEST(SectionRestricts, StartsAndCountsAgainstTheImage)
{
    const Arry image = GreyDocImage(40, 30, 100);
    SubFieldRange s[2];
    // After the reset the starts are 0 and the counts unbounded, which restricts nothing.
    ResetSection(s);
    EXPECT_FALSE(SectionRestricts(s, &image));
    EXPECT_FALSE(SectionRestricts(nullptr, &image));
    s[0].count = 40;
    s[1].count = 30;
    EXPECT_FALSE(SectionRestricts(s, &image)) << "counts equal to the size cut nothing";
    s[1].count = 29;
    EXPECT_TRUE(SectionRestricts(s, &image));
    EXPECT_FALSE(SectionRestricts(s, nullptr)) << "without an image only the starts count";
    s[1].start = 1;
    EXPECT_TRUE(SectionRestricts(s, nullptr));
}

TEST(SectionOrigin, TopEdgeDistanceNeverNegative)
{
    const Arry image = GreyDocImage(40, 30, 100);
    const SubFieldRange s[2] = {{7, 10, 1}, {5, 20, 1}};
    // The x origin is the start itself, while the y origin is the distance from the top: 30 - 5 -
    // 20 = 5. For the tall section 30 - 25 - 20 = -15 is raised to 0. Without an image no top
    // distance can be formed, and the result is 0.
    EXPECT_EQ(SectionOrigin(s, 0, &image), 7);
    EXPECT_EQ(SectionOrigin(s, 1, &image), 5);
    EXPECT_EQ(SectionOrigin(s, 1, nullptr), 0);
    const SubFieldRange tall[2] = {{0, 10, 1}, {25, 20, 1}};
    EXPECT_EQ(SectionOrigin(tall, 1, &image), 0);
    EXPECT_EQ(SectionOrigin(nullptr, 0, &image), 0);
}

TEST(ScaleSection, HalvesRoundUpAndTheWholeImageStays)
{
    // Halving gives 5, 50.5, 1.5 and 3.5, which become 5, 51, 2 and 4.
    SubFieldRange s[2] = {{10, 101, 1}, {3, 7, 1}};
    ScaleSection(s, 0.5);
    EXPECT_EQ(s[0].start, 5u);
    EXPECT_EQ(s[0].count, 51u);
    EXPECT_EQ(s[1].start, 2u);
    EXPECT_EQ(s[1].count, 4u);

    SubFieldRange reset[2];
    ResetSection(reset);
    // The unbounded count must survive scaling; half of it would be an ordinary count of about 2
    // billion and no longer mean the whole axis.
    ScaleSection(reset, 0.5);
    EXPECT_EQ(reset[0].start, 0u);
    EXPECT_EQ(reset[0].count, kAll);
    EXPECT_EQ(reset[1].count, kAll);

    SubFieldRange same[2] = {{11, 21, 1}, {3, 5, 1}};
    ScaleSection(same, 1.0);
    EXPECT_EQ(same[0].start, 11u);
    EXPECT_EQ(same[0].count, 21u);
}

TEST(ShiftSection, StartBeforeTheOriginIsCutNotWrapped)
{
    // On x the start 5 lies 5 columns before the new origin 10, so the count falls from 20 to 15.
    // On y 30 - 8 = 22 and the count stays.
    SubFieldRange s[2] = {{5, 20, 1}, {30, 10, 1}};
    ShiftSection(s, 10, 8);
    EXPECT_EQ(s[0].start, 0u) << "no unsigned wrap to about 4 billion";
    EXPECT_EQ(s[0].count, 15u) << "the part left of the new origin is gone";
    EXPECT_EQ(s[1].start, 22u);
    EXPECT_EQ(s[1].count, 10u);

    // This x range ends at column 5, wholly before the origin 10; it shrinks to one column at 0
    // and not to an empty or negative count.
    SubFieldRange outside[2] = {{2, 3, 1}, {0, 4, 1}};
    ShiftSection(outside, 10, 0);
    EXPECT_EQ(outside[0].start, 0u);
    EXPECT_EQ(outside[0].count, 1u);

    SubFieldRange whole[2] = {{4, kAll, 1}, {0, kAll, 1}};
    ShiftSection(whole, 2, 2);
    EXPECT_EQ(whole[0].start, 4u) << "an unbounded axis is left alone";
}

TEST(RoundHalfUp, NegativeHalvesRoundUpToo)
{
    // The results match floor(x + 0.5): -2.5 gives -2, where std::round would give -3.
    EXPECT_EQ(RoundHalfUp(50.5), 51.0);
    EXPECT_EQ(RoundHalfUp(-2.5), -2.0);
    EXPECT_EQ(RoundHalfUp(2.49), 2.0);
}

TEST(DocumentSections, ShowDeleteAndCopyTheActiveSection)
{
    ScriptedImageQuestions questions;
    RecordingObserver observer;
    ImageDocument doc(questions, &observer);
    doc.SetLocalImage(DocImage(40, 30, [](int x, int y) { return dRGB16Pixel(uint16_t(x), uint16_t(y), 0); }), false);
    const SubFieldRange s[2] = {{5, 10, 1}, {3, 4, 1}};
    doc.Sections().Set(1, s);
    EXPECT_FALSE(doc.Sections().ShowSection(2)) << "a section in its reset state changes nothing";
    ASSERT_TRUE(doc.Sections().ShowSection(1));
    EXPECT_EQ(doc.Sections().ActiveNumber(), 1);
    Arry part;
    ASSERT_TRUE(doc.Sections().GetSectionImage(part, doc.LocalImage(), false));
    EXPECT_EQ(part.GetDimSize(0), 10u);
    // Red holds x and green holds y, so the first pixel of the part names its origin (5, 3) in the
    // full image.
    EXPECT_EQ(DocPixel(part, 0, 0).Red(), 5);
    EXPECT_EQ(DocPixel(part, 0, 0).Green(), 3);
    ASSERT_TRUE(doc.Sections().ShowSection(1)) << "the active section again shows the whole image";
    EXPECT_FALSE(doc.Sections().HasActiveSubField());
    // With no active section the last argument decides: false gives no image, true gives the whole
    // one.
    EXPECT_FALSE(doc.Sections().GetSectionImage(part, doc.LocalImage(), false));
    ASSERT_TRUE(doc.Sections().GetSectionImage(part, doc.LocalImage(), true));
    EXPECT_EQ(part.GetDimSize(0), 40u);
    // The two successful ShowSection calls account for the count; the refused call for section 2
    // adds nothing.
    EXPECT_EQ(observer.modified, 2);

    // Section 1 is made active again first, so that deleting it must also clear the active number.
    doc.Sections().ShowSection(1);
    doc.Sections().DeleteSection(1);
    EXPECT_EQ(doc.Sections().Get(1), nullptr);
    EXPECT_EQ(doc.Sections().ActiveNumber(), -1);
    EXPECT_FALSE(doc.Sections().HasActiveSubField());
}

TEST(DocumentSections, ScaleAndShiftReachSectionsAndRegions)
{
    ScriptedImageQuestions questions;
    ImageDocument doc(questions);
    const SubFieldRange s[2] = {{10, 101, 1}, {4, 8, 1}};
    doc.Sections().Set(2, s);
    ImageSection r;
    r.range[0] = {3, 5, 1};
    r.range[1] = {1, 1, 1};
    doc.Sections().Regions().AddRegion(r);
    doc.Sections().ScaleSections(0.5);
    EXPECT_EQ(doc.Sections().Get(2)[0].start, 5u);
    EXPECT_EQ(doc.Sections().Get(2)[0].count, 51u);
    // The region's x start 3 becomes 1.5 and rounds to 2, its count 5 becomes 2.5 and rounds to 3.
    EXPECT_EQ(doc.Sections().Regions().Value(0, 0), 2.0);
    EXPECT_EQ(doc.Sections().Regions().Value(0, 1), 3.0);
    // The origin is passed as a pointer to a section that is itself moved, so its starts must be
    // read before they are changed. The section goes from (5, 2) to (0, 0), and the region's x
    // start 2 - 5 = -3 is cut to 0.
    doc.Sections().ShiftToSection(doc.Sections().Get(2));
    EXPECT_EQ(doc.Sections().Get(2)[0].start, 0u);
    EXPECT_EQ(doc.Sections().Get(2)[1].start, 0u);
    EXPECT_EQ(doc.Sections().Regions().Value(0, 0), 0.0) << "cut at the origin, not wrapped";
}

} // namespace

}  // namespace ORV_UNITY_ID
