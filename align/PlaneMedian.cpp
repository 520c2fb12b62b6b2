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

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

inline int32_t Clamp(int32_t i, int32_t n)
{
    return i < 0 ? 0 : (i >= n ? n - 1 : i);
}

// The 3 x 3 median from sorted columns: with each column's three values
// ordered (lo <= mid <= hi), the median of the nine is the median of
// max(lo), med(mid) and min(hi) over the three columns. Everything is
// minima and maxima, which the vector units take in one step each, for a
// whole vector of pixels: their columns x - 1, x and x + 1 are sorted
// straight from the input rows (loaded one value to the left and to the
// right), in one pass with no stores between. Rows come two at a time
// where the caller asks for two or more: the windows of rows y and y + 1
// share the input rows y and y + 1, whose columns are ordered once for
// both.
//
// A kernel is a set of vector operations on N values; the few pixels left
// over at a row's end go to the next narrower set, the plane's first and
// last column to single values (their outer column replicated).

// The vector types pass between the helpers below by value; every helper
// is inlined into its kernel (flatten), so no call between them is left
// whose convention could differ between processors. (To the file's end:
// the templates are instantiated there.)
#pragma GCC diagnostic ignored "-Wpsabi"

// Single values: the plane's sides, the ends of rows, and the whole row
// where the vector units are not known (the compiler vectorises it).
struct OneValue {
    using R = uint16_t;
    static constexpr int32_t N = 1;
    static R Load(const uint16_t* p) { return *p; }
    static void Store(uint16_t* p, R v) { *p = v; }
    static R Min(R a, R b) { return a < b ? a : b; }
    static R Max(R a, R b) { return a < b ? b : a; }
};

template <typename V>
inline typename V::R Med3(typename V::R a, typename V::R b, typename V::R c)
{
    return V::Max(V::Min(a, b), V::Min(V::Max(a, b), c));
}

// The median of the window whose three sorted columns are given.
template <typename V>
inline typename V::R Median9(typename V::R lo0, typename V::R mid0, typename V::R hi0, typename V::R lo1,
                             typename V::R mid1, typename V::R hi1, typename V::R lo2, typename V::R mid2,
                             typename V::R hi2)
{
    const typename V::R maxLo = V::Max(V::Max(lo0, lo1), lo2);
    const typename V::R minHi = V::Min(V::Min(hi0, hi1), hi2);
    return Med3<V>(maxLo, Med3<V>(mid0, mid1, mid2), minHi);
}

// The column l, h, a sorted, l <= h already (two compare-exchanges).
template <typename V>
inline void Merge3(typename V::R l, typename V::R h, typename V::R a, typename V::R& lo, typename V::R& mid,
                   typename V::R& hi)
{
    const typename V::R t = V::Min(h, a);
    hi = V::Max(h, a);
    mid = V::Max(l, t);
    lo = V::Min(l, t);
}

// Column x of the rows r0, r1, r2 sorted.
template <typename V>
inline void Column3(const uint16_t* r0, const uint16_t* r1, const uint16_t* r2, int32_t x, typename V::R& lo,
                    typename V::R& mid, typename V::R& hi)
{
    const typename V::R b = V::Load(r1 + x), c = V::Load(r2 + x);
    Merge3<V>(V::Min(b, c), V::Max(b, c), V::Load(r0 + x), lo, mid, hi);
}

// Column x of the rows r0, r1, r2 (A) and of r1, r2, r3 (B) sorted, the
// two rows they share ordered once.
template <typename V>
inline void Column4(const uint16_t* r0, const uint16_t* r1, const uint16_t* r2, const uint16_t* r3, int32_t x,
                    typename V::R& loA, typename V::R& midA, typename V::R& hiA, typename V::R& loB,
                    typename V::R& midB, typename V::R& hiB)
{
    const typename V::R b = V::Load(r1 + x), c = V::Load(r2 + x);
    const typename V::R l = V::Min(b, c), h = V::Max(b, c);
    Merge3<V>(l, h, V::Load(r0 + x), loA, midA, hiA);
    Merge3<V>(l, h, V::Load(r3 + x), loB, midB, hiB);
}

// Pixels x .. x + N - 1 of the row filtered from the input rows r0, r1, r2,
// their left and right neighbours' columns at left and right (x - 1 and
// x + 1 inside the plane).
template <typename V>
inline void RowAt(const uint16_t* r0, const uint16_t* r1, const uint16_t* r2, uint16_t* o, int32_t x, int32_t left,
                  int32_t right)
{
    typename V::R l0, m0, h0, l1, m1, h1, l2, m2, h2;
    Column3<V>(r0, r1, r2, left, l0, m0, h0);
    Column3<V>(r0, r1, r2, x, l1, m1, h1);
    Column3<V>(r0, r1, r2, right, l2, m2, h2);
    V::Store(o + x, Median9<V>(l0, m0, h0, l1, m1, h1, l2, m2, h2));
}

