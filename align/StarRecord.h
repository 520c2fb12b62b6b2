// One detected star: amplitude, size and shape of its fitted profile and its
// centre relative to the image centre. Records are plain values, copied whole.
#pragma once

struct StarRecord {
    double amplitude = 0.0;    // profile height above the background (/65535 outside plane mode)
    double fwhm = 0.0;         // full width at half maximum, pixels
    double eccentricity = 0.0; // sqrt(1 - (b/a)^2) of the core ellipse
    double angle = 0.0;        // orientation of that ellipse, radians
    double deformation = 0.0;  // scaled chi-square of the profile fit
    double x = 0.0;            // centre, relative to the image centre
    double y = 0.0;
    double sortKey = 0.0;      // -amplitude: ascending order puts the brightest first
};

// The order of a sorted star list: ascending by sortKey.
inline bool StarSortsBefore(const StarRecord& a, const StarRecord& b)
{
    return a.sortKey < b.sortKey;
}
