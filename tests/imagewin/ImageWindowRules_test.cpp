/*
 * Checks ApplyRule, which takes an item rule and a window state and answers whether the item is
 * enabled, how it is checked and, for the two debayer popups, what text it shows. Small functions
 * build the states, mostly one on top of another, so a change to a base state reaches the cases of
 * the states built on it. Two tables pair rules with state functions and expected answers, the
 * second adding the item's argument, and a parameterised test runs each table. Plain tests cover
 * flags that change step by step and the pattern names.
 */
#include "imagewin/ImageWindowRules.h"

#include <gtest/gtest.h>

#include <ostream>

#include "image/ImageDataFormat.h"

namespace ORV_UNITY_ID {

namespace {

// Fixture states of a window.
ItemState Empty() { return {}; }
// Base of the other filled states: an image without list, masters or sections. Format 1 carries no
// Bayer flag, and the even height of 100 matters to the pattern cases.
ItemState Shown()
{
    ItemState s;
    s.displayImage = true;
    s.format = 1;
    s.imageHeight = 100;
    return s;
}
// Differs from Shown only in the format, so the two Bayer cases depend on the flag alone.
ItemState ShownBayer()
{
    ItemState s = Shown();
    s.format = kFormatBayer | 2;
    return s;
}
// Sets both section flags, so this one state serves the weights, image section and any-section
// cases.
ItemState WeightsInSection()
{
    ItemState s = Shown();
    s.weights = true;
    s.section = s.anySection = true;
    return s;
}
// The list has entries but listActive keeps its default. Dark is therefore enabled here while
// DarkAdd is greyed, because adding asks for more than a dark being present.
ItemState InactiveList()
{
    ItemState s = Shown();
    s.listEntries = 5;
    s.dark = s.flat = true;
    return s;
}
// Only listActive differs from InactiveList, so ListUse going from 0 to 1 between the two hangs on
// that flag.
ItemState ActiveList()
{
    ItemState s = InactiveList();
    s.listActive = true;
    return s;
}
// With a single entry Align is greyed although the list is active; InactiveList, with five
// entries, has it enabled although inactive.
ItemState MasterOnly()
{
    ItemState s = Shown();
    s.listEntries = 1;
    s.listActive = true;
    return s;
}

// The bias is set directly, while bad pixels are known only through the recorded flag; both count
// as present. Dark and flat flags differ in bit 1 alone: DarkFile is enabled and FlatFile greyed,
// yet both are checked. Of the correction flags only 0x80 is set, so DarkOn is checked and FlatOn
// is not.
ItemState Masters()
{
    ItemState s = ActiveList();
    s.bias = true;
    s.badPixFlags = kMasterRecorded;
    s.darkFlags = 1 | 2;
    s.flatFlags = 2;
    s.correctionFlags = 0x80;
    return s;
}
// The dark and flat members stay unset and only the recorded flags stand in for them. With 0x80
// and 0x200 set, DarkOn and FlatOn must still be checked.
ItemState RecordedOnly()
{
    ItemState s = Shown();
    s.darkFlags = kMasterRecorded;
    s.flatFlags = kMasterRecorded;
    s.correctionFlags = 0x80 | 0x200;
    return s;
}
// Index 1 is the second section, counted from zero like the argument of the section rules. Regions
// and a restricting section are there, so it is the live state that greys the marking items.
ItemState LiveSections()
{
    ItemState s = Shown();
    s.sectionRestricts[1] = true;
    s.live = true;
    s.regions = true;
    return s;
}
// LiveSections with live switched off; activeSection uses the same count from zero, so
// ShowSectionN with argument 1 is checked.
ItemState Sections()
{
    ItemState s = LiveSections();
    s.live = false;
    s.activeSection = 1;
    s.sectionsMarked = true;
    return s;
}

// A row of the first table. The state is a function, called when the test runs, so each case gets
// a fresh state. A checked value of -1 is expected where the rule gives no check mark, 0 and 1
// stand for off and on. The name becomes part of the test's name, so it must be unique and hold no
// spaces.
struct RuleCase {
    const char* name;
    ItemRule rule;
    ItemState (*state)();
    bool enabled;
    int checked;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// RuleCase; without it a failure would print the raw bytes of the struct.
void PrintTo(const RuleCase& c, std::ostream* os)
{
    *os << c.name;
}

class ItemRuleTest : public testing::TestWithParam<RuleCase> {};

TEST_P(ItemRuleTest, GreysAndChecksAsTheStateSays)
{
    const RuleCase& c = GetParam();
    const ItemAnswer a = ApplyRule(c.rule, c.state());
    EXPECT_EQ(a.enabled, c.enabled);
    EXPECT_EQ(a.checked, c.checked);
}

// Many rows come in pairs that change one condition. ListUse, for instance, is greyed and
// unchecked on Empty, enabled and unchecked on InactiveList, enabled and checked on ActiveList.
// DarkOn stays enabled even without a dark, whereas DarkPopup is greyed.
INSTANTIATE_TEST_SUITE_P(
    Rules, ItemRuleTest,
    testing::Values(RuleCase{"ImageWithout", ItemRule::Image, Empty, false, -1},
                    RuleCase{"ImageWith", ItemRule::Image, Shown, true, -1},
                    RuleCase{"BayerOnColour", ItemRule::Bayer, Shown, false, -1},
                    RuleCase{"BayerOnMosaic", ItemRule::Bayer, ShownBayer, true, -1},
                    RuleCase{"WeightsWithout", ItemRule::Weights, Shown, false, -1},
                    RuleCase{"WeightsWith", ItemRule::Weights, WeightsInSection, true, -1},
                    RuleCase{"WeightsSectionNoSection", ItemRule::WeightsSection, Shown, false, -1},
                    RuleCase{"WeightsSectionWith", ItemRule::WeightsSection, WeightsInSection, true, -1},
                    RuleCase{"ImageSectionWith", ItemRule::ImageSection, WeightsInSection, true, -1},
                    RuleCase{"SectionNone", ItemRule::Section, Shown, false, -1},
                    RuleCase{"AnySectionWith", ItemRule::AnySection, WeightsInSection, true, -1},
                    RuleCase{"ListEmpty", ItemRule::List, Shown, false, -1},
                    RuleCase{"ListInactiveHasEntries", ItemRule::List, InactiveList, true, -1},
                    RuleCase{"ListActiveButInactive", ItemRule::ListActive, InactiveList, false, -1},
                    RuleCase{"ListActiveActive", ItemRule::ListActive, ActiveList, true, -1},
                    RuleCase{"ListUseInactive", ItemRule::ListUse, InactiveList, true, 0},
                    RuleCase{"ListUseActive", ItemRule::ListUse, ActiveList, true, 1},
                    RuleCase{"ListUseEmpty", ItemRule::ListUse, Empty, false, 0},
                    RuleCase{"AlignMasterOnly", ItemRule::Align, MasterOnly, false, -1},
                    RuleCase{"AlignWithFrames", ItemRule::Align, InactiveList, true, -1},
                    RuleCase{"DarkMissing", ItemRule::Dark, Shown, false, -1},
                    RuleCase{"DarkPresent", ItemRule::Dark, InactiveList, true, -1},
                    RuleCase{"DarkAddInactiveList", ItemRule::DarkAdd, InactiveList, false, -1},
                    RuleCase{"FlatAddActiveList", ItemRule::FlatAdd, ActiveList, true, -1},
                    RuleCase{"AlwaysEmpty", ItemRule::Always, Empty, true, -1},
                    RuleCase{"RegionsNone", ItemRule::Regions, Shown, false, -1},
                    RuleCase{"ZoomWindowOff", ItemRule::ZoomWindow, Empty, true, 0},
                    RuleCase{"PixelShiftOff", ItemRule::PixelShift, Empty, true, 0},
                    RuleCase{"BiasPresent", ItemRule::Bias, Masters, true, -1},
                    RuleCase{"BiasMissing", ItemRule::Bias, ActiveList, false, -1},
                    RuleCase{"BadPixRecorded", ItemRule::BadPix, Masters, true, -1},
                    RuleCase{"BadPixMissing", ItemRule::BadPix, ActiveList, false, -1},
                    RuleCase{"DarkFileHeldInFile", ItemRule::DarkFile, Masters, true, 1},
                    RuleCase{"FlatFileNotInFile", ItemRule::FlatFile, Masters, false, 1},
                    RuleCase{"DarkOnPresentAndOn", ItemRule::DarkOn, Masters, true, 1},
                    RuleCase{"FlatOnPresentButOff", ItemRule::FlatOn, Masters, true, 0},
                    RuleCase{"DarkOnRecordedOnly", ItemRule::DarkOn, RecordedOnly, true, 1},
                    RuleCase{"FlatOnRecordedOnly", ItemRule::FlatOn, RecordedOnly, true, 1},
                    RuleCase{"DarkOnMissing", ItemRule::DarkOn, Shown, true, 0},
                    RuleCase{"DarkPopupWithoutDark", ItemRule::DarkPopup, Shown, false, -1},
                    RuleCase{"DarkPopupWithDark", ItemRule::DarkPopup, Masters, true, -1},
                    RuleCase{"RegionsMarkedDuringLive", ItemRule::RegionsMarked, LiveSections, false, 0},
                    RuleCase{"SectionsMarkedDuringLive", ItemRule::SectionsMarked, LiveSections, false, 0},
                    RuleCase{"SectionsMarked", ItemRule::SectionsMarked, Sections, true, 1},
                    RuleCase{"WeightsRegionsNoWeights", ItemRule::WeightsRegions, Sections, false, -1},
                    RuleCase{"TemplateMissing", ItemRule::Template, Masters, false, -1},
                    RuleCase{"CurveMissing", ItemRule::Curve, Masters, false, -1},
                    RuleCase{"ScaledDarkNotReady", ItemRule::ScaledDark, Masters, false, -1},
                    RuleCase{"ListUnalignedNone", ItemRule::ListUnaligned, ActiveList, false, -1},
                    RuleCase{"RawOddOff", ItemRule::RawOdd, Shown, true, 0},
                    RuleCase{"LiveOn", ItemRule::Live, LiveSections, true, 1}),
    [](const testing::TestParamInfo<RuleCase>& info) { return std::string(info.param.name); });

TEST(ItemRules, FlagsCheckTheirItems)
{
    ItemState s;
    // FollowSize and ZoomWindow both read viewFlags but test different bits, so the value 2 checks
    // only the first.
    s.viewFlags = 2;
    s.pixelInfo = 1;
    s.regions = true;
    EXPECT_EQ(ApplyRule(ItemRule::FollowSize, s).checked, 1);
    EXPECT_EQ(ApplyRule(ItemRule::ZoomWindow, s).checked, 0);
    EXPECT_EQ(ApplyRule(ItemRule::PixelShift, s).checked, 1);
    // Regions alone are not enough: the item stays greyed until an image is displayed too.
    EXPECT_FALSE(ApplyRule(ItemRule::ImageRegions, s).enabled);
    s.displayImage = true;
    EXPECT_TRUE(ApplyRule(ItemRule::ImageRegions, s).enabled);
}

TEST(ItemRules, TheDebayerPopupNamesThePatternSeenFromTheTopRow)
{
    // "RG/GB" chosen for an even height is stored with the row phase flipped.
    ItemState s = Shown();
    // The pattern number sits from bit 5 up. An even height moves it by 2, so stored 0 on 100 rows
    // is seen as 2, RG/GB; on 101 rows it stays 0, GB/RG.
    s.format = kFormatBayer | (0 << 5);
    s.imageHeight = 100;
    const ItemAnswer a = ApplyRule(ItemRule::DebayerPopup, s);
    EXPECT_TRUE(a.enabled);
    EXPECT_EQ(a.text, "(&De)bayer [RG/GB]");
    s.imageHeight = 101;
    EXPECT_EQ(ApplyRule(ItemRule::DebayerPopup, s).text, "(&De)bayer [GB/RG]");
    // The height is still 101, so stored 3 is named as it is; on an even height it would be seen
    // as pattern 1.
    s.format = static_cast<uint16_t>(kFormatBayer | (3 << 5));
    EXPECT_EQ(ApplyRule(ItemRule::DebayerPopup, s).text, "(&De)bayer [GR/BG]");
    // Without the Bayer flag the brackets stay empty, and the item stays usable.
    s.format = 1;
    EXPECT_EQ(ApplyRule(ItemRule::DebayerPopup, s).text, "(&De)bayer []");
    EXPECT_TRUE(ApplyRule(ItemRule::DebayerPopup, Empty()).enabled);
}

// A row of the second table. What arg means depends on the rule: a master, a section counted from
// zero, a data kind or a Bayer pattern.
struct ArgCase {
    const char* name;
    ItemRule rule;
    int arg;
    ItemState (*state)();
    bool enabled;
    int checked;
};

void PrintTo(const ArgCase& c, std::ostream* os)
{
    *os << c.name;
}

// Only the flat is present beside the bad pixels, so BadPixOn is enabled for argument 1 and greyed
// for 0 and 2.
ItemState BadPixOnFlat()
{
    ItemState s = Shown();
    s.badPix = true;
    s.flat = true;
    return s;
}
// RGB 16 with the Bayer flag and stored pattern 3 on an even height: the
// top row shows pattern 1.
ItemState Mosaic()
{
    ItemState s = Shown();
    // Kind, pattern and Bayer flag share one format word, so DataKind has to find RGB 16 despite
    // the other bits being set.
    s.format = static_cast<uint16_t>(kFormatBayer | (3 << 5) | kKindRGB16);
    s.imageHeight = 100;
    return s;
}
// Locking the data kind greys its items, but the kind in force keeps its check mark.
ItemState Grey()
{
    ItemState s = Shown();
    s.format = kKindGrey88;
    s.canChangeDataKind = false;
    return s;
}

class ItemArgRuleTest : public testing::TestWithParam<ArgCase> {};

TEST_P(ItemArgRuleTest, TheItemsArgumentSelectsWhatIsTested)
{
    const ArgCase& c = GetParam();
    const ItemAnswer a = ApplyRule(c.rule, c.state(), c.arg);
    EXPECT_EQ(a.enabled, c.enabled);
    EXPECT_EQ(a.checked, c.checked);
}

// The prefix may repeat that of the first table because the test suite differs. On Mosaic,
// BayerPattern checks argument 1, the pattern seen from the top, and not the stored 3.
INSTANTIATE_TEST_SUITE_P(
    Rules, ItemArgRuleTest,
    testing::Values(ArgCase{"BadPixOnFlat", ItemRule::BadPixOn, 1, BadPixOnFlat, true, -1},
                    ArgCase{"BadPixOnDarkWithoutDark", ItemRule::BadPixOn, 0, BadPixOnFlat, false, -1},
                    ArgCase{"BadPixOnBiasWithoutBias", ItemRule::BadPixOn, 2, BadPixOnFlat, false, -1},
                    ArgCase{"SectionTwoRestricts", ItemRule::SectionN, 1, Sections, true, -1},
                    ArgCase{"SectionOneDoesNot", ItemRule::SectionN, 0, Sections, false, -1},
                    ArgCase{"ShowSectionTwoActive", ItemRule::ShowSectionN, 1, Sections, true, 1},
                    ArgCase{"ShowSectionTwoDuringLive", ItemRule::ShowSectionN, 1, LiveSections, false, 0},
                    ArgCase{"ShowSectionThreeUnset", ItemRule::ShowSectionN, 2, Sections, false, 0},
                    ArgCase{"KindRgb16InForce", ItemRule::DataKind, kKindRGB16, Mosaic, true, 1},
                    ArgCase{"KindGreyNotInForce", ItemRule::DataKind, kKindGrey88, Mosaic, true, 0},
                    ArgCase{"KindLocked", ItemRule::DataKind, kKindGrey88, Grey, false, 1},
                    ArgCase{"PatternShownFromTop", ItemRule::BayerPattern, 1, Mosaic, true, 1},
                    ArgCase{"PatternAsStored", ItemRule::BayerPattern, 3, Mosaic, true, 0},
                    ArgCase{"PatternOnGrey", ItemRule::BayerPattern, 0, Grey, false, 0},
                    ArgCase{"PatternWithoutBayerFlag", ItemRule::BayerPattern, 0, Shown, true, 0}),
    [](const testing::TestParamInfo<ArgCase>& info) { return std::string(info.param.name); });

TEST(ItemRules, TheDarksPopupNamesTheDarksPattern)
{
    ItemState s = Masters();
    // The image itself keeps format 1 from Shown, so a name in the brackets can only come from the
    // dark's own format and height.
    s.darkFormat = static_cast<uint16_t>(kFormatBayer | (0 << 5));
    s.darkHeight = 100;
    EXPECT_EQ(ApplyRule(ItemRule::DarkPopup, s).text, "Deb&ayer [RG/GB]");
    s.darkFormat = 1;
    EXPECT_EQ(ApplyRule(ItemRule::DarkPopup, s).text, "Deb&ayer []");
    // The conversion by itself: an odd number of rows keeps pattern 2, an even number turns it
    // into 0.
    EXPECT_EQ(BayerPatternForRows(2, 101), 2);
    EXPECT_EQ(BayerPatternForRows(2, 100), 0);
}

} // namespace

}  // namespace ORV_UNITY_ID
