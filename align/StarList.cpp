// Star lists: allocation and copying of the records, the section filter,
// the faintest-first iteration that matching relies on, and the mean star
// shape with its text.
#include "align/StarList.h"

#include <algorithm>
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
    stars_ = std::move(copy);
    capacity = stars_.empty() ? slots : count + 1;
    return *this;
}

void StarList::FreeStars()
{
    stars_.clear();
    stars_.shrink_to_fit();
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

bool StarList::ApplyDistortion(const TRANS& trans)
{
    if (trans.order != 4)
        return false;
    minX = minY = 1e22;
    maxX = maxY = -1e22;
    for (StarRecord& star : stars_) {
        trans.MapPoint(star.x, star.y, 4);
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

void StarList::ComputeMeanShape(double skyNoise)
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
        while (m < n && stars_[static_cast<size_t>(m)].amplitude * 65535.0 >= kShapeSnr * skyNoise)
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
    double fwhm = 0.0, deform = 0.0;
    double es = 0.0, ec = 0.0, eSquares = 0.0; // eccentricity vectors
    double ds = 0.0, dc = 0.0, dSquares = 0.0; // eccentricity x FWHM vectors
    for (int32_t k = 0; k < m; ++k) {
        const StarRecord& star = stars_[static_cast<size_t>(k)];
        fwhm += star.fwhm;
        deform += star.deformation;
        const double s = std::sin(2.0 * star.angle), c = std::cos(2.0 * star.angle);
        es += star.eccentricity * s;
        ec += star.eccentricity * c;
        eSquares += star.eccentricity * star.eccentricity;
        const double d = star.eccentricity * star.fwhm;
        ds += d * s;
        dc += d * c;
        dSquares += d * d;
    }
    meanFwhm = fwhm / m;
    meanDeformation = deform / m;
    // The length of the mean vector without the noise's share: |sum|² holds
    // the squares of every star besides the products of pairs, and only the
    // pairs carry what the stars share (the mean of the products of two
    // different stars' vectors is the square of the common vector, whatever
    // each star's noise). One star alone shares nothing measurable.
    auto common = [m](double s, double c, double squares) {
        if (m < 2)
            return std::hypot(s, c);
        const double pairs = (s * s + c * c - squares) / (static_cast<double>(m) * (m - 1));
        return pairs > 0.0 ? std::sqrt(pairs) : 0.0;
    };
    meanEccentricity = common(es, ec, eSquares);
    drift = 0.5 * common(ds, dc, dSquares);
    // The direction of the common elongation, in 0..pi like the stars' own.
    meanAngle = 0.5 * std::atan2(ds, dc);
    if (meanAngle < 0.0)
        meanAngle += M_PI;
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
