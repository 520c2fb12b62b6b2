// Set-up of the resampler for one frame (mode, scale regime, centres) and the
// mapping of output pixels to footprints on the frame with the edge rules.
#include "stack/FrameResampler.h"

#include "base/Arry.h"
#include "stack/ImageListEntry.h"
#include "stack/FrameResamplerInline.h"

#include <cmath>

void FrameResampler::Init(const ImageListEntry& entry, double accumulatorScale, bool bayerMode)
{
    poly.Load(entry.Trans);
    if (poly.kind != 0) {
        mode = kPoly;
        SetScaleRegime(poly.Rescale(accumulatorScale), bayerMode);
    } else {
        const double c = SnapToUnit(std::cos(double(entry.Angle)));
        const double s = SnapToUnit(std::sin(double(entry.Angle)));
        SetupSimilarity(s, c, double(entry.Scaling) * accumulatorScale, bayerMode);
    }
    // The transform maps pixel centres, at whole numbers in the frame as in
    // the master, whatever their scales; the output's pixels lie edge to
    // edge on the master's, so at a frame step of 1 (frame pixels per master
    // pixel) the mapped point is where sampling starts: an interpolated
    // sample at the output's scale, the low edge of a footprint otherwise.
    // A frame of another step (a binned camera) is moved to match: its
    // sample to the mapped centre of the output pixel, its footprint's low
    // edge half a footprint before that centre and half a pixel before its
    // pixel's centre.
    const double step = poly.kind != 0 ? footprint * accumulatorScale : 1.0 / double(entry.Scaling);
    centreOffset = regime == 0 ? 0.5 * (footprint - step) : 0.5 * (1.0 - step);
    if (!std::isfinite(centreOffset))
        centreOffset = 0.0;
    base_ = nullptr;
    sx_ = sy_ = 0;
    grey_ = false;
    ax = ResampleAxis{};
    ay = ResampleAxis{};
}

void FrameResampler::SetScaleRegime(double s, bool wide)
{
    footprint = 1.0 / s;
    if (s > (wide ? 1.03 : 1.003)) {
        regime = -1;
    } else if (s >= (wide ? 0.95 : 0.995)) {
        regime = 0;
    } else {
        norm = static_cast<int32_t>(resample_detail::Bounded(footprint * footprint * 256.0));
        regime = static_cast<int>(std::floor(resample_detail::Bounded(footprint)));
    }
}

void FrameResampler::SetupSimilarity(double s, double c, double scale, bool wide)
{
    SetScaleRegime(scale, wide);
    for (double& v : m)
        v = 0.0;
    m[0] = c, m[1] = -s, m[3] = s, m[4] = c, m[8] = 1.0;
    // A turn below 0.026 degrees has a cosine that snaps to 1 but a sine
    // that does not: it is still a turn (dropped, it would move the frame's
    // corners by a pixel).
    if (c != 1.0 || s != 0.0) {
        m[0] /= scale, m[1] /= scale, m[3] /= scale, m[4] /= scale;
        mode = kRotate;
    } else if (scale != 1.0) {
        mode = kScale;
        m[8] = footprint;
    } else {
        mode = kShiftRaw;
    }
}

void FrameResampler::SetSource(const Arry* array, double shiftX, double shiftY)
{
    if (array) {
        Arr2DIter it;
        it.Init(array);
        SetSourceIter(it, shiftX, shiftY);
        return;
    }
    scx = double(ax.length / 2) + shiftX + centreOffset;
    scy = double(ay.length / 2) + shiftY + centreOffset;
}

void FrameResampler::SetSourceIter(const Arr2DIter& it, double shiftX, double shiftY, bool grey)
{
    Arr2DIter c = it;
    grey_ = grey;
    if (c.Done()) {
        base_ = nullptr;
        ax.length = ay.length = 0;
    } else {
        base_ = c.SetPos(0, 0);
        sx_ = c.Lane(0).byteStep;
        sy_ = c.Lane(1).byteStep;
        ax.length = int32_t(c.Lane(0).count);
        ay.length = int32_t(c.Lane(1).count);
    }
    SetSource(nullptr, shiftX, shiftY);
}

void FrameResampler::SetTarget(double x, double y, bool prepare)
{
    cx = x;
    cy = y;
    if (prepare)
        Prepare();
}

void FrameResampler::Prepare()
{
    switch (mode) {
    case kShiftRaw: {
        cx -= scx;
        cy -= scy;
        // Shifts beyond any frame are held far outside, with their fraction.
        const double px = resample_detail::Bounded(-cx), py = resample_detail::Bounded(-cy);
        ix0 = resample_detail::FloorInt(px);
        iy0 = resample_detail::FloorInt(py);
        resample_detail::SplitPosition(ix0, ax.first, px - ix0);
        resample_detail::SplitPosition(iy0, ay.first, py - iy0);
        mode = (ix0 != 0 && iy0 != 0) ? kShiftXY : iy0 != 0 ? kShiftY : ix0 != 0 ? kShiftX : kShift0;
        break;
    }
    case kScale:
        cx = m[8] * cx - scx;
        cy = m[8] * cy - scy;
        break;
    // A turned frame is mapped as the shifted and scaled ones are: the
    // output pixel's position goes through the fitted transform as it is.
    // (A corner correction of (M0 - M3 - footprint) / 2 would move the whole
    // frame by about half the angle in radians.)
    default:
        break;
    }
}

int FrameResampler::MapRow(int32_t y)
{
    if (mode <= kShiftXY) {
        ay.i = resample_detail::Shifted(y, iy0);
        ay.frac = ay.first;
        return ay.ClipPoint();
    }
    const double f = y * m[8] - cy;
    if (regime < 1 && !(f < ay.length && f > -footprint))
        return 0;
    return AxisFromPosition(ay, f);
}

int FrameResampler::MapColumn(int32_t x)
{
    if (mode <= kShiftXY) {
        ax.i = resample_detail::Shifted(x, ix0);
        ax.frac = ax.first;
        return ax.ClipPoint();
    }
    const double g = x * m[8] - cx;
    if (regime < 1 && !(g < ax.length && g > -footprint))
        return 0;
    return AxisFromPosition(ax, g);
}

bool FrameResampler::IsLeftOfSource(int32_t x) const
{
    // A fraction within 1/512 of the next pixel samples that pixel alone.
    if (mode <= kShiftXY)
        return int64_t(x) + ix0 + (ax.first >= resample_detail::kFineOne - resample_detail::kFineOne / 512) < 0;
    return -footprint >= x * m[8] - cx;
}
