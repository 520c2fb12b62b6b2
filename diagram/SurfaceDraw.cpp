// The surface of a grid in 3D and contour diagrams: a mesh of cells drawn
// back to front in the order the view asks for, clipped at the box's floor
// and ceiling, coloured by the side seen or by the colour scale and shaded
// by the diagram's lights; or lines along one direction drawn front to back
// through a floating horizon that hides what lies behind them.

#include <algorithm>
#include <cmath>
#include <vector>

#include "diagram/Axis.h"
#include "diagram/ColorScale.h"
#include "diagram/ContourDraw.h"
#include "diagram/CurvePainter.h"
#include "diagram/DiagramPainter.h"
#include "diagram/LineDrawer.h"
#include "diagram/SurfacePainter.h"
#include "diagram/SurfaceShading.h"

namespace {

// A corner of a cell: page x, page y and its relative height.
struct CellPoint {
    double x, y, h;
};

// The part of the polygon where keep(h) holds, cut where h crosses limit.
void ClipHeight(std::vector<CellPoint>& poly, double limit, bool above, std::vector<CellPoint>& out)
{
    out.clear();
    const size_t n = poly.size();
    for (size_t k = 0; k < n; ++k) {
        const CellPoint& a = poly[k];
        const CellPoint& b = poly[(k + 1) % n];
        const bool ina = above ? a.h >= limit : a.h <= limit;
        const bool inb = above ? b.h >= limit : b.h <= limit;
        if (ina)
            out.push_back(a);
        if (ina != inb) {
            const double t = (limit - a.h) / (b.h - a.h);
            out.push_back({a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), limit});
        }
    }
    poly.swap(out);
}

// Twice the signed area of the polygon (positive counter-clockwise, y up).
double TwiceArea(const std::vector<CellPoint>& poly)
{
    double area = 0;
    for (size_t k = 0; k < poly.size(); ++k) {
        const CellPoint& a = poly[k];
        const CellPoint& b = poly[(k + 1) % poly.size()];
        area += a.x * b.y - b.x * a.y;
    }
    return area;
}

}  // namespace

SurfacePainter::SurfacePainter(DiagramPainter& painter) : p_(painter), d_(painter.Model()) {}

void SurfaceGridOrder(double depthX, const ContourGrid& grid, bool& rowsBackward, bool& columnsBackward)
{
    const bool right = depthX > 0;
    const bool yDecreases = grid.ny > 1 && grid.y[static_cast<size_t>(grid.ny - 1) * grid.nx] < grid.y[0];
    const bool xIncreases = grid.nx > 1 && grid.x[grid.nx - 1] > grid.x[0];
    rowsBackward = right != yDecreases;
    columnsBackward = right != xIncreases;
}

void SurfacePainter::DrawSurfaceCells(const ContourGrid& grid, const Curve& curve)
{
    if (grid.nx < 2 || grid.ny < 2)
        return;
    const double cosA = d_.Projection().cosA, sinA = d_.Projection().sinA, vertical = d_.Projection().verticalLength;
    const double boxY = d_.s.boxY;
    const double spaceLength = d_.Projection().spaceLength != 0 ? d_.Projection().spaceLength : 1;

    // Colours of the two sides, or the scale.
    const bool codedAreas = curve.UsesColorScale(2);
    const bool codedLines = curve.UsesColorScale(1);
    ColorScale scale;
    if (codedAreas || codedLines) {
        uint32_t a = curve.colors.startColor, b = curve.colors.endColor;
        const Axis* z = d_.FindAxisForCurve(2, &curve);
        if (z && z->scale.reversed)
            std::swap(a, b);
        scale.SetGradient(a, b, curve.colors.hueTurns, curve.colors.saturation);
    }
    const uint32_t topFill = p_.ResolveBackground(curve.colors.colorA);
    const uint32_t bottomFill = curve.colors.colorB == kDiagNoColor ? topFill : curve.colors.colorB;
    const uint32_t topLine = p_.ColorOf(curve.style.colorNumber);
    const uint32_t bottomLine = curve.colors.meshColor == kDiagNoColor ? topLine : curve.colors.meshColor;
    const bool filled = curve.style.surfaceLines != 0 || codedAreas;

    SurfaceShading shading;
    shading.Init(curve.colors.shading, d_.s.lightingMode != 0);
    for (const DiagLight& l : d_.s.lights)
        shading.AddLight(l.azimuth, l.elevation, static_cast<int32_t>(l.color));

    bool rowsBack = false, colsBack = false;
    SurfaceGridOrder(d_.Projection().depthX, grid, rowsBack, colsBack);
    const uint32_t rows = grid.ny - 1, cols = grid.nx - 1;
    std::vector<CellPoint> poly, scratch;
    std::vector<double> xy;
    for (uint32_t r = 0; r < rows; ++r) {
        const uint32_t j = rowsBack ? rows - 1 - r : r;
        for (uint32_t q = 0; q < cols; ++q) {
            const uint32_t i = colsBack ? cols - 1 - q : q;
            const size_t n[4] = {static_cast<size_t>(j) * grid.nx + i, static_cast<size_t>(j) * grid.nx + i + 1,
                                 static_cast<size_t>(j + 1) * grid.nx + i + 1,
                                 static_cast<size_t>(j + 1) * grid.nx + i};
            poly.clear();
            bool finite = true;
            for (size_t k : n) {
                const double h = grid.z[k];
                finite = finite && std::isfinite(h) && std::isfinite(grid.x[k]) && std::isfinite(grid.y[k]);
                poly.push_back({grid.x[k] + grid.y[k] * cosA, h * vertical + grid.y[k] * sinA + boxY, h});
            }
            if (!finite)
                continue;
            // Slopes in relative units along x and along the depth.
            const double dx = (grid.x[n[1]] - grid.x[n[0]]) / d_.s.boxWidth;
            double dy = (grid.y[n[3]] - grid.y[n[0]]) / spaceLength;
            if (std::fabs(dy) < 1e-6)
                dy = dy < 0 ? -1e-6 : 1e-6;
            const double z0 = grid.z[n[0]], z1 = grid.z[n[1]], z2 = grid.z[n[2]], z3 = grid.z[n[3]];
            const double gx = dx != 0 ? ((z1 - z0) + (z2 - z3)) / 2 / dx : 0;
            const double gy = ((z3 - z0) + (z2 - z1)) / 2 / dy;
            // The side seen follows the orientation of the projected cell.
            const double area = TwiceArea(poly);
            const bool top = (area >= 0) == (dx * dy >= 0);
            ClipHeight(poly, 0, true, scratch);
            ClipHeight(poly, 1, false, scratch);
            // A cell that only touches the floor or the ceiling leaves nothing.
            if (poly.size() < 3 || std::fabs(TwiceArea(poly)) < 1e-18)
                continue;
            uint32_t fill = top ? topFill : bottomFill;
            uint32_t line = top ? topLine : bottomLine;
            double value = 0;
            if ((codedAreas || codedLines) && SurfaceColorValue(curve.colors.colorSource, z0, z2, gx, gy, value)) {
                const uint32_t c = scale.ColorAt(value);
                if (codedAreas)
                    fill = c;
                if (codedLines)
                    line = c;
            }
            p_.SetFillColor(shading.Shade(fill, gx, gy));
            p_.SetDrawColor(line);
            xy.resize(2 * poly.size());
            for (size_t k = 0; k < poly.size(); ++k)
                xy[2 * k] = poly[k].x, xy[2 * k + 1] = poly[k].y;
            p_.DrawPolygon(xy.data(), static_cast<int>(poly.size()), filled);
        }
    }
}

