// Allocation and clearing of the six-word summing buffer.
#include "calib/WideFrameAccumulator.h"

#include "base/BlockMemory.h"

WideFrameAccumulator::WideFrameAccumulator()
{
    iter.Clear();
}

void WideFrameAccumulator::Allocate(uint32_t width, uint32_t height)
{
    const uint64_t n = uint64_t(width) * height;
    if (n == 0)
        return;
    cells_.reset(new uint32_t[6 * n]);
    BlockAdviseHugePages(cells_.get(), 24 * n);
    BlockZero(cells_.get(), 24 * n);
    frameCount = 0;
    iter.InitRaw(cells_.get(), width, height, 24, width * 24);
}

void WideFrameAccumulator::Clear()
{
    if (cells_)
        BlockZero(cells_.get(), 24 * uint64_t(Width()) * Height());
    frameCount = 0;
}

void WideFrameAccumulator::GetIter(Arr2DIter& dst, bool fresh) const
{
    if (fresh && cells_)
        dst.InitRaw(cells_.get(), Width(), Height(), 24, Width() * 24);
    else
        dst = iter;
}
