// The points of a curve in a 3D or contour diagram, ready for the point
// renderer: per point its position relative to the box (x, depth, height),
// the data indices of the columns and rows kept after the axis ranges and
// thinning, and, when error bars or vectors need them, the data values.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class Curve;
class Diagram;

struct SurfacePointSet {
    // Per point; a grid's point (column i, row j) at j·nx + i.
    std::vector<double> u, w, z;
    // Data index of each column and each row kept (scattered data: of each
    // point, with one row 0).
    std::vector<int32_t> columns, rows;
    uint32_t nx = 0, ny = 0;
    bool grid = false;
    // The data values of X, Y and Z per data point (grid: row × dataColumns
    // + column), filled only for error bars and vectors.
    std::vector<double> data[3];
    uint32_t dataColumns = 0;

    size_t Count() const { return u.size(); }
    // The data index of point (i, j) into data[].
    int32_t DataIndex(uint32_t i, uint32_t j) const
    {
        return grid ? rows[j] * static_cast<int32_t>(dataColumns) + columns[i] : columns[i];
    }
};

// Keeps every k-th column and row of a grid of xs.size() columns and
// ys.size() rows (z row by row) so that neither direction holds more than
// maximum (0: no limit); the data index of each kept column and row go to
// columns and rows (when given, they already hold the indices of xs and ys
// and are thinned alike).
void ThinGrid(std::vector<double>& xs, std::vector<double>& ys, std::vector<double>& z, uint32_t maximum,
              std::vector<int32_t>* columns, std::vector<int32_t>* rows);

// The part of the segment from a to b inside the unit cube, as parameters
// t0 <= t1 along it; false when none of it lies inside.
bool ClipToUnitCube(const double a[3], const double b[3], double& t0, double& t1);
