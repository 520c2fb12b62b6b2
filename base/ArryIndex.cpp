// Fractional indices in a monotonic table and gathering along the innermost
// dimension: picking, dropping and interpolating at positions, and picking or
// dropping whole slices. Results are built in a temporary and taken over at
// the end, so a destination may be one of the operands.
#include "base/Arry.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "base/ArryBroadcastIter.h"
#include "base/ArryEngineRules.h"
#include "base/Errors.h"
#include "base/NanInf.h"

namespace {

using namespace arry_rules;
using E = ArryElemType;

// The visible elements of a array in traversal order, as doubles.
std::vector<double> ReadDoubles(const Arry& a)
{
    // Runs are walked by byte step, so views with gaps or strides come out as one dense list.
    // Gather and FractionalIndex rely on this order to match values with positions by a plain
    // counter.
    std::vector<double> out;
    out.reserve(static_cast<size_t>(a.GetElemCount()));
    ArryBroadcastIter w;
    w.Init(a);
    while (w.Next()) {
        for (uint32_t i = 0; i < w.RunCount(); ++i)
            out.push_back(ArryElem::ToDouble(w.Run() + static_cast<int64_t>(i) * w.RunStep(), a.ElemType()));
    }
    return out;
}

bool IsFloatType(E t) { return t == E::Float || t == E::Double || t == E::LDouble; }

// Fractional position of q between t0 and t1 (0 when they are equal).
inline double Fraction(double t0, double t1, double q)
{
    // The result is not limited to 0 .. 1: with t0 = 10, t1 = 20 and q = 25 it is 1.5, which
    // callers use to extrapolate. The test for equal entries avoids a division by zero.
    return t1 == t0 ? 0.0 : (q - t0) / (t1 - t0);
}

// The table and one value, both in the comparison type: the table is
// brought to the values' type when that has the larger code, else each value
// to the table's type. Values are kept as doubles after that conversion.
double ToCompareType(double v, E compare)
{
    // The trip through the comparison type applies its rounding. An Int value 16777217 compared as
    // Float becomes 16777216, just as a Float table would hold it.
    double out = 0;
    uint8_t tmp[16];
    ArryElem::Convert(&v, E::Double, tmp, compare);
    out = ArryElem::ToDouble(tmp, compare);
    return out;
}

// The fractional index of q in the table t (comparison values; NaN marks a
// gap), per the trimmed and possibly mirrored valid range [first, last].
double FractionalPosition(const std::vector<double>& t, int64_t first, int64_t last, bool desc, double q)
{
    // Needs first < last, with valid entries at both ends. For a descending table, at() reads it
    // mirrored so that the search below sees ascending values, and back() turns the index round
    // again. For {30, 20, 10} and q = 25 the mirrored position is 1.5, and back() gives 2 - 1.5 =
    // 0.5.
    const int64_t n = static_cast<int64_t>(t.size());
    auto at = [&](int64_t i) { return desc ? t[static_cast<size_t>(first + last - i)] : t[static_cast<size_t>(i)]; };
    auto back = [&](double r) { return desc ? static_cast<double>(first + last) - r : r; };
    // Below the range the line through the first two entries is continued if nothing was trimmed:
    // {10, 20} with q = 5 gives -0.5. Otherwise the index is held at the end of the valid range.
    if (q < at(first)) {
        if (first == 0)
            return back(Fraction(at(0), at(1), q));
        return back(static_cast<double>(first));
    }
    // A q equal to the last entry also lands here and gets last - 1 + 1 = last. Larger values
    // continue the line through the last two entries, or stay at the end if entries were trimmed.
    if (!(q < at(last))) {
        if (last == n - 1)
            return back(static_cast<double>(last - 1) + Fraction(at(last - 1), at(last), q));
        return back(static_cast<double>(last));
    }
    // Bisection that keeps at(lo) <= q < at(hi), both of them valid entries. Since an equal value
    // moves lo up, q = 2 in {1, 2, 2, 3} ends at index 2, the last of the equal entries.
    int64_t lo = first, hi = last;
    while (hi > lo + 1) {
        int64_t mid = (lo + hi) / 2;
        if (IsNan(at(mid))) {
            // The nearest valid element below, else above, stands in.
            int64_t k = mid - 1;
            while (k > lo && IsNan(at(k)))
                --k;
            if (k <= lo) {
                k = mid + 1;
                while (k < hi && IsNan(at(k)))
                    ++k;
                // Only gaps lie between lo and hi, so there is no neighbour to interpolate with
                // and the lower index is returned whole.
                if (k >= hi)
                    return back(static_cast<double>(lo));
            }
            mid = k;
        }
        if (q < at(mid))
            hi = mid;
        else
            lo = mid;
    }
    // Here hi is lo + 1, so both entries are valid and q lies between them.
    return back(static_cast<double>(lo) + Fraction(at(lo), at(lo + 1), q));
}

// Stores v into the element at p of type t; a missing value takes the
// type's own marker.
void StoreResult(uint8_t* p, E t, double v, bool missing)
{
    // The integer types get their lowest value, Float gets negative infinity and Complex a NaN
    // real part. Double and LDouble take the default branch, which replaces v by NaN and leaves
    // the storing to Convert.
    if (missing) {
        switch (t) {
        case E::Char: *reinterpret_cast<int8_t*>(p) = -128; return;
        case E::Int:
        case E::Long: *reinterpret_cast<int32_t*>(p) = INT32_MIN; return;
        case E::Float: {
            const float f = FloatNegInf();
            std::memcpy(p, &f, sizeof f);
            return;
        }
        case E::Complex: {
            const ArryCplx z = {NanValue(), 0.0};
            std::memcpy(p, &z, sizeof z);
            return;
        }
        default: v = NanValue(); break;
        }
    }
    ArryElem::Convert(&v, E::Double, p, t);
}

}  // namespace

