// The lanes of the 512-bit registers for the sampling of turned rows
// (FrameResamplerWide.h): the eight positions of a group in one vector of
// doubles, their split and bilinear value in the 512-bit forms; the
// neighbours as runs of samples or gathered, as the 256-bit lanes read them
// (WideTurn.h).
// The vectors pass between the sampling's templates and the lane sets by
// value; every call between them is inlined into the entries below
// (flatten), so no call is left whose convention could differ between
// processors. (To the file's end: the templates are instantiated there.)
#pragma GCC diagnostic ignored "-Wpsabi"

#include "stack/FrameResamplerWide.h"
#include "stack/WideTurn.h"

#include "stack/FrameResampler.h"

#include <immintrin.h>

// The 512-bit intrinsics of this compiler leave the unused source of their
// masked forms undefined on purpose, which its flow analysis reports.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#define ORV_WIDE512 __attribute__((target("avx512f,avx512bw,avx512dq,avx512vl")))

namespace {

struct Avx512Lanes : turned_sampling::EightInts {
    using D = __m512d;
    ORV_WIDE512 static D Set(double v) { return _mm512_set1_pd(v); }
    ORV_WIDE512 static D Load(const double* p) { return _mm512_loadu_pd(p); }
    ORV_WIDE512 static D Add(D a, D b) { return _mm512_add_pd(a, b); }
    ORV_WIDE512 static D Sub(D a, D b) { return _mm512_sub_pd(a, b); }

    // Index and 1/65536 fraction of eight positions inside the frame, as
    // PointAt: the floor, the rest times 65536 plus a half truncated (all
    // exact), and a fraction that rounds to a whole pixel moves on to the
    // next.
    ORV_WIDE512 static void Split(D p, I& i, I& frac)
    {
        const __m512d whole = _mm512_roundscale_pd(p, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC);
        i = _mm512_cvttpd_epi32(whole);
        const __m512d rest = _mm512_sub_pd(p, whole);
        frac = _mm512_cvttpd_epi32(_mm512_add_pd(_mm512_mul_pd(rest, _mm512_set1_pd(65536.0)), _mm512_set1_pd(0.5)));
        const __mmask8 carry = _mm256_cmpeq_epi32_mask(frac, _mm256_set1_epi32(resample_detail::kFineOne));
        i = _mm256_mask_add_epi32(i, carry, i, _mm256_set1_epi32(1));
        frac = _mm256_maskz_mov_epi32(__mmask8(~carry), frac);
    }

    // Bilinear of eight lanes. Along the rows h = p0 2^16 + fx (p1 - p0) lies
    // in [0, 2^32), so its 32 bits are exact however the terms wrap. Across
    // them the value times 2^32, h0 2^16 + fy (h1 - h0), is h0 (2^16 - fy) +
    // h1 fy: two products of 32-bit numbers below 2^48 each, their sum below
    // 2^48, exact in 64 bits.
    ORV_WIDE512 static I Bilinear(I p00, I p10, I p01, I p11, I fx, I fy)
    {
        const __m256i h0 =
            _mm256_add_epi32(_mm256_slli_epi32(p00, 16), _mm256_mullo_epi32(fx, _mm256_sub_epi32(p10, p00)));
        const __m256i h1 =
            _mm256_add_epi32(_mm256_slli_epi32(p01, 16), _mm256_mullo_epi32(fx, _mm256_sub_epi32(p11, p01)));
        const __m512i up = _mm512_cvtepu32_epi64(fy);
        const __m512i down = _mm512_sub_epi64(_mm512_set1_epi64(resample_detail::kFineOne), up);
        const __m512i v = _mm512_add_epi64(_mm512_mul_epu32(_mm512_cvtepu32_epi64(h0), down),
                                           _mm512_mul_epu32(_mm512_cvtepu32_epi64(h1), up));
        return _mm512_cvtepi64_epi32(_mm512_srli_epi64(v, 32));
    }

    ORV_WIDE512 static I Sample(const WideRunTerms& t, I i, I fx, I j, I fy)
    {
        return turned_sampling::SampleEight<Avx512Lanes>(t, i, fx, j, fy);
    }
};

} // namespace

bool ProcessorHasWideRuns512()
{
    static const bool has = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("avx512f") &&
                            __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512dq") &&
                            __builtin_cpu_supports("avx512vl");
    return has;
}

ORV_WIDE512 __attribute__((flatten)) uint32_t WideRun512(const WideRunTerms& t, int32_t x, uint32_t n, int32_t* out)
{
    return turned_sampling::Run<Avx512Lanes>(t, x, n, out);
}

ORV_WIDE512 __attribute__((flatten)) void WideBlock512(const WideRunTerms& t, int32_t x, uint32_t n, int32_t* out,
                                                       uint32_t stride)
{
    turned_sampling::Block<Avx512Lanes>(t, x, n, out, stride);
}

#undef ORV_WIDE512
#pragma GCC diagnostic pop
