// Testing, clipping, scaling and shifting of image sections.
#include "imagedoc/ImageSection.h"

#include "base/Arry.h"

#include <algorithm>
#include <cmath>

namespace {

// A value times f rounded as an unsigned start or count.
uint32_t ScaledValue(uint32_t v, double f)
{
    const double r = RoundHalfUp(static_cast<double>(v) * f);
    if (!(r > 0))
        return 0;
    return r >= 4294967295.0 ? 0xFFFFFFFFu : static_cast<uint32_t>(r);
}

} // namespace

double RoundHalfUp(double v)
{
    return std::floor(v + 0.5);
}

bool SectionRestricts(const SubFieldRange* s, const Arry* image)
{
    if (!s)
        return false;
    if (s[0].start != 0 || s[1].start != 0)
        return true;
    if (!image || image->Rank() < 2)
        return false;
    return s[0].count < image->GetDimSize(0) || s[1].count < image->GetDimSize(1);
}

RegionRect ClipSectionToImage(const SubFieldRange* s, uint32_t w, uint32_t h)
{
    RegionRect r;
    r.left = static_cast<int32_t>(s[0].start);
    // The rest of the image beyond the start, as unsigned numbers: a start
    // beyond the edge wraps to a huge rest, so the count stays.
    const uint32_t restX = w - s[0].start;
    const uint32_t restY = h - s[1].start;
    r.width = static_cast<int32_t>(std::min(s[0].count, restX));
    r.height = static_cast<int32_t>(std::min(s[1].count, restY));
    r.top = static_cast<int32_t>(h - s[1].start - static_cast<uint32_t>(r.height));
    return r;
}

int32_t SectionOrigin(const SubFieldRange* s, int axis, const Arry* image)
{
    if (!s)
        return 0;
    if (axis == 0)
        return static_cast<int32_t>(std::min<uint32_t>(s[0].start, INT32_MAX));
    if (!image || image->Rank() < 2)
        return 0;
    const int64_t top = static_cast<int64_t>(image->GetDimSize(1)) -
                        (static_cast<int64_t>(s[1].start) + static_cast<int64_t>(s[1].count));
    return static_cast<int32_t>(std::clamp<int64_t>(top, 0, INT32_MAX));
}

void ScaleSection(SubFieldRange* s, double f)
{
    if (f == 1.0)
        return;
    for (int d = 0; d < 2; ++d) {
        if (static_cast<int32_t>(s[d].count) <= 0)
            continue;
        s[d].start = ScaledValue(s[d].start, f);
        s[d].count = ScaledValue(s[d].count, f);
    }
}

void ShiftSection(SubFieldRange* s, int32_t dx, int32_t dy)
{
    const int32_t offsets[2] = {dx, dy};
    for (int d = 0; d < 2; ++d) {
        if (static_cast<int32_t>(s[d].count) <= 0)
            continue;
        const int64_t start = static_cast<int64_t>(s[d].start) - offsets[d];
        if (start >= 0) {
            s[d].start = static_cast<uint32_t>(std::min<int64_t>(start, UINT32_MAX));
            continue;
        }
        // The part before the new origin is cut off rather than letting the
        // start wrap round as an unsigned number.
        s[d].start = 0;
        s[d].count = static_cast<uint32_t>(std::max<int64_t>(static_cast<int64_t>(s[d].count) + start, 1));
    }
}
