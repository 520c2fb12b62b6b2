// Detections that are parts of a brighter star's light: a wide one in its
// wing, the maxima along a spike's arm (see StarArtefactRules.h).
#include "align/StarArtefactRules.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

// A detection in the wing of a much brighter star (its halo's structure, the
// root of a spike) fits wide: one wider than kWingWidth times the frame's
// median FWHM within kWingReach image pixels of a star at least
// kWingContrast times as bright is no star of its own.
constexpr double kWingWidth = 1.5;
constexpr double kWingReach = 8.0;
constexpr double kWingContrast = 10.0;

// Removes the records marked, the others keeping their order.
void DropMarked(std::vector<StarRecord>& records, const std::vector<char>& marked)
{
    size_t kept = 0;
    for (size_t i = 0; i < records.size(); ++i)
        if (!marked[i])
            records[kept++] = records[i];
    records.resize(kept);
}

// A diffraction spike's arm runs straight out of a bright star: the
// maxima of its noise and its end fit as faint stars on it. A detection is
// one of them when the line to it from a star at least kSpikeContrast times
// as bright, within kSpikeReach image pixels, holds light of its own along
// the way: each point's excess over the two points kSpikeFlank pixels to
// either side at the same distance from the bright star (whose round wing
// is alike in all three), their median over the line from outside the
// bright star's core to outside the detection's, reaches kArmShare of the
// detection's own excess so measured, and kArmNoises times the median's
// noise. A star beside a bright one, off its arms, has no such line to it.
constexpr double kSpikeContrast = 20.0;
constexpr double kSpikeReach = 160.0;
constexpr double kSpikeFlank = 3.0;
constexpr double kArmShare = 0.3;
constexpr double kArmNoises = 3.0;
// Close to the bright star, where its wing's noise hides the line, a
// detection stretched along it (eccentricity at least kSpikeStretch, its
// long axis within kSpikeTurn radians of the line) is one of the arm's.
constexpr double kSpikeStretch = 0.9;
constexpr double kSpikeTurn = 0.3;
// A shorter line to the detection (plane pixels) tells nothing; the line
// goes on kSpikeBeyond past it.
constexpr double kSpikeLeast = 1.5;
constexpr double kSpikeBeyond = 8.0;
constexpr int kSpikeGlance = 5;
constexpr int kSpikeGlanceLit = 2;
constexpr double kSpikeGlanceFrom = 8.0;

class SpikeLines {
public:
    SpikeLines(const StarPlane& plane, bool planeMode, double noise)
        : plane_(plane), noise_(noise), offsetX_(planeMode ? 0.0 : plane.axisX.offset),
          offsetY_(planeMode ? 0.0 : plane.axisY.offset)
    {
    }

