// Tables and interpolation: LOOKUP, LOOKUPIPOL and LOOKUPXPOL read a table at
// (fractional) indices, IDXIPOL finds the fractional index of values in a
// monotonic table, IPOL and XPOL interpolate Y over X, IPOL2D reads a grid
// data set bilinearly, and JOIN pairs two data sets over their common x.
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "base/Arry.h"
#include "base/DataSetSort.h"
#include "data/Triangulation.h"
#include "data/d2DSet.h"
#include "script/CmdArgs.h"
#include "script/CmdBuiltins.h"
#include "script/CmdNumeric.h"
#include "script/CmdSession.h"

namespace {

// A NaN difference never matches.
constexpr double kNoMatch = 1.797693e308;

// A number query as a one-element Double array.
void NumberQuery(Arry& query, double x)
{
    query.Init1D(ArryElemType::Double, 1);
    *reinterpret_cast<double*>(query.Data()) = x;
}

// The first element of a one-element result, as a number.
double FirstValue(const Arry& a)
{
    return ArryElem::ToDouble(a.FirstElemAddress(), a.ElemType());
}

// The query cell as an array (a number goes through holder); null for a
// number, which the caller answers with a number.
const Arry* QueryOf(CmdValue& cell, Arry& holder)
{
    if (cell.IsArrayKind())
        return CmdArgArray(cell);
    NumberQuery(holder, CmdArgNumber(cell));
    return nullptr;
}

void Deliver(CmdValue& result, CmdValue& query, std::unique_ptr<Arry> out, bool number)
{
    if (number) {
        result.SetNumber(FirstValue(*out));
        return;
    }
    query.ReleaseTemp();
    CmdSetTempResult(result, std::move(out));
}

// LOOKUP (mode 0), LOOKUPIPOL (2), LOOKUPXPOL (3) and IDXIPOL (4).
template <int Mode>
void Lookup(CmdValue& result, int32_t, CmdValue* args, int32_t)
{
    const Arry* table = CmdArgArray(args[0]);
    Arry holder;
    const Arry* query = QueryOf(args[1], holder);
    auto out = std::make_unique<Arry>();
    out->InitSelect(Mode, *table, query ? *query : holder);
    args[0].ReleaseTemp();
    Deliver(result, args[1], std::move(out), !query);
}

// The visible Double elements of a array as one run: its own storage when
// they lie side by side, else a compact copy in holder.
const double* Contiguous(const Arry& a, Arry& holder)
{
    int64_t step = 0;
    const uint8_t* first = a.FirstElemAddress(&step);
    if (a.Rank() == 1 && a.ElemType() == ArryElemType::Double && step == static_cast<int64_t>(sizeof(double)))
        return reinterpret_cast<const double*>(first);
    holder.InitCopy(a, ArryElemType::Double, 0);
    return reinterpret_cast<const double*>(holder.Data());
}

// The engine's reading of a Double row at the fractional index f (mode 2
// clamps at the ends, mode 3 extends the end segments; a non-finite
// neighbour is not mixed in).
double ReadAt(const double* y, int64_t count, double f, bool extrapolate)
{
    const int64_t last = count - 1;
    if (last == 0)
        extrapolate = false;
    int64_t i;
    double u;
    if (f < 0) {
        i = 0;
        u = extrapolate ? f : 0.0;
    } else if (f >= static_cast<double>(last)) {
        i = extrapolate ? last - 1 : last;
        u = extrapolate ? f - static_cast<double>(last - 1) : 0.0;
    } else if (f >= 0) {
        i = static_cast<int64_t>(std::floor(f));
        u = f - static_cast<double>(i);
    } else {
        i = 0;  // a NaN position
        u = f;
    }
    const double s0 = y[i];
    const bool hasNext = i < last;
    if (!std::isfinite(s0))
        return hasNext ? y[i + 1] : s0;
    if (!hasNext)
        return s0;
    const double s1 = y[i + 1];
    if (!std::isfinite(s1))
        return s0;
    return u * s1 + (1 - u) * s0;
}

// The common case of IPOL and XPOL without the engine's general passes:
// Double tables of one length, X ascending and free of NaN, Double queries.
// The bisection and the arithmetic are the engine's, so the values are the
// same to the bit. Null when the case does not apply.
std::unique_ptr<Arry> InterpolateDoubles(const Arry& xa, const Arry& ya, const Arry& query, int mode)
{
    const auto isDouble = [](const Arry& a) { return a.ElemType() == ArryElemType::Double; };
    if (!isDouble(xa) || !isDouble(ya) || !isDouble(query) || xa.Rank() != 1 || ya.Rank() != 1 ||
        xa.GetDimSize(0) != ya.GetDimSize(0) || xa.GetDimSize(0) < 2)
        return nullptr;
    Arry xHold, yHold, qHold;
    const double* x = Contiguous(xa, xHold);
    const auto n = static_cast<int64_t>(xa.GetDimSize(0));
    for (int64_t i = 0; i < n; ++i) {
        if (std::isnan(x[i]))
            return nullptr;
    }
    const int64_t last = n - 1;
    if (x[last] < x[0])
        return nullptr;
    const double* y = Contiguous(ya, yHold);
    const double* q = Contiguous(query, qHold);
    int32_t counts[Arry::kMaxRank];
    const int rank = query.GetCounts(counts);
    auto out = std::make_unique<Arry>();
    out->InitN(ArryElemType::Double, rank, counts);
    auto* r = reinterpret_cast<double*>(out->Data());
    const auto fraction = [](double t0, double t1, double v) { return t1 == t0 ? 0.0 : (v - t0) / (t1 - t0); };
    const uint64_t m = out->GetElemCount();
    for (uint64_t k = 0; k < m; ++k) {
        const double v = q[k];
        // A NaN value is read at a NaN position, as the engine does.
        double f = v;
        if (v < x[0]) {
            f = fraction(x[0], x[1], v);
        } else if (v >= x[last]) {
            f = static_cast<double>(last - 1) + fraction(x[last - 1], x[last], v);
        } else if (!std::isnan(v)) {
            int64_t lo = 0, hi = last;
            while (hi > lo + 1) {
                const int64_t mid = (lo + hi) / 2;
                if (v < x[mid])
                    hi = mid;
                else
                    lo = mid;
            }
            f = static_cast<double>(lo) + fraction(x[lo], x[lo + 1], v);
        }
        r[k] = ReadAt(y, n, f, mode == 3);
    }
    return out;
}

// Y read at the fractional indices of the query in X: a query of any shape
// is read as one row and given back its shape.
std::unique_ptr<Arry> InterpolateOver(const Arry& x, const Arry& y, const Arry& query, int mode)
{
    if (std::unique_ptr<Arry> fast = InterpolateDoubles(x, y, query, mode))
        return fast;
    Arry f;
    f.InitSelect(4, x, query);
    int32_t counts[Arry::kMaxRank];
    const int rank = f.GetCounts(counts);
    if (y.Rank() == 1)
        f.Reshape1D(static_cast<uint32_t>(f.GetElemCount()));
    auto out = std::make_unique<Arry>();
    out->Select(y, f, mode);
    if (y.Rank() == 1)
        out->ReshapeN(rank, counts);
    return out;
}

// IPOL (mode 2) and XPOL (mode 3): (X, Y, x) or (D, x).
template <int Mode>
void Ipol(CmdValue& result, int32_t, CmdValue* args, int32_t)
{
    const Arry* x = nullptr;
    const Arry* y = nullptr;
    CmdValue* queryCell = &args[2];
    if (args[0].Kind() == CmdValueKind::DataSet) {
        const int32_t set = CmdArgDataSet(args[0], false);
        args[2].CheckOmitted();
        x = CmdDataSetColumn(set, 0);
        y = CmdDataSetColumn(set, 1);
        CmdCheckArrayInit(x);
        CmdCheckArrayInit(y);
        queryCell = &args[1];
    } else {
        x = CmdArgArray(args[0]);
        y = CmdArgArray(args[1]);
    }
    Arry holder;
    const Arry* query = QueryOf(*queryCell, holder);
    std::unique_ptr<Arry> out = InterpolateOver(*x, *y, query ? *query : holder, Mode);
    CmdReleaseTemps(args, 2);
    Deliver(result, *queryCell, std::move(out), !query);
}

// The fractional indices of x or y (a number or a 1-D array) in the axis.
void AxisPositions(CmdValue& cell, const Arry& axis, Arry& positions)
{
    Arry holder;
    const Arry* query = nullptr;
    if (cell.IsArrayKind()) {
        query = CmdArgArray(cell);
        CmdCheck1D(query);
    } else {
        NumberQuery(holder, CmdArgNumber(cell));
    }
    positions.InitSelect(4, axis, query ? *query : holder);
}

// D.IPOL2D(): the set's points triangulated and rasterised onto a regular
// grid of automatic size, which replaces the set's arrays.
void GridFromPoints(int32_t set)
{
    d2DSet points;
    Arry* columns[3];
    for (int axis = 0; axis < 3; ++axis)
        columns[axis] = CmdDataSetColumn(set, axis);
    points.SetArrays(columns[0], columns[1], columns[2], 0);
    Triangulation mesh;
    CmdFail(mesh.FromDataSet(points, 0.0, 0.0));
    d2DSet grid;
    mesh.Rasterize(grid, 2);
    Arry* fresh[3] = {&grid.X, &grid.Y, &grid.Z};
    for (int axis = 0; axis < 3; ++axis) {
        CmdSession::RetireStorage(*columns[axis]);
        columns[axis]->Swap(*fresh[axis]);
    }
    CmdNotifyArgChanged(set);
}

// IPOL2D(D, x, y): the grid set's Z read bilinearly at every (x, y) pair of
// the two position lists.
void Ipol2D(CmdValue& result, int32_t row, CmdValue* args, int32_t)
{
    const int32_t set = CmdArgDataSet(args[0], true);
    const int32_t shape = CmdDataSetShape(set);
    if (row < 0) {
        CmdFailIf(args[1].Kind() != CmdValueKind::Omitted || args[2].Kind() != CmdValueKind::Omitted,
                  "Beim Aufruf als Objekt-Funktion kann kein weiterer Parameter verwendet werden!");
        CmdFailIf(shape < 0 || !(shape & (CMD_SET_MATRIX | CMD_SET_TRIPLE)), "3D-Datensatz erwartet!");
        GridFromPoints(set);
        result.Assign(args[0]);
        return;
    }
    CmdFailIf(shape < 0 || !(shape & CMD_SET_MATRIX), "3D-Datensatz erwartet!");
    const Arry& xAxis = *CmdDataSetColumn(set, 0);
    const Arry& yAxis = *CmdDataSetColumn(set, 1);
    Arry zHolder;
    const Arry& z = CmdAsDouble(*CmdDataSetColumn(set, 2), zHolder);
    Arry fx, fy;
    AxisPositions(args[1], xAxis, fx);
    AxisPositions(args[2], yAxis, fy);
    const uint32_t nx = fx.GetDimSize(0);
    const uint32_t ny = fy.GetDimSize(0);
    const uint32_t n = xAxis.GetDimSize(0);
    const int32_t extents[2] = {static_cast<int32_t>(nx), static_cast<int32_t>(ny)};
    auto out = std::make_unique<Arry>();
    out->InitN(ArryElemType::Double, 2, extents);
    auto* q = reinterpret_cast<double*>(out->Data());
    auto zRow = [&](uint32_t a, Arry& line) {
        Arry view;
        view.Assign(z, ArryCopyMode::Share);
        view.FixIndex(a, 0);
        line.Select(view, fy, 2);
        return reinterpret_cast<const double*>(line.Data());
    };
    for (uint32_t i = 0; i < nx; ++i) {
        const double f = fx.GetDouble1D(i);
        double* dst = q + static_cast<uint64_t>(i) * ny;
        if (std::isnan(f)) {
            for (uint32_t j = 0; j < ny; ++j)
                dst[j] = f;
            continue;
        }
        const double v = std::fmin(std::fmax(f, 0.0), static_cast<double>(n - 1));
        const auto a = static_cast<uint32_t>(std::floor(v));
        const double w = v - static_cast<double>(a);
        Arry lower, upper;
        const double* lo = zRow(a, lower);
        if (w > 1e-5) {
            const double* hi = zRow(a + 1, upper);
            for (uint32_t j = 0; j < ny; ++j)
                dst[j] = (1 - w) * lo[j] + w * hi[j];
        } else {
            for (uint32_t j = 0; j < ny; ++j)
                dst[j] = lo[j];
        }
    }
    if (!args[1].IsArrayKind()) {
        result.SetNumber(q[0]);
        return;
    }
    CmdReleaseTemps(args + 1, 2);
    CmdSetTempResult(result, std::move(out));
}

// The X and Y arrays of a 2-D data set.
void CurveOf(CmdValue& cell, Arry*& x, Arry*& y)
{
    const int32_t set = CmdArgDataSet(cell, false);
    const int32_t shape = CmdDataSetShape(set);
    CmdFailIf(shape < 0 || !(shape & CMD_SET_CURVE), "2D-Datensatz erwartet!");
    x = CmdDataSetColumn(set, 0);
    y = CmdDataSetColumn(set, 1);
}

// The new contents replace an array; element references into the old block
// stay valid until the run ends.
void Replace(Arry& target, Arry& replacement)
{
    CmdSession::RetireStorage(target);
    target.Swap(replacement);
    CmdNotifyArrayChanged(&target);
}

// Matching of X2 against the sorted X1 at the fractional indices f.
struct JoinMatch {
    double tolerance = 0;
    bool relative = false;
};

// JOIN(X1, Y1, X2, Y2, tol), JOIN(X1, Y1, D2, tol), D1.JOIN(...): X1 and Y1
// become the pairs (y1, y2) of the common x values; the result is their count.
// X1 and Y1 are sorted by X1 first, its NaN elements turned into 1e308.
void Join(CmdValue& result, int32_t row, CmdValue* args, int32_t count)
{
    Arry* x1 = nullptr;
    Arry* y1 = nullptr;
    CmdValue* rest = args + 2;
    int32_t restCount = count - 2;
    if (row < 0) {
        CurveOf(args[0], x1, y1);
        rest = args + 1;
        restCount = count - 1;
    } else {
        x1 = CmdArgArray1D(args[0]);
        y1 = CmdArgArray1D(args[1]);
    }
    const char* sizeText = "Das X- und das Y-Feld müssen die gleiche Größe haben!";
    CmdFailIf(y1->GetDimSize(0) != x1->GetDimSize(0), sizeText);
    Arry* x2 = nullptr;
    Arry* y2 = nullptr;
    int32_t next = 1;
    if (rest[0].Kind() == CmdValueKind::DataSet) {
        CurveOf(rest[0], x2, y2);
    } else {
        x2 = CmdArgArray1D(rest[0]);
        if (rest[1].IsArrayKind()) {
            y2 = CmdArgArray1D(rest[1]);
            next = 2;
        } else if (rest[1].Kind() == CmdValueKind::Omitted) {
            next = 2;
        }
        CmdFailIf(y2 && y2->GetDimSize(0) != x2->GetDimSize(0), sizeText);
    }
    double t = 0;
    if (next < restCount)
        CmdArgOptNumber(rest[next], &t);
    for (int32_t i = next + 1; i < restCount; ++i)
        rest[i].CheckOmitted();

    const uint32_t n = x1->GetDimSize(0);
    JoinMatch match{std::fabs(t), t < 0};
    if (match.relative && n == 1) {
        match.tolerance = std::fabs(t) * x1->GetDouble1D(0);
        match.relative = false;
    }
    double large = 1e308;
    alignas(double) uint8_t operand[16] = {};
    ArryElem::Convert(&large, ArryElemType::Double, operand, x1->ElemType());
    x1->ValueClassOp(kArryReplaceBase + static_cast<int32_t>(ArryElemClass::NaN), operand);
    Arry none;
    SortDataSetBy(*x1, *y1, none, 0, true);

    Arry f;
    f.InitSelect(4, *x1, *x2);
    const uint32_t m2 = f.GetDimSize(0);
    std::vector<double> matched;
    std::vector<double> rounded;
    for (uint32_t k = 0; k < m2; ++k) {
        const double fk = f.GetDouble1D(k);
        const double r = std::floor(fk + 0.5);
        bool hit = false;
        if (match.relative) {
            const double e = match.tolerance;
            hit = std::fabs(r - fk) <= e && -e < fk && fk < static_cast<double>(n) - 1 + e;
        } else if (!std::isnan(r) && n > 0) {
            // The nearest table element, its index kept inside the table.
            const double at = std::fmin(std::fmax(r, 0.0), static_cast<double>(n - 1));
            double d = std::fabs(x1->GetDouble1D(static_cast<uint32_t>(at)) - x2->GetDouble1D(k));
            if (std::isnan(d))
                d = kNoMatch;
            hit = d <= match.tolerance;
        }
        if (hit) {
            matched.push_back(static_cast<double>(k));
            rounded.push_back(r);
        }
    }
    if (matched.empty()) {
        Arry empty1, empty2;
        Replace(*x1, empty1);
        Replace(*y1, empty2);
        result.SetNumber(0);
        return;
    }
    const auto m = static_cast<uint32_t>(matched.size());
    Arry picks, keys, newX, newY;
    picks.Init1D(ArryElemType::Double, m);
    keys.Init1D(ArryElemType::Double, m);
    for (uint32_t i = 0; i < m; ++i) {
        reinterpret_cast<double*>(picks.Data())[i] = rounded[i];
        reinterpret_cast<double*>(keys.Data())[i] = matched[i];
    }
    newX.Select(*y1, picks, 0);
    if (y2)
        newY.Select(*y2, keys, 0);
    else
        newY.Swap(keys);
    Replace(*x1, newX);
    Replace(*y1, newY);
    result.SetNumber(m);
}

constexpr CmdRowSpec kInterpolationRows[] = {
    {"JOIN", 5, 3, Join,
     {"x1, y1, x2, y2, tolerance",
      "pairs the points of two curves at common x (within the tolerance): x1 becomes the first curve's y there, y1 the second's; answers the number of pairs (also d1.JOIN(d2, tolerance) with data sets)",
      "VAR A, B, N; A = VECTOR(1, 2, 3); B = VECTOR(10, 20, 30); N = JOIN(A, B, VECTOR(2, 3.05, 7), VECTOR(5, 6, 7), 0.1); PRINT(FORMAT(\"%g: %g %g / %g %g\", N, A[0], A[1], B[0], B[1]))",
      "2: 20 30 / 5 6"}},
    {"IDXIPOL", 2, 1, Lookup<4>,
     {"t, v",
      "the fractional index at which the ascending or descending table t takes the value v",
      "PRINT(IDXIPOL(VECTOR(10, 20, 30), 25))",
      "1.5"}},
    {"LOOKUP", 2, 1, Lookup<0>,
     {"t, i",
      "the element of t at index i rounded, kept within the table",
      "PRINT(LOOKUP(VECTOR(10, 20, 30), 1.6))",
      "30"}},
    {"LOOKUPIPOL", 2, 1, Lookup<2>,
     {"t, f",
      "t at the fractional index f, linear between elements (the end elements beyond the ends)",
      "PRINT(LOOKUPIPOL(VECTOR(10, 20), 0.25))",
      "12.5"}},
    {"LOOKUPXPOL", 2, 1, Lookup<3>,
     {"t, f",
      "as LOOKUPIPOL, extended linearly beyond the ends",
      "PRINT(LOOKUPXPOL(VECTOR(10, 20), 2))",
      "30"}},
    {"IPOL", 3, 1, Ipol<2>,
     {"x, y, at",
      "the curve (x, y) interpolated linearly at the positions at (its end values beyond the ends); IPOL(ds, at) takes a data set",
      "PRINT(IPOL(VECTOR(1, 2, 3), VECTOR(10, 20, 40), 2.5))",
      "30"}},
    {"IPOL2D", 3, 3, Ipol2D,
     {"ds, x, y",
      "the grid data set ds interpolated at the positions x, y; ds.IPOL2D() turns a set of points into a grid",
      "HANDLE D; D = CREATE(); X(D) = VECTOR(0, 1); Y(D) = VECTOR(0, 1); Z(D) = MATRIX(2, 0, 1, 2, 3); PRINT(IPOL2D(D, 0.5, 0.5)); D.REMOVE()",
      "1.5"}},
    {"XPOL", 3, 1, Ipol<3>,
     {"x, y, at",
      "as IPOL, extended linearly beyond the ends",
      "PRINT(XPOL(VECTOR(1, 2, 3), VECTOR(10, 20, 40), 5))",
      "80"}},
};

}  // namespace

CmdRowList CmdInterpolationRows()
{
    return kInterpolationRows;
}
