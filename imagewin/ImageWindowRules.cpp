// The enabling rules of the image window (see ImageWindowRules.h).
#include "imagewin/ImageWindowRules.h"

#include "image/ImageDataFormat.h"

std::string DebayerPopupText(uint16_t format, int32_t height)
{
    std::string name;
    if (format & kFormatBayer)
        name = BayerPatternName(BayerDisplayIndex((format >> 5) & 3, height));
    return "(&De)bayer [" + name + "]";
}

ItemAnswer ApplyRule(ItemRule rule, const ItemState& s)
{
    ItemAnswer a;
    const bool listActive = s.listActive && s.listEntries > 0;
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
    case ItemRule::DebayerPopup: a.text = DebayerPopupText(s.format, s.imageHeight); break;
    }
    return a;
}
