// Drawing one curve of a 2D diagram: its line (straight, natural cubic
// spline or B-spline) clipped to the data area, bars, symbols, data labels,
// the curve number and its free texts; the symbol table and the style of
// the curve being drawn, which the legend and the other renderers share.

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "base/Arry.h"
#include "base/TextEncoding.h"
#include "diagram/ArryValues.h"
#include "diagram/Axis.h"
#include "diagram/ColorScale.h"
#include "diagram/CurvePainter.h"
#include "diagram/DataLabelFactory.h"
#include "diagram/CurvePoints.h"
#include "diagram/PageMapping.h"
#include "diagram/ExtraGeometry.h"
#include "diagram/Horizon.h"
#include "diagram/DiagramPainter.h"
#include "diagram/LabelFormat.h"
#include "diagram/LineDrawer.h"
#include "diagram/RichText.h"
#include "diagram/TextPlacement.h"

namespace {

// Rows 1 to 14 of the symbol table: {count, start, step}.
const SymbolShape kSymbols[15] = {
    {0, 0, 0},    {0, 0, 0},    {0, 0, 0},    {0, 0, 0},   {0, 0, 0},    {3, 30, 120},  {3, 90, 120}, {4, 45, 90},
    {4, 90, 90},  {5, 90, 144}, {6, 30, 60},  {-2, 0, 90}, {-2, 45, 90}, {-3, 30, 60}, {-4, 0, 45},
};

// Above this many points both spline methods fall back to DrawPolyline, which bounds the work and
// the buffers one curve can ask for.
constexpr size_t kMaxSplinePoints = 50000;

// The values of direction d as a 2D view shows them, into out (its storage
// is kept from curve to curve: a large curve costs no fresh pages per paint).
bool CurveValues(const Curve& c, int d, std::vector<double>& out)
{
    out.clear();
    // The short way: a plain one-dimensional array of doubles is copied in one block. Any other
    // curve or array takes the general path below.
    const Arry* a = c.form.dimension != 3 && !c.PolynomialShapesValues(2) ? c.GetArray(d) : nullptr;
    if (a && a->Rank() == 1 && a->ElemType() == ArryElemType::Double && a->GetElemCount() > 0) {
        int64_t step = 0;
        const uint8_t* first = a->FirstElemAddress(&step);
        // A step of exactly one double means the values lie side by side in ascending order. A
        // stride or a backward view has another step and must not be copied as a block.
        if (step == static_cast<int64_t>(sizeof(double))) {
            const double* p = reinterpret_cast<const double*>(first);
            out.assign(p, p + a->GetDimSize(0));
            return true;
        }
    }
    Arry v;
    if (!c.GetShownValuesAt(v, d, 2))
        return false;
    out = ArryToVector(v);
    return true;
}

// The length of the segment inside the unit square (Liang-Barsky).
double LengthInsideUnit(double x0, double y0, double x1, double y1)
{
    // t0 and t1 are narrowed to the part of the segment inside. From (-1, 0.5) to (1, 0.5) they
    // become 0.5 and 1, so the result is half of the length 2, that is 1.
    double t0 = 0, t1 = 1;
    if (!ClipToUnitSquare(x0, y0, x1, y1, t0, t1))
        return 0;
    const double l = (t1 - t0) * std::hypot(x1 - x0, y1 - y0);
    // Overflowing or NaN coordinates count as length 0, so DrawBSpline still gets a finite step.
    return std::isfinite(l) ? l : 0;
}

// Samples for a piece of relative length l: the density per unit, at least
// one, at most what the square's diagonal needs, and never more than a page
// has device columns (a hostile scale or density from a file stays bounded).
int Samples(double density, double l)
{
    // Adding 0.5 before floor rounds to the nearest count: density 40 over length 0.25 gives 10.
    // The limit 1.5 lies just above the diagonal of about 1.414. A NaN fails the test m >= 1 and
    // ends as one sample.
    const double m = std::floor(density * std::min(std::fabs(l), 1.5) + 0.5);
    return m >= 1 ? static_cast<int>(std::min(m, double(Horizon::kMaxColumns))) : 1;
}

}  // namespace

CurvePainter::CurvePainter(DiagramPainter& painter) : p_(painter), d_(painter.Model()) {}

// Gives 0 when the polynomial is off. A negative colour stands for the curve's own colour number;
// DrawCurve2D takes any result above 0 as a polynomial to be drawn.
int PolynomialColor(const Curve& c)
{
    if (c.poly.mode != 1)
        return 0;
    return c.poly.color >= 0 ? c.poly.color : c.style.colorNumber;
}

