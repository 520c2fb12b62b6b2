// The walk of one frame over the output grid: which output pixels a frame's
// footprints reach and the order in which they are visited. Columns are
// handed to the cores in bands walked row by row (the cells lie in rows), a
// core taking the next band when done with its last; each cell belongs to
// one band, so the sums do not depend on the number of threads.
#pragma once

#include "base/ParallelChunks.h"
#include "calib/CorrIter.h"
#include "stack/FrameResampler.h"

#include <omp.h>

#include <algorithm>
#include <cstdint>
#include <optional>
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

inline constexpr uint32_t kScanAhead = 3;

// Columns per band: long runs of cells (a band row of 1024 cells is 16 KB),
// but at least four bands per thread. A cell receives one sample per frame
// whatever the bands, so the width changes no sum.
inline uint32_t ScanBandWidth(uint32_t w)
{
    const uint32_t threads = uint32_t(omp_get_max_threads());
    const uint32_t even = (w + 4 * threads - 1) / (4 * threads);
    const uint32_t band = (even + 15) / 16 * 16;
    return band < 16 ? 16 : band > 1024 ? 1024 : band;
}

// Runs fn(outX, outY, frameX, frameY, corr) over the overlap of a frame
// placed by whole pixels (frame x, out x, count x, frame y, out y, count y)
// in bands of columns; each band walks its own copy of the calibration
// cursors proto (corr is null without one).
template <class Fn>
void ForOverlap(const uint32_t s[6], const CorrIter* proto, Fn fn)
{
    const uint32_t n = s[2], m = s[5];
    const uint32_t band = ScanBandWidth(n);
    const int64_t bands = (int64_t(n) + band - 1) / band;
    ForChunks(bands, uint64_t(n) * m >= 100000, [&](int64_t b) {
        std::optional<CorrIter> copy;
        if (proto)
            copy.emplace(*proto);
        CorrIter* const c = copy ? &*copy : nullptr;
        const uint32_t k0 = uint32_t(b) * band;
        const uint32_t k1 = std::min(n, k0 + band);
        for (uint32_t j = 0; j < m; ++j)
            for (uint32_t k = k0; k < k1; ++k)
                fn(s[1] + k, s[4] + j, s[0] + k, s[3] + j, c);
    });
}

// The row-ordered cell buffers a sink writes (up to three), each with its
// bytes per cell: the rows a few steps ahead are fetched early, as each row
// step of a band jumps to another part of the buffers.
struct ScanBuffers {
    const void* base[3] = {nullptr, nullptr, nullptr};
    uint32_t cellBytes[3] = {0, 0, 0};
};

// Calls sink(resampler, x, y) for every accepted output pixel with the
// resampler's axes set on it; returns the number of such pixels.
template <class Sink>
uint64_t ScanFrame(const FrameResampler& proto, const StackScanPlan& plan, uint32_t w, uint32_t h, int threshold,
                   Sink sink, const ScanBuffers& buffers)
{
    const uint32_t bandWidth = ScanBandWidth(w);
    const int64_t bands = (int64_t(w) + bandWidth - 1) / bandWidth;
    return ForChunks(bands, uint64_t(w) * h >= 100000, [&](int64_t b) {
        uint64_t accepted = 0;
        FrameResampler r = proto;
        const uint32_t x0 = uint32_t(b) * bandWidth;
        const uint32_t x1 = x0 + bandWidth < w ? x0 + bandWidth : w;
        for (uint32_t y = 0; y < h; ++y) {
            for (int k = 0; k < 3 && y + kScanAhead < h; ++k) {
                if (!buffers.base[k])
                    continue;
                const uint32_t bytes = buffers.cellBytes[k];
                const uint8_t* ahead = static_cast<const uint8_t*>(buffers.base[k]) + (uint64_t(y + kScanAhead) * w + x0) * bytes;
                for (uint32_t o = 0; o < (x1 - x0) * bytes; o += 64)
                    __builtin_prefetch(ahead + o, 1);
            }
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
        return accepted;
    });
}
