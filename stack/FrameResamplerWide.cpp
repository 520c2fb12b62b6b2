// The runs of turned rows whose pixels all lie inside the frame: the lanes
// of the 256-bit registers for the sampling of FrameResamplerWide.h, where
// the processor has them and lacks the 512-bit ones
// (FrameResamplerWide512.cpp), one pixel at a time where it has neither or
// the frame is beyond the wide lanes' reach; the choice of the road, and the
// unturned frames held by columns in blocks of eight rows.
// The vectors pass between the sampling's templates and the lane sets by
// value; every call between them is inlined into the entries below
// (flatten), so no call is left whose convention could differ between
// processors. (To the file's end: the templates are instantiated there.)
#pragma GCC diagnostic ignored "-Wpsabi"

#include "stack/FrameResampler.h"

#include "stack/FrameResamplerWide.h"
#include "stack/WideTurn.h"

#include <immintrin.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>

#define ORV_AVX2 __attribute__((target("avx2")))

namespace {

std::atomic<int> widestPath{int(FrameResampler::WidePath::kAvx512)};

FrameResampler::WidePath ProcessorWidePath()
{
    static const FrameResampler::WidePath path = ProcessorHasWideRuns512()        ? FrameResampler::WidePath::kAvx512
                                                 : __builtin_cpu_supports("avx2") ? FrameResampler::WidePath::kAvx2
                                                                                  : FrameResampler::WidePath::kScalar;
    return path;
}

// The eight lanes in the 256-bit registers: positions in two vectors of
// four doubles.
struct Avx2Lanes : turned_sampling::EightInts {
    struct D {
        __m256d lo, hi;
    };
    ORV_AVX2 static D Set(double v) { return D{_mm256_set1_pd(v), _mm256_set1_pd(v)}; }
    ORV_AVX2 static D Load(const double* p) { return D{_mm256_loadu_pd(p), _mm256_loadu_pd(p + 4)}; }
    ORV_AVX2 static D Add(D a, D b) { return D{_mm256_add_pd(a.lo, b.lo), _mm256_add_pd(a.hi, b.hi)}; }
    ORV_AVX2 static D Sub(D a, D b) { return D{_mm256_sub_pd(a.lo, b.lo), _mm256_sub_pd(a.hi, b.hi)}; }

    // Index and 1/65536 fraction of four positions inside the frame, as
    // PointAt: the floor, the rest times 65536 plus a half truncated (all
    // exact).
    ORV_AVX2 static void SplitFour(__m256d p, __m128i& i, __m128i& frac)
    {
        const __m256d whole = _mm256_floor_pd(p);
        i = _mm256_cvttpd_epi32(whole);
        const __m256d rest = _mm256_sub_pd(p, whole);
        frac = _mm256_cvttpd_epi32(_mm256_add_pd(_mm256_mul_pd(rest, _mm256_set1_pd(65536.0)), _mm256_set1_pd(0.5)));
    }
    // The same for eight, and a fraction that rounds to a whole pixel moves
    // on to the next one.
    ORV_AVX2 static void Split(D p, I& i, I& frac)
    {
        __m128i i0, f0, i1, f1;
        SplitFour(p.lo, i0, f0);
        SplitFour(p.hi, i1, f1);
        i = _mm256_set_m128i(i1, i0);
        frac = _mm256_set_m128i(f1, f0);
        const __m256i carry = _mm256_cmpeq_epi32(frac, _mm256_set1_epi32(resample_detail::kFineOne));
        i = _mm256_sub_epi32(i, carry);
        frac = _mm256_andnot_si256(carry, frac);
    }

