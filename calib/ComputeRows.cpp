// The pixel loop of the image computation for a tile of the target: read
// and calibrate by the Bayer path, level tables, gradation (joint or per
// channel, moderated in star fringes), saturation or grey, and output.
// Integer arithmetic and table look-ups only.
#include "calib/ComputeState.h"

#include "calib/DebayerIter.h"
#include "calib/PackedBits.h"
#include "calib/StarFringeMap.h"
#include "image/dRGB16Pixel.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// The result also serves as an index into the level tables of 65536 entries, so the callers of
// Finish rely on this range.
inline int32_t Clamp16(int64_t v)
{
    return v < 0 ? 0 : (v > 65535 ? 65535 : int32_t(v));
}

inline double RowElementDouble(const uint8_t* p)
{
    double x;
    std::memcpy(&x, p, 8);
    return x;
}

// Samples far below 0 are all calibrated to 0; held at this floor, the
// dark and offset can still be subtracted without leaving the int range.
constexpr int32_t kSampleFloor = -(1 << 30);

// trunc(min(65535, x x 256)) of a grey 8.8 element; NaN gives 0.
inline int32_t Grey88(double x)
{
    const double v = x * 256.0;
    if (!(v == v))
        return 0;
    // There is no floor at 0 yet, since a negative sample still has to pass the preamplification,
    // dark and flat.
    return int32_t(std::clamp(v, double(kSampleFloor), 65535.0));
}

// The element of a 24-bit colour value as an integer; NaN and values out of
// range give 0.

inline int32_t Preamp(int64_t v, uint32_t P)
{
    // P is 8.8 fixed point, so 256 means 1: v = 1000 with P = 384 gives 1500. The upper bound is
    // the int range and not 65535, so highlights above 16 bits survive until the dark and flat
    // have been applied.
    const int64_t r = (v * int64_t(P)) >> 8;
    return int32_t(std::clamp<int64_t>(r, kSampleFloor, INT32_MAX));
}

// The moderation weight of a fringe pixel in 1/256, or -1 when the pixel
// is not on the flank of a brighter object.
inline int64_t FringeWeight(const ComputeState& st, const uint8_t* e)
{
    const int e0 = e[StarFringeMap::kEnvelope];
    const int e1 = e[StarFringeMap::kBackground];
    const int e2 = e[StarFringeMap::kBrightness];
    // The threshold is a fraction of the room between background and 255. With background 55 and
    // threshold 0.25 it is 55 + 50 = 105, and the envelope must exceed that.
    const int t = e1 + int((255 - e1) * st.threshold);
    if (e0 <= t)
        return -1;
    // A negative threshold reaches flat pixels (envelope = background):
    // they keep their own gain.
    if (e0 == e1)
        return 256;
    // q = 0 at the core, 256 at the background; a pixel halfway between
    // takes the core's slope, both ends keep their own.
    const int64_t q = (int64_t(e0 - e2) * 256) / (e0 - e1);
    // The distance from the halfway point sets the blend: a is 0 at q = 128 and 256 at q = 0 or
    // 256, where w vanishes and the weight is 1. With envelope 200, background 100 and brightness
    // 150, q is 128, so the weight is purely the slope ratio slope[200] / slope[150] in 1/256.
    // Outside 0..256 w stays 0 and a alone is the weight.
    const int64_t a = q * 2 - 256 < 0 ? 256 - q * 2 : q * 2 - 256;
    const int64_t w = std::max<int64_t>(0, 256 - a);
    return (w * st.slope[e0]) / std::max<uint16_t>(1, st.slope[e2]) + a;
}