// Writes, for each element of values, its fractional position in table. A new result gets the
// shape of values and the element type this array has on entry; if this array is values itself,
// its elements are overwritten in their own type.
void Arry::FractionalIndex(const Arry& table, const Arry& values)
{
    if (table.rank_ != 1)
        throw ArryError(ArryErrorCode::Only1D, &table, table.rank_);
    if (table.elemType_ == E::Complex || values.elemType_ == E::Complex)
        throw ArryError(ArryErrorCode::BadType, 6);
    if (!ArryIsValidType(table.elemType_) || !ArryIsValidType(values.elemType_))
        throw ArryError(ArryErrorCode::BadType, static_cast<int32_t>(table.elemType_));
    // The larger type code wins: an Int table with Double values is compared as Double.
    const E compare = static_cast<int>(table.elemType_) < static_cast<int>(values.elemType_) ? values.elemType_
                                                                                              : table.elemType_;
    std::vector<double> t = ReadDoubles(table);
    for (double& v : t)
        v = ToCompareType(v, compare);
    const std::vector<double> q = ReadDoubles(values);
    const bool valuesFloat = IsFloatType(values.elemType_);

    // Trims gaps at both ends, so that the search starts and stops at valid entries. An empty
    // table gives last = -1 and one with only gaps gives first > last; both count as degenerate
    // below.
    int64_t first = 0, last = static_cast<int64_t>(t.size()) - 1;
    while (first <= last && IsNan(t[static_cast<size_t>(first)]))
        ++first;
    while (last >= first && IsNan(t[static_cast<size_t>(last)]))
        --last;
    // With fewer than two entries left there is no interval to measure in. The loop below is then
    // skipped and each result stays 0, for NaN values too.
    const bool degenerate = last - first < 1;
    // The direction is read from the two ends alone; the entries between them are taken to follow
    // it.
    const bool desc = !degenerate && t[static_cast<size_t>(last)] < t[static_cast<size_t>(first)];

    std::vector<double> r(q.size());
    std::vector<uint8_t> missing(q.size(), 0);
    for (size_t i = 0; i < q.size() && !degenerate; ++i) {
        // Only floating values can be missing. They are flagged here and not searched, as a NaN
        // would fail the comparisons of the bisection.
        if (valuesFloat && IsNan(q[i]))
            missing[i] = 1;
        else
            r[i] = degenerate ? 0.0 : FractionalPosition(t, first, last, desc, ToCompareType(q[i], compare));
    }

    Arry result;
    // The shared view lets the results go straight into the elements of values. Its numbers were
    // read into q beforehand, so overwriting them loses nothing.
    if (this == &values) {
        result.Assign(values, ArryCopyMode::Share);
    } else {
        int32_t counts[kMaxRank];
        const int rank = values.GetCounts(counts);
        result.InitN(elemType_, rank, counts);
    }
    // The result has the same counts as values, so its traversal order matches the order of q and
    // k pairs them up.
    size_t k = 0;
    ArryBroadcastIter w;
    w.Init(result);
    while (w.Next()) {
        for (uint32_t i = 0; i < w.RunCount(); ++i, ++k)
            StoreResult(w.Run() + static_cast<int64_t>(i) * w.RunStep(), result.elemType_, r[k], missing[k] != 0);
    }
    // In the shared case the values are already in place and no exchange is needed.
    if (this != &values)
        Swap(result);
}

