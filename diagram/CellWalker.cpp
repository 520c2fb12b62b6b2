// Cell walking and the colour map's sub-cells.
#include "diagram/CellWalker.h"

#include <cmath>

#include "diagram/ContourLevels.h"

// Turns a grid of nodes into small filled quads. ColorMapCells rewinds the walker, takes cells
// from Next row by row, splits each into sub-cells and hands the projected corners with one value
// to the fill callback. The walker keeps only the three pointers, so the arrays must outlive it.
CellWalker::CellWalker(const double* x, const double* y, const double* z, uint32_t nx, uint32_t ny)
    : x_(x), y_(y), z_(z), nx_(nx), ny_(ny)
{
}

bool CellWalker::Next(CellCorner c[4])
{
    if (nx_ < 2 || ny_ < 2 || j_ + 1 >= ny_)
        return false;
    const size_t n[4] = {static_cast<size_t>(j_) * nx_ + i_, static_cast<size_t>(j_) * nx_ + i_ + 1,
                         static_cast<size_t>(j_ + 1) * nx_ + i_, static_cast<size_t>(j_ + 1) * nx_ + i_ + 1};
    for (int k = 0; k < 4; ++k)
        c[k] = {x_[n[k]], y_[n[k]], z_[n[k]]};
    // With nx_ = 3 the columns 0 and 1 start a cell; after column 1 the walk returns to column 0
    // of the next row.
    if (++i_ + 1 >= nx_)
        i_ = 0, ++j_;
    return true;
}

void ColorMapCells(CellWalker& walker, double h, double cosA, double sinA, double density,
                   const std::vector<double>* levels,
                   const std::function<void(const double xy[8], double value)>& fill)
{
    CellCorner c[4];
    walker.Start();
    while (walker.Next(c)) {
        const ContourSubCells sub = ContourSubCells::For(density, c[1].x - c[0].x, c[2].y - c[0].y, sinA);
        const double xs[4] = {c[0].x, c[1].x, c[2].x, c[3].x};
        const double ys[4] = {c[0].y, c[1].y, c[2].y, c[3].y};
        const double zs[4] = {c[0].z, c[1].z, c[2].z, c[3].z};
        for (int i = 0; i < sub.ny; ++i) {
            for (int j = 0; j < sub.nx; ++j) {
                double z = BilinearAt(zs, (j + 0.5) / sub.nx, (i + 0.5) / sub.ny);
                // Written as a negated test so that a NaN centre is skipped too. It precedes the
                // stepping, so the unstepped value decides.
                if (!(z >= 0 && z <= 1))
                    continue;
                if (levels)
                    z = ColorStepValue(z, *levels);
                // The corners run round the quad, unlike the row order of c, which would make the
                // polygon cross itself.
                const double us[4] = {double(j) / sub.nx, double(j + 1) / sub.nx, double(j + 1) / sub.nx,
                                      double(j) / sub.nx};
                const double vs[4] = {double(i) / sub.ny, double(i) / sub.ny, double(i + 1) / sub.ny,
                                      double(i + 1) / sub.ny};
                double xy[8];
                for (int k = 0; k < 4; ++k) {
                    const double px = BilinearAt(xs, us[k], vs[k]), py = BilinearAt(ys, us[k], vs[k]);
                    xy[2 * k] = px + py * cosA;
                    xy[2 * k + 1] = h + py * sinA;
                }
                fill(xy, z);
            }
        }
    }
}
