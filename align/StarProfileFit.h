// The measurement of one star candidate: a Gauss profile on a constant
// background fitted to the window around it gives centre, amplitude, width
// and deformation; a quadratic form fitted to the core gives the elongation
// and orientation. One object serves many candidates of one plane.
#pragma once

#include <cstdint>

#include "align/StarRecord.h"
#include "base/Arry.h"

struct StarPlane;

class StarProfileFit {
public:
    // Window half size radius (>= 1) on a plane whose indices step by stepX
    // and stepY image pixels.
    StarProfileFit(int32_t radius, int32_t stepX, int32_t stepY);

    // Fits the candidate at (column, row) with search value peak; the plane
    // must hold the whole window. On success the record holds the star with
    // x and y as offsets in image pixels from the candidate pixel; false when
    // the candidate is no star.
    bool Measure(const StarPlane& plane, int32_t column, int32_t row, uint16_t peak,
                 StarRecord& record);

private:
    // Eccentricity and angle from the core of the fitted profile; false when
    // the core is no ellipse (the star is discarded).
    bool MeasureShape(const double* p, StarRecord& record);
    // Eccentricity and angle from the weighted moments of the window.
    bool WeightedShape(const double* p, StarRecord& record);

    int32_t radius_;
    int32_t side_;
    double deformScale_;
    Arry x_, y_, window_;
    Arry coreX_, coreY_, core_;
};
