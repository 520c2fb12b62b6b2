// The walk of one frame over the output grid: which output pixels a frame's
// footprints reach and the order in which they are visited. Columns are
// spread over the cores in bands; each cell belongs to one band, so the sums
// do not depend on the number of threads.
#pragma once

#include "stack/FrameResampler.h"

#include <cstdint>
#include <vector>

// Rows and columns of a separable mapping, mapped once per frame.
struct StackScanPlan {
    bool perPixel = false;
    std::vector<ResampleAxis> rows, cols;
    std::vector<uint8_t> rowOk, colOk;

    // Fills the tables by the row scan: rows below the threshold are
    // skipped, the columns start at the first one not left of the source and
    // end at the first failing column after one without the high-side bit
    // (or, with jumpOnEdge, at a failing column without it). False when
    // nothing of the frame is reached.
    bool Build(FrameResampler& r, uint32_t w, uint32_t h, int threshold, bool jumpOnEdge);
};

inline constexpr uint32_t kScanBand = 16;

// Calls sink(resampler, x, y) for every accepted output pixel with the
// resampler's axes set on it; returns the number of such pixels.
template <class Sink>
uint64_t ScanFrame(const FrameResampler& proto, const StackScanPlan& plan, uint32_t w, uint32_t h, int threshold,
                   Sink sink)
{
    const int64_t bands = (int64_t(w) + kScanBand - 1) / kScanBand;
    uint64_t accepted = 0;
#pragma omp parallel for schedule(static) reduction(+ : accepted) if (uint64_t(w) * h >= 100000)
    for (int64_t b = 0; b < bands; ++b) {
        FrameResampler r = proto;
        const uint32_t x0 = uint32_t(b) * kScanBand;
        const uint32_t x1 = x0 + kScanBand < w ? x0 + kScanBand : w;
        for (uint32_t y = 0; y < h; ++y) {
            if (plan.perPixel) {
                for (uint32_t x = x0; x < x1; ++x)
                    if (r.MapPixel(int32_t(x), int32_t(y)) >= threshold) {
                        sink(r, x, y);
                        ++accepted;
                    }
                continue;
            }
            if (!plan.rowOk[y])
                continue;
            r.ay = plan.rows[y];
            for (uint32_t x = x0; x < x1; ++x)
                if (plan.colOk[x]) {
                    r.ax = plan.cols[x];
                    sink(r, x, y);
                    ++accepted;
                }
        }
    }
    return accepted;
}