// Steps from the level tables to the output for one pixel. S is the Bayer
// colour in the mosaic path, else -1; e is the pixel's fringe element.
inline void Finish(const ComputeState& st, int32_t R, int32_t G, int32_t B, uint16_t tag, int S,
                   const uint8_t* e, uint8_t* out)
{
    int32_t ch[3] = {R, G, B};
    // In the mosaic path only the sample's own colour goes through its level table; the other two
    // channels keep what MosaicRow put there.
    if (S >= 0) {
        ch[S] = st.Level(S)[ch[S]];
    } else {
        for (int c = 0; c < 3; ++c)
            ch[c] = st.Level(c)[ch[c]];
    }
    if (st.anyGraded) {
        const uint16_t* grad = st.gradation;
        // Joint gradation derives one factor from the mean and applies it to the graded channels,
        // which keeps their ratios. With n = 3 and channels 3000, 6000, 9000 the mean is 6000; if
        // the table gives 9000 there, f is 1.5 and the channels become 4500, 9000, 13500.
        if (st.joint) {
            const uint32_t sum = uint32_t(ch[0]) + uint32_t(ch[1]) + uint32_t(ch[2]);
            double f = 1.0;
            // This test makes m at least 1, so the division below cannot meet a zero; darker
            // pixels keep the factor 1.
            if (sum >= uint32_t(st.n)) {
                const uint32_t m = sum / uint32_t(st.n);
                f = double(grad[m]) / double(m);
            }
            if (st.fringe) {
                // Here the weight scales the whole factor, while the per-channel branch scales
                // only the lift above the old value.
                const int64_t r = FringeWeight(st, e);
                if (r >= 0)
                    f = f * double(r) / 256.0;
            }
            if (st.huePreserve) {
                if (f > 1.0) {
                    int32_t M = 0;
                    for (int c = 0; c < 3; ++c)
                        if (st.graded[c])
                            M = std::max(M, ch[c]);
                    // The factor is limited so that the largest graded channel just reaches 65535.
                    // With M = 50000 and f = 2 it drops to 1.3107, and a channel of 20000 becomes
                    // 26214, not 40000, so the ratio holds at the white end.
                    if (M * f >= 65535.0)
                        f = 65535.0 / M;
                }
                for (int c = 0; c < 3; ++c)
                    if (st.graded[c])
                        ch[c] = int32_t(std::min(65535.0, ch[c] * f));
            } else {
                // Without hue preservation each channel is clipped on its own, so the ratios may
                // change once one reaches 65535.
                for (int c = 0; c < 3; ++c)
                    if (st.graded[c])
                        ch[c] = int32_t(std::min(65535.0, ch[c] * f));
            }
        } else if (st.fringe) {
            // Per-channel gradation is looked up here only when fringes are moderated; with
            // neither joint nor fringe set, the level table values go on unchanged.
            const int64_t r = FringeWeight(st, e);
            for (int c = 0; c < 3; ++c) {
                if (!st.graded[c])
                    continue;
                const int32_t v = ch[c];
                if (r < 0) {
                    ch[c] = grad[v];
                } else if (v != 0) {
                    const int32_t L = grad[v];
                    // Only a brightening is moderated; a table value at or below v is taken as it
                    // is. With v = 10000, L = 18000 and r = 128 the lift of 8000 is halved, giving
                    // 14000. The cap is needed because r may exceed 256.
                    ch[c] = L <= v ? L : int32_t(std::min<int64_t>(65535, v + ((int64_t(L - v) * r) >> 8)));
                }
            }
        }
    }
    if (st.greyOut) {
        // Multiplied by 256 the weights are about 0.299, 0.587 and 0.114. Their sum is just below
        // 1, so y stays within 16 bits.
        const int32_t y = int32_t(256.0 * (ch[0] * 0.00116796875 + ch[1] * 0.002292879184406859 +
                                           ch[2] * 0.0004453125));
        ch[0] = ch[1] = ch[2] = y;
        tag = dRGB16Pixel::kTag;
    } else if (st.s != 0) {
        int64_t M, m, sum;
        bool change;
        if (st.n == 3) {
            M = std::max({ch[0], ch[1], ch[2]});
            m = std::min({ch[0], ch[1], ch[2]});
            sum = int64_t(ch[0]) + ch[1] + ch[2];
            // A pixel with equal channels has no saturation to change and is skipped; a true
            // result also implies M > 0, which the division by M below needs.
            change = M != m;
        } else {
            M = 0;
            // This start value lies above every 16-bit channel, so the first active channel
            // replaces it. With no active channel M stays 0 and the step is skipped.
            m = 0xFFFFFFFF;
            sum = 0;
            for (int c = 0; c < 3; ++c)
                if (st.active[c]) {
                    M = std::max<int64_t>(M, ch[c]);
                    m = std::min<int64_t>(m, ch[c]);
                    sum += ch[c];
                }
            change = M != 0;
        }
        if (change) {
            if (st.b < 0) {
                // Linear: every channel moves by k toward (or away from) the
                // extreme and the sum is kept.
                const int64_t k = ((st.s >= 0 ? M : m) * st.s) >> 8;
                // Positive s pulls the channels together, negative s spreads them. For 100, 200,
                // 300 with n = 3 and s = 128, k is 150, D is 1050 and F is 146, giving 142, 199,
                // 256; the sum stays near 600 apart from rounding.
                if (k != 0) {
                    const int64_t D = st.n * k + sum;
                    int64_t F = sum * 256;
                    // F is divided only by a positive D, which rules out division by zero; the
                    // clamp below bounds the result in either case.
                    if (D > 0)
                        F /= D;
                    for (int c = 0; c < 3; ++c)
                        ch[c] = int32_t(std::clamp<int64_t>(((ch[c] + k) * F) >> 8, 0, 65535));
                }
            } else if (m == 0) {
                ch[0] = ch[1] = ch[2] = 0;
            } else {
                // The smallest channel stays fixed and the distances to it are scaled by P2 /
                // 32768. With b = 128, m = 1000 and M = 2000, P2 is 192 x 128 = 24576, or 0.75, so
                // the channel at 2000 drops to 1750.
                const int64_t P2 = (st.b + (m * 128) / M) * st.b;
                for (int c = 0; c < 3; ++c)
                    ch[c] = int32_t(std::min<int64_t>(65535, (((ch[c] - m) * P2) >> 15) + m));
            }
        }
    }
    switch (st.outMode) {
    case 0:
        // A DIB pixel is stored blue, green, red, and takes the high byte of each channel.
        out[0] = uint8_t(ch[2] >> 8);
        out[1] = uint8_t(ch[1] >> 8);
        out[2] = uint8_t(ch[0] >> 8);
        break;
    case 1:
        StoreBits(out, uint64_t(uint16_t(ch[0])) | (uint64_t(uint16_t(ch[1])) << 16) |
                           (uint64_t(uint16_t(ch[2])) << 32) | (uint64_t(tag) << 48));
        break;
    case 2:
        // The raw sample forms index by S, so they need the mosaic path, where S is 0 to 2.
        out[0] = out[1] = out[2] = uint8_t(ch[S] >> 8);
        break;
    default: {
        const uint64_t w = uint16_t(ch[S]);
        StoreBits(out, w | (w << 16) | (w << 32) | (uint64_t(dRGB16Pixel::kTag) << 48));
        break;
    }
    }
}