    // True when the detection r lies on an arm of the star o.
    bool OnArm(const StarRecord& o, const StarRecord& r) const
    {
        const double ox = Column(o.x), oy = Row(o.y), rx = Column(r.x), ry = Row(r.y);
        const double d = std::hypot(rx - ox, ry - oy);
        const double step = 0.5 * (plane_.axisX.step + plane_.axisY.step);
        const double t0 = std::max(o.fwhm, 2.0) / step, t1 = d - r.fwhm / step;
        if (!(t1 - t0 >= kSpikeLeast))
            return false;
        const double ux = (rx - ox) / d, uy = (ry - oy) / d;
        double own = 0.0, across = 0.0;
        if (!Excess(ox, oy, ux, uy, d, own, across))
            return false;
        // A glance first along a line of kSpikeGlanceFrom plane pixels or
        // more (close to the bright star its wing's noise hides the arm):
        // an arm lights several of kSpikeGlance points spread along it by
        // half the share asked of the median at least; a star off the arms,
        // most of the pairs tried, lights hardly any.
        int glanced = t1 - t0 < kSpikeGlanceFrom ? kSpikeGlance : 0;
        for (int k = 0; k < kSpikeGlance && glanced < kSpikeGlanceLit; ++k) {
            double e, a;
            const double t = t0 + (t1 - t0) * (k + 0.5) / kSpikeGlance;
            glanced += Excess(ox, oy, ux, uy, t, e, a) && e >= 0.5 * kArmShare * own;
        }
        if (glanced < kSpikeGlanceLit)
            return false;
        excess_.clear();
        across_.clear();
        // The line from the bright star, and on beyond the detection (an
        // arm runs on unless the detection is its end).
        const double t2 = d + r.fwhm / step, t3 = t2 + kSpikeBeyond / step;
        for (double t = t0; t <= t1; t += 0.5)
            if (!Add(ox, oy, ux, uy, t))
                return false;
        const size_t inner = excess_.size();
        double length = t1 - t0;
        for (double t = t2; t <= t3 && Add(ox, oy, ux, uy, t); t += 0.5)
            length += 0.5;
        // The noise of the values along the line: of the sky, or of a
        // bright star's wing there, from the differences across it.
        const double noise = std::max(noise_, Quantile(across_, across_.size(), 0.5) / 0.6745 / std::sqrt(2.0));
        const bool along = Along(r, ux, uy);
        // A point's excess has 1.5 times a value's variance, and the points
        // half a pixel apart share theirs; a median's noise is 1.25 times a
        // mean's.
        auto lit = [&](double middle, double over) {
            return middle >= kArmShare * own &&
                   (middle >= kArmNoises * 1.25 * noise * std::sqrt(1.5 / over) || along);
        };
        // The whole line's median, or (the detection may be the arm's end)
        // the lower quartile of the part before it alone: a lump of a
        // bright star's halo lights a part of it, an arm all of it.
        return lit(Quantile(excess_, excess_.size(), 0.5), length) || lit(Quantile(excess_, inner, 0.25), t1 - t0);
    }

private:
    // The detection's profile is stretched along (ux, uy).
    static bool Along(const StarRecord& r, double ux, double uy)
    {
        if (!(r.eccentricity >= kSpikeStretch))
            return false;
        // The angle between the profile's long axis and the line, of axes
        // without a sense.
        const double turn = std::remainder(r.angle - std::atan2(uy, ux), M_PI);
        return std::fabs(turn) <= kSpikeTurn;
    }

    double Column(double x) const { return (x + offsetX_ - plane_.axisX.origin) / plane_.axisX.step; }
    double Row(double y) const { return (y + offsetY_ - plane_.axisY.origin) / plane_.axisY.step; }

    // The value below which the share of the first n values lies.
    double Quantile(const std::vector<double>& values, size_t n, double share) const
    {
        std::vector<double>& scratch = scratch_;
        scratch.assign(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(n));
        const auto middle = scratch.begin() + static_cast<std::ptrdiff_t>(static_cast<double>(n) * share);
        std::nth_element(scratch.begin(), middle, scratch.end());
        return *middle;
    }

    // Adds the point t along (ux, uy) from (ox, oy); false off the plane.
    bool Add(double ox, double oy, double ux, double uy, double t) const
    {
        double e, a;
        if (!Excess(ox, oy, ux, uy, t, e, a))
            return false;
        excess_.push_back(e);
        across_.push_back(std::fabs(a));
        return true;
    }

    // The excess of the point t along (ux, uy) from (ox, oy) over its two
    // flanks, and their difference; false off the plane.
    bool Excess(double ox, double oy, double ux, double uy, double t, double& excess, double& across) const
    {
        const double flank = kSpikeFlank / (0.5 * (plane_.axisX.step + plane_.axisY.step)) / t;
        const double c = std::cos(flank), s = std::sin(flank);
        const double on = Sample(ox + t * ux, oy + t * uy);
        const double left = Sample(ox + t * (ux * c - uy * s), oy + t * (uy * c + ux * s));
        const double right = Sample(ox + t * (ux * c + uy * s), oy + t * (uy * c - ux * s));
        if (std::isnan(on) || std::isnan(left) || std::isnan(right))
            return false;
        excess = on - 0.5 * (left + right);
        across = left - right;
        return true;
    }

    // The plane's value at (x, y) between its pixels; NaN off the plane.
    double Sample(double x, double y) const
    {
        const double fx = std::floor(x), fy = std::floor(y);
        if (!(fx >= 0.0 && fy >= 0.0 && fx + 1.0 < plane_.width && fy + 1.0 < plane_.height))
            return NAN;
        const int32_t i = static_cast<int32_t>(fx), j = static_cast<int32_t>(fy);
        const double a = x - fx, b = y - fy;
        return (1.0 - b) * ((1.0 - a) * plane_.At(i, j) + a * plane_.At(i + 1, j)) +
               b * ((1.0 - a) * plane_.At(i, j + 1) + a * plane_.At(i + 1, j + 1));
    }

