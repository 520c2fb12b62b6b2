// Star lists: allocation and copying of the records, the section filter,
// the faintest-first iteration that matching relies on, and the mean star
// shape with its text.
#include "align/StarList.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "align/Trans.h"
#include "base/ArryDim.h"

void StarList::Allocate(int32_t n)
{
    FreeStars();
    count = 0;
    capacity = 0;
    if (n < 0)
        n = 0;
    stars_.resize(static_cast<size_t>(n));
    count = n;
    capacity = n < INT32_MAX ? n + 1 : n;
}

StarList& StarList::Assign(const StarList& source)
{
    if (this == &source)
        return *this;
    FreeStars();
    std::vector<StarRecord> copy = source.stars_;
    const int32_t slots = capacity;
    settings = source.settings;
    sectionCount = source.sectionCount;
    count = source.count;
    meanFwhm = source.meanFwhm;
    meanEccentricity = source.meanEccentricity;
    meanAngle = source.meanAngle;
    meanDeformation = source.meanDeformation;
    drift = source.drift;
    minX = source.minX;
    minY = source.minY;
    maxX = source.maxX;
    maxY = source.maxY;
    axisX = source.axisX;
    axisY = source.axisY;
    skyNoise = source.skyNoise;
    stars_ = std::move(copy);
    capacity = stars_.empty() ? slots : count + 1;
    return *this;
}

void StarList::FreeStars()
{
    stars_.clear();
    stars_.shrink_to_fit();
}

void StarList::InitWithCapacity(int32_t slots)
{
    *this = StarList();
    capacity = slots > 0 ? slots : 0;
    stars_.reserve(static_cast<size_t>(capacity));
}

bool StarList::AddStar(const StarRecord& record)
{
    // A list whose records were dropped keeps its count but has no slots.
    if (count >= capacity || static_cast<size_t>(count) != stars_.size())
        return false;
    stars_.push_back(record);
    ++count;
    return true;
}

bool StarList::InsideSection(const StarRecord& star) const
{
    const double px = axisX.offset + star.x;
    const double py = axisY.offset + star.y;
    return static_cast<double>(axisX.start) <= px && px < static_cast<double>(axisX.end) &&
           static_cast<double>(axisY.start) <= py && py < static_cast<double>(axisY.end);
}

const StarRecord* StarList::NextStar(int32_t& position) const
{
    const int32_t n = Count();
    while (--position >= 0 && position < n) {
        const StarRecord& star = stars_[static_cast<size_t>(position)];
        if (sectionCount < 0 || InsideSection(star))
            return &star;
    }
    return nullptr;
}

int32_t StarList::SetSectionFilter(const SubFieldRange* section)
{
    if (!section) {
        sectionCount = -1;
        return Count();
    }
    axisX.start = section[0].start;
    axisX.end = section[0].start + section[0].count + 1;
    axisY.start = section[1].start;
    axisY.end = section[1].start + section[1].count + 1;
    int32_t inside = 0;
    for (int32_t i = 0; i < Count(); ++i)
        if (InsideSection(stars_[static_cast<size_t>(i)]))
            ++inside;
    sectionCount = inside;
    return inside;
}

bool StarList::GetSectionFilter(SubFieldRange* section) const
{
    if (sectionCount < 0)
        return false;
    section[0].start = axisX.start;
    section[0].count = axisX.end - axisX.start - 1;
    section[1].start = axisY.start;
    section[1].count = axisY.end - axisY.start - 1;
    return true;
}

namespace {

// The point u whose distortion u + d(u) is the star's position: the star as
// it would lie without the distortion. Fixed-point steps converge while the
// distortion changes by less than a pixel per pixel, as any real one does.
void UndistortPoint(const TRANS& trans, double& x, double& y)
{
    const double sx = x, sy = y;
    double ux = x, uy = y;
    for (int step = 0; step < 50; ++step) {
        double fx = ux, fy = uy;
        trans.MapPoint(fx, fy, 4);
        const double dx = fx - sx, dy = fy - sy;
        if (!std::isfinite(dx) || !std::isfinite(dy))
            return;
        ux -= dx;
        uy -= dy;
        if (std::fabs(dx) + std::fabs(dy) < 1e-12)
            break;
    }
    x = ux;
    y = uy;
}

} // namespace

bool StarList::ApplyDistortion(const TRANS& trans)
{
    if (trans.order != 4)
        return false;
    minX = minY = 1e22;
    maxX = maxY = -1e22;
    for (StarRecord& star : stars_) {
        UndistortPoint(trans, star.x, star.y);
        minX = std::min(minX, star.x);
        minY = std::min(minY, star.y);
        maxX = std::max(maxX, star.x);
        maxY = std::max(maxY, star.y);
    }
    return true;
}

void StarList::TakeStars(std::vector<StarRecord>&& records, int32_t slots)
{
    stars_ = std::move(records);
    count = static_cast<int32_t>(stars_.size());
    capacity = slots;
}

void StarList::SortBrightestFirst()
{
    std::stable_sort(stars_.begin(), stars_.end(), StarSortsBefore);
}

