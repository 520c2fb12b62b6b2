// The run of a turned row whose pixels all lie inside the frame, sampled
// eight pixels at a time in the 256-bit registers where the processor has
// them and lacks the 512-bit ones (FrameResamplerWide512.cpp). Every value
// is the one of TurnedPosition, PointAt and SampleGreyInside to the bit: the
// positions take the same operations in the same order (no fused
// multiply-add: the whole build compiles with -ffp-contract=off and this code
// enables no FMA), the floor and the split into 1/65536 are exact in either
// form, and the bilinear value is formed exactly in doubles (see below).
#include "stack/FrameResampler.h"

#include "stack/FrameResamplerWide.h"
#include "stack/WideTurn.h"

#include <immintrin.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>

namespace {

std::atomic<int> widestPath{int(FrameResampler::WidePath::kAvx512)};

FrameResampler::WidePath ProcessorWidePath()
{
    static const FrameResampler::WidePath path = ProcessorHasWideRuns512()        ? FrameResampler::WidePath::kAvx512
                                                 : __builtin_cpu_supports("avx2") ? FrameResampler::WidePath::kAvx2
                                                                                  : FrameResampler::WidePath::kScalar;
    return path;
}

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

// Bilinear of eight lanes: along the rows, h = p0 2^16 + fx (p1 - p0) lies
// in [0, 2^32), so its 32 bits are exact however the terms wrap; less 2^31
// it is a signed 32-bit number (WideVertical).
__attribute__((target("avx2"), always_inline)) inline __m256i WideBilinearEight(__m256i p00, __m256i p10, __m256i p01,
                                                                               __m256i p11, __m256i fx, __m256i fy)
{
    const __m256i bias = _mm256_set1_epi32(int32_t(0x80000000u));
    const __m256i hs0 = _mm256_xor_si256(
        _mm256_add_epi32(_mm256_slli_epi32(p00, 16), _mm256_mullo_epi32(fx, _mm256_sub_epi32(p10, p00))), bias);
    const __m256i hs1 = _mm256_xor_si256(
        _mm256_add_epi32(_mm256_slli_epi32(p01, 16), _mm256_mullo_epi32(fx, _mm256_sub_epi32(p11, p01))), bias);
    const __m128i lowHalf =
        WideVertical(_mm256_castsi256_si128(hs0), _mm256_castsi256_si128(hs1), _mm256_castsi256_si128(fy));
    const __m128i highHalf = WideVertical(_mm256_extracti128_si256(hs0, 1), _mm256_extracti128_si256(hs1, 1),
                                          _mm256_extracti128_si256(fy, 1));
    return _mm256_set_m128i(highHalf, lowHalf);
}

// The samples of eight positions (g0, f0: the first four, g1, f1: the
// others), all inside the frame.
__attribute__((target("avx2"), always_inline)) inline __m256i WideEight(const WideRunTerms& t, __m256d g0, __m256d f0,
                                                                       __m256d g1, __m256d f1)
{
    const __m256i one = _mm256_set1_epi32(resample_detail::kFineOne);
    const __m256i low = _mm256_set1_epi32(0xFFFF);
    const int* const row0 = reinterpret_cast<const int*>(t.base);
    const int* const row1 = reinterpret_cast<const int*>(t.base + t.sy);
    const int* const col1 = reinterpret_cast<const int*>(t.base + t.sx);
    const int* const both = reinterpret_cast<const int*>(t.base + t.sx + t.sy);
    __m128i gi[2], gf[2], fi[2], ff[2];
    WideSplit(g0, gi[0], gf[0]);
    WideSplit(f0, fi[0], ff[0]);
    WideSplit(g1, gi[1], gf[1]);
    WideSplit(f1, fi[1], ff[1]);
    __m256i i = _mm256_set_m128i(gi[1], gi[0]), fx = _mm256_set_m128i(gf[1], gf[0]);
    __m256i j = _mm256_set_m128i(fi[1], fi[0]), fy = _mm256_set_m128i(ff[1], ff[0]);
    // A fraction that rounds to a whole pixel moves on to the next one.
    const __m256i cxr = _mm256_cmpeq_epi32(fx, one), cyr = _mm256_cmpeq_epi32(fy, one);
    i = _mm256_sub_epi32(i, cxr);
    fx = _mm256_andnot_si256(cxr, fx);
    j = _mm256_sub_epi32(j, cyr);
    fy = _mm256_andnot_si256(cyr, fy);
    const __m256i offset =
        _mm256_add_epi32(_mm256_mullo_epi32(i, _mm256_set1_epi32(t.sx)), _mm256_mullo_epi32(j, _mm256_set1_epi32(t.sy)));
    __m256i p00, p10, p01, p11;
    // Where the eight neighbourhoods follow one another along the line in
    // which the samples lie side by side (one index the first lane's plus the
    // lane) and lie in one line c or in the lines c and c + 1 (the rows of a
    // turned frame drift across its lines), the four neighbours of all lanes
    // are runs of eight samples of lines c, c + 1 and c + 2, each lane taking
    // its own line's and the next one's. Each run ends at a lane's neighbour
    // on the frame.
    if (t.pairs != 0) {
        const __m256i along = t.pairs == 1 ? i : j, across = t.pairs == 1 ? j : i;
        const __m256i steps = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
        const __m256i follow =
            _mm256_cmpeq_epi32(along, _mm256_add_epi32(_mm256_permutevar8x32_epi32(along, _mm256_setzero_si256()), steps));
        // The lines move monotonically: the first or the last lane holds the
        // lowest.
        const int32_t c = std::min(_mm256_cvtsi256_si32(across), _mm256_extract_epi32(across, 7));
        const __m256i d = _mm256_sub_epi32(across, _mm256_set1_epi32(c));
        const __m256i next = _mm256_cmpeq_epi32(d, _mm256_set1_epi32(1));
        const __m256i lines = _mm256_or_si256(_mm256_cmpeq_epi32(d, _mm256_setzero_si256()), next);
        if (_mm256_movemask_epi8(_mm256_and_si256(follow, lines)) == -1) {
            const int64_t line = t.pairs == 1 ? t.sy : t.sx;
            const uint8_t* const p = t.base + 2 * int64_t(_mm256_cvtsi256_si32(along)) + int64_t(c) * line;
            auto eight = [](const uint8_t* q) __attribute__((always_inline)) {
                return _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
            };
            // The rows of a block that follow read on along the line: its
            // next cache line, which no processor's stride detector foresees
            // when the lines lie a column of bytes apart.
            _mm_prefetch(reinterpret_cast<const char*>(p) + 64, _MM_HINT_T0);
            __m256i h0 = _mm256_cvtepu16_epi32(eight(p));
            __m256i h1 = _mm256_cvtepu16_epi32(eight(p + 2));
            __m256i h2 = _mm256_cvtepu16_epi32(eight(p + line));
            __m256i h3 = _mm256_cvtepu16_epi32(eight(p + line + 2));
            if (!_mm256_testz_si256(next, next)) {
                h0 = _mm256_blendv_epi8(h0, h2, next);
                h1 = _mm256_blendv_epi8(h1, h3, next);
                h2 = _mm256_blendv_epi8(h2, _mm256_cvtepu16_epi32(eight(p + 2 * line)), next);
                h3 = _mm256_blendv_epi8(h3, _mm256_cvtepu16_epi32(eight(p + 2 * line + 2)), next);
            }
            // h0 .. h3: at (a, c), (a + 1, c), (a, c + 1), (a + 1, c + 1).
            return t.pairs == 1 ? WideBilinearEight(h0, h1, h2, h3, fx, fy) : WideBilinearEight(h0, h2, h1, h3, fx, fy);
        }
    }
    if (t.pairs == 1) {
        // Sample i and i + 1 of a row in one 32-bit word; both lie on the
        // frame.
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
    return WideBilinearEight(p00, p10, p01, p11, fx, fy);
}

// Pixels x .. x + n - 1 of one row, eight at a time.
__attribute__((target("avx2"))) uint32_t WideRun(const WideRunTerms& t, int32_t x, uint32_t n, int32_t* out)
{
    const __m256d rowG = _mm256_set1_pd(t.rowG[0]), rowF = _mm256_set1_pd(t.rowF[0]);
    const __m256d scx = _mm256_set1_pd(t.scx), scy = _mm256_set1_pd(t.scy);
    const uint32_t groups = n / 8;
    for (uint32_t k = 0; k < groups; ++k) {
        const uint32_t c = uint32_t(x) + 8 * k;
        // TurnedPosition: g = m0 dx + rowG + scx; f = scy - (m1 dx + rowF).
        const __m256d g0 = _mm256_add_pd(_mm256_add_pd(_mm256_loadu_pd(t.colG + c), rowG), scx);
        const __m256d f0 = _mm256_sub_pd(scy, _mm256_add_pd(_mm256_loadu_pd(t.colF + c), rowF));
        const __m256d g1 = _mm256_add_pd(_mm256_add_pd(_mm256_loadu_pd(t.colG + c + 4), rowG), scx);
        const __m256d f1 = _mm256_sub_pd(scy, _mm256_add_pd(_mm256_loadu_pd(t.colF + c + 4), rowF));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 8 * k), WideEight(t, g0, f0, g1, f1));
    }
    return groups * 8;
}