// Fills curveState for the curve or, with polynomial set, for its polynomial, which has a line but
// no symbols. With a null drawer just the state is set. DrawSymbolAt and SetupColorScale read this
// state, so the call must come before them.
void DiagramPainter::SetCurveStyle(const Curve& c, bool polynomial, LineDrawer* drawer)
{
    double d = c.line.density;
    int pattern = c.line.pattern;
    if (polynomial) {
        double q = c.poly.density;
        // If the curve's own line is hidden or below density 1, the polynomial is raised to at
        // least 1 and so stays visible: d = 0 with q = -0.5 gives 1. Otherwise a q of 0 or less
        // keeps the curve's density and pattern.
        if (d < 1)
            q = std::max(std::fabs(q), 1.0);
        if (q > 0)
            d = q, pattern = c.poly.pattern;
    }
    curveState.lineShown = d > 0;
    if (drawer && curveState.lineShown)
        drawer->SetPattern(d, pattern);
    // Cleared ahead of the early returns, so a curve without symbols does not inherit those of the
    // curve drawn before it.
    curveState.symbolShape = 0;
    curveState.symbolMode = 0;
    if (polynomial)
        return;
    if (drawer)
        drawer->SetSteepLimit(c.style.maxSlope);
    const int sym = c.style.symbol, size = c.style.symbolSize;
    if (sym <= 0 || size <= 0)
        return;
    // Half the symbol's height in page units: size 100 gives 0.45 of the character height.
    double r = size * 0.0045 * Metrics().characterHeight;
    const double aspect = PageAspect();
    // Numbers above 31 are character codes, capped at 255 to fit one byte. The text scale must be
    // set before the width is measured, and it stays set for DrawSymbolAt; DrawCurve2D puts it
    // back to 1 after the symbols.
    if (sym > 31) {
        curveState.symbolMode = -1;
        curveState.symbolShape = static_cast<uint8_t>(std::min(sym, 255));
        SetTextScale(size / 100.0);
        const std::string text = Cp1252ToUtf8(std::string(1, static_cast<char>(curveState.symbolShape)));
        curveState.rx = MeasureText(text) / 2;
        curveState.ry = r;
        return;
    }
    int g;
    // 11 to 20 are the filled forms of shapes 1 to 10. 21 to 31 are drawn unfilled and give g from
    // 11 to 21.
    if (sym >= 11 && sym <= 20) {
        curveState.symbolMode = 1;
        g = sym - 10;
    } else {
        g = sym <= 10 ? sym : sym - 10;
    }
    // The first four shapes are drawn smaller than the rest at the same symbol size.
    if (g == 1)
        r /= 8;
    else if (g == 2)
        r /= 4;
    else if (g == 3)
        r /= 2;
    else if (g == 4)
        r /= 1.3;
    // Shapes past 14 start again at 1, after the reduction above was decided by the unwrapped
    // number: symbol 25 gives g = 15 and so shape 1 at full radius.
    curveState.symbolShape = static_cast<uint8_t>(g > 14 ? (g - 1) % 14 + 1 : g);
    curveState.ry = r;
    // Horizontal and vertical page units differ in length; dividing by the aspect keeps the symbol
    // as wide as it is high.
    curveState.rx = r / aspect;
}

// Takes page coordinates and draws with the pen and fill colours already set. SetCurveStyle must
// have prepared the shape and its radii.
void CurvePainter::DrawSymbolAt(double x, double y)
{
    const CurveDrawState& st = p_.curveState;
    if (st.symbolShape == 0)
        return;
    if (st.symbolMode < 0) {
        // Text starts at its corner, so the start is moved back by half the width and height to
        // centre the character on the point.
        p_.TextMoveTo(x - st.rx, y - st.ry);
        p_.DrawText(Cp1252ToUtf8(std::string(1, static_cast<char>(st.symbolShape))));
        return;
    }
    // The index is held to the last row of the table; mode 1 asks for the filled form.
    p_.DrawSymbol(kSymbols[std::min<int>(st.symbolShape, 14)], st.rx, st.ry, x, y, st.symbolMode == 1);
}

// Takes relative coordinates, where the data area is the unit square, and leaves the cutting at
// its edges to the clipper. A NaN in either direction ends the current run: points 0, 1, NaN, 3, 4
// give two separate strokes, and a lone point between two NaN values gives none.
void CurvePainter::DrawPolyline(const std::vector<double>& X, const std::vector<double>& Y, LineDrawer& drawer)
{
    SegmentClipper clip(drawer);
    bool run = false;
    const size_t n = std::min(X.size(), Y.size());
    for (size_t i = 0; i < n; ++i) {
        if (std::isnan(X[i]) || std::isnan(Y[i])) {
            run = false;
            continue;
        }
        if (!run)
            clip.Start(X[i], Y[i]);
        else
            clip.LineTo(X[i], Y[i]);
        run = true;
    }
}

