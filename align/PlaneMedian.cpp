// Square running median of a 16-bit plane. The 3 x 3 window, the one star
// detection uses by default, works on sorted columns (in the processor's
// widest integer vectors, two rows at a time); larger windows select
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
// max(lo), med(mid) and min(hi) over the three columns. Everything is
// branch-free minima and maxima, which the vector units take in one step
// each. Rows come two at a time where the caller asks for two or more: the
// windows of rows y and y + 1 share the input rows y and y + 1, whose
// columns are ordered once for both.
//
// The kernel every machine has compares the values less 32768 as signed
// numbers (ordered alike; the only 16-bit minimum the baseline vectors
// have), stores a block's column sorts and takes the medians from them
// (the conversion then happens once a column). The wider kernels compare
// the values as they are and sort the columns x - 1, x and x + 1 of each
// pixel straight from the input rows, in one pass: more minima, which the
// wide units have to spare, and no stores between.
struct SignedValues {
    using T = int16_t;
    __attribute__((always_inline)) static T In(uint16_t v) { return static_cast<int16_t>(v ^ 0x8000); }
    __attribute__((always_inline)) static uint16_t Out(T v) { return static_cast<uint16_t>(v ^ 0x8000); }
};
struct PlainValues {
    using T = uint16_t;
    __attribute__((always_inline)) static T In(uint16_t v) { return v; }
    __attribute__((always_inline)) static uint16_t Out(T v) { return v; }
};

template <typename T>
__attribute__((always_inline)) inline T Med3(T a, T b, T c)
{
    return std::max(std::min(a, b), std::min(std::max(a, b), c));
}

// The median of the window whose three sorted columns are given.
template <typename T>
__attribute__((always_inline)) inline T Median9(T lo0, T mid0, T hi0, T lo1, T mid1, T hi1, T lo2, T mid2, T hi2)
{
    const T maxLo = std::max(std::max(lo0, lo1), lo2);
    const T minHi = std::min(std::min(hi0, hi1), hi2);
    return Med3(maxLo, Med3(mid0, mid1, mid2), minHi);
}

// The column l, h, a sorted, l <= h already.
template <typename T>
__attribute__((always_inline)) inline void Merge3(T l, T h, T a, T& lo, T& mid, T& hi)
{
    lo = std::min(l, a);
    hi = std::max(h, a);
    mid = std::max(l, std::min(h, a));
}

// Column x of the rows r0, r1, r2 sorted.
template <typename V>
__attribute__((always_inline)) inline void Column3(const uint16_t* r0, const uint16_t* r1, const uint16_t* r2,
                                                   int32_t x, typename V::T& lo, typename V::T& mid,
                                                   typename V::T& hi)
{
    const typename V::T b = V::In(r1[x]), c = V::In(r2[x]);
    Merge3(std::min(b, c), std::max(b, c), V::In(r0[x]), lo, mid, hi);
}

// Column x of the rows r0, r1, r2 (A) and of r1, r2, r3 (B) sorted, the
// two middle rows ordered once for both.
template <typename V>
__attribute__((always_inline)) inline void Column4(const uint16_t* r0, const uint16_t* r1, const uint16_t* r2,
                                                   const uint16_t* r3, int32_t x, typename V::T& loA,
                                                   typename V::T& midA, typename V::T& hiA, typename V::T& loB,
                                                   typename V::T& midB, typename V::T& hiB)
{
    const typename V::T b = V::In(r1[x]), c = V::In(r2[x]);
    const typename V::T l = std::min(b, c), h = std::max(b, c);
    Merge3(l, h, V::In(r0[x]), loA, midA, hiA);
    Merge3(l, h, V::In(r3[x]), loB, midB, hiB);
}

// Pixel x of the row filtered from the input rows r0, r1, r2, with the
// columns left and right of it (x itself at the plane's sides).
template <typename V>
__attribute__((always_inline)) inline void Median3At(const uint16_t* r0, const uint16_t* r1, const uint16_t* r2,
                                                     uint16_t* o, int32_t x, int32_t left, int32_t right)
{
    typename V::T l0, m0, h0, l1, m1, h1, l2, m2, h2;
    Column3<V>(r0, r1, r2, left, l0, m0, h0);
    Column3<V>(r0, r1, r2, x, l1, m1, h1);
    Column3<V>(r0, r1, r2, right, l2, m2, h2);
    o[x] = V::Out(Median9(l0, m0, h0, l1, m1, h1, l2, m2, h2));
}

