// The stars found in one image together with the settings that found them:
// the records brightest first, their mean shape, the extents of their
// centres and an optional section filter that restricts matching.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "align/StarDetectSettings.h"
#include "align/StarRecord.h"
#include "image/ColourPlaneIter.h"

class Arry;
struct MatchSettings;
struct StarPlane;
struct SubFieldRange;
struct TRANS;

// Per axis: the section bounds of the filter (start inclusive, end exclusive)
// and the half image extent that centres the coordinates.
struct StarAxis {
    uint32_t start = 0;
    uint32_t end = 0;
    float offset = 0.0f;
};

class StarList {
public:
    StarDetectSettings settings;
    int32_t sectionCount = -1; // -1: no section filter; else stars inside it
    int32_t count = 0;
    double meanFwhm = 0.0;
    double meanEccentricity = 0.0;
    double meanAngle = 0.0;
    double meanDeformation = 0.0;
    double drift = 0.0;
    int32_t capacity = 0;
    double minX = 1e22;
    double minY = 1e22;
    double maxX = -1e22;
    double maxY = -1e22;
    StarAxis axisX;
    StarAxis axisY;
    // The noise of the sky the stars were found on (detection sets it; 0 when
    // not known): a star's peak over it is its signal-to-noise ratio.
    double skyNoise = 0.0;

    StarList() = default;
    StarList(const StarList& other) { Assign(other); }
    StarList& operator=(const StarList& other) { return Assign(other); }

    // Drops the present stars; count = n records (contents unset), capacity n + 1.
    void Allocate(int32_t n);
    // Every field of source; its records copied whole, none when it has none.
    StarList& Assign(const StarList& source);
    // Drops the records; count and all other fields stay.
    void FreeStars();
    // count, or 0 when the records were dropped.
    int32_t Count() const { return stars_.empty() ? 0 : count; }
    bool HasStars() const { return !stars_.empty(); }
    // An empty list of capacity slots that collects records by AddStar:
    // count 0, no section filter, the default detection settings.
    void InitWithCapacity(int32_t slots);
    // Appends a record while count < capacity.
    bool AddStar(const StarRecord& record);
    StarRecord& Star(int32_t i) { return stars_[static_cast<size_t>(i)]; }
    const StarRecord& Star(int32_t i) const { return stars_[static_cast<size_t>(i)]; }

    // Faintest to brightest: start with position = Count(); each call steps
    // down and returns the star there, skipping stars outside an active
    // section filter; null once the position leaves the list.
    const StarRecord* NextStar(int32_t& position) const;
    // Section (x, then y) or null: sets or clears the filter and returns the
    // number of stars it lets through.
    int32_t SetSectionFilter(const SubFieldRange* section);
    // The filter's section (start and count per axis; steps untouched).
    bool GetSectionFilter(SubFieldRange* section) const;
    bool InsideSection(const StarRecord& star) const;

    // Finds the stars of a plane (see StarDetect.cpp); planeMode keeps plane
    // indices, raw amplitudes and the scan order. Returns the star count.
    int32_t Detect(const StarPlane& plane, bool planeMode);
    // Detect on the plane of an image (packed pixels or grey samples) chosen
    // by planeMask (StarImagePlane.h), within section (null = whole image);
    // 0 when the plane is empty.
    int32_t DetectInImage(const PlaneSource& image, int32_t formatWord, const SubFieldRange* section,
                          bool planeMode);
    // The mean shape of the stars of adequate signal (peak at least
    // kShapeSnr times skyNoise, when at least kShapeMinStars are; else all
    // stars, as without a skyNoise): means of FWHM and deformation, and the
    // elongation the stars share, without the share their noise adds: its
    // eccentricity, direction and drift (half the eccentricity x FWHM).
    void ComputeMeanShape();
    static constexpr double kShapeSnr = 30.0;
    static constexpr double kShapeSnrCap = 200.0;
    // Peak signal-to-noise ratio of a star (0 when the noise is not known).
    double PeakSnr(const StarRecord& star) const
    {
        return skyNoise > 0.0 ? star.amplitude * 65535.0 / skyNoise : 0.0;
    }
    static constexpr int32_t kShapeMinStars = 10;
    // The mean star shape, long or short; nothing without profile fits.
    void AppendShapeText(std::string& text, bool longForm) const;

    // Order 4 only (the distortion correction of a list entry): moves every
    // star to where it lies without the distortion (the point the
    // distortion maps onto the star) and recomputes the extents; true. Any
    // other order changes nothing and gives false.
    bool ApplyDistortion(const TRANS& trans);
    // These stars (of an image) matched to the master's; the result goes to
    // settings.result (MatchToMaster.cpp). 0, or 1 with the message set.
    int MatchToMaster(const StarList& master, MatchSettings& settings, std::string& message);

    // The stars of a star table (StarTable.h): positions from columns 0 and
    // 1, each shape field the mean over the colours of colours (bits 0-2,
    // all three when 0), sortKey -amplitude; the other fields stay. Returns
    // the count; 0 (the list emptied) unless the table is 2-D with 17
    // columns.
    int32_t FromTable(const Arry& table, int colours);

    // The records as detection leaves them, and their final order.
    void TakeStars(std::vector<StarRecord>&& records, int32_t slots);
    void SortBrightestFirst();

private:
    std::vector<StarRecord> stars_;
};
