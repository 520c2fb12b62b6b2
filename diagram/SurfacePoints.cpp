// The points of 3D and contour curves: bars as cuboids (a cut face drawn
// darker where the box cuts a bar on the side facing the viewer), error
// bars and vectors in three directions shortened at the box, symbols and
// data labels, grid points back to front; and the 3D polyline of scattered
// points clipped to the box.

#include "diagram/SurfacePoints.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "base/Arry.h"
#include "data/ColorPalette.h"
#include "diagram/ArryValues.h"
#include "diagram/Axis.h"
#include "diagram/ColorScale.h"
#include "diagram/CurvePainter.h"
#include "diagram/CurvePoints.h"
#include "diagram/DataLabelFactory.h"
#include "diagram/PageMapping.h"
#include "diagram/SurfacePainter.h"
#include "diagram/DiagramPainter.h"
#include "diagram/ExtraGeometry.h"
#include "diagram/GridWindow.h"
#include "diagram/LabelFormat.h"
#include "diagram/LineDrawer.h"
#include "diagram/TextPlacement.h"

namespace {

// Converting to relative units can leave a point on the box's edge at 1 plus a rounding error, and
// a strict comparison would drop it.
constexpr double kEdge = 1e-12;    // points this close outside the box count as inside
constexpr double kHeight = 1e-9;   // heights this close to the floor or ceiling are clamped

// NaN fails both comparisons and so counts as outside.
bool InsideRange(double v)
{
    return v >= -kEdge && v <= 1 + kEdge;
}

// The indices first, first + 1, ... of a window.
std::vector<int32_t> WindowIndices(const GridWindow& w)
{
    std::vector<int32_t> v(w.count);
    for (uint32_t k = 0; k < w.count; ++k)
        v[k] = static_cast<int32_t>(w.start + k);
    return v;
}

}  // namespace

// Keeps one column in kx and one row in ky so that neither count exceeds the maximum. The grid
// stays as it is, and the index lists untouched, when the maximum is 0, when both sides already
// fit or when z does not have one value per column and row.
void ThinGrid(std::vector<double>& xs, std::vector<double>& ys, std::vector<double>& z, uint32_t maximum,
              std::vector<int32_t>* columns, std::vector<int32_t>* rows)
{
    const size_t nx = xs.size(), ny = ys.size();
    if (maximum == 0 || (nx <= maximum && ny <= maximum) || z.size() != nx * ny)
        return;
    // The stride is nx / maximum rounded up: 10 columns with a maximum of 4 give 9 / 4 + 1 = 3,
    // which keeps columns 0, 3, 6 and 9.
    const size_t kx = nx > maximum ? (nx - 1) / maximum + 1 : 1;
    const size_t ky = ny > maximum ? (ny - 1) / maximum + 1 : 1;
    // The heights are compacted in place. This is sound because the write position never passes
    // the read position j * nx + i, so no height is overwritten before it is read.
    size_t out = 0;
    for (size_t j = 0; j < ny; j += ky)
        for (size_t i = 0; i < nx; i += kx)
            z[out++] = z[j * nx + i];
    z.resize(out);
    // The heights were thinned with the strides above, so the coordinates and index lists must
    // lose the same columns and rows, or later lookups by j * nx + i would pair a height with the
    // wrong place.
    ThinPoints(&xs, 1, columns, static_cast<uint32_t>(maximum));
    ThinPoints(&ys, 1, rows, static_cast<uint32_t>(maximum));
}

// Narrows the parameter range [t0, t1] of the segment a + t * (b - a) by one pair of cube faces
// after the other. An x running from -0.5 to 1.5 has d = 2 and gives t0 = 0.25 and t1 = 0.75. A
// segment that only touches the cube still returns true with t0 == t1; after false the two
// parameters have no use.
bool ClipToUnitCube(const double a[3], const double b[3], double& t0, double& t1)
{
    t0 = 0, t1 = 1;
    for (int k = 0; k < 3; ++k) {
        double d = b[k] - a[k];
        // A segment parallel to this pair of faces puts no limit on t; it is either between them
        // over its whole length or misses the cube.
        if (d == 0) {
            if (a[k] < 0 || a[k] > 1)
                return false;
            continue;
        }
        // Keeps the quotients below from overflowing for a tiny difference, with its sign
        // preserved.
        if (std::fabs(d) < 1e-33)
            d = d < 0 ? -1e-33 : 1e-33;
        double lo = (0 - a[k]) / d, hi = (1 - a[k]) / d;
        // A segment running towards smaller values meets the face at 1 first, so entry and exit
        // change places.
        if (lo > hi)
            std::swap(lo, hi);
        t0 = std::max(t0, lo);
        t1 = std::min(t1, hi);
        if (t0 > t1)
            return false;
    }
    return true;
}

