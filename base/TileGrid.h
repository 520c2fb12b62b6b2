// The overlapping tile grid of piecewise smoothing: fits a tile length,
// advance and margin to an axis so that the tiles cover it exactly, counts
// the tiles and walks them row by row, x fastest, telling the caller whether
// the current tile is at an edge. Fitting and blending belong to the callers.
#pragma once

#include <cstdint>
#include <vector>

#include "base/ArryDim.h"

class Arr2DIter;
class Arry;

// One axis. start, length and one form a sub-range of the current tile.
struct TileAxis {
    int32_t start = 0;       // first pixel of the current tile
    uint32_t length = 0;     // pixels of the current tile
    uint32_t one = 1;
    uint32_t nominal = 0;    // tile length in force
    uint32_t advance = 0;    // distance between tile starts
    uint32_t margin = 0;     // part shared with the neighbour for blending
    int32_t remaining = 0;   // axis length - start - length (<= 0 on the last tile)
    uint32_t half = 0;       // length / 2, the tile centre
    uint32_t far = 0;        // length - margin - half: reach of a positive tent weight

    // Normalises nominal, advance and margin to the axis length n so that the
    // overlap stays and the last tile ends at or beyond n; returns nominal.
    uint32_t Fit(uint32_t n);
    // Number of tile positions along an axis of length n.
    uint32_t TileCount(uint32_t n) const;
    // First tile: start 0, length = nominal.
    void Reset(uint32_t n);
    // Moves to the next tile (a tile past the end is pulled back to end at
    // the axis end); false when the current tile was the last.
    bool Advance();
    bool IsLast() const { return remaining <= 0; }
    bool IsFirst() const { return start == 0; }
    void UpdateHalves();
    // Blending weight of tile position k: the tent far - |half - k| where it
    // is positive; else 1 on the outer side of the first or last tile (so
    // border tiles alone cover the image border), else 0.
    uint32_t TentWeight(uint32_t k) const;
    SubFieldRange Range() const { return SubFieldRange{uint32_t(start), length, 1}; }
};

// One tile position of an axis: its first pixel and the tent weight of each
// of its pixels.
struct TileSpan {
    uint32_t start = 0;
    std::vector<uint32_t> weights;
};

// Every tile position of a fitted axis of length n, in walking order, so
// that tiles can be visited in any order or at once.
std::vector<TileSpan> TileSpans(TileAxis axis, uint32_t n);

class TileGrid {
public:
    enum : uint32_t { kEdgeX = 1, kEdgeY = 2 };

    // Both axes reset to the width and height, edge flags 3. The axes'
    // nominal, advance and margin must have been fitted before.
    void Start(uint32_t width, uint32_t height);
    // The next tile, x fastest; false when all tiles were visited.
    bool Next();
    // Tile count over dimension 0 (x) and dimension 1 (y).
    uint64_t CountForArray(const Arry& a) const;
    uint64_t CountForIter(const Arr2DIter& it) const;
    uint64_t Count(uint32_t width, uint32_t height) const;

    TileAxis x;
    TileAxis y;
    uint32_t xLength = 0;
    uint32_t edges = 3;
};
