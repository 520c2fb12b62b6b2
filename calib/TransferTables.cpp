// Table builders of the image computation. The hyperbolic and power
// functions are evaluated once per entry here so the pixel loop only looks
// values up.
#include "calib/TransferTables.h"

#include "base/ArryDoubles.h"
#include "data/d2DSet.h"
#include "image/ImageViewParams.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace {

// The negated test sends NaN to 0 along with zero and negative values, so the cast never meets a
// value it can't hold. The fraction is dropped, not rounded: 1.9 gives 1.
uint16_t TruncEntry(double v)
{
    if (!(v > 0.0))
        return 0;
    return static_cast<uint16_t>(std::min(65535.0, v));
}

// An offset in 16-bit units on the scale of a table of 2^bits entries.
int64_t ScaledOffset(int32_t offset, int bits)
{
    // The offset is widened to 64 bits before it is shifted, so that a large one can't overflow.
    // With 12 bits an offset of 160 becomes 160 >> 4 = 10 entries.
    if (bits < 16)
        return int64_t(offset) >> (16 - bits);
    return int64_t(offset) << (bits - 16);
}

} // namespace

void GradationCurve::Init(const ImageViewParams& params)
{
    kind = params.gradationType;
    gamma = params.gamma;
    k = 0.0;
    scale = 0.0;
    // Gamma 1 is a straight line under each formula. It must leave here, because kind 2 would get
    // k = 0 and divide by sinh(0).
    if (gamma == 1.0) {
        kind = 1;
        return;
    }
    if (kind == 0) {
        k = 1.0 / gamma;
    } else if (kind == 2) {
        // Above 1 asinh lifts the dark levels. Gamma 2 gives k = 20, and scale is 65535 /
        // asinh(20), about 17763, so that Eval(1) lands on 65535.
        if (gamma > 1.0) {
            k = (gamma - 1.0) * 20.0;
            scale = 65535.0 / std::asinh(k);
        } else {
            // Below 1 the inverse function sinh lowers the dark levels: gamma 0.25 gives k = (2 -
            // 1) x 10 = 10. Kind becomes -1 so that Eval picks sinh.
            k = (std::sqrt(1.0 / gamma) - 1.0) * 10.0;
            scale = 65535.0 / std::sinh(k);
            kind = -1;
        }
    }
}

double GradationCurve::Eval(double x) const
{
    switch (kind) {
    case -1:
        return std::sinh(k * x) * scale;
    case 0:
        return std::pow(x, k) * 65535.0;
    case 2:
        return std::asinh(k * x) * scale;
    default:
        return x * 65535.0;
    }
}

void BuildGradationTable(uint16_t* table, uint32_t n, double step, const ImageViewParams& params)
{
    GradationCurve curve;
    curve.Init(params);
    // A damaged record may hold 0; the dialog's range is 1..1000.
    const double e = std::clamp<int>(params.edgeCompression, 1, 1000);
    const double c = 1.0 / e;
    // The three branches meet at both levels. With e = 4, c is 0.25 and d is 49151.25; for white
    // 50000 the middle and upper formulas both give 61651.25, and y = 65535 gives 65535 again.
    // With e = 1, d is 0 and the curve passes unchanged.
    const double d = (1.0 - c) * 65535.0;
    const double b = params.black;
    const double a = params.white;
    const double s = a > b ? d / (a - b) : 0.0;
    // Between the levels the curve is stretched and a share c of it is
    // kept; outside it passes with the factor c only, so the ends are
    // compressed instead of clipped.
    for (uint32_t i = n; i-- > 0;) {
        const double y = curve.Eval(i * step);
        double out;
        if (y <= b)
            out = c * y;
        else if (y < a)
            out = c * y + s * (y - b);
        else
            out = c * y + d;
        table[i] = TruncEntry(out);
    }
}

