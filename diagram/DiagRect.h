// A rectangle in page coordinates.
#pragma once

struct DiagRect {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};
