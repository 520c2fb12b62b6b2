// The stack command without a screen: the fixed-point and percent fields,
// the preset of unset options, the enable mask, the validation messages and
// the output geometry of a full-area stack.
#include "imagedoc/StackCommand.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "image/ImageViewParams.h"
#include "imagedoc/StackJob.h"
#include "imagedoc/TotSizeJob.h"
#include "stack/ImageList.h"
#include "stack/StackOptions.h"
#include "support/CaseNames.h"

namespace ORV_UNITY_ID {

namespace {

// A list of n entries, the first the master; marked entries as asked.
ImageList MakeList(int n, bool markOthers)
{
    // The paths are only names, as nothing is written here. SetEntry names an entry before
    // PutEntry fills in the rest, and with markOthers the master at index 0 is marked too.
    ImageList list;
    for (int p = 0; p < n; ++p) {
        list.SetEntry(p, "/tmp/frame" + std::to_string(p) + ".fits");
        ImageListEntry e = GetDefaultEntry();
        e.Number = p;
        e.Select = markOthers ? ImageListEntry::kMarked : 0;
        list.PutEntry(p, e);
    }
    list.Master_Index = 0;
    list.Is_Active = true;
    return list;
}

// One dialog input with the words the list must hold afterwards. The fixed-point fields are stored
// times 256, the percent fields and kappa times 100. The lower clip is entered as a negative
// percentage and stored without its sign (-10.0 gives 1000), whereas the upper one keeps its sign,
// hence the signed clipHigh.
struct FieldCase {
    std::string name;
    StackDialogValues values;
    uint16_t darkDifference, zeroOffset, clipLow;
    int16_t clipHigh;
    uint16_t kappa;
};

void PrintTo(const FieldCase& c, std::ostream* os) { *os << c.name; }

StackDialogValues Values(double fixed, double low, double high, double kappa)
{
    StackDialogValues v;
    v.darkDifference = fixed;
    v.zeroOffset = fixed;
    v.clipLow = low;
    v.clipHigh = high;
    v.kappa = kappa;
    return v;
}

class StackDialogFields : public testing::TestWithParam<FieldCase> {};

} // namespace

TEST_P(StackDialogFields, StoreAsTheFieldRulesSay)
{
    const FieldCase& c = GetParam();
    ImageList list = MakeList(3, true);
    ImageViewParams view;
    StoreStackDialog(StackOptionsRecord{}, c.values, list, view);
    EXPECT_EQ(list.Dark_Difference_Limit, c.darkDifference);
    EXPECT_EQ(list.ZeroOffset, c.zeroOffset);
    EXPECT_EQ(list.VarianceClipLow, c.clipLow);
    EXPECT_EQ(list.VarianceClipHigh, c.clipHigh);
    EXPECT_EQ(list.SigmaKappa, c.kappa);
}

// 255.9961 x 256 lies just above 65535 and truncates to it, while 400.0 x 256 = 102400 exceeds 16
// bits and is held there instead of wrapping. 12.345 % gives 1234.5 + 0.499 = 1234.999, stored as
// 1234; 12.3451 % gives 1235.009, stored as 1235.
INSTANTIATE_TEST_SUITE_P(
    StackCommand, StackDialogFields,
    testing::Values(
        // Fixed point truncates (no rounding): 1.999 x 256 = 511.744.
        FieldCase{"truncated not rounded", Values(1.999, -10.0, 10.0, 3.0), 511, 511, 1000, 1000, 300},
        FieldCase{"top of the range", Values(255.9961, -100.0, 300.0, 100.0), 65535, 65535, 10000, 30000,
                  10000},
        // int() truncates towards zero: -99 x 100 + 0.499 stores -9899.
        FieldCase{"beyond held at 65535", Values(400.0, -0.0, -99.0, 0.0), 65535, 65535, 0, -9899, 0},
        // Percent: + 0.499 rounds up only from .501 on.
        FieldCase{"percent half rounds down", Values(0.0, -12.345, 12.345, 2.345), 0, 0, 1234, 1234, 234},
        FieldCase{"percent just above half rounds up", Values(0.0, -12.3451, 12.3451, 2.3451), 0, 0, 1235, 1235,
                  235}),
    PrintedCaseName());

// Automatic alignment is preset only in the run without marked frames. Its bit 0x10000 lies above
// the 16 bits of the list's option word, which is why the dialog-only bit set beforehand survives
// in the marked run and is lost in the other.
TEST(StackCommand, UnsetOptionsPresetLimitedInterpolationAndAlignmentWithoutMarkedFrames)
{
    for (bool marked : {false, true}) {
        ImageList list = MakeList(4, marked);
        ImageListEntry e = list.GetEntry(2);
        e.Mismatch = 0; // not aligned: the automatic alignment box is enabled
        list.PutEntry(2, e);
        ImageViewParams view;
        view.correctionFlags = 0;
        StackOptionsRecord record;
        record.checked = StackOptShowFirst; // kept from the last use
        StackDialogValues values;
        PrepareStackDialog(list, view, StackWindowState{}, record, values);
        SCOPED_TRACE(marked);
        EXPECT_TRUE(record.checked & StackOptLimitInterpolation);
        EXPECT_EQ((record.checked & StackOptAutoAlign) != 0, !marked);
        // Only a word within 16 bits keeps the dialog-only bits.
        EXPECT_EQ((record.checked & StackOptShowFirst) != 0, marked);
        // The mask covers the low 16 bits except 0x80, so the limited interpolation is the one
        // option of the list's own word that may be preset.
        EXPECT_EQ(record.checked & 0xFF7Fu, 0u);
    }
}

// The list starts with a reversed range, 4 to 0, and with weights this window does not offer.
// Preparation must widen the range to 1 to 5, drop the weights from the checked boxes, and check
// negative sums from the view's 0x800 flag.
TEST(StackCommand, DialogPreparationCorrectsTheBlockAndSetsTheEnableMask)
{
    ImageList list = MakeList(5, true);
    list.StackOptions = StackOptAlphaWeights | StackOptSigmaClip;
    list.RangeFirst = 4;
    list.RangeLast = 0;
    ImageViewParams view;
    view.correctionFlags = 0x80 | 0x800; // dark subtracted, negative values allowed
    StackOptionsRecord record;
    StackDialogValues values;
    StackWindowState window;
    window.dataFormat = 0x10;
    PrepareStackDialog(list, view, window, record, values);
    EXPECT_EQ(values.rangeFirst, 1);
    EXPECT_EQ(values.rangeLast, 5);
    EXPECT_EQ(record.checked, uint32_t(StackOptSigmaClip | StackOptNegativeSums));
    const uint32_t disabled = ~record.enable & 0x7FFFF;
    // The entries are not aligned: the automatic alignment stays enabled.
    EXPECT_EQ(disabled, uint32_t(StackOptCurrentSection | StackOptAlphaWeights));

    // Bias mode or raw data disables the negative sums; unchecking them
    // clears the view's flag.
    view.correctionFlags = 0x80 | 0x100 | 0x800;
    // The same record is prepared again, so its enable mask must follow the changed view. Storing
    // then goes by the checked bit: although the box is disabled, clearing it removes 0x800 from
    // the view.
    PrepareStackDialog(list, view, window, record, values);
    EXPECT_FALSE(record.enable & StackOptNegativeSums);
    record.checked &= ~uint32_t(StackOptNegativeSums);
    StoreStackDialog(record, values, list, view);
    EXPECT_FALSE(view.correctionFlags & 0x800);
}

namespace {

// options fills the list's 16-bit word and, joined with checked, the record; checked carries bits
// such as 0x10000 for automatic alignment that do not fit the word. A cleared bit in enable is a
// disabled box. scale is a stored code, not a factor: 0 stands for 1x, 4 to 6 for one half to one
// quarter, 7 for 3x.
struct ValidationCase {
    std::string name;
    uint16_t options;
    uint32_t checked;    // dialog-only bits
    uint32_t enable;
    int16_t scale;
    bool hasWeights;
    std::string expected;
};

void PrintTo(const ValidationCase& c, std::ostream* os) { *os << c.name; }

class StackValidation : public testing::TestWithParam<ValidationCase> {};

// The texts are compared byte for byte, so umlauts, quotes and line ends must match the command's.
// Each closes with its own blank line, so several can simply be joined, in the order kM1 to kM7.
// This one appears when template (0x10) and combination (0x20) are both set.
const std::string kM1 = "Das Master-Bild kann nicht zugleich als Vorlage und zur Kombination verwendet werden!\n\n";
const std::string kM2 = "Das Master-Bild enthält keinen Alpha-Layer für die Option 'Gewichtung nach Alpha-Kanal'!\n\n";
const std::string kM3 = "Die Optionen 'Ausschnitt' und 'Vollständiger Bildbereich' sind nicht kombinierbar!\n\n";
const std::string kM4 =
    "Für die gewichtete Addition und die Bildkombination kann nicht automatisch ausgerichtet werden!\n\n";
const std::string kM5 = "Sigma-Clipping und 'Abweichung vom Mittel begrenzen' sind für die gewichtete Addition und "
                        "die Bildkombination nicht verfügbar!\n\n";
const std::string kM6 = "'Sigma-Clipping' und 'Abweichung vom Mittel begrenzen' sind nicht kombinierbar!\n\n";
const std::string kM7 = "'Bayer-Drizzle' und Verkleinerung sind nicht kombinierbar!\n\n";

} // namespace

TEST_P(StackValidation, CollectsExactlyTheMessages)
{
    const ValidationCase& c = GetParam();
    ImageList list = MakeList(3, true);
    list.StackOptions = c.options;
    list.StackScaling = c.scale;
    StackOptionsRecord record;
    record.checked = c.options | c.checked;
    record.enable = c.enable;
    EXPECT_EQ(ValidateStackOptions(list, record, c.hasWeights), c.expected);
}

// The last case is 0x2531 = 0x2000 + 0x400 + 0x100 + 0x20 + 0x10 + 0x1. Template with combination
// gives kM1, automatic alignment kM4, 0x2000 with weights kM5, and drizzle at code 4 kM7. kM2
// stays out because a template needs no alpha, kM3 because 0x8 is not set, and kM6 because 0x4000
// is not set.
INSTANTIATE_TEST_SUITE_P(
    StackCommand, StackValidation,
    testing::Values(
        ValidationCase{"plain", 0x80, 0, 0x7FFFF, 0, false, ""},
        ValidationCase{"template and combine", 0x30, 0, 0x7FFFF, 0, false, kM1},
        ValidationCase{"weights without alpha", 0x400, 0, 0x7FFFF, 0, false, kM2},
        ValidationCase{"weights with alpha", 0x400, 0, 0x7FFFF, 0, true, ""},
        ValidationCase{"weights of a template need no alpha", 0x410, 0, 0x7FFFF, 0, false, ""},
        ValidationCase{"section and full area", 0x9, 0, 0x7FFFF, 0, false, kM3},
        ValidationCase{"section dropped without a section", 0x9, 0, 0x7FFFE, 0, false, ""},
        ValidationCase{"automatic alignment and combination", 0x20, 0x10000, 0x7FFFF, 0, false, kM4},
        ValidationCase{"disabled automatic alignment is no conflict", 0x20, 0x10000, 0x6FFFF, 0, false, ""},
        ValidationCase{"sigma, deviation and weights", 0x6400, 0, 0x7FFFF, 0, true, kM5 + kM6},
        ValidationCase{"sigma and deviation", 0x6000, 0, 0x7FFFF, 0, false, kM6},
        ValidationCase{"drizzle at one half", 0x100, 0, 0x7FFFF, 4, false, kM7},
        ValidationCase{"drizzle at one third", 0x100, 0, 0x7FFFF, 5, false, kM7},
        ValidationCase{"drizzle at one quarter", 0x100, 0, 0x7FFFF, 6, false, kM7},
        ValidationCase{"drizzle at 1x", 0x100, 0, 0x7FFFF, 0, false, ""},
        ValidationCase{"drizzle at 3x", 0x100, 0, 0x7FFFF, 7, false, ""},
        ValidationCase{"all at once", 0x2531, 0x10000, 0x7FFFF, 4, false, kM1 + kM4 + kM5 + kM7}),
    PrintedCaseName());

// Validation also corrects the list: bit 0 of enable is clear, so 0x9 becomes 0x8, and whoever
// reads the options after the call gets the reduced word.
TEST(StackCommand, SectionBitDroppedWhenNoSectionBoxIsEnabled)
{
    ImageList list = MakeList(3, true);
    list.StackOptions = 0x9;
    StackOptionsRecord record;
    record.enable = 0x7FFFE;
    ValidateStackOptions(list, record, false);
    EXPECT_EQ(list.StackOptions, 0x8);
}

// The one entry is the master, and as a template it is not added, so the frame list is empty. The
// geometry must then collapse to 0 by 0 instead of staying at 640 by 480, and the accumulator must
// accept zero dimensions.
TEST(StackCommand, FullAreaTemplateWithAnEmptyListGivesZeroByZero)
{
    ImageList list = MakeList(1, false);
    list.StackOptions = StackOptFullArea | StackOptMasterTemplate;
    ImageViewParams view;
    StackJob job(list, view);
    EXPECT_EQ(job.BuildFrameList(), 0);
    StackGeometry g;
    StartStackGeometry(g, 640, 480, true);
    TotSizeJob tot(*job.list, g);
    tot.Prepare();
    while (tot.Step() > 0) {
    }
    FinishStackGeometry(g, 640, 480);
    EXPECT_EQ(g.width, 0);
    EXPECT_EQ(g.height, 0);
    int32_t dx = -1, dy = -1;
    SizeStackAccumulator(job, g, 640, 480, nullptr, 1.0, dx, dy);
    EXPECT_EQ(job.accumulator.Width(), 0u);
    EXPECT_EQ(job.accumulator.Height(), 0u);
}

// Columns 90 to 119 are cut at the image width of 100, leaving 10, and the factor 2.0 makes 20;
// the 40 rows become 80. dx and dy report the section's origin in unscaled image pixels.
TEST(StackCommand, AccumulatorGeometryFollowsSectionAndScale)
{
    ImageList list = MakeList(3, true);
    list.StackOptions = StackOptCurrentSection | StackOptNoInterpolation;
    ImageViewParams view;
    StackJob job(list, view);
    StackGeometry g;
    StartStackGeometry(g, 100, 80, false);
    SubFieldRange section[2];
    section[0].start = 90;
    section[0].count = 30; // cut to the image: 10 columns
    section[1].start = 20;
    section[1].count = 40;
    int32_t dx = 0, dy = 0;
    SizeStackAccumulator(job, g, 100, 80, section, 2.0, dx, dy);
    EXPECT_EQ(job.accumulator.Width(), 20u);
    EXPECT_EQ(job.accumulator.Height(), 80u);
    EXPECT_EQ(job.accumulator.interpolation, -1);
    EXPECT_EQ(dx, 90);
    EXPECT_EQ(dy, 20);

    // The job reads the options from the caller's list, so this change reaches it without a new
    // job. Without the section option the section argument is ignored: 100 columns at 0.5 give 50,
    // and the origin returns to 0.
    list.StackOptions = StackOptLimitInterpolation;
    SizeStackAccumulator(job, g, 100, 80, section, 0.5, dx, dy);
    EXPECT_EQ(job.accumulator.Width(), 50u);
    EXPECT_EQ(job.accumulator.interpolation, 1);
    EXPECT_EQ(dx, 0);
}

// Starts and counts are unsigned, so an origin beyond the start has to be clamped: a plain 10 - 30
// would wrap to a huge row number.
TEST(StackCommand, SectionsMoveToTheResultOriginWithoutWrapping)
{
    SubFieldRange s[2];
    s[0].start = 100;
    s[0].count = 50;
    s[1].start = 10;
    s[1].count = 40;
    // The result starts 120 columns and 30 rows into the image: the x
    // section keeps its last 30 columns, the y section starts at row 0.
    ShiftScaleSection(s, 120, 30, 1.0);
    EXPECT_EQ(s[0].start, 0u);
    EXPECT_EQ(s[0].count, 30u);
    EXPECT_EQ(s[1].start, 0u);
    EXPECT_EQ(s[1].count, 20u);

    // A negative origin moves the section away from zero: 40 + 10 = 50, doubled to 100.
    SubFieldRange t[2];
    t[0].start = 40;
    t[0].count = 21;
    ShiftScaleSection(t, -10, 0, 2.0);
    EXPECT_EQ(t[0].start, 100u);
    EXPECT_EQ(t[0].count, 42u);
    // The y axis was not restricted and stays so.
    EXPECT_EQ(t[1].start, 0u);
    EXPECT_EQ(t[1].count, SubFieldRange{}.count);

    // Columns 5 to 9 end before the result begins at 20, so the count must be 0 and not a wrapped
    // difference.
    SubFieldRange gone[2];
    gone[0].start = 5;
    gone[0].count = 5;
    ShiftScaleSection(gone, 20, 0, 1.0);
    EXPECT_EQ(gone[0].count, 0u);
}

namespace {

struct DrizzleCase {
    std::string name;
    // Per frame besides the master: 's' shifted (aligned), 'u' not aligned,
    // 'r' rotated, 'c' an RGB frame, 'h' reduced to 90 %.
    std::string frames;
    bool templateOnly;
    bool colour;
    bool reduced;
};

void PrintTo(const DrizzleCase& c, std::ostream* os) { *os << c.name; }

class BayerDrizzleCheck : public testing::TestWithParam<DrizzleCase> {};

} // namespace

TEST_P(BayerDrizzleCheck, CountsShiftedAndInterpolatedFrames)
{
    const DrizzleCase& c = GetParam();
    ImageList list = MakeList(static_cast<int>(c.frames.size()) + 1, true);
    for (size_t k = 0; k < c.frames.size(); ++k) {
        ImageListEntry e = list.GetEntry(static_cast<int32_t>(k + 1));
        e.Mismatch = c.frames[k] == 'u' ? 0 : 256;
        if (c.frames[k] == 'r')
            e.Angle = 0.01f;
        if (c.frames[k] == 'c')
            e.Format = 0x1;
        if (c.frames[k] == 'h')
            e.Scaling = 0.9f;
        list.PutEntry(static_cast<int32_t>(k + 1), e);
    }
    // Unmarked and unaligned frames are admitted, so that the 'u' entries reach the walk instead
    // of being left out of the frame list.
    uint32_t options = StackOptUnmarked | StackOptUnaligned;
    if (c.templateOnly)
        options |= StackOptMasterTemplate;
    list.StackOptions = static_cast<uint16_t>(options);
    ImageViewParams view;
    StackJob job(list, view);
    job.BuildFrameList();
    job.SetReference(job.list->GetEntry(0), false);
    job.accumulator.SetSizeUnit(8, 8);
    bool reduced = false;
    EXPECT_EQ(BayerDrizzleNeedsColour(job, 1.0, reduced), c.colour);
    EXPECT_EQ(reduced, c.reduced);
}

// The cases set sixteen placed frames against one interpolated. "ssr" has the master and two
// shifted frames, 3 against 1, so colour is needed; fifteen shifted frames and the master make 16
// and tip the balance, while a template master leaves only 15.
INSTANTIATE_TEST_SUITE_P(
    StackCommand, BayerDrizzleCheck,
    testing::Values(DrizzleCase{"all shifted", "sss", false, false, false},
                    // One interpolated frame against fewer than 16 placed ones.
                    DrizzleCase{"one rotated among few", "ssr", false, true, false},
                    DrizzleCase{"unaligned frames need interpolation", "uu", false, true, false},
                    // 16 placed frames (the master among them) outweigh one.
                    DrizzleCase{"one rotated among sixteen", "sssssssssssssssr", false, false, false},
                    // Without the master only 15 are placed.
                    DrizzleCase{"the template does not count", "sssssssssssssssr", true, true, false},
                    DrizzleCase{"RGB frames are skipped", "sscc", false, false, false},
                    DrizzleCase{"a reduced frame stops the walk", "shs", false, true, true}),
    PrintedCaseName());

// Size mode 0 goes with drizzling, 1 with full-size output and -1 with half size. A mosaic at
// scale 0.5 is halved even though the drizzle option is set, and a format without a mosaic is
// never drizzled.
TEST(StackCommand, BayerIteratorDrizzlesOrHalvesByScale)
{
    struct Case {
        uint16_t format;
        uint32_t options;
        double scale;
        int sizeMode;
        bool drizzle;
    };
    const Case cases[] = {
        {0x11, StackOptBayerDrizzle, 1.0, 0, true},   // a mosaic drizzled
        {0x11, 0, 1.0, 1, false},                     // a mosaic interpolated
        {0x11, StackOptBayerDrizzle, 0.5, -1, false}, // reduced: half size
        {0x01, StackOptBayerDrizzle, 2.0, 1, false},  // no mosaic: passed through
    };
    for (const Case& c : cases) {
        ImageList list = MakeList(3, true);
        // The section option makes the starts 3 and 2 take effect. They shift the mosaic's phase,
        // which cellOrigin must record as 1 in all four cases, the one without a mosaic included.
        list.StackOptions = static_cast<uint16_t>(c.options | StackOptCurrentSection);
        ImageViewParams view;
        view.format = c.format;
        StackJob job(list, view);
        StackGeometry g;
        StartStackGeometry(g, 100, 80, false);
        SubFieldRange section[2];
        section[0].start = 3;
        section[0].count = 20;
        section[1].start = 2;
        section[1].count = 20;
        int32_t dx = 0, dy = 0;
        SizeStackAccumulator(job, g, 100, 80, section, c.scale, dx, dy);
        EXPECT_EQ(job.accumulator.debayer.sizeMode, c.sizeMode) << c.format << " x" << c.scale;
        EXPECT_EQ(job.accumulator.IsBayerDrizzle(), c.drizzle) << c.format << " x" << c.scale;
        EXPECT_EQ(job.accumulator.debayer.cellOrigin, 1) << "odd x start, even y start";
    }
}

}  // namespace ORV_UNITY_ID
