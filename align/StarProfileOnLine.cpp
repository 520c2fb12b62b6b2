// A star on a line of light (a satellite trail): the line's own light and
// noise where the star stands are read along the line, on both sides of
// the candidate beyond the star's reach, so a star whose peak stands a few
// times the line's noise above it is told from the line's ridge, and the
// line is taken out of the window whatever its width (see StarProfileFit).
#include "align/StarProfileFit.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "align/PlaneMedian.h"
#include "align/StarPlane.h"
#include "align/ValueSelect.h"

namespace {

// The line's direction is straightened by where its light lies along it,
// within kAimAcross of the first direction; places more than kAimOff off
// the first straight line are left out of the second.
constexpr double kAimOff = 0.5;
// Along its length a line's light stands kLineContrast times the sky's
// noise above the sky beside it.
constexpr double kLineContrast = 6.0;
constexpr int32_t kAimAcross = 7;
// The first direction from kAimAngles over half a turn, within kAimNear
// of them either way from the direction of the quick look at kAlongQuick
// pixels either way (a line's light there lies along it).
constexpr int32_t kAimAngles = 60;
constexpr int32_t kAimNear = 10;
constexpr double kAlongQuick = 10.0;
// The sums of 3 x 3 pixels along the line, kAlongFrom to kAlongTo pixels
// either way from the candidate, give the line's level on each side and
// its noise; each side needs kAlongLeast of them in the plane.
constexpr int32_t kAlongFrom = 6;
constexpr int32_t kAlongTo = 24;
constexpr int32_t kAlongLeast = 8;
// The box's half width across, in half pixels.
constexpr int32_t kBoxAcross = 5;
constexpr double kBoxPixels = 3.0 * (2 * kBoxAcross + 1) * 0.5;
// The rough judgement reads every kRoughStep-th box along the line.
constexpr int32_t kRoughStep = 4;
// The star's peak is looked for kPeakReach pixels either way along the line.
constexpr int32_t kPeakReach = 2;
// The candidate's sum stands kAlongNoises times that noise above the
// higher side's level, and at kCompactAt pixels along the line either way
// its light is less than kCompactShare of its own (a star is compact, a
// brightening of the line is not).
constexpr double kAlongNoises = 6.0;
constexpr double kCompactAt = 3.0;
constexpr double kCompactShare = 0.7;
// The noise read from the spread of the sums beside the candidate is at
// least kLeastNoise times what the sky's noise and the line's light give a
// box: the spread of a few dozen overlapping sums may fall well short of
// their noise, and a lump of the line's noise would pass as a star.
constexpr double kLeastNoise = 1.2;
constexpr double kClipNoises = 3.0;
// The line taken out of the window by the median along it over
// kAlongFrom to kTakeTo pixels either way; a narrow line by the medians of
// the pixels beside the star along it in bins of kTakeBin pixels across.
constexpr int32_t kTakeTo = 14;
constexpr double kTakeBin = 0.25;
// The values where a narrow line's light taken out may miss it by more
// than kMaskSpread times their noise are left out of the fit.
constexpr double kMaskSpread = 2.0;

// A faint line through a candidate: the median of the plane's values
// every kFaintStep pixels along a direction, kAlongFrom to kAlongTo pixels
// either way, the lower of the two sides' medians standing kFaintNoises
// times the sky's noise above the window's sky and above that of half the
// directions (the light of a glow or a bright star's halo reaches every
// direction, a line's only its own) and above the tracks kFaintBeside
// pixels beside it either way. Only candidates fainter than
// kFaintOwn times that noise over the sky are looked at: a brighter one
// stands out of such a line without help; and only where two opposite
// places of the window's border, three pixels each, stand kFaintCrossing
// times their noise over its sky.
constexpr int32_t kFaintStep = 2;
constexpr int32_t kFaintSamples = (kAlongTo - kAlongFrom) / kFaintStep + 1;
constexpr double kFaintNoises = 2.0;
constexpr double kFaintBeside = 3.0;
constexpr double kFaintEvenAt = 0.2;
constexpr double kFaintEven = 1.0;
constexpr double kFaintOwn = 25.0;
constexpr double kFaintCrossing = 2.0;
// A dash of a faint line (a blinking satellite's or an aircraft's trail)
// that ends beside the candidate lights one place of the border alone, at
// kFaintReaching times its noise; along the line it lights a part of
// either side's track: the kFaintDashAt quantile of both sides' values
// together stands out as the median of each side does for an unbroken
// line. A dash's light is even: the kFaintDashTop quantile stands at most
// kFaintDashEven times as far above the sky, and kFaintDashNoises times
// its noise (a bright star's light along the track is not); and it runs
// from the candidate: beyond the first two values in a row below its
// light on a side at most kFaintDashStray are above it, and the values
// from the candidate to its ends spread by less than kFaintDashSpread
// times the sky's noise.
constexpr double kFaintReaching = 3.0;
constexpr double kFaintDashAt = 0.65;
constexpr double kFaintDashTop = 0.85;
constexpr double kFaintDashEven = 2.0;
constexpr double kFaintDashNoises = 3.0;
constexpr int32_t kFaintDashStray = 2;
constexpr double kFaintDashSpread = 3.0;

// The plane's value at (x, y), bilinear between its pixels; NaN off it.
double Bilinear(const StarPlane& plane, double x, double y)
{
    const double fx = std::floor(x), fy = std::floor(y);
    if (!(fx >= 0.0 && fy >= 0.0 && fx + 1.0 < plane.width && fy + 1.0 < plane.height))
        return NAN;
    const int32_t i = static_cast<int32_t>(fx), j = static_cast<int32_t>(fy);
    const double a = x - fx, b = y - fy;
    return (1.0 - b) * ((1.0 - a) * plane.At(i, j) + a * plane.At(i + 1, j)) +
           b * ((1.0 - a) * plane.At(i, j + 1) + a * plane.At(i + 1, j + 1));
}

// The light of a box about (x, y) three pixels along the line (ux, uy)
// and five across it, read bilinear between the pixels every half pixel
// both ways: a narrow line's light in it is nearly the same whatever its
// place between the pixels (read a pixel apart along the line, the sums of
// a line a pixel wide at 30 degrees to the rows spread by several times
// their noise). NaN when it is not all in the plane.
double BoxLight(const StarPlane& plane, double x, double y, double ux, double uy)
{
    double sum = 0.0;
    for (int32_t a = -5; a <= 5; a += 2)
        for (int32_t k = -kBoxAcross; k <= kBoxAcross; ++k)
            sum += Bilinear(plane, x + 0.25 * a * ux - 0.5 * k * uy, y + 0.25 * a * uy + 0.5 * k * ux);
    return 0.25 * sum;
}

// Where the line's light lies across it at (x, y): the light-weighted
// offset along (nx, ny) of the values in the upper half of their range,
// read every half pixel.
double AcrossCentre(const StarPlane& plane, double x, double y, double nx, double ny, bool& ok, double& width,
                    double& contrast)
{
    constexpr int32_t steps = 4 * kAimAcross + 1;
    double v[steps];
    double low = HUGE_VAL, high = -HUGE_VAL;
    for (int32_t k = 0; k < steps; ++k) {
        const double s = 0.5 * (k - 2 * kAimAcross);
        const double value = Bilinear(plane, x + s * nx, y + s * ny);
        if (std::isnan(value)) {
            ok = false;
            return 0.0;
        }
        v[k] = value;
        low = std::min(low, value);
        high = std::max(high, value);
    }
    const double half = 0.5 * (low + high);
    double sum = 0.0, weighted = 0.0;
    width = 0.0;
    contrast = high - low;
    for (int32_t k = 0; k < steps; ++k) {
        const double w = std::max(v[k] - half, 0.0);
        width += w > 0.0 ? 0.5 : 0.0;
        sum += w;
        weighted += w * 0.5 * (k - 2 * kAimAcross);
    }
    ok = sum > 0.0;
    return ok ? weighted / sum : 0.0;
}

// The brightest of the eight neighbours of (column, row) where one is
// brighter than the pixel itself, as offsets.
bool BrightestNeighbour(const StarPlane& plane, int32_t column, int32_t row, int32_t& x, int32_t& y)
{
    uint16_t best = plane.At(column, row);
    x = y = 0;
    for (int32_t b = -1; b <= 1; ++b)
        for (int32_t a = -1; a <= 1; ++a)
            if (plane.At(column + a, row + b) > best)
                best = plane.At(column + a, row + b), x = a, y = b;
    return x != 0 || y != 0;
}

// The directions of the first search, over half a turn.
struct Aims {
    double cx[kAimAngles], cy[kAimAngles];
};

const Aims& TheAims()
{
    static const Aims aims = [] {
        Aims a;
        for (int32_t k = 0; k < kAimAngles; ++k) {
            const double angle = M_PI * k / kAimAngles;
            a.cx[k] = std::cos(angle);
            a.cy[k] = std::sin(angle);
        }
        return a;
    }();
    return aims;
}

// The size of the second difference of the levels about bin k (0 where
// one of them is unknown).
double Bend(const std::vector<double>& level, int32_t k)
{
    const size_t at = static_cast<size_t>(k);
    if (k < 1 || at + 1 >= level.size())
        return 0.0;
    const double b = level[at - 1] - 2.0 * level[at] + level[at + 1];
    return std::isnan(b) ? 0.0 : std::fabs(b);
}

} // namespace