// Column c of eight rows: TurnedPosition's sums (a + b is b + a to the bit).
__attribute__((target("avx2"))) inline __m256i WideColumn(const WideRunTerms& t, __m256d rowG0, __m256d rowF0,
                                                         __m256d rowG1, __m256d rowF1, __m256d scx, __m256d scy,
                                                         uint32_t c)
{
    const __m256d cg = _mm256_set1_pd(t.colG[c]), cf = _mm256_set1_pd(t.colF[c]);
    return WideEight(t, _mm256_add_pd(_mm256_add_pd(cg, rowG0), scx), _mm256_sub_pd(scy, _mm256_add_pd(cf, rowF0)),
                     _mm256_add_pd(_mm256_add_pd(cg, rowG1), scx), _mm256_sub_pd(scy, _mm256_add_pd(cf, rowF1)));
}

// Columns x .. x + n - 1 of eight rows, a column at a time (the eight rows
// in the lanes), row r's samples to out + r stride.
__attribute__((target("avx2"))) void WideBlock(const WideRunTerms& t, int32_t x, uint32_t n, int32_t* out,
                                               uint32_t stride)
{
    const __m256d rowG0 = _mm256_loadu_pd(t.rowG), rowG1 = _mm256_loadu_pd(t.rowG + 4);
    const __m256d rowF0 = _mm256_loadu_pd(t.rowF), rowF1 = _mm256_loadu_pd(t.rowF + 4);
    const __m256d scx = _mm256_set1_pd(t.scx), scy = _mm256_set1_pd(t.scy);
    uint32_t k = 0;
    for (; k + 8 <= n; k += 8) {
        __m256i c[8];
        for (int m = 0; m < 8; ++m)
            c[m] = WideColumn(t, rowG0, rowF0, rowG1, rowF1, scx, scy, uint32_t(x) + k + uint32_t(m));
        StoreTurned8x8(c, out + k, stride);
    }
    for (; k < n; ++k) {
        alignas(32) int32_t lanes[8];
        _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), WideColumn(t, rowG0, rowF0, rowG1, rowF1, scx, scy, uint32_t(x) + k));
        for (uint32_t r = 0; r < 8; ++r)
            out[r * stride + k] = lanes[r];
    }
}