    // The second step of the bilinear value of four lanes from the rows'
    // interpolations less 2^31 (hs0, hs1, see Bilinear) and the fraction fy:
    // v = h0 2^16 + fy (h1 - h0) is the value times 2^32, below 2^48. With
    // hs = h - 2^31, v - 2^47 = hs0 2^16 + fy (hs1 - hs0), both terms whole
    // numbers below 2^49 in magnitude: exact in doubles, and so is the floor
    // of it times 2^-32, to which 2^15 is added back.
    ORV_AVX2 static __m128i Vertical(__m128i hs0, __m128i hs1, __m128i fy)
    {
        const __m256d a0 = _mm256_cvtepi32_pd(hs0), a1 = _mm256_cvtepi32_pd(hs1);
        const __m256d v = _mm256_add_pd(_mm256_mul_pd(a0, _mm256_set1_pd(65536.0)),
                                        _mm256_mul_pd(_mm256_cvtepi32_pd(fy), _mm256_sub_pd(a1, a0)));
        const __m128i low =
            _mm256_cvttpd_epi32(_mm256_floor_pd(_mm256_mul_pd(v, _mm256_set1_pd(1.0 / 4294967296.0))));
        return _mm_add_epi32(low, _mm_set1_epi32(32768));
    }

    // Bilinear of eight lanes: along the rows, h = p0 2^16 + fx (p1 - p0)
    // lies in [0, 2^32), so its 32 bits are exact however the terms wrap;
    // less 2^31 it is a signed 32-bit number (Vertical).
    ORV_AVX2 static I Bilinear(I p00, I p10, I p01, I p11, I fx, I fy)
    {
        const __m256i bias = _mm256_set1_epi32(int32_t(0x80000000u));
        const __m256i hs0 = _mm256_xor_si256(
            _mm256_add_epi32(_mm256_slli_epi32(p00, 16), _mm256_mullo_epi32(fx, _mm256_sub_epi32(p10, p00))), bias);
        const __m256i hs1 = _mm256_xor_si256(
            _mm256_add_epi32(_mm256_slli_epi32(p01, 16), _mm256_mullo_epi32(fx, _mm256_sub_epi32(p11, p01))), bias);
        const __m128i lowHalf =
            Vertical(_mm256_castsi256_si128(hs0), _mm256_castsi256_si128(hs1), _mm256_castsi256_si128(fy));
        const __m128i highHalf = Vertical(_mm256_extracti128_si256(hs0, 1), _mm256_extracti128_si256(hs1, 1),
                                          _mm256_extracti128_si256(fy, 1));
        return _mm256_set_m128i(highHalf, lowHalf);
    }

    ORV_AVX2 static I Sample(const WideRunTerms& t, I i, I fx, I j, I fy)
    {
        return turned_sampling::SampleEight<Avx2Lanes>(t, i, fx, j, fy);
    }
};

ORV_AVX2 __attribute__((flatten)) uint32_t WideRun(const WideRunTerms& t, int32_t x, uint32_t n, int32_t* out)
{
    return turned_sampling::Run<Avx2Lanes>(t, x, n, out);
}

ORV_AVX2 __attribute__((flatten)) void WideBlock(const WideRunTerms& t, int32_t x, uint32_t n, int32_t* out,
                                                 uint32_t stride)
{
    turned_sampling::Block<Avx2Lanes>(t, x, n, out, stride);
}

__attribute__((flatten)) uint32_t OneRun(const WideRunTerms& t, int32_t x, uint32_t n, int32_t* out)
{
    return turned_sampling::Run<turned_sampling::OneLane>(t, x, n, out);
}

// Column a of eight rows of an unturned frame held by columns, the rows
// following one another on the frame from the samples at line: SampleGrey's
// formula at the column's fraction and each row's (fy).
ORV_AVX2 __attribute__((always_inline)) inline __m256i SeparableColumn(const uint8_t* line, int64_t sx,
                                                                             const ResampleAxis& a, __m256i fy)
{
    const uint8_t* const p = line + int64_t(a.i) * sx;
    auto eight = [](const uint8_t* q) __attribute__((always_inline)) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
    };
    // The next groups of rows read on along the column.
    _mm_prefetch(reinterpret_cast<const char*>(p) + 64, _MM_HINT_T0);
    const __m256i p00 = _mm256_cvtepu16_epi32(eight(p)), p01 = _mm256_cvtepu16_epi32(eight(p + 2));
    const __m256i p10 = _mm256_cvtepu16_epi32(eight(p + sx)), p11 = _mm256_cvtepu16_epi32(eight(p + sx + 2));
    return Avx2Lanes::Bilinear(p00, p10, p01, p11, _mm256_set1_epi32(a.frac), fy);
}