bool StarProfileFit::LineDirection(const StarPlane& plane, int32_t column, int32_t row, AlongLine& line)
{
    double& ux = line.ux;
    double& uy = line.uy;
    // The direction whose values along it on both sides (the lower side's
    // median) are highest: a line wider than the window crosses its border
    // too broadly to tell its places there. Coarse, then fine about the best.
    std::vector<double>& values = sorted_;
    auto score = [&](double cx, double cy, int32_t step) {
        double least = HUGE_VAL;
        for (const double sign : {1.0, -1.0}) {
            values.clear();
            for (int32_t t = kAlongFrom; t <= kAlongTo; t += step) {
                const double v = Bilinear(plane, column + sign * t * cx, row + sign * t * cy);
                if (!std::isnan(v))
                    values.push_back(v);
            }
            if (values.size() < 4)
                return -HUGE_VAL;
            least = std::min(least, MedianOfValues(values.data(), values.size()));
        }
        return least;
    };
    const Aims& aims = TheAims();
    // First at kAlongQuick either way alone: most candidates that cross
    // the window by a neighbour's light leave here.
    double quick = -HUGE_VAL;
    int32_t quickAim = 0;
    for (int32_t k = 0; k < kAimAngles; ++k) {
        const double cx = kAlongQuick * aims.cx[k], cy = kAlongQuick * aims.cy[k];
        const double v = std::min(Bilinear(plane, column + cx, row + cy), Bilinear(plane, column - cx, row - cy));
        if (v > quick)
            quick = v, quickAim = k;
    }
    if (!(quick - borderSky_ > kLineContrast * borderNoise_))
        return false;
    // Most candidates here lie on a line's ridge. Along any direction the
    // line's light beside the candidate is at most what it is along the
    // line, so one that does not stand out roughly in the direction found
    // so far does not along the line either: it leaves before the search.
    if (!RoughlyStandsOut(plane, column, row, aims.cx[quickAim], aims.cy[quickAim], false))
        return false;
    double best = 0.0, bestScore = -HUGE_VAL;
    for (int32_t d = -kAimNear; d <= kAimNear; ++d) {
        const int32_t k = (quickAim + d + kAimAngles) % kAimAngles;
        const double v = score(aims.cx[k], aims.cy[k], 3);
        if (v > bestScore)
            bestScore = v, best = M_PI * k / kAimAngles;
    }
    // Along a line its light stands above the window's sky on both sides
    // (see kLineContrast): a neighbour's light or a hot pixel that crosses
    // the window only there is no line.
    if (!(bestScore - borderSky_ > kLineContrast * borderNoise_))
        return false;
    const double coarse = M_PI / kAimAngles;
    double fine = best;
    for (int32_t k = -4; k <= 4; ++k) {
        const double angle = best + coarse * k / 4.0;
        const double v = score(std::cos(angle), std::sin(angle), 1);
        if (v > bestScore || k == -4)
            bestScore = v, fine = angle;
    }
    ux = std::cos(fine);
    uy = std::sin(fine);
    // A candidate that does not stand out of the line's light along this
    // direction by a third of what the judgement asks (in the noise of the
    // line's light, or of its sums along it where they spread more) is
    // none: most on a line's ridge leave here.
    if (!RoughlyStandsOut(plane, column, row, ux, uy, true))
        return false;
    // Straightened by a straight line through where its light lies across
    // it along both sides (the places a star's light pulls off it left out
    // in a second fit), twice.
    for (int pass = 0; pass < 2; ++pass) {
        const double nx = -uy, ny = ux;
        double st = 0, sc = 0, stt = 0, stc = 0, n = 0;
        double ts[2 * kAlongTo], cs[2 * kAlongTo], ws[2 * kAlongTo], ls[2 * kAlongTo];
        int32_t m = 0;
        for (int32_t t = kAlongFrom; t <= kAlongTo; ++t)
            for (const double sign : {1.0, -1.0}) {
                bool ok = true;
                double w = 0.0, l = 0.0;
                const double c =
                    AcrossCentre(plane, column + sign * t * ux, row + sign * t * uy, nx, ny, ok, w, l);
                if (ok) {
                    ws[m] = w;
                    ls[m] = l;
                    ts[m] = sign * t;
                    cs[m++] = c;
                }
            }
        if (m < 2 * kAlongLeast)
            return false;
        line.width = MedianOfValues(ws, static_cast<size_t>(m));
        // A line stands out of the sky beside it along its length: a
        // neighbour's light or a hot pixel that crosses the window only
        // there is none.
        if (!(MedianOfValues(ls, static_cast<size_t>(m)) > kLineContrast * borderNoise_))
            return false;
        double slope = 0.0, intercept = 0.0;
        for (int fit = 0; fit < 2; ++fit) {
            st = sc = stt = stc = n = 0;
            for (int32_t k = 0; k < m; ++k) {
                if (fit == 1 && std::fabs(cs[k] - slope * ts[k] - intercept) > kAimOff)
                    continue;
                st += ts[k], sc += cs[k], stt += ts[k] * ts[k], stc += ts[k] * cs[k], n += 1;
            }
            if (n < kAlongLeast)
                return true;
            const double mt = st / n, mc = sc / n;
            const double var = stt / n - mt * mt;
            if (!(var > 0.0))
                return true;
            slope = (stc / n - mt * mc) / var;
            intercept = mc - slope * mt;
        }
        const double dx = ux + slope * nx, dy = uy + slope * ny, d = std::hypot(dx, dy);
        ux = dx / d;
        uy = dy / d;
        line.middle = intercept;
    }
    return true;
}