// Column a of eight rows of an unturned frame held by columns, the rows
// following one another on the frame from the samples at line: SampleGrey's
// formula at the column's fraction and each row's (fy).
__attribute__((target("avx2"), always_inline)) inline __m256i SeparableColumn(const uint8_t* line, int64_t sx,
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
    return WideBilinearEight(p00, p10, p01, p11, _mm256_set1_epi32(a.frac), fy);
}

__attribute__((target("avx2"))) void WideSeparableBlock(const uint8_t* base, int64_t sx, const ResampleAxis* cols,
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

uint32_t FrameResampler::SampleTurnedRun(int32_t x, uint32_t n, double rowG, double rowF, const double* colG,
                                         const double* colF, int32_t* out) const
{
    const int pairs = !grey_ ? 0 : sx_ == 2 ? 1 : 2;
    const WideRunTerms t{base_, int32_t(sx_), int32_t(sy_), pairs, colG, colF, scx, scy, &rowG, &rowF};
    return WidePathInUse() == WidePath::kAvx512 ? WideRun512(t, x, n, out) : WideRun(t, x, n, out);
}

void FrameResampler::SampleTurnedBlock(int32_t x, uint32_t n, const double* rowG, const double* rowF,
                                       const double* colG, const double* colF, int32_t* out, uint32_t stride) const
{
    const int pairs = !grey_ ? 0 : sx_ == 2 ? 1 : 2;
    const WideRunTerms t{base_, int32_t(sx_), int32_t(sy_), pairs, colG, colF, scx, scy, rowG, rowF};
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
