// Built-ins that search and edit arrays by classes of element values
// (selector 0 to 13: NaN, not NaN, infinite, ... less than the maximum):
// INDICES, TRUEIDX, VALIDIDX, HAS, CUT and REPLACE, on arrays, data sets and
// numbers held by variables.
#include <memory>

#include "base/Arry.h"
#include "script/CmdArgs.h"
#include "script/CmdBuiltins.h"
#include "script/CmdNumeric.h"
#include "script/CmdSession.h"
#include "script/CmdStrings.h"

namespace {

// Classifies array elements with the mask operations of Arry and uses the answer to list, test,
// remove or overwrite them. A selector from 0 to 13 is turned into an operation code, and plain
// numbers are wrapped in a one-element array so that they follow the same rules. Storage that is
// dropped whole is retired through the session, and changes to an array are followed by a
// notification. The built-ins are published through the row list at the end.
constexpr int32_t kClassNonZero = 7;
constexpr int32_t kClassFinite = 5;

int32_t Selector(CmdValue& cell)
{
    const int32_t selector = CmdArgInt(cell);
    CmdFailIf(selector < 0 || selector > 13, "Ungültiger Wertebereich!");
    return selector;
}

// The class operations follow one another from ClassMask, so selector 7 gives ClassMask + 7. The
// selector must already lie in 0 to 13, or the sum leaves the range of class codes.
int32_t MaskCode(int32_t selector)
{
    return static_cast<int32_t>(ArryUnaryOp::ClassMask) + selector;
}

bool Given(const CmdValue* args, int32_t count, int32_t i)
{
    return i < count && args[i].Kind() != CmdValueKind::Omitted;
}

bool HasStorage(const Arry* array)
{
    return array && array->RecordCount() > 0;
}

// Whether some visible element of the array is of the class.
bool AnyOfClass(const Arry& array, int32_t selector)
{
    Arry mask;
    mask.InitUnaryOp(ArryElemType::Int, array, MaskCode(selector));
    const auto* m = reinterpret_cast<const int32_t*>(mask.Data());
    for (uint64_t i = 0; i < mask.GetElemCount(); ++i) {
        if (m[i])
            return true;
    }
    return false;
}

bool NumberOfClass(double x, int32_t selector)
{
    Arry single;
    single.InitScalar(ArryElemType::Double, 1, &x);
    return AnyOfClass(single, selector);
}

// The index list replaces the target's storage.
void TakeIndices(CmdValue& cell, Arry& target, Arry& indices)
{
    // Retiring first leaves the target without storage, so after the swap the caller's local list
    // has none of the old storage to destroy.
    CmdSession::RetireStorage(target);
    target.Swap(indices);
    CmdNotifyChanged(cell, true);
}

// INDICES and TRUEIDX / VALIDIDX without a source.
void FindOwn(CmdValue& result, int32_t row, CmdValue& a, int32_t selector)
{
    // A negative row means the call was written with a point, as in a.INDICES(7): a itself becomes
    // the index list and the count is the result. Otherwise a is just read and the list comes back
    // as a temporary.
    if (row < 0) {
        Arry* target = CmdArgStaticArrayInit(a);
        CmdArgArray1D(a);
        Arry indices;
        const uint32_t n = indices.FindIndices(MaskCode(selector), *target);
        TakeIndices(a, *target, indices);
        result.SetNumber(n);
        return;
    }
    const Arry* source = CmdArgArray1D(a);
    auto indices = std::make_unique<Arry>();
    indices->FindIndices(MaskCode(selector), *source);
    // The source may be the temporary held by a, so it is released after the search has read it.
    a.ReleaseTemp();
    CmdSetTempResult(result, std::move(indices));
}

void Indices(CmdValue& result, int32_t row, CmdValue* args, int32_t count)
{
    CmdCheckArgCount(count - 2);
    FindOwn(result, row, args[0], Selector(args[1]));
}

template <int32_t Class>
void IndicesOfClass(CmdValue& result, int32_t row, CmdValue* args, int32_t count)
{
    CmdFailTooFew(count < 1);
    CmdFailTooMany(count > 2);
    if (!Given(args, count, 1)) {
        FindOwn(result, row, args[0], Class);
        return;
    }
    CmdFailIf(row >= 0, "OO-Notation erwartet!");
    CmdValue& a = args[0];
    const bool usable = (a.IsStaticArray(false) && a.ArrayPtr()) || a.IsVariable(true);
    CmdFailIf(!usable, "Indexfelder können nur Arrayvariablen zugewiesen werden!");
    const Arry* source = CmdArgArray1D(args[1]);
    Arry indices;
    // The search fills a local list before the target is fetched, so a variable given as both a
    // and source is still read with its old values.
    const uint32_t n = indices.FindIndices(MaskCode(Class), *source);
    Arry* target = CmdArgStaticArray(a, true);
    TakeIndices(a, *target, indices);
    args[1].ReleaseTemp();
    result.SetNumber(n);
}

void Has(CmdValue& result, int32_t, CmdValue* args, int32_t count)
{
    CmdCheckArgCount(count - 2);
    const int32_t selector = Selector(args[1]);
    CmdValue& x = args[0];
    bool found = false;
    if (x.Kind() == CmdValueKind::DataSet) {
        const int32_t set = CmdArgDataSet(x, false);
        for (int axis = 0; axis < 3 && !found; ++axis) {
            const Arry* column = CmdDataSetColumn(set, axis);
            found = HasStorage(column) && AnyOfClass(*column, selector);
        }
    } else if (x.IsScalarKind()) {
        found = NumberOfClass(CmdArgNumber(x), selector);
    } else if (x.IsArrayKind()) {
        found = HasStorage(x.ArrayPtr()) && AnyOfClass(*x.ArrayPtr(), selector);
    } else {
        CmdFailWrongType(true);
    }
    result.SetFlag(found);
}

// Removes the elements of the class from a one-dimensional array; returns
// the indices removed (empty when none) and empties the array when all go.
bool CutArray(Arry& array, int32_t selector, Arry& indices)
{
    const uint64_t before = array.GetElemCount();
    // With 1, NAN, 2 and selector 0 the list is {1}, n is 1 and two elements stay. When n equals
    // the count from before, nothing would stay, and the storage is retired instead of selected
    // from.
    const uint32_t n = indices.FindIndices(MaskCode(selector), array);
    if (n == 0)
        return false;
    if (n == before)
        CmdSession::RetireStorage(array);
    else
        array.SelectInPlace(indices, 1);
    return true;
}

// The same elements (or slices) go from the set's other arrays.
void CutAlong(Arry& other, const Arry& indices, bool all, int dim)
{
    if (all)
        CmdSession::RetireStorage(other);
    else if (dim < 0)
        other.SelectInPlace(indices, 1);
    else
        other.SelectSlicesInPlace(indices, dim, true);
    CmdNotifyArrayChanged(&other);
}

void CutDataSet(int32_t set, int32_t selector)
{
    const int32_t shape = CmdDataSetShape(set);
    for (int axis = 0; axis < 3; ++axis) {
        Arry* column = CmdDataSetColumn(set, axis);
        if (!HasStorage(column) || column->Rank() != 1)
            continue;
        // Taken before the cut, because the sister columns still have the old length when they are
        // compared with it below.
        const uint32_t length = column->GetDimSize(0);
        Arry indices;
        if (!CutArray(*column, selector, indices))
            continue;
        CmdNotifyArrayChanged(column);
        const bool all = !HasStorage(column);
        if (shape > 0 && (shape & CMD_SET_MATRIX)) {
            // In a matrix set an element of column 0 stands for a slice of Z along dimension 0 and
            // one of column 1 for a slice along dimension 1, so axis doubles as the dimension to
            // cut.
            Arry* z = CmdDataSetColumn(set, 2);
            if (axis < 2 && HasStorage(z))
                CutAlong(*z, indices, all, axis);
        } else if (shape > 0 && (shape & CMD_SET_CURVE)) {
            const int last = (shape & CMD_SET_TRIPLE) ? 3 : 2;
            for (int other = 0; other < last; ++other) {
                Arry* o = CmdDataSetColumn(set, other);
                // One-dimensional columns of the old length belong point by point to the cut one.
                // With X = 1, NAN, 3 and Y = 10, 20, 30, selector 0 leaves X = 1, 3 and Y = 10,
                // 30; the later pass over Y sees the shortened column.
                if (other != axis && HasStorage(o) && o->Rank() == 1 && o->GetDimSize(0) == length)
                    CutAlong(*o, indices, all, -1);
            }
        }
    }
}

void Cut(CmdValue& result, int32_t, CmdValue* args, int32_t count)
{
    CmdCheckArgCount(count - 2);
    const int32_t selector = Selector(args[1]);
    CmdValue& x = args[0];
    if (x.Kind() == CmdValueKind::DataSet) {
        CutDataSet(CmdArgDataSet(x, false), selector);
    } else if (x.IsArrayKind()) {
        Arry* array = CmdArgArray1D(x);
        Arry indices;
        if (CutArray(*array, selector, indices))
            CmdNotifyChanged(x, true);
    } else {
        CmdFailWrongType(true);
    }
    result.Assign(x);
}

// With a value the elements of the class take it, else each run of them
// takes the mean of its neighbours.
void ReplaceIn(Arry& array, int32_t selector, const double* value)
{
    if (!value) {
        array.ValueClassOp(kArryFillGapsBase + selector, nullptr);
        return;
    }
    alignas(double) uint8_t operand[16] = {};
    // The operation gets the value as one element of the array's own type, hence the conversion
    // into a raw buffer.
    ArryElem::Convert(value, ArryElemType::Double, operand, array.ElemType());
    array.ValueClassOp(kArryReplaceBase + selector, operand);
}

void Replace(CmdValue& result, int32_t row, CmdValue* args, int32_t count)
{
    CmdFailTooFew(count < 2);
    CmdValue& x = args[0];
    // Strings share the name REPLACE but not the selector, so they branch off before one is read.
    if (x.IsStringKind()) {
        CmdReplaceInString(result, args, count, row < 0);
        return;
    }
    // The fourth and fifth arguments have no use for arrays, data sets and numbers and must be
    // left out there.
    for (int32_t i = 3; i < count; ++i)
        args[i].CheckOmitted();
    const int32_t selector = Selector(args[1]);
    double value = 0;
    const double* valuePtr = nullptr;
    if (Given(args, count, 2)) {
        value = CmdArgNumber(args[2]);
        valuePtr = &value;
    }
    if (x.Kind() == CmdValueKind::DataSet) {
        const int32_t set = CmdArgDataSet(x, false);
        for (int axis = 0; axis < 3; ++axis) {
            Arry* column = CmdDataSetColumn(set, axis);
            // A column without a match is neither touched nor reported as changed.
            if (HasStorage(column) && AnyOfClass(*column, selector)) {
                ReplaceIn(*column, selector, valuePtr);
                CmdNotifyArrayChanged(column);
            }
        }
    } else if (x.IsArrayKind()) {
        Arry* array = CmdArgArray(x);
        ReplaceIn(*array, selector, valuePtr);
        CmdNotifyChanged(x, true);
    } else if (x.Kind() == CmdValueKind::NumberRef || x.Kind() == CmdValueKind::ElementRef) {
        double* target = CmdArgNumberAddress(x);
        if (target && NumberOfClass(*target, selector)) {
            // A single number has no neighbours to fill from, so a match without a value fails. A
            // number outside the class passes without one: 3 with selector 0 stays 3.
            CmdFailTooFew(!valuePtr);
            *target = value;
            if (x.Kind() == CmdValueKind::ElementRef)
                CmdNotifyChanged(x, false);
        }
    } else {
        CmdFailWrongType(true);
    }
    result.Assign(x);
}

// In the REPLACE example both gaps lie between 1 and 4 and take the mean, (1 + 4) / 2 = 2.5,
// rather than 2 and 3. In the VALIDIDX example SQRT(-1) and 1 / 0 are not finite, which leaves
// positions 0 and 2.
constexpr CmdRowSpec kValueClassRows[] = {
    {"TRUEIDX", 2, 3, IndicesOfClass<kClassNonZero>,
     {"a, [source]",
      "the indices of the elements that are not 0 (nor NAN); with a point, a becomes them and the count is answered",
      "PRINT(TRUEIDX(VECTOR(0, 3, 0, 1)))",
      "1  3  "}},
    {"VALIDIDX", 2, 3, IndicesOfClass<kClassFinite>,
     {"a, [source]",
      "the indices of the finite elements, as TRUEIDX",
      "PRINT(VALIDIDX(VECTOR(1, SQRT(-1), 2, 1 / 0)))",
      "0  2  "}},
    {"INDICES", 2, 3, Indices,
     {"a, selector",
      "the indices of the elements of a class (selector 7: not 0 and not NAN, 5 finite, ...), as TRUEIDX",
      "PRINT(INDICES(VECTOR(0, 5, SQRT(-1), -1), 7))",
      "1  3  "}},
    {"REPLACE", 5, 3, Replace,
     {"a, selector, [value], [from], [to]",
      "replaces the elements of a class (selector 0: NAN) by the value, or without one by values interpolated from their neighbours; answers a",
      "PRINT(REPLACE(VECTOR(1, SQRT(-1), SQRT(-1), 4), 0))",
      "1  2.5  2.5  4  "}},
    {"CUT", 2, 2, Cut,
     {"a, selector",
      "removes the elements of a class (selector 0: NAN) from a; answers a",
      "VAR A; A = VECTOR(1, SQRT(-1), 2); A.CUT(0); PRINT(A)",
      "1  2  "}},
    {"HAS", 2, 2, Has,
     {"a, selector",
      "1 when a holds an element of the class (selector 0: NAN), else 0",
      "VAR A; A = VECTOR(1, SQRT(-1), 2); PRINT(A.HAS(0))",
      "1"}},
};

}  // namespace

CmdRowList CmdValueClassRows()
{
    return kValueClassRows;
}
