// The crop commands' logic: start values, limits and size check of the crop
// dialog, the format bits a crop toggles, and the adaptation of masters,
// image list and sections to new margins.
#include "imagedoc/CropCommands.h"

#include <algorithm>
#include <cmath>

#include "base/Arry.h"
#include "image/ImageDataFormat.h"
#include "imagedoc/SectionSet.h"
#include "stack/ImageList.h"
#include "stack/ImageListEntry.h"

namespace {

// The part of count that fits from start on: extent 100, start 20 and a count of 0xFFFFFFFF give
// 80. The result is negative when start lies beyond the extent.
int64_t Whole(uint32_t start, uint32_t count, uint32_t extent)
{
    // A count of "all" (or past the edge) reaches the edge.
    return std::min<int64_t>(count, static_cast<int64_t>(extent) - start);
}

}  // namespace

CropMargins CropStartValues(const CropMargins& current, const SubFieldRange* section, uint32_t w, uint32_t h)
{
    // The section is measured in the picture as already cropped, so its distances are added to the
    // current margins. With w 100, x start 10 and count 50, left grows by 10 and right by 40.
    CropMargins m = current;
    if (!section)
        return m;
    const SubFieldRange& x = section[0];
    const SubFieldRange& y = section[1];
    m.left += static_cast<int32_t>(x.start);
    m.right += static_cast<int32_t>(std::max<int64_t>(0, static_cast<int64_t>(w) - Whole(x.start, x.count, w) - x.start));
    m.top += static_cast<int32_t>(std::max<int64_t>(0, static_cast<int64_t>(h) - Whole(y.start, y.count, h) - y.start));
    m.bottom += static_cast<int32_t>(y.start);
    return m;
}

CropLimits CropEditLimits(bool listMasterActive, uint32_t rawWidth, uint32_t rawHeight, uint32_t imageWidth,
                          uint32_t imageHeight)
{
    if (!listMasterActive)
        return {};
    // While the raw size is not known, the image's own size serves as the limit.
    if (rawWidth == 0 || rawHeight == 0)
        return {imageWidth, imageHeight};
    return {rawWidth, rawHeight};
}

int32_t CropFieldMaximum(uint32_t limit)
{
    // A limit of 4000 allows 3999, which leaves one pixel; the cap keeps the cast to a signed
    // value from turning negative.
    return limit ? static_cast<int32_t>(std::min<uint32_t>(limit - 1, 0x7FFFFFFF)) : 0xFFFF;
}

const char* CheckCropSize(const CropMargins& m, const CropLimits& limits, bool keepMinimum)
{
    if (keepMinimum)
        return nullptr;
    // Two non-negative 32-bit margins always fit in an unsigned sum, where a signed one could
    // overflow. For a width of 100, 60 + 39 is accepted and 60 + 40 is refused.
    auto u = [](int32_t v) { return static_cast<uint32_t>(v); };
    if (u(m.left) + u(m.right) >= limits.width)
        return "Die resultierende Bildbreite ist kleiner als ein Pixel!";
    if (u(m.top) + u(m.bottom) >= limits.height)
        return "Die resultierende Bildhöhe ist kleiner als ein Pixel!";
    return nullptr;
}

uint16_t FormatAfterCrop(uint16_t format, const CropMargins& old, const CropMargins& now, bool rawSensor)
{
    auto odd = [](int64_t v) { return (v & 1) != 0; };
    // Only the parity of the total matters: going from top 3, bottom 2 to 2 and 2 toggles the bit,
    // while moving one row from top to bottom does not. Since the bits are toggled, going back to
    // the old margins restores the word.
    if (odd(static_cast<int64_t>(old.top) + old.bottom - now.top - now.bottom))
        format ^= kFormatOddHeight;
    if (!rawSensor && (format & kFormatBayer)) {
        // Rows count from the bottom, so the top margin has no influence on the row phase.
        if (odd(static_cast<int64_t>(old.bottom) - now.bottom))
            format ^= 0x40;
        if (odd(static_cast<int64_t>(old.left) - now.left))
            format ^= 0x20;
    }
    return format;
}

CropChange CropChange::Between(const CropMargins& old, const CropMargins& now)
{
    CropChange c;
    c.old = old;
    c.now = now;
    // Positive when the margin shrinks: left going from 10 to 4 with right unchanged gives dx 6
    // and dw 6, and a pixel once at x 0 is then at x 6.
    c.dx = old.left - now.left;
    c.dy = old.bottom - now.bottom;
    c.dw = (old.left + old.right) - (now.left + now.right);
    c.dh = (old.top + old.bottom) - (now.top + now.bottom);
    return c;
}

CropAdaptOffer OfferCropAdaptation(const CropChange& c, bool anySection, bool listHasAligned)
{
    CropAdaptOffer o;
    o.shiftSections = (c.dx != 0 || c.dy != 0) && anySection;
    // When opposite margins change by the same amount the picture keeps its centre, so rotated
    // frames need no new shift. Only an unequal change on either axis, with aligned entries in the
    // list, makes the offer.
    o.adaptAlignments =
        ((c.old.right - c.now.right) != c.dx || (c.old.top - c.now.top) != c.dy) && listHasAligned;
    o.clipSections = c.dw < 0 || c.dh < 0;
    return o;
}