// Keeps three things between points: last is the previous finite point, unclipped; run says that
// last is valid; penAtLast says that the drawer's pen already stands there. A segment that
// continues from the pen needs no new move, so the line is broken only where it leaves the box or
// meets a point that is not finite.
void SurfacePainter::DrawPolyline3D(const std::vector<double>& X, const std::vector<double>& Y, const std::vector<double>& Z,
                             LineDrawer& drawer)
{
    const size_t n = std::min({X.size(), Y.size(), Z.size()});
    double last[3] = {};
    bool run = false, penAtLast = false;
    for (size_t i = 0; i < n; ++i) {
        const double p[3] = {X[i], Y[i], Z[i]};
        if (!std::isfinite(p[0]) || !std::isfinite(p[1]) || !std::isfinite(p[2])) {
            run = penAtLast = false;
            continue;
        }
        if (!run) {
            // The first point of a run only places the pen. If it lies outside, the move is left
            // to the first segment that enters the box.
            penAtLast = InsideRange(p[0]) && InsideRange(p[1]) && InsideRange(p[2]);
            if (penAtLast)
                drawer.MoveTo3(p[0], p[1], p[2]);
        } else {
            double t0 = 0, t1 = 1;
            if (ClipToUnitCube(last, p, t0, t1)) {
                double a[3], b[3];
                for (int k = 0; k < 3; ++k)
                    a[k] = last[k] + t0 * (p[k] - last[k]), b[k] = last[k] + t1 * (p[k] - last[k]);
                // A start cut at a face (t0 > 0) is a new place on the page even when the previous
                // point was accepted within the tolerance.
                if (!penAtLast || t0 > 0)
                    drawer.MoveTo3(a[0], a[1], a[2]);
                // The slope of the projected segment, for the steepness limit.
                const double du = (b[0] - a[0]) + (b[1] - a[1]) * d_.Projection().depthX / d_.s.boxWidth;
                // The depth offset is divided by the same lengths as in the SetDepth call of
                // DrawCurve3DPoints, so both differences are in units of the box's width and
                // height.
                const double dv = (b[2] - a[2]) + (b[1] - a[1]) * d_.Projection().depthY / d_.Projection().verticalLength;
                // A segment that is vertical on the page gets a huge slope instead of a division
                // by zero.
                double slope = dv / (std::fabs(du) < 1e-33 ? (du < 0 ? -1e-33 : 1e-33) : du);
                if (!std::isfinite(slope))
                    slope = 1e33;
                // The last argument tells which ends are real points: bit 1 for the start, bit 2
                // for the end. A segment leaving through a face passes 1, one crossing the whole
                // box passes 0.
                drawer.LineTo3(b[0], b[1], b[2], slope, (t0 == 0 ? 1 : 0) | (t1 == 1 ? 2 : 0));
                // The exact comparison works because t1 starts at 1 and changes only when a face
                // cuts the segment shorter.
                penAtLast = t1 == 1;
            } else {
                penAtLast = false;
            }
        }
        // The unclipped point is kept even when its segment missed the box, since the next segment
        // may enter from there.
        std::copy(p, p + 3, last);
        run = true;
    }
}

