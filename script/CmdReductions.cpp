// Reductions of arrays (ARRMIN, ARRMAX, ARRSUM, ARRMEAN, ARRPROD over all
// elements or all but the kept dimensions), running sums, products and
// extremes along the innermost dimension (CSUM, CPROD, CMIN, CMAX) and the
// element-wise comparison with a tolerance (COMPARE).
#include <cmath>
#include <memory>
#include <vector>

#include "base/Arry.h"
#include "script/CmdArgs.h"
#include "script/CmdBuiltins.h"
#include "script/CmdNumeric.h"

namespace {

// Mean gathers its values exactly as Sum does, through the default branch of Add; the two part
// only in Result.
enum class Reduction { Min, Max, Sum, Mean, Product };

// Start values of the extremes when the first element is NaN.
constexpr double kLargeStart = 1.797693e308;

// The reduction of the values of one slot, fed in storage order.
struct Accumulator {
    // Zero serves as the start of a sum; the other reductions replace it at their first element. A
    // slot that was fed nothing yields 0, or NaN for Mean, which then divides zero by zero.
    double value = 0;
    uint64_t count = 0;

    void Add(Reduction r, double x)
    {
        // The count rises for each element, NaN included, and is both the test for the first
        // element and the divisor of the mean.
        const bool first = count++ == 0;
        switch (r) {
        case Reduction::Min:
            // Comparisons with NaN are false, so a later NaN is skipped by itself and only a
            // leading one needs the start value. NaN, -2, 7 runs 1.797693e308, -2, -2. If all
            // elements are NaN, the start value is the result.
            if (first)
                value = std::isnan(x) ? kLargeStart : x;
            else if (x < value)
                value = x;
            break;
        case Reduction::Max:
            if (first)
                value = std::isnan(x) ? -kLargeStart : x;
            else if (x > value)
                value = x;
            break;
        case Reduction::Product:
            // The factor 1 at the first element replaces the initial zero, which would otherwise
            // make every product zero. A NaN is not skipped here or in the sums; it carries
            // through to the result.
            value = (first ? 1.0 : value) * x;
            break;
        default:
            value += x;
            break;
        }
    }