// The same for the rows filtered from r0, r1, r2 (into o0) and from r1,
// r2, r3 (into o1).
template <typename V>
inline void PairAt(const uint16_t* r0, const uint16_t* r1, const uint16_t* r2, const uint16_t* r3, uint16_t* o0,
                   uint16_t* o1, int32_t x, int32_t left, int32_t right)
{
    typename V::R lA0, mA0, hA0, lB0, mB0, hB0, lA1, mA1, hA1, lB1, mB1, hB1, lA2, mA2, hA2, lB2, mB2, hB2;
    Column4<V>(r0, r1, r2, r3, left, lA0, mA0, hA0, lB0, mB0, hB0);
    Column4<V>(r0, r1, r2, r3, x, lA1, mA1, hA1, lB1, mB1, hB1);
    Column4<V>(r0, r1, r2, r3, right, lA2, mA2, hA2, lB2, mB2, hB2);
    V::Store(o0 + x, Median9<V>(lA0, mA0, hA0, lA1, mA1, hA1, lA2, mA2, hA2));
    V::Store(o1 + x, Median9<V>(lB0, mB0, hB0, lB1, mB1, hB1, lB2, mB2, hB2));
}

// The pixels x0 .. x1 - 1, all inside the plane's sides, in vectors of V
// while a whole one fits (the last one overlapping the one before it,
// which gives the same values again), else in the narrower kernel W. It
// asks the memory early for the same columns of next0 and next1, the two
// input rows the next rows will add (those of the next pair, or for a
// single row those of the row two down, as detection asks for its sky
// rows): the plane is far larger than the caches, and the rows' reads, not
// the minima, are most of the time.
template <typename V, typename W, bool kPair>
inline void Inside(const uint16_t* r0, const uint16_t* r1, const uint16_t* r2, const uint16_t* r3, uint16_t* o0,
                   uint16_t* o1, int32_t x0, int32_t x1, const uint16_t* next0, const uint16_t* next1)
{
    if constexpr (V::N == 1) {
#pragma omp simd
        for (int32_t x = x0; x < x1; ++x) {
            if constexpr (kPair)
                PairAt<V>(r0, r1, r2, r3, o0, o1, x, x - 1, x + 1);
            else
                RowAt<V>(r0, r1, r2, o0, x, x - 1, x + 1);
        }
    } else if (x1 - x0 < V::N) {
        Inside<W, OneValue, kPair>(r0, r1, r2, r3, o0, o1, x0, x1, next0, next1);
    } else {
        for (int32_t x = x0;; x += V::N) {
            if (x > x1 - V::N)
                x = x1 - V::N;
            __builtin_prefetch(next0 + x);
            __builtin_prefetch(next1 + x);
            if constexpr (kPair)
                PairAt<V>(r0, r1, r2, r3, o0, o1, x, x - 1, x + 1);
            else
                RowAt<V>(r0, r1, r2, o0, x, x - 1, x + 1);
            if (x == x1 - V::N)
                break;
        }
    }
}

// One row (kPair false: from r0, r1, r2 into o0) or two.
template <typename V, typename W, bool kPair>
inline void Filter3(const uint16_t* r0, const uint16_t* r1, const uint16_t* r2, const uint16_t* r3, uint16_t* o0,
                    uint16_t* o1, int32_t width, const uint16_t* next0, const uint16_t* next1)
{
    // The plane's sides: the edge column stands in for the one beyond.
    const auto side = [&](int32_t x) {
        const int32_t left = x > 0 ? x - 1 : 0, right = x + 1 < width ? x + 1 : x;
        if constexpr (kPair)
            PairAt<OneValue>(r0, r1, r2, r3, o0, o1, x, left, right);
        else
            RowAt<OneValue>(r0, r1, r2, o0, x, left, right);
    };
    side(0);
    if (width > 1)
        side(width - 1);
    Inside<V, W, kPair>(r0, r1, r2, r3, o0, o1, 1, width - 1, next0, next1);
}

