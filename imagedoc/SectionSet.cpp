// The image document's sections (see SectionSet.h).
#include "imagedoc/SectionSet.h"

#include <algorithm>

#include "base/Arry.h"
#include "imagedoc/ImageSection.h"

// Keeps three pairs of x and y ranges, a set flag for each pair and the number of the active pair.
// Set, Reset and Scale change flags together with ranges, whereas Ranges hands out the storage
// itself and leaves the flag alone. ActiveIn finally measures the active pair against a given
// image and yields it only if it really cuts something off.
SectionSet::SectionSet()
{
    for (auto& s : ranges_)
        s[0] = s[1] = SubFieldRange{};
}

void SectionSet::Set(int n, const SubFieldRange* ranges)
{
    if (n < 0 || n > 2)
        return;
    // A null pointer, or a zero count or step on either axis, only clears the flag; the former
    // ranges stay in storage.
    set_[n] = ranges && ranges[0].count && ranges[0].step && ranges[1].count && ranges[1].step;
    if (set_[n]) {
        ranges_[n][0] = ranges[0];
        ranges_[n][1] = ranges[1];
    }
}

const SubFieldRange* SectionSet::Get(int n) const
{
    return n >= 0 && n <= 2 && set_[n] ? ranges_[n] : nullptr;
}

SubFieldRange* SectionSet::Ranges(int n)
{
    return n >= 0 && n <= 2 ? ranges_[n] : nullptr;
}

void SectionSet::Reset(int n)
{
    if (n < 0 || n > 2)
        return;
    ::ResetSection(ranges_[n]);
    set_[n] = false;
}

void SectionSet::SetActive(int n)
{
    active_ = n >= 0 && n <= 2 ? n : -1;
}

const SubFieldRange* SectionSet::ActiveIn(const Arry* image) const
{
    const SubFieldRange* s = Get(active_);
    if (!s || !image || image->Rank() != 2)
        return nullptr;
    bool restricts = false;
    for (int d = 0; d < 2; ++d) {
        const uint32_t size = image->GetDimSize(d);
        if (s[d].start >= size)
            return nullptr;
        // The subtraction cannot wrap because start < size was checked above. On 100 pixels, start
        // 0 with count 100 restricts nothing, while start 0 with count 90 does.
        restricts = restricts || s[d].start > 0 || s[d].step != 1 || s[d].count < size - s[d].start;
    }
    return restricts ? s : nullptr;
}

void SectionSet::Scale(double f)
{
    for (int n = 0; n < 3; ++n) {
        if (!set_[n])
            continue;
        const bool had[2] = {static_cast<int32_t>(ranges_[n][0].count) > 0,
                             static_cast<int32_t>(ranges_[n][1].count) > 0};
        ScaleSection(ranges_[n], f);
        // A section scaled down to nothing is dropped.
        if ((had[0] && ranges_[n][0].count == 0) || (had[1] && ranges_[n][1].count == 0))
            Reset(n);
    }
}

void SectionSet::Shift(int32_t dx, int32_t dy)
{
    for (int n = 0; n < 3; ++n)
        if (set_[n])
            ShiftSection(ranges_[n], dx, dy);
}

void SectionSet::CopyRangesFrom(const SectionSet& other)
{
    for (int n = 0; n < 3; ++n) {
        std::copy(other.ranges_[n], other.ranges_[n] + 2, ranges_[n]);
        set_[n] = other.set_[n];
    }
}
