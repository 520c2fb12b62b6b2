// The run of a turned row whose pixels all lie inside the frame, sampled
// eight pixels at a time in the 256-bit registers where the processor has
// them. Every value is the one of TurnedPosition, PointAt and
// SampleGreyInside to the bit: the positions take the same operations in
// the same order (no fused multiply-add: the whole build compiles with
// -ffp-contract=off and this code enables no FMA), the floor and the split
// into 1/65536 are exact in either form, and the bilinear value is formed
// exactly in doubles (see below).
#include "stack/FrameResampler.h"

#include <immintrin.h>

#include <atomic>
#include <cstdlib>

namespace {

std::atomic<bool> wideRunsAllowed{true};

bool ProcessorHasWideRuns()
{
    static const bool has = __builtin_cpu_supports("avx2") != 0;
    return has;
}

struct WideRunTerms {
    const uint8_t* base;
    int32_t sx, sy;
    // 16-bit samples with the right neighbour (1) or the one below (2)
    // beside them; 0 for packed pixels.
    int pairs;
    const double* colG; // m0 (x - cx) of every column
    const double* colF; // m1 (x - cx)
    double scx, scy, rowG, rowF;
};

// Index and 1/65536 fraction of four positions inside the frame, as PointAt:
// the floor, the rest times 65536 plus a half truncated (all exact), and
// the carry of a fraction that rounds to the next pixel (left to the caller,
// on all eight lanes at once).
__attribute__((target("avx2"))) inline void WideSplit(__m256d p, __m128i& i, __m128i& frac)
{
    const __m256d whole = _mm256_floor_pd(p);
    i = _mm256_cvttpd_epi32(whole);
    const __m256d rest = _mm256_sub_pd(p, whole);
    frac = _mm256_cvttpd_epi32(_mm256_add_pd(_mm256_mul_pd(rest, _mm256_set1_pd(65536.0)), _mm256_set1_pd(0.5)));
}

// The second step of the bilinear value of four lanes from the rows'
// interpolations less 2^31 (hs0, hs1, see WideRun) and the fraction fy:
// v = h0 2^16 + fy (h1 - h0) is Bilinear's value times 2^32, below 2^48.
// With hs = h - 2^31, v - 2^47 = hs0 2^16 + fy (hs1 - hs0), both terms
// whole numbers below 2^49 in magnitude: exact in doubles, and so is the
// floor of it times 2^-32, to which 2^15 is added back.
__attribute__((target("avx2"))) inline __m128i WideVertical(__m128i hs0, __m128i hs1, __m128i fy)
{
    const __m256d a0 = _mm256_cvtepi32_pd(hs0), a1 = _mm256_cvtepi32_pd(hs1);
    const __m256d v = _mm256_add_pd(_mm256_mul_pd(a0, _mm256_set1_pd(65536.0)),
                                    _mm256_mul_pd(_mm256_cvtepi32_pd(fy), _mm256_sub_pd(a1, a0)));
    const __m128i low = _mm256_cvttpd_epi32(_mm256_floor_pd(_mm256_mul_pd(v, _mm256_set1_pd(1.0 / 4294967296.0))));
    return _mm_add_epi32(low, _mm_set1_epi32(32768));
}

__attribute__((target("avx2"))) uint32_t WideRun(const WideRunTerms& t, int32_t x, uint32_t n, int32_t* out)
{
    const __m256d rowG = _mm256_set1_pd(t.rowG), rowF = _mm256_set1_pd(t.rowF);
    const __m256d scx = _mm256_set1_pd(t.scx), scy = _mm256_set1_pd(t.scy);
    const __m256i one = _mm256_set1_epi32(resample_detail::kFineOne);
    const __m256i low = _mm256_set1_epi32(0xFFFF);
    const __m256i bias = _mm256_set1_epi32(int32_t(0x80000000u));
    const __m256i sx = _mm256_set1_epi32(t.sx), sy = _mm256_set1_epi32(t.sy);
    const int* const row0 = reinterpret_cast<const int*>(t.base);
    const int* const row1 = reinterpret_cast<const int*>(t.base + t.sy);
    const int* const col1 = reinterpret_cast<const int*>(t.base + t.sx);
    const int* const both = reinterpret_cast<const int*>(t.base + t.sx + t.sy);
    const uint32_t groups = n / 8;
    for (uint32_t k = 0; k < groups; ++k) {
        const uint32_t c = uint32_t(x) + 8 * k;
        __m128i gi[2], gf[2], fi[2], ff[2];
        for (int h = 0; h < 2; ++h) {
            // TurnedPosition: g = m0 dx + rowG + scx; f = scy - (m1 dx + rowF).
            const __m256d g = _mm256_add_pd(_mm256_add_pd(_mm256_loadu_pd(t.colG + c + 4 * h), rowG), scx);
            const __m256d f = _mm256_sub_pd(scy, _mm256_add_pd(_mm256_loadu_pd(t.colF + c + 4 * h), rowF));
            WideSplit(g, gi[h], gf[h]);
            WideSplit(f, fi[h], ff[h]);
        }
        __m256i i = _mm256_set_m128i(gi[1], gi[0]), fx = _mm256_set_m128i(gf[1], gf[0]);
        __m256i j = _mm256_set_m128i(fi[1], fi[0]), fy = _mm256_set_m128i(ff[1], ff[0]);
        // A fraction that rounds to a whole pixel moves on to the next one.
        const __m256i cxr = _mm256_cmpeq_epi32(fx, one), cyr = _mm256_cmpeq_epi32(fy, one);
        i = _mm256_sub_epi32(i, cxr);
        fx = _mm256_andnot_si256(cxr, fx);
        j = _mm256_sub_epi32(j, cyr);
        fy = _mm256_andnot_si256(cyr, fy);
        const __m256i offset = _mm256_add_epi32(_mm256_mullo_epi32(i, sx), _mm256_mullo_epi32(j, sy));
        __m256i p00, p10, p01, p11;
        if (t.pairs == 1) {
            // Sample i and i + 1 of a row in one 32-bit word; both lie on
            // the frame.
            const __m256i top = _mm256_i32gather_epi32(row0, offset, 1);
            const __m256i bottom = _mm256_i32gather_epi32(row1, offset, 1);
            p00 = _mm256_and_si256(top, low);
            p10 = _mm256_srli_epi32(top, 16);
            p01 = _mm256_and_si256(bottom, low);
            p11 = _mm256_srli_epi32(bottom, 16);
        } else if (t.pairs == 2) {
            // A frame held by columns: rows j and j + 1 in one word.
            const __m256i left = _mm256_i32gather_epi32(row0, offset, 1);
            const __m256i right = _mm256_i32gather_epi32(col1, offset, 1);
            p00 = _mm256_and_si256(left, low);
            p01 = _mm256_srli_epi32(left, 16);
            p10 = _mm256_and_si256(right, low);
            p11 = _mm256_srli_epi32(right, 16);
        } else {
            // The first colour: the low 16 bits of each packed pixel.
            p00 = _mm256_and_si256(_mm256_i32gather_epi32(row0, offset, 1), low);
            p10 = _mm256_and_si256(_mm256_i32gather_epi32(col1, offset, 1), low);
            p01 = _mm256_and_si256(_mm256_i32gather_epi32(row1, offset, 1), low);
            p11 = _mm256_and_si256(_mm256_i32gather_epi32(both, offset, 1), low);
        }
        // Along the rows: h = p0 2^16 + fx (p1 - p0) lies in [0, 2^32), so
        // its 32 bits are exact however the terms wrap; less 2^31 it is a
        // signed 32-bit number.
        const __m256i hs0 = _mm256_xor_si256(
            _mm256_add_epi32(_mm256_slli_epi32(p00, 16), _mm256_mullo_epi32(fx, _mm256_sub_epi32(p10, p00))), bias);
        const __m256i hs1 = _mm256_xor_si256(
            _mm256_add_epi32(_mm256_slli_epi32(p01, 16), _mm256_mullo_epi32(fx, _mm256_sub_epi32(p11, p01))), bias);
        const __m128i lowHalf =
            WideVertical(_mm256_castsi256_si128(hs0), _mm256_castsi256_si128(hs1), _mm256_castsi256_si128(fy));
        const __m128i highHalf = WideVertical(_mm256_extracti128_si256(hs0, 1), _mm256_extracti128_si256(hs1, 1),
                                              _mm256_extracti128_si256(fy, 1));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 8 * k), _mm256_set_m128i(highHalf, lowHalf));
    }
    return groups * 8;
}

} // namespace