bool WidenCutMaster(Arry& image, const CropMargins& old, uint32_t rawWidth, uint32_t rawHeight)
{
    if (image.IsEmpty() || image.Rank() < 2)
        return false;
    // Computed in 64 bits so that margins larger than the raw size give a negative count, which no
    // real count matches. For raw width 4000, left 10 and right 20 the cut must start at 10 and
    // span 3970.
    const int64_t wantX = static_cast<int64_t>(rawWidth) - old.left - old.right;
    const int64_t wantY = static_cast<int64_t>(rawHeight) - old.bottom - old.top;
    uint32_t start = 0, count = 0, step = 0, extent = 0;
    image.GetDimInfo(0, &start, &count, &step, &extent);
    if (step != 1 || static_cast<int64_t>(start) != old.left || static_cast<int64_t>(count) != wantX)
        return false;
    image.GetDimInfo(1, &start, &count, &step, &extent);
    if (step != 1 || static_cast<int64_t>(start) != old.bottom || static_cast<int64_t>(count) != wantY)
        return false;
    // Reached only after both axes have matched; a master with any other cut returns earlier with
    // its ranges untouched.
    image.ResetDims();
    return true;
}

void AdaptListToCrop(ImageList& list, const CropChange& c, bool adaptAlign)
{
    auto grown = [](uint16_t v, int32_t d) {
        if (v == 0)
            return v;  // the size is not known yet
        // The sum is clamped before it is narrowed to 16 bits, so shrinking cannot wrap: 20 with a
        // change of -30 becomes 1.
        return static_cast<uint16_t>(std::clamp<int64_t>(static_cast<int64_t>(v) + d, 1, 0xFFFF));
    };
    // Without a master, -1 matches no position and every entry qualifies for the shift below.
    const int32_t master = list.HasMaster() ? list.Master_Index : -1;
    for (int32_t p = 0; p < list.Count(); ++p) {
        ImageListEntry e = list.GetEntry(p);
        // The old size is kept because the centre shift below needs it after the entry has been
        // overwritten.
        const uint16_t oldW = e.Width, oldH = e.Height;
        e.Width = grown(e.Width, c.dw);
        e.Height = grown(e.Height, c.dh);
        if (adaptAlign && p != master && e.IsAligned() && e.Angle != 0.0f) {
            // The frame turns about its centre; a centre that moves by (mx, my)
            // moves the rotated frame by (R / k - 1) applied to it.
            const double a = e.Angle;
            const double s = SnapToUnit(std::sin(a)), co = SnapToUnit(std::cos(a));
            const double k = e.Scaling;
            // Putting -k beside the cosine folds the "- 1" of the formula into the division by k:
            // (mx * co - my * s) / k - mx equals (mx * ek - my * s) / k.
            const double ek = co - k;
            // Old centre minus new, in whole pixels: a width growing from 100 to 120 gives 50 - 60
            // = -10.
            const double mx = static_cast<double>(oldW >> 1) - static_cast<double>(e.Width >> 1);
            const double my = static_cast<double>(oldH >> 1) - static_cast<double>(e.Height >> 1);
            if (k != 0.0) {
                // X and Y hold 1/256 pixels, hence the factor. With sine 1, cosine 0, k 1, mx -10
                // and my 0, X gains 2560 and Y loses 2560.
                e.X += static_cast<float>((mx * ek - my * s) / k * 256.0);
                e.Y += static_cast<float>((my * ek + mx * s) / k * 256.0);
            }
        }
        // The loop works on a copy, so without this call neither the size nor the shift would
        // reach the list.
        list.PutEntry(p, e);
    }
}

void AdaptSectionsToCrop(SectionSet& sections, const CropChange& c, bool shift, bool clip, uint32_t newWidth,
                         uint32_t newHeight)
{
    // Clipping depends on the shift: without it the sections stay as they are, whatever clip says.
    if (!shift)
        return;
    for (int n = 0; n < 3; ++n) {
        if (!sections.Get(n))
            continue;
        // Points into the set, so the assignments below change the section directly.
        SubFieldRange* r = sections.Ranges(n);
        if (r[0].count == 0 || r[1].count == 0)
            continue;
        // Starts cannot go below 0: a section moved past the left or bottom
        // edge starts there.
        int64_t x = std::max<int64_t>(0, static_cast<int64_t>(r[0].start) + c.dx);
        int64_t y = std::max<int64_t>(0, static_cast<int64_t>(r[1].start) + c.dy);
        r[0].start = static_cast<uint32_t>(x);
        r[1].start = static_cast<uint32_t>(y);
        if (!clip)
            continue;
        // Tested before the counts are cut, because the room left would otherwise be zero or
        // negative.
        if (x >= newWidth || y >= newHeight) {
            // Wholly outside the new picture: an invalid entry.
            sections.Reset(n);
            continue;
        }
        // Cuts the count to the room right of the start: x 80 and count 50 in a width of 100 leave
        // 20.
        r[0].count = static_cast<uint32_t>(std::min<int64_t>(r[0].count, newWidth - x));
        r[1].count = static_cast<uint32_t>(std::min<int64_t>(r[1].count, newHeight - y));
    }
}
