// The pixel mask of the weight operations (see PixelMask.h).
#include "imagedoc/PixelMask.h"

#include "imagedoc/RegionList.h"

namespace {

bool InRange(const SubFieldRange& r, uint64_t v)
{
    // Testing the start first keeps the unsigned difference from wrapping, and no end has to be
    // computed. Start 10 with count 5 accepts 10 to 14.
    return v >= r.start && v - r.start < r.count;
}

} // namespace

void PixelMask::SetRect(const SubFieldRange* section)
{
    hasRect_ = section != nullptr;
    if (section) {
        rect_[0] = section[0];
        rect_[1] = section[1];
    }
}

void PixelMask::SetRegions(const RegionList* regions, const SubFieldRange* section)
{
    regions_.clear();
    const int32_t n = regions ? regions->Count() : 0;
    for (int32_t i = 0; i < n; ++i) {
        ImageSection r;
        if (regions->GetRegion(i, r))
            regions_.push_back(r);
    }
    // The regions are stored in image coordinates, so the cursor's offset is kept to translate
    // positions when testing.
    origin_[0] = section ? section[0].start : 0;
    origin_[1] = section ? section[1].start : 0;
}

bool PixelMask::SkipExcluded(uint32_t x, uint32_t y) const
{
    // The rectangle is compared with the bare cursor position, so it needs a cursor that covers
    // the whole image; only the regions get the origin added.
    if (hasRect_ && InRange(rect_[0], x) && InRange(rect_[1], y))
        return true;
    const uint64_t ix = uint64_t(x) + origin_[0], iy = uint64_t(y) + origin_[1];
    for (const ImageSection& r : regions_)
        if (InRange(r.range[0], ix) && InRange(r.range[1], iy))
            return true;
    return false;
}
