// The enabling rules of the image window (see ImageWindowRules.h).
#include "imagewin/ImageWindowRules.h"

#include "image/ImageDataFormat.h"

namespace {

// Turns a snapshot of the window's state into the answer for one menu item: whether it is enabled,
// whether it is checked and, for the two debayer popups, its text. ApplyRule picks the case by
// rule and reads nothing but its arguments, so the same state gives the same answer. The small
// helpers before it supply the Bayer pattern and the presence test that several rules share.
std::string PatternName(uint16_t format, int32_t height)
{
    return (format & kFormatBayer) ? BayerPatternName(BayerDisplayIndex((format >> 5) & 3, height)) : std::string();
}

// Either condition is enough: with the recorded bit set, the result is true even when exists is
// false. Rules that test s.dark or s.flat directly don't accept the bit alone.
bool Present(bool exists, uint32_t flags)
{
    return exists || (flags & kMasterRecorded);
}

} // namespace

// A format without the Bayer bit gives empty brackets, as in "(&De)bayer []".
void SetDebayerMenuText(ItemAnswer& item, const char* text, uint16_t format, int32_t height)
{
    item.text = std::string(text) + " [" + PatternName(format, height) + "]";
    // The limit counts the ampersand and brackets too. "(&De)bayer" leaves room for a
    // six-character pattern name; a longer one loses the closing bracket first.
    if (item.text.size() > 19)
        item.text.resize(19);
}

// An even height flips bit 1 of the pattern, so 1 becomes 3 at 100 rows but stays 1 at 101.
// Applying it twice with the same height restores the pattern.
int BayerPatternForRows(int pattern, int32_t height)
{
    return (height & 1) ? pattern : pattern ^ 2;
}

