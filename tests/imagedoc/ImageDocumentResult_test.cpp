// Results and crops: the crop of a mosaic moves its Bayer phase with the
// section's start, keeps section 3 moved and the masters cut along; results
// installed in the same document drop masters already applied; a new
// window takes the state, and a failed one leaves the source as it was.
#include "imagedoc/ImageDocument.h"

#include "DocTestSupport.h"
#include "image/ImageDataFormat.h"
#include "support/CaseNames.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

namespace ORV_UNITY_ID {

namespace {

// Used as the count of a range that starts at 0. It exceeds the width and height of the images
// here, so a section built from two such ranges covers the whole picture and leaves nothing to cut
// off.
constexpr uint32_t kAll = 0xFFFFFFFFu;

// Pixel value from the position, so a cut shows where it came from.
Arry Ramp(int w, int h)
{
    // Red is 100 * x + y, so as long as the height stays below 100 each position has its own
    // value: 504 can only be x 5, y 4. The largest ramp used here, 20 x 16, ends at 1915, far
    // inside 16 bits. Green and blue stay 0.
    return DocImage(w, h, [](int x, int y) {
        return dRGB16Pixel(static_cast<uint16_t>(100 * x + y), 0, 0);
    });
}

// Plays the part of the window system: it hands the document under test a new document to put its
// result in. The maker owns that document. The member order matters, because members are destroyed
// in reverse: made goes before the questions it was constructed with.
class WindowMaker : public RecordingObserver {
public:
    ScriptedImageQuestions questions;
    std::unique_ptr<ImageDocument> made;
    bool fail = false;