// Expects points without NaN, in relative coordinates. It solves for the second derivatives M at
// the points, then samples each cubic piece between neighbours. X may fall as well as rise, since
// h then carries the sign.
void CurvePainter::DrawCubicSpline(const std::vector<double>& X, const std::vector<double>& Y, LineDrawer& drawer)
{
    const size_t n = std::min(X.size(), Y.size());
    if (n < 4 || n > kMaxSplinePoints) {
        DrawPolyline(X, Y, drawer);
        return;
    }
    // The natural spline's second derivatives: a tridiagonal system solved
    // by forward elimination and back substitution.
    std::vector<double> h(n), M(n, 0), c(n, 0), r(n, 0);
    // The small addend keeps h from being zero when two neighbours share the same X; h is a
    // divisor below.
    for (size_t i = 1; i < n; ++i)
        h[i] = X[i] - X[i - 1] + 3.44457e-11;
    // One equation for each inner point, linking M at the point and at its two neighbours. In the
    // first row the left neighbour drops out because M[0] is 0.
    for (size_t i = 1; i + 1 < n; ++i) {
        const double a = h[i], b = 2 * (h[i] + h[i + 1]), cc = h[i + 1];
        const double rhs = 6 * ((Y[i + 1] - Y[i]) / h[i + 1] - (Y[i] - Y[i - 1]) / h[i]);
        const double m = b - (i > 1 ? a * c[i - 1] : 0);
        c[i] = cc / m;
        r[i] = (rhs - (i > 1 ? a * r[i - 1] : 0)) / m;
    }
    // Runs backwards because each value needs the one to its right. M[0] and M[n - 1] keep their
    // initial 0, which makes the spline natural: no curvature at its ends.
    for (size_t i = n - 2; i >= 1; --i)
        M[i] = r[i] - c[i] * M[i + 1];
    SegmentClipper clip(drawer);
    clip.Start(X[0], Y[0]);
    const double density = d_.s.splineDensity * d_.s.boxWidth;
    for (size_t i = 1; i < n; ++i) {
        const double x0 = X[i - 1], x1 = X[i], D = h[i];
        // A piece wholly left or right of the area is skipped without moving the clipper. Its last
        // point then stays on that same outer side, so the later stroke to the edge does not cross
        // the area.
        if ((x0 <= 0 && x1 <= 0) || (x0 >= 1 && x1 >= 1))
            continue;
        // Only the part over the data area is sampled, by its length there:
        // a segment far beyond the area costs no more than one across it.
        const double lo = std::min(x0, x1), hi = std::max(x0, x1);
        // For x0 = -0.5 and x1 = 0.5 the sampled part is 0 to 0.5, so u runs from 0.5 to 1. With
        // the two ends exchanged it runs from 0 to -0.5.
        const double from = std::max(lo, 0.0), to = std::min(hi, 1.0);
        // u runs from 0 towards x1 - x0 (negative when x falls).
        const double u0 = (x1 >= x0 ? from : to) - x0, u1 = (x1 >= x0 ? to : from) - x0;
        const int m = Samples(density, to - from);
        // The cubic in nested form, with u measured from x0: u = 0 gives Y[i - 1] and u = D gives
        // Y[i].
        const auto y = [&](double u) {
            return ((u * (M[i] - M[i - 1]) / (6 * D) + M[i - 1] / 2) * u + (Y[i] - Y[i - 1]) / D -
                    (2 * M[i - 1] + M[i]) * D / 6) *
                       u +
                   Y[i - 1];
        };
        // The piece enters from outside: go to its point on the edge first, or the first sample
        // would be joined straight to the last point outside.
        if (u0 != 0)
            clip.LineTo(x0 + u0, y(u0));
        for (int k = 1; k <= m; ++k) {
            const double u = u0 + (u1 - u0) * k / m;
            clip.LineTo(x0 + u, y(u));
        }
        // The piece leaves the area: go on to its true end, so that the next piece starts from
        // there and the clipper knows the line went out.
        if (u1 != x1 - x0)
            clip.LineTo(x1, Y[i]);
    }
}

// The points serve as control points: the curve starts at the first and ends at the last but need
// not pass through those between. DrawCurve2D passes the connection number as the degree, and a
// value below 2 gives the straight line.
void CurvePainter::DrawBSpline(const std::vector<double>& X, const std::vector<double>& Y, LineDrawer& drawer, int degree)
{
    const int n = static_cast<int>(std::min(X.size(), Y.size()));
    if (n < 3 || n > static_cast<int>(kMaxSplinePoints) || degree < 2) {
        DrawPolyline(X, Y, drawer);
        return;
    }
    // A span needs p + 1 control points, so few points lower the degree: three points allow at
    // most 2.
    const int p = std::min(degree, n - 1);
    // The end knots are repeated so that the curve reaches its end points. For n = 5 and p = 3 the
    // knots are 0 0 0 0 1 2 2 2 2, and t runs from 0 to 2.
    const auto knot = [&](int k) { return static_cast<double>(k <= p ? 0 : k < n ? k - p : n - p); };
    // Stops just short of the last knot; the closing LineTo supplies the end point itself.
    const double end = (n - p) - 1.17e-7;
    std::vector<double> dx(static_cast<size_t>(p) + 1), dy(static_cast<size_t>(p) + 1);
    // de Boor's recursion over the p + 1 control points of span j.
    const auto eval = [&](double t, int j, double& x, double& y) {
        for (int k = 0; k <= p; ++k)
            dx[k] = X[j - p + k], dy[k] = Y[j - p + k];
        for (int r = 1; r <= p; ++r) {
            // k must run downwards: dx[k - 1] and dy[k - 1] are still needed from the round before
            // and would be overwritten in the other order.
            for (int k = p; k >= r; --k) {
                const int i = j - p + k;
                const double den = knot(i + p - r + 1) - knot(i);
                // Two equal knots give a zero width; the weight 0 then keeps the left value
                // instead of dividing by zero.
                const double a = den != 0 ? (t - knot(i)) / den : 0;
                dx[k] = (1 - a) * dx[k - 1] + a * dx[k];
                dy[k] = (1 - a) * dy[k - 1] + a * dy[k];
            }
        }
        x = dx[p], y = dy[p];
    };
    SegmentClipper clip(drawer);
    clip.Start(X[0], Y[0]);
    int span = -1;
    double step = 1;
    for (double t = 0; t < end;) {
        // The span follows from the whole part of t: with p = 3, t = 1.3 lies in span 4. The cap
        // keeps j at n - 1 or less, so eval stays inside the points.
        const int j = std::min(static_cast<int>(t), n - p - 1) + p;
        if (j != span) {
            span = j;
            // The step is chosen anew for each span from the visible length of the chord between
            // its first and last control points. A chord outside the area has length 0 and gives
            // step 1, a single sample.
            const double l = LengthInsideUnit(X[j - p], Y[j - p], X[j], Y[j]);
            step = 1 / std::max(1.0, std::min(l, 1.5) * d_.s.splineDensity);
        }
        double x, y;
        eval(t, j, x, y);
        clip.LineTo(x, y);
        const double next = t + step;
        // A step may not jump over a knot. With step 0.4 the samples are 0, 0.4, 0.8 and then 1
        // instead of 1.2, where the next span sets its own step.
        t = std::floor(next) > std::floor(t) ? std::floor(next) : next;
    }
    clip.LineTo(X[n - 1], Y[n - 1]);
}