bool StarProfileFit::FindLine(const StarPlane& plane, int32_t column, int32_t row, AlongLine& line)
{
    line.fromX = line.fromY = 0;
    if (LineDirection(plane, column, row, line))
        return true;
    int32_t bestX = 0, bestY = 0;
    if (!BrightestNeighbour(plane, column, row, bestX, bestY))
        return false;
    line = AlongLine{};
    line.fromX = bestX;
    line.fromY = bestY;
    return LineDirection(plane, column + bestX, row + bestY, line);
}

double StarProfileFit::BoxNoise(const StarPlane& plane, double level) const
{
    // A wide line may fill the window's border: the light's noise per ADU
    // and the sky below the line come from the plane's sky where it is known.
    const double noise2 = borderNoise_ * borderNoise_;
    const bool known = plane.skyLevel > 0.0 && plane.skyNoise > 0.0;
    const double sky = known ? std::min(borderSky_, plane.skyLevel) : borderSky_;
    const double skyNoise2 = plane.skyNoise * plane.skyNoise;
    const double perLight =
        known ? skyNoise2 / std::max(plane.skyLevel, skyNoise2) : noise2 / std::max(borderSky_, noise2);
    const double light = std::max(level / kBoxPixels - sky, 0.0);
    return std::sqrt(kBoxPixels * (noise2 + perLight * light));
}

