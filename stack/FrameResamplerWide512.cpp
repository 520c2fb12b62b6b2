// The run kernel of a turned frame in the 512-bit registers: the eight
// positions of a group in one vector of doubles, with the same operations in
// the same order as TurnedPosition, PointAt and SampleGreyInside (no fused
// multiply-add), so every sample is the scalar steps' to the bit. Where the
// eight neighbourhoods follow one another along the line in which a frame's
// samples lie side by side, also when the lanes step over to the next line
// part way (the rows of a turned frame drift across its lines), the
// neighbours are read as runs of samples and gathered only where they do not.
#include "stack/FrameResamplerWide.h"
#include "stack/WideTurn.h"

#include "stack/FrameResampler.h"

#include <immintrin.h>

#include <algorithm>

// The 512-bit intrinsics of this compiler leave the unused source of their
// masked forms undefined on purpose, which its flow analysis reports.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#define ORV_WIDE512 __attribute__((target("avx512f,avx512bw,avx512dq,avx512vl")))

namespace {

// Index and 1/65536 fraction of eight positions inside the frame, as
// PointAt: the floor, the rest times 65536 plus a half truncated (all
// exact), and a fraction that rounds to a whole pixel moves on to the next.
ORV_WIDE512 [[gnu::always_inline]] inline void SplitOcto(__m512d p, __m256i& i, __m256i& frac)
{
    const __m512d whole = _mm512_roundscale_pd(p, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC);
    i = _mm512_cvttpd_epi32(whole);
    const __m512d rest = _mm512_sub_pd(p, whole);
    frac = _mm512_cvttpd_epi32(_mm512_add_pd(_mm512_mul_pd(rest, _mm512_set1_pd(65536.0)), _mm512_set1_pd(0.5)));
    const __mmask8 carry = _mm256_cmpeq_epi32_mask(frac, _mm256_set1_epi32(resample_detail::kFineOne));
    i = _mm256_mask_add_epi32(i, carry, i, _mm256_set1_epi32(1));
    frac = _mm256_maskz_mov_epi32(__mmask8(~carry), frac);
}

// Bilinear of eight lanes. Along the rows h = p0 2^16 + fx (p1 - p0) lies in
// [0, 2^32), so its 32 bits are exact however the terms wrap. Across them
// Bilinear's value times 2^32, h0 2^16 + fy (h1 - h0), is h0 (2^16 - fy) +
// h1 fy: two products of 32-bit numbers below 2^48 each, their sum below
// 2^48, exact in 64 bits.
ORV_WIDE512 [[gnu::always_inline]] inline __m256i BilinearOcto(__m256i p00, __m256i p10, __m256i p01, __m256i p11,
                                                               __m256i fx, __m256i fy)
{
    const __m256i h0 = _mm256_add_epi32(_mm256_slli_epi32(p00, 16), _mm256_mullo_epi32(fx, _mm256_sub_epi32(p10, p00)));
    const __m256i h1 = _mm256_add_epi32(_mm256_slli_epi32(p01, 16), _mm256_mullo_epi32(fx, _mm256_sub_epi32(p11, p01)));
    const __m512i up = _mm512_cvtepu32_epi64(fy);
    const __m512i down = _mm512_sub_epi64(_mm512_set1_epi64(resample_detail::kFineOne), up);
    const __m512i v = _mm512_add_epi64(_mm512_mul_epu32(_mm512_cvtepu32_epi64(h0), down),
                                       _mm512_mul_epu32(_mm512_cvtepu32_epi64(h1), up));
    return _mm512_cvtepi64_epi32(_mm512_srli_epi64(v, 32));
}

ORV_WIDE512 inline __m256i WordsOcto(const uint8_t* p)
{
    return _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
}

// The neighbours of eight lanes of 16-bit samples as runs: where the lanes'
// indices along the samples' line are the first lane's plus the lane, and
// those across it one line c or the lines c and c + 1, every lane's
// neighbours lie in runs of eight samples of lines c, c + 1 and c + 2, a lane
// taking its own line's and the next one's. h gets the samples at (a, c),
// (a + 1, c), (a, c + 1) and (a + 1, c + 1) of each lane's along index a and
// line c. Every run ends at a lane's neighbour on the frame. False where the
// lanes do not lie so.
ORV_WIDE512 [[gnu::always_inline]] inline bool RunsOcto(const WideRunTerms& t, __m256i along, __m256i across, __m256i h[4])
{
    const __m256i first = _mm256_broadcastd_epi32(_mm256_castsi256_si128(along));
    if (_mm256_cmpneq_epi32_mask(along, _mm256_add_epi32(first, _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7))) != 0)
        return false;
    // The lanes' lines move monotonically, so the first or the last lane
    // holds the lowest.
    const int32_t c0 = _mm256_cvtsi256_si32(across);
    const int32_t c = std::min(c0, _mm256_extract_epi32(across, 7));
    const __m256i step = _mm256_sub_epi32(across, _mm256_set1_epi32(c));
    const __m256i one = _mm256_set1_epi32(1);
    if (_mm256_cmpgt_epu32_mask(step, one) != 0)
        return false;
    const __mmask8 next = _mm256_cmpeq_epi32_mask(step, one);
    const int64_t line = t.pairs == 1 ? t.sy : t.sx;
    const uint8_t* const p = t.base + 2 * int64_t(_mm256_cvtsi256_si32(along)) + int64_t(c) * line;
    // The rows of a block that follow read on along the line: its next
    // cache line, which no processor's stride detector foresees when the
    // lines lie a column of bytes apart.
    _mm_prefetch(reinterpret_cast<const char*>(p) + 64, _MM_HINT_T0);
    const __m256i a0 = WordsOcto(p), a1 = WordsOcto(p + 2);
    const __m256i b0 = WordsOcto(p + line), b1 = WordsOcto(p + line + 2);
    if (next == 0) {
        h[0] = a0;
        h[1] = a1;
        h[2] = b0;
        h[3] = b1;
        return true;
    }
    const __m256i c0w = WordsOcto(p + 2 * line), c1w = WordsOcto(p + 2 * line + 2);
    h[0] = _mm256_mask_blend_epi32(next, a0, b0);
    h[1] = _mm256_mask_blend_epi32(next, a1, b1);
    h[2] = _mm256_mask_blend_epi32(next, b0, c0w);
    h[3] = _mm256_mask_blend_epi32(next, b1, c1w);
    return true;
}

