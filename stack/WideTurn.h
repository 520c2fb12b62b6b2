// What the eight lanes of the wide runs of turned frames (AVX2 and AVX-512)
// share: their 32-bit integer operations, the reading of the four
// neighbours of eight positions (as runs of samples where they lie so, else
// gathered), and the 8 x 8 turn they store blocks with. The lane sets add
// their positions, their split and their bilinear value
// (FrameResamplerWide.cpp, FrameResamplerWide512.cpp).
#pragma once

#include <immintrin.h>

#include <algorithm>
#include <cstdint>

#include "stack/FrameResamplerWide.h"

// Column m's lane r to row r's lane m, row r stored at out + r stride.
__attribute__((target("avx2"), always_inline)) inline void StoreTurned8x8(const __m256i c[8], int32_t* out,
                                                                          uint32_t stride)
{
    const __m256i a0 = _mm256_unpacklo_epi32(c[0], c[1]), a1 = _mm256_unpackhi_epi32(c[0], c[1]);
    const __m256i a2 = _mm256_unpacklo_epi32(c[2], c[3]), a3 = _mm256_unpackhi_epi32(c[2], c[3]);
    const __m256i a4 = _mm256_unpacklo_epi32(c[4], c[5]), a5 = _mm256_unpackhi_epi32(c[4], c[5]);
    const __m256i a6 = _mm256_unpacklo_epi32(c[6], c[7]), a7 = _mm256_unpackhi_epi32(c[6], c[7]);
    const __m256i b0 = _mm256_unpacklo_epi64(a0, a2), b1 = _mm256_unpackhi_epi64(a0, a2);
    const __m256i b2 = _mm256_unpacklo_epi64(a1, a3), b3 = _mm256_unpackhi_epi64(a1, a3);
    const __m256i b4 = _mm256_unpacklo_epi64(a4, a6), b5 = _mm256_unpackhi_epi64(a4, a6);
    const __m256i b6 = _mm256_unpacklo_epi64(a5, a7), b7 = _mm256_unpackhi_epi64(a5, a7);
    const __m256i rows[8] = {_mm256_permute2x128_si256(b0, b4, 0x20), _mm256_permute2x128_si256(b1, b5, 0x20),
                             _mm256_permute2x128_si256(b2, b6, 0x20), _mm256_permute2x128_si256(b3, b7, 0x20),
                             _mm256_permute2x128_si256(b0, b4, 0x31), _mm256_permute2x128_si256(b1, b5, 0x31),
                             _mm256_permute2x128_si256(b2, b6, 0x31), _mm256_permute2x128_si256(b3, b7, 0x31)};
    for (uint32_t r = 0; r < 8; ++r)
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + r * stride), rows[r]);
}

#define ORV_WIDE_AVX2 __attribute__((target("avx2")))

namespace turned_sampling {

// The integer lanes of both wide sets: eight 32-bit lanes.
struct EightInts {
    using I = __m256i;
    static constexpr uint32_t N = 8;
    ORV_WIDE_AVX2 static void Store(int32_t* out, I v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), v); }
    ORV_WIDE_AVX2 static void StoreTurned(const I c[8], int32_t* out, uint32_t stride)
    {
        StoreTurned8x8(c, out, stride);
    }
    ORV_WIDE_AVX2 static I Words(const uint8_t* p)
    {
        return _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
    }
    ORV_WIDE_AVX2 static int32_t First(I v) { return _mm256_cvtsi256_si32(v); }
    ORV_WIDE_AVX2 static int32_t Last(I v) { return _mm256_extract_epi32(v, 7); }
    // Whether every lane holds the first lane's value plus the lane.
    ORV_WIDE_AVX2 static bool Consecutive(I v)
    {
        const I want = _mm256_add_epi32(_mm256_permutevar8x32_epi32(v, _mm256_setzero_si256()),
                                        _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
        return _mm256_movemask_epi8(_mm256_cmpeq_epi32(v, want)) == -1;
    }
    ORV_WIDE_AVX2 static I Less(I v, int32_t c) { return _mm256_sub_epi32(v, _mm256_set1_epi32(c)); }
    // Whether every lane holds 0 or 1.
    ORV_WIDE_AVX2 static bool ZeroOrOne(I v)
    {
        return _mm256_testz_si256(v, _mm256_set1_epi32(~1)) != 0;
    }
    ORV_WIDE_AVX2 static I IsOne(I v) { return _mm256_cmpeq_epi32(v, _mm256_set1_epi32(1)); }
    ORV_WIDE_AVX2 static bool None(I mask) { return _mm256_testz_si256(mask, mask) != 0; }
    ORV_WIDE_AVX2 static I Blend(I mask, I a, I b) { return _mm256_blendv_epi8(a, b, mask); }
    ORV_WIDE_AVX2 static I Offsets(I i, I j, int32_t sx, int32_t sy)
    {
        return _mm256_add_epi32(_mm256_mullo_epi32(i, _mm256_set1_epi32(sx)),
                                _mm256_mullo_epi32(j, _mm256_set1_epi32(sy)));
    }
    ORV_WIDE_AVX2 static I Gather(const uint8_t* base, I offset)
    {
        return _mm256_i32gather_epi32(reinterpret_cast<const int*>(base), offset, 1);
    }
    ORV_WIDE_AVX2 static I Low(I v) { return _mm256_and_si256(v, _mm256_set1_epi32(0xFFFF)); }
    ORV_WIDE_AVX2 static I High(I v) { return _mm256_srli_epi32(v, 16); }
};