// Works through n pixels from the given pointers on. The dark and flat cursors of corr must
// already stand on the first of them, because they advance along with the pixels.
void PassThroughRow(const ComputeState& st, CorrIter& corr, uint32_t n, const uint8_t* row, uint8_t* out,
                    const uint8_t* fringeRow)
{
    const int64_t sx = st.src.Lane(0).byteStep;
    const float* table = corr.flatTable;
    for (uint32_t x = 0; x < n; ++x, row += sx, out += st.dstStepX) {
        const uint8_t* e = fringeRow ? fringeRow + size_t(x) * StarFringeMap::kElementSize : nullptr;
        if (st.kind == 2) {
            int32_t v = Grey88(RowElementDouble(row));
            // The preamplification has to come before the dark, which is subtracted at its own
            // unamplified level.
            if (st.hasP)
                v = Preamp(v, st.P);
            if ((corr.mode & 1) && !corr.darkIter.Done()) {
                const int32_t d = int32_t(Field(LoadBits(corr.darkIter.Ptr()), 0));
                v = v >= d ? v - d : 0;
                corr.darkIter.Step();
            }
            if ((corr.mode & 2) && !corr.flatIter.Done()) {
                const float t = table ? table[Field(LoadBits(corr.flatIter.Ptr()), 0)] : 1.0f;
                // The flat scales only the part above the offset: v = 10000, offset 200 and factor
                // 1.5 give 9800 x 1.5 + 200 = 14900.
                const float r = float(v - corr.offset[0]) * t;
                v = (r == r ? int32_t(std::clamp(r, -2147483520.0f, 2147483520.0f)) : 0) + corr.offset[0];
                corr.flatIter.Step();
            }
            v = Clamp16(v);
            Finish(st, v, v, v, dRGB16Pixel::kTag, -1, e, out);
            continue;
        }
        int32_t c[3];
        uint16_t tag = dRGB16Pixel::kTag;
        if (st.kind == 0) {
            const int64_t n = PackedRgb8Int(RowElementDouble(row));
            c[0] = int32_t(n & 0xFF) << 8;
            c[1] = int32_t((n >> 8) & 0xFF) << 8;
            c[2] = int32_t((n >> 16) & 0xFF) << 8;
        } else {
            const uint64_t bits = LoadBits(row);
            c[0] = int32_t(Field(bits, 0));
            c[1] = int32_t(Field(bits, 1));
            c[2] = int32_t(Field(bits, 2));
            // The fourth word of a 16-bit pixel is carried through to the output, unless the grey
            // step replaces it.
            tag = uint16_t(Field(bits, 3));
        }
        // Plain 16-bit values can use the packed correction. Preamplified or signed values may
        // leave the 16-bit range, so they take the integer route in the other branch.
        if (!st.hasP && !corr.allowNegative) {
            if (corr.mode) {
                double px;
                const uint64_t bits = uint64_t(c[0]) | (uint64_t(c[1]) << 16) | (uint64_t(c[2]) << 32);
                StoreBits(&px, bits);
                corr.Apply(&px);
                const uint64_t r = LoadBits(&px);
                for (int k = 0; k < 3; ++k)
                    c[k] = int32_t(Field(r, k));
            }
        } else {
            if (st.hasP)
                for (int k = 0; k < 3; ++k)
                    c[k] = Preamp(c[k], st.P);
            corr.ApplyInt(c);
            // With negative results allowed, the offset is added back before clamping, so noise
            // below the offset is not cut off at once.
            for (int k = 0; k < 3; ++k)
                c[k] = Clamp16(corr.allowNegative ? int64_t(c[k]) + st.oc[k] : c[k]);
        }
        Finish(st, c[0], c[1], c[2], tag, -1, e, out);
    }
}