// The samples of eight positions (g, f), all inside the frame.
ORV_WIDE512 [[gnu::always_inline]] inline __m256i SampleOcto(const WideRunTerms& t, __m512d g, __m512d f)
{
    __m256i i, fx, j, fy;
    SplitOcto(g, i, fx);
    SplitOcto(f, j, fy);
    __m256i h[4];
    if (t.pairs == 1 && RunsOcto(t, i, j, h))
        return BilinearOcto(h[0], h[1], h[2], h[3], fx, fy);
    if (t.pairs == 2 && RunsOcto(t, j, i, h))
        return BilinearOcto(h[0], h[2], h[1], h[3], fx, fy);
    const __m256i offset =
        _mm256_add_epi32(_mm256_mullo_epi32(i, _mm256_set1_epi32(t.sx)), _mm256_mullo_epi32(j, _mm256_set1_epi32(t.sy)));
    const __m256i low = _mm256_set1_epi32(0xFFFF);
    const int* const row0 = reinterpret_cast<const int*>(t.base);
    const int* const row1 = reinterpret_cast<const int*>(t.base + t.sy);
    const int* const col1 = reinterpret_cast<const int*>(t.base + t.sx);
    if (t.pairs == 1) {
        // Sample i and i + 1 of a row in one 32-bit word; both lie on the
        // frame.
        const __m256i top = _mm256_i32gather_epi32(row0, offset, 1);
        const __m256i bottom = _mm256_i32gather_epi32(row1, offset, 1);
        return BilinearOcto(_mm256_and_si256(top, low), _mm256_srli_epi32(top, 16), _mm256_and_si256(bottom, low),
                            _mm256_srli_epi32(bottom, 16), fx, fy);
    }
    if (t.pairs == 2) {
        // A frame held by columns: rows j and j + 1 in one word.
        const __m256i left = _mm256_i32gather_epi32(row0, offset, 1);
        const __m256i right = _mm256_i32gather_epi32(col1, offset, 1);
        return BilinearOcto(_mm256_and_si256(left, low), _mm256_and_si256(right, low), _mm256_srli_epi32(left, 16),
                            _mm256_srli_epi32(right, 16), fx, fy);
    }
    // The first colour: the low 16 bits of each packed pixel.
    const int* const both = reinterpret_cast<const int*>(t.base + t.sx + t.sy);
    return BilinearOcto(_mm256_and_si256(_mm256_i32gather_epi32(row0, offset, 1), low),
                        _mm256_and_si256(_mm256_i32gather_epi32(col1, offset, 1), low),
                        _mm256_and_si256(_mm256_i32gather_epi32(row1, offset, 1), low),
                        _mm256_and_si256(_mm256_i32gather_epi32(both, offset, 1), low), fx, fy);
}