// Rows firstRow .. firstRow + rows - 1 of the filtered plane (height rows)
// into out, two at a time while two are left.
template <typename V, typename W>
inline void Median3Rows(const uint16_t* in, int32_t width, int32_t height, int32_t firstRow, int32_t rows,
                        uint16_t* out)
{
    const auto row = [&](int32_t y) { return in + static_cast<int64_t>(Clamp(y, height)) * width; };
    int32_t k = 0;
    for (; k + 1 < rows; k += 2) {
        const int32_t y = firstRow + k;
        uint16_t* o0 = out + static_cast<int64_t>(k) * width;
        Filter3<V, W, true>(row(y - 1), row(y), row(y + 1), row(y + 2), o0, o0 + width, width, row(y + 3),
                            row(y + 4));
    }
    if (k < rows) {
        const int32_t y = firstRow + k;
        uint16_t* o0 = out + static_cast<int64_t>(k) * width;
        Filter3<V, W, false>(row(y - 1), row(y), row(y + 1), nullptr, o0, nullptr, width, row(y + 2), row(y + 3));
    }
}

#if defined(__x86_64__)
// The vectors every x86-64 processor has: their only 16-bit minimum and
// maximum are signed, so the values are compared less 32768 (ordered
// alike).
struct Sse2Signed {
    using R = __m128i;
    static constexpr int32_t N = 8;
    static R Load(const uint16_t* p)
    {
        return _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), _mm_set1_epi16(-32768));
    }
    static void Store(uint16_t* p, R v)
    {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm_xor_si128(v, _mm_set1_epi16(-32768)));
    }
    static R Min(R a, R b) { return _mm_min_epi16(a, b); }
    static R Max(R a, R b) { return _mm_max_epi16(a, b); }
};

// 16 values as they are (AVX2), and 8 for the ends of its rows.
struct Sse41 {
    using R = __m128i;
    static constexpr int32_t N = 8;
    __attribute__((target("sse4.1"))) static R Load(const uint16_t* p)
    {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    }
    __attribute__((target("sse4.1"))) static void Store(uint16_t* p, R v)
    {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
    }
    __attribute__((target("sse4.1"))) static R Min(R a, R b) { return _mm_min_epu16(a, b); }
    __attribute__((target("sse4.1"))) static R Max(R a, R b) { return _mm_max_epu16(a, b); }
};

struct Avx2 {
    using R = __m256i;
    static constexpr int32_t N = 16;
    __attribute__((target("avx2"))) static R Load(const uint16_t* p)
    {
        return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    }
    __attribute__((target("avx2"))) static void Store(uint16_t* p, R v)
    {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
    }
    __attribute__((target("avx2"))) static R Min(R a, R b) { return _mm256_min_epu16(a, b); }
    __attribute__((target("avx2"))) static R Max(R a, R b) { return _mm256_max_epu16(a, b); }
};

// 32 values (AVX-512BW), and 16 for the ends of its rows.
struct Avx512 {
    using R = __m512i;
    static constexpr int32_t N = 32;
    __attribute__((target("avx512f,avx512bw"))) static R Load(const uint16_t* p)
    {
        return _mm512_loadu_si512(p);
    }
    __attribute__((target("avx512f,avx512bw"))) static void Store(uint16_t* p, R v)
    {
        _mm512_storeu_si512(p, v);
    }
    __attribute__((target("avx512f,avx512bw"))) static R Min(R a, R b)
    {
        return _mm512_min_epu16(a, b);
    }
    __attribute__((target("avx512f,avx512bw"))) static R Max(R a, R b)
    {
        return _mm512_max_epu16(a, b);
    }
};

__attribute__((flatten)) void Median3RowsPlain(const uint16_t* in, int32_t width, int32_t height,
                                               int32_t firstRow, int32_t rows, uint16_t* out)
{
    Median3Rows<Sse2Signed, OneValue>(in, width, height, firstRow, rows, out);
}

__attribute__((target("avx2"), flatten)) void Median3RowsAvx2(const uint16_t* in, int32_t width, int32_t height,
                                                     int32_t firstRow, int32_t rows, uint16_t* out)
{
    Median3Rows<Avx2, Sse41>(in, width, height, firstRow, rows, out);
}

__attribute__((target("avx2,avx512f,avx512bw"), flatten)) void Median3RowsAvx512(const uint16_t* in, int32_t width,
                                                                        int32_t height, int32_t firstRow,
                                                                        int32_t rows, uint16_t* out)
{
    Median3Rows<Avx512, Avx2>(in, width, height, firstRow, rows, out);
}
#else
__attribute__((flatten)) void Median3RowsPlain(const uint16_t* in, int32_t width, int32_t height,
                                               int32_t firstRow, int32_t rows, uint16_t* out)
{
    Median3Rows<OneValue, OneValue>(in, width, height, firstRow, rows, out);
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
