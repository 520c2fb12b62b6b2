// Cuts through arrays and matrix data sets (SLICE, XSECT, UNSLICE, UNSECT),
// the rank and shape queries DIMS and SHAPE, and EXCHANGE of two arrays.
#include <memory>
#include <string>

#include "base/Arry.h"
#include "script/CmdArgs.h"
#include "script/CmdBuiltins.h"
#include "script/CmdNumeric.h"

namespace {

// Handlers behind the rows of kSliceRows, which cut arrays and matrix data sets, undo the cut,
// report rank and sizes, and exchange two arrays. A negative row number is the call with a point:
// Slice then narrows the array itself, and otherwise it answers a view that shares the array's
// storage. For a data set the cut is followed by column swaps, which Unslice runs in the opposite
// order, so both must change together. SwapColumns exchanges the contents, not the column objects:
// a column pointer fetched earlier sees the other column's data afterwards. It does nothing when
// either column is missing.
void SwapColumns(int32_t set, int a, int b)
{
    Arry* x = CmdDataSetColumn(set, a);
    Arry* y = CmdDataSetColumn(set, b);
    if (x && y) {
        x->Swap(*y);
        CmdNotifyArrayChanged(x);
        CmdNotifyArrayChanged(y);
    }
}

// SLICE(x, dimension, index): the dimension fixed at the index.
void Slice(CmdValue& result, int32_t row, CmdValue* args, int32_t count)
{
    CmdFailTooFew(count < 3);
    CmdValue& x = args[0];
    int32_t dim = 0;
    CmdArgOptInt(args[1], &dim);
    const int32_t index = CmdArgInt(args[2]);
    if (x.Kind() == CmdValueKind::DataSet) {
        // A data set has no view form: the cut rearranges the set's own columns, so only the call
        // with a point is accepted.
        CmdFailIf(row >= 0, "Hier ist nur OO-Notation möglich!");
        const int32_t set = CmdArgDataSet(x, false);
        if (CmdDataSetShape(set) & CMD_SET_MATRIX) {
            CmdCheckDimIndex(dim, 2);
            // Z is cut while it still is column 2, before the swaps move it to Y. For dimension 0
            // the columns X, Y, Z end up holding the old Y, Z, X; for dimension 1 they hold the
            // old X, Z, Y.
            CmdDataSetColumn(set, 2)->FixIndex(static_cast<uint32_t>(index), dim);
            // Y becomes the cut, X the axis it runs along, Z the axis cut.
            if (dim == 0)
                SwapColumns(set, 0, 1);
            SwapColumns(set, 2, 1);
        }
        // A data set without a matrix shape gets here untouched and is answered as it is.
        result.Assign(x);
        return;
    }
    Arry* array = CmdArgArray(x);
    CmdCheckDimIndex(dim, array->Rank());
    Arry* target = array;
    if (row < 0) {
        result.Assign(x);
    } else {
        // The view has dimension records of its own over the shared storage, so fixing an index in
        // it leaves the argument's rank alone.
        auto view = std::make_unique<Arry>();
        view->Assign(*array, ArryCopyMode::Share);
        // The plain pointer is taken before the move, since view is empty once the result owns the
        // array.
        target = view.get();
        CmdSetTempResult(result, std::move(view));
    }
    target->FixIndex(static_cast<uint32_t>(index), dim);
    if (row < 0)
        CmdNotifyChanged(x, true);
}

// UNSLICE(x): every fixed dimension active again; a cut data set becomes the
// matrix set it was cut from.
void Unslice(CmdValue& result, int32_t, CmdValue* args, int32_t count)
{
    CmdFailTooFew(count < 1);
    CmdValue& x = args[0];
    if (x.Kind() == CmdValueKind::DataSet) {
        const int32_t set = CmdArgDataSet(x, false);
        const Arry* y = CmdDataSetColumn(set, 1);
        const Arry* z = CmdDataSetColumn(set, 2);
        // Recognises what Slice leaves behind: a one-dimensional axis in Z and a Y of two records
        // with exactly one of them fixed. Other data sets are answered unchanged.
        if ((CmdDataSetShape(set) & CMD_SET_CURVE) && z && z->RecordCount() > 0 && z->Rank() == 1 &&
            y->RecordCount() == 2 && y->GetFixedDimCount() == 1) {
            // Must be read before the swap, because y points at column 1, which holds the former
            // axis afterwards. Record 0 being fixed means that the cut was made along dimension 0,
            // so X and Y were exchanged too.
            const bool cutDimZero = y->Records()[0].IsFixed();
            SwapColumns(set, 1, 2);
            CmdDataSetColumn(set, 2)->UnfixAll();
            if (cutDimZero)
                SwapColumns(set, 0, 1);
        }
        result.Assign(x);
        return;
    }
    Arry* array = CmdArgArray(x);
    array->UnfixAll();
    CmdNotifyChanged(x, true);
    result.Assign(x);
}

// DIMS(x): the rank of an array, 2 or 3 for a curve or matrix data set.
void Dims(CmdValue& result, int32_t, CmdValue* args, int32_t count)
{
    CmdFailTooFew(count < 1);
    CmdValue& x = args[0];
    if (x.Kind() == CmdValueKind::DataSet) {
        const int32_t shape = CmdDataSetShape(CmdArgDataSet(x, false));
        // The matrix and triple flags are tested before the curve flag, so a shape that carries
        // both kinds counts as 3.
        result.SetNumber(shape < 0                                       ? -1
                         : (shape & (CMD_SET_MATRIX | CMD_SET_TRIPLE)) ? 3
                         : (shape & CMD_SET_CURVE)                     ? 2
                                                                       : 0);
    } else if (x.IsScalarKind()) {
        result.SetNumber(0);
    } else if (x.IsArrayKind()) {
        const Arry* a = x.ArrayPtr();
        // The rank is read into a local before ReleaseTemp, after which a temporary array may no
        // longer be used. An array without records answers -1.
        const double rank = a && a->RecordCount() > 0 ? a->Rank() : -1;
        x.ReleaseTemp();
        result.SetNumber(rank);
    } else {
        // Any kind that is neither data set, scalar nor array answers -2, apart from the -1 of an
        // empty array.
        result.SetNumber(-2);
    }
}

// SHAPE(x): the visible counts of an array, dimension 0 first.
void Shape(CmdValue& result, int32_t, CmdValue* args, int32_t count)
{
    CmdFailTooFew(count < 1);
    CmdValue& x = args[0];
    auto out = std::make_unique<Arry>();
    if (x.IsInitArray()) {
        const Arry& a = *x.ArrayPtr();
        out->Init1D(ArryElemType::Double, static_cast<uint32_t>(a.Rank()));
        for (int d = 0; d < a.Rank(); ++d)
            *reinterpret_cast<double*>(out->Elem1D(static_cast<uint32_t>(d))) = a.GetDimSize(d);
        x.ReleaseTemp();
    } else {
        // Values without dimensions give a vector of one element: 0 for a scalar, the number of
        // list entries for a text, and -1 for the rest, such as an array not yet initialised.
        double value = -1;
        if (x.IsScalarKind()) {
            value = 0;
        } else if (x.Kind() == CmdValueKind::OwnedString || x.Kind() == CmdValueKind::StringVar) {
            const std::string text = CmdArgString(x);
            // Entries are separated by zero bytes, so the count is the separators plus one: two
            // zero bytes give 3, and an empty text gives 1.
            value = 1;
            for (char c : text)
                value += c == '\0';
        } else if (x.IsStringKind()) {
            value = 1;
        }
        out->Init1D(ArryElemType::Double, 1);
        *reinterpret_cast<double*>(out->Elem1D(0)) = value;
    }
    CmdSetTempResult(result, std::move(out));
}

// EXCHANGE(a, b): records and storage of two static arrays exchanged.
void Exchange(CmdValue& result, int32_t, CmdValue* args, int32_t count)
{
    CmdFailTooFew(count < 2);
    Arry* a = CmdArgStaticArray(args[0], false);
    Arry* b = CmdArgStaticArray(args[1], false);
    a->Swap(*b);
    CmdNotifyChanged(args[0], true);
    result.Assign(args[0]);
}

// SLICE and XSECT share one handler, as do UNSLICE and UNSECT. In the examples MATRIX(3, 1, 2, 3,
// 4, 5, 6) has size 3 in dimension 0 and size 2 in dimension 1: fixing dimension 1 at 1 leaves 4 5
// 6, and fixing dimension 0 at 1 leaves 2 5.
constexpr CmdRowSpec kSliceRows[] = {
    {"EXCHANGE", 2, 1, Exchange,
     {"a, b",
      "exchanges the contents of two arrays; answers a",
      "VAR A, B; A = VECTOR(1, 2); B = VECTOR(3); EXCHANGE(A, B); PRINT(A)",
      "3  "}},
    {"SLICE", 3, 3, Slice,
     {"a, dimension, index",
      "a with the dimension fixed at the index, one rank less (with a point: a itself narrowed; on a grid data set a row or column as a curve)",
      "PRINT(SLICE(MATRIX(3, 1, 2, 3, 4, 5, 6), 1, 1))",
      "4  5  6  "}},
    {"XSECT", 3, 3, Slice,
     {"a, dimension, index",
      "as SLICE",
      "PRINT(XSECT(MATRIX(3, 1, 2, 3, 4, 5, 6), 0, 1))",
      "2  5  "}},
    {"UNSLICE", 1, 2, Unslice,
     {"a",
      "shows the fixed dimensions of a again; answers a",
      "VAR A; A = MATRIX(2, 1, 2, 3, 4); A.SLICE(0, 1); A.UNSLICE(); PRINT(DIMS(A))",
      "2"}},
    {"UNSECT", 1, 2, Unslice,
     {"a",
      "as UNSLICE",
      "VAR A; A = MATRIX(2, 1, 2, 3, 4); A.XSECT(0, 1); A.UNSECT(); PRINT(DIMS(A))",
      "2"}},
    {"DIMS", 1, 3, Dims,
     {"a",
      "the number of dimensions of a (-1 for an empty array)",
      "PRINT(DIMS(MATRIX(2, 1, 2, 3, 4)))",
      "2"}},
    {"SHAPE", 1, 3, Shape,
     {"a",
      "the sizes of a's dimensions as a vector",
      "PRINT(SHAPE(MATRIX(3, 1, 2, 3, 4, 5, 6)))",
      "3  2  "}},
};

}  // namespace

CmdRowList CmdSliceRows()
{
    return kSliceRows;
}
