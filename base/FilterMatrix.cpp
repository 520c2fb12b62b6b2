// Filter weights and the filter-matrix application. The data are copied into
// a padded block (the data in the centre, every border slice repeated
// outwards), so each output element reads one window of that block and the
// result may overwrite the data.
#include "base/FilterMatrix.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "base/Arry.h"
#include "base/Errors.h"

namespace {

// Strides (in elements) of a compact block, last dimension contiguous.
std::vector<uint64_t> Strides(const std::vector<uint32_t>& counts)
{
    // Built from the right, each stride being the product of the counts after it: counts {4, 5, 6}
    // give strides {30, 6, 1}.
    std::vector<uint64_t> s(counts.size(), 1);
    for (int d = static_cast<int>(counts.size()) - 2; d >= 0; --d)
        s[d] = s[d + 1] * counts[d + 1];
    return s;
}

std::vector<uint32_t> CountsOf(const Arry& a)
{
    int32_t c[Arry::kMaxRank];
    const int n = a.GetCounts(c);
    return std::vector<uint32_t>(c, c + n);
}

// Steps the index vector with the first dimension fastest; false at the end.
bool NextIndex(std::vector<uint32_t>& idx, const std::vector<uint32_t>& counts)
{
    // Works as an odometer: a digit that reaches its count goes back to 0 and carries into the
    // next dimension. After the last index every digit is 0 again, so the vector can start another
    // round.
    for (size_t d = 0; d < idx.size(); ++d) {
        if (++idx[d] < counts[d])
            return true;
        idx[d] = 0;
    }
    return false;
}

// NaN sorts last, so the order is strict and weak.
bool Less(double a, double b)
{
    if (std::isnan(a))
        return false;
    return std::isnan(b) || a < b;
}

double TrimmedMedian(std::vector<double>& w, int b)
{
    // Sorts the caller's window in place. That is harmless because ApplyFilterMatrix refills every
    // slot before the next element.
    std::sort(w.begin(), w.end(), Less);
    const int n = static_cast<int>(w.size());
    // A trim width of n or more drops just the lowest and the highest value. For n of 3 or less
    // this leaves b at 1 or below, which means the plain median.
    if (b >= n)
        b = n - 2;
    if (b <= 1)
        return n % 2 ? w[n / 2] : 0.5 * (w[n / 2 - 1] + w[n / 2]);
    // The b central values must sit symmetrically: b takes n's parity.
    if ((b - n) % 2 != 0)
        b = b < n / 4 ? b + 1 : b - 1;
    // With n = 9 and b = 4 the parities differ and b becomes 3, so w[3] to w[5] are averaged, with
    // three values left out on either side.
    double sum = 0.0;
    for (int i = (n - b) / 2; i < (n - b) / 2 + b; ++i)
        sum += w[i];
    return sum / b;
}

double Reduce(std::vector<double>& w, int mode, int trim)
{
    switch (mode) {
    case 1: {
        double p = 1.0;
        for (double v : w)
            p *= v;
        return p;
    }
    case 2: return TrimmedMedian(w, trim);
    case 3:
    case 4: {
        // NaN marks "nothing found yet": the first number replaces it whatever its size, and a
        // window holding only NaN returns NaN.
        double r = NAN;
        for (double v : w) {
            if (!std::isnan(v) && (std::isnan(r) || (mode == 3 ? v < r : v > r)))
                r = v;
        }
        return r;
    }
    default: {
        double s = 0.0;
        for (double v : w)
            s += v;
        return s;
    }
    }
}

}  // namespace

void MakeFilterWeights(Arry& filter, int kind)
{
    if (filter.ElemType() != ArryElemType::Double)
        throw ArryError(ArryErrorCode::BadType, &filter, static_cast<int32_t>(filter.ElemType()));
    Arry w;
    w.InitCopy(filter, ArryElemType::Double, ArryCopyMode::ShapeOnly);
    const std::vector<uint32_t> counts = CountsOf(filter);
    const uint64_t total = w.GetElemCount();
    double* v = reinterpret_cast<double*>(w.Data());
    // Elements in storage order: the last index runs fastest.
    std::vector<uint32_t> p(counts.size(), 0);
    double sum = 0.0;
    for (uint64_t e = 0; e < total; ++e) {
        double value = 1.0;
        // Kind 0 keeps the value 1, which the division by the sum turns into equal weights.
        if (kind != 0) {
            double r2 = 0.0;
            for (size_t d = 0; d < counts.size(); ++d) {
                double t;
                if (kind == 1)
                    t = (p[d] + 1.0) / (counts[d] + 1.0) - 0.5;
                else
                    t = counts[d] > 1 ? static_cast<double>(p[d]) / (counts[d] - 1.0) - 0.5 : 0.0;
                // For a count of 3, kind 1 gives t = -0.25, 0, 0.25 and so stays inside the edge,
                // while the other kinds give -0.5, 0, 0.5 and reach it.
                r2 += t * t;
            }
            const double r = std::sqrt(r2);
            // In several dimensions r can exceed 0.5 towards the corners; the max keeps the cone
            // from going negative there.
            value = kind == 1 ? std::max(0.5 - r, 0.0) : kind == 2 ? std::exp(-8.0 * r2) : kind == 3 ? r : r2;
        }
        v[e] = value;
        sum += value;
        // Carries from the last dimension, the opposite of NextIndex, so that p stays in step with
        // the storage position e.
        for (int d = static_cast<int>(counts.size()) - 1; d >= 0; --d) {
            if (++p[d] < counts[d])
                break;
            p[d] = 0;
        }
    }
    for (uint64_t e = 0; e < total; ++e)
        v[e] = sum != 0.0 ? v[e] / sum : 1.0 / static_cast<double>(total);
    filter.CopyValues(w);
}

