// Fills listed pixels of a FrameAccumulator: each channel sum from the
// cells around it (the same colour two cells apart in a Bayer mosaic, the
// diagonals and the cells two apart for a green pixel), and the pixel's
// count from the counts of the cells used. hrdWInterpolator takes every
// neighbour that holds contributions, whatever the list says.
#pragma once

#include "image/BayerPhase.h"
#include "image/PixelFixList.h"

class FrameAccumulator;

class hrdInterpolator : public pixelInterpolator {
public:
    // d: the distance of the same-colour neighbours of a red or blue cell
    // (2 in a Bayer mosaic, 1 without); 0 takes it from the phase.
    hrdInterpolator(FrameAccumulator& acc, BayerPhase phase, int32_t d = 0);

    int CountNeighbours(int c) override;
    void Interpolate(int c) override;
    void Finish() override;

protected:
    // Whether the cell at (nx, ny) may serve as a neighbour for channel c.
    virtual bool Usable(int32_t nx, int32_t ny, int c) const;
    void AddNear(int32_t nx, int32_t ny, int c);
    void AddFar(int32_t nx, int32_t ny, int c);

    FrameAccumulator* acc_;
    BayerPhase phase_;
    int32_t d_;
};

class hrdWInterpolator : public hrdInterpolator {
public:
    using hrdInterpolator::hrdInterpolator;

protected:
    bool Usable(int32_t nx, int32_t ny, int c) const override;
};

// Builds hrdWInterpolator with flag 0x80, else hrdInterpolator over the
// accumulator and runs the list's passes. With 0x100 every cell of a mosaic
// is filled from the cells two apart (its own colour), green ones included.
int InterpolateAccumulator(PixelFixList& list, FrameAccumulator& acc, int pattern, uint32_t flags,
                           ProgressInfo* dialog);
