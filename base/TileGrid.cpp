// Tile geometry: fitting an axis, counting and walking the tiles.
#include "base/TileGrid.h"

#include "base/Arr2DIter.h"
#include "base/Arry.h"

#include <algorithm>
#include <cstdlib>

uint32_t TileAxis::Fit(uint32_t n)
{
    if (nominal < 2) {
        nominal = 1;
        advance = 1;
        margin = 0;
    } else if (nominal < n) {
        // An advance of 0 or beyond the tile would leave no tile count or a
        // negative overlap: such tiles touch instead.
        if (advance == 0 || advance > nominal)
            advance = nominal;
        // The overlap stays; the advance is spread evenly over the tiles so
        // that the last one ends at or just beyond the axis end.
        const uint32_t old = nominal;
        const uint32_t overlap = nominal - advance;
        const uint32_t tiles = (n - overlap - 1) / advance + 1;
        advance = (n - overlap - 1) / tiles + 1;
        nominal = advance + overlap;
        margin = tiles < 2 ? 0 : uint32_t(uint64_t(nominal) * margin / old);
        // The margins of both sides never overlap.
        margin = std::min(margin, nominal / 2);
    } else {
        nominal = n;
        advance = n;
        margin = 0;
    }
    return nominal;
}

uint32_t TileAxis::TileCount(uint32_t n) const
{
    if (advance == 0)
        return 0;
    return (n - (nominal - advance) - 1) / advance + 1;
}

void TileAxis::Reset(uint32_t n)
{
    start = 0;
    length = nominal;
    one = 1;
    remaining = int32_t(n) - int32_t(length);
    UpdateHalves();
}

bool TileAxis::Advance()
{
    if (remaining <= 0)
        return false;
    start += int32_t(advance);
    remaining -= int32_t(advance);
    if (remaining < 0) {
        // Pulled back to end exactly at the axis end.
        start += remaining;
        UpdateHalves();
    }
    return true;
}

void TileAxis::UpdateHalves()
{
    half = length / 2;
    far = length - margin - half;
}

uint32_t TileAxis::TentWeight(uint32_t k) const
{
    const int64_t a = int64_t(far) - std::llabs(int64_t(half) - int64_t(k));
    if (a > 0)
        return uint32_t(a);
    return (IsFirst() && k < half) || (IsLast() && k > half) ? 1 : 0;
}

std::vector<TileSpan> TileSpans(TileAxis axis, uint32_t n)
{
    std::vector<TileSpan> spans;
    axis.Reset(n);
    do {
        TileSpan& s = spans.emplace_back();
        s.start = uint32_t(axis.start);
        s.weights.resize(axis.length);
        for (uint32_t k = 0; k < axis.length; ++k)
            s.weights[k] = axis.TentWeight(k);
    } while (axis.Advance());
    return spans;
}

void TileGrid::Start(uint32_t width, uint32_t height)
{
    x.Reset(width);
    y.Reset(height);
    xLength = width;
    edges = kEdgeX | kEdgeY;
}

bool TileGrid::Next()
{
    if (x.Advance()) {
        edges = x.IsLast() ? (edges | kEdgeX) : (edges & ~uint32_t(kEdgeX));
        return true;
    }
    if (y.Advance()) {
        x.Reset(xLength);
        edges = y.IsLast() ? (kEdgeX | kEdgeY) : kEdgeX;
        return true;
    }
    return false;
}

uint64_t TileGrid::Count(uint32_t width, uint32_t height) const
{
    return uint64_t(x.TileCount(width)) * y.TileCount(height);
}

uint64_t TileGrid::CountForArray(const Arry& a) const
{
    return Count(a.GetDimSize(0), a.GetDimSize(1));
}

uint64_t TileGrid::CountForIter(const Arr2DIter& it) const
{
    return Count(it.Lane(0).count, it.Lane(1).count);
}
