// The points of a curve on their way to the drawer: thinning of large
// point sets, and the clipping of a polyline to the unit square of the
// data area, which tells the drawer which segment ends are real points.
#pragma once

#include <cstdint>
#include <vector>

class LineDrawer;

// Keeps every k-th point of count arrays (k = (n - 1) / maximum + 1) and
// of the index array; fills indices with 0, k, 2k, ... when it is empty
// but asked for. Returns k (1 when nothing was dropped or maximum is 0).
uint32_t ThinPoints(std::vector<double>* arrays, int count, std::vector<int32_t>* indices, uint32_t maximum);

// The part of the segment from (x0, y0) to (x1, y1) inside the unit square
// as the parameters t0 <= t1 along it (Liang-Barsky); false when none lies
// inside.
bool ClipToUnitSquare(double x0, double y0, double x1, double y1, double& t0, double& t1);

class SegmentClipper {
public:
    explicit SegmentClipper(LineDrawer& drawer) : drawer_(drawer) {}
    // Starts a run of points at (x, y): the pen moves there when inside.
    void Start(double x, double y);
    void LineTo(double x, double y);

private:
    // The crossings of the segment from the last point to (x, y) with the
    // border of the unit square, in order along the segment.
    int Crossings(double x, double y, double slope, double out[4]) const;

    LineDrawer& drawer_;
    double lastX_ = 0, lastY_ = 0;
    bool inside_ = false;
};

// 1 when a <= c <= b with a <= b, -1 when b <= c <= a with a > b, else 0.
inline int RangeOrientation(double a, double b, double c)
{
    if (a <= b)
        return a <= c && c <= b ? 1 : 0;
    return b <= c && c <= a ? -1 : 0;
}

inline bool InsideUnit(double x, double y)
{
    return x >= -1e-12 && x <= 1 + 1e-12 && y >= -1e-12 && y <= 1 + 1e-12;
}
