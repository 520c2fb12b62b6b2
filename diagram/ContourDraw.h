// The grid a 3D or contour curve is drawn from, once it is prepared: per node
// the page x of its column, the depth of its row (a page length along the
// space axis) and its relative height.
#pragma once

#include <cstdint>
#include <vector>

struct ContourGrid {
    std::vector<double> x, y, z;   // nx·ny nodes, node (i, j) at j·nx + i
    uint32_t nx = 0, ny = 0;

    // Columns xs and rows ys around the heights z (nx·ny values).
    void Set(const std::vector<double>& xs, const std::vector<double>& ys, const std::vector<double>& heights);
};

// The drawing order of a surface's cells, back to front: rows and columns
// from the last to the first when set.
void SurfaceGridOrder(double depthX, const ContourGrid& grid, bool& rowsBackward, bool& columnsBackward);