bool StarProfileFit::RoughlyStandsOut(const StarPlane& plane, int32_t column, int32_t row, double ux, double uy,
                                      bool alongNoise)
{
    double own = -HUGE_VAL;
    for (int32_t k = -2 * kPeakReach; k <= 2 * kPeakReach; ++k)
        own = std::max(own, BoxLight(plane, column + 0.5 * k * ux, row + 0.5 * k * uy, ux, uy));
    double level = -HUGE_VAL;
    constexpr int32_t perSide = (kAlongTo - kAlongFrom) / kRoughStep + 1;
    double spread[2 * perSide];
    size_t spreads = 0;
    for (const double sign : {1.0, -1.0}) {
        double sums[perSide];
        size_t n = 0;
        for (int32_t t = kAlongFrom; t <= kAlongTo; t += kRoughStep) {
            const double v = BoxLight(plane, column + sign * t * ux, row + sign * t * uy, ux, uy);
            if (!std::isnan(v))
                sums[n++] = v;
        }
        if (n < 3)
            return false;
        const double median = MedianOfValues(sums, n);
        for (size_t k = 0; k < n; ++k)
            spread[spreads++] = std::fabs(sums[k] - median);
        level = std::max(level, median);
    }
    // The box holds 16.5 pixels' worth of values (bilinear, a little less
    // noise); each with the sky's noise and the line's light's own. Along
    // the line's own direction the sums spread by at least the noise the
    // judgement reads from them (off it by a few degrees their spread
    // also holds the line's profile, which the judgement does not see).
    double noise = BoxNoise(plane, level);
    if (alongNoise)
        noise = std::max(noise, 1.4826 * MedianOfValues(spread, spreads));
    return own - level > kAlongNoises / 3.0 * noise;
}