    double Result(Reduction r) const { return r == Reduction::Mean ? value / static_cast<double>(count) : value; }
};

// The kept dimensions, ascending, checked against the rank.
std::vector<int> KeptDimensions(CmdValue* cells, int32_t n, int rank)
{
    const int64_t count = CmdCountElements(cells, n);
    // At least one dimension must be left to reduce over, so a vector takes no dimension at all
    // and a matrix at most one.
    CmdFailIf(count < 0 || count >= rank, "Zu viele Dimensionsangaben!");
    std::vector<int> kept;
    if (count == 0)
        return kept;
    Arry list;
    list.Init1D(ArryElemType::Double, static_cast<uint32_t>(count));
    CmdGatherElements(cells, n, list);
    std::vector<bool> seen(static_cast<size_t>(rank), false);
    for (uint32_t i = 0; i < static_cast<uint32_t>(count); ++i) {
        const int32_t d = CmdTruncToInt(list.GetDouble1D(i));
        // The range is tested before seen is indexed; a negative or too large number must not
        // reach the vector.
        const bool valid = d >= 0 && d < rank && !seen[static_cast<size_t>(d)];
        CmdFailIf(!valid, "Ungültige oder doppelte Dimensionsangabe!");
        seen[static_cast<size_t>(d)] = true;
    }
    // Collecting from seen sorts the list: arguments 2, 0 give 0, 2. The order in which the caller
    // names the dimensions therefore never changes the layout of the result.
    for (int d = 0; d < rank; ++d) {
        if (seen[static_cast<size_t>(d)])
            kept.push_back(d);
    }
    return kept;
}

// Without kept dimensions the result is a plain number, otherwise an array shaped by the kept
// dimensions in ascending order. Both paths release the argument only after all values have been
// taken in.
template <Reduction R>
void Reduce(CmdValue& result, int32_t, CmdValue* args, int32_t count)
{
    CmdFailTooFew(count < 1);
    const Arry* source = CmdArgArray(args[0]);
    const int rank = source->Rank();
    const std::vector<int> kept = KeptDimensions(args + 1, count - 1, rank);
    // Working on a copy in doubles lets the loops below read one element type, whatever type the
    // source has.
    std::unique_ptr<Arry> values = CmdDoubleCopy(*source);
    const auto* p = reinterpret_cast<const double*>(values->Data());
    const uint64_t n = values->GetElemCount();
    if (kept.empty()) {
        Accumulator a;
        for (uint64_t i = 0; i < n; ++i)
            a.Add(R, p[i]);
        args[0].ReleaseTemp();
        result.SetNumber(a.Result(R));
        return;
    }
    int32_t counts[Arry::kMaxRank];
    values->GetCounts(counts);
    int32_t keptCounts[Arry::kMaxRank];
    uint64_t slots = 1;
    for (size_t k = 0; k < kept.size(); ++k) {
        keptCounts[k] = counts[kept[k]];
        // One slot for each combination of kept indices: counts 2, 3, 4 with dimensions 0 and 2
        // kept give 2 * 4 = 8 slots, each fed by 3 elements.
        slots *= static_cast<uint64_t>(keptCounts[k]);
    }
    // Every element goes to the slot of its kept indices; each slot then sees
    // its elements in storage order, as a walk over its own view would.
    std::vector<Accumulator> acc(slots);
    int32_t index[Arry::kMaxRank] = {};
    for (uint64_t i = 0; i < n; ++i) {
        uint64_t slot = 0;
        // Builds the slot number with the last kept dimension running fastest. With counts 2, 3, 4
        // and dimensions 0 and 2 kept, index (1, 2, 3) goes to slot 1 * 4 + 3 = 7. The output is
        // filled in the same order.
        for (size_t k = 0; k < kept.size(); ++k)
            slot = slot * static_cast<uint64_t>(keptCounts[k]) + static_cast<uint64_t>(index[kept[k]]);
        acc[slot].Add(R, p[i]);
        // Counts up like an odometer, last dimension first, to stay in step with i: with counts 2,
        // 3 the index after (0, 2) is (1, 0). The carry stops at the first dimension that is not
        // full; the d >= 0 test ends it after the last element, when all have wrapped to 0.
        for (int d = rank - 1; d >= 0 && ++index[d] == counts[d]; --d)
            index[d] = 0;
    }
    auto out = std::make_unique<Arry>();
    out->InitN(ArryElemType::Double, static_cast<int>(kept.size()), keptCounts);
    auto* q = reinterpret_cast<double*>(out->Data());
    for (uint64_t s = 0; s < slots; ++s)
        q[s] = acc[s].Result(R);
    args[0].ReleaseTemp();
    CmdSetTempResult(result, std::move(out));
}

// A negative row marks the call on an object, whose array is then replaced by the result;
// otherwise the result is a new temporary.
template <ArryRunOp Code>
void Running(CmdValue& result, int32_t row, CmdValue* args, int32_t count)
{
    CmdCheckArgCount(count - 1);
    Arry* source = CmdArgArrayOf(args[0], row < 0);
    // The running values go into a separate array, so the source is still whole if RunningOp
    // throws, and it is replaced or released only once the result is complete.
    auto out = std::make_unique<Arry>();
    out->RunningOp(*source, Code);
    if (row < 0) {
        CmdReplaceObjectArray(result, args[0], *out);
        return;
    }
    args[0].ReleaseTemp();
    CmdSetTempResult(result, std::move(out));
}

// Where |A| + |B| is zero a relative tolerance still allows a tiny difference.
constexpr double kRelativeFloor = 1.2323723789144e-13;

// Here equal means within the tolerance, not identical. Modes 1 and -1 accept such a pair whatever
// the sign of d, while 2 and -2 reject it: d = -1e-13 with tolerance 1e-12 gives 1 in mode 1 and 0
// in mode -2. An unlisted mode hands back the difference itself.
double CompareResult(int32_t mode, double d, bool equal)
{
    const bool unequal = !equal;
    switch (mode) {
    case 0:
        return equal;
    case 10:
        return unequal;
    case 1:
        return !(d < 0 && unequal);
    case -1:
        return !(d > 0 && unequal);
    case 2:
        return d > 0 && unequal;
    case -2:
        return d < 0 && unequal;
    default:
        return d;
    }
}

void Compare(CmdValue& result, int32_t, CmdValue* args, int32_t count)
{
    CmdFailTooFew(count < 2);
    CmdFailTooMany(count > 4);
    const Arry* a = CmdArgArray(args[0]);
    const Arry* b = CmdArgArray(args[1]);
    int32_t mode = 0;
    double tolerance = 1e-12;
    if (count > 2)
        CmdArgOptInt(args[2], &mode);
    if (count > 3)
        CmdArgOptNumber(args[3], &tolerance);
    auto diff = std::make_unique<Arry>();
    // Holds a - b at first and is then overwritten in place with the comparison results, so it
    // also settles the shape of the result.
    diff->InitBinaryOp(ArryElemType::Double, *a, *b, ArryExprOp::Sub);
    Arry scale;
    // A relative tolerance needs |a| + |b| for each element. The absolute values are formed in
    // copies, which leaves the arguments unchanged, and are combined by the same kind of operation
    // as the difference so that s[i] belongs to d[i].
    if (tolerance < 0) {
        std::unique_ptr<Arry> absA = CmdDoubleCopy(*a);
        std::unique_ptr<Arry> absB = CmdDoubleCopy(*b);
        absA->ApplyMath(ArryMathFn::Abs);
        absB->ApplyMath(ArryMathFn::Abs);
        scale.InitBinaryOp(ArryElemType::Double, *absA, *absB, ArryExprOp::Add);
    }
    auto* d = reinterpret_cast<double*>(diff->Data());
    const double* s = tolerance < 0 ? reinterpret_cast<const double*>(scale.Data()) : nullptr;
    for (uint64_t i = 0; i < diff->GetElemCount(); ++i) {
        // With tolerance -0.01, a = 100 and b = 101 the limit is about 0.01 * 201 = 2.01, so the
        // difference of -1 counts as equal. A tolerance of zero or more is the limit as it stands.
        const double limit = s ? std::fabs(tolerance) * (s[i] + kRelativeFloor) : tolerance;
        d[i] = CompareResult(mode, d[i], std::fabs(d[i]) <= limit);
    }
    // The two arrays are released only now, after the difference and the scale have been computed
    // from them.
    CmdReleaseTemps(args, 2);
    CmdSetTempResult(result, std::move(diff));
}

// Each reduction and running row names its own template instance, so the operation is fixed by the
// table and not looked up at run time. The last two strings of a row are a sample program and the
// output it prints; they must be kept in step with the code.
constexpr CmdRowSpec kReductionRows[] = {
    {"ARRMIN", -2, 1, Reduce<Reduction::Min>,
     {"a, [dimension], ...",
      "the smallest element (NAN skipped); with dimensions, one value for each index of the dimensions kept",
      "PRINT(ARRMIN(VECTOR(4, SQRT(-1), -2, 7)))",
      "-2"}},
    {"ARRMAX", -2, 1, Reduce<Reduction::Max>,
     {"a, [dimension], ...",
      "the largest element (NAN skipped), as ARRMIN",
      "PRINT(ARRMAX(VECTOR(4, -2, 7)))",
      "7"}},
    {"ARRSUM", -2, 1, Reduce<Reduction::Sum>,
     {"a, [dimension], ...",
      "the sum of the elements; with a dimension, the sums along the others",
      "PRINT(ARRSUM(MATRIX(3, 1, 2, 3, 4, 5, 6), 0))",
      "5  7  9  "}},
    {"ARRMEAN", -2, 1, Reduce<Reduction::Mean>,
     {"a, [dimension], ...",
      "the mean of the elements, as ARRSUM",
      "PRINT(ARRMEAN(VECTOR(1, 2, 6)))",
      "3"}},
    {"ARRPROD", -2, 1, Reduce<Reduction::Product>,
     {"a, [dimension], ...",
      "the product of the elements, as ARRSUM",
      "PRINT(ARRPROD(VECTOR(2, 3, 4)))",
      "24"}},
    {"CSUM", 1, 3, Running<ArryRunOp::CumSum>,
     {"a",
      "the running sums along the innermost dimension (with a point: a changed)",
      "PRINT(CSUM(VECTOR(1, 2, 3)))",
      "1  3  6  "}},
    {"CPROD", 1, 3, Running<ArryRunOp::CumProd>,
     {"a",
      "the running products, as CSUM",
      "PRINT(CPROD(VECTOR(1, 2, 3, 4)))",
      "1  2  6  24  "}},
    {"CMIN", 1, 3, Running<ArryRunOp::CumMin>,
     {"a",
      "the running minima, as CSUM",
      "PRINT(CMIN(VECTOR(5, 3, 4, 1)))",
      "5  3  3  1  "}},
    {"CMAX", 1, 3, Running<ArryRunOp::CumMax>,
     {"a",
      "the running maxima, as CSUM",
      "PRINT(CMAX(VECTOR(1, 3, 2, 5)))",
      "1  3  3  5  "}},
    {"COMPARE", 4, 1, Compare,
     {"a, b, [mode], [tolerance]",
      "an array of 1 where a and b compare (mode 0 equal, 10 unequal, 1 a >= b, -1 a <= b, 2 a > b, -2 a < b; within the tolerance, default 1e-12, negative relative), else 0",
      "PRINT(COMPARE(VECTOR(1, 2, 3), VECTOR(1, 2.5, 3)))",
      "1  0  1  "}},
};

}  // namespace

// The table has static storage duration, so a list referring to it stays valid after the return.
CmdRowList CmdReductionRows()
{
    return kReductionRows;
}