// Reads the three value arrays, checks that their shapes fit, copies the data values if asked for,
// then thins and converts to relative units. Heights outside the box stay in the set, because a
// bar reaching beyond the floor or ceiling is still drawn in part.
bool SurfacePainter::PrepareSurfacePoints(const Curve& c, SurfacePointSet& out, bool withData)
{
    out = SurfacePointSet();
    std::vector<double> v[3];
    Arry zArry;
    for (int d = 0; d < 3; ++d) {
        Arry a;
        if (!c.GetValuesAt(a, d, 3))
            return false;
        if (d == 2)
            zArry.Swap(a);
        else
            v[d] = ArryToVector(a);
    }
    // A matrix of heights makes a grid, with dimension 0 along x and dimension 1 along y.
    // Otherwise the three arrays must have equal lengths, one entry per point.
    out.grid = zArry.Rank() == 2;
    const size_t n0 = v[0].size(), n1 = v[1].size();
    if (n0 == 0 || n1 == 0)
        return false;
    if (out.grid ? zArry.GetDimSize(0) != n0 || zArry.GetDimSize(1) != n1
                 : zArry.GetElemCount() != n0 || n1 != n0)
        return false;
    v[2] = ArryToVector(zArry);
    // This copy has to come before the conversion below, which overwrites v with relative values.
    // It covers the full grid, neither windowed nor thinned.
    if (withData) {
        if (out.grid) {
            // The row length of the full data: with 3 columns, column 2 of row 1 is at index 1 * 3
            // + 2 = 5.
            out.dataColumns = static_cast<uint32_t>(n0);
            for (int d = 0; d < 3; ++d)
                out.data[d].resize(n0 * n1);
            for (size_t j = 0; j < n1; ++j)
                for (size_t i = 0; i < n0; ++i)
                    out.data[0][j * n0 + i] = v[0][i], out.data[1][j * n0 + i] = v[1][j];
            out.data[2] = v[2];
        } else {
            for (int d = 0; d < 3; ++d)
                out.data[d] = v[d];
        }
    }
    const uint32_t mask = LogAxisMask(d_, &c);
    if (out.grid) {
        // The columns and rows inside the axis ranges, without the cut edges.
        GridWindow windows[2];
        for (int d = 0; d < 2; ++d) {
            ArrayToRelative(d_, p_.Error(), d, &c, v[d], mask);
            if (RestrictToRange(v[d], 0, 1, windows[d], true) == 0)
                return false;
        }
        // The heights still have their full layout here, so the original sizes n0 and n1 are
        // passed with the windows.
        ApplyWindowToGrid(v[2], static_cast<uint32_t>(n0), static_cast<uint32_t>(n1), windows[0], windows[1]);
        // These lists lead from a drawn column or row back to its index in the data. They pass
        // through ThinGrid together with the coordinates to stay aligned with them.
        out.columns = WindowIndices(windows[0]);
        out.rows = WindowIndices(windows[1]);
        ThinGrid(v[0], v[1], v[2], d_.s.maxPoints, &out.columns, &out.rows);
        // The heights are converted last, when only the values that will be used are left.
        ArrayToRelative(d_, p_.Error(), 2, &c, v[2], mask);
        out.nx = static_cast<uint32_t>(v[0].size());
        out.ny = static_cast<uint32_t>(v[1].size());
        // The column and row coordinates are spread out to one pair per point, so that drawing can
        // use a single index k for grids and scattered points alike.
        out.u.resize(v[2].size()), out.w.resize(v[2].size());
        for (uint32_t j = 0; j < out.ny; ++j)
            for (uint32_t i = 0; i < out.nx; ++i)
                out.u[static_cast<size_t>(j) * out.nx + i] = v[0][i], out.w[static_cast<size_t>(j) * out.nx + i] = v[1][j];
        out.z.swap(v[2]);
        return out.Count() > 0;
    }
    // Scattered points: each one once, thinned to the maximum.
    ThinPoints(v, 3, &out.columns, d_.s.maxPoints);
    // With no index list from the thinning, the points are numbered 0, 1, 2 and so on.
    if (out.columns.empty()) {
        out.columns.resize(v[0].size());
        for (size_t k = 0; k < out.columns.size(); ++k)
            out.columns[k] = static_cast<int32_t>(k);
    }
    // Scattered points are not cut to the X and Y ranges here: DrawPolyline3D needs the outer ones
    // to clip the segments leading to them, and DrawSurfacePoints skips them itself.
    for (int d = 0; d < 3; ++d)
        ArrayToRelative(d_, p_.Error(), d, &c, v[d], mask);
    out.u.swap(v[0]), out.w.swap(v[1]), out.z.swap(v[2]);
    out.nx = static_cast<uint32_t>(out.u.size());
    // Scattered points form a single row with data index 0, which passes the row test of the label
    // interval.
    out.ny = 1;
    out.rows.assign(1, 0);
    return out.Count() > 0;
}

