// The zoom ladder (see ZoomLadder.h).
#include "imagewin/ZoomLadder.h"

#include <algorithm>

namespace zoom {

namespace {

// Every zoom of the ladder is one of these scaled by a power of two.
constexpr int kSteps[] = {192, 256, 320, 384, 512, 576};

} // namespace

int Step(int zoom, int step)
{
    if (step == 0)
        return kUnit;
    if (step != 1 && step != -1)
        return std::max(16, std::min(4096, step * zoom / kUnit));
    // Normalise into 256..511, counting halvings (positive) and doublings.
    int c = std::max(zoom, 1);
    int n = 0;
    while (c < 256) {
        c *= 2;
        --n;
    }
    while (c >= 512) {
        c /= 2;
        ++n;
    }
    int i = 1;
    while (kSteps[i] < c)
        ++i;
    if (step > 0 && n < 7)
        ++i;
    else if (step < 0 && n > -7)
        --i;
    return n >= 0 ? kSteps[i] << n : kSteps[i] >> -n;
}

int32_t ZoomedSize(int32_t w, int z)
{
    const int64_t p = static_cast<int64_t>(w) * z;
    return p >= 512 ? static_cast<int32_t>(p / kUnit) : 1;
}

int Fit(int zoom, int32_t w, int32_t h, int32_t cw, int32_t ch)
{
    if (w <= 0 || h <= 0 || cw <= 0 || ch <= 0)
        return zoom;
    const double ratio = std::max(static_cast<double>(h) / ch, static_cast<double>(w) / cw);
    const int f = static_cast<int>(kUnit / ratio);
    // Each loop ends when the ladder stops moving at its ends.
    while (zoom < f && zoom < kUnit) {
        const int next = Step(zoom, 1);
        if (next == zoom)
            break;
        zoom = next;
    }
    while (zoom > f) {
        const int next = Step(zoom, -1);
        if (next == zoom)
            break;
        zoom = next;
    }
    return zoom;
}

} // namespace zoom