// Prepares the scale for symbols (element 4) or for bars (DrawCurve2D passes 8). For symbols it
// reads curveState, so SetCurveStyle must have run. The scale stays off, with use at 0, where no
// colouring applies.
void DiagramPainter::SetupColorScale(ColorScale& scale, const Curve& c, int element) const
{
    const DiagSettings& s = d_.s;
    scale.Init(0);
    if (c.colors.colorSource == 6 && c.HasGridZ() && s.type != DT_2D)
        return;
    if (!c.UsesColorScale(static_cast<uint16_t>(element)))
        return;
    const uint32_t edge = c.colors.fillColor;
    if (element == 4) {
        if (curveState.symbolShape == 0)
            return;
        // The outline takes the scale's colour unless a filled symbol has an edge colour of its
        // own. The inside is coloured just for filled symbols.
        int use = 0;
        if (curveState.symbolMode != 1 || edge == kDiagNoColor)
            use |= ColorScale::CS_Draw;
        if (curveState.symbolMode == 1)
            use |= ColorScale::CS_Fill;
        scale.Init(use);
    } else {
        if (!c.bars.on)
            return;
        scale.Init(edge == kDiagNoColor ? 3 : 1);
    }
    if (c.colors.colorSource <= 6) {
        uint32_t a = c.colors.startColor, b = c.colors.endColor;
        const Axis* ref = d_.FindAxisForCurve(s.type == DT_2D ? 1 : 2, &c);
        // On a reversed axis the two ends are exchanged, so the colours turn round with it. Source
        // 6 is left out because it colours by the position in the curve, not by an axis value.
        if (c.colors.colorSource >= 1 && c.colors.colorSource <= 5 && ref && ref->scale.reversed)
            std::swap(a, b);
        scale.SetGradient(a, b, c.colors.hueTurns, c.colors.saturation);
        return;
    }
    // Sources from 7 on name a table in the extra data, source 7 being entry 0. A missing or empty
    // one must switch the scale off again, because Init has already switched it on above.
    const Arry* table = c.GetExtraData(c.colors.colorSource - 7);
    if (!table || table->GetElemCount() == 0) {
        scale.Init(0);
        return;
    }
    scale.table = ArryToVector(*table);
    scale.columns = static_cast<int32_t>(scale.table.size());
    scale.palette = Palette();
}

// Sets just the colours named in scale.use and leaves the other as it was, so a caller must set
// that one itself, as DrawCurve2D does for outlines.
uint32_t DiagramPainter::ApplyColorScale(double t, const ColorScale& scale, const double* light)
{
    const uint32_t color = scale.ColorAt(t, light);
    if (scale.use & ColorScale::CS_Fill)
        SetFillColor(color);
    if (scale.use & ColorScale::CS_Draw)
        SetDrawColor(color);
    return color;
}

