// Scaling of the sums, plane and channel means, the lists of pixels beyond
// their limits or without contributions, and the repair of rejected cells.
#include "calib/FrameAccumulator.h"

#include "calib/HiResBayerIter.h"
#include "image/PixelFixList.h"

#include <algorithm>
#include <cmath>

namespace {

// A product as a 32-bit word: saturated at 2^32 - 1, 0 below zero.
inline uint32_t StatsToWord(double v)
{
    // Written as a negated test so that NaN also gives 0. Both range checks must come before the
    // cast, since converting an out-of-range double to an integer is undefined. The fraction is
    // cut off, not rounded: 2.9 becomes 2.
    if (!(v > 0.0))
        return 0;
    return v >= 4294967295.0 ? 0xFFFFFFFFu : static_cast<uint32_t>(v);
}

// Sums of doubles flushed into a total every 10000 values.
struct BlockSum {
    double total = 0.0;
    // Collects the values since the last flush, so that small values are not added one by one to a
    // huge total, where their low digits would be rounded away.
    double partial = 0.0;
    uint64_t count = 0;
    uint32_t inBlock = 0;

    void Add(double v)
    {
        partial += v;
        ++count;
        if (++inBlock == 10000) {
            total += partial;
            partial = 0.0;
            inBlock = 0;
        }
    }
    // Includes the block not yet flushed, so it can be called after any number of values; without
    // values the mean is 0.
    double Mean() const { return count ? (total + partial) / double(count) : 0.0; }
};

} // namespace

// Stops at topChannel, so the count in word 3 keeps its value.
void FrameAccumulator::Scale(double f)
{
    for (int i = 0; i <= std::clamp(topChannel, 0, 2); ++i)
        ScaleChannel(i, f);
}

void FrameAccumulator::ScaleChannel(int word, double f)
{
    if (!HasBuffer() || word < 0 || word > 3)
        return;
    const uint64_t n = uint64_t(Width()) * Height();
    uint32_t* c = Cell(0, 0) + word;
    for (uint64_t k = 0; k < n; ++k, c += 4)
        *c = StatsToWord(*c * f);
}

// The factors go by position in the 2 x 2 cell, not by colour: x = 3, y = 2 takes f[1]. Only word
// 0 is scaled.
void FrameAccumulator::ScaleBayerPlanes(const double f[4])
{
    if (!HasBuffer())
        return;
    for (uint32_t y = 0; y < Height(); ++y)
        for (uint32_t x = 0; x < Width(); ++x) {
            const double k = f[(y & 1) * 2 + (x & 1)];
            if (k != 1.0) {
                uint32_t* c = Cell(x, y);
                c[0] = StatsToWord(c[0] * k);
            }
        }
}

void FrameAccumulator::BayerPlaneMeans(double out[4], int pattern) const
{
    BlockSum pos[4];
    if (HasBuffer())
        for (uint32_t y = 0; y < Height(); ++y)
            for (uint32_t x = 0; x < Width(); ++x)
                pos[(y & 1) * 2 + (x & 1)].Add(Cell(x, y)[0]);
    if (pattern < 0) {
        for (int p = 0; p < 4; ++p)
            out[p] = pos[p].Mean();
        return;
    }
    // Bit 0 of the pattern shifts the mosaic by a column, bit 1 by a row. For pattern 0, positions
    // 0 and 3 are green, 1 goes to out[2] and 2 to out[0].
    const uint32_t cp = pattern & 1, rp = (pattern >> 1) & 1;
    double green = 0.0;
    for (uint32_t p = 0; p < 4; ++p) {
        const uint32_t c = ((p & 1) + cp) & 1, r = ((p >> 1) + rp) & 1;
        // Both green positions weigh half, even where an odd image size gives them different pixel
        // counts.
        if (c == r)
            green += pos[p].Mean() / 2.0;
        else
            out[r ? 0 : 2] = pos[p].Mean();
    }
    out[1] = green;
}

// Means of the words as they stand, without dividing by the frame count. out[3] is written only by
// a negative pattern passed straight to BayerPlaneMeans, not here.
void FrameAccumulator::ChannelMeans(double out[4], int pattern) const
{
    if (pattern >= 0) {
        BayerPlaneMeans(out, pattern);
        return;
    }
    BlockSum ch[3];
    if (HasBuffer())
        for (uint32_t y = 0; y < Height(); ++y)
            for (uint32_t x = 0; x < Width(); ++x)
                for (int i = 0; i < 3; ++i)
                    ch[i].Add(Cell(x, y)[i]);
    for (int i = 0; i < 3; ++i)
        out[i] = ch[i].Mean();
}

