// Colour scales: hue, smallest and largest channel each run linearly from
// the start colour to the end colour; the middle channel follows the hue
// within its sector of 128 steps.
#include "diagram/ColorScale.h"

#include <algorithm>
#include <cmath>

#include "data/ColorPalette.h"

namespace {

// Takes byte k of the colour, counted from the lowest: 0x0000FF gives 255 for k = 0, which is red.
int Channel(uint32_t c, int k)
{
    return static_cast<int>((c >> (8 * k)) & 0xFF);
}

int Floor(double v)
{
    // The negated test catches NaN as well. Both limits keep the conversion to int within its
    // range, outside which it is undefined.
    if (!(v > -2e9))
        return -2000000000;
    return v < 2e9 ? static_cast<int>(std::floor(v)) : 2000000000;
}

// Sectors of the hue circle: the largest and smallest channel (0 red,
// 1 green, 2 blue); the middle one rises in even sectors and falls in odd.
constexpr int kSectorHi[6] = {0, 1, 1, 2, 2, 0};
constexpr int kSectorLo[6] = {2, 2, 0, 0, 1, 1};

}  // namespace

int ColorScale::Hue(uint32_t color)
{
    const int c[3] = {Channel(color, 0), Channel(color, 1), Channel(color, 2)};
    const int hi = std::max({c[0], c[1], c[2]}), lo = std::min({c[0], c[1], c[2]});
    // Grey has no hue, and the division by hi - lo below needs the two to differ.
    if (hi == lo)
        return 0;
    for (int s = 0; s < 6; ++s) {
        if (c[kSectorHi[s]] != hi || c[kSectorLo[s]] != lo)
            continue;
        // The channel numbers add up to 3, so subtracting two leaves the third. Orange (255, 128,
        // 0) lies in sector 0 with f = 64.25, hue 64.
        const int mid = c[3 - kSectorHi[s] - kSectorLo[s]];
        const double f = 128.0 * (mid - lo) / (hi - lo);
        return static_cast<int>(std::floor(s * 128 + (s % 2 ? 128 - f : f)));
    }
    return 0;
}

void ColorScale::SetGradient(uint32_t a, uint32_t b, int turns, double emphasisPercent)
{
    emphasis = emphasisPercent * 0.01;
    const auto lo = [](uint32_t c) { return std::min({Channel(c, 0), Channel(c, 1), Channel(c, 2)}); };
    const auto hi = [](uint32_t c) { return std::max({Channel(c, 0), Channel(c, 1), Channel(c, 2)}); };
    minStart = lo(a), minChange = lo(b) - minStart;
    maxStart = hi(a), maxChange = hi(b) - maxStart;
    const bool greyA = lo(a) == hi(a), greyB = lo(b) == hi(b);
    // A grey end borrows the hue of the other one, so a run from grey to red passes only through
    // shades of red.
    hueStart = greyA ? Hue(b) : Hue(a);
    int change = greyA || greyB ? 0 : Hue(b) - hueStart;
    // Full turns extend the run in its own direction: red to blue is 512, with one turn 1280; the
    // reverse is -512 and -1280.
    change += (change < 0 ? -turns : turns) * 768;
    hueChange = change;
}

uint32_t ColorScale::ColorAt(double t, const double* light) const
{
    if (!table.empty() && columns > 0) {
        const int last = columns - 1;
        // With a table, t is a column index and not a fraction; values outside the table take its
        // first or last column.
        const int i = std::clamp(Floor(t), 0, last);
        const int r = rows > 0 ? std::clamp(row, 0, rows - 1) : 0;
        const double e = table[static_cast<size_t>(r) * columns + i];
        if (e == 0 || !std::isfinite(e))
            return 0xFFFFFFFBu;
        if (e > 0) {
            const int n = Floor(e);
            // Palette numbers count from 1 and wrap round after kSize. An entry between 0 and 1
            // floors to 0 and yields no colour.
            return palette && n >= 1 ? palette->GetColor((n - 1) % ColorPalette::kSize) : 0xFFFFFFFBu;
        }
        return static_cast<uint32_t>(Floor(-e)) & 0xFFFFFF;
    }
    if (!(t >= 0))
        t = 0;
    t = std::min(t, 1.0);
    int hue = hueStart + Floor(t * hueChange);
    // The remainder keeps the sign in C++, so a backward run needs the addition: -100 becomes 668.
    hue = ((hue % 768) + 768) % 768;
    const int sector = hue / 128, f = hue % 128;
    const int lo = minStart + Floor(t * minChange);
    const int hi = maxStart + Floor(t * maxChange);
    double v = sector % 2 ? (128 - f) / 128.0 : f / 128.0;
    const double e = emphasis;
    // Bends the middle channel towards e while 0, e and 1 stay fixed. With e = 0.5, v = 0.125
    // gives w = 0.25 and a new v of 0.21875. The bounds on e rule out both divisions by zero.
    if (e > 0 && e < 1) {
        const double w = v <= e ? std::sqrt(v / e) * e : (v - e) * (v - e) / (1 - e) + e;
        v = v * (1 - 1.5 * e) + 1.5 * e * w;
    }
    const int mid = lo + Floor((hi - lo) * v);
    int c[3];
    c[kSectorHi[sector]] = hi;
    c[kSectorLo[sector]] = lo;
    c[3 - kSectorHi[sector] - kSectorLo[sector]] = mid;
    uint32_t out = 0;
    for (int k = 0; k < 3; ++k) {
        double ch = c[k];
        if (light)
            ch *= light[k];
        out |= static_cast<uint32_t>(std::clamp(Floor(ch), 0, 255)) << (8 * k);
    }
    return out;
}