bool StarProfileFit::StandsOutAlongLine(const StarPlane& plane, int32_t column, int32_t row, AlongLine& line)
{
    const double ux = line.ux, uy = line.uy;
    // The star's light peaks along the line within kPeakReach of the
    // candidate (the median's maximum on a narrow line may lie on its side).
    double own = -HUGE_VAL;
    line.shift = 0.0;
    for (int32_t k = -2 * kPeakReach; k <= 2 * kPeakReach; ++k) {
        const double v = BoxLight(plane, column + 0.5 * k * ux, row + 0.5 * k * uy, ux, uy);
        if (v > own)
            own = v, line.shift = 0.5 * k;
    }
    const double x = column + line.shift * ux, y = row + line.shift * uy;
    // On a saturated line no star shows: its flat top holds no noise to
    // judge against.
    for (int32_t b = row - 1; b <= row + 1; ++b)
        for (int32_t a = column - 1; a <= column + 1; ++a)
            if (plane.At(a, b) == 65535)
                return false;
    std::vector<double>& sums = sorted_;
    double level[2];
    std::vector<double>& spread = residual_;
    spread.clear();
    for (int side = 0; side < 2; ++side) {
        const double sign = side == 0 ? 1.0 : -1.0;
        sums.clear();
        for (int32_t t = kAlongFrom; t <= kAlongTo; ++t) {
            const double s = BoxLight(plane, x + sign * t * ux, y + sign * t * uy, ux, uy);
            if (!std::isnan(s))
                sums.push_back(s);
        }
        if (sums.size() < static_cast<size_t>(kAlongLeast))
            return false;
        level[side] = MedianOfValues(sums.data(), sums.size());
        for (const double s : sums)
            spread.push_back(std::fabs(s - level[side]));
    }
    // The noise of a sum from the middle spread about each side's level
    // (a star on the line beyond the candidate's reach moves it little); at
    // least kLeastNoise of the box's own, and the 16-bit steps'.
    double base = std::max(level[0], level[1]);
    // A dash lights part of the sums on either side: its level is where
    // they stand together, at the quantile its search read.
    if (line.dash) {
        std::vector<double>& all = light_;
        all.clear();
        for (int side = 0; side < 2; ++side)
            for (int32_t t = kAlongFrom; t <= kAlongTo; ++t) {
                const double sign = side == 0 ? 1.0 : -1.0;
                const double s = BoxLight(plane, x + sign * t * ux, y + sign * t * uy, ux, uy);
                if (!std::isnan(s))
                    all.push_back(s);
            }
        base = std::max(base, SelectValue(all.data(), all.size(),
                                          static_cast<size_t>(kFaintDashAt * static_cast<double>(all.size()))));
        // Its noise from the spread of the sums on it (nearer its level
        // than the sky's) about that level: the sums off its ends would
        // spread them by its whole light.
        const double half = 0.5 * (base + kBoxPixels * borderSky_);
        size_t on = 0;
        for (const double s : all)
            if (s > half)
                all[on++] = std::fabs(s - base);
        if (on >= static_cast<size_t>(kAlongLeast))
            spread.assign(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(on));
    }
    double spreadNoise = 1.4826 * MedianOfValues(spread.data(), spread.size());
    // A star on the line beyond the candidate's reach lights a run of the
    // sums on its side, whose spread would hide the candidate's: the sums
    // beyond kClipNoises of that spread are left out of it once.
    size_t kept = 0;
    for (const double d : spread)
        if (d <= kClipNoises * spreadNoise)
            spread[kept++] = d;
    if (kept >= static_cast<size_t>(2 * kAlongLeast))
        spreadNoise = 1.4826 * MedianOfValues(spread.data(), kept);
    const double noise = std::max({spreadNoise, kLeastNoise * BoxNoise(plane, base), 3.0});
    const double light = own - base;
    const double ahead = BoxLight(plane, x + kCompactAt * ux, y + kCompactAt * uy, ux, uy);
    const double back = BoxLight(plane, x - kCompactAt * ux, y - kCompactAt * uy, ux, uy);
    if (!(light > kAlongNoises * noise))
        return false;
    return std::max(ahead, back) - base < kCompactShare * light;
}

