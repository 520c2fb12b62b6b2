// The image transformation's decisions, geometry helpers and filters.
#include "imagedoc/ImageTransform.h"

#include "base/Arry.h"
#include "base/RunMeanFilter.h"
#include "base/RunMedianFilter.h"
#include "image/ImageGeometry.h"
#include "stack/ImageListEntry.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Turns transform settings into the steps of an image conversion and into the text that records
// them. The divisions rely on a scale above 0, which ClampToLimits ensures. PlanTransform splits
// scale and angle into a whole-number reduction, quarter turns and the need to resample, and
// TransformText expects the plan made from the same settings. The functions share no state;
// TurnAndMirror and the filters change the image they are given.
constexpr double kPi = 3.14159265358979323846;

void AppendFormat(std::string& text, const char* format, double v)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, format, v);
    text += buf;
}

void AppendFormat(std::string& text, const char* format, int v)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, format, v);
    text += buf;
}

// ", " between parts on one line.
void Separate(std::string& text)
{
    if (text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") != 0)
        text += ", ";
}

} // namespace

int TransformSettings::DebayerMethod() const
{
    static constexpr int kMethods[5] = {0, 2, 5, 4, 3};
    return decoding >= 0 && decoding <= 4 ? kMethods[decoding] : 0;
}

void ClampToLimits(TransformSettings& s)
{
    const TransformSettings initial;
    // std::clamp would hand a NaN through, since its comparisons are false for it, so NaN falls
    // back to the initial value.
    auto clamp = [](double v, double lo, double hi, double start) { return std::isnan(v) ? start : std::clamp(v, lo, hi); };
    s.scale = clamp(s.scale, 0.000001, 100.0, initial.scale);
    s.angle = clamp(s.angle, -360.0, 360.0, initial.angle);
    s.shiftDirection = clamp(s.shiftDirection, -360.0, 360.0, initial.shiftDirection);
    s.redShift = clamp(s.redShift, -100.0, 100.0, initial.redShift);
    s.blueShift = clamp(s.blueShift, -100.0, 100.0, initial.blueShift);
    s.decoding = std::clamp(s.decoding, 0, 4);
    s.medianRadius = std::clamp(s.medianRadius, 0, 100);
    s.medianCount = std::clamp(s.medianCount, 0, 5000);
    s.meanRadius = std::clamp(s.meanRadius, 0, 200);
    s.flags &= 0x7F;
}

int PresetDecoding(int decoding, bool mosaicDecodedForDisplay)
{
    if (mosaicDecodedForDisplay)
        return 0;
    return decoding == 0 ? 1 : decoding;
}

bool MosaicNeedsWarning(const TransformSettings& s, bool mosaic)
{
    if (!mosaic || s.decoding != 0)
        return false;
    const TransformPlan plan = PlanTransform(s);
    // Quarter turns and mirroring do not warn, as they only move whole pixels: 90° passes, while
    // 45° sets freeAngle and warns.
    return s.scale != 1.0 || plan.freeAngle || s.ColourShift() || s.medianRadius > 0 || s.meanRadius > 0;
}

TransformPlan PlanTransform(const TransformSettings& s)
{
    TransformPlan plan;
    if (s.scale < 1.0) {
        plan.sums = (s.flags & TransformSettings::kSumOnReduce) != 0;
        const double m = 1.0 / s.scale;
        // The 1e-8 margin absorbs the rounding of the division. Scale 0.5 gives m = 2 and
        // reduction 2, with level 4 when summing; scale 0.4 gives m = 2.5 and so reduction 0,
        // which forces resampling below.
        const double whole = std::floor(m + 1e-8);
        plan.reduction = std::fabs(m - whole) <= 1e-8 ? static_cast<int32_t>(whole) : 0;
        plan.level = plan.sums ? m * m : 1.0;
    } else if (s.scale > 1.0) {
        plan.reduction = 0;
    }
    const double q = s.angle / 90.0;
    // The nearest quarter turn, halves upwards: 100° gives q = 1.11, k = 1 and a free angle; 270°
    // gives exactly 3; -90° gives -1, which TurnAndMirror maps to 3.
    const double k = std::floor(q + 0.5);
    plan.quarterTurns = static_cast<int>(k);
    plan.freeAngle = std::fabs(q - k) >= 1e-8;
    plan.resample = s.ColourShift() || plan.reduction < 1 || plan.freeAngle;
    return plan;
}

void TurnedSize(int32_t width, int32_t height, double angle, int32_t& outWidth, int32_t& outHeight)
{
    outWidth = width;
    outHeight = height;
    const double rotation = -angle * kPi / 180.0;
    const double c = SnapToUnit(std::cos(rotation));
    if (c == 1.0)
        return;
    const double d = SnapToUnit(std::sin(rotation));
    const double w = width, h = height;
    // The two terms are the extents of the turned rectangle's diagonals; the larger one is the
    // bounding box. Subtracting 0.01 keeps rounding noise from adding a pixel: 400 x 300 at 45°
    // gives 494.97 both ways, hence 495 x 495, while 300.000001 stays 300.
    outWidth = static_cast<int32_t>(std::ceil(std::max(std::fabs(w * c - h * d), std::fabs(w * c + h * d)) - 0.01));
    outHeight = static_cast<int32_t>(std::ceil(std::max(std::fabs(w * d - h * c), std::fabs(h * c + w * d)) - 0.01));
}

