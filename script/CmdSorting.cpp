// Sorting and reversing: SORTED and SORTIDX (a sorted copy or the sorting
// permutation of a vector), SORT and SORTREV (in place, carrying companion
// vectors and matrices along), SORTBYINDEX (a given permutation) and REV.
// Every sort rests on the engine's sort order and gathering by indices.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>

#include "base/Arry.h"
#include "base/DataSetSort.h"
#include "script/CmdArgs.h"
#include "script/CmdBuiltins.h"
#include "script/CmdNumeric.h"

namespace {

const char kBadRankText[] = "Ungeeignet dimensioniertes Array!";

void CheckRank(const Arry* a, int rank)
{
    CmdFailIf(a->Rank() != rank, kBadRankText);
}

// SORTED(A [, ascending]) and SORTIDX(A [, ascending]).
template <bool Gathered>
void Sorted(CmdValue& result, int32_t, CmdValue* args, int32_t)
{
    const Arry* a = CmdArgArray1D(args[0]);
    int32_t ascending = 1;
    CmdArgOptInt(args[1], &ascending);
    std::unique_ptr<Arry> out;
    if (Gathered && a->ElemType() == ArryElemType::Double) {
        // Doubles are sorted directly: the same values as gathering through
        // the sort order, NaN last either way.
        out = CmdDoubleCopy(*a);
        auto* p = reinterpret_cast<double*>(out->Data());
        double* end = p + out->GetElemCount();
        double* numbers = std::partition(p, end, [](double v) { return !std::isnan(v); });
        if (ascending != 0)
            std::sort(p, numbers);
        else
            std::sort(p, numbers, std::greater<double>());
    } else {
        out = std::make_unique<Arry>();
        out->SortOrder(*a, ascending != 0);
        if (Gathered) {
            auto gathered = std::make_unique<Arry>();
            gathered->InitSelect(0, *a, *out);
            out = std::move(gathered);
        }
    }
    args[0].ReleaseTemp();
    CmdSetTempResult(result, std::move(out));
}

// A.SORT(...), A.SORTREV(...): the argument count and the ranks select the
// form. Every companion must fit the key, so that no array is left half
// reordered or cut to the key's length.
template <bool Ascending>
void SortInPlace(CmdValue& result, int32_t, CmdValue* args, int32_t count)
{
    CmdFailTooMany(count > 3);
    Arry* a = CmdArgArray(args[0]);
    CheckRank(a, 1);
    const uint32_t n = a->GetDimSize(0);
    Arry none;
    if (count == 1) {
        SortArray(*a, Ascending);
    } else if (count == 2) {
        Arry* b = CmdArgArray(args[1]);
        CheckRank(b, 1);
        CmdFailIf(b->GetDimSize(0) != n, kBadRankText);
        SortDataSetBy(*a, *b, none, 0, Ascending);
    } else if (args[2].Kind() == CmdValueKind::Omitted || args[2].IsScalarKind()) {
        int32_t d = 0;
        CmdArgOptInt(args[2], &d);
        CmdCheckDimIndex(d, 2);
        Arry* m = CmdArgArray(args[1]);
        CheckRank(m, 2);
        CmdFailIf(m->GetDimSize(d) != n, kBadRankText);
        SortWithMatrix(*a, *m, d, Ascending);
    } else {
        Arry* b = CmdArgArray(args[1]);
        Arry* t = CmdArgArray(args[2]);
        CheckRank(b, 1);
        if (t->Rank() == 1) {
            CmdFailIf(b->GetDimSize(0) != n || t->GetDimSize(0) != n, kBadRankText);
            SortDataSetBy(*a, *b, *t, 0, Ascending);
        } else {
            CheckRank(t, 2);
            CmdFailIf(t->GetDimSize(0) != n || t->GetDimSize(1) != b->GetDimSize(0), kBadRankText);
            SortGridAxes(*a, *b, *t, Ascending);
        }
    }
    for (int32_t i = 0; i < count; ++i) {
        if (args[i].IsArrayKind())
            CmdNotifyChanged(args[i], true);
    }
    result.Assign(args[0]);
}

// A.SORTBYINDEX(I [, d]): every line of A along d gathered at I.
void SortByIndex(CmdValue& result, int32_t, CmdValue* args, int32_t)
{
    Arry* a = CmdArgArray(args[0]);
    CmdFailIf(a->Rank() < 1 || a->Rank() > 2, "Nur 1D- oder 2D  Felder können sortiert werden!");
    const Arry* index = CmdArgArray1D(args[1]);
    int32_t d = 0;
    CmdArgOptInt(args[2], &d);
    CmdCheckDimIndex(d, a->Rank());
    CmdFailIf(a->GetDimSize(d) != index->GetDimSize(0), "Nur passende Indexfelder sind erlaubt!");
    Arry sorted;
    if (a->Rank() == 1) {
        sorted.Select(*a, *index, 0);
    } else {
        // Gathering runs along the innermost dimension: the matrix is turned
        // so that d is innermost, and back.
        Arry view;
        view.Assign(*a, ArryCopyMode::Share);
        if (d == 0)
            view.Transpose();
        Arry rows;
        const int32_t extents[2] = {static_cast<int32_t>(view.GetDimSize(0)),
                                    static_cast<int32_t>(index->GetDimSize(0))};
        rows.InitN(ArryElemType::Double, 2, extents);
        for (int32_t r = 0; r < extents[0]; ++r) {
            Arry line;
            line.Assign(rows, ArryCopyMode::Share);
            line.FixIndex(static_cast<uint32_t>(r), 0);
            line.CopyValues(*index);
        }
        sorted.Select(view, rows, 0);
        if (d == 0) {
            sorted.Transpose();
            Arry compact;
            compact.InitCopy(sorted, sorted.ElemType(), 0);
            sorted.Swap(compact);
        }
    }
    args[1].ReleaseTemp();
    CmdReplaceObjectArray(result, args[0], sorted);
}

// REV(A [, d]) gives a reversed Double copy; A.REV([d]) reverses A itself.
void Reverse(CmdValue& result, int32_t row, CmdValue* args, int32_t)
{
    Arry* a = CmdArgArrayOf(args[0], row < 0);
    int32_t d = 0;
    CmdArgOptInt(args[1], &d);
    CmdCheckDimIndex(d, a->Rank());
    void* dim = reinterpret_cast<void*>(static_cast<intptr_t>(d));
    if (row < 0) {
        a->ScalarOp(ArryOp::Reverse, dim, nullptr);
        CmdNotifyChanged(args[0], true);
        result.Assign(args[0]);
        return;
    }
    std::unique_ptr<Arry> out = CmdDoubleCopy(*a);
    out->ScalarOp(ArryOp::Reverse, dim, nullptr);
    args[0].ReleaseTemp();
    CmdSetTempResult(result, std::move(out));
}

constexpr CmdRowSpec kSortingRows[] = {
    {"SORTED", 2, 1, Sorted<true>,
     {"a, [ascending]",
      "a new vector of a's elements sorted (ascending unless the second argument is 0)",
      "PRINT(SORTED(VECTOR(3, 1, 2)))",
      "1  2  3  "}},
    {"SORT", -2, 2, SortInPlace<true>,
     {"a, [b], [c]",
      "sorts a in place, ascending, with b and c reordered alike; answers a",
      "VAR A, B; A = VECTOR(3, 1, 2); B = VECTOR(30, 10, 20); A.SORT(B); PRINT(B)",
      "10  20  30  "}},
    {"SORTREV", -2, 2, SortInPlace<false>,
     {"a, [b], [c]",
      "as SORT, descending",
      "VAR A; A = VECTOR(3, 1, 2); PRINT(A.SORTREV())",
      "3  2  1  "}},
    {"SORTBYINDEX", 3, 2, SortByIndex,
     {"a, indices, [dimension]",
      "reorders a in place by the indices; answers a",
      "VAR A; A = VECTOR(10, 20, 30); PRINT(A.SORTBYINDEX(VECTOR(2, 0, 1)))",
      "30  10  20  "}},
    {"SORTIDX", 2, 1, Sorted<false>,
     {"a, [ascending]",
      "the indices that sort a",
      "PRINT(SORTIDX(VECTOR(30, 10, 20)))",
      "1  2  0  "}},
    {"REV", 2, 3, Reverse,
     {"a, [dimension]",
      "a in reverse order along the dimension (with a point: a changed)",
      "PRINT(REV(VECTOR(1, 2, 3)))",
      "3  2  1  "}},
};

}  // namespace

CmdRowList CmdSortingRows()
{
    return kSortingRows;
}
