// Conversions between an entry's similarity form and the matcher's
// transform, the rating of a match, and the point, section and size queries
// that resampling, accumulation and the region list ask of an entry.
#include "stack/ImageListEntryTrans.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "align/MatchResult.h"
#include "align/MatchSettings.h"
#include "align/StarList.h"
#include "align/TransArray.h"
#include "base/Arry.h"
#include "base/ArryDim.h"
#include "base/ArryDoubles.h"
#include "base/Errors.h"

namespace {

// Truncation toward zero that saturates at the int32 range; NaN gives INT_MIN.
int32_t TruncToInt(double v)
{
    if (std::isnan(v))
        return INT_MIN;
    return static_cast<int32_t>(std::clamp(std::trunc(v), double{INT_MIN}, double{INT_MAX}));
}

} // namespace

void SetFromTrans(ImageListEntry& entry, const TRANS& trans)
{
    const TransLinearPart p = LinearPartOf(trans);
    entry.X = p.xShift;
    entry.Y = p.yShift;
    entry.Scaling = p.scale;
    entry.Angle = p.rotation;
}

void StoreTrans(ImageListEntry& entry, const TRANS& trans)
{
    SetFromTrans(entry, trans);
    MergeTrans(entry.Trans, trans);
}

bool SetFromArray(ImageListEntry& entry, const Arry& array, bool invert)
{
    if (array.Rank() != 1)
        throw ArryError(ArryErrorCode::Only1D, &array, array.Rank());
    if (array.GetElemCount() != 4) {
        TRANS t;
        TransFromArray(t, array);
        if (invert && !TransInvertLinear(t))
            return false;
        entry.Trans = t;
        SetFromTrans(entry, t);
        return true;
    }
    const std::vector<double> v = ArryDoubles1D(array);
    ImageListEntry e = entry;
    e.X = ToFloatSaturated(v[0] * 256.0);
    e.Y = ToFloatSaturated(v[1] * 256.0);
    e.Scaling = SnapScale(v[2] == 0.0 ? 1.0 : 1.0 / v[2]);
    e.Angle = SnapRotation(v[3]);
    if (invert) {
        // The inverse of p' = a + R(r) p / s is p = s R(-r) (p' - a): scale
        // 1/s, rotation -r, shift -s R(-r) a. The shift scales with the old
        // scale s, not the new one.
        const double g = e.Scaling;
        e.Scaling = SnapScale(1.0 / e.Scaling);
        e.Angle = SnapRotation(-static_cast<double>(e.Angle));
        const double m = -e.X / 256.0 * g, l = -e.Y / 256.0 * g;
        const double c = e.CosAngle(), s = e.SinAngle();
        e.X = ToFloatSaturated((c * m - s * l) * 256.0);
        e.Y = ToFloatSaturated((c * l + s * m) * 256.0);
    }
    e.UpdateTrans();
    entry = e;
    return true;
}

int RateMismatch(ImageListEntry& entry, const double weights[6], int mode)
{
    const TRANS& t = entry.Trans;
    if (t.order < 1 || t.nr <= 2)
        return RateNone;
    const double limit = weights[0], wSigma = weights[1], wDrift = weights[2];
    const double wUnmatched = weights[3], wFwhm = weights[4], wScale = weights[5];
    // The share of the master's stars without a partner needs the number of
    // master stars, which a match leaves in id; without it the rating is
    // undefined (NaN), stored as 0 and never counted as good.
    const double masterStars = t.id;
    const double unmatched = masterStars > 0.0 ? (masterStars - t.nm) * wUnmatched / masterStars
                                               : std::nan("");
    const float scaleDev = std::fabs(1.0f - entry.Scaling);
    const double v = scaleDev * wScale + (entry.Drift * wDrift + t.sig * wSigma + (entry.FWHM - 1.0) * wFwhm) +
                     unmatched;
    const double scaled = v * 256.0;
    entry.Mismatch = !(scaled >= 0.0) ? 0 : static_cast<uint16_t>(std::trunc(std::min(scaled, 65535.0)));
    const bool selected = (entry.Select & ImageListEntry::kMarked) != 0;
    if (v < limit) {
        if (mode & 1) {
            if (selected)
                return RateWasSelected;
            entry.Select |= ImageListEntry::kMarked;
            return RateSelected;
        }
    } else if (mode & 2) {
        if (!selected)
            return RateWasUnselected;
        entry.Select &= static_cast<uint16_t>(~ImageListEntry::kMarked);
        return RateDeselected;
    }
    return RateKept;
}

