// The curves of 2D diagrams as their drawing sees them: the line (straight,
// cubic or B-spline) with its symbols, bars and extra data, the data labels
// and free texts, the curve number, and the polynomial of a curve in every
// diagram type, drawn through the diagram's surface. It holds the diagram
// for the length of a call.
#pragma once

#include <cstdint>
#include <vector>

class Curve;
class Diagram;
class DiagramPainter;
class LineDrawer;
struct DataLabelParams;

class CurvePainter {
public:
    explicit CurvePainter(DiagramPainter& painter);

    void DrawCurve2D(Curve& curve, bool markCurves);
    // The symbol of the curve being drawn at a page point.
    void DrawSymbolAt(double x, double y);
    // X and Y relative to the box; NaN points break the line.
    void DrawPolyline(const std::vector<double>& X, const std::vector<double>& Y, LineDrawer& drawer);
    void DrawCubicSpline(const std::vector<double>& X, const std::vector<double>& Y, LineDrawer& drawer);
    void DrawBSpline(const std::vector<double>& X, const std::vector<double>& Y, LineDrawer& drawer, int degree);
    void DrawCurveNumber(const std::vector<double>& X, const std::vector<double>& Y, int number);
    // The polynomial as its own curve of a 2D view, after the curve.
    void DrawPolynomialCurve2D(Curve& c, LineDrawer& drawer, bool markCurves);
    // The polynomial surface of a 3D or contour view.
    void DrawPolynomialSurface(const Curve& c);
    // The polynomial surface where its pattern puts it: a negative pattern
    // before the curve (before = true), otherwise after it.
    void DrawPolynomialSurfaceAt(const Curve& c, bool before);
    // xy: the curve's relative points (null without any).
    void DrawCurveTexts(const Curve& c, const std::vector<double>* xy, uint32_t curveColor);

private:
    void DrawDataLabels(const Curve& c, const std::vector<double>& X, const std::vector<double>& Y,
                        const std::vector<int32_t>& indices, const DataLabelParams& params);

    DiagramPainter& p_;
    const Diagram& d_;
};
