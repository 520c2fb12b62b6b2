// The sky of a cell of star detection's mesh from counts of its 16-bit
// values: every second row of a band, or the differences of each value and
// the one a fixed offset on, counted into 65536-entry tables, and the
// quantiles of the counts.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "image/ColourPlaneIter.h"

// The values below which the shares (ascending) of the n values counted
// in histogram lie, each value spread over its 16-bit step (none lies below
// lowest): one walk up the histogram, kWalkFar values at a time, then
// kWalkNear, while all of them lie below the share (a bright star's core or
// a cold pixel can leave a long way up), then value by value.
constexpr int32_t kWalkFar = 64;
constexpr int32_t kWalkNear = 8;

// Walks v up by whole runs of Run values that all lie below target.
template <int32_t Run>
inline void WalkRuns(const uint32_t* histogram, double target, uint64_t& below, int32_t& v)
{
    while (v <= 65535 - Run) {
        uint64_t sum = 0;
#pragma omp simd reduction(+ : sum)
        for (int32_t i = 0; i < Run; ++i)
            sum += histogram[v + i];
        if (!(static_cast<double>(below + sum) < target))
            return;
        below += sum;
        v += Run;
    }
}

template <size_t N>
void HistogramQuantiles(const uint32_t* histogram, uint64_t n, int32_t lowest, const double (&shares)[N],
                        double (&out)[N])
{
    uint64_t below = 0;
    int32_t v = std::clamp(lowest, 0, 65535);
    for (size_t q = 0; q < N; ++q) {
        const double target = shares[q] * static_cast<double>(n);
        WalkRuns<kWalkFar>(histogram, target, below, v);
        WalkRuns<kWalkNear>(histogram, target, below, v);
        while (v < 65535 && static_cast<double>(below + histogram[v]) < target)
            below += histogram[v++];
        out[q] = histogram[v] ? v - 0.5 + (target - static_cast<double>(below)) / static_cast<double>(histogram[v]) : v;
    }
}

// The quartiles of a Gaussian lie 0.6745 standard deviations from its
// median.
constexpr double kQuartileSpread = 2.0 * 0.6745;

// A thread's tables for the sky of the cells: the counts of 65536 values
// (zeros between cells), a second table beside them, and a cell's entries.
struct CellTables {
    std::vector<uint32_t> counts, second;
    std::vector<uint16_t> entries;

    void Ready()
    {
        if (counts.size() != 65536) {
            counts.assign(65536, 0);
            second.assign(65536, 0);
        }
    }
};

// The m entries from a (with b, the differences a - b offset by 32768 and
// held within 0 .. 65535; else the values themselves) into out, and their
// lowest and highest as signed values (entry - 32768), which the vector
// units compare. As signed values a difference is the saturated difference
// of the two values less 32768 each.
inline void CellEntries(const uint16_t* a, const uint16_t* b, int32_t m, uint16_t* out, int16_t& lo, int16_t& hi)
{
    int32_t i = 0;
#if defined(__SSE2__)
    const __m128i bias = _mm_set1_epi16(static_cast<int16_t>(0x8000));
    __m128i low = _mm_set1_epi16(lo), high = _mm_set1_epi16(hi);
    for (; i + 8 <= m; i += 8) {
        __m128i v = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i)), bias);
        if (b)
            v = _mm_subs_epi16(v, _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i)), bias));
        low = _mm_min_epi16(low, v);
        high = _mm_max_epi16(high, v);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_xor_si128(v, bias));
    }
    int16_t lanes[16];
    _mm_storeu_si128(reinterpret_cast<__m128i*>(lanes), low);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(lanes + 8), high);
    for (int k = 0; k < 8; ++k) {
        lo = std::min(lo, lanes[k]);
        hi = std::max(hi, lanes[8 + k]);
    }
#endif
    for (; i < m; ++i) {
        const int32_t d = b ? std::clamp(int32_t(a[i]) - int32_t(b[i]), -32768, 32767) : int32_t(a[i]) - 32768;
        lo = std::min(lo, static_cast<int16_t>(d));
        hi = std::max(hi, static_cast<int16_t>(d));
        out[i] = static_cast<uint16_t>(d + 32768);
    }
}

// Adds second[lowest .. highest] to counts and empties it.
inline void JoinCounts(uint32_t* counts, uint32_t* second, int32_t lowest, int32_t highest)
{
    int32_t v = lowest;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    for (; v + 4 <= highest + 1; v += 4) {
        __m128i* c = reinterpret_cast<__m128i*>(counts + v);
        __m128i* t = reinterpret_cast<__m128i*>(second + v);
        _mm_storeu_si128(c, _mm_add_epi32(_mm_loadu_si128(c), _mm_loadu_si128(t)));
        _mm_storeu_si128(t, zero);
    }
#endif
    for (; v <= highest; ++v) {
        counts[v] += second[v];
        second[v] = 0;
    }
}

