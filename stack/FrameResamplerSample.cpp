// Reading a mapped footprint of the frame: bilinear or nearest samples at
// fractions in 1/65536, box sums over reducing footprints (64-bit, so large
// footprints do not overflow), Bayer blocks by colour and alpha-weighted
// sums in double.
#include "stack/FrameResampler.h"


#include <cmath>

namespace {

// A double product truncated to an integer, held inside the int64 range
// (NaN gives 0).
inline int64_t TruncWide(double v)
{
    constexpr double kMax = 9.0e18;
    if (!(v > -kMax))
        return v != v ? 0 : -int64_t(kMax);
    return v < kMax ? static_cast<int64_t>(v) : int64_t(kMax);
}

// Weight of a source pixel of a reducing footprint whose axis weights are
// wa and wb: exact when one of them is whole, else the corner rounding.
inline int64_t ReducedTerm(int64_t v, int32_t wa, int32_t wb, bool isSigned)
{
    if (wa == 256)
        return v * wb;
    if (wb == 256)
        return v * wa;
    if (isSigned)
        return ((int64_t(wa) * wb) >> 1) * v >> 7;
    return (v * wa * wb) >> 8;
}

// The weights along one axis of a reducing footprint, visited in order.
template <class Fn>
void ForSpan(const ResampleAxis& a, Fn fn)
{
    if (a.first != 0)
        fn(a.i, a.first);
    for (int32_t k = 1; k <= a.interior; ++k)
        fn(a.i + k, 256);
    if (a.frac != 0)
        fn(a.i + a.interior + 1, a.frac);
}

} // namespace

void FrameResampler::SampleOther(int32_t out[3]) const
{
    if (regime >= 1) {
        SampleReduced(out);
        return;
    }
    const int32_t i = ax.i, j = ay.i, fx = ax.frac, fy = ay.frac;
    constexpr int32_t kHalf = resample_detail::kFineHalf;
    if (interpolation == -1) {
        const uint64_t p = Pixel(i + (fx >= kHalf), j + (fy >= kHalf));
        for (int c = 0; c < 3; ++c)
            out[c] = Channel(p, c);
        return;
    }
    const uint64_t b00 = Pixel(i, j);
    const uint64_t b10 = fx ? Pixel(i + 1, j) : b00;
    const uint64_t b01 = fy ? Pixel(i, j + 1) : b00;
    const uint64_t b11 = fy ? (fx ? Pixel(i + 1, j + 1) : b01) : b10;
    for (int c = 0; c < 3; ++c) {
        const int64_t p00 = Channel(b00, c), p10 = Channel(b10, c);
        const int64_t p01 = Channel(b01, c), p11 = Channel(b11, c);
        // The exact value times 2^32 (below 2^52 in magnitude), floored.
        constexpr int kBits = resample_detail::kFineBits;
        const int64_t cross = p11 - p01 - p10 + p00;
        const int64_t v = (p10 - p00) * fx * (int64_t(1) << kBits) +
                          fy * ((p01 - p00) * (int64_t(1) << kBits) + fx * cross) + p00 * (int64_t(1) << (2 * kBits));
        out[c] = isSigned ? int32_t(v >> (2 * kBits)) : int32_t((v >> (2 * kBits)) & 0xFFFF);
    }
}

void FrameResampler::SampleReduced(int32_t out[3]) const
{
    int64_t sum[3] = {0, 0, 0};
    ForSpan(ax, [&](int32_t x, int32_t wx) {
        ForSpan(ay, [&](int32_t y, int32_t wy) {
            const uint64_t p = Pixel(x, y);
            for (int c = 0; c < 3; ++c)
                sum[c] += ReducedTerm(Channel(p, c), wx, wy, isSigned);
        });
    });
    for (int c = 0; c < 3; ++c)
        out[c] = int32_t(sum[c] / norm);
}

