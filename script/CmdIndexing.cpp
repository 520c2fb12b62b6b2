// The index operator on arrays and multi-strings, the column names X<n>,
// Y<n>, Z<n> of data sets, and the views of arrays and data sets: SUB, ISSUB,
// UNSUB, SLICE (XSECT) and UNSLICE (UNSECT).
#include <climits>
#include <cstring>
#include <memory>
#include <string>

#include "base/Arry.h"
#include "base/Errors.h"
#include "script/CmdArgs.h"
#include "script/CmdBuiltins.h"
#include "script/CmdNode.h"
#include "script/CmdNumeric.h"
#include "script/CmdHostRequests.h"
#include "script/CmdWindowPorts.h"
#include "script/FitPort.h"

namespace {

// Marks an index left out in the list that CmdIndexOp walks. Read as int32 it is positive, so the
// step that adds the dimension size to negative indices leaves it alone, and the view loop skips
// it.
constexpr uint32_t kWhole = INT32_MAX;

// Entry n of a multi-string (entries separated by NUL bytes); false when the
// string has no such entry.
bool StringEntry(const CmdValue& cell, int32_t n, std::string& out)
{
    std::string text = CmdArgString(cell);
    // Only these two kinds are split at NUL bytes. Any other string counts as one entry, so index
    // 0 or -1 gives its whole text.
    const bool chained = cell.Kind() == CmdValueKind::OwnedString || cell.Kind() == CmdValueKind::StringVar;
    int32_t entries = 1;
    if (chained) {
        for (char c : text)
            entries += c == '\0';
    }
    // Negative numbers count from the end: with the three entries "a", "b", "c", -1 becomes 2 and
    // gives "c", while -4 becomes -1 and is refused below.
    if (n < 0)
        n += entries;
    if (n < 0 || n >= entries)
        return false;
    // Skips n separators. The range check above guarantees that each find succeeds, so start never
    // comes from npos; an unsplit string gets here only with n = 0 and skips the loop.
    size_t start = 0;
    for (int32_t i = 0; i < n; ++i)
        start = text.find('\0', start) + 1;
    const size_t end = chained ? text.find('\0', start) : std::string::npos;
    out = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    return true;
}

void IndexString(CmdValue& result, CmdValue* args, int32_t count)
{
    uint32_t list[10];
    const int64_t n = CmdCountElements(args + 1, count - 1);
    // The list is filled only when exactly one index was given; otherwise omitted is 1.
    const int32_t omitted = n == 1 ? CmdDimensionList(args + 1, count - 1, list, 10, 0) : 1;
    std::string entry;
    // The order of the tests matters: list[0] is read only after the first two have shown that it
    // was filled.
    if (n != 1 || omitted != 0 || !StringEntry(args[0], static_cast<int32_t>(list[0]), entry))
        CmdThrow("Ungültiger String-Array Index!");
    result.SetStringCopy(entry);
}

}  // namespace

