// The convert command's dialog values and section rules (see
// ConvertCommand.h).
#include "imagedoc/ConvertCommand.h"

#include <algorithm>

#include "image/ImageViewParams.h"
#include "imagedoc/StackCommand.h"
#include "stack/ImageList.h"

namespace {

// The dark is subtracted from raw data without the hot-pixel (bias) mode.
bool SubtractsDark(const ImageViewParams& view, bool rawDataImage)
{
    // The three tests only pass for a view with the dark bit set, the hot-pixel bit clear and an
    // image that is not undecoded raw data; the dialog's offset box and ConvertAllowsNegative
    // share this rule.
    const uint16_t cf = view.correctionFlags;
    return (cf & kCorrDark) && !(cf & kCorrHotPixelsOnly) && !rawDataImage;
}

} // namespace

void PrepareConvertDialog(ImageList& list, const ImageViewParams& view, const ConvertWindowState& window,
                          int jpegQuality, ConvertOptionsRecord& record, ConvertDialogValues& values)
{
    // Must precede the reads of RangeFirst and RangeLast below, since it corrects them in the list
    // itself.
    CorrectStackRange(list);
    const uint16_t cf = view.correctionFlags;
    values.jpegQuality = jpegQuality;
    values.selectLimit = list.SelectLimit;
    // The list keeps these limits in 1/256 steps, so a stored 384 shows as 1.5.
    values.darkDifference = list.Dark_Difference_Limit / 256.0;
    values.darkIntensity = list.Dark_Intensity_Limit / 256.0;
    values.zeroOffsetEnabled = SubtractsDark(view, window.rawDataImage);
    // Without negative sums no offset is added: it shows as 0.
    values.zeroOffset = (cf & kCorrKeepNegative) ? list.ZeroOffset / 256.0 : 0.0;
    values.rangeFirst = list.RangeFirst;
    values.rangeLast = list.RangeLast;
    values.blockEnabled = list.Count() >= 2;

    record.scale = list.StackScaling;
    uint32_t checked = list.GetStackOptions(true) & 0xFFFF;
    uint32_t enable = ConvertOptVisible;
    if (!window.sectionActive)
        enable &= ~uint32_t(ConvertOptSection);
    if (window.bayerMosaic) {
        // Kept as a mosaic unless the view decodes it.
        checked = (cf & kCorrDebayer) ? checked & ~uint32_t(ConvertOptSaveAsBayer)
                                      : checked | ConvertOptSaveAsBayer;
    } else {
        enable &= ~uint32_t(ConvertOptSaveAsBayer);
        checked &= ~uint32_t(ConvertOptSaveAsBayer);
    }
    // This box is not in ConvertOptVisible, so the user cannot set it again: StoreConvertDialog
    // writes the cleared bit back to the list.
    if ((cf & kCorrDark) || window.bayerMosaic)
        checked &= ~uint32_t(ConvertOptAlphaWeights);
    record.checked = checked;
    record.enable = enable;
}

void StoreConvertDialog(const ConvertOptionsRecord& record, const ConvertDialogValues& values, ImageList& list,
                        int& jpegQuality)
{
    // Reverses the division by 256 in PrepareConvertDialog: 1.5 is stored as 384.
    list.Dark_Intensity_Limit = StoreFixedPoint(values.darkIntensity, 256);
    list.Dark_Difference_Limit = StoreFixedPoint(values.darkDifference, 256);
    list.SelectLimit = static_cast<float>(values.selectLimit);
    list.ZeroOffset = StoreFixedPoint(values.zeroOffset, 256);
    jpegQuality = values.jpegQuality;
    list.RangeFirst = values.rangeFirst;
    list.RangeLast = values.rangeLast;
    list.StackScaling = record.scale;
    // The old options as they take effect: an unset word has no Bayer drizzle.
    const uint32_t old = list.GetStackOptions(true);
    // The Bayer bit comes from the list and the other 15 from the dialog: checked 0x181 with old
    // options 0x001 gives 0x081. The user's answer to that box therefore survives only in the
    // record.
    uint32_t options = (record.checked & 0xFFFF & ~uint32_t(ConvertOptSaveAsBayer)) | (old & ConvertOptSaveAsBayer);
    // A section box that was disabled may still carry a tick from the list; it is dropped here.
    if (!(record.enable & ConvertOptSection))
        options &= ~uint32_t(ConvertOptSection);
    list.StackOptions = static_cast<uint16_t>(options);
}

bool ConvertAllowsNegative(const ImageViewParams& view, bool rawDataImage, uint16_t zeroOffset)
{
    return SubtractsDark(view, rawDataImage) && zeroOffset != 0;
}

void ClipConvertSection(SubFieldRange section[2], uint32_t w, uint32_t h)
{
    const uint32_t size[2] = {w, h};
    for (int d = 0; d < 2; ++d) {
        section[d].start = std::min(section[d].start, size[d]);
        // Needs the start clipped first, or the unsigned difference would wrap. With a size of
        // 100, start 120 and count 50 become 100 and 0.
        section[d].count = std::min(section[d].count, size[d] - section[d].start);
    }
}

bool SectionChangesBayerPattern(const SubFieldRange section[2], uint32_t h)
{
    // Expects a section already clipped to h, otherwise this wraps. With h 100, start 10 and count
    // 45, 45 rows lie above, which is odd.
    const uint32_t above = h - section[1].count - section[1].start;
    return (section[0].start & 1) || (above & 1);
}

void KeepBayerPattern(SubFieldRange section[2], uint32_t h)
{
    // An odd start is at least 1, so there is a column to take; raising the count keeps the right
    // edge in place.
    if (section[0].start & 1) {
        --section[0].start;
        ++section[0].count;
    }
    // An odd number of rows above means at least one is free, so the added row stays inside the
    // image: h 100, start 10 and count 45 become count 46, leaving 44 above.
    if ((h - section[1].count - section[1].start) & 1)
        ++section[1].count;
}