// Column c of the eight rows: TurnedPosition's sums (a + b is b + a to the
// bit).
ORV_WIDE512 [[gnu::always_inline]] inline __m256i ColumnOcto(const WideRunTerms& t, __m512d rowG, __m512d rowF, __m512d scx, __m512d scy,
                                      uint32_t c)
{
    const __m512d g = _mm512_add_pd(_mm512_add_pd(_mm512_set1_pd(t.colG[c]), rowG), scx);
    const __m512d f = _mm512_sub_pd(scy, _mm512_add_pd(_mm512_set1_pd(t.colF[c]), rowF));
    return SampleOcto(t, g, f);
}

} // namespace

bool ProcessorHasWideRuns512()
{
    static const bool has = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("avx512f") &&
                            __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512dq") &&
                            __builtin_cpu_supports("avx512vl");
    return has;
}

ORV_WIDE512 uint32_t WideRun512(const WideRunTerms& t, int32_t x, uint32_t n, int32_t* out)
{
    const __m512d rowG = _mm512_set1_pd(t.rowG[0]), rowF = _mm512_set1_pd(t.rowF[0]);
    const __m512d scx = _mm512_set1_pd(t.scx), scy = _mm512_set1_pd(t.scy);
    const uint32_t groups = n / 8;
    for (uint32_t k = 0; k < groups; ++k) {
        const uint32_t c = uint32_t(x) + 8 * k;
        // TurnedPosition: g = m0 dx + rowG + scx; f = scy - (m1 dx + rowF).
        const __m512d g = _mm512_add_pd(_mm512_add_pd(_mm512_loadu_pd(t.colG + c), rowG), scx);
        const __m512d f = _mm512_sub_pd(scy, _mm512_add_pd(_mm512_loadu_pd(t.colF + c), rowF));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 8 * k), SampleOcto(t, g, f));
    }
    return groups * 8;
}

ORV_WIDE512 void WideBlock512(const WideRunTerms& t, int32_t x, uint32_t n, int32_t* out, uint32_t stride)
{
    const __m512d rowG = _mm512_loadu_pd(t.rowG), rowF = _mm512_loadu_pd(t.rowF);
    const __m512d scx = _mm512_set1_pd(t.scx), scy = _mm512_set1_pd(t.scy);
    uint32_t k = 0;
    for (; k + 8 <= n; k += 8) {
        __m256i c[8];
        for (uint32_t m = 0; m < 8; ++m)
            c[m] = ColumnOcto(t, rowG, rowF, scx, scy, uint32_t(x) + k + m);
        StoreTurned8x8(c, out + k, stride);
    }
    for (; k < n; ++k) {
        alignas(32) int32_t lanes[8];
        _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), ColumnOcto(t, rowG, rowF, scx, scy, uint32_t(x) + k));
        for (uint32_t r = 0; r < 8; ++r)
            out[r * stride + k] = lanes[r];
    }
}

#undef ORV_WIDE512
#pragma GCC diagnostic pop
