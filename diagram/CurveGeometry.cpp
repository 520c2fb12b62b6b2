// Data values of a curve and positions relative to the box: through the
// curve's axis of each direction, logarithmic where the axis is; and the
// curve number written at the first point inside the data area.

#include <cmath>
#include <cstdio>

#include "diagram/Axis.h"
#include "diagram/CurvePainter.h"
#include "diagram/DiagramPainter.h"
#include "diagram/TextPlacement.h"

namespace {

double Log10OrFloor(double v)
{
    // Values without a logarithm go to about the exponent of the smallest normal double, far below
    // usual data, instead of giving infinity or NaN.
    return v > 0 ? std::log10(v) : -308;
}

// The curve's axis of direction d, or null with "Bezugsachse fehlt"; log
// tells whether values go through their logarithm (mask -1: ask it).
const Axis* CurveAxis(const Diagram& diagram, DiagError& error, int d, const Curve* c, int64_t mask, bool* log)
{
    // Without an axis the error is set and *log keeps the caller's value.
    const Axis* a = diagram.FindAxisForCurve(d, c);
    if (!a)
        error.Set(330, 2, DA_DrawCurve, diagram.IndexOfCurve(c), "Bezugsachse fehlt", 0);
    else if (log)
        *log = mask < 0 ? a->IsLogScaled() : ((mask >> d) & 1) != 0;
    return a;
}

}  // namespace

// The result can serve as the mask argument of the conversions below, which are 64 bits wide so
// that -1 stays distinct from every 32-bit mask.
uint32_t LogAxisMask(const Diagram& diagram, const Curve* c)
{
    uint32_t mask = 0;
    for (int d = 0; d < diagram.ValidDirections(); ++d)
        mask |= diagram.LogMaskFor(c, d);
    return mask;
}

double ValueToRelative(const Diagram& diagram, DiagError& error, int d, const Curve* c, double v, int64_t mask)
{
    bool log = false;
    const Axis* a = CurveAxis(diagram, error, d, c, mask, &log);
    // A missing axis returns the value unconverted; the error tells the difference.
    return a ? a->RelativeOf(log ? Log10OrFloor(v) : v) : v;
}

void ArrayToRelative(const Diagram& diagram, DiagError& error, int d, const Curve* c, std::vector<double>& v,
                     int64_t mask)
{
    bool log = false;
    // The axis is looked up once for the whole array; when it is missing, the values stay as they
    // were.
    if (const Axis* a = CurveAxis(diagram, error, d, c, mask, &log)) {
        for (double& x : v)
            x = a->RelativeOf(log ? Log10OrFloor(x) : x);
    }
}

double RelativeToValue(const Diagram& diagram, DiagError& error, int d, const Curve* c, double r, int64_t mask)
{
    bool log = false;
    const Axis* a = CurveAxis(diagram, error, d, c, mask, &log);
    if (!a)
        return r;
    // On a logarithmic axis this is the exponent, so 2 stands for 100.
    const double v = a->ValueAt(r);
    return log ? std::pow(10.0, v) : v;
}

double ValueToRelative(Diagram& diagram, int d, const Curve* c, double v, int64_t mask)
{
    return ValueToRelative(diagram, diagram.error, d, c, v, mask);
}

void ArrayToRelative(Diagram& diagram, int d, const Curve* c, std::vector<double>& v, int64_t mask)
{
    ArrayToRelative(diagram, diagram.error, d, c, v, mask);
}

double RelativeToValue(Diagram& diagram, int d, const Curve* c, double r, int64_t mask)
{
    return RelativeToValue(diagram, diagram.error, d, c, r, mask);
}

double LengthToRelative(Diagram& diagram, int d, const Curve* c, double length)
{
    return LengthToRelative(diagram, diagram.error, d, c, length);
}

double LengthToRelative(const Diagram& diagram, DiagError& error, int d, const Curve* c, double length)
{
    const Axis* a = CurveAxis(diagram, error, d, c, 0, nullptr);
    if (!a)
        return 0;
    // The range keeps its sign, so a length of 5 on a range of -20 gives -0.25. An empty range
    // gives 0 instead of a division by zero.
    const double range = a->SignedRange();
    return range != 0 ? length / range : 0;
}

void CurvePainter::DrawCurveNumber(const std::vector<double>& X, const std::vector<double>& Y, int number)
{
    const size_t n = std::min(X.size(), Y.size());
    for (size_t i = 0; i < n; ++i) {
        // Positions are relative to the box; points on its edge are skipped, and NaN too, as it
        // fails each comparison.
        const bool in = X[i] > 1e-6 && X[i] < 0.9999999 && Y[i] > 1e-6 && Y[i] < 0.9999999;
        if (!in)
            continue;
        char text[24];
        // A negative number is written with P and its magnitude, so -3 gives "P3".
        if (number < 0)
            std::snprintf(text, sizeof text, "P%d", -number);
        else
            std::snprintf(text, sizeof text, "%d", number);
        // Half a digit and half a line of offset keep the text off the point itself.
        p_.TextMoveTo(d_.s.boxX + X[i] * d_.s.boxWidth + p_.Metrics().digitWidth / 2,
                   d_.s.boxY + Y[i] * d_.Projection().verticalLength + p_.Metrics().lineHeight / 2);
        p_.DrawText(text);
        // One number per curve: later points are not looked at, and nothing is drawn if no point
        // lies inside.
        return;
    }
}
