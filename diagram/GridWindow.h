// Restriction of grid data to an axis range: the window of a monotonic
// coordinate array that lies inside [a, b], optionally widened by the cut
// cell at either end whose outer element moves to the limit, and the same
// window applied to values that depend on the coordinates.
#pragma once

#include <cstdint>
#include <vector>

struct GridWindow {
    uint32_t start = 0;
    uint32_t count = 0;
    double startFraction = 0;   // share of the cut cell at the start, 0: none
    double endFraction = 0;
};

// x holds a monotonic (increasing or decreasing) coordinate array; it is
// narrowed to the window, whose count is returned (0: nothing inside).
// With interpolation, an element just outside that is not exactly at the
// limit is kept and moved to the limit, with the fraction
// (x_inside - limit) / (x_inside - x_outside) of its cell.
uint32_t RestrictToRange(std::vector<double>& x, double a, double b, GridWindow& window, bool noInterpolation);

// Narrows dependent values to the window and interpolates the cut ends:
// v_0 := f v_0 + (1 - f) v_1, v_last := (1 - g) v_(last-1) + g v_last.
void ApplyWindowToValues(std::vector<double>& v, const GridWindow& window);

// The same for a grid of nx columns by ny rows (column index fastest): the
// column window cuts and interpolates whole columns, the row window rows.
void ApplyWindowToGrid(std::vector<double>& z, uint32_t nx, uint32_t ny, const GridWindow& columns,
                       const GridWindow& rows);
