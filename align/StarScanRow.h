// The candidate scan of star detection: the local maxima of a row of the
// searched plane above the threshold of their column, a block of columns
// at a time against a bound below the thresholds.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// A maximum of the search: its column, row and value.
struct StarCandidate {
    int32_t column;
    int32_t row;
    uint16_t value;
};

// The maxima of one row above the threshold of their column: no neighbour
// larger, and no equal neighbour earlier in row-major order (a plateau
// counts once, at its first pixel). The row's thresholds are bounded from
// below in runs of kScanRun columns from margin (MeshRows); bound[x] holds
// a value below which no threshold of column x's run lies, over(x, v)
// whether v passes the threshold of column x. Most of a row is sky below
// its bounds: kScanBlock columns at a time are passed over whole, and a
// value's own threshold is asked only of a maximum.
constexpr int32_t kScanRun = 16;
constexpr int32_t kScanBlock = 32;

// Bit i set when value i of the kScanBlock from here lies above its bound.
inline uint32_t AboveBound(const uint16_t* here, const uint16_t* bound)
{
#if defined(__SSE2__)
    // A saturated difference is 0 where a value is not above its bound;
    // the tests of 16 values packed to bytes give 16 bits.
    const __m128i zero = _mm_setzero_si128();
    uint32_t notAbove = 0;
    for (int32_t i = 0; i < kScanBlock; i += 16) {
        const __m128i lo = _mm_subs_epu16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(here + i)),
                                          _mm_loadu_si128(reinterpret_cast<const __m128i*>(bound + i)));
        const __m128i hi = _mm_subs_epu16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(here + i + 8)),
                                          _mm_loadu_si128(reinterpret_cast<const __m128i*>(bound + i + 8)));
        const __m128i flat = _mm_packs_epi16(_mm_cmpeq_epi16(lo, zero), _mm_cmpeq_epi16(hi, zero));
        notAbove |= static_cast<uint32_t>(_mm_movemask_epi8(flat)) << i;
    }
    return ~notAbove;
#else
    uint32_t above = 0;
    for (int32_t i = 0; i < kScanBlock; ++i)
        above |= static_cast<uint32_t>(here[i] > bound[i]) << i;
    return above;
#endif
}

template <class Over>
void ScanRow(const uint16_t* above, const uint16_t* here, const uint16_t* below, int32_t width, int32_t row,
             int32_t margin, const uint16_t* bound, Over&& over, std::vector<StarCandidate>& out)
{
    static_assert(kScanBlock == 32, "a block's tests fill a 32-bit mask");
    const int32_t end = width - margin;
    // A value above its bound that is a maximum.
    auto look = [&](int32_t x) {
        const uint16_t v = here[x];
        if (above[x - 1] >= v || above[x] >= v || above[x + 1] >= v || here[x - 1] >= v || here[x + 1] > v ||
            below[x - 1] > v || below[x] > v || below[x + 1] > v || !over(x, v))
            return;
        out.push_back({x, row, v});
    };
    int32_t x = margin;
    for (; x + kScanBlock <= end; x += kScanBlock)
        for (uint32_t hits = AboveBound(here + x, bound + x); hits != 0; hits &= hits - 1)
            look(x + __builtin_ctz(hits));
    for (; x < end; ++x)
        if (here[x] > bound[x])
            look(x);
}

// The first column x with x > v (x <= v for all before it), and the first
// with x >= v, for a finite v: whole numbers compare with v as with its
// floor and its ceiling. Clamped to the int range around v's.
inline int32_t FirstAbove(double v)
{
    return static_cast<int32_t>(std::clamp(std::floor(v) + 1.0, -2147483648.0, 2147483647.0));
}

inline int32_t FirstAtLeast(double v)
{
    return static_cast<int32_t>(std::clamp(std::ceil(v), -2147483648.0, 2147483647.0));
}

// A threshold as the 16-bit value a value must pass (its floor: a
// conversion truncates, which for values above 0 is the same, without a
// library call).
inline uint16_t Value16(double t)
{
    return !(t > 0.0) ? 0 : t >= 65535.0 ? 65535 : static_cast<uint16_t>(t);
}
