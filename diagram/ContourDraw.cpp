// The curves of 3D and contour diagrams: the grid restricted to the axis
// ranges and moved to the page, the contour levels, the contour lines of
// each place at its height (filled closed regions when asked) and the
// colour map of the projection planes.

#include "diagram/ContourDraw.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/Arry.h"
#include "diagram/ArryValues.h"
#include "diagram/Axis.h"
#include "diagram/CellWalker.h"
#include "diagram/ColorScale.h"
#include "diagram/ContourLevels.h"
#include "diagram/ContourParams.h"
#include "diagram/ContourSmoothing.h"
#include "diagram/ContourTracer.h"
#include "diagram/CurvePainter.h"
#include "diagram/DiagramPainter.h"
#include "diagram/GridWindow.h"
#include "diagram/LabelFormat.h"
#include "diagram/SurfacePainter.h"
#include "diagram/SurfacePoints.h"
#include "diagram/TextPlacement.h"
#include "diagram/TickList.h"

namespace {

// Place bits relative to a place's base.
constexpr uint16_t kOn = 1, kAreas = 2, kLabelled = 4, kOver = 8, kSteps = 16;
// Each place owns five neighbouring bits of one flag word: 0 to 4, 5 to 9 and 10 to 14. kOver of
// place 1 is therefore bit 8, value 256.
constexpr int kPlaceBase[3] = {0, 5, 10};

bool PlaceHas(uint16_t flags, int place, uint16_t bit)
{
    return ((flags >> kPlaceBase[place]) & bit) != 0;
}

bool PlaceInPass(uint16_t flags, int place, int pass)
{
    if (!PlaceHas(flags, place, kOn))
        return false;
    // A place that is switched on belongs to exactly one of the passes 1 and 2: DrawCurve3D runs
    // pass 1 before the surface and pass 2, for places with kOver, after it.
    return PlaceHas(flags, place, kOver) == (pass == 2);
}

}  // namespace

void ContourGrid::Set(const std::vector<double>& xs, const std::vector<double>& ys,
                      const std::vector<double>& heights)
{
    nx = static_cast<uint32_t>(xs.size());
    ny = static_cast<uint32_t>(ys.size());
    const size_t n = static_cast<size_t>(nx) * ny;
    // The heights must hold at least nx * ny values, row after row with nx values each, the node
    // order that CellWalker reads.
    x.resize(n), y.resize(n), z.assign(heights.begin(), heights.begin() + static_cast<std::ptrdiff_t>(n));
    for (uint32_t j = 0; j < ny; ++j)
        for (uint32_t i = 0; i < nx; ++i) {
            x[static_cast<size_t>(j) * nx + i] = xs[i];
            y[static_cast<size_t>(j) * nx + i] = ys[j];
        }
}

// Delivers the levels as axis values, not relative ones, sorted for DrawContours, which merges
// them with the planes in one forward pass. It fails only without an axis; an empty list still
// counts as success.
bool SurfacePainter::ComputeContourLevels(std::vector<double>& levels, const Curve& curve)
{
    levels.clear();
    const Axis* axis = d_.FindAxisForCurve(2, &curve);
    if (!axis)
        return false;
    const ContourParams& p = curve.GetContourParams() ? *curve.GetContourParams() : GetDefaultContourParams();
    const bool ascending = ContourLevelsAscending(d_.Projection().depthY, axis->scale.reversed != 0);
    if (p.levelMode == 2 || p.levelMode == 3) {
        levels = ContourListLevels(p, axis->scale.lower, axis->scale.upper, ascending);
        return true;
    }
    TickList ticks;
    axis->MakeTicks(ticks, false);
    // Mode 0 keeps just the labelled ticks; the remaining modes that reach this point use all the
    // ticks made.
    if (p.levelMode == 0)
        ticks.KeepLabelled();
    ticks.Sort(ascending);
    for (int i = 0; i < ticks.Count(); ++i)
        levels.push_back(ticks.At(i).value);
    return true;
}

