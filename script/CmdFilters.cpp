// Smoothing filters and histograms: MEAN and MEDIAN (running windows, on
// vectors optionally around a local baseline polynomial), FILTER (a filter
// matrix run over an array of any rank), FILTERWEIGHTS (weight shapes) and
// DISTRIB (counts in intervals). Plain calls return new Double arrays; in
// object notation the object's array is replaced.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "base/Arry.h"
#include "base/FilterMatrix.h"
#include "base/FitMatrix.h"
#include "base/RunMeanFilter.h"
#include "base/RunMedianFilter.h"
#include "base/RunningFilterArray.h"
#include "script/CmdArgs.h"
#include "script/CmdBuiltins.h"
#include "script/CmdNumeric.h"
#include "script/CmdSession.h"

namespace {

const char kBaselineText[] = "Basislinien-Polynome stehen nur für 1D-Felder zur Verfügnung!";
const char kWiderText[] = "Die Filtermatrix ist breiter als das Datenfeld!";
const char kIntervalsText[] = "Zu viele (zu feine) Intervalle!";

// Object notation: the object's array replaced and the object the result;
// plain: the new array is the result.
void Deliver(CmdValue& result, int32_t row, CmdValue& object, std::unique_ptr<Arry> out)
{
    if (row < 0) {
        CmdReplaceObjectArray(result, object, *out);
        return;
    }
    object.ReleaseTemp();
    CmdSetTempResult(result, std::move(out));
}

// Running mean (kind 1) or median (kind 0) of a vector, around a baseline of
// order k fitted over the window widened by m.
std::unique_ptr<Arry> SmoothVector(const Arry& a, int kind, int64_t n, CmdValue* baseline)
{
    const auto count = static_cast<int64_t>(a.GetDimSize(0));
    int32_t k = 0, m = 0;
    CmdArgOptInt(baseline[0], &k);
    CmdArgOptInt(baseline[1], &m);
    const Arry* x = nullptr;
    if (k > 0 && baseline[2].Kind() != CmdValueKind::Omitted) {
        x = CmdArgArray(baseline[2]);
        CmdFailIf(x->Rank() != 1 || x->GetDimSize(0) != a.GetDimSize(0), "X und Y müssen dieselbe Form haben!");
    }
    // Half-widths beyond the array change nothing; the order of a window's
    // baseline never exceeds its points, so only one baseline over all
    // points can ask for more terms than there are points.
    const int64_t half = std::min(n, count);
    const int64_t extra = std::clamp<int64_t>(m, 0, count);
    if (k > 0) {
        const int64_t reach = half < 1 ? 1 : half;
        if (count < 2 * extra + 2 * reach + 2)
            CmdFailIf(k >= count, kSingularMatrixText);
        else
            k = static_cast<int32_t>(std::min<int64_t>(k, reach + extra));
    }
    auto out = std::make_unique<Arry>();
    RunningFilterArray(a, *out, kind, static_cast<int>(2 * half + 1), k, static_cast<int>(extra), x);
    return out;
}

// The window count t of a median: 0 the median, t > 0 the mean of the
// (2t + 1)^rank middle values, t < 0 the mean of |t| middle values.
int TrimCount(int32_t t, int rank)
{
    if (t >= 0) {
        double c = 1;
        for (int d = 0; d < rank; ++d)
            c *= 2.0 * t + 1;
        return t == 0 ? 0 : static_cast<int>(std::min(c, 2147483647.0));
    }
    return t == INT32_MIN ? INT32_MAX : -t;
}

// MEAN (Median false) and MEDIAN.
template <bool Median>
void Smooth(CmdValue& result, int32_t row, CmdValue* args, int32_t)
{
    Arry* a = CmdArgArrayOf(args[0], row < 0);
    const int64_t n = std::llabs(static_cast<int64_t>(CmdArgInt(args[1])));
    const int rank = a->Rank();
    if (rank == 1) {
        CmdValue* baseline = args + 2;
        std::unique_ptr<Arry> out = SmoothVector(*a, Median ? 0 : 1, n, baseline);
        Deliver(result, row, args[0], std::move(out));
        return;
    }
    int32_t t = 0;
    if (Median)
        CmdArgOptInt(args[2], &t);
    for (int i = Median ? 3 : 2; i < 5; ++i)
        CmdFailIf(args[i].Kind() != CmdValueKind::Omitted, kBaselineText);
    auto out = std::make_unique<Arry>();
    if (rank == 2) {
        const auto side = static_cast<uint32_t>(std::min<int64_t>(2 * n + 1, UINT32_MAX));
        out->InitCopy(*a, ArryElemType::Double, 0);
        if (Median) {
            RunMedianFilter filter;
            filter.Init(side, side, *out, 0);
            filter.Run(TrimCount(t, 2), 0);
        } else {
            RunMeanFilter filter;
            filter.Init(side, side, *out, 0);
            filter.Run(0);
        }
    } else {
        // The kernel is checked against the data before it is built.
        int32_t extents[Arry::kMaxRank];
        for (int d = 0; d < rank; ++d) {
            CmdFailIf(static_cast<int64_t>(a->GetDimSize(d)) < 2 * n + 1, kWiderText);
            extents[d] = static_cast<int32_t>(2 * n + 1);
        }
        Arry kernel;
        kernel.InitN(ArryElemType::Double, rank, extents);
        auto* w = reinterpret_cast<double*>(kernel.Data());
        const uint64_t cells = kernel.GetElemCount();
        for (uint64_t i = 0; i < cells; ++i)
            w[i] = Median ? 1.0 : 1.0 / static_cast<double>(cells);
        ApplyFilterMatrix(*a, kernel, *out, Median ? 2 : 0, Median ? TrimCount(t, rank) : 0);
    }
    Deliver(result, row, args[0], std::move(out));
}

// FILTER(A, W, mode).
void Filter(CmdValue& result, int32_t row, CmdValue* args, int32_t)
{
    Arry* a = CmdArgArrayOf(args[0], row < 0);
    const Arry* w = CmdArgArray(args[1]);
    const int32_t mode = CmdArgInt(args[2]);
    auto out = std::make_unique<Arry>();
    ApplyFilterMatrix(*a, *w, *out, mode, 0);
    args[1].ReleaseTemp();
    Deliver(result, row, args[0], std::move(out));
}

// W.FILTERWEIGHTS(kind).
void FilterWeights(CmdValue& result, int32_t, CmdValue* args, int32_t)
{
    Arry* w = CmdArgStaticArrayInit(args[0]);
    const int32_t kind = CmdArgInt(args[1]);
    CmdFailIf(kind < 0 || kind > 4, "Ungültiger Typparameter!");
    if (w->ElemType() == ArryElemType::Double) {
        MakeFilterWeights(*w, kind);
    } else {
        std::unique_ptr<Arry> weights = CmdDoubleCopy(*w);
        MakeFilterWeights(*weights, kind);
        w->CopyValues(*weights);
    }
    CmdNotifyChanged(args[0], true);
    result.Assign(args[0]);
}

// The interval layout of DISTRIB: a table of starts, or equal widths from
// the smallest value.
struct Intervals {
    uint32_t count = 0;
    double start = 0;
    double width = 0;
    const Arry* table = nullptr;
};

Intervals EqualIntervals(const std::vector<double>& values, double s)
{
    double mn = 0, mx = 0;
    bool any = false;
    for (double v : values) {
        if (std::isnan(v))
            continue;
        mn = any ? std::min(mn, v) : v;
        mx = any ? std::max(mx, v) : v;
        any = true;
    }
    Intervals iv;
    iv.start = mn;
    double count;
    if (s > 0) {
        iv.width = s;
        count = std::ceil((mx - mn) / s);
    } else {
        CmdFailIf(!(s <= 0), kIntervalsText);
        count = std::max(std::ceil(-s), 1.0);
        iv.width = s == 0 ? 0.0 : (mx - mn) / -s;
    }
    // Every count is held as a double: the histogram stays inside what an
    // array can hold.
    CmdFailIf(!(count >= 1 && count <= static_cast<double>(UINT32_MAX / sizeof(double))), kIntervalsText);
    iv.count = static_cast<uint32_t>(count);
    return iv;
}

// DISTRIB(A, s) gives the histogram; D.DISTRIB(A, s) puts the interval
// starts and counts into D and gives the interval width.
void Distrib(CmdValue& result, int32_t row, CmdValue* args, int32_t)
{
    CmdValue* own = row < 0 ? args + 1 : args;
    if (row >= 0)
        args[2].CheckOmitted();
    const Arry* a = CmdArgArray(own[0]);
    CmdCheck1D(a);
    std::unique_ptr<Arry> values = CmdDoubleCopy(*a);
    const auto* v = reinterpret_cast<const double*>(values->Data());
    const uint32_t n = values->GetDimSize(0);
    Intervals iv;
    std::vector<double> positions(n);
    if (own[1].IsArrayKind()) {
        iv.table = CmdArgArray(own[1]);
        Arry f;
        f.InitSelect(4, *iv.table, *values);
        iv.count = iv.table->GetDimSize(0);
        for (uint32_t i = 0; i < n; ++i)
            positions[i] = std::isnan(v[i]) ? v[i] : f.GetDouble1D(i);
        if (iv.count > 1)
            iv.width = iv.table->GetDouble1D(1) - iv.table->GetDouble1D(0);
    } else {
        iv = EqualIntervals(std::vector<double>(v, v + n), CmdArgNumber(own[1]));
        for (uint32_t i = 0; i < n; ++i)
            positions[i] = iv.width == 0 ? (std::isnan(v[i]) ? v[i] : 0.0) : (v[i] - iv.start) / iv.width;
    }
    auto counts = std::make_unique<Arry>();
    counts->Init1D(ArryElemType::Double, iv.count);
    counts->FillZero();
    auto* c = reinterpret_cast<double*>(counts->Data());
    const double last = static_cast<double>(iv.count) - 1;
    for (double p : positions) {
        if (std::isnan(p))
            continue;
        c[static_cast<uint32_t>(std::clamp(std::floor(p), 0.0, last))] += 1;
    }
    if (row >= 0) {
        args[0].ReleaseTemp();
        CmdSetTempResult(result, std::move(counts));
        return;
    }
    const int32_t set = CmdArgDataSet(args[0], false);
    Arry starts;
    if (iv.table) {
        starts.InitCopy(*iv.table, ArryElemType::Double, 0);
    } else {
        starts.Init1D(ArryElemType::Double, iv.count);
        auto* x = reinterpret_cast<double*>(starts.Data());
        for (uint32_t i = 0; i < iv.count; ++i)
            x[i] = iv.start + static_cast<double>(i) * iv.width;
    }
    Arry* xColumn = CmdDataSetColumn(set, 0);
    Arry* yColumn = CmdDataSetColumn(set, 1);
    CmdFailIf(!xColumn || !yColumn, "2D-Datensatz erwartet!");
    CmdSession::RetireStorage(*xColumn);
    CmdSession::RetireStorage(*yColumn);
    xColumn->Swap(starts);
    yColumn->Swap(*counts);
    CmdNotifyArgChanged(set);
    CmdReleaseTemps(own, 2);
    result.SetNumber(iv.width);
}

constexpr CmdRowSpec kFilterRows[] = {
    {"MEDIAN", 5, 3, Smooth<true>,
     {"a, n, [t], [m], [x]",
      "a smoothed by a running median over the n - 1 neighbours on each side (with a point: a changed)",
      "PRINT(MEDIAN(VECTOR(1, 1, 9, 1, 1), 3))",
      "1  1  1  1  1  "}},
    {"MEAN", 5, 3, Smooth<false>,
     {"a, n, [k], [m], [x]",
      "a smoothed by a running mean over the n - 1 neighbours on each side (fewer near the ends; with a point: a changed)",
      "PRINT(MEAN(VECTOR(0, 0, 3, 0, 0), 3))",
      "0  1  0.6  1  0  "}},
    {"FILTER", 3, 3, Filter,
     {"a, w, mode",
      "a filtered with the weight matrix w of the same rank: each element's neighbourhood times w, summed (mode 0), multiplied (1), its median (2), minimum (3) or maximum (4)",
      "VAR W; DIM(W, 3); W.FILTERWEIGHTS(0); PRINT(FILTER(VECTOR(0, 3, 0, 6, 0), W, 0))",
      "1  1  3  2  2  "}},
    {"FILTERWEIGHTS", 2, 2, FilterWeights,
     {"w, kind",
      "fills the matrix w with filter weights (kind 0 equal, 1 to 4 other shapes, each summing to 1); answers w",
      "VAR W; DIM(W, 3, 3); W.FILTERWEIGHTS(0); PRINT(W[1, 1] * 9)",
      "1"}},
    {"DISTRIB", 3, 3, Distrib,
     {"a, s, [x]",
      "the histogram of a in intervals of width s (s < 0: -s intervals); as ds.DISTRIB(a, s) into a data set, answering the width",
      "PRINT(DISTRIB(VECTOR(0, 0.5, 1, 1.5, 2), 1))",
      "2  3  "}},
};

}  // namespace

CmdRowList CmdFilterRows()
{
    return kFilterRows;
}
