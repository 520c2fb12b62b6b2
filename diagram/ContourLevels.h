// Contour levels from a list or from start and step, and the arithmetic of
// a filled colour map: the sub-cells of a grid cell, their bilinear centre
// values and the colour-step value between two levels.
#pragma once

#include <vector>

struct ContourParams;

// Levels of level mode 2 (the stored values, at most as many as are kept)
// or 3 (start + i · step, i below the level count): candidates outside the
// axis range are dropped, a value already taken is not taken again; sorted
// ascending or descending. Other modes give no levels here (they follow
// the axis ticks).
std::vector<double> ContourListLevels(const ContourParams& p, double axisMin, double axisMax, bool ascending);

// Levels are sorted ascending when (dy >= 0) equals (the axis is not
// reversed), dy being the vertical space-axis offset: far side first.
inline bool ContourLevelsAscending(double dy, bool axisReversed)
{
    return (dy >= 0) == !axisReversed;
}

// The sub-cells of a filled cell: nx columns and ny rows for an area colour
// density of o per page unit; more than kMaxSubCells make the density smaller.
struct ContourSubCells {
    static constexpr long kMaxSubCells = 1000;
    int nx = 1;
    int ny = 1;
    static ContourSubCells For(double density, double cellWidth, double cellHeight, double sinA);
};

// z at (u, v) of a cell from its corners z00, z10 (u = 1), z01 (v = 1), z11.
double BilinearAt(const double corners[4], double u, double v);

// With colour steps: the middle between the nearest level below z (or 0)
// and the nearest level at or above z (or 1); levels relative, any order.
double ColorStepValue(double z, const std::vector<double>& levels);