// Paints the colour map of one plane at page height h. Without an axis the cells are not coded:
// they keep the fill colour the caller has set, and the levels are ignored.
void SurfacePainter::FillContourCells(const ContourGrid& grid, double h, const std::vector<double>* levels,
                               const Axis* axis, const ColorScale& scale)
{
    if (grid.nx < 2 || grid.ny < 2)
        return;
    // The sub-cells are filled without an outline, which would otherwise show as a mesh over the
    // map.
    p_.SetDrawColor(kDiagNoColor);
    std::vector<double> relative;
    if (levels && axis) {
        // The grid heights are relative to the axis, so the levels must be converted before
        // ColorMapCells can compare them.
        for (double v : *levels)
            relative.push_back(axis->RelativeOf(v));
    }
    CellWalker walker(grid.x.data(), grid.y.data(), grid.z.data(), grid.nx, grid.ny);
    ColorMapCells(walker, h, d_.Projection().cosA, d_.Projection().sinA, d_.s.contourAreaDensity, levels && axis ? &relative : nullptr,
                  [&](const double xy[8], double value) {
                      if (axis)
                          p_.ApplyColorScale(value, scale, nullptr);
                      p_.DrawPolygon(xy, 4, true);
                  });
}

// Draws the places of one pass: place 0 has each level at its own height, places 1 and 2 are
// planes that show all levels at one height. Returns how often a level exceeded the line limit.
// The grid must already have x in page units, y as a length along the depth direction and z
// relative to the axis.
int SurfacePainter::DrawContours(const ContourGrid& grid, const std::vector<double>& levels, int pass, const Curve& curve)
{
    if (grid.nx < 2 || grid.ny < 2)
        return 0;
    const ContourParams& p = curve.GetContourParams() ? *curve.GetContourParams() : GetDefaultContourParams();
    const uint16_t flags = p.placeFlags;
    bool any = false;
    for (int place = 0; place < 3; ++place)
        any = any || PlaceInPass(flags, place, pass);
    if (!any)
        return 0;
    const Axis* axis = d_.FindAxisForCurve(2, &curve);
    if (!axis)
        return 0;

    // Colours by the colour mode.
    const bool coded = p.colorMode == 1;
    const bool front = d_.Projection().depthY >= 0;
    uint32_t fill = 0, line = 0;
    if (p.colorMode == 2) {
        fill = line = p.ownColor;
    } else {
        // The condition groups as (front || no second colour) ? first : second, so the second
        // colour needs both a view from the other side and a colour that is set. The line colour
        // follows the same pattern.
        fill = front || curve.colors.colorB == kDiagNoColor ? curve.colors.colorA : curve.colors.colorB;
        const uint32_t own = p_.ColorOf(curve.style.colorNumber);
        line = front || curve.colors.meshColor == kDiagNoColor ? own : curve.colors.meshColor;
    }
    fill = p_.ResolveBackground(fill);
    ColorScale scale;
    if (coded) {
        scale.Init(ColorScale::CS_Fill);
        uint32_t a = curve.colors.startColor, b = curve.colors.endColor;
        if (axis->scale.reversed)
            std::swap(a, b);
        scale.SetGradient(a, b, curve.colors.hueTurns, curve.colors.saturation);
    }

    // Labels of labelled places: the format's parts, level i taking part i.
    LabelFactory factory(&d_);
    std::vector<std::string> parts;
    bool labels = false;
    for (int place = 0; place < 3; ++place)
        labels = labels || (PlaceInPass(flags, place, pass) && PlaceHas(flags, place, kLabelled));
    int32_t formatFlags = 0;
    if (labels && factory.Prepare(formatFlags, p.labelFormat.c_str(), "zZ")) {
        factory.coords[2].axis = axis;
        factory.count = 3;
        parts = SplitLabelParts(p.labelFormat);
    }
    const ContourLabelPlacement& row = ContourLabelPlacement::Row(p.labelPosition);
    TextPlacement label;
    label.InitFor(d_);
    label.size = p.labelSize / 100.0;
    label.flags = row.align == 1 ? TA_Centred : row.align == 2 ? TA_End : 0;
    label.SetAngleDeg(ContourLabelPlacement::LabelAngle(p.labelPosition, p.labelAngle));

    ContourTracer tracer;
    tracer.Build(grid.x.data(), grid.y.data(), grid.z.data(), grid.nx, grid.ny);
    std::vector<ContourLine> lines;
    std::vector<double> xy;
    int limited = 0;
    const double boxY = d_.s.boxY;
    const double vertical = d_.Projection().verticalLength;

    // The lines of one level (axis value v) drawn at page height h.
    const auto drawLevel = [&](size_t level, double h, bool areas, bool labelled) {
        // The label needs the axis value, while tracing, height and colour need the relative one.
        const double v = levels[level];
        const double rel = axis->RelativeOf(v);
        const bool closeAreas = areas;
        // Reaching the limit reports a message but does not stop the drawing; the lines found so
        // far are still shown.
        if (tracer.TraceLevel(rel, d_.s.maxContourLines, lines, closeAreas)) {
            p_.Error().SetText(10, 1,
                          "Die maximale Anzahl von Konturlinien wurde \xC3\xBC"
                          "berschritten: nicht alle Konturlinien wurden angezeigt!",
                          4600);
            ++limited;
        }
        // Smoothing works in the plane of the grid, before the projection, and may change the
        // number of points, so n is read afterwards.
        for (ContourLine& l : lines)
            SmoothContourLine(l, p.interpolation, d_.s.splineDensity);
        const uint32_t scaleColor = coded ? scale.ColorAt(rel) : 0;
        for (const ContourLine& l : lines) {
            const size_t n = l.x.size();
            if (n < 2)
                continue;
            xy.resize(2 * n);
            for (size_t k = 0; k < n; ++k) {
                // The same projection as in ColorMapCells, so the lines fit the colour map below
                // them.
                xy[2 * k] = l.x[k] + l.y[k] * d_.Projection().cosA;
                xy[2 * k + 1] = l.y[k] * d_.Projection().sinA + h;
            }
            // Only closed lines can be filled. An open one falls through to the line drawing and
            // takes the boundary colour.
            if (areas && l.closed) {
                const uint32_t boundary = p.boundaryColor;
                p_.SetFillColor(coded ? scaleColor : fill);
                // Without a boundary colour, a coded area is outlined in its own colour and an
                // uncoded one has no outline.
                p_.SetDrawColor(boundary == kDiagNoColor ? (coded ? scaleColor : kDiagNoColor) : boundary);
                p_.DrawPolygon(xy.data(), static_cast<int>(n), true);
                continue;
            }
            p_.SetDrawColor(areas ? p.boundaryColor : (coded ? scaleColor : line));
            p_.MoveTo(xy[0], xy[1]);
            for (size_t k = 1; k < n; ++k)
                p_.LineTo(xy[2 * k], xy[2 * k + 1]);
        }
        // One label per level and height, at the placement row's point.
        size_t li = 0, pi = 0;
        // Choose sets li and pi only for use after success; a level without a suitable point goes
        // unlabelled.
        if (!labelled || parts.empty() || !ContourLabelPlacement::Choose(p.labelPosition, lines, li, pi))
            return;
        const ContourLine& l = lines[li];
        factory.SetAxisValue(2, v);
        // The format parts repeat over the levels: with 3 parts, level 4 uses part 1.
        const std::string& text = factory.Format(parts[level % parts.size()].c_str(), true);
        label.color = p.labelColorAsContour ? -1 : static_cast<int32_t>(d_.s.labelColor);
        // The pen may still hold the colour of a filled area's outline, so the contour colour is
        // set again for the label.
        if (p.labelColorAsContour)
            p_.SetDrawColor(areas ? p.boundaryColor : (coded ? scaleColor : line));
        label.SetPage(l.x[pi] + l.y[pi] * d_.Projection().cosA, l.y[pi] * d_.Projection().sinA + h + row.offset * p_.Metrics().lineHeight);
        DiagRect bounds;
        p_.DrawRichText(text.c_str(), label, false, &bounds);
        // An empty box means that no text was measured; merging it would wrongly stretch the
        // extents to its position.
        if (bounds.x1 > bounds.x0 || bounds.y1 > bounds.y0) {
            p_.Drawn().extentB.x0 = std::min(p_.Drawn().extentB.x0, bounds.x0), p_.Drawn().extentB.x1 = std::max(p_.Drawn().extentB.x1, bounds.x1);
            p_.Drawn().extentB.y0 = std::min(p_.Drawn().extentB.y0, bounds.y0), p_.Drawn().extentB.y1 = std::max(p_.Drawn().extentB.y1, bounds.y1);
        }
    };

    // Projection planes of this pass, farthest first.
    struct Plane {
        int place;
        double height;
    };
    std::vector<Plane> planes;
    for (int place = 1; place < 3; ++place) {
        if (PlaceInPass(flags, place, pass))
            planes.push_back({place, place == 1 ? p.plane1Height : p.plane2Height});
    }
    // Levels run from the far side; so do the planes.
    const auto farther = [&](double a, double b) { return front ? a < b : a > b; };
    std::sort(planes.begin(), planes.end(), [&](const Plane& a, const Plane& b) { return farther(a.height, b.height); });
    size_t nextPlane = 0;
    const auto drawPlane = [&](const Plane& plane) {
        // Plane heights are fractions of the vertical length: 0 lies at the box's lower edge boxY,
        // 1 a full vertical length above it.
        const double h = plane.height * vertical + boxY;
        const bool areas = PlaceHas(flags, plane.place, kAreas);
        if (areas) {
            const bool steps = PlaceHas(flags, plane.place, kSteps);
            if (!coded)
                p_.SetFillColor(fill);
            // Stepped maps pass the levels, smooth ones null. Passing no axis for uncoded places
            // keeps the fill colour set just before.
            FillContourCells(grid, h, steps ? &levels : nullptr, coded ? axis : nullptr, scale);
        }
        const bool noLines = areas ? p.boundaryColor == kDiagNoColor : (!coded && line == kDiagNoColor);
        if (noLines)
            return;
        // The areas argument is false because the cells have already filled the plane; only lines
        // and labels are added on top.
        for (size_t i = 0; i < levels.size(); ++i)
            drawLevel(i, h, false, PlaceHas(flags, plane.place, kLabelled));
    };
    const bool space = PlaceInPass(flags, 0, pass);
    for (size_t i = 0; i < levels.size(); ++i) {
        const double rel = axis->RelativeOf(levels[i]);
        // Paints each plane before the first level that lies nearer. Seen from the front with
        // planes at 0 and 1 and levels 0.25 and 0.5, plane 0 comes first and plane 1 is left for
        // the loop at the end. A plane at exactly a level's height follows that level.
        while (nextPlane < planes.size() && farther(planes[nextPlane].height, rel))
            drawPlane(planes[nextPlane++]);
        if (space)
            drawLevel(i, rel * vertical + boxY, PlaceHas(flags, 0, kAreas), PlaceHas(flags, 0, kLabelled));
    }
    // Draws the planes nearer than the last level, and all of them when there are no levels, so a
    // smooth colour map appears even then.
    while (nextPlane < planes.size())
        drawPlane(planes[nextPlane++]);
    return limited;
}

