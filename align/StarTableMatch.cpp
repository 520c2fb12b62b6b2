// Matching star tables and lists into a transform vector, and the change of
// a transform's origin between pixel and centred coordinates.
#include "align/StarTableMatch.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "align/MatchFrontEnd.h"
#include "align/MatchSettings.h"
#include "align/StarList.h"
#include "align/Trans.h"
#include "align/TransArray.h"
#include "base/Arry.h"

namespace {

// One axis of the polynomial x' = k0 + k1 x + k2 y + k3 x² + k4 xy + k5 y²
// + k6 x r² + k7 y r² with x = u + a, y = v + b, written in u and v; the
// result's constant loses `out`.
void MoveAxis(double* k, double a, double b, double out)
{
    const double r = a * a + b * b;
    const double k0 = k[0] + k[1] * a + k[2] * b + k[3] * a * a + k[4] * a * b + k[5] * b * b + k[6] * a * r +
                      k[7] * b * r - out;
    const double k1 = k[1] + 2.0 * a * k[3] + b * k[4] + k[6] * (r + 2.0 * a * a) + k[7] * 2.0 * a * b;
    const double k2 = k[2] + a * k[4] + 2.0 * b * k[5] + k[6] * 2.0 * a * b + k[7] * (r + 2.0 * b * b);
    const double k3 = k[3] + 3.0 * a * k[6] + b * k[7];
    const double k4 = k[4] + 2.0 * b * k[6] + 2.0 * a * k[7];
    const double k5 = k[5] + a * k[6] + 3.0 * b * k[7];
    k[0] = k0, k[1] = k1, k[2] = k2, k[3] = k3, k[4] = k4, k[5] = k5;
}

} // namespace

bool TransMoveOrigin(TRANS& t, double cx, double cy)
{
    if (t.order < 1 || t.order > 3)
        return false;
    double x[8] = {t.A, t.B, t.C, t.D, t.E, t.F, t.G, t.H};
    double y[8] = {t.I, t.J, t.K, t.L, t.M, t.N, t.O, t.P};
    MoveAxis(x, cx, cy, cx);
    MoveAxis(y, cx, cy, cy);
    t.A = x[0], t.B = x[1], t.C = x[2], t.D = x[3], t.E = x[4], t.F = x[5];
    t.I = y[0], t.J = y[1], t.K = y[2], t.L = y[3], t.M = y[4], t.N = y[5];
    return true;
}

int32_t MatchStarLists(Arry& result, const StarList& master, StarList& image, const StarMatchOptions& options)
{
    if (master.Count() <= 0)
        return -1;
    MatchSettings settings = GetDefaultMatchSettings();
    settings.scalingMode = static_cast<int16_t>(options.options & 3);
    const double radius = std::isnan(options.radius) ? 0.0 : std::clamp(options.radius, 0.0, 65535.0);
    settings.matchRadius = static_cast<uint16_t>(radius);
    if (options.options & 8)
        settings.flags |= MatchFlagThirdOrder;
    std::string message;
    if (reset_A_coords(master, image, settings, nullptr, message) != 0)
        return -1;
    int32_t position = master.Count(), inside = 0;
    while (master.NextStar(position))
        ++inside;
    TRANS trans = settings.result.trans;
    trans.id = inside;
    TransToArray(trans, result);
    return 0;
}

int32_t MatchStarTables(Arry& result, const Arry& tableA, const Arry& tableB, int32_t colours,
                        const StarMatchOptions& options)
{
    StarList master, image;
    if (master.FromTable(tableA, colours) <= 0)
        return -1;
    image.FromTable(tableB, colours);
    return MatchStarLists(result, master, image, options);
}

StarList StarListInPixels(const StarList& centred)
{
    StarList pixels = centred;
    const double dx = centred.axisX.offset, dy = centred.axisY.offset;
    for (int32_t i = 0; i < pixels.Count(); ++i) {
        pixels.Star(i).x += dx;
        pixels.Star(i).y += dy;
    }
    pixels.minX += dx, pixels.maxX += dx;
    pixels.minY += dy, pixels.maxY += dy;
    pixels.axisX.offset = 0.0f;
    pixels.axisY.offset = 0.0f;
    return pixels;
}