void MosaicRow(const ComputeState& st, CorrIter& corr, uint32_t x0, uint32_t x1, uint32_t y, const uint8_t* row,
               uint8_t* out, const uint8_t* fringeRow)
{
    const int64_t sx = st.src.Lane(0).byteStep;
    // Only the parity of the phases counts, so the default column phase of 255 acts as 1.
    const int cp = st.colPhase & 1;
    const int rp = st.rowPhase & 1;
    for (uint32_t x = x0; x < x1; ++x, row += sx, out += st.dstStepX) {
        // The fringe row starts at column x0, hence the index relative to it, while the colour
        // choice below needs the absolute x and y.
        const uint8_t* e = fringeRow ? fringeRow + size_t(x - x0) * StarFringeMap::kElementSize : nullptr;
        int64_t v;
        if (st.kind == 1)
            v = Field(LoadBits(row), 0);
        else if (st.kind == 0)
            v = (PackedRgb8Int(RowElementDouble(row)) & 0xFF) << 8;
        else
            v = Grey88(RowElementDouble(row));
        if (st.hasP)
            v = Preamp(v, st.P);
        v = corr.ApplySample(int32_t(v));
        int S;
        // An even sum of coordinates and phases is green; otherwise the row decides. With both
        // phases 0, row 0 runs green, blue and row 1 runs red, green.
        if (((x + cp + y + rp) & 1) == 0)
            S = 1;
        else
            S = ((y + rp) & 1) ? 0 : 2;
        int32_t ch[3] = {0, 0, 0};
        if (corr.allowNegative) {
            // The colours this sample lacks are set to their offsets, floored at 0, instead of to
            // 0.
            for (int c = 0; c < 3; ++c)
                ch[c] = c == S ? Clamp16(v + st.oc[S]) : Clamp16(std::max(0, st.oc[c]));
        } else {
            ch[S] = Clamp16(v);
        }
        Finish(st, ch[0], ch[1], ch[2], dRGB16Pixel::kTag, S, e, out);
    }
}

// One row of the interpolation path from column x0 to x1. Simple: only
// the level tables apply, output form Mode.
template <int Mode, bool Simple>
void InterpolatedRow(const ComputeState& st, DebayerIter& it, uint32_t x0, uint32_t x1, uint8_t* out,
                     const uint8_t* e)
{
    const uint16_t* T0 = st.Level(0);
    const uint16_t* T1 = st.Level(1);
    const uint16_t* T2 = st.Level(2);
    // The 8-bit tables are touched only in the form that writes DIB bytes; the other forms get
    // null pointers and never read them.
    const uint8_t* R8 = Mode == 0 ? st.Level8(0) : nullptr;
    const uint8_t* G8 = Mode == 0 ? st.Level8(1) : nullptr;
    const uint8_t* B8 = Mode == 0 ? st.Level8(2) : nullptr;
    const int64_t step = st.dstStepX;
    const bool addOffsets = it.signedResult;
    for (uint32_t x = x0; x < x1; ++x, out += step) {
        it.x = int32_t(x);
        it.Interpolate();
        int32_t c[3] = {it.R, it.G, it.B};
        // The clamp comes last, after any offset is added back, because the values index the level
        // tables next.
        for (int k = 0; k < 3; ++k)
            c[k] = Clamp16(addOffsets ? int64_t(c[k]) + st.oc[k] : c[k]);
        if constexpr (Simple && Mode == 0) {
            out[0] = B8[c[2]];
            out[1] = G8[c[1]];
            out[2] = R8[c[0]];
        } else if constexpr (Simple) {
            const uint64_t r = T0[c[0]], g = T1[c[1]], b = T2[c[2]];
            StoreBits(out, r | (g << 16) | (b << 32) | (uint64_t(dRGB16Pixel::kTag) << 48));
        } else {
            Finish(st, c[0], c[1], c[2], dRGB16Pixel::kTag, -1, e, out);
            // The fringe pointer may be null, and it must advance in step with x, as Finish reads
            // the element of the current pixel.
            if (e)
                e += StarFringeMap::kElementSize;
        }
    }
}

} // namespace

