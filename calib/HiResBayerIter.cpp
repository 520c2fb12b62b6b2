// Plane selection of the accumulator's Bayer-plane cursor.
#include "calib/HiResBayerIter.h"

#include "calib/FrameAccumulator.h"

// Points the inherited cursor at one of the four cells of each 2 x 2 Bayer block and steps two
// cells at a time. The constructor stores origin, size, steps and phases first, because
// SelectPlane derives the plane from them and clears the cursor when there is no data.
HiResBayerIter::HiResBayerIter(const FrameAccumulator& acc, int pattern)
{
    Arr2DIter whole;
    acc.GetIter(whole, true);
    if (pattern >= 0) {
        colPhase = static_cast<uint8_t>(pattern & 1);
        rowPhase = static_cast<uint8_t>((pattern >> 1) & 1);
    }
    base = whole.Done() ? nullptr : whole.SetPos(0, 0);
    width = whole.Lane(0).count;
    height = whole.Lane(1).count;
    xStep = whole.Lane(0).byteStep;
    yStep = whole.Lane(1).byteStep;
    SelectPlane(0);
}

void HiResBayerIter::SelectPlane(int d)
{
    static const uint32_t kCol[4] = {0, 1, 1, 0};
    static const uint32_t kRow[4] = {1, 1, 0, 0};
    d &= 3;
    planeColOffset = (kCol[d] + colPhase) & 1;
    planeRowOffset = (kRow[d] + rowPhase) & 1;
    // The row phase cancels out, leaving e = 1 - kRow[d], so planeColour equals d: for d = 2 it is
    // 0 + 2.
    const uint32_t e = ((planeRowOffset + rowPhase) & 1) == 0 ? 1 : 0;
    planeColour = ((planeColOffset + colPhase + e) & 1) + 2 * e;
    // An odd width gives its extra column to offset 0: width 5 yields 3 cells at offset 0, 2 at
    // offset 1.
    const uint32_t xCount = width / 2 + ((width & 1) && planeColOffset == 0 ? 1 : 0);
    const uint32_t yCount = height / 2 + ((height & 1) && planeRowOffset == 0 ? 1 : 0);
    if (!base || xCount == 0 || yCount == 0) {
        Clear();
        return;
    }
    SetPlaneData(base + planeColOffset * xStep + planeRowOffset * yStep, xCount, yCount, 2 * xStep, 2 * yStep);
}

uint32_t HiResBayerIter::GetPos(int axis) const
{
    return axis == 0 ? planeColOffset + 2 * uint32_t(Lane(0).pos) : planeRowOffset + 2 * uint32_t(Lane(1).pos);
}

void HiResBayerIter::SetPlaneData(uint8_t* data, uint32_t xCount, uint32_t yCount, int64_t xs, int64_t ys)
{
    InitRaw(data, xCount, yCount, static_cast<uint32_t>(xs), static_cast<uint32_t>(ys));
}