    const StarPlane& plane_;
    const double noise_, offsetX_, offsetY_;
    mutable std::vector<double> excess_, across_, scratch_;
};

} // namespace

void DropWingDetections(std::vector<StarRecord>& records)
{
    if (records.size() < 2)
        return;
    std::vector<double> widths;
    widths.reserve(records.size());
    for (const StarRecord& r : records)
        widths.push_back(r.fwhm);
    const auto middle = widths.begin() + static_cast<std::ptrdiff_t>(widths.size() / 2);
    std::nth_element(widths.begin(), middle, widths.end());
    const double limit = kWingWidth * *middle;
    std::vector<char> wing(records.size(), 0);
    bool any = false;
    for (size_t i = 0; i < records.size(); ++i) {
        const StarRecord& r = records[i];
        if (!(r.fwhm > limit))
            continue;
        for (const StarRecord& o : records)
            if (o.amplitude >= kWingContrast * r.amplitude && std::hypot(o.x - r.x, o.y - r.y) <= kWingReach) {
                wing[i] = 1;
                any = true;
                break;
            }
    }
    if (!any)
        return;
    DropMarked(records, wing);
}

void DropSpikeDetections(std::vector<StarRecord>& records, const StarPlane& plane, bool planeMode, double noise)
{
    if (records.size() < 2 || !plane.pixels)
        return;
    // The stars in square cells of the reach: a star's bright neighbours
    // within it lie in its cell and the eight around.
    double minX = HUGE_VAL, minY = HUGE_VAL, maxX = -HUGE_VAL, maxY = -HUGE_VAL;
    for (const StarRecord& r : records) {
        minX = std::min(minX, r.x), maxX = std::max(maxX, r.x);
        minY = std::min(minY, r.y), maxY = std::max(maxY, r.y);
    }
    const int32_t columns = static_cast<int32_t>(std::min((maxX - minX) / kSpikeReach, 4096.0)) + 1;
    const int32_t rows = static_cast<int32_t>(std::min((maxY - minY) / kSpikeReach, 4096.0)) + 1;
    auto cellOf = [&](const StarRecord& r, int32_t& cx, int32_t& cy) {
        cx = std::min(static_cast<int32_t>((r.x - minX) / kSpikeReach), columns - 1);
        cy = std::min(static_cast<int32_t>((r.y - minY) / kSpikeReach), rows - 1);
    };
    std::vector<std::vector<uint32_t>> cells(static_cast<size_t>(columns) * static_cast<size_t>(rows));
    for (size_t i = 0; i < records.size(); ++i) {
        int32_t cx, cy;
        cellOf(records[i], cx, cy);
        cells[static_cast<size_t>(cy) * static_cast<size_t>(columns) + static_cast<size_t>(cx)].push_back(
            static_cast<uint32_t>(i));
    }
    const SpikeLines lines(plane, planeMode, noise);
    std::vector<char> arm(records.size(), 0);
    bool any = false;
    for (size_t i = 0; i < records.size(); ++i) {
        const StarRecord& r = records[i];
        int32_t cx, cy;
        cellOf(r, cx, cy);
        for (int32_t y = std::max(cy - 1, 0); y <= std::min(cy + 1, rows - 1) && !arm[i]; ++y)
            for (int32_t x = std::max(cx - 1, 0); x <= std::min(cx + 1, columns - 1) && !arm[i]; ++x)
                for (const uint32_t k : cells[static_cast<size_t>(y) * static_cast<size_t>(columns) +
                                              static_cast<size_t>(x)]) {
                    const StarRecord& o = records[k];
                    if (o.amplitude >= kSpikeContrast * r.amplitude &&
                        std::hypot(o.x - r.x, o.y - r.y) <= kSpikeReach && lines.OnArm(o, r)) {
                        arm[i] = 1;
                        any = true;
                        break;
                    }
                }
    }
    if (!any)
        return;
    DropMarked(records, arm);
}
