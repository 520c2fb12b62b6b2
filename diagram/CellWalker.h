// Walks a grid cell by cell and delivers each cell's four corners, and the
// filled colour map of a plane built from the cells' sub-cells.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

struct CellCorner {
    double x, y, z;
};

class CellWalker {
public:
    // Nodes of nx columns by ny rows, node (i, j) at j·nx + i.
    CellWalker(const double* x, const double* y, const double* z, uint32_t nx, uint32_t ny);
    void Start() { i_ = j_ = 0; }
    // The corners (i, j), (i + 1, j), (i, j + 1), (i + 1, j + 1) of the next
    // cell; false when every cell was delivered.
    bool Next(CellCorner corners[4]);

private:
    const double *x_, *y_, *z_;
    uint32_t nx_, ny_;
    uint32_t i_ = 0, j_ = 0;
};

// The sub-cells of every cell of a plane at page height h: each one's four
// corners (x + y cos a, h + y sin a) and its value, the bilinear centre z
// (relative, sub-cells outside [0, 1] skipped), or with levels the middle
// between the levels round it.
void ColorMapCells(CellWalker& walker, double h, double cosA, double sinA, double density,
                   const std::vector<double>* levels,
                   const std::function<void(const double xy[8], double value)>& fill);