ComputeWorker::ComputeWorker(const ComputeState& st) : src(st.src), corr(st.corr), it(new DebayerIter)
{
    it->SetMode(st.debayerMode);
    it->redFactor = st.redFactor;
    it->greenFactor = st.greenFactor;
}

// The destructor is defined here because the header only forward-declares DebayerIter, and
// unique_ptr needs the complete type to delete it.
ComputeWorker::~ComputeWorker() = default;

void ComputeWorker::BeginInterpolation(const ComputeState& st, const ComputeTile& t, bool withGain)
{
    // A gain of 256 stands for 1, which is how the brightness pass leaves the preamplification
    // out.
    it->gain = withGain ? st.debayerGain : 256;
    // The section is one column wider on each side, cut at the region's borders. With W = 100, a
    // tile of columns 50 to 99 starts at 49 and spans 51 columns.
    const uint32_t xa = t.x0 > 0 ? t.x0 - 1 : 0;
    const uint32_t xb = std::min(st.W, t.x1 + 1);
    it->BeginSection(src, &corr, int32_t(t.y0), int32_t(xa), int32_t(xb - xa));
}

void ComputePixels(const ComputeState& st, ComputeWorker& w, const ComputeTile& t)
{
    const uint8_t* fringe = st.fringe ? st.map->Data() : nullptr;
    // The map covers the whole region with W elements per row, so a tile finds its part by its
    // absolute row and first column.
    const size_t fringeRow = size_t(st.W) * StarFringeMap::kElementSize;
    const size_t fringeCol = size_t(t.x0) * StarFringeMap::kElementSize;
    CorrIter& corr = w.corr;
    corr = st.corr;
    if (st.path == ComputeState::kInterpolate) {
        DebayerIter& it = *w.it;
        w.BeginInterpolation(st, t, true);
        // Without per-pixel gradation, saturation or grey the level tables
        // hold everything: a short loop per output form.
        const bool simple = !st.anyGraded && !st.greyOut && st.s == 0;
        for (uint32_t y = t.y0; y < t.y1; ++y) {
            if (y > t.y0)
                it.NextRow(w.src, &corr);
            // The steps are signed 64-bit values, so the address arithmetic also holds for a
            // target whose rows run backwards in memory.
            uint8_t* out = st.dst + int64_t(y) * st.dstStepY + int64_t(t.x0) * st.dstStepX;
            const uint8_t* e = fringe ? fringe + y * fringeRow + fringeCol : nullptr;
            // The two common output forms get their own short loops; the rest goes through Finish,
            // which reads the output form from the state.
            if (simple && st.outMode == 0)
                InterpolatedRow<0, true>(st, it, t.x0, t.x1, out, e);
            else if (simple && st.outMode == 1)
                InterpolatedRow<1, true>(st, it, t.x0, t.x1, out, e);
            else
                InterpolatedRow<-1, false>(st, it, t.x0, t.x1, out, e);
        }
        return;
    }
    const int64_t sx = w.src.Lane(0).byteStep;
    const int64_t sy = w.src.Lane(1).byteStep;
    const uint8_t* base = w.src.SetPos(0, 0);
    for (uint32_t y = t.y0; y < t.y1; ++y) {
        corr = st.corr;
        // Without a correction mode no positioning is needed. Otherwise the row is set before the
        // column, and a failure of either resets the correction for this row.
        if (corr.mode && !(corr.SetLanePos(1, y) && corr.SetLanePos(0, t.x0)))
            corr.Reset();
        const uint8_t* row = base + int64_t(y) * sy + int64_t(t.x0) * sx;
        uint8_t* out = st.dst + int64_t(y) * st.dstStepY + int64_t(t.x0) * st.dstStepX;
        const uint8_t* e = fringe ? fringe + y * fringeRow + fringeCol : nullptr;
        if (st.path == ComputeState::kMosaic)
            MosaicRow(st, corr, t.x0, t.x1, y, row, out, e);
        else
            PassThroughRow(st, corr, t.x1 - t.x0, row, out, e);
    }
}
