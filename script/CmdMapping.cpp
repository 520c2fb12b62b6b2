// Coordinate mapping: MAP applies a similarity-type transform (translation,
// separate x and y scales, rotation, mirroring) held in a mapping vector P
// to a point, to X and Y arrays, to interleaved x, y values or to a data
// set, in place. P can also hold up to three reference pairs from which the
// parameters are derived, and can keep the six coefficients. P and the
// coordinates are checked completely before anything is written.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "base/Arry.h"
#include "base/Errors.h"
#include "script/CmdArgs.h"
#include "script/CmdBuiltins.h"
#include "script/CmdNumeric.h"

namespace {

enum MapFlags : int32_t {
    kDerived = 1,      // parameters already derived from the reference pairs
    kStore = 2,        // store the coefficients into P[2..7]
    kForward = 4,      // source to target
    kCoefficients = 8  // P[2..7] hold the coefficients
};

constexpr double kDegree = 0.017453292519943295;

// The six coefficients: (x, y) becomes (c0 x + c1 y + c4, c2 x + c3 y + c5).
struct Coefficients {
    double c[6] = {};

    void Apply(double& x, double& y) const
    {
        const double nx = c[0] * x + c[1] * y + c[4];
        const double ny = c[2] * x + c[3] * y + c[5];
        x = nx;
        y = ny;
    }
};

// From x0, y0, sx, sy and the angle (P[2..6]).
Coefficients FromParameters(const std::vector<double>& p, bool forward)
{
    const double x0 = p[2], y0 = p[3], sx = p[4], sy = p[5];
    const double c = std::cos(p[6]), s = std::sin(p[6]);
    Coefficients k;
    if (forward) {
        k.c[0] = c / sx;
        k.c[1] = -s / sy;
        k.c[2] = s / sx;
        k.c[3] = c / sy;
        k.c[4] = x0;
        k.c[5] = y0;
    } else {
        k.c[0] = sx * c;
        k.c[1] = sx * s;
        k.c[2] = -sy * s;
        k.c[3] = sy * c;
        k.c[4] = -(x0 * k.c[0] + y0 * k.c[1]);
        k.c[5] = -(x0 * k.c[2] + y0 * k.c[3]);
    }
    return k;
}

// Angle in degrees of the direction (a, b), 0 to 360.
double Degrees(double a, double b)
{
    const double e = std::acos(a / std::sqrt(a * a + b * b)) / kDegree;
    return b < 0 ? 360 - e : e;
}

// Derives x0, y0, sx, sy and the angle from n reference pairs (1 to 3),
// each target X, Y and source x, y from P[8 + 4i].
void DeriveParameters(std::vector<double>& p, int pairs)
{
    auto X = [&](int i) { return p[static_cast<size_t>(8 + 4 * i)]; };
    auto Y = [&](int i) { return p[static_cast<size_t>(9 + 4 * i)]; };
    auto x = [&](int i) { return p[static_cast<size_t>(10 + 4 * i)]; };
    auto y = [&](int i) { return p[static_cast<size_t>(11 + 4 * i)]; };
    double sx = 1, sy = 1, angle = 0;
    if (pairs == 2) {
        const double dX = X(0) - X(1), dY = Y(0) - Y(1);
        const double dx = x(0) - x(1), dy = y(0) - y(1);
        sx = dX == 0 ? 1 : dx / dX;
        sy = dY == 0 ? 1 : dy / dY;
    } else if (pairs >= 3) {
        const double dX0 = X(0) - X(2), dY0 = Y(0) - Y(2), dx0 = x(0) - x(2), dy0 = y(0) - y(2);
        const double dX1 = X(1) - X(2), dY1 = Y(1) - Y(2), dx1 = x(1) - x(2), dy1 = y(1) - y(2);
        const double w = dx1 * dy0 - dx0 * dy1;
        if (w == 0)
            throw MathError("Division durch 0: neue Punkte angeben!");
        const double sign = w < 0 ? -1 : 1;
        const double a = sign * (dX1 * dy0 - dX0 * dy1);
        const double b = sign * (dy0 * dY1 - dy1 * dY0);
        const double d = sign * (dx1 * dY0 - dx0 * dY1);
        const double e = sign * (dx0 * dX1 - dx1 * dX0);
        sx = std::fabs(w) / std::sqrt(a * a + b * b);
        sy = std::fabs(w) / std::sqrt(d * d + e * e);
        const double e1 = Degrees(a, b);
        const double e2 = Degrees(d, e);
        // The y axis comes out mirrored.
        if (std::fabs(std::fabs(e1 - e2) - 180) < 20)
            sy = -sy;
        angle = e1 * kDegree;
    }
    // The last pair used maps exactly.
    const int last = std::min(pairs, 3) - 1;
    const double c = std::cos(angle), s = std::sin(angle);
    p[2] = X(last) - (c * x(last) / sx - s * y(last) / sy);
    p[3] = Y(last) - (s * x(last) / sx + c * y(last) / sy);
    p[4] = sx;
    p[5] = sy;
    p[6] = angle;
}

[[noreturn]] void BadIndex(const Arry* array, uint64_t index)
{
    throw ArryError(ArryErrorCode::BadIndex, array, static_cast<int32_t>(std::min<uint64_t>(index, INT32_MAX)));
}

// The prepared mapping: P's values after derivation and storing, whether P
// changed and whether coefficients were stored.
struct Mapping {
    std::vector<double> p;
    int32_t flags = 0;
    bool changed = false;
    bool stored = false;
    Coefficients k;
};

// Steps 1 and 2 on a copy of P; P itself is written only by the caller once
// every check has passed.
Mapping Prepare(const Arry& vector)
{
    Mapping m;
    const uint32_t n = vector.GetDimSize(0);
    if (n < 2)
        BadIndex(&vector, 1);
    m.p.resize(std::max<uint32_t>(n, 8), 0.0);
    for (uint32_t i = 0; i < n; ++i)
        m.p[i] = vector.GetDouble1D(i);
    m.flags = CmdTruncToInt(m.p[1]);
    int pairs = 0;
    if (!(m.flags & kDerived) && n >= 12) {
        const int32_t asked = CmdTruncToInt(m.p[7]);
        pairs = asked > 0 ? std::min(asked, 3) : 0;
    }
    // Every value read or written must lie inside P.
    uint32_t need = 2;
    if (pairs > 0)
        need = 8 + 4 * static_cast<uint32_t>(pairs);
    else if (m.flags & (kStore | kCoefficients))
        need = 8;
    else if (m.flags != 0)
        need = 7;
    if (n < need)
        BadIndex(&vector, need - 1);
    if (pairs > 0) {
        DeriveParameters(m.p, pairs);
        m.flags = (m.flags & ~kCoefficients) | kDerived;
        m.changed = true;
    }
    if ((m.flags & kStore) && !(m.flags & kCoefficients)) {
        const Coefficients k = FromParameters(m.p, (m.flags & kForward) != 0);
        std::copy(k.c, k.c + 6, m.p.begin() + 2);
        m.flags |= kCoefficients;
        m.stored = true;
        m.changed = true;
    }
    if (m.flags & kCoefficients)
        std::copy(m.p.begin() + 2, m.p.begin() + 8, m.k.c);
    else if (m.flags != 0)
        m.k = FromParameters(m.p, (m.flags & kForward) != 0);
    m.p[1] = m.flags;
    m.p.resize(n);
    return m;
}

void WriteP(CmdValue& cell, Arry& vector, const Mapping& m)
{
    Arry values;
    values.Init1D(ArryElemType::Double, static_cast<uint32_t>(m.p.size()));
    std::copy(m.p.begin(), m.p.end(), reinterpret_cast<double*>(values.Data()));
    vector.CopyValues(values);
    CmdNotifyChanged(cell, true);
}

// Writes the values into the visible elements of the array, in its type.
void WriteValues(Arry& target, const std::vector<double>& values)
{
    Arry d;
    int32_t counts[Arry::kMaxRank];
    const int rank = target.GetCounts(counts);
    d.InitN(ArryElemType::Double, rank, counts);
    std::copy(values.begin(), values.end(), reinterpret_cast<double*>(d.Data()));
    target.CopyValues(d);
}

// The coordinates a call maps, read before anything changes.
struct Points {
    enum class Kind { None, Numbers, Arrays, Interleaved, DataSet } kind = Kind::None;
    Arry* x = nullptr;
    Arry* y = nullptr;
    int32_t set = -1;
    std::vector<double> xs, ys;
};

bool IsOmitted(const CmdValue& cell)
{
    return cell.Kind() == CmdValueKind::Omitted;
}

void ReadPair(Points& pts, Arry* x, Arry* y)
{
    CmdFailIf(x->GetElemCount() != y->GetElemCount() || x->Rank() != y->Rank(),
              "Arrayformen müssen übereinstimmen!");
    pts.x = x;
    pts.y = y;
    pts.xs = CmdDoubleValues(*x);
    pts.ys = CmdDoubleValues(*y);
}

void Map(CmdValue& result, int32_t, CmdValue* args, int32_t count)
{
    int32_t last = count - 1;
    while (last > 0 && IsOmitted(args[last]))
        --last;
    Arry* vector = CmdArgArray1D(args[last]);
    Points pts;
    if (last == 2) {
        CmdValue& a = args[0];
        CmdValue& b = args[1];
        if (a.IsArrayKind() || b.IsArrayKind()) {
            CmdFailIf(!a.IsArrayKind() || !b.IsArrayKind(), "Arrayformen müssen übereinstimmen!");
            ReadPair(pts, CmdArgArray(a), CmdArgArray(b));
            CmdFailIf(!pts.x->SameShape(*pts.y), "Arrayformen müssen übereinstimmen!");
            pts.kind = Points::Kind::Arrays;
        } else {
            CmdFailIf(!a.IsScalarKind() || !b.IsScalarKind(), "Ungeeigneter Parameter-Typ");
            pts.xs = {CmdArgNumber(a)};
            pts.ys = {CmdArgNumber(b)};
            pts.kind = Points::Kind::Numbers;
        }
    } else if (last == 1) {
        CmdValue& a = args[0];
        if (a.IsArrayKind() && a.Kind() != CmdValueKind::DataSet) {
            Arry* values = CmdArgArray1D(a);
            const uint32_t n = values->GetDimSize(0);
            // An incomplete last pair is refused before any pair is mapped.
            if (n % 2 != 0)
                BadIndex(values, n);
            const std::vector<double> all = CmdDoubleValues(*values);
            for (uint32_t i = 0; i + 1 < n; i += 2) {
                pts.xs.push_back(all[i]);
                pts.ys.push_back(all[i + 1]);
            }
            pts.x = values;
            pts.kind = Points::Kind::Interleaved;
        } else {
            pts.set = CmdArgDataSet(a, true);
            Arry* x = CmdDataSetColumn(pts.set, 0);
            Arry* y = CmdDataSetColumn(pts.set, 1);
            CmdCheckArrayInit(x);
            CmdCheckArrayInit(y);
            ReadPair(pts, x, y);
            pts.kind = Points::Kind::DataSet;
        }
    }
    Mapping m = Prepare(*vector);
    if (m.changed || CmdTruncToInt(vector->GetDouble1D(1)) != m.flags)
        WriteP(args[last], *vector, m);
    if (pts.kind == Points::Kind::None) {
        result.SetNumber(m.stored ? 1 : 0);
        return;
    }
    if (m.flags == 0) {
        result.SetNumber(0);
        return;
    }
    for (size_t i = 0; i < pts.xs.size(); ++i)
        m.k.Apply(pts.xs[i], pts.ys[i]);
    switch (pts.kind) {
    case Points::Kind::Numbers:
        for (int i = 0; i < 2; ++i) {
            if (double* target = CmdArgNumberAddress(args[i])) {
                *target = i == 0 ? pts.xs[0] : pts.ys[0];
                CmdNotifyChanged(args[i], true);
            }
        }
        result.SetNumber(1);
        return;
    case Points::Kind::Interleaved: {
        std::vector<double> all;
        all.reserve(pts.xs.size() * 2);
        for (size_t i = 0; i < pts.xs.size(); ++i) {
            all.push_back(pts.xs[i]);
            all.push_back(pts.ys[i]);
        }
        WriteValues(*pts.x, all);
        CmdNotifyChanged(args[0], true);
        break;
    }
    default:
        WriteValues(*pts.x, pts.xs);
        WriteValues(*pts.y, pts.ys);
        if (pts.kind == Points::Kind::DataSet) {
            CmdNotifyArgChanged(pts.set);
        } else {
            CmdNotifyChanged(args[0], true);
            CmdNotifyChanged(args[1], true);
        }
        break;
    }
    result.SetNumber(static_cast<double>(pts.xs.size()));
}

constexpr CmdRowSpec kMappingRows[] = {
    {"MAP", 3, 3, Map,
     {"x, y, p",
      "maps points with the transform parameters p (shift, scale, angle or reference pairs) in place; MAP(a, p) an array of x, y pairs, MAP(ds, p) a data set, MAP(p) only prepares p; answers the number of points",
      "VAR A = 1, B = 2; MAP(A, B, VECTOR(0, 4, 10, 20, 1, 1, 0)); PRINT(FORMAT(\"%g, %g\", A, B))",
      "11, 22"}},
};

}  // namespace

CmdRowList CmdMappingRows()
{
    return kMappingRows;
}
