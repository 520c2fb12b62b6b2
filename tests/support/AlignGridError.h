// How far a fitted alignment lies from the true one over a whole frame.
#pragma once

#include <cmath>

#include "align/Trans.h"

namespace align_grid {

// The mean distance between the points the transform and the truth give
// over a 9 x 9 grid of a frame of width x height, centred on the frame.
inline double GridError(const TRANS& got, const TRANS& truth, double width, double height)
{
    double sum = 0.0;
    int n = 0;
    for (double x = -width / 2.0; x <= width / 2.0; x += width / 8.0)
        for (double y = -height / 2.0; y <= height / 2.0; y += height / 8.0) {
            double gx = x, gy = y, tx = x, ty = y;
            TransApply(got, gx, gy, 1);
            TransApply(truth, tx, ty, 1);
            sum += std::hypot(gx - tx, gy - ty);
            ++n;
        }
    return sum / n;
}

}  // namespace align_grid
