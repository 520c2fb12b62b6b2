// Conversion of a matcher transform into the similarity form of a list
// entry and the storing of a match result.
#include "align/MatchResult.h"

#include <cmath>
#include <limits>

// A double beyond the float range becomes an infinity of its sign (the
// plain conversion is undefined there).
float ToFloatSaturated(double v)
{
    constexpr double kMax = std::numeric_limits<float>::max();
    if (v > kMax)
        return std::numeric_limits<float>::infinity();
    if (v < -kMax)
        return -std::numeric_limits<float>::infinity();
    return static_cast<float>(v);
}

float SnapScale(double scale)
{
    return std::fabs(scale - 1.0) < 1e-7 ? 1.0f : ToFloatSaturated(scale);
}

float SnapRotation(double rotation)
{
    return std::fabs(rotation) < 1e-12 ? 0.0f : ToFloatSaturated(rotation);
}

TransLinearPart LinearPartOf(const TRANS& t)
{
    TransLinearPart p;
    p.xShift = ToFloatSaturated(t.A * 256.0);
    p.yShift = ToFloatSaturated(t.I * 256.0);
    // B, C, J, K hold cos/s and sin/s: the geometric mean of the two row
    // norms is 1/s also when the fit left the axes slightly unequal.
    p.scale = SnapScale(1.0 / std::sqrt(std::sqrt(t.J * t.J + t.K * t.K) *
                                        std::sqrt(t.B * t.B + t.C * t.C)));
    p.rotation = SnapRotation((std::atan2(t.J, t.K) - std::atan2(t.C, t.B)) / 2.0);
    return p;
}

void MatchResult::StoreTrans(const TRANS& source)
{
    linear = LinearPartOf(source);
    MergeTrans(trans, source);
}