// Finds out what the curve shows and returns before any data are read if that is nothing. The line
// of scattered points is drawn before the points, so that bars, symbols and labels lie over it.
void SurfacePainter::DrawCurve3DPoints(const Curve& c)
{
    p_.SetCurveStyle(c, false, nullptr);
    const DataLabelParams* labels = c.GetDataLabelParams();
    const bool withLabels = labels && labels->interval > 0;
    const bool symbols = p_.curveState.symbolShape != 0;
    ExtraGeometry extra;
    const uint32_t mask = LogAxisMask(d_, &c);
    // This first call has no data yet; it is needed for extra.step, which decides whether the
    // points must be prepared with a copy of their data values.
    extra.Prepare(c, d_, mask, nullptr, p_.Metrics().digitWidth, p_.PageAspect());
    const bool scatteredLine = !c.HasGridZ() && p_.curveState.lineShown;
    if (!c.bars.on && !symbols && extra.step == 0 && !withLabels && !scatteredLine)
        return;
    SurfacePointSet pts;
    if (!PrepareSurfacePoints(c, pts, extra.step > 0))
        return;
    const uint32_t curveColor = p_.ColorOf(c.style.colorNumber);
    p_.SetPenWidth(c.line.penWidth);
    if (!pts.grid && p_.curveState.lineShown) {
        // Scattered points in data order, as one line through the box.
        LineDrawer drawer;
        p_.InitLineDrawer(drawer);
        p_.SetCurveStyle(c, false, &drawer);
        drawer.SetDepth(d_.Projection().depthX / d_.s.boxWidth, d_.Projection().depthY / d_.Projection().verticalLength);
        p_.SetDrawColor(curveColor);
        DrawPolyline3D(pts.u, pts.w, pts.z, drawer);
    }
    // Prepared again now that the data values exist, since error bars and vectors take their
    // lengths from them.
    if (extra.step > 0)
        extra.Prepare(c, d_, mask, pts.data, p_.Metrics().digitWidth, p_.PageAspect());
    DrawSurfacePoints(pts, c, extra, withLabels ? labels : nullptr);
}

