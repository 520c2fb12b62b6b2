/*
 * Checks how a document answers for its image: which of three sources is shown, which format, file
 * and section state follows from that, and how Bayer rows and pattern numbers depend on the image
 * height. The tests write source fields, own parameters or sections and then query the document,
 * some of them calling UpdateImageState after a list frame has been put in. A shown list frame
 * goes before a data-set image, and that goes before the document's own image. Tables of cases
 * cover the section and row-phase rules.
 */
#include "imagedoc/ImageDocument.h"

#include <gtest/gtest.h>

#include "calib/DebayerIter.h"
#include "imagedoc/BayerPatterns.h"
#include "image/BayerPhase.h"
#include "image/ImageDataFormat.h"
#include "image/ImageFileInfo.h"
#include "support/CaseNames.h"

#include "DocTestSupport.h"

#include <string>

namespace ORV_UNITY_ID {

namespace {

TEST(DocumentImage, ListFrameThenDataSetThenOwnImage)
{
    ScriptedImageQuestions questions;
    ImageDocument doc(questions);
    EXPECT_EQ(doc.GetImageArray(), nullptr);
    Arr2DIter cursor;
    EXPECT_FALSE(doc.InitImageIter(cursor, false));
    Arry copy;
    EXPECT_FALSE(doc.CopyCurrentImage(copy, true, false));

    doc.SetLocalImage(GreyDocImage(4, 3, 100), false);
    // Addresses are compared, so the document must hand out the stored array itself and not a
    // copy.
    EXPECT_EQ(doc.GetImageArray(), &doc.LocalImage());
    Arry set = GreyDocImage(5, 5, 200);
    // The document is given a pointer, so the array must live as long as it is set here; it is
    // taken out again before the last check.
    doc.Source().dataSetImage = &set;
    EXPECT_EQ(doc.GetImageArray(), &set);
    doc.Source().listImage = GreyDocImage(6, 2, 300);
    // The frame takes precedence through this flag, not through its mere presence: clearing it
    // below is enough to give way to the other sources.
    doc.Source().listImageShown = true;
    doc.UpdateImageState();
    EXPECT_EQ(doc.GetImageArray(), &doc.Source().listImage);
    doc.Source().listImageShown = false;
    doc.Source().dataSetImage = nullptr;
    // The own image has stayed in place beneath the two other sources and shows again once they
    // are gone.
    EXPECT_EQ(DocPixel(*doc.GetImageArray(), 0, 0).Red(), 100);
}

TEST(DocumentImage, SixteenBitCopyReadsElementsByDataKind)
{
    ScriptedImageQuestions questions;
    ImageDocument doc(questions);
    Arry grey;
    const int32_t ext[2] = {2, 2};
    grey.InitN(ArryElemType::Double, 2, ext);
    double* e = reinterpret_cast<double*>(grey.Data());
    // Grey 8.8 is scaled by 256: 1.5 gives 384 and 2.0 gives 512, while 300 would give 76800 and
    // is capped. The second element comes out at pixel (0, 1), so y runs fastest in memory.
    e[0] = 1.5;          // grey 8.8
    e[1] = 300.0;        // capped at 65535
    e[2] = 0.0;
    e[3] = 2.0;
    doc.SetLocalImage(std::move(grey), false);
    doc.View().ownParams.format = kKindGrey88;
    Arry copy;
    ASSERT_TRUE(doc.CopyCurrentImage(copy, true, false));
    EXPECT_EQ(DocPixel(copy, 0, 0).Green(), 384);
    EXPECT_EQ(DocPixel(copy, 0, 1).Blue(), 65535);
    EXPECT_EQ(DocPixel(copy, 1, 1).Red(), 512);
    EXPECT_TRUE(DocPixel(copy, 1, 1).IsColour());

    doc.View().ownParams.format = kKindRGB8;
    ASSERT_TRUE(doc.CopyCurrentImage(copy, true, false));
    Arry rgb;
    rgb.InitN(ArryElemType::Double, 2, ext);
    // Red sits in the lowest byte: 0x56 becomes 0x5600 in 16 bits, followed by green 0x34 and blue
    // 0x12.
    reinterpret_cast<double*>(rgb.Data())[0] = 0x123456;
    doc.SetLocalImage(std::move(rgb), false);
    ASSERT_TRUE(doc.CopyCurrentImage(copy, true, false));
    const dRGB16Pixel p = DocPixel(copy, 0, 0);
    EXPECT_EQ(p.Red(), 0x5600);
    EXPECT_EQ(p.Green(), 0x3400);
    EXPECT_EQ(p.Blue(), 0x1200);
}

TEST(DocumentState, ComputedImageFixesTheFormatAndHeightParity)
{
    ScriptedImageQuestions questions;
    ImageDocument doc(questions);
    EXPECT_TRUE(doc.IsFormatFree());
    // True marks the image as computed, which fixes its format. Its 3 rows also set the odd-height
    // bit; the next call, with 4 rows and false, takes back both effects.
    doc.SetLocalImage(GreyDocImage(4, 3, 1), true);
    EXPECT_FALSE(doc.IsFormatFree());
    EXPECT_TRUE(doc.View().ownParams.correctionFlags & kCorrComputedImage);
    EXPECT_TRUE(doc.View().ownParams.format & kFormatOddHeight);
    EXPECT_FALSE(doc.HasFileImage());
    doc.SetLocalImage(GreyDocImage(4, 4, 1), false);
    EXPECT_TRUE(doc.IsFormatFree());
    EXPECT_FALSE(doc.View().ownParams.format & kFormatOddHeight);

    doc.Source().listImage = GreyDocImage(4, 4, 1);
    doc.Source().listImageShown = true;
    doc.Source().shownFormatCode = 0x17;
    doc.Source().shownPreamp = 2.5;
    doc.Source().listFrame.fromFile = true;
    doc.Source().listFrame.formatCode = kFormatTiff;
    EXPECT_FALSE(doc.IsFormatFree());
    EXPECT_EQ(doc.GetShownFormatCode(), 0x17);
    EXPECT_EQ(doc.GetPreamp(), 2.5);
    // The same shown file frame leaves the format free or fixed depending on its code alone.
    doc.Source().listFrame.formatCode = kFormatXdfArray;
    EXPECT_TRUE(doc.IsFormatFree());
    // The code and the preamp value are still stored, but a hidden frame makes the queries fall
    // back to 0 and 1.0.
    doc.Source().listImageShown = false;
    EXPECT_EQ(doc.GetShownFormatCode(), 0);
    EXPECT_EQ(doc.GetPreamp(), 1.0);
}

TEST(DocumentState, QueriesFollowTheShownListFrame)
{
    ScriptedImageQuestions questions;
    ImageDocument doc(questions);
    doc.SetLocalImage(GreyDocImage(4, 4, 1), false);
    EXPECT_FALSE(doc.HasFileImage());
    doc.Source().listImage = GreyDocImage(6, 5, 1);
    doc.Source().listFrame.fromFile = true;
    doc.Source().listFrame.formatCode = kFormatDecodedRawDark;
    doc.Source().listFrame.pattern = 2;
    doc.Source().listFrame.rawWidth = 8;
    doc.Source().listFrame.crop[0] = 2;
    doc.Source().listImageShown = true;
    doc.UpdateImageState();
    EXPECT_TRUE(doc.HasFileImage());
    EXPECT_TRUE(doc.IsCameraRawImage());
    EXPECT_TRUE(doc.IsRawDataImage());
    EXPECT_EQ(doc.FileImage().rawWidth, 8u);
    int32_t margins[4];
    doc.GetCropMargins(margins);
    EXPECT_EQ(margins[0], 2);
    // Clears the margins of the shown frame, so a later query gives 0 where it gave 2.
    doc.ClearCrop();
    doc.GetCropMargins(margins);
    EXPECT_EQ(margins[0], 0);
    // Hiding the frame is enough to make the file queries answer as if there were none, with a raw
    // width of 0.
    doc.Source().listImageShown = false;
    EXPECT_FALSE(doc.IsCameraRawImage());
    EXPECT_EQ(doc.FileImage().rawWidth, 0u);
}

TEST(DocumentState, ListQueries)
{
    ScriptedImageQuestions questions;
    ImageDocument doc(questions);
    EXPECT_TRUE(doc.IsEmpty());
    EXPECT_FALSE(doc.HasImageList());
    // The flag alone does not make a list active; it also needs at least one entry.
    doc.List().Is_Active = true;
    EXPECT_FALSE(doc.IsImageListActive());
    // The names are separated by zero characters, so their number has to be passed along. The
    // literal's own closing zero ends the last name.
    doc.List().AddStrings("a.fits\0b.fits\0c.fits", 3);
    EXPECT_TRUE(doc.HasImageList());
    EXPECT_TRUE(doc.IsImageListActive());
    EXPECT_FALSE(doc.IsEmpty());
    doc.List().Is_Active = false;
    EXPECT_FALSE(doc.IsImageListActive());
}

struct SectionCase {
    const char* name;
    // The ranges for x and y, given as start, count and step.
    SubFieldRange range[2];
    bool restricts;
};

void PrintTo(const SectionCase& c, std::ostream* os) { *os << c.name; }

// The image has columns 0 to 7 and rows 0 to 5. A start at column 8 therefore selects nothing and
// does not restrict. The stepped case takes columns 0, 2, 4 and 6: it spans nearly the whole width
// but still restricts, because it skips columns.
const SectionCase kSections[] = {
    {"Whole", {{0, 8, 1}, {0, 6, 1}}, false},
    {"AsManyAsThereAre", {{0, 0xFFFFFFFFu, 1}, {0, 0xFFFFFFFFu, 1}}, false},
    {"Inner", {{1, 3, 1}, {2, 2, 1}}, true},
    {"LastColumnOnly", {{7, 1, 1}, {0, 6, 1}}, true},
    {"Stepped", {{0, 4, 2}, {0, 6, 1}}, true},
    {"OutsideTheImage", {{8, 2, 1}, {0, 6, 1}}, false},
};

class DocumentSections : public ::testing::TestWithParam<SectionCase> {};

TEST_P(DocumentSections, ActiveOnlyWhenItRestricts)
{
    const SectionCase& c = GetParam();
    ScriptedImageQuestions questions;
    ImageDocument doc(questions);
    doc.SetLocalImage(GreyDocImage(8, 6, 1), false);
    doc.Sections().Set(2, c.range);
    EXPECT_EQ(doc.Sections().ActiveNumber(), -1);
    doc.Sections().SetActive(2);
    // A section can be active by number without restricting anything, so the number and
    // HasActiveSubField are checked separately.
    EXPECT_GE(doc.Sections().ActiveNumber(), 0);
    EXPECT_EQ(doc.Sections().HasActiveSubField(), c.restricts);
    Arry cut;
    EXPECT_EQ(doc.Sections().CutToSection(cut, *doc.GetImageArray()), c.restricts);
    EXPECT_EQ(doc.Sections().GetMasterSection(true) != nullptr, c.restricts);
}

INSTANTIATE_TEST_SUITE_P(Ranges, DocumentSections, ::testing::ValuesIn(kSections), PrintedCaseName());

TEST(DocumentSections, EmptyRangeClearsTheSection)
{
    ScriptedImageQuestions questions;
    ImageDocument doc(questions);
    // A count of zero in one direction is enough to make the whole section empty, even though the
    // other direction has 3 rows.
    const SubFieldRange none[2] = {{0, 0, 1}, {0, 3, 1}};
    doc.Sections().Set(1, none);
    EXPECT_EQ(doc.Sections().Get(1), nullptr);
    EXPECT_EQ(doc.Sections().Get(5), nullptr);
}

struct PhaseCase {
    const char* name;
    bool oddFormat; // own format bit 0x100
    int32_t rows;
    bool toggles;
};

void PrintTo(const PhaseCase& c, std::ostream* os) { *os << c.name; }

// The phase toggles when the parity of the row count differs from that of the reference: 5 rows
// toggle against an even reference but not against an odd one.
const PhaseCase kPhases[] = {
    {"OddRows", false, 5, true},
    {"EvenRows", false, 4, false},
    {"OddRowsOfOddReference", true, 5, false},
    {"EvenRowsOfOddReference", true, 4, true},
};

class BayerRowPhase : public ::testing::TestWithParam<PhaseCase> {};

TEST_P(BayerRowPhase, ToggledForOddRowCount)
{
    const PhaseCase& c = GetParam();
    ScriptedImageQuestions questions;
    ImageDocument doc(questions);
    doc.View().ownParams.format = c.oddFormat ? kFormatOddHeight : 0;
    DebayerIter it;
    it.rowPhase = 1;
    // The return value tells whether the phase was changed. Starting from 1, a toggle must leave
    // 0.
    EXPECT_EQ(ShiftBayerPhase(doc, it, c.rows), c.toggles);
    EXPECT_EQ(it.rowPhase, c.toggles ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(Rows, BayerRowPhase, ::testing::ValuesIn(kPhases), PrintedCaseName());

TEST(BayerDisplayIndex, FollowsImageHeight)
{
    ScriptedImageQuestions questions;
    ImageDocument doc(questions);
    doc.SetLocalImage(GreyDocImage(4, 5, 1), false);
    // With 5 rows index 2 stands for pattern 2, with 6 rows for pattern 0. An index is thus valid
    // just for the height parity it was made with.
    EXPECT_EQ(DisplayIndexToPattern(doc, 2), 2);
    EXPECT_EQ(PatternDisplayIndex(doc, 0x40), 2);
    doc.SetLocalImage(GreyDocImage(4, 6, 1), false);
    EXPECT_EQ(DisplayIndexToPattern(doc, 2), 0);
    EXPECT_EQ(PatternDisplayIndex(doc, 0x60), 1);
}

TEST(DocumentDescription, SetAndCopy)
{
    ScriptedImageQuestions questions;
    RecordingObserver observer;
    ImageDocument doc(questions, &observer);
    doc.SetDescription("M 42, 30 x 120 s");
    std::string out;
    doc.GetDescriptionText(out);
    EXPECT_EQ(out, "M 42, 30 x 120 s");
    EXPECT_EQ(doc.CurrentDescription(), out);
    doc.Redraw(false);
    doc.Redraw(true);
    // A redraw with false is recorded as 1 and one with true as 2, in the order of the calls. The
    // title is reported once in the whole sequence.
    EXPECT_EQ(observer.redraws, (std::vector<int>{1, 2}));
    EXPECT_EQ(observer.titles, 1);
}

} // namespace

}  // namespace ORV_UNITY_ID