// The meaning of arg depends on the rule: a section index, a master selector, data kind bits or a
// Bayer pattern. Fields a case doesn't set keep the defaults of ItemAnswer.
ItemAnswer ApplyRule(ItemRule rule, const ItemState& s, int arg)
{
    ItemAnswer a;
    // An active list without entries counts as inactive.
    const bool listActive = s.listActive && s.listEntries > 0;
    const bool badPix = Present(s.badPix, s.badPixFlags);
    // An arg outside 0 to 2 falls back to section 0, which also keeps the array reads below in
    // bounds.
    const int section = arg >= 0 && arg < 3 ? arg : 0;
    switch (rule) {
    case ItemRule::Image: a.enabled = s.displayImage; break;
    case ItemRule::Bayer: a.enabled = s.displayImage && (s.format & kFormatBayer); break;
    case ItemRule::Weights: a.enabled = s.displayImage && s.weights; break;
    case ItemRule::WeightsSection: a.enabled = s.displayImage && s.weights && s.section; break;
    case ItemRule::ImageSection: a.enabled = s.displayImage && s.section; break;
    case ItemRule::Section: a.enabled = s.section; break;
    case ItemRule::AnySection: a.enabled = s.anySection; break;
    case ItemRule::List: a.enabled = s.listEntries > 0; break;
    case ItemRule::ListActive: a.enabled = listActive; break;
    case ItemRule::ListUse:
        a.enabled = s.listEntries > 0;
        a.checked = listActive ? 1 : 0;
        break;
    case ItemRule::Align: a.enabled = s.displayImage && s.listEntries > 1; break;
    case ItemRule::Dark: a.enabled = s.dark; break;
    case ItemRule::Flat: a.enabled = s.flat; break;
    case ItemRule::DarkAdd: a.enabled = s.dark && listActive; break;
    case ItemRule::FlatAdd: a.enabled = s.flat && listActive; break;
    case ItemRule::Always: break;
    case ItemRule::Regions: a.enabled = s.regions; break;
    case ItemRule::ImageRegions: a.enabled = s.displayImage && s.regions; break;
    case ItemRule::ZoomWindow: a.checked = (s.viewFlags & 1) ? 1 : 0; break;
    case ItemRule::FollowSize: a.checked = (s.viewFlags & 2) ? 1 : 0; break;
    case ItemRule::PixelShift: a.checked = (s.pixelInfo & 1) ? 1 : 0; break;
    case ItemRule::DebayerPopup: SetDebayerMenuText(a, "(&De)bayer", s.format, s.imageHeight); break;
    case ItemRule::ListUnaligned: a.enabled = listActive && s.unalignedEntry; break;
    case ItemRule::ListAligned: a.enabled = listActive && s.alignedEntry; break;
    case ItemRule::Template: a.enabled = s.distortionTemplate; break;
    case ItemRule::Curve: a.enabled = s.curve; break;
    case ItemRule::Bias: a.enabled = Present(s.bias, s.biasFlags); break;
    case ItemRule::BadPix: a.enabled = badPix; break;
    case ItemRule::BadPixOn:
        // 0 selects the dark, 1 the flat and any other value the bias; here the recorded bit
        // doesn't stand in for them.
        a.enabled = badPix && (arg == 0 ? s.dark : arg == 1 ? s.flat : s.bias);
        break;
    case ItemRule::DarkFile:
        a.enabled = s.dark && (s.darkFlags & 1);
        // The check mark depends on bit 2 alone, so it can be set while the item is disabled.
        a.checked = (s.darkFlags & 2) ? 1 : 0;
        break;
    case ItemRule::FlatFile:
        a.enabled = s.flat && (s.flatFlags & 1);
        a.checked = (s.flatFlags & 2) ? 1 : 0;
        break;
    case ItemRule::DarkOn:
        a.checked = Present(s.dark, s.darkFlags) && (s.correctionFlags & 0x80) ? 1 : 0;
        break;
    case ItemRule::FlatOn:
        a.checked = Present(s.flat, s.flatFlags) && (s.correctionFlags & 0x200) ? 1 : 0;
        break;
    case ItemRule::ScaledDark: a.enabled = s.scaledDarkReady; break;
    case ItemRule::DarkPopup:
        a.enabled = s.dark;
        // The text follows the dark's own format and height, not the image's.
        SetDebayerMenuText(a, "Deb&ayer", s.darkFormat, s.darkHeight);
        break;
    case ItemRule::WeightsRegions: a.enabled = s.displayImage && s.weights && s.regions; break;
    case ItemRule::RegionsMarked:
        a.enabled = !s.live && s.displayImage && s.regions;
        a.checked = s.regionsMarked ? 1 : 0;
        break;
    case ItemRule::SectionsMarked:
        a.enabled = !s.live && (s.sectionRestricts[0] || s.sectionRestricts[1]);
        a.checked = s.sectionsMarked ? 1 : 0;
        break;
    case ItemRule::SectionN: a.enabled = s.sectionRestricts[section]; break;
    case ItemRule::ShowSectionN:
        a.enabled = !s.live && s.sectionRestricts[section];
        a.checked = s.activeSection == section ? 1 : 0;
        break;
    case ItemRule::DataKind:
        a.enabled = s.canChangeDataKind;
        // arg is compared with the masked format bits, so it must be a kind value, not a menu
        // position.
        a.checked = (s.format & kFormatKindMask) == arg ? 1 : 0;
        break;
    case ItemRule::BayerPattern:
        a.enabled = (s.format & kFormatKindMask) != kKindGrey88;
        // The stored pattern is adjusted for height before comparing: stored 0 with 100 rows
        // checks the item whose arg is 2. Without the Bayer bit no pattern is checked.
        a.checked = (s.format & kFormatBayer) && BayerPatternForRows((s.format >> 5) & 3, s.imageHeight) == arg ? 1 : 0;
        break;
    case ItemRule::RawOdd: a.checked = s.rawOdd ? 1 : 0; break;
    case ItemRule::Live: a.checked = s.live ? 1 : 0; break;
    }
    return a;
}