// Brings the curve's data from axis values to the page in steps: check the shape, make x and y
// relative, cut and thin the grid, make z relative, then scale x and y. Grids go on to contours
// and surface, while other data are drawn as points.
void SurfacePainter::DrawCurve3D(const Curve& curve)
{
    const int index = d_.IndexOfCurve(&curve);
    if (!d_.FindAxisForCurve(2, &curve)) {
        p_.Error().Set(210, 3, DA_DrawCurve, index, "Bezugsachse fehlt", 0);
        return;
    }
    if (curve.style.colorNumber <= 0 && PolynomialColor(curve) <= 0)
        return;
    p_.SetPenWidth(curve.line.penWidth);
    p_.SetCurveStyle(curve, false, nullptr);

    std::vector<double> v[3];
    Arry zArry;
    for (int d = 0; d < 3; ++d) {
        Arry a;
        if (!curve.GetShownValuesAt(a, d, 3))
            return;
        // The z values stay an array for now, because their rank and dimensions decide between
        // grid and points.
        if (d == 2)
            zArry.Swap(a);
        else
            v[d] = ArryToVector(a);
    }
    if (v[0].empty() || v[1].empty()) {
        p_.Error().Set(110, 2, DA_DrawCurve, index, "3D-Fl\xC3\xA4" "che: Mindestgr\xC3\xB6\xC3\x9F" "e = 1x1!", 0);
        return;
    }
    const bool grid = zArry.Rank() == 2;
    // A grid needs one z per pair of x and y, so its dimensions must match both lengths; points
    // need one z per x.
    if (grid ? zArry.GetDimSize(0) != v[0].size() || zArry.GetDimSize(1) != v[1].size()
             : zArry.GetElemCount() != v[0].size()) {
        p_.Error().Set(120, 2, DA_DrawCurve, index, "Die Kurvendaten besitzen keine 3D-Form", 0);
        return;
    }
    v[2] = ArryToVector(zArry);

    // The directions' axis ranges; grid data are cut to them.
    GridWindow windows[2];
    for (int d = 0; d < 2; ++d) {
        if (!d_.FindAxisForCurve(d, &curve)) {
            p_.Error().Set(230, 3, DA_DrawCurve, index, "Bezugsachse fehlt", 0);
            return;
        }
        // The values must be relative first, since the cut below is to the range 0 to 1.
        ArrayToRelative(d_, p_.Error(), d, &curve, v[d], -1);
        if (grid && RestrictToRange(v[d], 0, 1, windows[d], false) == 0)
            return;
    }
    // The x and y lists are already cut, so z must lose the same rows and columns. The sizes
    // passed are those before the cut, taken from zArry. Without this step ContourGrid::Set would
    // pair heights with the wrong nodes.
    if (grid)
        ApplyWindowToGrid(v[2], static_cast<uint32_t>(zArry.GetDimSize(0)),
                          static_cast<uint32_t>(zArry.GetDimSize(1)), windows[0], windows[1]);
    if (grid)
        ThinGrid(v[0], v[1], v[2], d_.s.maxPoints, nullptr, nullptr);
    ArrayToRelative(d_, p_.Error(), 2, &curve, v[2], -1);
    // The free texts' anchor: the first point, projected into the box.
    std::vector<double> anchor[2];
    // This must come before the scaling below, as the anchor is built from relative x and y.
    // Outside contour diagrams it adds the depth shift of the first y to x and z.
    if (!v[0].empty() && !v[1].empty() && !v[2].empty()) {
        const bool flat = d_.s.type == DT_Contour;
        anchor[0].push_back(v[1][0] * d_.Projection().depthX / d_.s.boxWidth + v[0][0]);
        anchor[1].push_back(flat ? v[1][0] : v[1][0] * d_.Projection().depthY / d_.s.boxHeight + v[2][0]);
    }
    for (double& x : v[0])
        x = d_.s.boxX + x * d_.s.boxWidth;
    // Here y becomes a length along the depth direction, which cosA and sinA turn into page
    // offsets later. The z values stay relative for levels and colours.
    for (double& y : v[1])
        y *= d_.Projection().spaceLength;

    if (!grid) {
        if (curve.style.colorNumber > 0)
            DrawCurve3DPoints(curve);
        CurvePainter(p_).DrawCurveTexts(curve, anchor, p_.ColorOf(curve.style.colorNumber));
        return;
    }
    ContourGrid g;
    g.Set(v[0], v[1], v[2]);
    const ContourParams* params = curve.GetContourParams();
    std::vector<double> levels;
    bool contours = params && (params->placeFlags & CPB_AllOn) != 0;
    if (contours && !ComputeContourLevels(levels, curve)) {
        // A failure drops only the contours; surface, points and texts are still drawn.
        p_.Error().SetText(240, 2, "Berechnung der Konturniveaus nicht m\xC3\xB6glich!", 0);
        contours = false;
    }
    if (contours)
        DrawContours(g, levels, 1, curve);
    if (curve.style.colorNumber > 0 && curve.style.surfaceMesh >= 1 && curve.style.surfaceMesh <= 3) {
        // Cells need at least two nodes in both directions. A grid of a single row or column falls
        // back to lines along the direction that has several nodes.
        if (curve.style.surfaceMesh == 3 && g.nx > 1 && g.ny > 1)
            DrawSurfaceCells(g, curve);
        else if (curve.style.surfaceMesh == 3)
            DrawSurfaceLines(g, curve, g.nx > 1);
        else
            DrawSurfaceLines(g, curve, curve.style.surfaceMesh == 1);
    }
    if (curve.style.colorNumber > 0)
        DrawCurve3DPoints(curve);
    // Comes after the surface and the points, so that places with kOver lie on top of them.
    if (contours)
        DrawContours(g, levels, 2, curve);
    CurvePainter(p_).DrawCurveTexts(curve, anchor, p_.ColorOf(curve.style.colorNumber));
}