// Reads both directions, drops points with a NaN, thins them and converts them to relative values;
// the result is the number left, or 0 if a direction has no values. The optional indices name each
// point's original position, and gaps marks with 1 a point before which the line breaks.
int Diagram::PrepareCurvePoints(DiagError& error, const Curve& c, std::vector<double>* xy, std::vector<int32_t>* indices,
                                std::vector<uint8_t>* gaps) const
{
    for (int d = 0; d < 2; ++d)
        if (!CurveValues(c, d, xy[d]))
            return 0;
    const size_t n = std::min(xy[0].size(), xy[1].size());
    xy[0].resize(n), xy[1].resize(n);
    std::vector<int32_t> ownIndices;
    // Finding the gaps needs the original positions even when the caller did not ask for them.
    if (gaps && !indices)
        indices = &ownIndices;
    if (indices) {
        indices->clear();
        indices->reserve(n);
    }
    // The NaN values of Y counted up to each point: a line breaks where the
    // count changes between two points kept.
    std::vector<int32_t> nanCount;
    if (gaps)
        nanCount.resize(n);
    int32_t nans = 0;
    size_t k = 0;
    for (size_t i = 0; i < n; ++i) {
        if (gaps) {
            // A NaN in X alone drops the point without breaking the line. For Y = 1, NaN, 3 the
            // counts are 0, 1, 1; points 0 and 2 remain, and the second gets gap 1. Comparing
            // counts still works after thinning, when kept points are no longer neighbours.
            nans += std::isnan(xy[1][i]) ? 1 : 0;
            nanCount[i] = nans;
        }
        if (std::isnan(xy[0][i]) || std::isnan(xy[1][i]))
            continue;
        // Moved up in place: k is at most i, so no value is overwritten before it has been read.
        xy[0][k] = xy[0][i], xy[1][k] = xy[1][i];
        if (indices)
            indices->push_back(static_cast<int32_t>(i));
        ++k;
    }
    xy[0].resize(k), xy[1].resize(k);
    ThinPoints(xy, 2, indices, s.maxPoints);
    if (gaps) {
        gaps->assign(indices->size(), 0);
        for (size_t j = 1; j < indices->size(); ++j)
            (*gaps)[j] = nanCount[(*indices)[j]] != nanCount[(*indices)[j - 1]];
    }
    const uint32_t mask = LogAxisMask(*this, &c);
    ArrayToRelative(*this, error, 0, &c, xy[0], mask);
    ArrayToRelative(*this, error, 1, &c, xy[1], mask);
    return static_cast<int>(xy[0].size());
}