// The same for the rows filtered from r0, r1, r2 (into o0) and from r1,
// r2, r3 (into o1).
template <typename V>
__attribute__((always_inline)) inline void Median3PairAt(const uint16_t* r0, const uint16_t* r1, const uint16_t* r2,
                                                         const uint16_t* r3, uint16_t* o0, uint16_t* o1, int32_t x,
                                                         int32_t left, int32_t right)
{
    typename V::T lA0, mA0, hA0, lB0, mB0, hB0, lA1, mA1, hA1, lB1, mB1, hB1, lA2, mA2, hA2, lB2, mB2, hB2;
    Column4<V>(r0, r1, r2, r3, left, lA0, mA0, hA0, lB0, mB0, hB0);
    Column4<V>(r0, r1, r2, r3, x, lA1, mA1, hA1, lB1, mB1, hB1);
    Column4<V>(r0, r1, r2, r3, right, lA2, mA2, hA2, lB2, mB2, hB2);
    o0[x] = V::Out(Median9(lA0, mA0, hA0, lA1, mA1, hA1, lA2, mA2, hA2));
    o1[x] = V::Out(Median9(lB0, mB0, hB0, lB1, mB1, hB1, lB2, mB2, hB2));
}

// One row in one pass (the pixels inside the plane's sides in vectors).
template <typename V>
__attribute__((always_inline)) inline void Median3Row(const uint16_t* r0, const uint16_t* r1, const uint16_t* r2,
                                                      uint16_t* o, int32_t width)
{
    Median3At<V>(r0, r1, r2, o, 0, 0, width > 1 ? 1 : 0);
#pragma omp simd
    for (int32_t x = 1; x < width - 1; ++x)
        Median3At<V>(r0, r1, r2, o, x, x - 1, x + 1);
    if (width > 1)
        Median3At<V>(r0, r1, r2, o, width - 1, width - 2, width - 1);
}

// Two rows in one pass.
template <typename V>
__attribute__((always_inline)) inline void Median3Pair(const uint16_t* r0, const uint16_t* r1, const uint16_t* r2,
                                                       const uint16_t* r3, uint16_t* o0, uint16_t* o1, int32_t width)
{
    Median3PairAt<V>(r0, r1, r2, r3, o0, o1, 0, 0, width > 1 ? 1 : 0);
#pragma omp simd
    for (int32_t x = 1; x < width - 1; ++x)
        Median3PairAt<V>(r0, r1, r2, r3, o0, o1, x, x - 1, x + 1);
    if (width > 1)
        Median3PairAt<V>(r0, r1, r2, r3, o0, o1, width - 1, width - 2, width - 1);
}

// Two rows a block of columns at a time: the block's column sorts (and
// those of the columns beside it) into the stack, then the medians.
template <typename V>
__attribute__((always_inline)) inline void Median3PairStored(const uint16_t* r0, const uint16_t* r1,
                                                             const uint16_t* r2, const uint16_t* r3, uint16_t* o0,
                                                             uint16_t* o1, int32_t width)
{
    using T = typename V::T;
    constexpr int32_t kBlock = 512;
    // Column x0 - 1 + i of the block at x0 in [i]: lo, mid, hi of the
    // first row, then of the second.
    alignas(64) T s[6][kBlock + 2];
    for (int32_t x0 = 0; x0 < width; x0 += kBlock) {
        const int32_t n = std::min(kBlock, width - x0);
        const int32_t from = x0 > 0 ? x0 - 1 : 0, to = std::min(width, x0 + n + 1);
        const int32_t at = x0 > 0 ? 0 : 1;
#pragma omp simd
        for (int32_t x = from; x < to; ++x) {
            const int32_t i = x - from + at;
            Column4<V>(r0, r1, r2, r3, x, s[0][i], s[1][i], s[2][i], s[3][i], s[4][i], s[5][i]);
        }
        // The plane's sides replicated.
        if (x0 == 0)
            for (int32_t k = 0; k < 6; ++k)
                s[k][0] = s[k][1];
        if (x0 + n == width)
            for (int32_t k = 0; k < 6; ++k)
                s[k][n + 1] = s[k][n];
        uint16_t* p0 = o0 + x0;
        uint16_t* p1 = o1 + x0;
#pragma omp simd
        for (int32_t i = 0; i < n; ++i) {
            p0[i] = V::Out(Median9(s[0][i], s[1][i], s[2][i], s[0][i + 1], s[1][i + 1], s[2][i + 1], s[0][i + 2],
                                   s[1][i + 2], s[2][i + 2]));
            p1[i] = V::Out(Median9(s[3][i], s[4][i], s[5][i], s[3][i + 1], s[4][i + 1], s[5][i + 1], s[3][i + 2],
                                   s[4][i + 2], s[5][i + 2]));
        }
    }
}