void StarList::ComputeMeanShape()
{
    const int32_t n = Count();
    if (n <= 0)
        return;
    // The shape is read from the stars of adequate signal (the list is
    // brightest first): a faint star's core fit turns its noise into an
    // eccentricity that grows with the square root of that noise, so faint
    // stars would make round ones look elongated. With too few such stars
    // all of them count: the brightest of equally faint stars are those
    // whose noise happened to lift their fit, not a fair sample of shapes.
    int32_t m = n;
    if (skyNoise > 0.0) {
        m = 0;
        while (m < n && PeakSnr(stars_[static_cast<size_t>(m)]) >= kShapeSnr)
            ++m;
        if (m < kShapeMinStars)
            m = n;
    }
    // A star's orientation is an axis, not an arrow: 5° and 175° are nearly
    // the same direction, 0° and 90° are opposite ones. Each star is the
    // vector of its elongation on the doubled angle, so the elongations that
    // noise and the pixel grid give round stars point every way, while a
    // common elongation (the telescope drifting) adds up whatever its
    // direction.
    // Each star is the vector of its eccentricity (and of eccentricity x
    // FWHM for the drift) on the doubled angle, counted by its signal (its
    // noise shrinks as its signal grows) up to kShapeSnrCap, beyond which
    // other faults than noise shape a star.
    std::vector<double> w(static_cast<size_t>(m));
    std::vector<std::array<double, 4>> v(static_cast<size_t>(m)); // e·cos, e·sin, d·cos, d·sin
    double fwhm = 0.0, deform = 0.0, weights = 0.0, weightSquares = 0.0;
    std::array<double, 4> sum{};
    for (int32_t k = 0; k < m; ++k) {
        const StarRecord& star = stars_[static_cast<size_t>(k)];
        fwhm += star.fwhm;
        deform += star.deformation;
        const double wk = skyNoise > 0.0 ? std::clamp(PeakSnr(star), 1.0, kShapeSnrCap) : 1.0;
        const double c = std::cos(2.0 * star.angle), s = std::sin(2.0 * star.angle);
        const double d = star.eccentricity * star.fwhm;
        v[size_t(k)] = {star.eccentricity * c, star.eccentricity * s, d * c, d * s};
        w[size_t(k)] = wk;
        weights += wk;
        weightSquares += wk * wk;
        for (size_t a = 0; a < 4; ++a)
            sum[a] += wk * v[size_t(k)][a];
    }
    meanFwhm = fwhm / m;
    meanDeformation = deform / m;
    // The squared length of the common vector from the products of pairs of
    // different stars only: |sum|² also holds each star's own square, where
    // its noise adds up instead of cancelling. That estimate still scatters
    // about the truth by the stars' spread, and a root of it would read that
    // scatter as elongation; so what is reported is what stands out of it
    // by more than three standard errors (the pairs' products spread by the
    // stars' deviations from the mean vector).
    constexpr double kSpread = 3.0;
    auto common = [&](size_t a) {
        if (m < 2)
            return std::hypot(sum[a], sum[a + 1]) / weights;
        const double pairWeights = weights * weights - weightSquares;
        double own = 0.0, spread = 0.0, spreadSquares = 0.0;
        for (size_t k = 0; k < size_t(m); ++k) {
            const double wk2 = w[k] * w[k];
            own += wk2 * (v[k][a] * v[k][a] + v[k][a + 1] * v[k][a + 1]);
            const double dx = v[k][a] - sum[a] / weights, dy = v[k][a + 1] - sum[a + 1] / weights;
            const double deviation = wk2 * (dx * dx + dy * dy);
            spread += deviation;
            spreadSquares += deviation * deviation;
        }
        const double pairs = (sum[a] * sum[a] + sum[a + 1] * sum[a + 1] - own) / pairWeights;
        const double error = std::sqrt(std::max(0.0, spread * spread - spreadSquares)) / pairWeights;
        return pairs > kSpread * error ? std::sqrt(pairs - kSpread * error) : 0.0;
    };
    meanEccentricity = common(0);
    drift = 0.5 * common(2);
    const double ds = sum[3], dc = sum[2];
    // The direction of the common elongation, in 0..pi like the stars' own.
    meanAngle = 0.5 * std::atan2(ds, dc);
    if (meanAngle < 0.0)
        meanAngle += M_PI;
    if (meanAngle >= M_PI) // a turn of -0 rounds up to pi
        meanAngle = 0.0;
}

namespace {

void AppendFormatted(std::string& text, const char* format, double value)
{
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, format, value);
    text += buffer;
}

} // namespace

void StarList::AppendShapeText(std::string& text, bool longForm) const
{
    if (settings.fitRadius <= 0)
        return;
    const double degrees = meanAngle * (180.0 / M_PI);
    if (longForm) {
        AppendFormatted(text, ".\r\nMittlerer Stern-Durchmesser: %.3g Pixel", meanFwhm);
        AppendFormatted(text, "\r\nMittlere Exzentrizität: %.3g,", meanEccentricity);
        AppendFormatted(text, " Richtung: %.0f°,", degrees);
        AppendFormatted(text, " Drift: %.1f,", drift);
        AppendFormatted(text, "\r\nMittlere Stern-Deformation: %.3g", meanDeformation);
    } else {
        AppendFormatted(text, "Stern-Mittel: FWHM=%.3g", meanFwhm);
        AppendFormatted(text, ", Exz.=%.3g", meanEccentricity);
        AppendFormatted(text, " (%.0f°)", degrees);
        AppendFormatted(text, ", Deform.: %.3g", meanDeformation);
        AppendFormatted(text, ", Drift: %.1f", drift);
    }
}
