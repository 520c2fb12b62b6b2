// The brightness pass of the star-fringe map: every pixel of the computed
// region read and calibrated as the computation reads it (without the
// preamplification), on the 8-bit scale.
#include "calib/ComputeState.h"

#include "calib/DebayerIter.h"
#include "calib/PackedBits.h"
#include "image/dRGB16Pixel.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

inline double ElementDouble(const uint8_t* p)
{
    double x;
    std::memcpy(&x, p, 8);
    return x;
}

// NaN gives 0, and the clamp to the largest float below 2^31 keeps the conversion to int defined.
inline int32_t TruncF(float v)
{
    return v == v ? int32_t(std::clamp(v, -2147483520.0f, 2147483520.0f)) : 0;
}

inline uint8_t Byte(int64_t v)
{
    return uint8_t(std::clamp<int64_t>(v, 0, 255));
}

// Calibrates one grey sample in 8.8 fixed point and returns its high byte. It also steps the dark
// and flat cursors, so the calls must follow the pixels of a row in order. In mode 3, a sample of
// 10000 with dark 1000, offset 200 and flat factor 1.5 becomes 8800 x 1.5 + 200 = 13400, which
// returns 52.
uint8_t GreyBrightness(double x, CorrIter& corr)
{
    const double s = x * 256.0;
    // Far below 0 every formula gives 0; the floor keeps the sums in range.
    int32_t v = s == s ? int32_t(std::clamp(s, -1073741824.0, 65535.0)) : 0;
    const int32_t o = corr.offset[0];
    // A cursor that is done is neither read nor stepped; the dark then counts as 0 and the flat
    // factor as 1.
    const bool dark = (corr.mode & 1) && !corr.darkIter.Done();
    const bool flat = (corr.mode & 2) && !corr.flatIter.Done();
    const int32_t d0 = dark ? int32_t(Field(LoadBits(corr.darkIter.Ptr()), 0)) : 0;
    const float t = flat && corr.flatTable ? corr.flatTable[Field(LoadBits(corr.flatIter.Ptr()), 0)] : 1.0f;
    switch (corr.mode) {
    case 1:
        v = v >= d0 ? v - d0 : 0;
        break;
    case 3:
        // The floor at 0 acts before the offset is added back, whereas mode 2 floors the finished
        // sum.
        v = std::max(0, TruncF(float(v - d0 - o) * t) + o);
        break;
    case 2: {
        const float r = float(v - o) * t + float(o);
        v = r < 0.0f ? 0 : TruncF(r);
        break;
    }
    default:
        break;
    }
    if (dark)
        corr.darkIter.Step();
    if (flat)
        corr.flatIter.Step();
    return Byte(v >> 8);
}

} // namespace

void FringeBrightness(const ComputeState& st, ComputeWorker& w, const ComputeTile& t, uint8_t* out)
{
    CorrIter& corr = w.corr;
    // A worker goes from tile to tile, so the cursors left by the last one are replaced.
    corr = st.corr;
    if (st.path == ComputeState::kInterpolate) {
        DebayerIter& it = *w.it;
        w.BeginInterpolation(st, t, false);
        for (uint32_t y = t.y0; y < t.y1; ++y) {
            // BeginInterpolation has already set up row y0; the later rows must be reached one by
            // one in order.
            if (y > t.y0)
                it.NextRow(w.src, &corr);
            uint8_t* o = out + size_t(y) * st.W;
            for (uint32_t x = t.x0; x < t.x1; ++x) {
                it.x = int32_t(x);
                it.Interpolate();
                // Dividing by 768 takes the mean of three channels and drops the low 8 bits in one
                // step: 3 x 65535 gives 255.
                const int64_t sum = int64_t(it.R) + it.G + it.B;
                o[x] = sum < 0 ? 0 : Byte(sum / 768);
            }
        }
        return;
    }
    const int64_t sx = w.src.Lane(0).byteStep;
    const int64_t sy = w.src.Lane(1).byteStep;
    const uint8_t* base = w.src.SetPos(0, 0);
    const int sourceKind = int(st.debayerMode & DebayerIter::kSourceKindMask);
    for (uint32_t y = t.y0; y < t.y1; ++y) {
        // A fresh copy per row makes the cursor position independent of how far the previous row
        // stepped.
        corr = st.corr;
        if (corr.mode && !(corr.SetLanePos(1, y) && corr.SetLanePos(0, t.x0)))
            corr.Reset();
        const uint8_t* p = base + int64_t(y) * sy + int64_t(t.x0) * sx;
        uint8_t* o = out + size_t(y) * st.W;
        for (uint32_t x = t.x0; x < t.x1; ++x, p += sx) {
            if (st.path == ComputeState::kMosaic) {
                int32_t v;
                if (sourceKind == DebayerIter::kSourceWord16) {
                    v = int32_t(Field(LoadBits(p), 0));
                } else {
                    const double e = ElementDouble(p);
                    // The range test also rejects NaN, because converting such values to int is
                    // undefined. The low byte moves to the high one: 0x010203 gives 0x0300.
                    v = (e == e && e > -2147483648.0 && e < 2147483648.0 ? (int32_t(e) & 0xFF) : 0) << 8;
                }
                v = corr.ApplySample(v);
                o[x] = v < 0 ? 0 : Byte(v >> 8);
                continue;
            }
            if (st.kind == 2) {
                o[x] = GreyBrightness(ElementDouble(p), corr);
                continue;
            }
            if (st.kind != 0 && st.kind != 1) {
                o[x] = 0;
                continue;
            }
            uint64_t bits;
            if (st.kind == 1) {
                // The fourth word is cleared, so the correction gets the three channels alone.
                bits = LoadBits(p) & 0x0000FFFFFFFFFFFFull;
            } else {
                const int64_t n = PackedRgb8Int(ElementDouble(p));
                // Each 8-bit channel lands in the high byte of its own word, lowest byte first,
                // which puts it on the 16-bit scale of kind 1.
                bits = (uint64_t(n & 0xFF) << 8) | (uint64_t((n >> 8) & 0xFF) << 24) |
                       (uint64_t((n >> 16) & 0xFF) << 40);
            }
            double px;
            StoreBits(&px, bits);
            corr.Apply(&px);
            const uint64_t r = LoadBits(&px);
            o[x] = Byte((int64_t(Field(r, 0)) + Field(r, 1) + Field(r, 2)) / 768);
        }
    }
}