    ImageDocument* CreateResultDocument() override
    {
        // A null return stands for a window that could not be opened; made is then left as it was.
        if (fail)
            return nullptr;
        // The assignment destroys the document of an earlier call, so a pointer returned before is
        // dangling after the next call. Tests that open several windows must finish with one
        // before asking for another.
        made = std::make_unique<ImageDocument>(questions);
        return made.get();
    }
};

// The number n counts from 0, while the failure messages in the tests count sections from 1:
// Get(0) is "section 1".
void SetSection(ImageDocument& doc, int n, SubFieldRange x, SubFieldRange y)
{
    const SubFieldRange s[2] = {x, y};
    doc.Sections().Set(n, s);
}

// Start of the section and the pattern that must result. An odd x flips bit 0 of the pattern and
// an odd y flips bit 1, since a shift by one column or row changes which colour comes first. From
// pattern 1, the start (3, 3) flips both bits and gives 2; (4, 2) flips none and leaves 1.
struct CropCase {
    uint32_t x, y;
    int pattern;    // expected pattern bits after the crop, from pattern 1
};

void PrintTo(const CropCase& c, std::ostream* os)
{
    *os << "x " << c.x << " y " << c.y;
}

class MosaicCrop : public testing::TestWithParam<CropCase> {};

TEST_P(MosaicCrop, PhaseFollowsTheSectionStart)
{
    const CropCase& c = GetParam();
    ScriptedImageQuestions questions;
    RecordingObserver observer;
    ImageDocument doc(questions, &observer);
    // A data set's mosaic, not yet the local image.
    const Arry mosaic = Ramp(20, 16);
    // The document gets only a pointer to the mosaic, so the crop cannot cut it in place. It has
    // to put the result in the local image and drop this pointer, which is checked below.
    doc.Source().dataSetImage = &mosaic;
    // The pattern number sits in the format word from bit 5 up; 1 << 5 sets pattern 1, and the
    // check after the crop shifts it back down by the same 5.
    doc.View().ownParams.format = static_cast<uint16_t>(kFormatBayer) | kKindRGB16 | (1 << 5);
    doc.SetDescription("M 42");
    SetSection(doc, 0, {c.x, 10, 1}, {c.y, 6, 1});
    SetSection(doc, 1, {1, 2, 1}, {1, 2, 1});
    // The start (5, 4) lies beyond each section start in the table, so the subtractions 5 - c.x
    // and 4 - c.y further down stay positive in unsigned arithmetic.
    SetSection(doc, 2, {5, 4, 1}, {4, 4, 1});
    doc.Sections().SetActive(0);

    ASSERT_TRUE(doc.CropToSection());
    const Arry* image = doc.GetImageArray();
    ASSERT_EQ(image, &doc.LocalImage());
    ASSERT_EQ(image->GetDimSize(0), 10u);
    ASSERT_EQ(image->GetDimSize(1), 6u);
    // The first pixel of the cut must be the one at the section's start: 302 for the start (3, 2).
    EXPECT_EQ(DocPixel(*image, 0, 0).Red(), 100 * c.x + c.y);
    EXPECT_EQ((doc.View().ownParams.format & kFormatPatternMask) >> 5, c.pattern);
    EXPECT_EQ(doc.View().ownParams.format & kFormatKindMask, kKindRGB16);
    EXPECT_EQ(doc.Sections().Get(0), nullptr) << "section 1 is reset";
    EXPECT_EQ(doc.Sections().Get(1), nullptr) << "section 2 is reset";
    EXPECT_EQ(doc.Sections().ActiveNumber(), -1);
    const SubFieldRange* third = doc.Sections().Get(2);
    ASSERT_NE(third, nullptr) << "section 3 is kept";
    EXPECT_EQ(third[0].start, 5 - c.x);
    EXPECT_EQ(third[1].start, 4 - c.y);
    // The text gives the vertical position from the bottom edge: the height 16 less the start and
    // the 6 rows cut. A section starting at y 2 is therefore reported at 8, one starting at y 3 at
    // 7.
    EXPECT_EQ(doc.CurrentDescription(),
              "M 42\r\nAusschnitt: (" + std::to_string(c.x) + ", " + std::to_string(16 - c.y - 6) +
                  "), 10 x 6 Pixel");
    EXPECT_EQ(doc.Source().dataSetImage, nullptr);
    EXPECT_EQ(observer.modified, 1);
}

// The four starts cover each combination of odd and even x and y, so both pattern bits are tested
// flipped and unflipped.
INSTANTIATE_TEST_SUITE_P(Table, MosaicCrop,
                         testing::Values(CropCase{3, 2, 0}, CropCase{4, 2, 1}, CropCase{4, 3, 3}, CropCase{3, 3, 2}),
                         PrintedCaseName());

TEST(CropToSection, CutsFileMastersAlongAndRenamesThem)
{
    ScriptedImageQuestions questions;
    ImageDocument doc(questions);
    doc.SetLocalImage(Ramp(20, 16), false);
    doc.View().ownParams.format = kKindRGB16;
    doc.View().ownParams.rawFlags = 0;
    // The dark has the size of the image and must be cut with it to keep matching pixel for pixel.
    // The flat below is 8 x 8 and has no such correspondence.
    doc.Masters().dark.image = Ramp(20, 16);
    doc.Masters().dark.flags = MasterFrame::kFileBacked;
    doc.Masters().dark.path = "/m/dark.fit";
    doc.Masters().flat.image = Ramp(8, 8);
    SetSection(doc, 2, {2, 5, 1}, {3, 4, 1});
    doc.Sections().SetActive(2);
    ASSERT_TRUE(doc.CropToSection());
    EXPECT_EQ(doc.LocalImage().GetDimSize(0), 5u);
    ASSERT_EQ(doc.Masters().dark.image.GetDimSize(0), 5u);
    EXPECT_EQ(doc.Masters().dark.image.GetDimSize(1), 4u);
    // The section starts at (2, 3), and 100 * 2 + 3 is 203: the dark was cut at the same place as
    // the image.
    EXPECT_EQ(DocPixel(doc.Masters().dark.image, 0, 0).Red(), 203);
    EXPECT_EQ(doc.Masters().dark.description, "Ausschnitt aus dark.fit");
    // The cut dark no longer equals the file it came from, so the mark has to go; the description
    // keeps the file name without its directory.
    EXPECT_EQ(doc.Masters().dark.flags & MasterFrame::kFileBacked, 0u);
    EXPECT_EQ(doc.Masters().flat.image.GetDimSize(0), 8u) << "a master of another size stays whole";
}

TEST(CropToSection, NothingWithoutARestrictingSection)
{
    ScriptedImageQuestions questions;
    ImageDocument doc(questions);
    doc.SetLocalImage(Ramp(20, 16), false);
    EXPECT_FALSE(doc.CropToSection());
    SetSection(doc, 2, {0, kAll, 1}, {0, kAll, 1});
    EXPECT_FALSE(doc.CropToSection());
    EXPECT_EQ(doc.LocalImage().GetDimSize(0), 20u);
}

TEST(ShowResult, SameWindowDropsMastersTheMosaicResultHolds)
{
    ScriptedImageQuestions questions;
    RecordingObserver observer;
    ImageDocument doc(questions, &observer);
    doc.SetLocalImage(Ramp(20, 16), false);
    // A mosaic frame (format bits 0x410 equal to 0x10): the computed result
    // has dark and flat applied.
    doc.View().ownParams.format = static_cast<uint16_t>(kFormatBayer) | kKindRGB16;
    doc.Masters().dark.image = Ramp(20, 16);
    doc.Masters().flat.image = Ramp(20, 16);
    ImageDocument* shown = doc.ShowResult(Ramp(10, 8), "Ergebnis", false, false, true);
    EXPECT_EQ(shown, &doc);
    // The result already contains both corrections. If the masters stayed in the document, they
    // could be applied to it a second time.
    EXPECT_FALSE(doc.Masters().dark.HasImage());
    EXPECT_FALSE(doc.Masters().flat.HasImage());
    EXPECT_EQ(doc.LocalImage().GetDimSize(0), 10u);
    EXPECT_EQ(doc.View().ownParams.format & kFormatKindMask, kKindRGB16);
    EXPECT_NE(doc.View().ownParams.correctionFlags & kCorrComputedImage, 0);
    EXPECT_EQ(doc.CurrentDescription(), "Ergebnis");
}

TEST(OpenArrayWindow, FailureReportsAndLeavesTheSourceAlone)
{
    WindowMaker maker;
    maker.fail = true;
    ScriptedImageQuestions questions;
    ImageDocument doc(questions, &maker);
    doc.SetLocalImage(Ramp(20, 16), false);
    doc.SetDescription("Quelle");
    EXPECT_EQ(doc.OpenArrayWindow(Ramp(4, 4), "neu", nullptr), nullptr);
    // Exactly one message is expected, so the failure is neither silent nor reported twice.
    ASSERT_EQ(questions.errors.size(), 1u);
    EXPECT_EQ(questions.errors[0], "Kann keine neue Bildbearbeitung erzeugen!");
    EXPECT_EQ(doc.LocalImage().GetDimSize(0), 20u);
    EXPECT_EQ(doc.CurrentDescription(), "Quelle");
}

TEST(OpenArrayWindow, NewDocumentTakesStateAndParametersWithoutBayerBit)
{
    WindowMaker maker;
    ScriptedImageQuestions questions;
    ImageDocument doc(questions, &maker);
    doc.SetLocalImage(Ramp(20, 16), false);
    doc.View().zoom = 128;
    SetSection(doc, 2, {2, 5, 1}, {3, 4, 1});
    ImageSection r;
    r.range[0] = {1, 2, 1};
    r.range[1] = {3, 4, 1};
    doc.Sections().Regions().AddRegion(r);
    doc.View().ownParams.format = static_cast<uint16_t>(kFormatBayer) | kKindRGB16;
    doc.View().ownParams.correctionFlags |= kCorrComputedImage;
    doc.View().ownParams.gamma = 2.0;
    // The source's own parameters are passed, so the gamma must arrive in the new document, but
    // the Bayer bit must not: the array handed over is finished colour, not a mosaic to be
    // interpolated.
    ImageDocument* target = doc.OpenArrayWindow(Ramp(6, 5), "neu", &doc.View().ownParams);
    ASSERT_EQ(target, maker.made.get());
    EXPECT_EQ(target->LocalImage().GetDimSize(0), 6u);
    EXPECT_EQ(target->CurrentDescription(), "neu");
    EXPECT_EQ(target->View().zoom, 128);
    EXPECT_EQ(target->Sections().Regions().Count(), 1);
    // The region list is copied, not moved: source and target each hold one region afterwards.
    EXPECT_EQ(doc.Sections().Regions().Count(), 1);
    ASSERT_NE(target->Sections().Get(2), nullptr);
    // Sections are taken over with their start unchanged here, whereas ResultImage moves them to
    // the origin of the part it computed.
    EXPECT_EQ(target->Sections().Get(2)[0].start, 2u);
    EXPECT_EQ(target->View().ownParams.gamma, 2.0);
    EXPECT_EQ(target->View().ownParams.format & kFormatBayer, 0);
    EXPECT_EQ(target->View().ownParams.format & kFormatKindMask, kKindRGB16);
    EXPECT_EQ(DocPixel(target->LocalImage(), 5, 4).Red(), 504);
}

TEST(OpenArrayWindow, AResultIsReadAsSixteenBitColourWhateverTheSourceKind)
{
    // A data set of 8-bit colour values (kind 0) and one of grey 8.8 values:
    // the computed result is packed 16-bit colour in either case.
    for (const uint16_t kind : {uint16_t(kKindRGB8), uint16_t(kKindGrey88)}) {
        WindowMaker maker;
        ScriptedImageQuestions questions;
        ImageDocument doc(questions, &maker);
        doc.SetLocalImage(Ramp(20, 16), false);
        doc.View().ownParams.format = kind;
        // With null the new document gets no parameters from the caller, with the other choice it
        // gets those naming the 8-bit or grey kind. Neither may make the 16-bit pixels be read as
        // something else.
        const ImageViewParams* choices[] = {nullptr, &doc.View().ownParams};
        for (const ImageViewParams* params : choices) {
            ImageDocument* target = doc.OpenArrayWindow(Ramp(6, 5), "neu", params);
            ASSERT_NE(target, nullptr);
            EXPECT_EQ(target->EffectiveFormat() & kFormatKindMask, kKindRGB16) << kind;
        }
    }
}

TEST(ResultImage, AnswersChooseTheWindow)
{
    WindowMaker maker;
    ScriptedImageQuestions questions;
    ImageDocument doc(questions, &maker);
    doc.SetLocalImage(Ramp(20, 16), false);
    doc.View().ownParams.format = kKindRGB16;
    doc.SetDescription("M 42");
    SetSection(doc, 2, {4, 8, 1}, {2, 6, 1});
    doc.Sections().SetActive(2);

    // Each call asks one question, and the answer decides: Cancel computes nothing and returns
    // false, Yes fills a new document, No replaces the image of this one.
    questions.answers = {MasterQuestions::Cancel};
    EXPECT_FALSE(doc.ResultImage());
    EXPECT_EQ(maker.made, nullptr);
    EXPECT_EQ(questions.texts.back(), "Ergebnis in einem neuen Fenster anzeigen?");
    EXPECT_EQ(questions.captions.back(), "Bild nach den aktuellen Einstellungen berechnen:");

    questions.answers = {MasterQuestions::Yes};
    ASSERT_TRUE(doc.ResultImage());
    ASSERT_NE(maker.made, nullptr);
    EXPECT_EQ(maker.made->LocalImage().GetDimSize(0), 8u) << "computed inside the active section";
    // The section x 4..11, y 2..7 of the ramp (red 100 x + y), held and read
    // as 16-bit colour in the new window.
    EXPECT_EQ(maker.made->View().ownParams.format & kFormatKindMask, kKindRGB16);
    int wrong = 0;
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x) {
            const dRGB16Pixel p = DocPixel(maker.made->LocalImage(), x, y);
            // The whole comparison is evaluated before the addition, so a pixel counts once
            // however many channels differ. The first pixel must be 402 and the last, at x 7, y 5,
            // must be 1107.
            wrong += p.Red() != 100 * (x + 4) + (y + 2) || p.Green() != 0 || p.Blue() != 0;
        }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(maker.made->Sections().Get(2)[0].start, 0u) << "sections moved to the section's origin";
    // Searching backwards from position 0 can match only at the start, so this tests a prefix and
    // allows further text after it. The 8 is the distance from the bottom: 16 - 2 - 6.
    EXPECT_EQ(maker.made->CurrentDescription().rfind("M 42\r\nAusschnitt: (4, 8), 8 x 6 Pixel", 0), 0u);
    EXPECT_EQ(doc.LocalImage().GetDimSize(0), 20u) << "the source keeps its image";

