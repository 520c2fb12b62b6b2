/*
 * Checks how an image document prepares the calibration of its pixels by dark, bias, flat and
 * bad-pixel masters. A fixture gives the document a grey image; a test then stores masters, sets
 * the flags and weight in the view's own parameters, and calls the setup for display or for jobs.
 * The setup decides the iterator's mode and derives data such as the scaled dark, so masters and
 * parameters have to be in place before it runs. Results are read from the iterator, from the
 * masters, which the setup may change, and from the recorded questions.
 */
#include "imagedoc/ImageDocument.h"

#include <gtest/gtest.h>

#include "calib/CorrIter.h"
#include "calib/CorrIterCopy.h"
#include "image/FitsWriter.h"
#include "image/ImageDataFormat.h"
#include "image/PngWriter.h"
#include "image/RawDecodeParams.h"
#include "support/CaseNames.h"
#include "support/TestEnv.h"

#include "DocTestSupport.h"

#include <unistd.h>

#include <string>

namespace ORV_UNITY_ID {

namespace {

constexpr int kW = 8;
constexpr int kH = 6;

// The questions and the observer are declared before the document, so they are built first and
// destroyed last while the document refers to them. Tests can script answers after construction
// and the document still sees them.
class CorrDocument : public ::testing::Test {
protected:
    CorrDocument() : doc(questions, &observer)
    {
        doc.SetLocalImage(GreyDocImage(kW, kH, 5000), false);
        doc.View().ownParams.correctionFlags = 0;
        doc.View().ownParams.rawFlags = 0;
        doc.View().ownParams.darkWeight = 1.0;
    }

    // The corrected value of a grey pixel v at the iterator's current position.
    static uint16_t Corrected(CorrIter& it, uint16_t v)
    {
        // A pixel's four 16-bit words fill the eight bytes of a double, which serves as storage
        // and not as a number. Apply then corrects it in place, so after a fresh setup the result
        // belongs to the first pixel the cursors cover.
        double e;
        dRGB16Pixel(v, v, v).StoreTo(&e);
        it.Apply(&e);
        return dRGB16Pixel::FromElement(&e).Red();
    }