namespace {

// One source row (innermost run) and one destination row.
struct RowPair {
    // A Run holds the address, the element count and the byte step. The source step follows the
    // view, while the destination rows are dense.
    Run src;
    Run dst;
};

// Linear interpolation of row s at position x (modes 2 and 3); L is the
// last index of the row.
template <E A>
ArryElemT<A> Interpolate(const Run& s, double x, bool extrapolate)
{
    using T = ArryElemT<A>;
    // Extrapolation needs two elements. In a row of one, last - 1 would be -1, so the position is
    // clamped instead.
    const int64_t last = static_cast<int64_t>(s.n) - 1;
    if (last == 0)
        extrapolate = false;
    // i is the left neighbour and u the weight of the right one. The left one weighs 1 - u, also
    // when u lies outside 0 .. 1.
    int64_t i;
    double u;
    if (x < 0) {
        // For the row {10, 20} and x = -0.5, extrapolation gives -0.5 * 20 + 1.5 * 10 = 5, and
        // clamping gives 10.
        i = 0;
        u = extrapolate ? x : 0.0;
    } else if (x >= static_cast<double>(last)) {
        // Extrapolation steps back one element to have a right neighbour: with last = 2 and x = 3,
        // i is 1 and u is 2, which gives 2 * s2 - s1. Without it, the last element is returned as
        // it is.
        i = extrapolate ? last - 1 : last;
        u = extrapolate ? x - static_cast<double>(last - 1) : 0.0;
    } else if (x >= 0) {
        i = static_cast<int64_t>(std::floor(x));
        u = x - static_cast<double>(i);
    } else {
        // NaN fails the three comparisons above and must not reach the cast to an integer. As the
        // weight, it carries over into a floating result.
        i = 0;  // a NaN position
        u = x;
    }
    const T& s0 = At<T>(s, static_cast<uint32_t>(i));
    const bool hasNext = i < last;
    // Both products are converted to the integer type before they are added. Halfway between 3 and
    // 5 these are 1.5 and 2.5, so the sum need not be 4.
    if constexpr (kArryIsInteger<A>) {
        T v = IntFromDouble<T>((1 - u) * static_cast<double>(s0));
        if (hasNext)
            v = WrapAdd(v, IntFromDouble<T>(u * static_cast<double>(At<T>(s, static_cast<uint32_t>(i + 1)))));
        return v;
    } else {
        auto finite = [](const T& v) {
            if constexpr (A == E::Complex) return std::isfinite(v.re) && std::isfinite(v.im);
            else return std::isfinite(static_cast<double>(v));
        };
        // A neighbour that is infinite or NaN is not blended in; the other one is returned whole.
        // If both are, the right one is returned. A Complex element counts as finite only if both
        // its parts are.
        if (!finite(s0))
            return hasNext ? At<T>(s, static_cast<uint32_t>(i + 1)) : s0;
        if (!hasNext)
            return s0;
        const T& s1 = At<T>(s, static_cast<uint32_t>(i + 1));
        if (!finite(s1))
            return s0;
        if constexpr (A == E::Complex)
            return T{u * s1.re + (1 - u) * s0.re, u * s1.im + (1 - u) * s0.im};
        else
            return static_cast<T>(u * static_cast<double>(s1) + (1 - u) * static_cast<double>(s0));
    }
}

template <E A>
void GatherRow(const RowPair& r, const double* pos, const int32_t* idx, uint32_t nIdx, int mode)
{
    using T = ArryElemT<A>;
    // Positions are used from mode 2 up and integer indices below that, so Gather passes a null
    // pointer for the other. The picked indices are not checked here and must already lie inside
    // the source row.
    if (mode >= 2) {
        for (uint32_t k = 0; k < r.dst.n; ++k)
            At<T>(r.dst, k) = Interpolate<A>(r.src, pos[k], mode == 3);
    } else if (mode == 0) {
        for (uint32_t k = 0; k < r.dst.n; ++k)
            std::memcpy(&At<T>(r.dst, k), &At<T>(r.src, static_cast<uint32_t>(idx[k])), sizeof(T));
    } else {
        // The source row in order, each listed (ascending) index skipped.
        uint32_t out = 0, j = 0;
        // j only moves forward, which is why the indices must ascend. Repeats are skipped
        // together, so more elements can remain than the row has room for, and out < r.dst.n stops
        // the copying: five elements with {1, 1, 3} leave room for two, elements 0 and 2.
        for (uint32_t i = 0; i < r.src.n && out < r.dst.n; ++i) {
            if (j < nIdx && static_cast<uint32_t>(idx[j]) == i) {
                while (j < nIdx && static_cast<uint32_t>(idx[j]) == i)
                    ++j;
                continue;
            }
            std::memcpy(&At<T>(r.dst, out++), &At<T>(r.src, i), sizeof(T));
        }
    }
}

using GatherFn = void (*)(const RowPair&, const double*, const int32_t*, uint32_t, int);

// Indexed by the element type code, so the entries must stay in the order of those codes.
constexpr GatherFn kGather[kArryElemTypeCount] = {
    &GatherRow<E::Char>,   &GatherRow<E::Int>,     &GatherRow<E::Long>,    &GatherRow<E::Float>,
    &GatherRow<E::Double>, &GatherRow<E::LDouble>, &GatherRow<E::Complex>,
};

// Byte offset of the source row with the outer visible indices idx.
int64_t RowOffset(const Arry& a, const uint32_t* idx, int outer)
{
    // Fixed dimensions add their own offset and use up no index. A visible one adds (start + i *
    // step) * byteStride: start 2, step 3, stride 8 and i = 1 give 40 bytes. The innermost
    // dimension gets index 0, so the offset points at the start of the row.
    int64_t off = 0;
    int active = 0;
    for (int r = 0; r < a.RecordCount(); ++r) {
        const ArryDim& d = a.Records()[r];
        if (d.IsFixed()) {
            off += d.FixedOffset();
        } else {
            const uint32_t i = active < outer ? idx[active] : 0;
            off += (static_cast<int64_t>(d.start) + static_cast<int64_t>(i) * d.step) * d.byteStride;
            ++active;
        }
    }
    return off;
}

}  // namespace

