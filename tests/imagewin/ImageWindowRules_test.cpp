#include "imagewin/ImageWindowRules.h"

#include <gtest/gtest.h>

#include <ostream>

#include "image/ImageDataFormat.h"

namespace {

// Fixture states of a window.
ItemState Empty() { return {}; }
ItemState Shown()
{
    ItemState s;
    s.displayImage = true;
    s.format = 1;
    s.imageHeight = 100;
    return s;
}
ItemState ShownBayer()
{
    ItemState s = Shown();
    s.format = kFormatBayer | 2;
    return s;
}
ItemState WeightsInSection()
{
    ItemState s = Shown();
    s.weights = true;
    s.section = s.anySection = true;
    return s;
}
ItemState InactiveList()
{
    ItemState s = Shown();
    s.listEntries = 5;
    s.dark = s.flat = true;
    return s;
}
ItemState ActiveList()
{
    ItemState s = InactiveList();
    s.listActive = true;
    return s;
}
ItemState MasterOnly()
{
    ItemState s = Shown();
    s.listEntries = 1;
    s.listActive = true;
    return s;
}

struct RuleCase {
    const char* name;
    ItemRule rule;
    ItemState (*state)();
    bool enabled;
    int checked;
};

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
                    RuleCase{"PixelShiftOff", ItemRule::PixelShift, Empty, true, 0}),
    [](const testing::TestParamInfo<RuleCase>& info) { return std::string(info.param.name); });

TEST(ItemRules, FlagsCheckTheirItems)
{
    ItemState s;
    s.viewFlags = 2;
    s.pixelInfo = 1;
    s.regions = true;
    EXPECT_EQ(ApplyRule(ItemRule::FollowSize, s).checked, 1);
    EXPECT_EQ(ApplyRule(ItemRule::ZoomWindow, s).checked, 0);
    EXPECT_EQ(ApplyRule(ItemRule::PixelShift, s).checked, 1);
    EXPECT_FALSE(ApplyRule(ItemRule::ImageRegions, s).enabled);
    s.displayImage = true;
    EXPECT_TRUE(ApplyRule(ItemRule::ImageRegions, s).enabled);
}

TEST(ItemRules, TheDebayerPopupNamesThePatternSeenFromTheTopRow)
{
    // "RG/GB" chosen for an even height is stored with the row phase flipped.
    ItemState s = Shown();
    s.format = kFormatBayer | (0 << 5);
    s.imageHeight = 100;
    const ItemAnswer a = ApplyRule(ItemRule::DebayerPopup, s);
    EXPECT_TRUE(a.enabled);
    EXPECT_EQ(a.text, "(&De)bayer [RG/GB]");
    s.imageHeight = 101;
    EXPECT_EQ(ApplyRule(ItemRule::DebayerPopup, s).text, "(&De)bayer [GB/RG]");
    s.format = static_cast<uint16_t>(kFormatBayer | (3 << 5));
    EXPECT_EQ(ApplyRule(ItemRule::DebayerPopup, s).text, "(&De)bayer [GR/BG]");
    // Without the Bayer flag the brackets stay empty, and the item stays usable.
    s.format = 1;
    EXPECT_EQ(ApplyRule(ItemRule::DebayerPopup, s).text, "(&De)bayer []");
    EXPECT_TRUE(ApplyRule(ItemRule::DebayerPopup, Empty()).enabled);
}

} // namespace