    questions.answers = {MasterQuestions::No};
    ASSERT_TRUE(doc.ResultImage());
    EXPECT_EQ(doc.LocalImage().GetDimSize(0), 8u);
    // The image is now the section itself. A section that still restricted it would cut the result
    // again, so there must be none active, or one that restricts nothing.
    EXPECT_EQ(doc.Sections().ActiveNumber() < 0 || !doc.Sections().HasActiveSubField(), true);
}

TEST(LocalEdit, BeginCopiesTheImageInForceEndShowsIt)
{
    ScriptedImageQuestions questions;
    RecordingObserver observer;
    ImageDocument doc(questions, &observer);
    const Arry shown = Ramp(20, 16);
    doc.Source().dataSetImage = &shown;
    doc.Source().dataSetIndex = 4;
    doc.List().Is_Active = true;
    ImageDocument::LocalEditState state;
    ASSERT_TRUE(doc.BeginLocalEdit(state, false));
    // The state records that there was no local image before the edit began; the copy made by
    // BeginLocalEdit does not change that answer.
    EXPECT_FALSE(state.hadLocal);
    EXPECT_EQ(doc.LocalImage().GetDimSize(0), 20u);
    doc.EndLocalEdit(state, false);
    EXPECT_EQ(doc.GetImageArray(), &doc.LocalImage());
    EXPECT_EQ(doc.Source().dataSetIndex, -6) << "the data set is detached";
    EXPECT_FALSE(doc.List().Is_Active);
    EXPECT_EQ(doc.View().ownParams.format & kFormatKindMask, kKindRGB16);
    EXPECT_EQ(observer.modified, 1);

    // Without any image there is nothing to copy, so both ways of getting a local image must
    // refuse.
    ImageDocument empty(questions);
    EXPECT_FALSE(empty.BeginLocalEdit(state, true));
    EXPECT_FALSE(empty.EnsureLocalImage());
}

TEST(LocalEdit, ListFrameTakesItsLevelCorrection)
{
    ScriptedImageQuestions questions;
    ImageDocument doc(questions);
    // Red runs 0, 1000, 2000, 53000 along x, and green is 7: values chosen so that scaling by 1.5
    // shows an exact product, a fraction and an overflow.
    doc.Source().listImage = DocImage(4, 3, [](int x, int) { return dRGB16Pixel(uint16_t(1000 * x + 50000 * (x == 3)), 7, 0); });
    doc.Source().listImageShown = true;
    doc.Source().listFrame.fromFile = true;
    doc.Source().shownPreamp = -1.5;
    ImageDocument::LocalEditState state;
    ASSERT_TRUE(doc.BeginLocalEdit(state, false));
    // The sign of the level is ignored: 1000 * 1.5 gives 1500, 7 * 1.5 = 10.5 becomes 10, and
    // 53000 * 1.5 = 79500 is held at 65535 instead of wrapping round.
    EXPECT_EQ(DocPixel(doc.LocalImage(), 1, 0).Red(), 1500) << "times |scale|";
    EXPECT_EQ(DocPixel(doc.LocalImage(), 1, 0).Green(), 10) << "truncated";
    EXPECT_EQ(DocPixel(doc.LocalImage(), 3, 0).Red(), 65535) << "capped";
    EXPECT_EQ(DocPixel(doc.Source().listImage, 1, 0).Red(), 1000) << "the list frame stays";
}

} // namespace

}  // namespace ORV_UNITY_ID