// A[i, j, ...]: an element reference, a number, or a view with the given
// dimensions fixed.
void CmdIndexOp(CmdValue& result, int32_t, CmdValue* args, int32_t count)
{
    CmdFailTooFew(count < 2);
    if (args[0].IsStringKind()) {
        IndexString(result, args, count);
        return;
    }
    Arry* array = CmdArgArray(args[0]);
    const int64_t n = CmdCountElements(args + 1, count - 1);
    const int rank = array->Rank();
    // This has to come before the list is filled: it limits the number of entries to the array's
    // rank. A negative count has no usable value to report, so INT32_MAX stands in for it in the
    // error.
    if (n < 0 || n > rank)
        throw ArryError(ArryErrorCode::BadDimension, array, static_cast<int32_t>(n < 0 ? INT32_MAX : n));
    uint32_t list[Arry::kMaxRank];
    const int32_t omitted = CmdDimensionList(args + 1, count - 1, list, Arry::kMaxRank, 0);
    for (int d = 0; d < n; ++d) {
        const int32_t i = static_cast<int32_t>(list[d]);
        // Unsigned wrap-around does the sum: -1 in a dimension of size 5 is 0xFFFFFFFF + 5 = 4,
        // the last element.
        if (i < 0)
            list[d] = static_cast<uint32_t>(i) + array->GetDimSize(d);
    }
    const bool isStatic = args[0].IsStaticArray(false);
    // Too few indices or an omitted one leave some dimensions open, so the answer is an array. A
    // static array gets a second Arry over the shared elements, because fixing indices on the
    // original would change the script's own variable. Otherwise the result takes over the
    // argument and is fixed in place.
    if (omitted > 0 || n < rank) {
        Arry* target = array;
        if (isStatic) {
            auto view = std::make_unique<Arry>();
            view->Assign(*array, ArryCopyMode::Share);
            target = view.get();
            CmdSetTempResult(result, std::move(view));
        } else {
            result.Assign(args[0]);
        }
        // Runs from the last dimension down, so that fixing one cannot shift the numbers of those
        // still to come. For a 3-D A[2, , 4], dimension 2 is fixed at 4, dimension 1 is skipped
        // and dimension 0 is fixed at 2. Dimensions from n upwards stay whole.
        for (int d = static_cast<int>(n); d-- > 0;) {
            if (list[d] != kWhole)
                target->FixIndex(list[d], d);
        }
        return;
    }
    if (isStatic && (array->ElemType() == ArryElemType::Double || array->ElemType() == ArryElemType::LDouble)) {
        int32_t index[Arry::kMaxRank];
        for (int d = 0; d < rank; ++d)
            index[d] = static_cast<int32_t>(list[d]);
        result.SetElementRef(args[0], index);
        return;
    }
    // A temporary's element, or an element that a double cannot refer to: the value.
    const uint8_t* element = array->ElemAddress(list, rank - 1);
    // The number must be read before ReleaseTemp, since element points into the storage of the
    // argument.
    const double x = ArryElem::ToDouble(element, array->ElemType());
    args[0].ReleaseTemp();
    result.SetNumber(x);
}

// X<n>, Y<n>, Z<n>: the result arrives as the column reference itself.
void CmdColumnReference(CmdValue& result, int32_t, CmdValue*, int32_t)
{
    // Column names count data sets from 1 and the set index counts from 0, so X1 belongs to set 0.
    const int32_t set = static_cast<int32_t>(static_cast<uint32_t>(result.ColumnNumber()) - 1u);
    Arry* column = CmdDataSetColumn(set, result.ColumnAxis());
    result.SetArray(CmdValueKind::ArrayRef, column);
}