// Counts the values in columns [x0, x1) of every second row of [0, rows)
// at stride width (half the rows tell the sky as well) into the tables'
// counts, or with an offset (dx, dy) > 0 the differences of each value and
// the one that far on (offset by 32768, dy even); hands use the number of
// entries and the lowest, and takes them out again (65536 zeros, left so).
// The entries are gathered first with their lowest and highest: when the
// span between those two is at most four times the entries, neighbouring
// entries are counted into the two tables in turn (so that a run of equal
// values does not wait on its own last count), which the span then joins
// four at a time, else into one. The counts go out again as the span when
// it is at most eight times the entries, else entry by entry (a cell whose
// values reach from the sky to a bright star's core).
template <class Use>
void CountCell(const uint16_t* values, int32_t width, int32_t rows, int32_t x0, int32_t x1, int32_t dx, int32_t dy,
               CellTables& tables, Use&& use)
{
    const int64_t offset = static_cast<int64_t>(dy) * width + dx;
    const int32_t end = x1 - dx, last = rows - dy;
    const int32_t m = std::max(end - x0, 0);
    const size_t n = last > 0 ? static_cast<size_t>((last + 1) / 2) * static_cast<size_t>(m) : 0;
    if (tables.entries.size() < n)
        tables.entries.resize(n);
    uint16_t* e = tables.entries.data();
    int16_t lo = 32767, hi = -32768;
    for (int32_t y = 0, k = 0; y < last; y += 2, ++k) {
        const uint16_t* a = values + static_cast<int64_t>(y) * width + x0;
        CellEntries(a, offset ? a + offset : nullptr, m, e + static_cast<size_t>(k) * static_cast<size_t>(m), lo, hi);
    }
    uint32_t* counts = tables.counts.data();
    const int32_t lowest = lo + 32768, highest = hi + 32768;
    const uint64_t span = n > 0 ? static_cast<uint64_t>(highest - lowest) : 0;
    const bool narrow = n > 0 && span <= 8 * static_cast<uint64_t>(n);
    if (n > 0 && span <= 4 * static_cast<uint64_t>(n)) {
        uint32_t* second = tables.second.data();
        CountInTurn(e, n, counts, second);
        JoinCounts(counts, second, lowest, highest);
    } else {
        for (size_t i = 0; i < n; ++i)
            ++counts[e[i]];
    }
    use(static_cast<uint64_t>(n), static_cast<uint16_t>(n ? lowest : 65535));
    if (n == 0)
        return;
    if (narrow) {
        std::fill(counts + lowest, counts + highest + 1, 0u);
        return;
    }
    for (size_t i = 0; i < n; ++i)
        counts[e[i]] = 0;
}

// The differences of a cell's values and those (dx, dy) on, far enough
// apart to be independent after the median: their spread about their own
// median (from their quartiles) is sqrt(2) times the noise, which a sky
// that rises across the cell does not widen (where the spread of the values themselves would
// hold the rise); their median is the rise over that offset. The noise and
// the rise per pixel.
struct CellSlope {
    double noise = 0.0, rise = 0.0;
};

inline CellSlope CellDifferences(const uint16_t* values, int32_t width, int32_t rows, int32_t x0, int32_t x1, int32_t dx,
                          int32_t dy, CellTables& tables)
{
    CellSlope out;
    CountCell(values, width, rows, x0, x1, dx, dy, tables, [&](uint64_t n, uint16_t lowest) {
        if (n) {
            double q[3];
            HistogramQuantiles(tables.counts.data(), n, lowest, {0.25, 0.5, 0.75}, q);
            out.noise = (q[2] - q[0]) / kQuartileSpread / std::sqrt(2.0);
            out.rise = (32768.0 - q[1]) / (dx + dy);
        }
    });
    return out;
}

// The sky of a cell's values: their median and spread (from their
// quartiles), their lower quartile and the value below which a tenth of
// them lie.
struct CellValues {
    SkyEstimate sky;
    double lowerQuartile = 0.0, lowerTenth = 0.0;
};

inline CellValues CellSky(const uint16_t* values, int32_t width, int32_t rows, int32_t x0, int32_t x1, CellTables& tables)
{
    CellValues out;
    CountCell(values, width, rows, x0, x1, 0, 0, tables, [&](uint64_t n, uint16_t lowest) {
        if (n) {
            double q[4];
            HistogramQuantiles(tables.counts.data(), n, lowest, {0.1, 0.25, 0.5, 0.75}, q);
            out.sky.level = q[2];
            out.sky.noise = (q[3] - q[1]) / kQuartileSpread;
            out.lowerQuartile = q[1];
            out.lowerTenth = q[0];
        }
    });
    return out;
}