// Rows firstRow .. firstRow + rows - 1 of the filtered plane (height rows)
// into out, two at a time while two are left; the pairs' columns sorted
// into the stack first (kStored) or in one pass.
template <typename V, bool kStored>
__attribute__((always_inline)) inline void Median3Rows(const uint16_t* in, int32_t width, int32_t height,
                                                       int32_t firstRow, int32_t rows, uint16_t* out)
{
    const auto row = [&](int32_t y) { return in + static_cast<int64_t>(Clamp(y, height)) * width; };
    int32_t k = 0;
    for (; k + 1 < rows; k += 2) {
        const int32_t y = firstRow + k;
        uint16_t* o0 = out + static_cast<int64_t>(k) * width;
        if (kStored)
            Median3PairStored<V>(row(y - 1), row(y), row(y + 1), row(y + 2), o0, o0 + width, width);
        else
            Median3Pair<V>(row(y - 1), row(y), row(y + 1), row(y + 2), o0, o0 + width, width);
    }
    if (k < rows) {
        const int32_t y = firstRow + k;
        Median3Row<V>(row(y - 1), row(y), row(y + 1), out + static_cast<int64_t>(k) * width, width);
    }
}

void Median3RowsPlain(const uint16_t* in, int32_t width, int32_t height, int32_t firstRow, int32_t rows,
                      uint16_t* out)
{
    Median3Rows<SignedValues, true>(in, width, height, firstRow, rows, out);
}

#if defined(__x86_64__)
__attribute__((target("avx2"))) void Median3RowsAvx2(const uint16_t* in, int32_t width, int32_t height,
                                                     int32_t firstRow, int32_t rows, uint16_t* out)
{
    Median3Rows<PlainValues, false>(in, width, height, firstRow, rows, out);
}

__attribute__((target("avx2,avx512f,avx512bw,prefer-vector-width=512"))) void
Median3RowsAvx512(const uint16_t* in, int32_t width, int32_t height, int32_t firstRow, int32_t rows, uint16_t* out)
{
    Median3Rows<PlainValues, false>(in, width, height, firstRow, rows, out);
}
#endif

std::atomic<MedianKernel> kernelLimit{MedianKernel::Widest};

using Median3RowsFn = void (*)(const uint16_t*, int32_t, int32_t, int32_t, int32_t, uint16_t*);

Median3RowsFn Median3RowsKernel()
{
    const MedianKernel limit = kernelLimit.load(std::memory_order_relaxed);
#if defined(__x86_64__)
    if (limit >= MedianKernel::Avx512 && MedianKernelAvailable(MedianKernel::Avx512))
        return Median3RowsAvx512;
    if (limit >= MedianKernel::Avx2 && MedianKernelAvailable(MedianKernel::Avx2))
        return Median3RowsAvx2;
#endif
    (void)limit;
    return Median3RowsPlain;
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
        Median3RowsKernel()(in, width, height, firstRow, rows, out);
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

bool MedianKernelAvailable(MedianKernel kernel)
{
#if defined(__x86_64__)
    static const bool avx2 = __builtin_cpu_supports("avx2") != 0;
    static const bool avx512 = avx2 && __builtin_cpu_supports("avx512bw") != 0;
    switch (kernel) {
    case MedianKernel::Plain: return true;
    case MedianKernel::Avx2: return avx2;
    case MedianKernel::Avx512: return avx512;
    }
    return false;
#else
    return kernel == MedianKernel::Plain;
#endif
}

void LimitMedianKernel(MedianKernel widest)
{
    kernelLimit.store(widest, std::memory_order_relaxed);
}

double MedianOfValues(double* v, size_t n)
{
    std::sort(v, v + n);
    return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}