// Gathers row by row along the innermost dimension: mode 0 picks the listed elements, 1 drops
// them, 2 interpolates with clamped ends and 3 with extrapolated ends.
void Arry::Gather(const Arry& source, const Arry& indices, int mode)
{
    const int rank = source.rank_;
    if (indices.rank_ != rank)
        throw ArryError(ArryErrorCode::SizeMismatch, &indices, indices.rank_);
    const int outer = rank > 0 ? rank - 1 : 0;
    // Row k of indices works on row k of source. Fewer index rows are allowed, so 3 x 4 indices on
    // a 5 x 10 source use its first three rows.
    for (int d = 0; d < outer; ++d) {
        if (indices.GetDimSize(d) > source.GetDimSize(d))
            throw ArryError(ArryErrorCode::BadIndex, &indices, d);
    }
    const uint32_t srcCount = rank > 0 ? source.GetDimSize(rank - 1) : 0;
    const uint32_t idxCount = rank > 0 ? indices.GetDimSize(rank - 1) : 0;
    // The result takes the shape of indices. When dropping, its innermost count is what remains of
    // the source row: 10 elements less 4 indices leave 6.
    int32_t counts[kMaxRank];
    indices.GetCounts(counts);
    if (mode == 1 && rank > 0)
        counts[rank - 1] = static_cast<int32_t>(srcCount) - static_cast<int32_t>(idxCount);
    Arry result;
    result.InitN(source.elemType_, rank, counts);
    // The zeros are the final result when the mode or the type is invalid or the source row is
    // empty, because the block below is then skipped.
    std::memset(result.data_, 0, static_cast<size_t>(result.GetElemCount()) * result.ElemSize());
    const bool valid = ArryIsValidType(source.elemType_) && mode >= 0 && mode <= 3;
    if (valid && srcCount > 0) {
        // Positions: rounded and clamped indices (modes 0, 1) or doubles.
        Arry clamped;
        std::vector<double> positions;
        if (mode <= 1) {
            ArryScalar limit;
            // The largest index allowed. The srcCount > 0 test above keeps it from becoming -1.
            limit.i = static_cast<int32_t>(srcCount - 1);
            clamped.InitScalarOp(E::Int, limit, indices, ArryExprOp::ClampIndex);
        } else {
            // These need no clamping, as Interpolate deals with positions beyond either end
            // itself.
            positions = ReadDoubles(indices);
        }
        const int32_t* idx = mode <= 1 ? reinterpret_cast<const int32_t*>(clamped.data_) : nullptr;
        const double* pos = mode >= 2 ? positions.data() : nullptr;
        const uint32_t dstCount = result.GetDimSize(rank - 1);
        const size_t size = result.ElemSize();
        const GatherFn fn = kGather[static_cast<int>(source.elemType_)];
        const ArryDim& inner = source.GetDimRecord(rank - 1);
        // Bytes from one visible element of the source row to the next, so stepped views are read
        // correctly.
        const int64_t srcStep = static_cast<int64_t>(inner.step) * inner.byteStride;
        uint32_t at[kMaxRank] = {};
        const uint64_t rows = idxCount ? indices.GetElemCount() / idxCount : 0;
        for (uint64_t row = 0; row < rows; ++row) {
            // The source row is found through its dimension records, since source may be a view.
            // The result is dense, so its rows simply follow one another.
            const RowPair pair{Run{source.data_ + RowOffset(source, at, outer), srcCount, srcStep},
                               Run{result.data_ + row * dstCount * size, dstCount, static_cast<int64_t>(size)}};
            fn(pair, pos ? pos + row * idxCount : nullptr, idx ? idx + row * idxCount : nullptr, idxCount, mode);
            // Advances the outer indices like an odometer, the last one fastest: for 2 x 3 rows
            // (0,0), (0,1), (0,2), (1,0) and so on. This is the order in which the index and
            // result rows are stored.
            for (int d = outer - 1; d >= 0; --d) {
                if (++at[d] < indices.GetDimSize(d))
                    break;
                at[d] = 0;
            }
        }
    }
    // Exchanged only after the last read, which lets SelectInPlace pass this array as the source.
    Swap(result);
}