void TurnAndMirror(Arry& image, int quarterTurns, int mirror)
{
    switch (((quarterTurns % 4) + 4) % 4) {
    case 1:
        RotateArrayQuarter(image, 1);
        break;
    case 2:
        RotateArrayQuarter(image, 2);
        break;
    case 3:
        RotateArrayQuarter(image, 3);
        break;
    default:
        break;
    }
    // Mirroring has to follow the turn: before a quarter turn the same bits would flip the other
    // axis of the result.
    if (mirror & 3)
        FlipArray(image, mirror & 3);
}

std::vector<ColourShiftPass> ColourShiftPasses(const TransformSettings& s)
{
    std::vector<ColourShiftPass> passes;
    if (!s.ColourShift()) {
        passes.emplace_back();
        return passes;
    }
    const double direction = s.shiftDirection * kPi / 180.0;
    const double c = SnapToUnit(std::cos(direction)), d = SnapToUnit(std::sin(direction));
    auto shifted = [&](int channel, double shift) {
        ColourShiftPass p;
        for (int k = 0; k < 3; ++k)
            p.keep[k] = k == channel;
        // With redShift 2, scale 0.5 and direction 0°, dx is 1 * (-2 / 0.5) * 256 = -1024 and dy
        // is 0.
        p.dx = c * (-shift / s.scale) * 256.0;
        p.dy = d * (-shift / s.scale) * 256.0;
        return p;
    };
    if (s.redShift != 0.0)
        passes.push_back(shifted(0, s.redShift));
    // The middle pass carries what is not shifted, so red and blue each belong to exactly one
    // pass; with only redShift set it keeps blue and drops red.
    ColourShiftPass middle;
    middle.keep[0] = s.redShift == 0.0;
    middle.keep[2] = s.blueShift == 0.0;
    passes.push_back(middle);
    if (s.blueShift != 0.0)
        passes.push_back(shifted(2, s.blueShift));
    return passes;
}

std::string TransformText(const TransformSettings& s, const TransformPlan& plan, const std::string& debayerText)
{
    std::string text = "\r\n";
    if (!debayerText.empty()) {
        text += debayerText;
        if (s.scale != 1.0 || s.angle != 0.0)
            text += "\r\n";
    }
    const size_t start = text.size();
    if (plan.reduction >= 2) {
        if (plan.sums) {
            AppendFormat(text, "Sum(%d", plan.reduction);
            AppendFormat(text, "x%d)", plan.reduction);
        } else {
            AppendFormat(text, " x 1/%d", plan.reduction);
        }
    } else if (s.scale < 1.0) {
        if (plan.sums) {
            AppendFormat(text, "Sum(%.3g", 1.0 / s.scale);
            AppendFormat(text, " x %.3g)", 1.0 / s.scale);
        } else {
            AppendFormat(text, " / %.3g", 1.0 / s.scale);
        }
    } else if (s.scale > 1.0) {
        AppendFormat(text, " x%g", s.scale);
    }
    if (s.angle != 0.0) {
        Separate(text);
        AppendFormat(text, "Rot. %g°", s.angle);
    }
    if (s.ColourShift()) {
        Separate(text);
        AppendFormat(text, "Farbshift: %g°", s.shiftDirection);
        AppendFormat(text, " R=%g", s.redShift);
        AppendFormat(text, " B=%g", s.blueShift);
    }
    if (const int m = s.MirrorBits()) {
        Separate(text);
        text += m == 3 ? "Flip(H,V)" : m == 1 ? "Flip(H)" : "Flip(V)";
    }
    // Settings that add no part, without a debayer text, give just the leading line break. Scale
    // 0.5 with sums and 90° gives "Sum(2x2), Rot. 90°" between two line breaks.
    if (text.size() > start || !debayerText.empty())
        text += "\r\n";
    return text;
}

void FilterChannel(Arry& image, const TransformSettings& s, bool median, int channel)
{
    // One call runs at most one filter. The test against 0 also keeps a negative radius from
    // becoming huge in the unsigned cast.
    if (median && s.medianRadius > 0) {
        RunMedianFilter16 f;
        f.Init(static_cast<uint32_t>(s.medianRadius), image, channel);
        f.Run(s.medianCount, 0);
    } else if (!median && s.meanRadius > 0) {
        RunMeanFilter16 f;
        f.Init(static_cast<uint32_t>(s.meanRadius), image, channel);
        f.Run(0);
    }
}

std::string FilterText(const TransformSettings& s)
{
    std::string text;
    if (s.medianRadius > 0) {
        AppendFormat(text, "\r\nMedian(R=%d", s.medianRadius);
        if (s.medianCount >= 2)
            AppendFormat(text, ", [%d])", s.medianCount);
        else
            text += ")";
    }
    // Median radius 3, count 20 and mean radius 5 give "Median(R=3, [20]), Mean(R=5)" on a new
    // line; the mean brings its own line break only when no median came first.
    if (s.meanRadius > 0)
        AppendFormat(text, text.empty() ? "\r\nMean(R=%d)" : ", Mean(R=%d)", s.meanRadius);
    return text;
}

std::string FilterChannels(Arry& image, const TransformSettings& s)
{
    // The median is finished on all three channels before the mean starts, so the mean smooths
    // data already freed of outliers; the other order would give a different image.
    for (bool median : {true, false})
        for (int c = 0; c < 3; ++c)
            FilterChannel(image, s, median, c);
    return FilterText(s);
}
