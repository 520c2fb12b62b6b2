// One dimension record of an array (how a block dimension of the buffer is
// shown: start, count and step, or fixed at one index), the sub-range record
// used to narrow views and cursors, and the flag bits of copying and sharing.
#pragma once

#include <cstdint>

struct ArryDim {
    uint32_t start = 0;       // first block index shown
    uint32_t count = 0;       // number of indices shown
    uint32_t step = 1;        // distance between shown block indices
    uint32_t extent = 0;      // size of the dimension in the buffer
    uint32_t byteStride = 0;  // bytes between neighbouring block indices
    uint32_t fixed = 0;       // 0 = active; else 1 + byte offset of the fixed block index

    // A whole, active dimension of n elements.
    void Init(uint32_t n, uint32_t stride)
    {
        start = 0;
        count = n;
        step = 1;
        extent = n;
        byteStride = stride;
        fixed = 0;
    }

    bool IsFixed() const { return fixed != 0; }
    // Byte offset the record adds while fixed (0 when active).
    uint32_t FixedOffset() const { return fixed ? fixed - 1 : 0; }
    // Fixes the record at visible index k (k < count is the caller's check).
    void SetFixed(uint32_t k) { fixed = (k * step + start) * byteStride + 1; }
    // Visible index of a fixed record's block index.
    int64_t FixedVisibleIndex() const
    {
        return (static_cast<int64_t>((fixed - 1) / byteStride) - start) / static_cast<int64_t>(step);
    }
    // Moves a fixed record by delta visible steps; false (and unchanged) when
    // the record is active or the new index falls outside 0..count - 1.
    bool StepFixed(int32_t delta);
    // Shows the whole extent: start 0, count = extent, step 1.
    void Reset()
    {
        start = 0;
        count = extent;
        step = 1;
    }
};

inline bool ArryDim::StepFixed(int32_t delta)
{
    if (!fixed || byteStride == 0 || step == 0)
        return false;
    int64_t k = FixedVisibleIndex() + delta;
    if (k < 0 || k >= static_cast<int64_t>(count))
        return false;
    SetFixed(static_cast<uint32_t>(k));
    return true;
}

// {start, count, step}; a count of 0xFFFFFFFF (written -1) means "as many as
// there are".
struct SubFieldRange {
    uint32_t start = 0;
    uint32_t count = 0xFFFFFFFFu;
    uint32_t step = 1;
};

// Flag bits of Arry::InitCopy, Arry::Assign and Arry::AssignCopy.
struct ArryCopyMode {
    enum : uint32_t {
        Reset = 1,      // every record active and whole
        Whole = 2,      // one record per source record with the source's extents
        Share = 4,      // a view on the source's buffer, nothing copied
        ShapeOnly = 8,  // no values copied
        RealPart = 0x10,   // real parts of a Complex source
        ImagPart = 0x20,   // with RealPart: the imaginary parts instead
    };
};