void StarProfileFit::TakeOutLineAlong(const StarPlane& plane, int32_t column, int32_t row, const AlongLine& line)
{
    const double ux = line.ux, uy = line.uy;
    double* z = Doubles(window_);
    std::vector<double>& values = sorted_;
    const double sky = borderSky_;
    lineProfile_.assign(static_cast<size_t>(side_) * static_cast<size_t>(side_), 0.0);
    for (int32_t i = 0; i < side_; ++i)
        for (int32_t j = 0; j < side_; ++j) {
            const double x = column + i - radius_, y = row + j - radius_;
            values.clear();
            for (int32_t t = kAlongFrom; t <= kTakeTo; ++t)
                for (const double sign : {1.0, -1.0}) {
                    const double v = Bilinear(plane, x + sign * t * ux, y + sign * t * uy);
                    if (!std::isnan(v))
                        values.push_back(v);
                }
            const double own = plane.At(column + i - radius_, row + j - radius_);
            const double level = values.empty() ? sky : MedianOfValues(values.data(), values.size());
            const double light = level - sky;
            z[i * side_ + j] = own - light;
            lineProfile_[static_cast<size_t>(i * side_ + j)] = light;
        }
}

void StarProfileFit::TakeOutNarrowLine(const StarPlane& plane, int32_t column, int32_t row, const AlongLine& line)
{
    const double ux = line.ux, uy = line.uy;
    const double nx = -uy, ny = ux;
    double* z = Doubles(window_);
    const double sky = borderSky_;
    const double reach = radius_ * std::sqrt(2.0) + 1.0;
    const int32_t bins = static_cast<int32_t>(std::ceil(2.0 * reach / kTakeBin));
    // The plane's pixels beside the candidate along the line (kAlongFrom
    // to kAlongTo either way), by their distance across it: along a
    // straight line a pixel's value depends on that distance alone.
    std::vector<Beside>& beside = beside_;
    beside.clear();
    const int32_t box = static_cast<int32_t>(std::ceil(kAlongTo + reach));
    for (int32_t b = std::max(row - box, 0); b <= std::min(row + box, plane.height - 1); ++b)
        for (int32_t a = std::max(column - box, 0); a <= std::min(column + box, plane.width - 1); ++a) {
            const double along = (a - column) * ux + (b - row) * uy;
            const double across = (a - column) * nx + (b - row) * ny;
            if (std::fabs(along) < kAlongFrom || std::fabs(along) > kAlongTo || std::fabs(across) >= reach)
                continue;
            const int32_t bin = std::min(static_cast<int32_t>((across + reach) / kTakeBin), bins - 1);
            beside.push_back({bin, across, static_cast<double>(plane.At(a, b))});
        }
    std::sort(beside.begin(), beside.end(), [](const Beside& x, const Beside& y) {
        return x.bin != y.bin ? x.bin < y.bin : x.across < y.across;
    });
    // Each bin's median, then again with its values moved to the bin's
    // middle along the slope of the medians about it: a narrow line's light
    // changes steeply within a bin, and the median of the few values there
    // would follow where they happen to lie.
    std::vector<double>& level = light_;
    std::vector<double>& slope = residual_;
    std::vector<double>& values = sorted_;
    level.assign(static_cast<size_t>(bins), NAN);
    slope.assign(static_cast<size_t>(bins), 0.0);
    for (int pass = 0; pass < 2; ++pass) {
        for (size_t first = 0; first < beside.size();) {
            const int32_t bin = beside[first].bin;
            const size_t k = static_cast<size_t>(bin);
            const double middle = (bin + 0.5) * kTakeBin - reach;
            values.clear();
            for (; first < beside.size() && beside[first].bin == bin; ++first)
                values.push_back(beside[first].value - slope[k] * (beside[first].across - middle));
            // A dash lights part of the pixels along it (see FaintLineFrom).
            if (values.size() >= 3)
                level[k] = line.dash ? SelectValue(values.data(), values.size(),
                                                   static_cast<size_t>(kFaintDashAt * static_cast<double>(values.size())))
                                     : MedianOfValues(values.data(), values.size());
        }
        for (size_t k = 1; k + 1 < level.size(); ++k) {
            const double s = (level[k + 1] - level[k - 1]) / (2.0 * kTakeBin);
            slope[k] = std::isnan(s) ? 0.0 : s;
        }
    }
    // Each window element between the middles of its two nearest bins; how
    // far that straight line may miss the profile (an eighth of its second
    // difference) tells MaskLine where it is not known to its noise.
    lineProfile_.assign(static_cast<size_t>(side_) * static_cast<size_t>(side_), 0.0);
    lineSpread_.assign(lineProfile_.size(), 0.0);
    for (int32_t i = 0; i < side_; ++i)
        for (int32_t j = 0; j < side_; ++j) {
            const double at = ((i - radius_) * nx + (j - radius_) * ny + reach) / kTakeBin - 0.5;
            const int32_t k0 = std::clamp(static_cast<int32_t>(std::floor(at)), 0, bins - 1);
            const int32_t k1 = std::min(k0 + 1, bins - 1);
            const double f = std::clamp(at - k0, 0.0, 1.0);
            double l0 = level[static_cast<size_t>(k0)], l1 = level[static_cast<size_t>(k1)];
            if (std::isnan(l0))
                l0 = l1;
            if (std::isnan(l1))
                l1 = l0;
            const double light = std::isnan(l0) ? 0.0 : (1.0 - f) * l0 + f * l1 - sky;
            const size_t e = static_cast<size_t>(i * side_ + j);
            z[e] = plane.At(column + i - radius_, row + j - radius_) - light;
            lineProfile_[e] = light;
            lineSpread_[e] = std::max(Bend(level, k0), Bend(level, k1)) / 8.0;
        }
}