void SurfacePainter::DrawSurfacePoints(const SurfacePointSet& pts, const Curve& c, ExtraGeometry& extra,
                                const DataLabelParams* labels)
{
    const double W = d_.s.boxWidth, V = d_.Projection().verticalLength, DX = d_.Projection().depthX, DY = d_.Projection().depthY;
    const double aspect = p_.PageAspect();
    const auto pageX = [&](size_t k) { return d_.s.boxX + pts.u[k] * W + pts.w[k] * DX; };
    const auto pageY = [&](size_t k) { return d_.s.boxY + pts.z[k] * V + pts.w[k] * DY; };
    const uint32_t curveColor = p_.ColorOf(c.style.colorNumber);
    const bool symbols = p_.curveState.symbolShape != 0;

    // The colour value of a point for bars and symbols.
    const auto colorValue = [&](uint32_t i, double z) -> double {
        if (c.colors.colorSource == 6) {
            const uint32_t columns = pts.grid ? pts.dataColumns : pts.nx;
            return columns > 1 ? static_cast<double>(pts.columns[i]) / (columns - 1) : 0;
        }
        if (c.colors.colorSource >= 7)
            return pts.columns[i];
        return z;
    };
    const auto applyScale = [&](const ColorScale& scale, uint32_t i, double z) -> uint32_t {
        if (c.colors.colorSource == 1) {
            // The height as a data value is the colour itself.
            const double rgb = RelativeToValue(d_, p_.Error(), 2, &c, z, -1);
            // Rounding to the nearest integer restores a colour that the way through relative
            // units has moved by a fraction. A value outside the RGB range, or NaN, gives no
            // colour.
            const uint32_t color =
                rgb >= 0 && rgb <= 0xFFFFFF ? static_cast<uint32_t>(std::lround(rgb)) : kDiagNoColor;
            if (scale.use & ColorScale::CS_Fill)
                p_.SetFillColor(color);
            if (scale.use & ColorScale::CS_Draw)
                p_.SetDrawColor(color);
            return color;
        }
        return p_.ApplyColorScale(colorValue(i, z), scale, nullptr);
    };

    // Bars: cuboids from the base to the point.
    ColorScale barScale, symbolScale;
    const BoxGeometry barSize = p_.BarCuboidSize(c);
    const double base = ValueToRelative(d_, p_.Error(), 2, &c, c.bars.base, LogAxisMask(d_, &c));
    if (c.bars.on)
        p_.SetupColorScale(barScale, c, 8);
    const bool barsFilled = c.style.surfaceLines != 0 || barScale.use != 0;
    // An edge in the curve's own colour would not stand out from the bar's fill, so it is dropped.
    uint32_t barEdge = c.colors.fillColor == curveColor ? kDiagNoColor : c.colors.fillColor;
    if (!barsFilled && barEdge == kDiagNoColor)
        barEdge = curveColor;   // an open bar needs its outline
    // When the depth runs up the page the viewer sees the tops of the bars, otherwise their
    // undersides.
    const bool facingTop = DY >= 0;
    const auto drawBar = [&](uint32_t i, size_t k) {
        const double z = pts.z[k];
        // NaN must be caught here, as the minimum, maximum and clamping below would not filter it
        // out.
        if (std::isnan(z) || std::isnan(base))
            return;
        // A bar hangs down from its base when the point lies below it, so the two ends are sorted
        // first.
        double lo = std::min(base, z), hi = std::max(base, z);
        if (hi < -kHeight || lo > 1 + kHeight)
            return;
        // The cuts must be noted before the clamping removes their trace: base 0 and height 1.4
        // set cutHigh, and then hi becomes 1.
        const bool cutLow = lo < -kHeight, cutHigh = hi > 1 + kHeight;
        lo = std::clamp(lo, 0.0, 1.0), hi = std::clamp(hi, 0.0, 1.0);
        uint32_t fill = curveColor;
        p_.SetFillColor(fill);
        uint32_t outline = barEdge;
        if (barScale.use) {
            fill = applyScale(barScale, i, z);
            if (!(barScale.use & ColorScale::CS_Fill))
                fill = curveColor;
            if (barScale.use & ColorScale::CS_Draw)
                outline = fill;
        }
        const double px = pageX(k), floor = d_.s.boxY + pts.w[k] * DY;
        // A bar without width is a plain stroke; it takes the fill colour if it has no outline
        // colour.
        if (c.bars.width == 0) {
            p_.SetDrawColor(outline == kDiagNoColor ? fill : outline);
            p_.MoveTo(px, floor + lo * V);
            p_.LineTo(px, floor + hi * V);
            return;
        }
        BoxGeometry g = barSize;
        g.cx = px, g.y1 = floor + lo * V, g.y2 = floor + hi * V;
        p_.DrawCuboid(g, outline, barsFilled);
        // The face the box cuts off, where the viewer sees it.
        if ((facingTop && cutHigh) || (!facingTop && cutLow)) {
            // Equal lower and upper ends flatten the cuboid to the one face lying in the box's
            // ceiling or floor.
            g.y1 = g.y2 = facingTop ? g.y2 : g.y1;
            p_.SetFillColor(ScaleColor(fill, 0.7));
            p_.DrawCuboid(g, outline, true);
        }
    };

    // Error bars or vectors, drawn in the curve's colour.
    const auto drawExtra = [&](const double at[3], int32_t data, double px, double py) {
        p_.SetDrawColor(curveColor);
        if (extra.step == 2) {
            // A vector of up to three components from the plus slots.
            double o[3] = {0, 0, 0};
            // Slots come in pairs per direction, so the plus slots are 1, 3 and 5. A direction
            // without a slot adds nothing, but a present component without a usable length drops
            // the whole vector.
            for (int dir = 0; dir < 3; ++dir)
                if ((extra.present & (1u << (2 * dir + 1))) && !extra.SlotLength(2 * dir + 1, at[dir], data, o[dir]))
                    return;
            if (o[0] == 0 && o[1] == 0 && o[2] == 0)
                return;
            // The offsets are shortened in place. A shortened vector gets no arrowhead, because
            // its visible end is not its tip.
            const int clipped = ClipOffsetToBox3D(at[0], at[1], at[2], o[0], o[1], o[2]);
            const double ex = o[0] * W + o[1] * DX, ey = o[2] * V + o[1] * DY;
            p_.MoveTo(px, py);
            p_.LineBy(ex, ey);
            double head[8];
            extra.SetVector(ex, ey);
            if (!clipped && d_.s.capSize != 0 && extra.ArrowHead(px, py, aspect, head)) {
                p_.SetFillColor(curveColor);
                p_.DrawPolygon(head, 4, true);
            }
            return;
        }
        for (int slot = 0; slot < extra.slotCount; ++slot) {
            if (!(extra.present & (1u << slot)))
                continue;
            const int dir = slot / 2;
            double o = 0;
            // Unlike a vector, error bars are independent: a slot without a length is skipped and
            // the others are still drawn.
            if (!extra.SlotLength(slot, at[dir], data, o))
                continue;
            const int clipped = ClipOffsetToBox1D(at[dir], o);
            // An offset along x moves only sideways and one of the height only upwards, while one
            // along the depth moves both ways on the page.
            const double ex = dir == 0 ? o * W : dir == 1 ? o * DX : 0;
            const double ey = dir == 2 ? o * V : dir == 1 ? o * DY : 0;
            p_.MoveTo(px, py);
            p_.LineBy(ex, ey);
            if (clipped || d_.s.capSize == 0)
                continue;
            // The slot has to be set before CapX and CapY are asked for the cap of this bar.
            extra.slot = static_cast<uint32_t>(slot);
            // Bars along x and along the depth get an upright cap, bars of
            // the height a level one; seen from above the depth runs
            // upright, so its bars get a level cap too.
            double cx = extra.CapX(), cy = extra.CapY();
            if (dir == 1 && d_.s.type == DT_Contour)
                cx = extra.capX, cy = 0;
            // The pen stands at the bar's end; going out by half a cap and drawing back twice that
            // distance centres the cap on it.
            p_.MoveBy(cx, cy);
            p_.LineBy(-2 * cx, -2 * cy);
        }
    };

    if (symbols)
        p_.SetupColorScale(symbolScale, c, 4);
    const uint32_t outline = p_.curveState.symbolMode == 1 && c.colors.fillColor != kDiagNoColor ? c.colors.fillColor : curveColor;

    // Data labels: every interval-th row (by data index) and drawn column.
    DataLabelFactory factory(&d_, &c);
    factory.viewDims = 3;
    std::vector<std::string> parts;
    TextPlacement label;
    // Stays 0 without labels or with a format that is refused. The loop then never reaches
    // drawLabel, which would divide by the size of an empty parts list.
    uint32_t interval = 0;
    if (labels) {
        int32_t flags = 0;
        if (factory.Prepare(flags, labels->format.c_str(), "-xyzXYZ")) {
            for (int d = 0; d < 3; ++d)
                factory.coords[d].axis = d_.FindAxisForCurve(d, &c);
            factory.count = 3;
            parts = SplitLabelParts(labels->format);
            label.InitFor(d_);
            label.color = static_cast<int32_t>(labels->colorAsCurve > 0 ? curveColor : d_.s.labelColor);
            label.size = labels->size / 100.0;
            label.SetLabelPosition(labels->alignment);
            interval = static_cast<uint32_t>(labels->interval);
        } else {
            p_.Error().SetText(130, 2, "Inkorrektes Datenlabel-Format!", 0);
        }
    }
    // The direction from point a to point b of a row on the page, folded
    // into [-90°, 90°].
    const auto direction = [&](size_t a, size_t b) {
        // The aspect factor brings the horizontal distance to the scale of the vertical one before
        // the angle is taken. A segment pointing to 170° is folded to -10°, which keeps the text
        // from standing upside down.
        double angle = std::atan2(pageY(b) - pageY(a), (pageX(b) - pageX(a)) * aspect);
        if (angle > std::numbers::pi / 2)
            angle -= std::numbers::pi;
        else if (angle < -std::numbers::pi / 2)
            angle += std::numbers::pi;
        return angle;
    };
    const auto drawLabel = [&](uint32_t i, uint32_t j, size_t k) {
        double angle = labels->angle * std::numbers::pi / 180;
        // A negative angle is added to the direction of the row at this point: -30° between
        // segments of 10° and 20° gives -30 + 15 = -15°. At a row's end or beside a gap the one
        // remaining segment counts alone.
        if (labels->angle < 0) {
            // The test of i comes first because k - 1 belongs to the previous row, or to no point,
            // when i is 0.
            const bool before = i > 0 && std::isfinite(pts.z[k - 1]);
            const bool after = i + 1 < pts.nx && std::isfinite(pts.z[k + 1]);
            if (before && after)
                angle += (direction(k - 1, k) + direction(k, k + 1)) / 2;
            else if (after)
                angle += direction(k, k + 1);
            else if (before)
                angle += direction(k - 1, k);
        }
        label.angle = angle;
        factory.SetValue(0, pts.u[k]);
        factory.SetValue(1, pts.w[k]);
        factory.SetValue(2, pts.z[k]);
        // Labels get the indices of the data, not those left after thinning.
        factory.pointIndex[0] = pts.columns[i];
        factory.pointIndex[1] = pts.rows[j];
        // The parts of the format are used in turn over the drawn points: with 2 parts and 3
        // columns, the first point of row 1 has number 3 and takes the second part.
        const size_t part = i + static_cast<size_t>(j) * pts.nx;
        const std::string& text = factory.Format(parts[part % parts.size()].c_str(), true);
        label.SetPage(pageX(k), pageY(k));
        DiagRect bounds;
        p_.DrawRichText(text.c_str(), label, false, &bounds);
        // Empty bounds are ignored, so that a label without extent does not stretch the drawn
        // area.
        if (bounds.x1 > bounds.x0 || bounds.y1 > bounds.y0) {
            p_.Drawn().extentB.x0 = std::min(p_.Drawn().extentB.x0, bounds.x0), p_.Drawn().extentB.x1 = std::max(p_.Drawn().extentB.x1, bounds.x1);
            p_.Drawn().extentB.y0 = std::min(p_.Drawn().extentB.y0, bounds.y0), p_.Drawn().extentB.y1 = std::max(p_.Drawn().extentB.y1, bounds.y1);
        }
    };

    // Point by point, back to front (rows and columns as the cells of a
    // surface): bar, d_.error bars or vector, symbol, label.
    bool rowsBack = false, colsBack = false;
    // The same rule as in SurfaceGridOrder, applied to relative coordinates; the two must change
    // together or points and cells would be layered differently. With DX > 0 and both u and w
    // increasing, rows run from the last to the first and columns forwards. Scattered points keep
    // their data order.
    if (pts.grid) {
        const bool right = DX > 0;
        rowsBack = right != (pts.ny > 1 && pts.w[static_cast<size_t>(pts.ny - 1) * pts.nx] < pts.w[0]);
        colsBack = right != (pts.nx > 1 && pts.u[pts.nx - 1] > pts.u[0]);
    }
    for (uint32_t r = 0; r < pts.ny; ++r) {
        const uint32_t j = rowsBack ? pts.ny - 1 - r : r;
        for (uint32_t q = 0; q < pts.nx; ++q) {
            const uint32_t i = colsBack ? pts.nx - 1 - q : q;
            const size_t k = static_cast<size_t>(j) * pts.nx + i;
            const double at[3] = {pts.u[k], pts.w[k], pts.z[k]};
            // Only the place on the floor is tested here. The height is checked after the bar,
            // because a bar whose point lies above the box still shows its lower part.
            if (!InsideRange(at[0]) || !InsideRange(at[1]))
                continue;
            if (c.bars.on)
                drawBar(i, k);
            // Written as a negation so that a NaN height is skipped too.
            if (!(at[2] >= -kHeight && at[2] <= 1 + kHeight))
                continue;   // above or below the box
            const double px = pageX(k), py = pageY(k);
            if (extra.step > 0)
                drawExtra(at, pts.DataIndex(i, j), px, py);
            if (symbols) {
                // The colours are set anew for each point because its bar and error bars may have
                // changed them; an active colour scale then replaces what it governs.
                p_.SetFillColor(curveColor);
                if (!(symbolScale.use & ColorScale::CS_Draw))
                    p_.SetDrawColor(outline);
                if (symbolScale.use)
                    applyScale(symbolScale, i, at[2]);
                CurvePainter(p_).DrawSymbolAt(px, py);
            }
            // Rows count by data index, columns by drawn position: with an interval of 2 and kept
            // rows 0, 3 and 6, rows 0 and 6 are labelled at drawn columns 0, 2, 4 and so on. The
            // test for 0 must stay first to avoid a division by zero.
            if (interval > 0 && static_cast<uint32_t>(pts.rows[j]) % interval == 0 && i % interval == 0)
                drawLabel(i, j, k);
        }
    }
    p_.SetTextScale(1);
}
