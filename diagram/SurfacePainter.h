// The curves of 3D and contour diagrams as their drawing sees them: the
// contour levels and lines, the colour maps, the cells and lines of grid
// surfaces, and the points of such curves (bars, error bars or vectors,
// symbols, data labels and the line of scattered points), drawn through
// the diagram's surface. It holds the diagram for the length of a call.
#pragma once

#include <vector>

class Axis;
class ColorScale;
class Curve;
class Diagram;
class DiagramPainter;
class ExtraGeometry;
class LineDrawer;
struct ContourGrid;
struct DataLabelParams;
struct SurfacePointSet;

class SurfacePainter {
public:
    explicit SurfacePainter(DiagramPainter& painter);

    // A curve of a 3D or contour diagram: its surface, contours and points.
    void DrawCurve3D(const Curve& curve);
    // ---- contours (ContourDraw.cpp)
    // The curve's contour levels as Z axis values, far side first; false
    // without a Z axis.
    bool ComputeContourLevels(std::vector<double>& levels, const Curve& curve);
    // The contour places of a pass (1 under, 2 over the surface); the number
    // of levels that hit the line limit.
    int DrawContours(const ContourGrid& grid, const std::vector<double>& levels, int pass, const Curve& curve);
    // The filled colour map of a plane at page height h: sub-cells coloured
    // by the scale at their value (with levels: in colour steps) when an
    // axis is given, else in the fill colour set.
    void FillContourCells(const ContourGrid& grid, double h, const std::vector<double>* levels, const Axis* axis,
                          const ColorScale& scale);
    // The cells of a grid surface (SurfaceDraw.cpp), back to front.
    void DrawSurfaceCells(const ContourGrid& grid, const Curve& curve);
    // The lines of a grid surface: lines along x (one per row) or along the depth (one per column), front
    // to back through a horizon when the surface is opaque; the curve's (or
    // its polynomial's) dash pattern and connection.
    void DrawSurfaceLines(const ContourGrid& grid, const Curve& curve, bool alongX, bool polynomial = false);
    // ---- points of 3D and contour curves (SurfacePoints.cpp): bars, error
    // bars or vectors, symbols and data labels, and the line of scattered
    // points.
    void DrawCurve3DPoints(const Curve& curve);
    // The curve's points inside the X and Y axis ranges, thinned, relative
    // to the box; false when none are left or the data have no 3D shape.
    bool PrepareSurfacePoints(const Curve& c, SurfacePointSet& out, bool withData);
    // Labels (when given) are drawn at their interval.
    void DrawSurfacePoints(const SurfacePointSet& points, const Curve& c, ExtraGeometry& extra,
                           const DataLabelParams* labels);
    // X, Y (depth) and Z relative to the box, clipped to the unit cube;
    // NaN and infinite points break the line.
    void DrawPolyline3D(const std::vector<double>& X, const std::vector<double>& Y, const std::vector<double>& Z,
                        LineDrawer& drawer);

private:
    DiagramPainter& p_;
    const Diagram& d_;
};
