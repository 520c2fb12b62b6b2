// A cursor over one colour plane of a Bayer mosaic held in a
// FrameAccumulator: every second cell in x and y from the plane's start.
// Plane 0 is red, 1 green of red rows, 2 blue, 3 green of blue rows.
#pragma once

#include "base/Arr2DIter.h"

#include <cstdint>

class FrameAccumulator;

// A cursor over high-resolution accumulator cells.
using HiResIter = Arr2DIter;

class HiResBayerIter : public HiResIter {
public:
    // Over the whole buffer; a negative pattern leaves no phase (colPhase
    // 255). Plane 0 is selected.
    HiResBayerIter(const FrameAccumulator& acc, int pattern);

    void SelectPlane(int d);
    // Full-image coordinate of the cursor along axis 0 (x) or 1 (y).
    uint32_t GetPos(int axis) const;
    void SetPlaneData(uint8_t* data, uint32_t xCount, uint32_t yCount, int64_t xStep, int64_t yStep);

    uint8_t colPhase = 255;
    uint8_t rowPhase = 0;
    uint8_t* base = nullptr;
    uint32_t width = 0;
    uint32_t height = 0;
    int64_t xStep = 16;
    int64_t yStep = 0;
    uint32_t planeColOffset = 0;
    uint32_t planeRowOffset = 0;
    uint32_t planeColour = 0;
};