// The neighbours of eight lanes of 16-bit samples as runs: where the lanes'
// indices along the samples' line are the first lane's plus the lane, and
// those across it one line c or the lines c and c + 1 (the rows of a turned
// frame drift across its lines), every lane's neighbours lie in runs of
// eight samples of lines c, c + 1 and c + 2, a lane taking its own line's
// and the next one's. h gets the samples at (a, c), (a + 1, c), (a, c + 1)
// and (a + 1, c + 1) of each lane's along index a and line c. Every run ends
// at a lane's neighbour on the frame. False where the lanes do not lie so.
template <class V>
inline bool RunsOfEight(const WideRunTerms& t, typename V::I along, typename V::I across, typename V::I h[4])
{
    if (!V::Consecutive(along))
        return false;
    // The lanes' lines move monotonically, so the first or the last lane
    // holds the lowest.
    const int32_t c = std::min(V::First(across), V::Last(across));
    const typename V::I step = V::Less(across, c);
    if (!V::ZeroOrOne(step))
        return false;
    const typename V::I next = V::IsOne(step);
    const int64_t line = t.pairs == 1 ? t.sy : t.sx;
    const uint8_t* const p = t.base + 2 * int64_t(V::First(along)) + int64_t(c) * line;
    // The rows of a block that follow read on along the line: its next
    // cache line, which no processor's stride detector foresees when the
    // lines lie a column of bytes apart.
    __builtin_prefetch(p + 64, 0, 3);
    const typename V::I a0 = V::Words(p), a1 = V::Words(p + 2);
    const typename V::I b0 = V::Words(p + line), b1 = V::Words(p + line + 2);
    if (V::None(next)) {
        h[0] = a0;
        h[1] = a1;
        h[2] = b0;
        h[3] = b1;
        return true;
    }
    const typename V::I c0 = V::Words(p + 2 * line), c1 = V::Words(p + 2 * line + 2);
    h[0] = V::Blend(next, a0, b0);
    h[1] = V::Blend(next, a1, b1);
    h[2] = V::Blend(next, b0, c0);
    h[3] = V::Blend(next, b1, c1);
    return true;
}

// The samples of eight lanes at indices (i, j) and fractions (fx, fy), all
// inside the frame.
template <class V>
inline typename V::I SampleEight(const WideRunTerms& t, typename V::I i, typename V::I fx, typename V::I j,
                                 typename V::I fy)
{
    typename V::I h[4];
    if (t.pairs == 1 && RunsOfEight<V>(t, i, j, h))
        return V::Bilinear(h[0], h[1], h[2], h[3], fx, fy);
    if (t.pairs == 2 && RunsOfEight<V>(t, j, i, h))
        return V::Bilinear(h[0], h[2], h[1], h[3], fx, fy);
    const typename V::I offset = V::Offsets(i, j, int32_t(t.sx), int32_t(t.sy));
    if (t.pairs == 1) {
        // Sample i and i + 1 of a row in one 32-bit word; both lie on the
        // frame.
        const typename V::I top = V::Gather(t.base, offset), bottom = V::Gather(t.base + t.sy, offset);
        return V::Bilinear(V::Low(top), V::High(top), V::Low(bottom), V::High(bottom), fx, fy);
    }
    if (t.pairs == 2) {
        // A frame held by columns: rows j and j + 1 in one word.
        const typename V::I left = V::Gather(t.base, offset), right = V::Gather(t.base + t.sx, offset);
        return V::Bilinear(V::Low(left), V::Low(right), V::High(left), V::High(right), fx, fy);
    }
    // The first colour: the low 16 bits of each packed pixel.
    return V::Bilinear(V::Low(V::Gather(t.base, offset)), V::Low(V::Gather(t.base + t.sx, offset)),
                       V::Low(V::Gather(t.base + t.sy, offset)), V::Low(V::Gather(t.base + t.sx + t.sy, offset)),
                       fx, fy);
}

} // namespace turned_sampling

#undef ORV_WIDE_AVX2
