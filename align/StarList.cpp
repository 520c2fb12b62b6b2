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

void StarList::ComputeMeanShape()
{
    const int32_t n = Count();
    if (n <= 0)
        return;
    // A star's orientation is an axis, not an arrow: 5° and 175° are nearly
    // the same direction, 0° and 90° are opposite ones. Averaged on the
    // doubled angle, the elongations that noise and the pixel grid give
    // round stars point every way and cancel, while a common elongation
    // (the telescope drifting) adds up whatever its direction. The plain
    // angle would let the 0°/180° seam cancel a drift along x and would
    // leave about 0.3 px of drift on round stars.
    double fwhm = 0.0, ecc = 0.0, deform = 0.0, s = 0.0, c = 0.0;
    for (const StarRecord& star : stars_) {
        fwhm += star.fwhm;
        ecc += star.eccentricity;
        deform += star.deformation;
        s += star.eccentricity * std::sin(2.0 * star.angle);
        c += star.eccentricity * std::cos(2.0 * star.angle);
    }
    meanFwhm = fwhm / n;
    meanEccentricity = ecc / n;
    meanDeformation = deform / n;
    // Weighted by how elongated each star is, in 0..pi like the stars' own.
    meanAngle = 0.5 * std::atan2(s, c);
    if (meanAngle < 0.0)
        meanAngle += M_PI;
    double along = 0.0;
    for (const StarRecord& star : stars_)
        along += std::cos(2.0 * (star.angle - meanAngle)) * star.eccentricity * star.fwhm;
    drift = 0.5 * along / n;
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