void StarProfileFit::MaskLine()
{
    // Where a narrow line's profile across bends sharply (its middle) the
    // light taken out between two bins is no measure of the value there.
    double* z = Doubles(window_);
    const double noise2 = borderNoise_ * borderNoise_;
    const double perLight = noise2 / std::max(borderSky_, noise2);
    for (int32_t k = 0; k < side_ * side_; ++k) {
        const size_t e = static_cast<size_t>(k);
        const double noise = std::sqrt(noise2 + perLight * std::max(lineProfile_[e], 0.0));
        if (lineSpread_[e] > kMaskSpread * noise && !std::isnan(z[k])) {
            masked_.push_back(k);
            z[k] = NAN;
        }
    }
}

bool StarProfileFit::FaintLineThrough(const StarPlane& plane, int32_t column, int32_t row, double peak,
                                      AlongLine& line)
{
    // Where no pair of opposite places of the border shows light, and no
    // single place the light of a dash that ends in the window, no line
    // reaches the candidate (most candidates leave here, at no cost).
    const double placeNoise = borderNoise_ / std::sqrt(3.0);
    if (!(crossing_ > kFaintCrossing * placeNoise) && !(reaching_ > kFaintReaching * placeNoise))
        return false;
    return FaintLineNear(plane, column, row, peak, line, true);
}

bool StarProfileFit::FaintLineNear(const StarPlane& plane, int32_t column, int32_t row, double peak, AlongLine& line,
                                   bool dashes)
{
    // A brighter candidate stands out of such a line without help (and the
    // thousands on a bright line's ridge leave here, at no cost).
    if (!(peak - borderSky_ < kFaintOwn * borderNoise_))
        return false;
    // A line on both sides first, then (where asked) a dash of one that
    // ends beside the candidate.
    for (const bool dash : {false, true}) {
        if (dash && !dashes)
            break;
        line = AlongLine{};
        if (FaintLineFrom(plane, column, row, dash, line))
            return true;
        // A line a pixel wide may run a pixel beside the candidate.
        int32_t bestX = 0, bestY = 0;
        if (dash || !BrightestNeighbour(plane, column, row, bestX, bestY))
            continue;
        line = AlongLine{};
        line.fromX = bestX;
        line.fromY = bestY;
        if (FaintLineFrom(plane, column + bestX, row + bestY, dash, line))
            return true;
    }
    return false;
}