// Draws in layers, later ones over earlier ones: for each section the line, bars, error bars or
// vectors with the symbols, then data labels; after the sections the curve number, polynomial and
// texts. A curve with no colour of its own may still show its polynomial and texts.
void CurvePainter::DrawCurve2D(Curve& c, bool markCurves)
{
    LineDrawer drawer;
    drawer.Init(p_);
    const int P = PolynomialColor(c);
    if (c.style.colorNumber <= 0 && P <= 0)
        return;
    const double height = d_.Projection().verticalLength;
    const uint32_t curveColor = p_.ColorOf(c.style.colorNumber);
    std::vector<double>* xy = d_.PointBuffer();
    std::vector<int32_t> indices;
    bool havePoints = false;
    if (c.style.colorNumber > 0) {
        const DataLabelParams* labels = c.GetDataLabelParams();
        const bool withLabels = labels && labels->interval > 0;
        const uint32_t mask = LogAxisMask(d_, &c);
        ExtraGeometry extra;
        // This first call has no data and is made for extra.step, which decides below whether the
        // original positions are needed. The call with data follows once the points are known.
        extra.Prepare(c, d_, mask, nullptr, p_.Metrics().digitWidth, p_.PageAspect());
        // Dropping and thinning points loses their original row. It is recorded where labels,
        // error bars, vectors or a colour table look values up by it.
        const bool track = withLabels || extra.step > 0 ||
                           ((c.bars.on || (c.style.symbol > 0 && c.style.symbolSize > 0)) && c.colors.colorSource >= 7 &&
                            c.colors.colorSource <= 12);
        // A grid curve shown with all its sections: one pass per row of Z.
        c.ResetSections(2);
        do {
            indices.clear();
            // Set again for each section, because the bars, symbols and labels of the section
            // before change colours and text scale.
            p_.SetCurveStyle(c, false, &drawer);
            p_.SetDrawColor(curveColor);
            p_.SetPenWidth(c.line.penWidth);
            for (int d = 0; d < 2; ++d)
                CurveValues(c, d, xy[d]);
            const size_t n0 = std::min(xy[0].size(), xy[1].size());
            xy[0].resize(n0), xy[1].resize(n0);
            // Points without X are gone; a gap in Y breaks a straight line.
            std::vector<int32_t> all;
            size_t k = 0;
            bool gapInY = false;
            for (size_t i = 0; i < n0; ++i) {
                if (std::isnan(xy[0][i]))
                    continue;
                gapInY = gapInY || std::isnan(xy[1][i]);
                xy[0][k] = xy[0][i], xy[1][k] = xy[1][i], ++k;
                if (track)
                    all.push_back(static_cast<int32_t>(i));
            }
            xy[0].resize(k), xy[1].resize(k);
            bool lineDone = false;
            if (p_.curveState.lineShown && c.line.connection == 0 && gapInY) {
                // The gapped line is drawn from its own copy with the NaN values still in it,
                // since they are removed from xy next. The splines get the cleaned points and run
                // across a gap.
                std::vector<double> line[2] = {xy[0], xy[1]};
                ThinPoints(line, 2, nullptr, d_.s.maxPoints);
                ArrayToRelative(d_, p_.Error(), 0, &c, line[0], mask);
                ArrayToRelative(d_, p_.Error(), 1, &c, line[1], mask);
                DrawPolyline(line[0], line[1], drawer);
                lineDone = true;
            }
            k = 0;
            for (size_t i = 0; i < xy[0].size(); ++i) {
                if (std::isnan(xy[1][i]))
                    continue;
                xy[0][k] = xy[0][i], xy[1][k] = xy[1][i];
                if (track)
                    indices.push_back(all[i]);
                ++k;
            }
            xy[0].resize(k), xy[1].resize(k);
            if (k > 0) {
                havePoints = true;
                // Thinning must carry indices along, or they would no longer match the points that
                // are left.
                ThinPoints(xy, 2, track ? &indices : nullptr, d_.s.maxPoints);
                ArrayToRelative(d_, p_.Error(), 0, &c, xy[0], mask);
                ArrayToRelative(d_, p_.Error(), 1, &c, xy[1], mask);
                const std::vector<double>& X = xy[0];
                const std::vector<double>& Y = xy[1];
                const size_t n = X.size();
                if (p_.curveState.lineShown && !lineDone) {
                    if (c.line.connection == 0)
                        DrawPolyline(X, Y, drawer);
                    else if (c.line.connection == 1)
                        DrawCubicSpline(X, Y, drawer);
                    else
                        DrawBSpline(X, Y, drawer, c.line.connection);
                }
                // What the scale is asked for at point i: its share of the way along the curve for
                // source 6 (the third of five points gives 0.5), its original row for the tables,
                // otherwise its relative Y.
                const auto colorValue = [&](size_t i) -> double {
                    if (c.colors.colorSource == 6)
                        return n > 1 ? static_cast<double>(i) / static_cast<double>(n - 1) : 0;
                    if (c.colors.colorSource >= 7)
                        return track && i < indices.size() ? indices[i] : static_cast<double>(i);
                    return Y[i];
                };
                const auto pageX = [&](double u) { return d_.s.boxX + u * d_.s.boxWidth; };
                const auto pageY = [&](double v) { return d_.s.boxY + v * height; };
                ColorScale scale;
                // Bars.
                if (c.bars.on) {
                    const double t = c.bars.width * 0.5 * d_.s.boxWidth;
                    // The base is held to the area, and w remembers on which side it lay: -1
                    // below, 1 above, 0 inside. A base without a usable position counts as the
                    // lower edge.
                    double v = ValueToRelative(d_, p_.Error(), 1, &c, c.bars.base, mask);
                    int w = 0;
                    if (v < 0)
                        v = 0, w = -1;
                    else if (v > 1)
                        v = 1, w = 1;
                    else if (!(v >= 0))
                        v = 0;
                    const double baseY = pageY(v);
                    p_.SetupColorScale(scale, c, 8);
                    p_.SetFillColor(curveColor);
                    uint32_t edge = c.colors.fillColor;
                    // An edge in the curve's own colour is dropped, as it would not stand out from
                    // the fill.
                    if (edge == curveColor)
                        edge = kDiagNoColor;
                    if (edge != kDiagNoColor)
                        p_.SetDrawColor(edge);
                    for (size_t i = 0; i < n; ++i) {
                        if (!(X[i] >= -1e-12 && X[i] <= 1 + 1e-12))
                            continue;
                        double y = Y[i];
                        // A bar that leaves the area is cut at its edge, but one lying wholly
                        // outside is skipped: with the base below, y = -0.2 draws nothing, while
                        // with the base inside it is cut to 0. NaN fails the last test and is
                        // skipped too.
                        if (y >= 1 && w < 1)
                            y = 1;
                        else if (y <= 0 && w >= 0)
                            y = 0;
                        else if (!(y >= 0 && y <= 1))
                            continue;
                        if (scale.use)
                            p_.ApplyColorScale(colorValue(i), scale, nullptr);
                        const double px = pageX(X[i]), py = pageY(y);
                        // With zero width the bar is a single stroke from the base to the value.
                        if (t == 0) {
                            p_.MoveTo(px, baseY);
                            p_.LineTo(px, py);
                        } else {
                            // Cut at the box's sides, on a reversed axis as on a normal one.
                            const double boxLeft = std::min(pageX(0), pageX(1));
                            const double boxRight = std::max(pageX(0), pageX(1));
                            const double left = std::max(px - t, boxLeft), right = std::min(px + t, boxRight);
                            if (!(right > left))
                                continue;
                            const DiagRect r{left, std::min(baseY, py), right, std::max(baseY, py)};
                            p_.FillRect(r);
                            if (edge != kDiagNoColor)
                                p_.DrawRectOutline(r);
                        }
                    }
                }
                // Error bars or vectors, and symbols.
                std::vector<double> data[2];
                if (extra.step > 0) {
                    // The values are read afresh because X and Y are now relative and thinned,
                    // while the row k passed to extra counts in the full arrays.
                    for (int dd = 0; dd < 2; ++dd)
                        CurveValues(c, dd, data[dd]);
                    extra.Prepare(c, d_, mask, data, p_.Metrics().digitWidth, p_.PageAspect());
                }
                if (p_.curveState.symbolShape != 0 || extra.step > 0) {
                    p_.SetFillColor(curveColor);
                    if (p_.curveState.symbolShape != 0)
                        p_.SetupColorScale(scale, c, 4);
                    else
                        scale.Init(0);
                    const uint32_t outline =
                        p_.curveState.symbolMode == 1 && c.colors.fillColor != kDiagNoColor ? c.colors.fillColor : curveColor;
                    const double aspect = p_.PageAspect();
                    for (size_t i = 0; i < n; ++i) {
                        if (!InsideUnit(X[i], Y[i]))
                            continue;
                        const double px = pageX(X[i]), py = pageY(Y[i]);
                        const int32_t k = i < indices.size() ? indices[i] : static_cast<int32_t>(i);
                        if (extra.step == 2) {
                            // The colour scale of the symbol before may have changed the pen, so
                            // it is set back for each vector; the fill is set back likewise for
                            // the arrow head.
                            p_.SetDrawColor(curveColor);
                            if (extra.VectorEnd(X[i], Y[i], k, d_.s.boxWidth, height)) {
                                p_.MoveTo(px, py);
                                p_.LineBy(extra.end[0], extra.end[1]);
                                double head[8];
                                // An end cut off at the area's edge gets no head, since the vector
                                // does not really end there. The caps of error bars follow the
                                // same rule.
                                if (!extra.clipped && d_.s.capSize != 0 && extra.ArrowHead(px, py, aspect, head)) {
                                    p_.SetFillColor(curveColor);
                                    p_.DrawPolygon(head, 4, true);
                                }
                            }
                        } else if (extra.step == 1) {
                            p_.SetDrawColor(curveColor);
                            for (int slot = 0; slot < extra.slotCount; ++slot) {
                                extra.slot = static_cast<uint32_t>(slot);
                                if (!extra.BarEnd(X[i], Y[i], k))
                                    continue;
                                p_.MoveTo(px, py);
                                p_.LineByRelative(extra.end[0], extra.end[1]);
                                if (!extra.clipped && d_.s.capSize != 0) {
                                    // From the bar's end half a cap to one side, then a full cap
                                    // back, so that it is centred on the bar.
                                    p_.MoveBy(extra.capOffset[0], extra.capOffset[1]);
                                    p_.LineBy(-2 * extra.capOffset[0], -2 * extra.capOffset[1]);
                                }
                            }
                        }
                        if (p_.curveState.symbolShape == 0)
                            continue;
                        // Error bars and vectors leave the pen in the curve's colour. The outline
                        // colour is restored here unless the scale sets the pen itself.
                        if (!(scale.use & ColorScale::CS_Draw))
                            p_.SetDrawColor(outline);
                        if (scale.use)
                            p_.ApplyColorScale(colorValue(i), scale, nullptr);
                        DrawSymbolAt(px, py);
                    }
                    p_.SetTextScale(1);
                }
                if (withLabels)
                    DrawDataLabels(c, X, Y, indices, *labels);
            }
        } while (c.NextSection());
        // After the loop xy holds the relative points of the last section, so the number is placed
        // by that one.
        if (markCurves && !xy[0].empty())
            DrawCurveNumber(xy[0], xy[1], d_.IndexOfCurve(&c) + 1);
    }
    DrawPolynomialCurve2D(c, drawer, markCurves);
    // Without points of this curve the shared buffers may still hold other values; passing null
    // keeps the texts from being anchored to them.
    DrawCurveTexts(c, havePoints ? xy : nullptr, curveColor);
    // Very large buffers are not kept beyond the curve.
    for (int d = 0; d < 2; ++d) {
        // 1 << 22 doubles are 32 MB. Swapping with an empty vector gives the storage back, which
        // clear() would not do.
        if (xy[d].capacity() > (size_t{1} << 22))
            std::vector<double>().swap(xy[d]);
    }
}