void SetStarProperties(ImageListEntry& entry, const StarList& stars)
{
    entry.Nsub = stars.sectionCount;
    entry.N = stars.count;
    entry.FWHM = stars.meanFwhm;
    entry.Ex = stars.meanEccentricity;
    entry.phi = stars.meanAngle;
    entry.Chi2 = stars.meanDeformation;
    entry.Drift = stars.drift;
}

bool StoreMatchResult(const StarList& imageStars, ImageListEntry& entry,
                      const MatchSettings& settings, uint16_t select, uint16_t mismatch)
{
    entry.Select = select;
    entry.Mismatch = mismatch;
    // The transform whole, so the entry keeps the residual scatter in sx;
    // the number of master stars travels in id.
    entry.Trans = settings.result.trans;
    entry.X = settings.result.linear.xShift;
    entry.Y = settings.result.linear.yShift;
    entry.Angle = settings.result.linear.rotation;
    entry.Scaling = settings.result.linear.scale;
    SetStarProperties(entry, imageStars);
    entry.Select |= ImageListEntry::kMatched;
    return Rate(entry, settings.criteria, static_cast<int>((settings.flags & MatchFlagUnselectBad) | 1)) != RateNone;
}

bool IsWholePixelShift(const ImageListEntry& entry)
{
    return std::isfinite(entry.X) && std::isfinite(entry.Y) && (TruncToInt(entry.X) & 0xff) == 0 && (TruncToInt(entry.Y) & 0xff) == 0 &&
           entry.Angle == 0.0f && entry.Scaling == 1.0f && entry.Trans.order < 2;
}

void MapPoint(const ImageListEntry& entry, int32_t& px, int32_t& py)
{
    const double c = entry.CosAngle(), s = entry.SinAngle(), scale = entry.Scaling;
    const double x = px, y = py;
    px = TruncToInt((x * c - y * s) / scale + entry.X);
    py = TruncToInt((y * c + x * s) / scale + entry.Y);
}

void ShiftSection(const ImageListEntry& entry, SubFieldRange* section)
{
    // An arithmetic shift right by 8: the floor of shift / 256.
    const int64_t shifts[2] = {TruncToInt(entry.X) >> 8, TruncToInt(entry.Y) >> 8};
    for (int axis = 0; axis < 2; ++axis) {
        const int64_t start = int64_t{section[axis].start} + shifts[axis];
        section[axis].start = static_cast<uint32_t>(std::max<int64_t>(0, start));
    }
}

void ResetSection(SubFieldRange* section)
{
    for (int axis = 0; axis < 2; ++axis)
        section[axis] = SubFieldRange{0, 0xFFFFFFFFu, 1};
}

int64_t CenterOffset(const SubFieldRange& range, uint32_t length)
{
    if (range.count == 0xFFFFFFFFu)
        return 0;
    return (2 * int64_t{range.start} + int64_t{range.count} - int64_t{length}) * 128;
}

int32_t RoundToSubpixel(int32_t v, int b)
{
    const int32_t c = int32_t{1} << (8 - std::clamp(b, 0, 8));
    return static_cast<int32_t>((int64_t{v} + (c - 1) / 2) & -int64_t{c});
}

bool TransformedSize(const ImageListEntry& entry, int32_t size[2], double margin)
{
    TRANS inverse = entry.Trans;
    if (!TransInvertLinear(inverse))
        return false;
    const double w = size[0] / 2.0, h = size[1] / 2.0;
    const double corners[4][2] = {{w, h}, {-w, -h}, {w, -h}, {-w, h}};
    double mapped[4][2];
    for (int k = 0; k < 4; ++k) {
        mapped[k][0] = corners[k][0];
        mapped[k][1] = corners[k][1];
        TransApply(inverse, mapped[k][0], mapped[k][1], 1);
    }
    for (int axis = 0; axis < 2; ++axis) {
        const double extra = margin * std::fabs(axis == 0 ? inverse.A : inverse.I);
        const double d1 = std::ceil(std::fabs(mapped[0][axis] - mapped[1][axis]) + extra);
        const double d2 = std::ceil(std::fabs(mapped[2][axis] - mapped[3][axis]) + extra);
        size[axis] = TruncToInt(std::max(d1, d2));
    }
    return true;
}