void FrameResampler::SetWideRunsAllowed(bool allowed)
{
    wideRunsAllowed.store(allowed, std::memory_order_relaxed);
}

bool FrameResampler::WideRuns() const
{
    if (!wideRunsAllowed.load(std::memory_order_relaxed) || !ProcessorHasWideRuns() || !base_)
        return false;
    // A 32-bit word at a sample holds it and its neighbour along one axis
    // (grey), or the first colour in its low half (packed).
    if (grey_ ? sx_ != 2 && sy_ != 2 : std::llabs(sx_) < 8 || std::llabs(sy_) < 8)
        return false;
    // The gathers take 32-bit signed byte offsets from the first pixel, up
    // to the far neighbours of the last one.
    const int64_t reach = std::llabs(sx_) * (int64_t(ax.length) + 1) + std::llabs(sy_) * (int64_t(ay.length) + 1);
    return reach < (int64_t(1) << 31);
}

void FrameResampler::TurnColumns(uint32_t w, double* g, double* f) const
{
    for (uint32_t x = 0; x < w; ++x) {
        const double dx = int32_t(x) - cx;
        g[x] = m[0] * dx;
        f[x] = m[1] * dx;
    }
}

uint32_t FrameResampler::SampleTurnedRun(int32_t x, uint32_t n, double rowG, double rowF, const double* colG,
                                         const double* colF, int32_t* out) const
{
    const int pairs = !grey_ ? 0 : sx_ == 2 ? 1 : 2;
    const WideRunTerms t{base_, int32_t(sx_), int32_t(sy_), pairs, colG, colF, scx, scy, rowG, rowF};
    return WideRun(t, x, n, out);
}