namespace {

// Object notation (A.SUB(...)) arrives with a negative row; it means that x itself is changed and
// not a view of it.
bool IsObjectCall(int32_t row)
{
    return row < 0;
}

// The array x works on: itself in object notation, else a new view.
Arry* ViewTarget(CmdValue& result, int32_t row, CmdValue& x)
{
    Arry* array = CmdArgArray(x);
    if (IsObjectCall(row)) {
        result.Assign(x);
        return array;
    }
    // The raw pointer is taken before the move; from then on the result owns the view and the
    // caller only narrows it.
    auto view = std::make_unique<Arry>();
    view->Assign(*array, ArryCopyMode::Share);
    Arry* target = view.get();
    CmdSetTempResult(result, std::move(view));
    return target;
}

// Narrows the columns of a set together so that they keep matching. In a matrix set, dimension 0
// of Z belongs to X and dimension 1 to Y: dim = 1 narrows Z in its second dimension and Y in its
// only one, and X stays as it is. In a curve set X and Y get the same range. A set with neither
// shape bit is left unchanged.
void RangeOnDataSet(int32_t set, const uint32_t range[3], int32_t dim, bool relative)
{
    const int32_t shape = CmdDataSetShape(set);
    auto apply = [&](int axis, int d) {
        Arry* a = CmdDataSetColumn(set, axis);
        if (!a || a->RecordCount() == 0)
            return;
        if (relative)
            a->NarrowDimArgs(range[0], range[1], range[2], d);
        else
            a->SetDimRangeArgs(range[0], range[1], range[2], d);
        CmdNotifyArrayChanged(a);
    };
    if (shape & CMD_SET_MATRIX) {
        CmdFailIf(dim < 0 || dim > 1, "Ungültige Dimensionsangabe!");
        apply(2, dim);
        apply(dim, 0);
    } else if (shape & CMD_SET_CURVE) {
        CmdFailIf(dim != 0, "Ungültige Dimensionsangabe!");
        apply(0, 0);
        apply(1, 0);
    }
}

// SUB(x, start, count, step, dimension, relative).
void Sub(CmdValue& result, int32_t row, CmdValue* args, int32_t count)
{
    CmdFailTooFew(count < 1);
    CmdValue& x = args[0];
    // A lone second argument can be a start number or a source of ranges. A.SUB(B) copies the
    // ranges of B if both are arrays or both are data sets; in any other pairing the argument is
    // read as the start.
    bool copyForm = count >= 2 && args[1].Kind() != CmdValueKind::Omitted;
    for (int32_t i = 2; i < count; ++i)
        copyForm = copyForm && args[i].Kind() == CmdValueKind::Omitted;
    uint32_t range[3] = {0, 0xFFFFFFFFu, 1};
    int32_t dim = 0, relative = 0;
    // The copy form takes the ranges of another array or data set.
    const bool sameClass = (x.IsArrayKind() && args[1].IsArrayKind()) ||
                           (x.Kind() == CmdValueKind::DataSet && args[1].Kind() == CmdValueKind::DataSet);
    if (!copyForm || !sameClass) {
        copyForm = false;
        int32_t start = 0, n = -1, step = 1;
        if (count > 1) CmdArgOptInt(args[1], &start);
        if (count > 2) CmdArgOptInt(args[2], &n);
        if (count > 3) CmdArgOptInt(args[3], &step);
        if (count > 4) CmdArgOptInt(args[4], &dim);
        if (count > 5) CmdArgOptInt(args[5], &relative);
        CmdFailIf(step < 1, "Ungültige Schrittweite!");
        // A negative start becomes 0, and a count of -1 becomes 0xFFFFFFFF, the same "up to the
        // end" as the default. SUB(VECTOR(0, 1, 2, 3, 4, 5), 1, -1, 2) gives {1, 0xFFFFFFFF, 2}
        // and so shows 1, 3, 5.
        range[0] = static_cast<uint32_t>(start < 0 ? 0 : start);
        range[1] = static_cast<uint32_t>(n);
        range[2] = static_cast<uint32_t>(step);
    }
    if (x.IsArrayKind()) {
        if (copyForm) {
            const Arry* other = CmdArgArray(args[1]);
            Arry* target = ViewTarget(result, row, x);
            for (int d = 0; d < target->Rank(); ++d) {
                // The source needs at least as many dimensions as the target; further ones are
                // ignored.
                CmdCheckDimIndex(d, other->Rank());
                uint32_t s, c, st, e;
                other->GetDimInfo(d, &s, &c, &st, &e);
                target->SetDimRangeArgs(s, c, st, d);
            }
        } else {
            // Checked before ViewTarget, so a wrong dimension fails before a result is set up.
            CmdCheckDimIndex(dim, CmdArgArray(x)->Rank());
            Arry* target = ViewTarget(result, row, x);
            if (relative)
                target->NarrowDimArgs(range[0], range[1], range[2], dim);
            else
                target->SetDimRangeArgs(range[0], range[1], range[2], dim);
        }
        // Only object notation has altered x itself; a new view leaves nothing to announce.
        if (IsObjectCall(row))
            CmdNotifyChanged(x, true);
        return;
    }
    if (x.Kind() == CmdValueKind::DataSet) {
        // A data set has no separate view to return: its columns are narrowed in place, which only
        // object notation expresses.
        CmdFailIf(!IsObjectCall(row), "Hier ist nur OO-Notation möglich!");
        const int32_t set = CmdArgDataSet(x, false);
        if (copyForm) {
            const int32_t other = CmdArgDataSet(args[1], false);
            for (int axis = 0; axis < 3; ++axis) {
                Arry* a = CmdDataSetColumn(set, axis);
                const Arry* b = CmdDataSetColumn(other, axis);
                // An axis that is missing or empty on either side keeps its present range.
                if (!a || a->RecordCount() == 0 || !b || b->RecordCount() == 0)
                    continue;
                for (int d = 0; d < a->Rank(); ++d) {
                    CmdCheckDimIndex(d, b->Rank());
                    uint32_t s, c, st, e;
                    b->GetDimInfo(d, &s, &c, &st, &e);
                    a->SetDimRangeArgs(s, c, st, d);
                }
                CmdNotifyArrayChanged(a);
            }
        } else {
            RangeOnDataSet(set, range, dim, relative != 0);
        }
        result.Assign(x);
        return;
    }
    // Whatever is neither array nor data set must have a fit port. The copy form cannot get here,
    // so the range holds the numeric arguments, and the cast turns 0xFFFFFFFF back into -1.
    FitSubRange section;
    section.start = static_cast<int32_t>(range[0]);
    section.count = static_cast<int32_t>(range[1]);
    section.step = static_cast<int32_t>(range[2]);
    section.relative = relative != 0;
    FitPortAnswer(CmdFitPortOf(x), 0, [&](FitPort& fit) { return fit.Sub(section, dim); });
    result.Assign(x);
}

// ISSUB (reset = false) and UNSUB (reset = true) of x in one dimension or all (-1).
template <bool Reset>
void SubState(CmdValue& result, int32_t, CmdValue* args, int32_t count)
{
    CmdFailTooFew(count < 1);
    CmdValue& x = args[0];
    int32_t dim = -1;
    if (count > 1)
        CmdArgOptInt(args[1], &dim);
    bool narrowed = false;
    // Shared by both forms: UNSUB resets the chosen dimensions and reports the change, ISSUB only
    // collects whether one of them is narrowed.
    auto visit = [&](Arry* a, int32_t d) {
        if (!a || a->RecordCount() == 0)
            return;
        if (d != -1)
            CmdCheckDimIndex(d, a->Rank());
        for (int k = 0; k < a->Rank(); ++k) {
            if (d != -1 && k != d)
                continue;
            if (Reset)
                a->ResetDim(k);
            else
                narrowed = narrowed || a->IsDimNarrowed(k);
        }
        if (Reset)
            CmdNotifyArrayChanged(a);
    };
    if (x.IsArrayKind()) {
        Arry* a = CmdArgArray(x);
        // Needed besides the check in visit, which returns early for an empty array and would let
        // a wrong dimension pass.
        if (dim != -1)
            CmdCheckDimIndex(dim, a->Rank());
        visit(a, dim);
    } else if (x.Kind() == CmdValueKind::DataSet) {
        const int32_t set = CmdArgDataSet(x, false);
        const int32_t shape = CmdDataSetShape(set);
        if (shape & CMD_SET_MATRIX) {
            if (dim != -1)
                CmdCheckDimIndex(dim, 2);
            visit(CmdDataSetColumn(set, 2), dim);
            // ISSUB judges a matrix set by Z alone, but UNSUB must also restore the axes: X for
            // dimension 0, Y for dimension 1, both for -1. The axes are visited with -1 because
            // the matrix dimension is not a dimension of theirs; 1 would be out of range for the
            // one-dimensional Y.
            if (Reset) {
                if (dim != 1)
                    visit(CmdDataSetColumn(set, 0), -1);
                if (dim != 0)
                    visit(CmdDataSetColumn(set, 1), -1);
            }
        } else if (shape & CMD_SET_CURVE) {
            if (dim != -1)
                CmdCheckDimIndex(dim, 1);
            // Y alone decides the answer of ISSUB here; UNSUB resets X as well, so that the points
            // stay paired.
            visit(CmdDataSetColumn(set, 1), -1);
            if (Reset)
                visit(CmdDataSetColumn(set, 0), -1);
        }
    } else {
        narrowed = FitPortAnswer(CmdFitPortOf(x), 0, [&](FitPort& fit) { return fit.Unsub(Reset, dim); }) != 0;
    }
    if (Reset)
        result.Assign(x);
    else
        result.SetFlag(narrowed);
}

// UNSUB and ISSUB are two instances of one template, so a change to SubState affects both rows. In
// the ISSUB sample, A.SUB(1, 2) narrows four elements to the two from index 1, hence the answer 1.
constexpr CmdRowSpec kIndexingRows[] = {
    {"SUB", 6, 3, Sub,
     {"a, start, [count], [step], [dimension], [relative]",
      "a view of a part of a: count elements (-1 up to the end) from start in steps of step along the dimension (with a point: a itself narrowed)",
      "PRINT(SUB(VECTOR(0, 1, 2, 3, 4, 5), 1, -1, 2))",
      "1  3  5  "}},
    {"UNSUB", 2, 2, SubState<true>,
     {"a, [dimension]",
      "shows a whole again (all dimensions, or the one given); answers a",
      "VAR A; A = VECTOR(1, 2, 3, 4); A.SUB(1, 2); A.UNSUB(); PRINT(A)",
      "1  2  3  4  "}},
    {"ISSUB", 2, 2, SubState<false>,
     {"a, [dimension]",
      "1 when a shows only a part of a dimension, else 0",
      "VAR A; A = VECTOR(1, 2, 3, 4); A.SUB(1, 2); PRINT(A.ISSUB())",
      "1"}},
};

}  // namespace

CmdRowList CmdIndexingRows()
{
    return kIndexingRows;
}
