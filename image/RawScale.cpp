// Raw sample scaling: float factors from black to white, or the camera's
// daylight multipliers as exact factors per colour.
#include "image/RawScale.h"

#include <algorithm>
#include <cmath>

namespace {

// A scaled level rounded down, kept far inside the 64-bit range.
int64_t FloorLevel(double v)
{
    if (v != v)
        return 0;
    return static_cast<int64_t>(std::floor(std::clamp(v, -1e9, 1e9)));
}

// A scaled level truncated toward zero, kept far inside the 64-bit range.
int64_t TruncLevel(float v)
{
    if (v != v)
        return 0;
    return static_cast<int64_t>(std::clamp(v, -1e9f, 1e9f));
}

} // namespace

void RawScale::SetFloat(const float blacks[4], const float factors[4])
{
    exact = false;
    std::copy(blacks, blacks + 4, black);
    std::copy(factors, factors + 4, factor);
}

void RawScale::SetDaylight(const float daylight[4], int colours, int32_t blackLevel, int32_t range, float gains[4])
{
    exact = true;
    double mul[4];
    std::copy(daylight, daylight + 4, mul);
    if (mul[1] == 0.0)
        mul[1] = 1.0;
    if (mul[3] == 0.0)
        mul[3] = colours > 3 ? 1.0 : mul[1];
    // The largest multiplier keeps its colour's full range (highlights
    // stay white).
    double d = mul[0];
    for (int c = 1; c < 4; ++c)
        d = std::max(d, mul[c]);
    const double r = range > 0 ? range : 1;
    for (int c = 0; c < 4; ++c) {
        const double g = (d > 0.0 ? mul[c] / d : 1.0) * 65535.0 / r;
        exactFactor[c] = g;
        gains[c] = static_cast<float>(g);
        factor[c] = gains[c];
        black[c] = static_cast<float>(blackLevel);
    }
}

int64_t RawScale::Level(int32_t sample, int c) const
{
    if (!exact)
        return TruncLevel((float(sample) - black[c]) * factor[c]);
    return FloorLevel((double(sample) - double(black[c])) * exactFactor[c]);
}

int64_t RawScale::Mean(int64_t sum, int32_t count, int c) const
{
    if (count <= 0)
        return Level(0, c);
    if (!exact)
        return Level(static_cast<int32_t>(sum / count), c);
    return FloorLevel((double(sum) / count - double(black[c])) * exactFactor[c]);
}
