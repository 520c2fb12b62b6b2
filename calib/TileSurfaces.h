// The tiles of a tiled polynomial surface over the accumulator's cells: one
// least-squares polynomial per tile in tile-local coordinates (all tiles
// share the axes and so the normal matrix) and the blend of their values with
// the tents of the tile grid. Only the tile rows that still reach unblended
// image rows are kept. Tiles and rows spread over the cores; every value is
// computed by one thread in the order of the serial walk.
#pragma once

#include "base/PolyGridFit.h"
#include "base/TileGrid.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class TileSurfaces {
public:
    // Tile-local axes xs (tw values) and ys (th values), the polynomial order
    // and the tile positions along x (cols) and y (rows); the spans must
    // outlive this object.
    TileSurfaces(const double* xs, uint32_t tw, const double* ys, uint32_t th, int order,
                 const std::vector<TileSpan>& cols, const std::vector<TileSpan>& rows);

    // Fits every tile of tile row ty to word `word` of the four-word cells of
    // an image w wide; tile rows are fitted in order. Throws std::bad_alloc
    // when memory runs out.
    void FitRow(size_t ty, const uint32_t* cells, uint32_t w, int word);
    // False when the tile's system was singular (its surface is then unset).
    bool Fitted(size_t ty, size_t tx) const { return fitted_[Slot(ty, tx)] != 0; }
    // The image rows that no later tile row reaches once tile row ty is fitted.
    uint32_t CompleteRows(size_t ty, uint32_t h) const
    {
        return ty + 1 < rows_.size() ? rows_[ty + 1].start : h;
    }

    // Rows y0 .. y1 - 1 of sum (w wide, row-major) become, per pixel, the
    // sum over the tiles that weigh it, in walking order, of weight times
    // the tile's value; the tile rows reaching them must be fitted and still
    // kept. With cells given, their word 3 becomes the sum of those weights
    // (saturated).
    void Blend(double* sum, uint32_t w, uint32_t y0, uint32_t y1, uint32_t* cells) const;

private:
    size_t Slot(size_t ty, size_t tx) const { return (ty % kept_) * cols_.size() + tx; }

    const double* xs_;
    const double* ys_;
    uint32_t tw_, th_;
    int order_;
    const std::vector<TileSpan>& cols_;
    const std::vector<TileSpan>& rows_;
    PolyGridFit fit_;
    size_t kept_ = 1;  // tile rows kept, a ring
    std::vector<PolyRowValues> surfaces_;
    std::vector<uint8_t> fitted_;
};