ORV_AVX2 void WideSeparableBlock(const uint8_t* base, int64_t sx, const ResampleAxis* cols,
                                                        uint32_t n, const ResampleAxis* rows, int32_t* out,
                                                        uint32_t stride)
{
    const uint8_t* const line = base + 2 * int64_t(rows[0].i);
    const __m256i fy = _mm256_setr_epi32(rows[0].frac, rows[1].frac, rows[2].frac, rows[3].frac, rows[4].frac,
                                         rows[5].frac, rows[6].frac, rows[7].frac);
    uint32_t k = 0;
    for (; k + 8 <= n; k += 8) {
        __m256i c[8];
        for (uint32_t m = 0; m < 8; ++m)
            c[m] = SeparableColumn(line, sx, cols[k + m], fy);
        StoreTurned8x8(c, out + k, stride);
    }
    for (; k < n; ++k) {
        alignas(32) int32_t lanes[8];
        _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), SeparableColumn(line, sx, cols[k], fy));
        for (uint32_t r = 0; r < 8; ++r)
            out[r * stride + k] = lanes[r];
    }
}

} // namespace

void FrameResampler::LimitWidePath(WidePath widest)
{
    widestPath.store(int(widest), std::memory_order_relaxed);
}

FrameResampler::WidePath FrameResampler::WidePathInUse()
{
    return WidePath(std::min(widestPath.load(std::memory_order_relaxed), int(ProcessorWidePath())));
}

bool FrameResampler::WideRuns() const
{
    if (WidePathInUse() == WidePath::kScalar || !base_)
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

WideRunTerms FrameResampler::TurnedTerms(const double* rowG, const double* rowF, const double* colG,
                                         const double* colF) const
{
    const int pairs = !grey_ ? 0 : sx_ == 2 ? 1 : sy_ == 2 ? 2 : 3;
    return WideRunTerms{base_, sx_, sy_, pairs, colG, colF, scx, scy, rowG, rowF};
}

uint32_t FrameResampler::SampleTurnedRun(int32_t x, uint32_t n, double rowG, double rowF, const double* colG,
                                         const double* colF, int32_t* out) const
{
    const WideRunTerms t = TurnedTerms(&rowG, &rowF, colG, colF);
    return WidePathInUse() == WidePath::kAvx512 ? WideRun512(t, x, n, out) : WideRun(t, x, n, out);
}

void FrameResampler::SampleTurnedPixels(int32_t x, uint32_t n, double rowG, double rowF, const double* colG,
                                        const double* colF, int32_t* out) const
{
    OneRun(TurnedTerms(&rowG, &rowF, colG, colF), x, n, out);
}

void FrameResampler::SampleTurnedBlock(int32_t x, uint32_t n, const double* rowG, const double* rowF,
                                       const double* colG, const double* colF, int32_t* out, uint32_t stride) const
{
    const WideRunTerms t = TurnedTerms(rowG, rowF, colG, colF);
    if (WidePathInUse() == WidePath::kAvx512)
        WideBlock512(t, x, n, out, stride);
    else
        WideBlock(t, x, n, out, stride);
}

bool FrameResampler::WideColumns() const
{
    return grey_ && sy_ == 2 && sx_ != 2;
}

bool FrameResampler::WideSeparable() const
{
    return IsSeparable() && regime < 1 && !isSigned && interpolation != -1 && WideRuns() && WideColumns() &&
           ax.length >= 2 && ay.length >= 2;
}

void FrameResampler::SampleSeparableBlock(const ResampleAxis* cols, uint32_t n, const ResampleAxis* rows,
                                          int32_t* out, uint32_t stride) const
{
    WideSeparableBlock(base_, sx_, cols, n, rows, out, stride);
}

#undef ORV_AVX2
