// The convert command's dialog rules without a screen: the preset and enable
// mask from the list and the view, storing back (the Bayer box never turns
// Bayer drizzle on or off), the negative-value rule of the calibration, and
// the section enlarged so that converted mosaics keep their Bayer pattern.
#include "imagedoc/ConvertCommand.h"

#include <gtest/gtest.h>

#include "image/ImageViewParams.h"
#include "stack/ImageList.h"
#include "stack/StackOptions.h"
#include "support/CaseNames.h"

namespace ORV_UNITY_ID {

namespace {

// Builds n entries that are either all marked or all unmarked. Entry numbers start at 0, whereas
// the dialog's block range tested below counts from 1.
ImageList ListOf(int n, bool marked)
{
    ImageList list;
    for (int p = 0; p < n; ++p) {
        list.SetEntry(p, "/bilder/f" + std::to_string(p) + ".fits");
        ImageListEntry e = GetDefaultEntry();
        e.Number = p;
        e.Select = marked ? ImageListEntry::kMarked : 0;
        list.PutEntry(p, e);
    }
    list.Is_Active = true;
    return list;
}

// One preset: the stored option word, the view's flags and the window state go in, the checked
// boxes and the enable mask come out. The three window flags say, in order, that a section is
// active, that raw data are used and that the image is a mosaic.
struct PresetCase {
    const char* name;
    uint16_t stackOptions;
    bool marked;
    uint16_t viewFlags;
    ConvertWindowState window;
    uint32_t checked;
    uint32_t enable;
};

constexpr uint32_t kVisible = ConvertOptVisible;

// In the enable masks 0x1 is the section box and 0x100 the Bayer box, cleared when the window has
// no active section or no mosaic. An unset word becomes 0x80, and 0x1084 when no frame is marked.
// For a mosaic the Bayer box follows the view and not the stored word: 0x80 shows as 0x180 while
// the view leaves it undecoded, and 0x180 shows as 0x80 once kCorrDebayer is set.
const PresetCase kPresets[] = {
    {"UnsetWithMarkedFrames", kStackOptionsUnset, true, 0, {}, 0x80, kVisible & ~0x101u},
    {"UnsetWithoutMarks", kStackOptionsUnset, false, 0, {}, 0x11084 & 0xFFFF, kVisible & ~0x101u},
    {"SectionBoxNeedsAnActiveSection", 0x81, true, 0, {true, false, false}, 0x81, kVisible & ~0x100u},
    {"MosaicKeptWhenTheViewShowsItUndecoded", 0x80, true, 0, {false, false, true}, 0x180, kVisible & ~0x1u},
    {"MosaicDecodedByTheView", 0x180, true, kCorrDebayer, {false, false, true}, 0x80, kVisible & ~0x1u},
    {"DriftBitOfAColourImageIsNotShown", 0x180, true, 0, {}, 0x80, kVisible & ~0x101u},
    {"AlphaWeightsDroppedWithTheDark", 0x480, true, kCorrDark, {}, 0x80, kVisible & ~0x101u},
    {"HiddenBitsPassThrough", 0x2048, true, 0, {}, 0x2048, kVisible & ~0x101u},
};

// GoogleTest finds this overload through the argument's namespace and prints the case name instead
// of the bytes of the struct.
void PrintTo(const PresetCase& c, std::ostream* os) { *os << c.name; }

class ConvertPreset : public testing::TestWithParam<PresetCase> {};

TEST_P(ConvertPreset, BoxesFromTheListAndTheView)
{
    const PresetCase& c = GetParam();
    ImageList list = ListOf(3, c.marked);
    list.StackOptions = c.stackOptions;
    ImageViewParams view;
    view.correctionFlags = c.viewFlags;
    ConvertOptionsRecord record;
    ConvertDialogValues values;
    PrepareConvertDialog(list, view, c.window, 77, record, values);
    EXPECT_EQ(record.checked, c.checked);
    EXPECT_EQ(record.enable, c.enable);
    EXPECT_EQ(values.jpegQuality, 77);
}

INSTANTIATE_TEST_SUITE_P(Cases, ConvertPreset, testing::ValuesIn(kPresets), PrintedCaseName());

TEST(ConvertDialogValues, EditsFromTheListWithTheBlockCorrectedAndTheOffsetRule)
{
    ImageList list = ListOf(4, true);
    list.SelectLimit = 2.5f;
    // The list keeps these limits in 1 / 256 steps: 3 * 256 + 128 = 896 appears as 3.5, and 64
    // below appears as 0.25. SelectLimit is a plain float and is not scaled.
    list.Dark_Difference_Limit = 3 * 256 + 128;
    list.Dark_Intensity_Limit = 64;
    list.ZeroOffset = 10 * 256;
    // An end past the last entry discards the whole block and not just the excess: 3 to 9 in a
    // list of four becomes 1 to 4, not 3 to 4.
    list.RangeFirst = 3;
    list.RangeLast = 9;  // past the end: the whole list
    ImageViewParams view;
    view.correctionFlags = kCorrDark | kCorrKeepNegative;
    ConvertOptionsRecord record;
    ConvertDialogValues values;
    PrepareConvertDialog(list, view, {}, 85, record, values);
    EXPECT_DOUBLE_EQ(values.selectLimit, 2.5);
    EXPECT_DOUBLE_EQ(values.darkDifference, 3.5);
    EXPECT_DOUBLE_EQ(values.darkIntensity, 0.25);
    EXPECT_DOUBLE_EQ(values.zeroOffset, 10.0);
    EXPECT_TRUE(values.zeroOffsetEnabled);
    EXPECT_EQ(values.rangeFirst, 1);
    EXPECT_EQ(values.rangeLast, 4);
    EXPECT_TRUE(values.blockEnabled);

    // Without negative sums the offset shows as 0; hot-pixel mode or raw
    // data disable its edit; a single entry disables the block edits.
    view.correctionFlags = kCorrDark;
    // The same values object is filled again, so the offset of 10 from the first call must be
    // overwritten with 0 and not merely left alone.
    PrepareConvertDialog(list, view, {}, 85, record, values);
    EXPECT_EQ(values.zeroOffset, 0.0);
    view.correctionFlags = kCorrDark | kCorrHotPixelsOnly | kCorrKeepNegative;
    PrepareConvertDialog(list, view, {}, 85, record, values);
    EXPECT_FALSE(values.zeroOffsetEnabled);
    view.correctionFlags = kCorrDark | kCorrKeepNegative;
    PrepareConvertDialog(list, view, {false, true, false}, 85, record, values);
    EXPECT_FALSE(values.zeroOffsetEnabled);
    ImageList one = ListOf(1, true);
    PrepareConvertDialog(one, view, {}, 85, record, values);
    EXPECT_FALSE(values.blockEnabled);
}

struct StoreCase {
    const char* name;
    uint16_t oldOptions;
    uint32_t checked;
    uint32_t enable;
    uint16_t stored;
};

// Bit 0x100 is carried over from the old word whatever the box says: 0x80 with 0x180 checked stays
// 0x80, and 0x180 with the box off stays 0x180. An unset old word counts as not having it. The
// section bit needs its box both checked and enabled, and bits above the 16-bit word are dropped,
// so 0x10884 becomes 0x884.
const StoreCase kStores[] = {
    {"SaveAsBayerDoesNotSwitchDrizzleOn", 0x80, 0x180, kVisible, 0x80},
    {"DrizzleKeptWhenTheBayerBoxIsOff", 0x180, 0x80, kVisible, 0x180},
    {"UnsetOldOptionsHaveNoDrizzle", kStackOptionsUnset, 0x184, kVisible, 0x84},
    {"SectionBitOnlyWithItsBoxEnabled", 0x80, 0x81, kVisible & ~0x1u, 0x80},
    {"SectionBitKeptWhenEnabled", 0x80, 0x81, kVisible, 0x81},
    {"HighBitsAreNotStored", 0x80, 0x10884, kVisible, 0x884},
};

void PrintTo(const StoreCase& c, std::ostream* os) { *os << c.name; }

class ConvertStore : public testing::TestWithParam<StoreCase> {};

TEST_P(ConvertStore, OptionWord)
{
    const StoreCase& c = GetParam();
    ImageList list = ListOf(3, true);
    list.StackOptions = c.oldOptions;
    ConvertOptionsRecord record;
    record.checked = c.checked;
    record.enable = c.enable;
    int quality = 0;
    StoreConvertDialog(record, ConvertDialogValues{}, list, quality);
    EXPECT_EQ(list.StackOptions, c.stored);
}

INSTANTIATE_TEST_SUITE_P(Cases, ConvertStore, testing::ValuesIn(kStores), PrintedCaseName());

TEST(ConvertDialogValues, StoredAsFixedPointWithTheScaleAndQuality)
{
    ImageList list = ListOf(3, true);
    ConvertOptionsRecord record;
    record.scale = 4;
    ConvertDialogValues v;
    v.jpegQuality = 42;
    v.selectLimit = 1.75;
    v.darkDifference = 2.0;
    v.darkIntensity = 0.5;
    v.zeroOffset = 300.0;  // above the field's range: held at 65535
    v.rangeFirst = 2;
    v.rangeLast = 3;
    int quality = 0;
    StoreConvertDialog(record, v, list, quality);
    EXPECT_EQ(quality, 42);
    EXPECT_FLOAT_EQ(list.SelectLimit, 1.75f);
    EXPECT_EQ(list.Dark_Difference_Limit, 512);
    EXPECT_EQ(list.Dark_Intensity_Limit, 128);
    EXPECT_EQ(list.ZeroOffset, 65535);
    EXPECT_EQ(list.RangeFirst, 2);
    EXPECT_EQ(list.RangeLast, 3);
    EXPECT_EQ(list.StackScaling, 4);
}

TEST(ConvertNegative, OnlyForADarkOnDecodedDataWithAnOffset)
{
    // Negative values need a dark, decoded data and an offset other than 0, all at once. The
    // second argument marks raw data, the third is the offset in 1 / 256 steps. Each later check
    // breaks one condition: no offset, raw data, hot-pixel mode, and a flat without a dark.
    ImageViewParams view;
    view.correctionFlags = kCorrDark;
    EXPECT_TRUE(ConvertAllowsNegative(view, false, 256));
    EXPECT_FALSE(ConvertAllowsNegative(view, false, 0));
    EXPECT_FALSE(ConvertAllowsNegative(view, true, 256));
    view.correctionFlags = kCorrDark | kCorrHotPixelsOnly;
    EXPECT_FALSE(ConvertAllowsNegative(view, false, 256));
    view.correctionFlags = kCorrFlat;
    EXPECT_FALSE(ConvertAllowsNegative(view, false, 256));
}

struct SectionCase {
    const char* name;
    SubFieldRange in[2];
    // The answer expected after clipping but before the section is enlarged.
    bool changes;
    // The pattern survives when the start in x and the number of rows above the section are both
    // even. For start 6 and count 11 there are 30 - 11 - 6 = 13 rows above, so the count grows to
    // 12. An odd number is at least 1, so the added row or column always fits into the image.
    SubFieldRange kept[2];
};

// An image of 40 x 30; y counts from the bottom, so the rows above the
// section are 30 - count - start.
const SectionCase kSections[] = {
    {"EvenCornerKeepsThePattern", {{4, 10, 1}, {6, 12, 1}}, false, {{4, 10, 1}, {6, 12, 1}}},
    {"OddXGainsAColumnToTheLeft", {{5, 10, 1}, {6, 12, 1}}, true, {{4, 11, 1}, {6, 12, 1}}},
    {"OddRowsAboveGainARowAtTheTop", {{4, 10, 1}, {6, 11, 1}}, true, {{4, 10, 1}, {6, 12, 1}}},
    {"BothAxes", {{7, 3, 1}, {0, 29, 1}}, true, {{6, 4, 1}, {0, 30, 1}}},
    {"WholeAxesClippedFirst", {{0, 0xFFFFFFFFu, 1}, {3, 0xFFFFFFFFu, 1}}, false, {{0, 40, 1}, {3, 27, 1}}},
};

void PrintTo(const SectionCase& c, std::ostream* os) { *os << c.name; }

class ConvertSection : public testing::TestWithParam<SectionCase> {};

TEST_P(ConvertSection, BayerPatternKept)
{
    const SectionCase& c = GetParam();
    SubFieldRange s[2] = {c.in[0], c.in[1]};
    // Clipping comes first because the rows above are computed from the count, and a count of
    // 0xFFFFFFFF for the whole axis would give no usable number.
    ClipConvertSection(s, 40, 30);
    EXPECT_EQ(SectionChangesBayerPattern(s, 30), c.changes);
    KeepBayerPattern(s, 30);
    for (int d = 0; d < 2; ++d) {
        EXPECT_EQ(s[d].start, c.kept[d].start) << d;
        EXPECT_EQ(s[d].count, c.kept[d].count) << d;
    }
    // Checked for every case: one enlargement must settle both axes, so asking again finds nothing
    // left to change.
    EXPECT_FALSE(SectionChangesBayerPattern(s, 30));
}

INSTANTIATE_TEST_SUITE_P(Cases, ConvertSection, testing::ValuesIn(kSections), PrintedCaseName());

} // namespace

}  // namespace ORV_UNITY_ID