void ApplyFilterMatrix(const Arry& data, const Arry& filter, Arry& result, int mode, int trim)
{
    if (data.Rank() != filter.Rank())
        throw MathError("Daten- und Filterarray müssen dieselbe Dimensionalität haben!");
    const std::vector<uint32_t> dc = CountsOf(data);
    const std::vector<uint32_t> fc = CountsOf(filter);
    const size_t rank = dc.size();
    std::vector<uint32_t> pc(rank), half(rank);
    for (size_t d = 0; d < rank; ++d) {
        // All checks come before any write to result, which therefore keeps its contents when one
        // throws.
        if (fc[d] > dc[d])
            throw MathError("Die Filtermatrix ist breiter als das Datenfeld!");
        if (static_cast<uint64_t>(dc[d]) + fc[d] < 2)
            throw MathError("Dimensionsgröße 0 ist nicht erlaubt!");
        // Leaves exactly one window position per data element: 5 values and a filter of 3 give 7
        // padded positions, and 7 - 3 + 1 = 5.
        pc[d] = dc[d] + fc[d] - 1;
        // Rounds down, so an even width reaches further forward: width 4 gives half = 1, a window
        // from one element before to two after.
        half[d] = (fc[d] - 1) / 2;
    }
    Arry src, weights;
    src.InitCopy(data, ArryElemType::Double, 0);
    weights.InitCopy(filter, ArryElemType::Double, 0);
    const double* s = reinterpret_cast<const double*>(src.Data());
    const double* f = reinterpret_cast<const double*>(weights.Data());
    const uint64_t fn = weights.GetElemCount();
    // Matters to the median only, where weights of exactly 1 let the values enter the window
    // without a multiplication.
    bool allOnes = true;
    for (uint64_t i = 0; i < fn; ++i)
        allOnes = allOnes && f[i] == 1.0;

    // The padded block: each padded position reads the clamped data position,
    // which replicates every border slice and gives the corners their corner.
    const std::vector<uint64_t> ds = Strides(dc), ps = Strides(pc), fs = Strides(fc);
    uint64_t pn = 1;
    for (uint32_t c : pc)
        pn *= c;
    std::vector<double> padded(pn);
    std::vector<uint32_t> idx(rank, 0);
    for (uint64_t e = 0; e < pn; ++e) {
        uint64_t from = 0, to = 0;
        for (size_t d = 0; d < rank; ++d) {
            // The subtraction must be signed, since positions in the leading border are negative.
            // With 5 values and half = 1, padded positions 0 to 6 read data 0, 0, 1, 2, 3, 4, 4.
            const int64_t x = std::clamp<int64_t>(static_cast<int64_t>(idx[d]) - half[d], 0, dc[d] - 1);
            from += static_cast<uint64_t>(x) * ds[d];
            to += idx[d] * ps[d];
        }
        padded[to] = s[from];
        NextIndex(idx, pc);
    }

    // Results are collected apart from result, which is touched only after the last window has
    // been read.
    Arry out;
    out.InitCopy(data, ArryElemType::Double, ArryCopyMode::ShapeOnly);
    double* o = reinterpret_cast<double*>(out.Data());
    std::vector<double> window(fn);
    std::vector<uint32_t> at(rank, 0), k(rank, 0);
    // The checks above guarantee at least one element in every dimension, so the body may run
    // before the first step.
    do {
        uint64_t base = 0, target = 0;
        for (size_t d = 0; d < rank; ++d) {
            // The data index serves unshifted as the window's start, because the padding already
            // moved the data by half. Element 0 with a filter of 3 reads padded 0 to 2, that is
            // data 0, 0, 1.
            base += at[d] * ps[d];
            target += at[d] * ds[d];
        }
        std::fill(k.begin(), k.end(), 0u);
        for (uint64_t j = 0; j < fn; ++j) {
            uint64_t off = base;
            for (size_t d = 0; d < rank; ++d)
                off += k[d] * ps[d];
            // Storage order of the filter: its last index runs fastest.
            uint64_t fi = 0;
            for (size_t d = 0; d < rank; ++d)
                fi += k[d] * fs[d];
            const double v = padded[off];
            // Weights are applied before the reduction, so median, minimum and maximum compare
            // weighted values, not raw ones.
            window[fi] = (mode == 2 && allOnes) ? v : v * f[fi];
            NextIndex(k, fc);
        }
        o[target] = Reduce(window, mode, trim);
    } while (NextIndex(at, dc));

    int32_t c[Arry::kMaxRank];
    // A result that already has the right type, shape and rank keeps its storage and receives the
    // values; any other takes over the new array whole.
    if (result.ElemType() != ArryElemType::Double || result.CompareShape(data) != 0 ||
        result.GetCounts(c) != static_cast<int>(rank)) {
        result.Swap(out);
        return;
    }
    result.CopyValues(out);
}