void FrameResampler::SampleBayer(int32_t out[6], int columnPhase, int rowPhase) const
{
    for (int k = 0; k < 6; ++k)
        out[k] = 0;
    const int32_t i = ax.i, j = ay.i, fx = ax.frac, fy = ay.frac;
    // On the last column or row a block pixel beyond it has no weight and
    // is not read; a block that needs it gives nothing.
    if ((i >= ax.length - 1 && fx != 0) || (j >= ay.length - 1 && fy != 0))
        return;
    if (regime >= 1) {
        if (i >= ax.length - 1 || j >= ay.length - 1)
            return;
        SampleRGB(out);
        out[3] = out[4] = out[5] = 256;
        return;
    }
    static constexpr int kColours[4][4] = {{1, 2, 0, 1}, {2, 1, 1, 0}, {0, 1, 1, 2}, {1, 0, 2, 1}};
    // The colour sums hold their weights in 1/256: the block is weighted at
    // the fractions rounded to 1/256, so that a sample and its weight agree.
    const int32_t gx = (fx + 128) >> 8, gy = (fy + 128) >> 8;
    const int32_t fxy = gx * gy / 256;
    const int32_t w[4] = {256 - gx - gy + fxy, gx - fxy, gy - fxy, fxy};
    const int32_t i1 = fx != 0 ? i + 1 : i, j1 = fy != 0 ? j + 1 : j;
    const uint64_t p[4] = {Pixel(i, j), Pixel(i1, j), Pixel(i, j1), Pixel(i1, j1)};
    const int phase = ((i ^ columnPhase) & 1) + 2 * ((j ^ rowPhase) & 1);
    bool seen[3] = {false, false, false};
    for (int b = 0; b < 4; ++b) {
        const int k = kColours[phase][b];
        const int32_t v = int32_t((int64_t(Channel(p[b], k)) * w[b]) >> 8);
        if (!seen[k]) {
            out[k] = v;
            out[3 + k] = w[b];
            seen[k] = true;
        } else if (interpolation != -1) {
            out[k] += v;
            out[3 + k] += w[b];
        } else if (w[b] > out[3 + k]) {
            out[k] = v;
            out[3 + k] = w[b];
        }
    }
}

void FrameResampler::SampleWeighted(int64_t out[4], double gain) const
{
    if (regime >= 1) {
        double sum[3] = {0, 0, 0}, weight = 0;
        ForSpan(ax, [&](int32_t x, int32_t wx) {
            ForSpan(ay, [&](int32_t y, int32_t wy) {
                const uint64_t p = Pixel(x, y);
                const int32_t w = (wx == 256) ? wy : (wy == 256) ? wx : (wx * wy) >> 8;
                const double wa = double(w) * Field(p, 3);
                weight += wa;
                for (int c = 0; c < 3; ++c)
                    sum[c] += wa * Field(p, c);
            });
        });
        const double g = gain / norm;
        for (int c = 0; c < 3; ++c)
            out[c] = TruncWide(sum[c] * g);
        out[3] = TruncWide(weight * g * 256.0);
        return;
    }
    const int32_t i = ax.i, j = ay.i, fx = ax.frac, fy = ay.frac;
    const uint64_t b00 = Pixel(i, j);
    const uint64_t b10 = fx ? Pixel(i + 1, j) : b00;
    const uint64_t b01 = fy ? Pixel(i, j + 1) : b00;
    const uint64_t b11 = fy ? (fx ? Pixel(i + 1, j + 1) : b01) : b10;
    const double fxd = fx / double(resample_detail::kFineOne), fyd = fy / double(resample_detail::kFineOne);
    const int64_t a00 = Field(b00, 3), a10 = Field(b10, 3), a01 = Field(b01, 3), a11 = Field(b11, 3);
    for (int c = 0; c < 3; ++c) {
        const double q00 = double(a00) * Field(b00, c), q10 = double(a10) * Field(b10, c);
        const double q01 = double(a01) * Field(b01, c), q11 = double(a11) * Field(b11, c);
        const double v = ((q11 - q01 - q10 + q00) * fxd + (q01 - q00)) * fyd + (q10 - q00) * fxd + q00;
        out[c] = TruncWide(v * gain);
    }
    // The alpha's bilinear value in 1/256.
    const uint32_t w = resample_detail::Bilinear(uint64_t(a00) << 8, uint64_t(a10) << 8, uint64_t(a01) << 8,
                                                 uint64_t(a11) << 8, uint32_t(fx), uint32_t(fy));
    out[3] = TruncWide(double(w) * gain);
}