void SurfacePainter::DrawSurfaceLines(const ContourGrid& grid, const Curve& curve, bool alongX, bool polynomial)
{
    if (grid.nx == 0 || grid.ny == 0)
        return;
    const double cosA = d_.Projection().cosA, sinA = d_.Projection().sinA, vertical = d_.Projection().verticalLength;
    const double width = d_.s.boxWidth;
    const double spaceLength = d_.Projection().spaceLength != 0 ? d_.Projection().spaceLength : 1;
    const uint32_t above = p_.ColorOf(curve.style.colorNumber);
    const uint32_t below = curve.colors.meshColor == kDiagNoColor ? above : curve.colors.meshColor;
    // Hidden lines go when the surface is opaque and has columns to hide.
    const bool hidden = grid.nx > 1 && curve.style.surfaceLines != 0;
    LineDrawer drawer;
    p_.InitLineDrawer(drawer, hidden);
    p_.SetCurveStyle(curve, polynomial, &drawer);
    drawer.SetColors(above, below);
    const double boxUnit = (width + vertical) / 2;

    // Front to back: the reverse of the cells' order. Each line is drawn in
    // its own plane: u along the line (relative x, or relative depth), v the
    // relative height, so the clipping to the unit square cuts it at the
    // box's floor and ceiling.
    bool rowsBack = false, colsBack = false;
    SurfaceGridOrder(d_.Projection().depthX, grid, rowsBack, colsBack);
    const uint32_t lines = alongX ? grid.ny : grid.nx, points = alongX ? grid.nx : grid.ny;
    const bool linesForward = alongX ? rowsBack : colsBack;
    std::vector<double> U(points), V(points);
    for (uint32_t l = 0; l < lines; ++l) {
        const uint32_t line = linesForward ? l : lines - 1 - l;
        if (alongX) {
            const double depth = grid.y[static_cast<size_t>(line) * grid.nx];
            drawer.SetOrigin(d_.s.boxX + depth * cosA, d_.s.boxY + depth * sinA);
            drawer.SetScale(width, vertical);
        } else {
            drawer.SetOrigin(grid.x[line], d_.s.boxY);
            drawer.SetScaleShear(spaceLength * cosA, vertical, spaceLength * sinA);
            drawer.SetLengthUnit(boxUnit);   // the dashes of the lines along x
        }
        for (uint32_t k = 0; k < points; ++k) {
            const size_t n = alongX ? static_cast<size_t>(line) * grid.nx + k : static_cast<size_t>(k) * grid.nx + line;
            U[k] = alongX ? (grid.x[n] - d_.s.boxX) / width : grid.y[n] / spaceLength;
            V[k] = grid.z[n];
            if (!std::isfinite(U[k]) || !std::isfinite(V[k]))
                U[k] = V[k] = std::nan("");
        }
        if (curve.line.connection == 0) {
            CurvePainter(p_).DrawPolyline(U, V, drawer);
            continue;
        }
        // Splines run through the finite points only.
        std::vector<double> u, v;
        for (uint32_t k = 0; k < points; ++k)
            if (!std::isnan(U[k]))
                u.push_back(U[k]), v.push_back(V[k]);
        if (curve.line.connection == 1)
            CurvePainter(p_).DrawCubicSpline(u, v, drawer);
        else
            CurvePainter(p_).DrawBSpline(u, v, drawer, curve.line.connection);
    }
}
