// The walk of one frame over the output grid: which output pixels a frame's
// footprints reach and the order in which they are visited. Columns are
// handed to the cores in bands walked row by row (the cells lie in rows),
// each band in pieces of rows, a core taking the next piece when done with
// its last; each cell belongs to one piece, so the sums do not depend on the
// number of threads.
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

// Columns per band of a loop that hands whole bands to the threads: long
// runs of cells (a band row of 1024 cells is 16 KB), but at least four bands
// per thread. A cell receives one sample per frame whatever the bands, so the
// width changes no sum.
inline uint32_t ScanBandWidth(uint32_t w)
{
    const uint32_t threads = uint32_t(omp_get_max_threads());
    const uint32_t even = (w + 4 * threads - 1) / (4 * threads);
    const uint32_t band = (even + 15) / 16 * 16;
    return band < 16 ? 16 : band > 1024 ? 1024 : band;
}

// Columns per band of the pieces (ScanPieces), the same on any number of
// threads, since the pieces share the rows out: the grid's columns split
// evenly into bands of at most 1024. Each row of a band touches pages of its
// own in every buffer, so narrow bands cost page walks and break the
// processor's streams: bands of 128 columns, as four per thread of eight gave,
// cost a grey pass 1.6 x the processor time of bands of 1008.
inline uint32_t ScanPieceWidth(uint32_t w)
{
    const uint32_t bands = std::max(1u, (w + 1023) / 1024);
    return std::max(16u, ((w + bands - 1) / bands + 15) / 16 * 16);
}

// Cells of a piece of a band: about a millisecond of a pass on one core, so
// the last pieces of a frame are short and a core the system holds up
// while it works on one keeps the others waiting that long at most.
inline constexpr uint32_t kScanPieceCells = 1u << 16;

// The pieces a frame's bands are handed out in: bands of bandWidth columns
// (ScanPieceWidth), each in pieces of pieceRows rows, band after band. A
// piece has at least 16 rows, and a band at least two pieces a thread when
// it is high enough.
struct ScanPieces {
    uint32_t w = 0, h = 0; // the grid
    uint32_t bandWidth = 0, pieceRows = 0;
    int64_t bands = 0, perBand = 0;

    ScanPieces(uint32_t gridW, uint32_t gridH)
        : w(gridW), h(gridH), bandWidth(ScanPieceWidth(w)), pieceRows(PieceRows(bandWidth, h)),
          bands((int64_t(w) + bandWidth - 1) / bandWidth), perBand((int64_t(h) + pieceRows - 1) / pieceRows)
    {
    }
    int64_t Count() const { return bands * perBand; }
    // Piece i's columns [x0, x1) and rows [y0, y1).
    void Bounds(int64_t i, uint32_t& x0, uint32_t& x1, uint32_t& y0, uint32_t& y1) const
    {
        x0 = uint32_t(i / perBand) * bandWidth;
        x1 = std::min(w, x0 + bandWidth);
        y0 = uint32_t(i % perBand) * pieceRows;
        y1 = std::min(h, y0 + pieceRows);
    }

private:
    static uint32_t PieceRows(uint32_t bandWidth, uint32_t h)
    {
        const uint32_t pieces = 2 * uint32_t(std::max(1, omp_get_max_threads()));
        return std::max(16u, std::min(kScanPieceCells / bandWidth, uint32_t((uint64_t(h) + pieces - 1) / pieces)));
    }
};