void BuildCurveTable(uint16_t* table, int bits, const d2DSet& curve)
{
    const uint32_t n = 1u << bits;
    const std::vector<double> xs = ArryDoubles1D(curve.X);
    const std::vector<double> ys = ArryDoubles1D(curve.Y);
    std::vector<std::pair<double, double>> pts;
    // Points without a partner or with a value that isn't finite are left out; a NaN among the x
    // would also break the ordering that the sort relies on.
    for (size_t i = 0; i < std::min(xs.size(), ys.size()); ++i)
        if (std::isfinite(xs[i]) && std::isfinite(ys[i]))
            pts.emplace_back(xs[i], ys[i]);
    if (pts.empty()) {
        // Nothing usable: the straight line.
        for (uint32_t i = 0; i < n; ++i)
            table[i] = TruncEntry(double(i) / (n - 1) * 65535.0);
        return;
    }
    // Being stable, the sort keeps points of equal x in their given order. Two such points make a
    // step: the curve runs to the first and goes on from the last.
    std::stable_sort(pts.begin(), pts.end(), [](const auto& l, const auto& r) { return l.first < r.first; });
    // The curve continues flat beyond its end points.
    if (pts.front().first > 0.0)
        pts.insert(pts.begin(), {0.0, pts.front().second});
    if (pts.back().first < 1.0)
        pts.emplace_back(1.0, pts.back().second);
    // j only moves forward because t rises with i, so the points are walked once for the whole
    // table.
    size_t j = 0;
    for (uint32_t i = 0; i < n; ++i) {
        const double t = n > 1 ? double(i) / (n - 1) : 0.0;
        while (j + 2 < pts.size() && pts[j + 1].first <= t)
            ++j;
        const auto& p0 = pts[j];
        const auto& p1 = pts[std::min(j + 1, pts.size() - 1)];
        double y = p0.second;
        // A segment of no width would divide by zero, so it is tested first and takes its
        // right-hand value instead.
        if (p1.first > p0.first)
            y = p0.second + (std::clamp(t, p0.first, p1.first) - p0.first) / (p1.first - p0.first) *
                                (p1.second - p0.second);
        else if (t >= p1.first)
            y = p1.second;
        table[i] = TruncEntry(y * 65535.0);
    }
}

void BuildLevelTable(uint16_t* table, int bits, int32_t offset, double gain)
{
    const uint32_t n = 1u << bits;
    // A NaN gain also fails this test and gives an all-zero table.
    if (!(gain > 0.0)) {
        std::fill(table, table + n, uint16_t(0));
        return;
    }
    if (bits > 16)
        gain *= double(1u << (bits - 16));
    const int64_t o = ScaledOffset(offset, bits);
    for (uint32_t i = 0; i < n; ++i) {
        // The sum is signed and 64 bits wide, so an entry below a negative offset comes out as 0
        // instead of wrapping round to a huge level.
        const int64_t v = int64_t(i) + o;
        table[i] = v <= 0 ? 0 : TruncEntry(double(v) * gain);
    }
}

// The result is outer applied after table, written in place. The two arrays must be separate, or
// entries already replaced would be looked up again. With outerBits 12 the entry 65535 becomes
// index 4095, the last one of outer.
void ComposeTables(const uint16_t* outer, int outerBits, uint16_t* table, int tableBits)
{
    const uint32_t n = 1u << tableBits;
    for (uint32_t i = 0; i < n; ++i) {
        const uint32_t e = table[i];
        const uint32_t k = outerBits < 16 ? e >> (16 - outerBits) : e << (outerBits - 16);
        table[i] = outer[k];
    }
}

void BuildSlopeTable(uint16_t* table, int bits, const ImageViewParams& params, int32_t offset,
                     double gain)
{
    const uint32_t n = 1u << bits;
    const int64_t o = ScaledOffset(offset, bits);
    GradationCurve curve;
    curve.Init(params);
    for (uint32_t i = n; i-- > 0;) {
        const double v = double(int64_t(i) + o);
        // An input of zero or less has no slope y / m, so it gets the largest entry. Comparing the
        // product with itself catches NaN, which passes the first test.
        if (v * gain <= 0.0 || !(v * gain == v * gain)) {
            table[i] = 65535;
            continue;
        }
        const double m = v * gain / (n - 1);
        const double y = curve.Eval(m);
        // The slope is that of the line from the origin to the curve, at least 1. A linear curve
        // gives 65535 / 256, cut to 255; a power curve of gamma 2 at m = 0.25 gives 511.
        table[i] = TruncEntry(std::max(1.0, y / m / 256.0));
    }
}
