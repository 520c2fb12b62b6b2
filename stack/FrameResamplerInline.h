// The per-pixel steps of the resampler, inline so that the accumulator's
// loops compile them into their bodies: position to footprint with the edge
// rules, and the colour sample.
#pragma once

#include "calib/PackedBits.h"
#include "image/dRGB16Pixel.h"
#include "stack/FrameResampler.h"

namespace resample_detail {

// Positions far outside any frame are held at +-2^29 before they become
// integers, so no conversion overflows; such pixels are rejected anyway.
inline double Bounded(double p)
{
    constexpr double kFar = 536870912.0;
    if (!(p > -kFar))
        return -kFar;
    return p < kFar ? p : kFar;
}

// floor() of a bounded position without a library call (the baseline
// instruction set has no rounding instruction).
inline int32_t FloorInt(double p)
{
    const double b = Bounded(p);
    const int32_t t = static_cast<int32_t>(b);
    return t > b ? t - 1 : t;
}

// An output index plus a whole shift, held in the same range.
inline int32_t Shifted(int32_t x, int32_t shift)
{
    return static_cast<int32_t>(Bounded(double(int64_t(x) + shift)));
}

// A share of 0 .. 1 in 1/256, rounded: a truncation would move every sample
// by 1/512 pixel towards the top left.
inline int32_t Share256(double share)
{
    return static_cast<int32_t>(share * 256.0 + 0.5);
}

// Interpolation fractions are held in 1/65536 pixel. In 1/256 steps every
// star of a hardly turned frame would be moved by the same rounding (up to
// 1/512 pixel each way): the fraction hardly changes across a star, so the
// errors of its pixels add up instead of cancelling.
constexpr int kFineBits = 16;
constexpr int32_t kFineOne = int32_t(1) << kFineBits;
constexpr int32_t kFineHalf = kFineOne / 2;

// Index and interpolation fraction of a position: a fraction that rounds to
// a whole pixel moves on to the next one.
inline void SplitPosition(int32_t& i, int32_t& frac, double rest)
{
    frac = static_cast<int32_t>(rest * double(kFineOne) + 0.5);
    if (frac == kFineOne) {
        ++i;
        frac = 0;
    }
}

// Bilinear value of four unsigned samples at fractions fx, fy (1/65536),
// truncated; the exact value times 2^32 lies below 2^48, so the sum is taken
// modulo 2^64 and the partial terms may wrap.
[[gnu::always_inline]] inline uint32_t Bilinear(uint64_t p00, uint64_t p10, uint64_t p01, uint64_t p11, uint64_t fx,
                                                uint64_t fy)
{
    const uint64_t v = ((p10 - p00) * fx << kFineBits) + fy * (((p01 - p00) << kFineBits) + fx * (p11 - p01 - p10 + p00)) +
                       (p00 << (2 * kFineBits));
    return uint32_t(v >> (2 * kFineBits));
}

} // namespace resample_detail

// A fraction within 1/512 pixel of the first or the last pixel counts as
// on it, so a frame placed by a shift far below a pixel still covers the
// output's first and last column and row.
inline int ResampleAxis::ClipPoint()
{
    constexpr int32_t kSnap = resample_detail::kFineOne / 512;
    if (i < 0) {
        ++i;
        if (i < 0 || frac < resample_detail::kFineHalf)
            return 0;
        const bool on = frac >= resample_detail::kFineOne - kSnap;
        frac = 0;
        return on ? 7 : 4;
    }
    // A sample right on the last pixel needs no neighbour: it lies inside.
    if (i < length - 1)
        return 7;
    if (i == length - 1 && frac < kSnap) {
        frac = 0;
        return 7;
    }
    if (i >= length || frac >= resample_detail::kFineHalf)
        return 0;
    frac = 0;
    return 1;
}

inline int ResampleAxis::ClipSpan()
{
    int code = 7;
    if (i < 0) {
        interior += i;
        if (interior >= 0) {
            first = 256;
        } else {
            ++interior;
            if (interior < 0 || frac < 128)
                return 0;
            first = frac;
            frac = 0;
        }
        i = 0;
        code = 6;
    }
    if (int64_t(i) + interior + 1 < length)
        return code;
    if (i >= length)
        return 0;
    interior = length - i - 1;
    if (i == length - 1 && first < 128)
        return 0;
    frac = 0;
    return code & ~4;
}

[[gnu::always_inline]] inline void ResampleAxis::PointAt(double p)
{
    const int32_t t = static_cast<int32_t>(p);
    i = t > p ? t - 1 : t;
    resample_detail::SplitPosition(i, frac, p - double(i));
}

// Interpolating regimes are reached only after the caller found
// -footprint < p < length, so p converts to an integer as it is.
[[gnu::always_inline]] inline int FrameResampler::AxisFromPosition(ResampleAxis& a, double p) const
{
    if (regime >= 1) {
        p = resample_detail::Bounded(p);
        a.i = resample_detail::FloorInt(p);
        a.first = 256 - resample_detail::Share256(p - double(a.i));
        const double q = resample_detail::Bounded(p + footprint);
        const int32_t ql = resample_detail::FloorInt(q);
        a.interior = ql - a.i - 1;
        a.frac = resample_detail::Share256(q - double(ql));
        return a.ClipSpan();
    }
    if (regime == 0) {
        a.PointAt(p);
        return a.ClipPoint();
    }
    const int32_t t = static_cast<int32_t>(p);
    a.i = t > p ? t - 1 : t;
    const double u = p - double(a.i) + footprint;
    a.frac = 0;
    if (u > 1.0) {
        resample_detail::SplitPosition(a.i, a.frac, (u - 1.0) / footprint);
        if (interpolation == 1) {
            if (a.frac > resample_detail::kFineOne / 4) {
                ++a.i;
                a.frac = 0;
            } else if (a.frac < resample_detail::kFineOne / 4) {
                a.frac = 0;
            }
        }
    }
    return a.ClipPoint();
}