// X and Y are relative, and indices gives their original rows. The interval must be above 0, as
// the caller checks: it is both the loop's step and a divisor. An unusable format sets an error
// and draws no labels.
void CurvePainter::DrawDataLabels(const Curve& c, const std::vector<double>& X, const std::vector<double>& Y,
                             const std::vector<int32_t>& indices, const DataLabelParams& params)
{
    DataLabelFactory factory(&d_, &c);
    int32_t flags = 0;
    if (!factory.Prepare(flags, params.format.c_str(), "-xyXY")) {
        p_.Error().SetText(200, 2, "Inkorrektes Datenlabel-Format!", 0);
        return;
    }
    factory.coords[0].axis = d_.FindAxisForCurve(0, &c);
    factory.coords[1].axis = d_.FindAxisForCurve(1, &c);
    factory.count = 2;
    DataLabelAxes axes;
    if (axes.Prepare(d_, c))
        factory.labelSets[0] = axes.sets[0].get(), factory.labelSets[1] = axes.sets[1].get();
    const std::vector<std::string> parts = SplitLabelParts(params.format);
    TextPlacement p;
    p.InitFor(d_);
    p.color = static_cast<int32_t>(params.colorAsCurve > 0 ? p_.ColorOf(c.style.colorNumber) : d_.s.labelColor);
    p.size = params.size / 100.0;
    p.SetLabelPosition(params.alignment);
    const double e = d_.s.boxWidth / d_.Projection().verticalLength / p_.PageAspect();
    const auto direction = [&](size_t a, size_t b) {
        double dx = X[b] - X[a];
        // A vertical step gets a tiny dx instead of a division by zero, so atan yields a quarter
        // turn up or down. As atan covers just the right half, a falling X adds half a turn.
        if (dx == 0)
            dx = 1e-33;
        double angle = std::atan((Y[b] - Y[a]) / dx * e);
        if (dx < 0)
            angle += std::numbers::pi;
        return angle;
    };
    const size_t n = X.size();
    const size_t interval = static_cast<size_t>(params.interval);
    for (size_t v = 0; v < n; v += interval) {
        if (!InsideUnit(X[v], Y[v]))
            continue;
        // Counted from the position in the curve, so labels skipped outside the area still use up
        // their turn. With two format parts, even labels take the first and odd ones the second.
        const size_t label = v / interval;
        double angle = params.angle * std::numbers::pi / 180;
        // A negative angle is relative to the curve: -30 turns the label 30 degrees back from the
        // curve's direction, the mean of the steps before and after the point. An end point has
        // one such step, a lone point none.
        if (params.angle < 0) {
            double a = 0;
            if (v > 0 && v + 1 < n)
                a = (direction(v - 1, v) + direction(v, v + 1)) / 2;
            else if (v + 1 < n)
                a = direction(v, v + 1);
            else if (v > 0)
                a = direction(v - 1, v);
            angle += a;
        }
        p.angle = angle;
        factory.SetValue(0, X[v]);
        factory.SetValue(1, Y[v]);
        factory.pointIndex[0] = v < indices.size() ? indices[v] : static_cast<int32_t>(v);
        const std::string& text = factory.Format(parts[label % parts.size()].c_str(), true);
        p.SetPage(d_.s.boxX + X[v] * d_.s.boxWidth, d_.s.boxY + Y[v] * d_.Projection().verticalLength);
        DiagRect bounds;
        p_.DrawRichText(text.c_str(), p, false, &bounds);
        // An empty rectangle is left out, as its zero coordinates would stretch the extent to the
        // page's origin.
        if (bounds.x1 > bounds.x0 || bounds.y1 > bounds.y0) {
            p_.Drawn().extentB.x0 = std::min(p_.Drawn().extentB.x0, bounds.x0), p_.Drawn().extentB.x1 = std::max(p_.Drawn().extentB.x1, bounds.x1);
            p_.Drawn().extentB.y0 = std::min(p_.Drawn().extentB.y0, bounds.y0), p_.Drawn().extentB.y1 = std::max(p_.Drawn().extentB.y1, bounds.y1);
        }
    }
}

