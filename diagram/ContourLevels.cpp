// Contour levels and the colour-map arithmetic.
#include "diagram/ContourLevels.h"

#include <algorithm>
#include <cmath>

#include "diagram/ContourParams.h"

// Works out which heights get contour lines and how a filled cell is coloured between them.
// ContourListLevels collects the heights from stored or evenly stepped values and leaves them
// sorted and unique. ContourSubCells::For splits a cell into a bounded number of pieces, while
// BilinearAt and ColorStepValue are plain arithmetic on heights. Nothing is kept between calls.
std::vector<double> ContourListLevels(const ContourParams& p, double axisMin, double axisMax, bool ascending)
{
    std::vector<double> out;
    if (p.levelMode != 2 && p.levelMode != 3)
        return out;
    const double lo = std::min(axisMin, axisMax), hi = std::max(axisMin, axisMax);
    constexpr int kStored = static_cast<int>(sizeof p.levels / sizeof p.levels[0]);
    const int count = p.levelMode == 2 ? std::min<int>(p.levelCount, kStored) : p.levelCount;
    for (int i = 0; i < count; ++i) {
        const double v = p.levelMode == 2 ? p.levels[i] : p.levels[0] + i * p.levels[1];
        if (v >= lo && v <= hi)
            out.push_back(v);
    }
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    if (!ascending)
        std::reverse(out.begin(), out.end());
    return out;
}

ContourSubCells ContourSubCells::For(double density, double cellWidth, double cellHeight, double sinA)
{
    const auto count = [](double o, double extent) {
        const double n = std::fabs(std::floor(o * extent)) + 1;
        return std::isfinite(n) ? std::min(n, 1e9) : 1.0;
    };
    double o = std::isfinite(density) ? std::floor(density) : 0;
    double nx = count(o, cellWidth), ny = count(o, cellHeight * sinA);
    // Each round lowers the density by at least one, down to a single sub-cell.
    while (nx * ny > kMaxSubCells && o > 0) {
        // A 5 by 5 cell at density 10 and sinA 1 has 51 · 51 = 2601 pieces; 10 / sqrt(2.601)
        // rounds down to 6, and 31 · 31 = 961 fits.
        o = std::floor(o / std::sqrt(nx * ny / kMaxSubCells));
        nx = count(o, cellWidth);
        ny = count(o, cellHeight * sinA);
    }
    // Catches a negative density, which skips the loop but still counts large through fabs.
    if (nx * ny > kMaxSubCells)
        nx = ny = 1;
    return {static_cast<int>(nx), static_cast<int>(ny)};
}

double BilinearAt(const double c[4], double u, double v)
{
    return (1 - u) * (1 - v) * c[0] + u * (1 - v) * c[1] + (1 - u) * v * c[2] + u * v * c[3];
}

double ColorStepValue(double z, const std::vector<double>& levels)
{
    double below = 0, above = 1;
    bool haveBelow = false, haveAbove = false;
    for (double l : levels) {
        if (l < z) {
            if (!haveBelow || l > below)
                below = l, haveBelow = true;
        } else if (l >= z) {
            if (!haveAbove || l < above)
                above = l, haveAbove = true;
        }
    }
    // With levels 0.2 and 0.6, z = 0.6 gives 0.4 and z = 0.9 gives 0.8.
    return (below + above) / 2;
}
