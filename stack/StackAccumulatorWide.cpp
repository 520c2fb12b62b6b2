// The adds of runs of grey samples in AVX2 or AVX-512 registers (see
// StackAccumulatorWide.h): whole-number additions, so each cell ends with
// the same bits as through the scalar sinks.
#include "stack/StackAccumulatorWide.h"

#include "stack/FrameResampler.h"
#include "stack/StackCombineSettings.h"

#include <immintrin.h>

#include <cstring>

namespace {

// The samples of v kept by the sample limit (all where it is 0).
__attribute__((target("avx2"))) inline __m256i WideKept(__m256i v, int32_t limit)
{
    if (limit == 0)
        return _mm256_set1_epi32(-1);
    return _mm256_andnot_si256(_mm256_cmpgt_epi32(v, _mm256_set1_epi32(limit)), _mm256_set1_epi32(-1));
}

__attribute__((target("avx2"))) void WidePackedRun(double* words, const int32_t* v, uint32_t n, int32_t limit)
{
    uint32_t k = 0;
    for (; k + 4 <= n; k += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(v + k));
        const __m256i kept = _mm256_cvtepi32_epi64(
            limit == 0 ? _mm_set1_epi32(-1) : _mm_andnot_si128(_mm_cmpgt_epi32(s, _mm_set1_epi32(limit)), _mm_set1_epi32(-1)));
        const __m256i u = _mm256_cvtepu32_epi64(s);
        // 1 + (u << 6) + (u u << 27), as PackedGreyAdd adds it.
        const __m256i step = _mm256_add_epi64(
            _mm256_add_epi64(_mm256_set1_epi64x(1), _mm256_slli_epi64(u, kPackedSumShift)),
            _mm256_slli_epi64(_mm256_mul_epu32(u, u), kPackedSquareShift));
        __m256i* const p = reinterpret_cast<__m256i*>(words + k);
        _mm256_storeu_si256(p, _mm256_add_epi64(_mm256_loadu_si256(p), _mm256_and_si256(step, kept)));
    }
    for (; k < n; ++k)
        if (limit == 0 || v[k] <= limit)
            PackedGreyAdd(words + k, v[k]);
}

__attribute__((target("avx2"))) void WideBelowRun(uint32_t* colour, const double* refs, const int32_t* v, uint32_t n,
                                                  int32_t limit)
{
    const __m256i lows = _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7);
    const __m256i weight = _mm256_set1_epi32(256);
    uint32_t k = 0;
    for (; k + 8 <= n; k += 8) {
        const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(v + k));
        // The limits: the low halves of eight words, in order.
        const __m256i w0 = _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(refs + k)), lows);
        const __m256i w1 =
            _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(refs + k + 4)), lows);
        const __m256i limits = _mm256_permute2x128_si256(w0, w1, 0x20);
        // v < int32(limit), and not above the sample limit.
        const __m256i keep = _mm256_and_si256(_mm256_cmpgt_epi32(limits, s), WideKept(s, limit));
        const __m256i sums = _mm256_and_si256(s, keep), weights = _mm256_and_si256(weight, keep);
        // Cells of (sum, weight): pairs in the order of the cells.
        const __m256i lo = _mm256_unpacklo_epi32(sums, weights), hi = _mm256_unpackhi_epi32(sums, weights);
        __m256i* const c0 = reinterpret_cast<__m256i*>(colour + 2 * k);
        __m256i* const c1 = reinterpret_cast<__m256i*>(colour + 2 * k + 8);
        _mm256_storeu_si256(c0, _mm256_add_epi32(_mm256_loadu_si256(c0), _mm256_permute2x128_si256(lo, hi, 0x20)));
        _mm256_storeu_si256(c1, _mm256_add_epi32(_mm256_loadu_si256(c1), _mm256_permute2x128_si256(lo, hi, 0x31)));
    }
    for (; k < n; ++k) {
        if (limit != 0 && v[k] > limit)
            continue;
        uint64_t word;
        std::memcpy(&word, refs + k, 8);
        if (v[k] < int32_t(uint32_t(word))) {
            colour[2 * k] += uint32_t(v[k]);
            colour[2 * k + 1] += 256;
        }
    }
}

// The 512-bit intrinsics of this compiler leave the unused source of their
// masked forms undefined on purpose, which its flow analysis reports.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#define ORV_SINK512 __attribute__((target("avx512f,avx512bw,avx512dq,avx512vl")))

// The samples of eight lanes kept by the sample limit (all where it is 0).
ORV_SINK512 inline __mmask8 KeptOcto(__m256i v, int32_t limit)
{
    return limit == 0 ? __mmask8(0xFF) : _mm256_cmple_epi32_mask(v, _mm256_set1_epi32(limit));
}

// WidePackedRun eight words a step.
ORV_SINK512 void PackedRunOcto(double* words, const int32_t* v, uint32_t n, int32_t limit)
{
    uint32_t k = 0;
    for (; k + 8 <= n; k += 8) {
        const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(v + k));
        const __m512i u = _mm512_cvtepu32_epi64(s);
        // 1 + (u << 6) + (u u << 27), as PackedGreyAdd adds it.
        const __m512i step =
            _mm512_add_epi64(_mm512_add_epi64(_mm512_set1_epi64(1), _mm512_slli_epi64(u, kPackedSumShift)),
                             _mm512_slli_epi64(_mm512_mul_epu32(u, u), kPackedSquareShift));
        double* const p = words + k;
        _mm512_storeu_si512(p, _mm512_mask_add_epi64(_mm512_loadu_si512(p), KeptOcto(s, limit), _mm512_loadu_si512(p), step));
    }
    WidePackedRun(words + k, v + k, n - k, limit);
}

// WideBelowRun eight cells a step: a cell's sum and weight are the two
// 32-bit halves of a 64-bit lane, added as 32-bit numbers.
ORV_SINK512 void BelowRunOcto(uint32_t* colour, const double* refs, const int32_t* v, uint32_t n, int32_t limit)
{
    const __m512i weight = _mm512_set1_epi64(int64_t(256) << 32);
    uint32_t k = 0;
    for (; k + 8 <= n; k += 8) {
        const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(v + k));
        // The limits: the low halves of eight words.
        const __m256i limits = _mm512_cvtepi64_epi32(_mm512_loadu_si512(refs + k));
        // v < int32(limit), and not above the sample limit.
        const __mmask8 keep = _mm256_cmpgt_epi32_mask(limits, s) & KeptOcto(s, limit);
        const __m512i cells = _mm512_maskz_mov_epi64(keep, _mm512_or_si512(_mm512_cvtepu32_epi64(s), weight));
        uint32_t* const c = colour + 2 * k;
        _mm512_storeu_si512(c, _mm512_add_epi32(_mm512_loadu_si512(c), cells));
    }
    WideBelowRun(colour + 2 * k, refs + k, v + k, n - k, limit);
}

#undef ORV_SINK512
#pragma GCC diagnostic pop

} // namespace

void WidePackedGreyAdd(double* words, const int32_t* v, uint32_t n, int32_t limit)
{
    if (FrameResampler::WidePathInUse() == FrameResampler::WidePath::kAvx512)
        PackedRunOcto(words, v, n, limit);
    else
        WidePackedRun(words, v, n, limit);
}

void WideGreyBelowAdd(uint32_t* colour, const double* refs, const int32_t* v, uint32_t n, int32_t limit)
{
    if (FrameResampler::WidePathInUse() == FrameResampler::WidePath::kAvx512)
        BelowRunOcto(colour, refs, v, n, limit);
    else
        WideBelowRun(colour, refs, v, n, limit);
}
