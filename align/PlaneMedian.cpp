// Square running median of a 16-bit plane. The 3 x 3 window, the one star
// detection uses by default, works on sorted columns (in the processor's
// widest integer vectors); larger windows select
// the middle value of the gathered window. Rows spread over the
// cores; every output value depends on the input only.
#include "align/PlaneMedian.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstring>
#include <vector>

namespace {

inline int32_t Clamp(int32_t i, int32_t n)
{
    return i < 0 ? 0 : (i >= n ? n - 1 : i);
}

// The 3 x 3 median from sorted columns: with each column's three values
// ordered (lo <= mid <= hi), the median of the nine is the median of
// max(lo), med(mid) and min(hi) over the three columns. Each column is
// sorted once for its three windows; everything is branch-free min/max, on
// the values less 32768 as signed numbers (ordered alike), which the vector
// units compare in one step each.
inline int16_t Signed(uint16_t v)
{
    return static_cast<int16_t>(v ^ 0x8000);
}

inline int16_t Med3(int16_t a, int16_t b, int16_t c)
{
    return std::max(std::min(a, b), std::min(std::max(a, b), c));
}

// The column sorts and the medians of row y of the plane, the columns
// -1 .. width in lo, mid and hi (the outer two replicating the edges). One
// body, compiled for the processor's wider vector units where it has them:
// integer minima and maxima, the same whatever their width.
__attribute__((always_inline)) inline void Median3RowBody(const uint16_t* in, uint16_t* o, int32_t width,
                                                          int32_t height, int32_t y, int16_t* lo, int16_t* mid,
                                                          int16_t* hi)
{
    const uint16_t* r0 = in + static_cast<int64_t>(Clamp(y - 1, height)) * width;
    const uint16_t* r1 = in + static_cast<int64_t>(y) * width;
    const uint16_t* r2 = in + static_cast<int64_t>(Clamp(y + 1, height)) * width;
#pragma omp simd
    for (int32_t x = 0; x < width; ++x) {
        const int16_t a = Signed(r0[x]), b = Signed(r1[x]), c = Signed(r2[x]);
        const int16_t l = std::min(a, b), h = std::max(a, b);
        lo[x + 1] = std::min(l, c);
        hi[x + 1] = std::max(h, c);
        mid[x + 1] = std::max(l, std::min(h, c));
    }
    lo[0] = lo[1];
    mid[0] = mid[1];
    hi[0] = hi[1];
    lo[width + 1] = lo[width];
    mid[width + 1] = mid[width];
    hi[width + 1] = hi[width];
#pragma omp simd
    for (int32_t x = 0; x < width; ++x) {
        const int16_t maxLo = std::max(std::max(lo[x], lo[x + 1]), lo[x + 2]);
        const int16_t minHi = std::min(std::min(hi[x], hi[x + 1]), hi[x + 2]);
        o[x] = static_cast<uint16_t>(Med3(maxLo, Med3(mid[x], mid[x + 1], mid[x + 2]), minHi) ^ 0x8000);
    }
}

void Median3Row(const uint16_t* in, uint16_t* o, int32_t width, int32_t height, int32_t y, int16_t* lo,
                int16_t* mid, int16_t* hi)
{
    Median3RowBody(in, o, width, height, y, lo, mid, hi);
}

#if defined(__x86_64__)
__attribute__((target("avx2"))) void Median3RowWide(const uint16_t* in, uint16_t* o, int32_t width, int32_t height,
                                                    int32_t y, int16_t* lo, int16_t* mid, int16_t* hi)
{
    Median3RowBody(in, o, width, height, y, lo, mid, hi);
}
#endif

std::atomic<bool> wideAllowed{true};

using Median3RowFn = void (*)(const uint16_t*, uint16_t*, int32_t, int32_t, int32_t, int16_t*, int16_t*, int16_t*);

Median3RowFn Median3RowKernel()
{
#if defined(__x86_64__)
    static const bool wide = __builtin_cpu_supports("avx2") != 0;
    if (wide && wideAllowed.load(std::memory_order_relaxed))
        return Median3RowWide;
#endif
    return Median3Row;
}

void MedianRow(const uint16_t* in, uint16_t* o, int32_t width, int32_t height, int32_t y,
               int32_t rx, int32_t ry, std::vector<uint16_t>& window)
{
    const size_t middle = window.size() / 2;
    for (int32_t x = 0; x < width; ++x) {
        size_t k = 0;
        for (int32_t dy = -ry; dy <= ry; ++dy) {
            const uint16_t* row = in + static_cast<int64_t>(Clamp(y + dy, height)) * width;
            for (int32_t dx = -rx; dx <= rx; ++dx)
                window[k++] = row[Clamp(x + dx, width)];
        }
        std::nth_element(window.begin(), window.begin() + static_cast<std::ptrdiff_t>(middle),
                         window.end());
        o[x] = window[middle];
    }
}

} // namespace

void MedianFilterRows(const uint16_t* in, int32_t width, int32_t height, int32_t radius,
                      int32_t firstRow, int32_t rows, uint16_t* out)
{
    if (width <= 0 || height <= 0 || rows <= 0)
        return;
    if (radius <= 0) {
        std::memcpy(out, in + static_cast<int64_t>(firstRow) * width,
                    sizeof(uint16_t) * static_cast<size_t>(width) * rows);
        return;
    }
    // The window never reaches beyond the plane: its sides are limited to
    // the plane's width and height (odd, so the median stays a pixel value).
    const int32_t rx = std::min(radius, (width - 1) / 2);
    const int32_t ry = std::min(radius, (height - 1) / 2);
    if (rx == 1 && ry == 1) {
        // Each thread keeps its column sorts from call to call.
        thread_local std::vector<int16_t> columns;
        if (columns.size() < 3 * (static_cast<size_t>(width) + 2))
            columns.resize(3 * (static_cast<size_t>(width) + 2));
        int16_t* lo = columns.data();
        int16_t* mid = lo + width + 2;
        int16_t* hi = mid + width + 2;
        const Median3RowFn row = Median3RowKernel();
        for (int32_t k = 0; k < rows; ++k)
            row(in, out + static_cast<int64_t>(k) * width, width, height, firstRow + k, lo, mid, hi);
        return;
    }
    std::vector<uint16_t> window(static_cast<size_t>(2 * rx + 1) * (2 * ry + 1));
    for (int32_t k = 0; k < rows; ++k)
        MedianRow(in, out + static_cast<int64_t>(k) * width, width, height, firstRow + k, rx, ry,
                  window);
}

void MedianFilterPlane(const uint16_t* in, uint16_t* out, int32_t width, int32_t height,
                       int32_t radius)
{
    if (width <= 0 || height <= 0)
        return;
    constexpr int32_t kBand = 64;
    const int32_t bands = (height + kBand - 1) / kBand;
    // Small planes stay on one thread: waking the others costs more.
    const bool wide = static_cast<int64_t>(width) * height > (1 << 18);
#pragma omp parallel for schedule(static) if (wide)
    for (int32_t b = 0; b < bands; ++b) {
        const int32_t first = b * kBand;
        MedianFilterRows(in, width, height, radius, first, std::min(kBand, height - first),
                         out + static_cast<int64_t>(first) * width);
    }
}

void AllowWideMedian(bool allowed)
{
    wideAllowed.store(allowed, std::memory_order_relaxed);
}

double MedianOfValues(double* v, size_t n)
{
    std::sort(v, v + n);
    return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}
