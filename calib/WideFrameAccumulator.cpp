// Allocation, clearing and widening of the combiner's summing buffer.
#include "calib/WideFrameAccumulator.h"

#include "base/BlockMemory.h"

WideFrameAccumulator::WideFrameAccumulator()
{
    iter.Clear();
}

void WideFrameAccumulator::Allocate(uint32_t width, uint32_t height, int channels)
{
    const uint64_t n = uint64_t(width) * height;
    // An empty size returns before anything is touched, so an existing buffer, its size and its
    // count stay.
    if (n == 0)
        return;
    // Must come before Words() is used, since the cell size follows from it: 8 bytes for one
    // channel, 24 for three.
    channels_ = channels == 1 ? 1 : 3;
    const uint32_t bytes = 4 * uint32_t(Words());
    cells_ = NewHugeArray<uint32_t>(Words() * n);
    frameCount = 0;
    iter.InitRaw(cells_.get(), width, height, bytes, width * bytes);
}

void WideFrameAccumulator::Clear(bool keepPages)
{
    // Pages kept are neither faulted nor cleared by the system a second
    // time when the next pass writes the cells again.
    if (cells_) {
        // The product is formed in 64 bits: 20000 x 10000 cells of 24 bytes already exceed 32
        // bits.
        const uint64_t bytes = 4 * uint64_t(Words()) * Width() * Height();
        if (keepPages)
            BlockZero(cells_.get(), bytes);
        else
            BlockZeroHeap(cells_.get(), bytes);
    }
    frameCount = 0;
}

void WideFrameAccumulator::GetIter(Arr2DIter& dst, bool fresh) const
{
    if (fresh && cells_)
        dst.InitRaw(cells_.get(), Width(), Height(), 4 * uint32_t(Words()), Width() * 4 * uint32_t(Words()));
    else
        dst = iter;
}

void WideFrameAccumulator::Widen()
{
    if (channels_ != 1 || !cells_)
        return;
    const uint32_t w = Width(), h = Height();
    const int64_t n = int64_t(w) * h;
    // Allocate replaces cells_, so the old buffer is moved out and lives until the copy is done.
    // Cell pointers taken earlier are invalid afterwards.
    const HugeArray<uint32_t> grey = std::move(cells_);
    // Allocate sets frameCount to 0; the frames already summed must still count.
    const uint32_t count = frameCount;
    Allocate(w, h, 3);
    frameCount = count;
    uint32_t* const out = cells_.get();
    const uint32_t* const in = grey.get();
#pragma omp parallel for schedule(static) if (n >= 65536)
    for (int64_t k = 0; k < n; ++k) {
        const uint32_t s = in[2 * k], wt = in[2 * k + 1];
        uint32_t* const c = out + 6 * k;
        c[0] = c[1] = c[2] = s;
        c[3] = c[4] = c[5] = wt;
    }
}