[[gnu::always_inline]] inline void FrameResampler::TurnRow(int32_t y, double& rowG, double& rowF) const
{
    const double dy = cy - y;
    rowG = m[3] * dy;
    rowF = m[4] * dy;
}

[[gnu::always_inline]] inline void FrameResampler::TurnedPosition(int32_t x, double rowG, double rowF, double& g,
                                                                  double& f) const
{
    const double dx = x - cx;
    g = m[0] * dx + rowG + scx;
    f = scy - (m[1] * dx + rowF);
}

// Whether a footprint at (g, f) can reach the frame; false for NaN positions.
[[gnu::always_inline]] inline bool FrameResampler::Reaches(double g, double f) const
{
    return g < ax.length && g > -footprint && f < ay.length && f > -footprint;
}

[[gnu::always_inline]] inline int FrameResampler::MapPosition(double g, double f)
{
    if (!Reaches(g, f))
        return 0;
    const int a = AxisFromPosition(ax, g);
    if (a == 0)
        return 0;
    const int b = AxisFromPosition(ay, f);
    return a < b ? a : b;
}

[[gnu::always_inline]] inline int FrameResampler::MapPixel(int32_t x, int32_t y)
{
    if (mode <= kShiftXY) {
        ax.i = resample_detail::Shifted(x, ix0);
        ax.frac = ax.first;
        ay.i = resample_detail::Shifted(y, iy0);
        ay.frac = ay.first;
        const int a = ax.ClipPoint();
        const int b = ay.ClipPoint();
        return a < b ? a : b;
    }
    double g, f;
    if (mode == kRotate) {
        double rowG, rowF;
        TurnRow(y, rowG, rowF);
        TurnedPosition(x, rowG, rowF, g, f);
    } else if (mode == kScale) {
        g = x * m[8] - cx;
        f = y * m[8] - cy;
    } else {
        double dx = x - cx, dy = y - cy;
        poly.Map(dx, dy);
        g = dx + scx;
        f = dy + scy;
    }
    return MapPosition(g, f);
}

inline bool FrameResampler::MapsInside() const
{
    return mode == kRotate && regime == 0 && !isSigned && interpolation != -1 && base_ && ax.length >= 2 &&
           ay.length >= 2;
}

[[gnu::always_inline]] inline bool ResampleAxis::PointInside(double p)
{
    PointAt(p);
    return i >= 0 && i < length - 1;
}

[[gnu::always_inline]] inline bool FrameResampler::MapInside(double g, double f)
{
    return Reaches(g, f) && ax.PointInside(g) && ay.PointInside(f);
}

// The packed pixel at p of a frame's array, or of a grey frame's samples
// (the pixel with three equal colours each stands for).
inline uint64_t LoadFrameBits(const uint8_t* p, bool grey)
{
    if (grey) {
        uint16_t v;
        std::memcpy(&v, p, sizeof v);
        return dRGB16Pixel::GreyBits(v);
    }
    return LoadBits(p);
}

inline uint64_t FrameResampler::Pixel(int32_t x, int32_t y) const
{
    return LoadFrameBits(base_ + x * sx_ + int64_t(y) * sy_, grey_);
}

inline int32_t FrameResampler::Channel(uint64_t bits, int c) const
{
    const int32_t v = int32_t(Field(bits, c));
    if (isSigned && (Field(bits, 3) & (0x10u << c)))
        return v - 65536;
    return v;
}

[[gnu::always_inline]] inline void FrameResampler::SampleRGB(int32_t out[3]) const
{
    if (regime >= 1 || isSigned || interpolation == -1) {
        SampleOther(out);
        return;
    }
    const int32_t i = ax.i, j = ay.i;
    const uint64_t fx = uint32_t(ax.frac), fy = uint32_t(ay.frac);
    const uint64_t b00 = Pixel(i, j);
    const uint64_t b10 = fx ? Pixel(i + 1, j) : b00;
    const uint64_t b01 = fy ? Pixel(i, j + 1) : b00;
    const uint64_t b11 = fy ? (fx ? Pixel(i + 1, j + 1) : b01) : b10;
#pragma GCC unroll 3
    for (int c = 0; c < 3; ++c)
        out[c] = int32_t(resample_detail::Bilinear(Field(b00, c), Field(b10, c), Field(b01, c), Field(b11, c), fx, fy));
}

[[gnu::always_inline]] inline int32_t FrameResampler::SampleGrey() const
{
    if (regime >= 1 || isSigned || interpolation == -1) {
        int32_t out[3];
        SampleOther(out);
        return out[0];
    }
    // SampleRGB's bilinear formula on the first colour.
    const int32_t i = ax.i, j = ay.i;
    const uint64_t fx = uint32_t(ax.frac), fy = uint32_t(ay.frac);
    const uint64_t p00 = Field(Pixel(i, j), 0);
    const uint64_t p10 = fx ? Field(Pixel(i + 1, j), 0) : p00;
    const uint64_t p01 = fy ? Field(Pixel(i, j + 1), 0) : p00;
    const uint64_t p11 = fy ? (fx ? Field(Pixel(i + 1, j + 1), 0) : p01) : p10;
    return int32_t(resample_detail::Bilinear(p00, p10, p01, p11, fx, fy));
}