bool StarProfileFit::FaintLineFrom(const StarPlane& plane, int32_t column, int32_t row, bool dash,
                                   AlongLine& line)
{
    // The lower of the two sides' medians (share: another quantile); of a
    // dash, the kFaintDashAt quantile of both sides together.
    auto score = [&](double cx, double cy, int32_t step, double off = 0.0, double share = 0.5) {
        double least = HUGE_VAL;
        double v[2 * (kAlongTo - kAlongFrom + 1)];
        size_t n = 0;
        const double x = column - off * cy, y = row + off * cx;
        for (const double sign : {1.0, -1.0}) {
            if (!dash)
                n = 0;
            for (int32_t t = kAlongFrom; t <= kAlongTo; t += step) {
                const double value = Bilinear(plane, x + sign * t * cx, y + sign * t * cy);
                if (!std::isnan(value))
                    v[n++] = value;
            }
            // Off the plane on one side (a line near the frame's edge)
            // the other side tells alone.
            if (dash || n < static_cast<size_t>(kFaintSamples) / 2)
                continue;
            least = std::min(least, SelectValue(v, n, static_cast<size_t>(share * static_cast<double>(n))));
        }
        // A dash is told on the plane alone (near the frame's edge where a
        // side leaves it, a glow's light rising from the edge looks like one).
        if (dash && n == 2 * static_cast<size_t>((kAlongTo - kAlongFrom) / step + 1))
            least = SelectValue(v, n, static_cast<size_t>(share * static_cast<double>(n)));
        return least == HUGE_VAL ? -HUGE_VAL : least;
    };
    const double along = dash ? kFaintDashAt : 0.5;
    const Aims& aims = TheAims();
    double scores[kAimAngles], sorted[kAimAngles];
    int32_t best = 0;
    for (int32_t k = 0; k < kAimAngles; ++k) {
        scores[k] = sorted[k] = score(aims.cx[k], aims.cy[k], kFaintStep, 0.0, along);
        if (scores[k] > scores[best])
            best = k;
    }
    const double typical = MedianOfValues(sorted, kAimAngles);
    const double limit = kFaintNoises * borderNoise_;
    if (!(scores[best] - borderSky_ > limit && scores[best] - typical > limit))
        return false;
    // Finer about the best direction and across it (the candidate may lie
    // a little off a narrow line's middle), reading every pixel along it.
    const double coarse = M_PI / kAimAngles;
    double fine = M_PI * best / kAimAngles, fineScore = -HUGE_VAL, offset = 0.0;
    for (int32_t k = -4; k <= 4; ++k)
        for (int32_t o = -2; o <= 2; ++o) {
            const double angle = M_PI * best / kAimAngles + coarse * k / 4.0;
            const double v = score(std::cos(angle), std::sin(angle), 1, 0.5 * o, along);
            if (v > fineScore)
                fineScore = v, fine = angle, offset = 0.5 * o;
        }
    line.ux = std::cos(fine);
    line.uy = std::sin(fine);
    // A line's light lies on its own track: beside it, kFaintBeside pixels
    // either way across, the sky shows (a row of stars' halos, a bright
    // neighbour's wing or a glow lights the tracks beside as well).
    const double beside = std::max(score(line.ux, line.uy, kFaintStep, offset + kFaintBeside, along),
                                   score(line.ux, line.uy, kFaintStep, offset - kFaintBeside, along));
    line.dash = dash;
    if (dash) {
        // A dash's light is even where it lies.
        const double top = score(line.ux, line.uy, 1, offset, kFaintDashTop);
        if (!(top - borderSky_ < kFaintDashEven * (fineScore - borderSky_) + kFaintDashNoises * borderNoise_))
            return false;
        // And it runs from the candidate to its ends, beyond which the
        // track shows the sky: on each side the values nearer the dash's
        // light than the sky's lie next to the candidate (a neighbour's or
        // a row of neighbours' light along the track lies farther off).
        const double half = 0.5 * (fineScore + borderSky_);
        const double x = column - offset * line.uy, y = row + offset * line.ux;
        double runs[2 * (kAlongTo - kAlongFrom + 1)];
        size_t run = 0;
        for (const double sign : {1.0, -1.0}) {
            int32_t dark = 0, litBeyond = 0;
            bool within = true;
            for (int32_t t = kAlongFrom; t <= kAlongTo; ++t) {
                const double value = Bilinear(plane, x + sign * t * line.ux, y + sign * t * line.uy);
                const bool lit = value > half;
                dark = lit ? 0 : dark + 1;
                within = within && dark < 2;
                if (within && lit)
                    runs[run++] = value;
                else if (lit)
                    litBeyond++;
            }
            if (litBeyond > kFaintDashStray)
                return false;
        }
        if (static_cast<double>(run) < 2 * (kAlongTo - kAlongFrom + 1) * (1.0 - kFaintDashAt))
            return false;
        // Along the dash its values spread by their noise alone (through
        // the wings of bright neighbours they climb and fall steeply).
        const double middle = MedianOfValues(runs, run);
        for (size_t k = 0; k < run; ++k)
            runs[k] = std::fabs(runs[k] - middle);
        if (!(1.4826 * MedianOfValues(runs, run) < kFaintDashSpread * borderNoise_))
            return false;
    } else {
        // Even along its length: a chain of stars on both sides of the
        // candidate lights the median of the track, not most of it.
        const double even = score(line.ux, line.uy, 1, offset, kFaintEvenAt);
        if (!(even - borderSky_ > kFaintEven * borderNoise_))
            return false;
    }
    return fineScore - beside > limit;
}