// Picks or drops whole slices of dimension dim. At least two dimensions are needed, because
// copySlice fixes one and copies the rest.
void Arry::GatherSlices(const Arry& source, const Arry& indices, int dim, bool drop)
{
    if (source.rank_ < 2 || dim < 0 || dim >= source.rank_)
        throw ArryError(ArryErrorCode::SizeMismatch, &source, 2);
    if (indices.rank_ != 1)
        throw ArryError(ArryErrorCode::SizeMismatch, &indices, 1);
    const uint32_t count = source.GetDimSize(dim);
    const std::vector<double> list = ReadDoubles(indices);
    std::vector<uint32_t> picks;
    std::vector<uint8_t> dropped(count, 0);
    for (double v : list) {
        // Unlike Gather, this rejects an index out of range instead of clamping it. The negated
        // test catches NaN as well. Fractions are cut off, so 2.9 means slice 2.
        if (!(v >= 0 && v < static_cast<double>(count)))
            throw ArryError(ArryErrorCode::BadIndex, &indices, ArryDoubleToInt(v));
        picks.push_back(static_cast<uint32_t>(v));
        // Flags make the order of the list irrelevant when dropping.
        dropped[static_cast<uint32_t>(v)] = 1;
    }
    int32_t counts[kMaxRank];
    source.GetCounts(counts);
    // Each list entry counts, repeats included: dropping {1, 1} from 5 slices leaves a count of 3.
    counts[dim] = drop ? static_cast<int32_t>(count) - static_cast<int32_t>(list.size())
                       : static_cast<int32_t>(list.size());
    Arry result;
    result.InitN(source.elemType_, source.rank_, counts);
    std::memset(result.data_, 0, static_cast<size_t>(result.GetElemCount()) * result.ElemSize());
    // Slices move through views: one index of dim fixed on each side.
    auto copySlice = [&](uint32_t from, uint32_t to) {
        // With one index of dim fixed on both sides, the two views have the same remaining shape,
        // and CopyValues writes through dst into result.
        Arry src, dst;
        src.Assign(source, ArryCopyMode::Share);
        src.FixIndex(from, dim);
        dst.Assign(result, ArryCopyMode::Share);
        dst.FixIndex(to, dim);
        dst.CopyValues(src);
    };
    const uint32_t target = static_cast<uint32_t>(counts[dim]);
    if (!drop) {
        // Slices follow the order of the list and may repeat, so {2, 0, 2} is a valid choice.
        for (uint32_t k = 0; k < target; ++k)
            copySlice(picks[k], k);
    } else {
        uint32_t out = 0;
        // The bound on out matters when the list has repeats: with 5 slices and {1, 1}, four are
        // unflagged but only 0, 2 and 3 fit.
        for (uint32_t i = 0; i < count && out < target; ++i) {
            if (!dropped[i])
                copySlice(i, out++);
        }
    }
    Swap(result);
}

void Arry::InitSelect(int mode, const Arry& source, const Arry& indices)
{
    // Mode 4 looks up indices in source as the table instead of gathering from it. The local array
    // gives the result type Double and keeps FractionalIndex out of its in-place case, even if
    // this array is indices.
    if (mode == 4) {
        Arry result;
        result.elemType_ = E::Double;
        result.FractionalIndex(source, indices);
        Swap(result);
        return;
    }
    Select(source, indices, mode);
}

void Arry::Select(const Arry& source, const Arry& indices, int mode)
{
    Gather(source, indices, mode);
}

// Source and destination are the same array here, which works because Gather builds its result
// apart and exchanges it at the end.
void Arry::SelectInPlace(const Arry& indices, int mode)
{
    Gather(*this, indices, mode);
}

// As in SelectInPlace, the old slices stay readable until GatherSlices exchanges the finished
// result.
void Arry::SelectSlicesInPlace(const Arry& indices, int dim, bool drop)
{
    GatherSlices(*this, indices, dim, drop);
}