uint32_t FrameAccumulator::RestoreRejected(uint32_t maxCount)
{
    uint32_t n = 0;
    if (HasBuffer())
        for (uint32_t y = 0; y < Height(); ++y)
            for (uint32_t x = 0; x < Width(); ++x) {
                uint32_t* c = Cell(x, y);
                if (c[3] > maxCount)
                    continue;
                // Needs the limited Bayer layout, as words 1 and 2 are otherwise colour sums. With
                // maxCount 0, a cell of 0, 5200, 4, 0 becomes 5200, 0, 0, 4. Clearing the rejected
                // words keeps a second call from adding them again.
                c[0] += c[1];
                c[3] += c[2];
                c[1] = c[2] = 0;
                ++n;
            }
    return n;
}

uint32_t FrameAccumulator::SetHotLevel(uint32_t maxCount, uint16_t level)
{
    uint32_t n = 0;
    if (HasBuffer())
        for (uint32_t y = 0; y < Height(); ++y)
            for (uint32_t x = 0; x < Width(); ++x) {
                uint32_t* c = Cell(x, y);
                if (c[3] > maxCount)
                    continue;
                // A count of 1 makes the level both sum and mean, and ListGaps with minCount 1 no
                // longer reports the cell.
                c[3] = 1;
                c[0] = level;
                if (topChannel != 0)
                    c[1] = c[2] = level;
                ++n;
            }
    return n;
}

void FrameAccumulator::List(PixelFixList& list, const uint32_t limit[3], int pattern, int channelMask,
                            bool clearCount, bool above)
{
    if (!HasBuffer())
        return;
    // Both comparisons are strict: a value equal to its limit is not listed.
    auto beyond = [&](uint32_t v, uint32_t l) { return above ? v > l : v < l; };
    if (pattern < 0) {
        for (uint32_t y = 0; y < Height(); ++y)
            for (uint32_t x = 0; x < Width(); ++x) {
                uint32_t* c = Cell(x, y);
                uint16_t bits = 0;
                for (int i = std::clamp(topChannel, 0, 2); i >= 0; --i)
                    if (beyond(c[i], limit[i]))
                        bits |= uint16_t(1u << i);
                // A pixel beyond its limit only in unselected channels drops out here: bits 2 with
                // mask 5 leave 0.
                bits &= uint16_t(channelMask);
                if (!bits)
                    continue;
                list.Add(uint16_t(x), uint16_t(y), bits);
                if (clearCount)
                    c[3] = 0;
            }
        return;
    }
    HiResBayerIter it(*this, pattern);
    for (int plane = 0; plane < 4; ++plane) {
        it.SelectPlane(plane);
        // Plane colour 3 shares the limit and mask bit of colour 1.
        const uint32_t colour = it.planeColour == 3 ? 1 : it.planeColour;
        if (!(channelMask & (1 << colour)) || it.Done())
            continue;
        do {
            uint32_t* c = reinterpret_cast<uint32_t*>(it.Ptr());
            if (beyond(c[0], limit[colour])) {
                list.Add(uint16_t(it.GetPos(0)), uint16_t(it.GetPos(1)), 1);
                if (clearCount)
                    c[3] = 0;
            }
        } while (it.Step());
    }
}

void FrameAccumulator::ListBelow(PixelFixList& list, const uint32_t limit[3], int pattern, int channelMask,
                                 bool clearCount)
{
    List(list, limit, pattern, channelMask, clearCount, false);
}

void FrameAccumulator::ListAbove(PixelFixList& list, const uint32_t limit[3], int pattern, int channelMask,
                                 bool clearCount)
{
    List(list, limit, pattern, channelMask, clearCount, true);
}

// A minCount of 0 lists nothing. The result is the list's own count, not a tally of the pixels
// added here.
uint64_t FrameAccumulator::ListGaps(PixelFixList& list, uint32_t minCount) const
{
    if (HasBuffer())
        for (uint32_t y = 0; y < Height(); ++y)
            for (uint32_t x = 0; x < Width(); ++x)
                if (Cell(x, y)[3] < minCount)
                    list.Add(uint16_t(x), uint16_t(y), 7);
    return list.Count();
}