void CurvePainter::DrawCurveTexts(const Curve& c, const std::vector<double>* xy, uint32_t curveColor)
{
    const uint32_t color = d_.s.textsInCurveColor ? curveColor : d_.s.textColor;
    if (color == kDiagNoColor)
        return;
    // The first point inside the data area anchors the texts without a free position.
    double ax = 0, ay = 0;
    bool anchor = false;
    // The upper limits are excluded, so a point exactly on the right or top edge does not serve as
    // anchor.
    for (size_t i = 0; xy && i < xy[0].size() && !anchor; ++i) {
        const double x = xy[0][i], y = xy[1][i];
        if (x >= 0 && x < 1 && y >= 0 && y < 1)
            ax = x, ay = y, anchor = true;
    }
    TextPlacement p;
    p.InitFor(d_);
    p.color = static_cast<int32_t>(color);
    const int index = d_.IndexOfCurve(&c);
    DiagRect unlisted[3];
    // A curve that is not in the diagram's list has no place to keep its rectangles; they go to
    // the local array and are dropped.
    DiagRect* rects = index >= 0 ? p_.DrawnTexts(index).texts : unlisted;
    for (int i = 0; i < 3; ++i) {
        const CurveText& t = c.textPlace.texts[i];
        rects[i] = DiagRect();
        if (t.text.empty())
            continue;
        std::string text = t.text;
        int j = i;
        // Texts that continue this one are joined to it by line breaks and drawn as one block at
        // its position. Setting i to j below skips them in the outer loop.
        while (j < 2 && c.TextContinues(j + 1))
            text += "\n" + c.textPlace.texts[++j].text;
        // Bit i of the flags makes text i free: its coordinates count as they stand. Otherwise
        // they are an offset from the anchor, or stand alone if no point gave one.
        const bool free = (c.textPlace.flags & (1u << i)) != 0;
        p.SetRelative(t.x + (free || !anchor ? 0 : ax), t.y + (free || !anchor ? 0 : ay));
        DiagRect bounds;
        p_.DrawRichText(text.c_str(), p, false, &bounds);
        rects[i] = bounds;
        if (bounds.x1 > bounds.x0 || bounds.y1 > bounds.y0) {
            p_.Drawn().extentA.x0 = std::min(p_.Drawn().extentA.x0, bounds.x0), p_.Drawn().extentA.x1 = std::max(p_.Drawn().extentA.x1, bounds.x1);
            p_.Drawn().extentA.y0 = std::min(p_.Drawn().extentA.y0, bounds.y0), p_.Drawn().extentA.y1 = std::max(p_.Drawn().extentA.y1, bounds.y1);
        }
        i = j;
    }
}
