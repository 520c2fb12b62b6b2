// Mapping of points and matcher stars through a polynomial transform of
// order 1 to 3, the distortion of order 4, and the algebra of transforms:
// inverse of the linear part, similarity form, distortion copies.
#include "align/Trans.h"

#include <cmath>

#include "align/MatchMessage.h"
#include "align/MatchStar.h"

namespace {

// The polynomial of the given order 1..3.
void ApplyPolynomial(const TRANS& t, int order, double& x, double& y)
{
    // The results stay in u and v until the end because every term needs the original point. With
    // I = J = K = 1, A = 5, B = 2 and C = 0, the point (3, 4) gives u = 11 and v = 8; storing u in
    // x early would make v 16.
    double u = t.A + t.B * x + t.C * y;
    double v = t.I + t.J * x + t.K * y;
    // The orders build on each other: order 3 adds its terms to the quadratic ones.
    if (order >= 2) {
        u += t.D * x * x + t.E * x * y + t.F * y * y;
        v += t.L * x * x + t.M * x * y + t.N * y * y;
    }
    if (order == 3) {
        const double r2 = x * x + y * y;
        u += t.G * x * r2 + t.H * y * r2;
        v += t.O * x * r2 + t.P * y * r2;
    }
    x = u;
    y = v;
}

void ClearDistortionTerms(TRANS& t)
{
    t.D = t.E = t.F = t.G = t.H = 0.0;
    t.L = t.M = t.N = t.O = t.P = 0.0;
}

} // namespace

bool calc_trans_coords(const TRANS& t, double& x, double& y, std::string& message)
{
    if (t.order < 1 || t.order > 3) {
        SetMatchMessage(message, "calc_trans_coords: given invalid trans->order %d \n", t.order);
        return false;
    }
    ApplyPolynomial(t, t.order, x, y);
    return true;
}

bool calc_trans_coords(const TRANS& trans, MatchStar& star, std::string& message)
{
    return calc_trans_coords(trans, star.x, star.y, message);
}

bool calc_trans_coords(const TRANS& trans, std::vector<MatchStar>& stars, std::string& message)
{
    // The order is the same for every star, so a bad one fails at the first star, before anything
    // has moved. An empty array succeeds without the order being checked.
    for (MatchStar& star : stars)
        if (!calc_trans_coords(trans, star, message))
            return false;
    return true;
}

void TransApply(const TRANS& t, double& x, double& y, int order)
{
    // The order argument decides, not t.order, so a caller can apply the distortion and the linear
    // part separately. Here x and y stand in place of the linear part: D = 1e-6 moves the point
    // (1000, 0) to x = 1001.
    if (order == 4) {
        const double r2 = x * x + y * y;
        const double u = x + t.D * x * x + t.E * x * y + t.F * y * y + t.G * x * r2 + t.H * y * r2;
        const double v = y + t.L * x * x + t.M * x * y + t.N * y * y + t.O * x * r2 + t.P * y * r2;
        x = u;
        y = v;
        return;
    }
    if (order >= 1 && order <= 3)
        ApplyPolynomial(t, order, x, y);
}

bool TransInvertLinear(TRANS& t)
{
    // A singular matrix maps the plane onto a line: no inverse exists, and
    // any substitute would silently misplace every point.
    const double det = t.B * t.K - t.C * t.J;
    if (det == 0.0 || !std::isfinite(det))
        return false;
    const double f = 1.0 / det;
    // Copies are needed because the fields are overwritten while later formulas still use the old
    // values. For x' = 6 + 2x and y' = 2y, det is 4, so B becomes 0.5 and A becomes -12 / 4 = -3,
    // which is x = (x' - 6) / 2.
    const double A = t.A, B = t.B, C = t.C, I = t.I, J = t.J, K = t.K;
    t.B = K * f;
    t.C = -C * f;
    t.J = -J * f;
    t.K = B * f;
    t.A = (I * C - A * K) * f;
    t.I = (A * J - I * B) * f;
    t.order = 1;
    return true;
}

bool TransIsSimilarity(const TRANS& t)
{
    // The lengths of the two matrix rows give the scale and their directions the angle. If both
    // rows are zero, the scale difference is 0 / 0, and the NaN fails the comparison below.
    const double n1 = std::hypot(t.B, t.C), n2 = std::hypot(t.J, t.K);
    const double scaleDiff = std::fabs((n1 - n2) / (n2 + n1));
    const double angleDiff = std::fabs(-std::atan2(t.C, t.B) - std::atan2(t.J, t.K));
    return scaleDiff <= 1e-6 && angleDiff <= 1e-4;
}

void TransSetSimilarity(TRANS& t, double xShiftPx, double yShiftPx, double scale, double angle)
{
    t.A = xShiftPx;
    t.I = yShiftPx;
    // The scale divides, so scale 2 with angle 0 gives B = K = 0.5; it must not be 0. The signs of
    // C and J are those TransIsSimilarity expects of a rotation.
    t.B = std::cos(angle) / scale;
    t.C = -std::sin(angle) / scale;
    t.J = std::sin(angle) / scale;
    t.K = std::cos(angle) / scale;
    t.nr = 2;
    if (t.order < 4) {
        ClearDistortionTerms(t);
        t.order = 1;
    }
}

void TransDropDistortion(TRANS& t)
{
    // Quadratic and third-order transforms use the same fields for their own polynomial, so their
    // terms must survive this call.
    if (t.order != 4)
        return;
    ClearDistortionTerms(t);
    t.order = 1;
}

void TransCopyDistortion(TRANS& target, const TRANS& source, bool onlyIfPresent)
{
    if (onlyIfPresent && source.order != 4) {
        TransDropDistortion(target);
        return;
    }
    // The linear part and the fit statistics of the target are untouched. Without onlyIfPresent
    // the source's order is not looked at: a source with zero terms still makes the target order
    // 4, with a distortion that moves nothing.
    target.D = source.D;
    target.E = source.E;
    target.F = source.F;
    target.G = source.G;
    target.H = source.H;
    target.L = source.L;
    target.M = source.M;
    target.N = source.N;
    target.O = source.O;
    target.P = source.P;
    target.order = 4;
}

void MergeTrans(TRANS& target, const TRANS& source)
{
    if (source.order > 1) {
        target = source;
        return;
    }
    // A target of order 2 or 3 falls back to 1. Its higher terms stay stored, but order 1 does not
    // evaluate them.
    target.order = target.order == 4 ? 4 : 1;
    target.A = source.A;
    target.B = source.B;
    target.C = source.C;
    target.I = source.I;
    target.J = source.J;
    target.K = source.K;
    target.id = source.id;
    target.nr = source.nr;
    target.nm = source.nm;
    target.sig = source.sig;
    target.sx = source.sx;
    target.sy = source.sy;
}

void TRANS::SetRotScale(double xShift, double yShift, double rotation, double scale)
{
    // Rotation and scale change places here: TransSetSimilarity takes the scale before the angle,
    // and both are doubles, so the compiler would not notice a mix-up.
    TransSetSimilarity(*this, xShift, yShift, scale, rotation);
}

bool TRANS::Invert()
{
    return TransInvertLinear(*this);
}

void TRANS::MapPoint(double& x, double& y, int mapOrder) const
{
    // mapOrder is passed on unchecked against the transform's own order, and a value outside 1 to
    // 4 leaves the point where it is.
    TransApply(*this, x, y, mapOrder);
}

void TRANS::CopyDistortion(const TRANS& source, bool onlyIfPresent)
{
    TransCopyDistortion(*this, source, onlyIfPresent);
}

void TRANS::ClearDistortion()
{
    TransDropDistortion(*this);
}