    ScriptedImageQuestions questions;
    RecordingObserver observer;
    ImageDocument doc;
};

TEST_F(CorrDocument, WeightedDarkWithBiasIsSubtracted)
{
    doc.Masters().dark.image = GreyDocImage(kW, kH, 3000);
    doc.Masters().bias.image = GreyDocImage(kW, kH, 1000);
    doc.View().ownParams.correctionFlags = MasterSet::kDarkOn;
    doc.View().ownParams.darkWeight = 0.5;
    CorrIter it;
    ASSERT_TRUE(doc.SetupDisplayCorrIter(it, false, 0));
    // Mode tells what the setup found usable: 1 for a dark alone, 2 for a flat alone, 3 for both
    // and 0 when nothing is left to apply.
    EXPECT_EQ(it.mode, 1);
    // trunc(3000 x 0.5) + trunc(1000 x 0.5)
    EXPECT_EQ(DocPixel(doc.Masters().dark.scaled, 3, 2).Red(), 2000);
    EXPECT_EQ(Corrected(it, 5000), 3000);
}

// A hot grey pixel spends three values of the budget, one per channel: three pixels use 9 of the
// 10 and stay unscaled, four would need 12 and are scaled like the rest.
struct BudgetCase {
    const char* name;
    int hotPixels;     // grey pixels of 50000 (three channel values each)
    uint16_t hotValue; // the scaled value of a hot pixel
};

void PrintTo(const BudgetCase& c, std::ostream* os) { *os << c.name; }

// 33 x 10 pixels give a budget of 10 unscaled channel values.
const BudgetCase kBudgets[] = {
    {"WithinBudgetStaysUnscaled", 3, 50000 + 500},
    {"BeyondBudgetScalesAll", 4, 25000 + 500},
};

class HotPixelBudget : public CorrDocument, public ::testing::WithParamInterface<BudgetCase> {};

TEST_P(HotPixelBudget, HighDarkValuesKeptWhileBudgetLasts)
{
    const BudgetCase& c = GetParam();
    doc.SetLocalImage(GreyDocImage(33, 10, 5000), false);
    doc.Masters().dark.image = DocImage(33, 10, [&](int x, int y) {
        const uint16_t v = y == 0 && x < c.hotPixels ? 50000 : 3000;
        return dRGB16Pixel(v, v, v);
    });
    doc.Masters().bias.image = GreyDocImage(33, 10, 1000);
    doc.View().ownParams.correctionFlags = MasterSet::kDarkOn;
    doc.View().ownParams.darkWeight = 0.5;
    CorrIter it;
    ASSERT_TRUE(doc.SetupDisplayCorrIter(it, false, 0));
    // Pixel (0, 0) is hot in both cases and the first in memory, so the second case shows that an
    // exceeded budget also scales the values that would have fitted into it.
    EXPECT_EQ(DocPixel(doc.Masters().dark.scaled, 0, 0).Green(), c.hotValue);
    EXPECT_EQ(DocPixel(doc.Masters().dark.scaled, 20, 5).Green(), 2000);
}

INSTANTIATE_TEST_SUITE_P(Budget, HotPixelBudget, ::testing::ValuesIn(kBudgets), PrintedCaseName());

// With the hot-pixel flag the weight sets a threshold and is no factor: 0.01 leads to 327, the 300
// of an ordinary pixel falls below it and becomes 0, and the 6000 of the hot one is kept whole
// instead of shrinking to 60.
TEST_F(CorrDocument, HotPixelModeThresholdFromWeight)
{
    doc.Masters().dark.image = DocImage(kW, kH, [](int x, int y) {
        const uint16_t v = x == 1 && y == 1 ? 6000 : 300;
        return dRGB16Pixel(v, v, v);
    });
    doc.View().ownParams.correctionFlags = MasterSet::kDarkOn | MasterSet::kHotPixelsOnly;
    doc.View().ownParams.darkWeight = 0.01;
    CorrIter it;
    ASSERT_TRUE(doc.SetupDisplayCorrIter(it, false, 0));
    EXPECT_EQ(doc.Masters().dark.threshold, 327);
    EXPECT_EQ(DocPixel(doc.Masters().dark.scaled, 0, 0).Red(), 0);
    EXPECT_EQ(DocPixel(doc.Masters().dark.scaled, 1, 1).Red(), 6000);
    EXPECT_EQ(Corrected(it, 5000), 5000) << "values up to the threshold are not subtracted";
}

// The setup can weight a raw dark but has to leave the black level open until it is known. It
// therefore marks the dark as pending at 1000 x 0.5 = 500, and AdjustToBlack later adds the share
// of the black level, 2048 x 0.5 = 1024, for 1524.
TEST_F(CorrDocument, RawDarkBroughtToBlackLevelOnce)
{
    doc.Masters().dark.image = GreyDocImage(kW, kH, 1000);
    doc.Masters().dark.flags = MasterFrame::kRawMark | MasterFrame::kConfirmed;
    doc.View().ownParams.correctionFlags = MasterSet::kDarkOn;
    doc.View().ownParams.rawFlags = MasterSet::kRawDark;
    doc.View().ownParams.darkWeight = 0.5;
    CorrIter it;
    ASSERT_TRUE(doc.SetupDisplayCorrIter(it, false, 0));
    ASSERT_TRUE(doc.Masters().dark.blackPending);
    EXPECT_EQ(DocPixel(doc.Masters().dark.scaled, 0, 0).Red(), 500);
    RawDarkSource& source = doc.Masters().dark;
    source.AdjustToBlack(2048);
    EXPECT_EQ(DocPixel(doc.Masters().dark.scaled, 0, 0).Red(), 500 + 1024);
    EXPECT_EQ(doc.Masters().dark.GetAppliedBlack(), 1024);
    // A second call with the same level must change nothing; if it added its share again, the dark
    // would grow to 2548 and too much would be subtracted.
    source.AdjustToBlack(2048);
    EXPECT_EQ(DocPixel(doc.Masters().dark.scaled, 4, 5).Red(), 500 + 1024);
}

struct MisfitCase {
    const char* name;
    int kind;
    bool inSection;
    // The same answer means different things by kind. For the dark, Yes switches it off and No
    // ignores the misfit; for the flat, No switches it off, Cancel ignores the misfit and Yes
    // would rescale it, which a separate test covers.
    MasterQuestions::Answer answer;
    const char* text; // null: no question
    // Without a question the two kinds differ: the dark is left out but keeps its flag, while the
    // flat's flag is cleared.
    bool flagAfter;   // the kind's enable flag afterwards
    bool ignoreMark;
};

void PrintTo(const MisfitCase& c, std::ostream* os) { *os << c.name; }

const char kDarkMisfit[] = "Das Master-Dark passt nicht zum angezeigten Bild! Soll es abgeschaltet werden?";
const char kFlatMisfit[] = "Das Master-Flat passt nicht zum angezeigten Bild! Soll seine Größe angepasst (skaliert) "
                           "werden?\n(Abschalten mit Nein, ignorieren mit Abbrechen)";

const MisfitCase kMisfits[] = {
    {"DarkSwitchedOff", 0, true, MasterQuestions::Yes, kDarkMisfit, false, false},
    {"DarkIgnored", 0, true, MasterQuestions::No, kDarkMisfit, true, true},
    {"DarkDroppedSilentlyForJobs", 0, false, MasterQuestions::Yes, nullptr, true, false},
    {"FlatSwitchedOff", 1, true, MasterQuestions::No, kFlatMisfit, false, false},
    {"FlatIgnored", 1, true, MasterQuestions::Cancel, kFlatMisfit, true, true},
    {"FlatOffWithoutQuestionForJobs", 1, false, MasterQuestions::Yes, nullptr, false, false},
};

class MasterMisfit : public CorrDocument, public ::testing::WithParamInterface<MisfitCase> {};

TEST_P(MasterMisfit, AsksAndLeavesImageAndMasterUnchanged)
{
    const MisfitCase& c = GetParam();
    MasterFrame& rec = doc.Masters().GetMaster(c.kind);
    rec.image = GreyDocImage(4, 4, 1234);
    const uint16_t bit = c.kind == 0 ? MasterSet::kDarkOn : MasterSet::kFlatOn;
    doc.View().ownParams.correctionFlags = bit;
    if (c.text)
        questions.answers.push_back(c.answer);
    CorrIter it;
    EXPECT_FALSE(doc.SetupDisplayCorrIter(it, c.inSection, 0));
    EXPECT_EQ(it.mode, 0);
    if (c.text) {
        ASSERT_EQ(questions.texts.size(), 1u);
        EXPECT_EQ(questions.texts[0], c.text);
        EXPECT_EQ(questions.captions[0], c.kind == 0 ? "Fehler mit dem Master-Dark" : "Fehler mit dem Master-Flat");
    } else {
        EXPECT_TRUE(questions.texts.empty());
        questions.answers.clear();
    }
    EXPECT_EQ((doc.View().ownParams.correctionFlags & bit) != 0, c.flagAfter);
    EXPECT_EQ((rec.flags & MasterFrame::kIgnoreMisfit) != 0, c.ignoreMark);
    ASSERT_TRUE(rec.HasImage());
    EXPECT_EQ(rec.Width(), 4);
    EXPECT_EQ(DocPixel(rec.image, 3, 3).Red(), 1234);
    ASSERT_NE(doc.GetImageArray(), nullptr);
    EXPECT_EQ(doc.GetImageArray()->GetDimSize(0), static_cast<uint32_t>(kW));
    EXPECT_EQ(DocPixel(*doc.GetImageArray(), 2, 2).Red(), 5000);
}

INSTANTIATE_TEST_SUITE_P(Answers, MasterMisfit, ::testing::ValuesIn(kMisfits), PrintedCaseName());

// The flat is as high as the image but twice as wide. The scale is therefore 1, and the aspect is
// met by cutting 16 columns down to 8.
TEST_F(CorrDocument, FlatOfOtherAspectIsScaledCutAndReported)
{
    doc.Masters().flat.image = GreyDocImage(16, 6, 2000);
    doc.View().ownParams.correctionFlags = MasterSet::kFlatOn;
    questions.answers.push_back(MasterQuestions::Yes);
    CorrIter it;
    ASSERT_TRUE(doc.SetupDisplayCorrIter(it, true, 0));
    EXPECT_EQ(it.mode, 2);
    EXPECT_EQ(doc.Masters().flat.Width(), kW);
    EXPECT_EQ(doc.Masters().flat.Height(), kH);
    ASSERT_EQ(questions.captions.size(), 2u);
    EXPECT_EQ(questions.texts[1], "Das Seitenverhältnis wurde durch Abschneiden der überstehenden Ränder angepasst!");
    EXPECT_EQ(questions.captions[1], "Skalierunng des Master-Flats");
    EXPECT_EQ(doc.Masters().flat.description.rfind("Scl 1, X-Sub, ", 0), 0u) << doc.Masters().flat.description;
}

struct NegativeCase {
    const char* name;
    // A value of 1 asks for negative sums and 0 refuses them whatever the settings say; -1 defers
    // to kCorrKeepNegative in the flags.
    int negative;
    uint16_t flags;
    bool dark;
    // Even when asked for, negative sums need an active dark; hot-pixel mode rules out the ones
    // wanted by the settings.
    bool allow;
};

void PrintTo(const NegativeCase& c, std::ostream* os) { *os << c.name; }

const NegativeCase kNegatives[] = {
    {"AskedFor", 1, MasterSet::kDarkOn, true, true},
    {"Refused", 0, MasterSet::kDarkOn | kCorrKeepNegative, true, false},
    {"FromSettings", -1, MasterSet::kDarkOn | kCorrKeepNegative, true, true},
    {"SettingsOff", -1, MasterSet::kDarkOn, true, false},
    {"NotInHotPixelMode", -1, MasterSet::kDarkOn | MasterSet::kHotPixelsOnly | kCorrKeepNegative, true, false},
    {"NeedsADark", 1, 0, false, false},
};

class NegativeSums : public CorrDocument, public ::testing::WithParamInterface<NegativeCase> {};

TEST_P(NegativeSums, AllowNegativeFollowsRequestAndSettings)
{
    const NegativeCase& c = GetParam();
    doc.Masters().dark.image = GreyDocImage(kW, kH, 100);
    doc.View().ownParams.correctionFlags = c.flags;
    doc.View().ownParams.darkWeight = 0.5;
    CorrIterCopy it;
    doc.SetupCorrIter(it, c.negative);
    EXPECT_EQ(it.hasDark, c.dark);
    EXPECT_EQ(it.allowNegative, c.allow);
}

INSTANTIATE_TEST_SUITE_P(Rules, NegativeSums, ::testing::ValuesIn(kNegatives), PrintedCaseName());

TEST_F(CorrDocument, JobCorrectionKeepsItsCopiesWhenMastersGo)
{
    doc.Masters().dark.image = GreyDocImage(kW, kH, 1000);
    doc.Masters().flat.image = GreyDocImage(kW, kH, 2000);
    doc.Masters().badPixels.image = GreyDocImage(2, 2, 0);
    doc.View().ownParams.correctionFlags = MasterSet::kDarkOn | MasterSet::kFlatOn;
    CorrIterCopy it;
    doc.SetupCorrIter(it, 0);
    ASSERT_EQ(it.mode, 3);
    EXPECT_FALSE(it.badPixelCopy.IsEmpty());
    doc.Masters().RemoveMaster(MasterKind::Dark);
    doc.Masters().RemoveMaster(MasterKind::Flat);
    // The job's iterator has to work on its own copies, of the flat table as well as of the
    // images. Overwriting the table with zeros exposes an iterator that still reads the document's
    // one, as its result would no longer be 4000.
    doc.Masters().flatTable.assign(65536, 0.0f);
    ASSERT_FALSE(doc.Masters().dark.HasImage());
    // (5000 - 1000) x 2000 / 2000
    EXPECT_EQ(Corrected(it, 5000), 4000);
    EXPECT_GT(observer.modified, 0);
}

TEST_F(CorrDocument, SectionNarrowsTheMasterCursors)
{
    doc.Masters().dark.image = DocImage(kW, kH, [](int x, int y) {
        // The value encodes its position, so the corrected pixel reveals where the cursor stands:
        // column 3 and row 2 give 302.
        const uint16_t v = static_cast<uint16_t>(100 * x + y);
        return dRGB16Pixel(v, v, v);
    });
    doc.View().ownParams.correctionFlags = MasterSet::kDarkOn;
    const SubFieldRange section[2] = {{3, 2, 1}, {2, 3, 1}};
    doc.Sections().Set(2, section);
    doc.Sections().SetActive(2);
    CorrIter it;
    ASSERT_TRUE(doc.SetupDisplayCorrIter(it, true, 0));
    EXPECT_EQ(it.darkIter.Lane(0).count, 2u);
    EXPECT_EQ(it.darkIter.Lane(1).count, 3u);
    EXPECT_EQ(Corrected(it, 5000), 5000 - 302);
    EXPECT_EQ(doc.Sections().GetMasterSection(true), doc.Sections().GetActiveSubField());
    EXPECT_EQ(doc.Sections().GetMasterSection(false), nullptr);
}

// Bayer colour words: the expected word 3 of flat pixel (x, y) with
// channels 1000 (red), 2000 (green), 3000 (blue) for phases px, py.
uint16_t ExpectedColourWord(int x, int y, int px, int py)
{
    // The phases shift the pixel before its colour is chosen. For px = 1, py = 0 pixel (0, 0)
    // becomes (1, 0): the sum is odd and the row even, which gives blue, 3000.
    const int xx = x + px, yy = y + py;
    if (((xx + yy) & 1) == 0)
        return 2000;
    return (yy & 1) == 0 ? 3000 : 1000;
}

TEST_F(CorrDocument, BayerFlatCarriesColourWordPerPhase)
{
    doc.Masters().flat.image = DocImage(kW, kH, [](int, int) { return dRGB16Pixel(1000, 2000, 3000); });
    doc.View().ownParams.correctionFlags = MasterSet::kFlatOn;
    // The first phase comes back at the end, so the colour words must be written anew on return
    // and not just on the first visit.
    for (uint16_t phases : {0x20, 0x40, 0x20}) {
        doc.View().ownParams.format = static_cast<uint16_t>(kKindRGB16 | 0x10 | phases);
        const int px = (phases & 0x20) ? 1 : 0, py = (phases & 0x40) ? 1 : 0;
        CorrIter it;
        ASSERT_TRUE(doc.SetupDisplayCorrIter(it, false, 0));
        for (int x = 0; x < kW; ++x)
            for (int y = 0; y < kH; ++y)
                ASSERT_EQ(DocPixel(doc.Masters().flat.image, x, y).Fourth(), ExpectedColourWord(x, y, px, py))
                    << x << "," << y << " phases " << phases;
        // The flat remembers the phases its words were written for: 0x20 is stored as 1 << 6 and
        // 0x40 as 2 << 6. The grey mark has to stay clear, as the three channels differ.
        EXPECT_EQ(doc.Masters().flat.flags & (MasterFrame::kFlatPhases | MasterFrame::kRawMark | MasterFrame::kGrey),
                  static_cast<uint32_t>(((2 * py + px) << 6) | MasterFrame::kRawMark));
    }
}

TEST_F(CorrDocument, GreyBayerFlatIsWrittenOnce)
{
    doc.Masters().flat.image = GreyDocImage(kW, kH, 1500);
    doc.View().ownParams.correctionFlags = MasterSet::kFlatOn;
    doc.View().ownParams.format = kKindRGB16 | 0x10 | 0x20;
    CorrIter it;
    ASSERT_TRUE(doc.SetupDisplayCorrIter(it, false, 0));
    const uint32_t written = doc.Masters().flat.flags;
    EXPECT_EQ(written & (MasterFrame::kGrey | MasterFrame::kRawMark), MasterFrame::kGrey | MasterFrame::kRawMark);
    EXPECT_EQ(DocPixel(doc.Masters().flat.image, 1, 0).Fourth(), 1500);
    // A coloured flat would have to be rewritten and its phase bits changed at this switch.
    doc.View().ownParams.format = kKindRGB16 | 0x10 | 0x40;
    ASSERT_TRUE(doc.SetupDisplayCorrIter(it, false, 0));
    EXPECT_EQ(doc.Masters().flat.flags, written) << "a grey flat is the same in every phase";
}

TEST_F(CorrDocument, ColourFlatIsNotRewrittenForTheSamePhase)
{
    doc.Masters().flat.image = DocImage(kW, kH, [](int, int) { return dRGB16Pixel(1000, 2000, 3000); });
    doc.View().ownParams.correctionFlags = MasterSet::kFlatOn;
    doc.View().ownParams.format = kKindRGB16 | 0x10;
    CorrIter it;
    ASSERT_TRUE(doc.SetupDisplayCorrIter(it, false, 0));
    // A changed word shows whether the second setup walks the flat again.
    PutDocPixel(doc.Masters().flat.image, 0, 0, dRGB16Pixel(1000, 2000, 3000, 7));
    // Pixel (0, 0) is green without phases, so a second walk would put 2000 back in place of the
    // 7.
    ASSERT_TRUE(doc.SetupDisplayCorrIter(it, false, 0));
    EXPECT_EQ(DocPixel(doc.Masters().flat.image, 0, 0).Fourth(), 7);
}

// The flat's zero offsets of a file image: the negated black offset for
// files of more than 8 bits per channel by their kind.
struct OffsetCase {
    const char* name;
    bool fits;
    uint16_t rawFlags;
    // The black offset is negated: -100 becomes 100, but only for a deep file kind and while the
    // raw flag allows it.
    int32_t expected;
};

void PrintTo(const OffsetCase& c, std::ostream* os) { *os << c.name; }

const OffsetCase kOffsets[] = {
    {"DeepFileTakesNegatedBlackOffset", true, 0, 100},
    {"ZeroOffsetsSwitchedOff", true, kRawNoZeroInFlat, 0},
    {"PngIsNoDeepFile", false, 0, 0},
};

class FlatOffsets : public CorrDocument, public ::testing::WithParamInterface<OffsetCase> {};

TEST_P(FlatOffsets, FollowFileKindAndRawFlags)
{
    const OffsetCase& c = GetParam();
    const Arry image = GreyDocImage(kW, kH, 4000);
    const std::string path = TestTempPath(c.fits ? "offset.fits" : "offset.png");
    ::unlink(path.c_str());
    ASSERT_EQ(c.fits ? WriteFitsImage(path.c_str(), image, false, false, nullptr)
                     : WritePngImage(path.c_str(), image, true, false, false),
              nullptr);
    ASSERT_TRUE(doc.LoadImageFile(path.c_str(), 0));
    doc.Masters().flat.image = GreyDocImage(kW, kH, 2000);
    doc.View().ownParams.correctionFlags = MasterSet::kFlatOn;
    doc.View().ownParams.rawFlags = c.rawFlags;
    // The offset is set after loading because reading a file may add it to the pixels; here it
    // should reach nothing but the correction setup.
    doc.View().ownParams.blackOffset = -100.0;
    CorrIter it;
    ASSERT_TRUE(doc.SetupDisplayCorrIter(it, false, 0));
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(it.offset[k], c.expected) << k;
}

INSTANTIATE_TEST_SUITE_P(Files, FlatOffsets, ::testing::ValuesIn(kOffsets), PrintedCaseName());

} // namespace

}  // namespace ORV_UNITY_ID