// Runs fn(outX, outY, frameX, frameY, corr) over the overlap of a frame
// placed by whole pixels (frame x, out x, count x, frame y, out y, count y)
// in pieces of bands of columns (ScanPieces); each piece walks its own copy
// of the calibration cursors proto (corr is null without one).
template <class Fn>
void ForOverlap(const uint32_t s[6], const CorrIter* proto, Fn fn)
{
    const uint32_t n = s[2], m = s[5];
    const ScanPieces pieces(n, m);
    ForChunks(pieces.Count(), uint64_t(n) * m >= 100000, [&](int64_t i) {
        std::optional<CorrIter> copy;
        if (proto)
            copy.emplace(*proto);
        CorrIter* const c = copy ? &*copy : nullptr;
        uint32_t k0, k1, j0, j1;
        pieces.Bounds(i, k0, k1, j0, j1);
        for (uint32_t j = j0; j < j1; ++j)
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

// Fetches the cells [x0, x1) of row y of a grid w wide in every buffer.
[[gnu::always_inline]] inline void FetchCells(const ScanBuffers& buffers, uint32_t w, uint32_t x0, uint32_t x1,
                                              uint32_t y)
{
    for (int k = 0; k < 3; ++k) {
        if (!buffers.base[k])
            continue;
        const uint32_t bytes = buffers.cellBytes[k];
        const uint8_t* ahead = static_cast<const uint8_t*>(buffers.base[k]) + (uint64_t(y) * w + x0) * bytes;
        for (uint32_t o = 0; o < (x1 - x0) * bytes; o += 64)
            __builtin_prefetch(ahead + o, 1);
    }
}

// Runs row(resampler, y, x0, x1) for every row y of every band [x0, x1) of
// columns, each piece of a band (ScanPieces) on its own copy of proto, the
// rows of the piece a few steps ahead fetched; returns the sum of what row
// returns (the accepted pixels).
template <class Row>
uint64_t ScanBands(const FrameResampler& proto, uint32_t w, uint32_t h, const ScanBuffers& buffers, Row row)
{
    const ScanPieces pieces(w, h);
    return ForChunks(pieces.Count(), uint64_t(w) * h >= 100000, [&](int64_t i) {
        uint64_t accepted = 0;
        FrameResampler r = proto;
        uint32_t x0, x1, y0, y1;
        pieces.Bounds(i, x0, x1, y0, y1);
        auto fetch = [&](uint32_t y) __attribute__((always_inline)) { FetchCells(buffers, w, x0, x1, y); };
        // The piece's first rows, which no row before them fetched.
        for (uint32_t y = y0; y < y1 && y < y0 + kScanAhead; ++y)
            fetch(y);
        for (uint32_t y = y0; y < y1; ++y) {
            if (y + kScanAhead < y1)
                fetch(y + kScanAhead);
            accepted += row(r, y, x0, x1);
        }
        return accepted;
    });
}

// Calls sink(resampler, x, y) for every accepted output pixel with the
// resampler's axes set on it; returns the number of such pixels.
template <class Sink>
uint64_t ScanFrame(const FrameResampler& proto, const StackScanPlan& plan, uint32_t w, uint32_t h, int threshold,
                   Sink sink, const ScanBuffers& buffers)
{
    return ScanBands(proto, w, h, buffers,
                     [&](FrameResampler& r, uint32_t y, uint32_t x0, uint32_t x1) __attribute__((always_inline)) {
        uint64_t accepted = 0;
        if (plan.perPixel) {
            for (uint32_t x = x0; x < x1; ++x)
                if (r.MapPixel(int32_t(x), int32_t(y)) >= threshold) {
                    sink(r, x, y);
                    ++accepted;
                }
            return accepted;
        }
        if (!plan.rowOk[y])
            return accepted;
        r.ay = plan.rows[y];
        for (uint32_t x = x0; x < x1; ++x)
            if (plan.colOk[x]) {
                r.ax = plan.cols[x];
                sink(r, x, y);
                ++accepted;
            }
        return accepted;
    });
}

// The samples of pixels x .. x + n - 1 of row y into the sink, at once
// where it can.
template <class Accept>
[[gnu::always_inline]] inline void AcceptRun(Accept& add, const int32_t* samples, uint32_t n, uint32_t x, uint32_t y)
{
    if constexpr (requires { add.Run(samples, n, x, y); })
        add.Run(samples, n, x, y);
    else
        for (uint32_t k = 0; k < n; ++k)
            add(samples[k], x + k, y);
}

// The inside runs of a turned frame are sampled in tiles of kTurnedRows rows
// by kTurnedColumns columns: a frame held by columns steps a whole column of
// bytes from one output pixel to the next, so a row of a band touches a
// cache line per pixel, more than the core's nearest cache holds; the rows
// of a tile share their lines there. Each cell still receives one sample a
// frame, so the order changes no sum.
inline constexpr uint32_t kTurnedRows = 8;
inline constexpr uint32_t kTurnedColumns = 128;

// The rows of a turned grey frame at scale 1 (MapsInside): each row's terms
// are formed once, and the pixels whose four neighbours lie on the frame are
// sampled without the edge rules, the others through them. Calls
// accept(sample, x, y) for every accepted pixel, or for the samples of a
// wide run accept.Run(samples, n, x, y) where the sink has it (the samples
// of pixels x .. x + n - 1 of row y, in AVX2 registers like the run).
//
// The pixels inside form one run of a row: a position moves monotonically
// along the row (every rounded operation of TurnedPosition is monotonic in
// x), and so do its index and the rounding of its fraction, so each of the
// tests of MapInside holds on one interval of x. The run starts at the first
// pixel inside and is bounded by halving. The runs go through
// SampleTurnedRun where the frame allows (WideRuns), eight pixels at a time.
template <class Accept>
uint64_t ScanGreyTurned(const FrameResampler& proto, uint32_t w, uint32_t h, int threshold, Accept& accept,
                        const ScanBuffers& buffers)
{
    const bool wide = proto.WideRuns();
    const bool blocks = wide && proto.WideColumns();
    // The column terms of the positions, once a frame.
    std::vector<double> columns(2 * size_t(w));
    proto.TurnColumns(w, columns.data(), columns.data() + w);
    const ScanPieces pieces(w, h);
    return ForChunks(pieces.Count(), uint64_t(w) * h >= 100000, [&](int64_t piece) {
        uint64_t accepted = 0;
        FrameResampler r = proto;
        // A copy of the sink's values that no write of the loop reaches.
        Accept add = accept;
        uint32_t x0, x1, y0, y1;
        pieces.Bounds(piece, x0, x1, y0, y1);
        auto fetch = [&](uint32_t y) __attribute__((always_inline)) { FetchCells(buffers, w, x0, x1, y); };
        double rowG[kTurnedRows], rowF[kTurnedRows];
        uint32_t from[kTurnedRows], to[kTurnedRows];
        alignas(32) int32_t v[kTurnedColumns + 8];
        alignas(32) int32_t block[kTurnedRows * kTurnedColumns];
        uint32_t yb = y0;
        // The run of row y from x to lo, a pixel at a time, a tile's width
        // of samples at once.
        auto scalarRun = [&](uint32_t y, uint32_t x, uint32_t lo, double g0, double f0) __attribute__((always_inline)) {
            while (x < lo) {
                const uint32_t n = std::min(lo - x, kTurnedColumns);
                r.SampleTurnedPixels(int32_t(x), n, g0, f0, columns.data(), columns.data() + w, v);
                for (uint32_t k = 0; k < n; ++k)
                    add(v[k], x + k, y);
                x += n;
            }
        };
        auto sink = [&](const int32_t* samples, uint32_t n, uint32_t x, uint32_t y) __attribute__((always_inline)) {
            AcceptRun(add, samples, n, x, y);
        };
        // The runs [a[t], b[t]) of the group's rows: tile by tile, each
        // row's in groups of eight from where it stands (a group may reach
        // past the tile), the rest pixel by pixel.
        auto runs = [&](uint32_t rows, uint32_t* a, const uint32_t* b) __attribute__((always_inline)) {
            if (wide)
                for (uint32_t xt = x0; xt < x1; xt += kTurnedColumns) {
                    const uint32_t xe = std::min(x1, xt + kTurnedColumns);
                    for (uint32_t t = 0; t < rows; ++t) {
                        const uint32_t x = a[t];
                        if (x >= xe || b[t] < x + 8)
                            continue;
                        const uint32_t n = std::min((xe - x + 7) & ~7u, (b[t] - x) & ~7u);
                        const uint32_t done =
                            r.SampleTurnedRun(int32_t(x), n, rowG[t], rowF[t], columns.data(), columns.data() + w, v);
                        sink(v, done, x, yb + t);
                        a[t] = x + done;
                    }
                }
            for (uint32_t t = 0; t < rows; ++t)
                if (a[t] < b[t])
                    scalarRun(yb + t, a[t], b[t], rowG[t], rowF[t]);
        };
        for (yb = y0; yb < y1; yb += kTurnedRows) {
            const uint32_t rows = std::min(kTurnedRows, y1 - yb);
            // The next group's cells: fetched here for the runs by rows, and
            // tile by tile along with the blocks, where a burst of a whole
            // band's rows would keep the core waiting for the memory.
            if (!blocks)
                for (uint32_t y = yb + rows; y < y1 && y < yb + 2 * kTurnedRows; ++y)
                    fetch(y);
            // Each row's edges, and the bounds of its run.
            for (uint32_t t = 0; t < rows; ++t) {
                const uint32_t y = yb + t;
                r.TurnRow(int32_t(y), rowG[t], rowF[t]);
                const double g0 = rowG[t], f0 = rowF[t];
                auto inside = [&](uint32_t x) {
                    double g, f;
                    r.TurnedPosition(int32_t(x), g0, f0, g, f);
                    return r.MapInside(g, f);
                };
                auto edge = [&](uint32_t x) __attribute__((always_inline)) {
                    double g, f;
                    r.TurnedPosition(int32_t(x), g0, f0, g, f);
                    if (r.MapPosition(g, f) >= threshold) {
                        add(r.SampleGrey(), x, y);
                        ++accepted;
                    }
                };
                uint32_t x = x0;
                while (x < x1 && !inside(x))
                    edge(x++);
                from[t] = to[t] = x;
                if (x == x1)
                    continue;
                uint32_t lo = x + 1, hi = x1;
                while (lo < hi) {
                    const uint32_t mid = lo + (hi - lo) / 2;
                    if (inside(mid))
                        lo = mid + 1;
                    else
                        hi = mid;
                }
                to[t] = lo;
                accepted += lo - x;
                for (x = lo; x < x1; ++x)
                    edge(x);
            }
            if (!blocks || rows != kTurnedRows) {
                runs(rows, from, to);
                continue;
            }
            // A frame held by columns: the stretch the rows share goes
            // through the lanes by columns, what each row has left and right
            // of it by rows.
            const uint32_t shareFrom = *std::max_element(from, from + rows);
            const uint32_t shareTo = *std::min_element(to, to + rows);
            if (shareTo <= shareFrom) {
                runs(rows, from, to);
                continue;
            }
            for (uint32_t xt = shareFrom; xt < shareTo; xt += kTurnedColumns) {
                const uint32_t n = std::min(kTurnedColumns, shareTo - xt);
                for (uint32_t y = yb + kTurnedRows; y < y1 && y < yb + 2 * kTurnedRows; ++y)
                    FetchCells(buffers, w, xt, xt + n, y);
                r.SampleTurnedBlock(int32_t(xt), n, rowG, rowF, columns.data(), columns.data() + w, block, kTurnedColumns);
                for (uint32_t t = 0; t < rows; ++t)
                    sink(block + t * kTurnedColumns, n, xt, yb + t);
            }
            uint32_t left[kTurnedRows], right[kTurnedRows];
            std::fill_n(left, rows, shareFrom);
            std::fill_n(right, rows, shareTo);
            runs(rows, from, left);
            runs(rows, right, to);
        }
        return accepted;
    });
}

// The rows of an unturned grey frame held by columns (WideSeparable), as
// ScanFrame takes them: where eight rows lie inside the frame one after the
// other on it, the columns inside go through SampleSeparableBlock tile by
// tile (kTurnedColumns), the rest of the pixels through SampleGrey. Each
// accepted pixel receives one sample, so the order changes no sum.
template <class Accept>
uint64_t ScanGreySeparable(const FrameResampler& proto, const StackScanPlan& plan, uint32_t w, uint32_t h,
                           Accept& accept, const ScanBuffers& buffers)
{
    auto inside = [](const ResampleAxis& a, int32_t length) {
        return a.i >= 0 && a.i <= length - 2 && a.frac >= 0 && a.frac < resample_detail::kFineOne;
    };
    // The columns inside: one stretch [xa, xb) of the accepted ones.
    uint32_t xa = 0;
    while (xa < w && !(plan.colOk[xa] && inside(plan.cols[xa], proto.ax.length)))
        ++xa;
    uint32_t xb = xa;
    while (xb < w && plan.colOk[xb] && inside(plan.cols[xb], proto.ax.length))
        ++xb;
    const ScanPieces pieces(w, h);
    return ForChunks(pieces.Count(), uint64_t(w) * h >= 100000, [&](int64_t piece) {
        uint64_t accepted = 0;
        FrameResampler r = proto;
        Accept add = accept;
        uint32_t x0, x1, y0, y1;
        pieces.Bounds(piece, x0, x1, y0, y1);
        const uint32_t ba = std::clamp(xa, x0, x1), bb = std::clamp(xb, ba, x1);
        alignas(32) int32_t block[kTurnedRows * kTurnedColumns];
        auto scalarRow = [&](uint32_t y, uint32_t from, uint32_t to) __attribute__((always_inline)) {
            if (!plan.rowOk[y])
                return;
            r.ay = plan.rows[y];
            for (uint32_t x = from; x < to; ++x)
                if (plan.colOk[x]) {
                    r.ax = plan.cols[x];
                    add(r.SampleGrey(), x, y);
                    ++accepted;
                }
        };
        auto group = [&](uint32_t y) {
            if (ba == bb || y + kTurnedRows > y1)
                return false;
            for (uint32_t t = 0; t < kTurnedRows; ++t)
                if (!plan.rowOk[y + t] || !inside(plan.rows[y + t], proto.ay.length) ||
                    plan.rows[y + t].i != plan.rows[y].i + int32_t(t))
                    return false;
            return true;
        };
        for (uint32_t y = y0; y < y1;) {
            if (!group(y)) {
                FetchCells(buffers, w, x0, x1, std::min(y1 - 1, y + kScanAhead));
                scalarRow(y, x0, x1);
                ++y;
                continue;
            }
            for (uint32_t t = 0; t < kTurnedRows; ++t) {
                scalarRow(y + t, x0, ba);
                scalarRow(y + t, bb, x1);
            }
            for (uint32_t xt = ba; xt < bb; xt += kTurnedColumns) {
                const uint32_t n = std::min(kTurnedColumns, bb - xt);
                for (uint32_t t = y + kTurnedRows; t < y1 && t < y + 2 * kTurnedRows; ++t)
                    FetchCells(buffers, w, xt, xt + n, t);
                r.SampleSeparableBlock(plan.cols.data() + xt, n, plan.rows.data() + y, block, kTurnedColumns);
                for (uint32_t t = 0; t < kTurnedRows; ++t)
                    AcceptRun(add, block + t * kTurnedColumns, n, xt, y + t);
            }
            accepted += uint64_t(kTurnedRows) * (bb - ba);
            y += kTurnedRows;
        }
        return accepted;
    });
}

// Calls accept(sample, x, y) with the grey sample (SampleGrey) of every
// accepted output pixel; returns the number of such pixels.
template <class Accept>
uint64_t ScanGreyFrame(const FrameResampler& proto, const StackScanPlan& plan, uint32_t w, uint32_t h, int threshold,
                       Accept accept, const ScanBuffers& buffers)
{
    if (plan.perPixel && proto.MapsInside())
        return ScanGreyTurned(proto, w, h, threshold, accept, buffers);
    if (!plan.perPixel && proto.WideSeparable())
        return ScanGreySeparable(proto, plan, w, h, accept, buffers);
    return ScanFrame(
        proto, plan, w, h, threshold,
        [&](const FrameResampler& fr, uint32_t x, uint32_t y) __attribute__((always_inline)) {
            accept(fr.SampleGrey(), x, y);
        },
        buffers);
}
