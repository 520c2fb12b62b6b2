// Built-ins that build and rearrange arrays: VECTOR, MATRIX, CATENATE,
// LAMINATE, ROTATE, TRANS, FILL and INDEX. Plain calls return new Double
// arrays; in object notation the object's array changes in place and is the
// result.
#include <cstdlib>
#include <memory>

#include "base/Arry.h"
#include "base/Errors.h"
#include "script/CmdArgs.h"
#include "script/CmdBuiltins.h"
#include "script/CmdNumeric.h"
#include "script/CmdSession.h"

namespace {

// Builds the outcome of each array built-in in local or heap Arry objects and hands it over at the
// end. A negative row marks object notation; there CATENATE, LAMINATE and TRANS swap a new block
// in through Replace, while ROTATE and INDEX write into the existing one. FILL changes its
// argument in both notations, and VECTOR and MATRIX ignore the row. Temporary arguments are
// released only after their values have been read, and a changed array is reported before it
// becomes the result. The table at the end ties the language's names to these functions.
const char kArrayText[] = "Diese Funktion benötigt ein Array als Parameter!";

// Writes x into every visible element in the array's own element type.
void AssignAll(Arry& array, double x)
{
    // ScalarOp reads its operand as raw bytes in the array's own element type, so x is converted
    // into this buffer first.
    alignas(double) uint8_t operand[16] = {};
    ArryElem::Convert(&x, ArryElemType::Double, operand, array.ElemType());
    array.ScalarOp(ArryOp::Assign, operand, nullptr);
}

// The new array replaces the object's storage; element references into the
// old block stay valid until the run ends.
void Replace(CmdValue& object, Arry* target, Arry& replacement)
{
    // The old block must be retired before the swap. Swapped first, it would move into the
    // caller's local array and go away with it, and the call would retire the new block instead.
    CmdSession::RetireStorage(*target);
    target->Swap(replacement);
    CmdNotifyChanged(object, true);
}

// Object notation: the object with its array replaced; plain: a Double copy.
void Deliver(CmdValue& result, int32_t row, CmdValue* args, Arry& joined)
{
    // In object notation the joined array keeps the element type of the join. Only args[1] is
    // released, since args[0] is the result.
    if (row < 0) {
        Replace(args[0], args[0].ArrayPtr(), joined);
        args[1].ReleaseTemp();
        result.Assign(args[0]);
        return;
    }
    std::unique_ptr<Arry> out = CmdDoubleCopy(joined);
    CmdReleaseTemps(args, 2);
    CmdSetTempResult(result, std::move(out));
}

// False for a number, which has a value without any array. CATENATE and LAMINATE use this on b:
// with nothing to add, a itself is the result.
bool HasNoStorage(const CmdValue& cell)
{
    return cell.IsArrayKind() && (!cell.ArrayPtr() || cell.ArrayPtr()->RecordCount() == 0);
}

void Vector(CmdValue& result, int32_t, CmdValue* args, int32_t count)
{
    // Windows and data sets are refused before counting, so the counting and gathering below meet
    // no handles.
    for (int32_t i = 0; i < count; ++i)
        CmdFailIf(args[i].IsHandleKind(), kArrayText);
    // A negative count is the signal for too many elements. Zero is allowed: the new array then
    // stays without storage.
    const int64_t n = CmdCountElements(args, count);
    CmdFailIf(n < 0, "Zu viele Vektor-Elemente!");
    auto out = std::make_unique<Arry>();
    if (n > 0) {
        out->Init1D(ArryElemType::Double, static_cast<uint32_t>(n));
        CmdGatherElements(args, count, *out);
    }
    CmdReleaseTemps(args, count);
    CmdSetTempResult(result, std::move(out));
}

// MATRIX(c, values ...): the values row by row into ceil(n / c) rows of c,
// then transposed, so element (j, i) holds value i * c + j.
void Matrix(CmdValue& result, int32_t, CmdValue* args, int32_t count)
{
    CmdFailIf(count < 2, "Felder können nicht leer sein!");
    const int32_t columns = CmdArgInt(args[0]);
    // A column count below 1 would divide by zero.
    CmdFailIf(columns < 1, "Ungültige Dimensionsangabe!");
    for (int32_t i = 1; i < count; ++i)
        CmdFailIf(args[i].IsHandleKind(), kArrayText);
    const int64_t n = CmdCountElements(args + 1, count - 1);
    CmdFailIf(n < 0, "Zu viele Matrix-Elemente!");
    CmdFailIf(n == 0, "Felder können nicht leer sein!");
    // Rounds up: 5 values in 2 columns give (5 + 1) / 2 = 3 rows. The 64-bit sum cannot overflow
    // for a large column count.
    const int64_t rows = (n + columns - 1) / columns;
    Arry values;
    values.Init1D(ArryElemType::Double, static_cast<uint32_t>(n));
    CmdGatherElements(args + 1, count - 1, values);
    const int32_t extents[2] = {static_cast<int32_t>(rows), columns};
    auto out = std::make_unique<Arry>();
    out->Init1D(ArryElemType::Double, static_cast<uint32_t>(rows * columns));
    // The values need not fill the last row. With 5 values and 2 columns, 6 elements are zeroed,
    // the range is narrowed to the first 5 for the copy, and the sixth keeps its 0.
    out->FillZero();
    out->NarrowDimArgs(0, static_cast<uint32_t>(n), 1, 0);
    out->CopyValues(values);
    // The narrowed range has to be lifted before the reshape, which needs all rows * columns
    // elements.
    out->ResetDims();
    // Six values with 2 columns are shaped as 3 by 2 and transposed to 2 by 3, so dimension 0
    // counts the columns. Element (1, 2) is then value 2 * 2 + 1 = 5 counted from 0, the sixth one
    // given.
    out->ReshapeN(2, extents);
    out->Transpose();
    CmdReleaseTemps(args, count);
    CmdSetTempResult(result, std::move(out));
}

// A number as an array of the given rank with every extent 1.
void ScalarArray(Arry& out, double x, int rank)
{
    out.InitScalar(ArryElemType::Double, rank, &x);
}

void Catenate(CmdValue& result, int32_t row, CmdValue* args, int32_t count)
{
    CmdCheckArgCount(count - 2);
    CmdValue& a = args[0];
    CmdValue& b = args[1];
    // A number has no array that could grow in place, hence its own failure text. The call to
    // CmdArgStaticArray serves only as a check and lets an array without storage pass.
    if (row < 0) {
        CmdFailIf(a.IsScalarKind(), "OO-Notation mit Skalar nicht möglich!");
        CmdArgStaticArray(a, false);
    } else {
        CmdFailIf(!a.IsScalarKind() && !a.IsArrayKind(), kArrayText);
    }
    // Leaves before any join, so a is passed on as it is, even in a plain call where the result is
    // otherwise a Double copy.
    if (HasNoStorage(b)) {
        result.Assign(a);
        return;
    }
    CmdCheckNumeric(b);
    Arry joined;
    if (a.IsArrayKind() && b.IsArrayKind()) {
        const Arry& x = *a.ArrayPtr();
        const Arry& y = *b.ArrayPtr();
        // With nothing in a, the join is just b, taken over in b's own element type.
        if (x.RecordCount() == 0) {
            joined.InitCopy(y, y.ElemType(), 0);
        } else {
            // CompareShape codes 0 and 3 pass here, whereas Laminate accepts 1 and 2 besides 0.
            // The 0 given to InitJoin appends along the existing first dimension.
            const int fit = x.CompareShape(y);
            CmdFailIf(fit != 0 && fit != 3, "Die Datenfelder können nicht aneinandergehängt werden!");
            joined.InitJoin(x, 0, y);
        }
    } else if (a.IsArrayKind() || b.IsArrayKind()) {
        // Remembers which side the array is on, because the order of the operands is the order of
        // the result: 5 and (1, 2) give 5 1 2, (1, 2) and 5 give 1 2 5.
        const bool arrayFirst = a.IsArrayKind();
        const Arry* array = (arrayFirst ? a : b).ArrayPtr();
        const double x = CmdArgNumber(arrayFirst ? b : a);
        // An array without storage adds nothing, so the number alone becomes a vector of one
        // element.
        if (!array || array->RecordCount() == 0) {
            ScalarArray(joined, x, 1);
        } else {
            // A number can extend only a vector; for a matrix it would not fill a whole slice.
            CmdCheck1D(array);
            Arry single;
            ScalarArray(single, x, 1);
            if (arrayFirst)
                joined.InitJoin(*array, 0, single);
            else
                joined.InitJoin(single, 0, *array);
        }
    } else {
        // Two numbers make a vector of two. The cast below is valid because the array has just
        // been created as Double.
        joined.Init1D(ArryElemType::Double, 2);
        auto* p = reinterpret_cast<double*>(joined.Data());
        p[0] = CmdArgNumber(a);
        p[1] = CmdArgNumber(b);
    }
    Deliver(result, row, args, joined);
}

void Laminate(CmdValue& result, int32_t row, CmdValue* args, int32_t count)
{
    CmdCheckArgCount(count - 2);
    CmdValue& a = args[0];
    CmdValue& b = args[1];
    // Object notation accepts an a without storage as long as it is static; a number is refused in
    // both notations.
    if (row < 0)
        CmdArgStaticArray(a, false);
    else
        CmdFailIf(!a.IsArrayKind() || !a.ArrayPtr(), kArrayText);
    if (HasNoStorage(b)) {
        result.Assign(a);
        return;
    }
    const Arry& y = *CmdArgArray(b);
    const Arry& x = *a.ArrayPtr();
    Arry joined;
    // The first lamination onto an empty array copies b with b's own rank; no new dimension
    // appears until there is something to put beside it.
    if (x.RecordCount() == 0) {
        joined.InitCopy(y, y.ElemType(), 0);
    } else {
        const int fit = x.CompareShape(y);
        const int rankStep = x.Rank() - y.Rank();
        // Equal shapes always fit. Otherwise the ranks must differ by exactly one: a matrix and a
        // vector can pass, rank 3 with rank 1 gives a step of 2 and fails.
        const bool ok = fit == 0 || ((fit == 1 || fit == 2) && (rankStep == 1 || rankStep == -1));
        CmdFailIf(!ok, "Die Datenfelder können nicht aneinandergefügt werden!");
        // The 1 asks for a new dimension in front, where Catenate passes 0: two vectors of 2
        // elements become a 2 by 2 matrix.
        joined.InitJoin(x, 1, y);
    }
    Deliver(result, row, args, joined);
}

// ROTATE(a, n, fill): runs of the last dimension rotated by n places; with a
// fill the first (n > 0) or last (n < 0) |n| indices of dimension 0 take it.
void Rotate(CmdValue& result, int32_t row, CmdValue* args, int32_t count)
{
    CmdFailTooFew(count < 2);
    CmdFailTooMany(count > 3);
    Arry* source = row < 0 ? CmdArgStaticArrayInit(args[0]) : CmdArgArray(args[0]);
    const int32_t n = CmdArgInt(args[1]);
    ArryScalar shift;
    shift.i = n;
    Arry rotated;
    // The object is rotated in its own element type and the values are copied back into its
    // existing block, so no storage has to be retired. A plain call converts to Double first and
    // leaves the source alone.
    if (row < 0) {
        rotated.InitScalarOp(source->ElemType(), shift, *source, ArryExprOp::Rotate);
        source->CopyValues(rotated);
    } else {
        std::unique_ptr<Arry> copy = CmdDoubleCopy(*source);
        rotated.InitScalarOp(ArryElemType::Double, shift, *copy, ArryExprOp::Rotate);
    }
    Arry& target = row < 0 ? *source : rotated;
    if (count > 2 && args[2].Kind() != CmdValueKind::Omitted) {
        const double fill = CmdArgNumber(args[2]);
        const uint32_t extent = target.GetDimSize(0);
        // Negating in 64 bits keeps the smallest int32_t, -2147483648, from overflowing.
        const uint64_t magnitude = n < 0 ? uint64_t(-int64_t(n)) : uint64_t(n);
        // Limited to the extent, so a shift of 7 on 5 elements fills all five. A shift of 0 gives
        // k = 0 and the fill is not used.
        const uint32_t k = magnitude < extent ? uint32_t(magnitude) : extent;
        if (k > 0) {
            Arry view;
            // The view shares the target's block but has its own range, so writing through it
            // changes the target. For 5 elements, n = 2 selects indices 0 and 1, n = -2 selects 3
            // and 4. ROTATE(VECTOR(1, 2, 3, 4, 5), 2, 0) therefore gives 0 0 1 2 3.
            view.Assign(target, ArryCopyMode::Share);
            view.NarrowDimArgs(n > 0 ? 0 : extent - k, k, 1, 0);
            AssignAll(view, fill);
        }
    }
    if (row < 0) {
        CmdNotifyChanged(args[0], true);
        result.Assign(args[0]);
        return;
    }
    // Swapping moves the finished block into a heap object without copying its elements.
    auto out = std::make_unique<Arry>();
    out->Swap(rotated);
    args[0].ReleaseTemp();
    CmdSetTempResult(result, std::move(out));
}

void Trans(CmdValue& result, int32_t row, CmdValue* args, int32_t count)
{
    CmdCheckArgCount(count - 1);
    if (row >= 0) {
        std::unique_ptr<Arry> out = CmdDoubleCopy(*CmdArgArray(args[0]));
        out->Transpose();
        args[0].ReleaseTemp();
        CmdSetTempResult(result, std::move(out));
        return;
    }
    Arry* a = CmdArgStaticArrayInit(args[0]);
    // In-place transposition exchanges the ranges of dimensions 0 and 1, so both must exist.
    if (a->Rank() < 2)
        throw ArryError(ArryErrorCode::BadDimension, a, 2);
    // The whole block is transposed and the visible ranges follow their
    // dimensions: the old range of dimension 1 applies to dimension 0.
    uint32_t start[2], number[2], step[2], extent[2];
    // Start, count and step of both dimensions are kept here, to be set crosswise on the
    // transposed array.
    for (int d = 0; d < 2; ++d)
        a->GetDimInfo(d, &start[d], &number[d], &step[d], &extent[d]);
    Arry whole;
    // Resetting the ranges on a sharing array makes all elements visible for the copy while a
    // keeps its own ranges. Copying only the visible part would lose the hidden elements of the
    // block.
    whole.Assign(*a, ArryCopyMode::Share);
    whole.ResetDim(0);
    whole.ResetDim(1);
    Arry transposed;
    transposed.InitCopy(whole, a->ElemType(), 0);
    transposed.Transpose();
    // For a 3 by 4 block showing indices 1 and 2 of dimension 1, the transposed 4 by 3 block shows
    // indices 1 and 2 of dimension 0.
    transposed.SetDimRangeArgs(start[1], number[1], step[1], 0);
    transposed.SetDimRangeArgs(start[0], number[0], step[0], 1);
    Replace(args[0], a, transposed);
    result.Assign(args[0]);
}

// FILL(a, from, to, mode): 0 evenly spaced from..to, 1 a ramp with step to,
// -1 pseudo-random values between from and to.
void Fill(CmdValue& result, int32_t, CmdValue* args, int32_t count)
{
    CmdFailTooFew(count < 3);
    CmdFailTooMany(count > 4);
    Arry* a = CmdArgStaticArrayInit(args[0]);
    double from = CmdArgNumber(args[1]);
    double to = CmdArgNumber(args[2]);
    int32_t mode = 0;
    if (count > 3)
        CmdArgOptInt(args[3], &mode);
    if (mode == 0) {
        a->FillLinear(from, to);
    } else if (mode == 1) {
        // The operands go in as doubles whatever the element type of a is. From 2 with step 3 the
        // elements become 2, 5, 8 and so on.
        a->ScalarOp(ArryOp::RampFromDouble, &from, &to);
    } else if (mode == -1) {
        // Two draws of 15 bits each give about 30 bits of resolution.
        const double c = (to - from) / 32767;
        const double d = c / 32767;
        const double f = d < 0 ? from + d : from;
        // The draws go into a Double array of the same shape and CopyValues converts them at the
        // end, so the loop needs no case for each element type.
        Arry values;
        values.InitCopy(*a, ArryElemType::Double, 0);
        auto* p = reinterpret_cast<double*>(values.Data());
        for (uint64_t i = 0; i < values.GetElemCount(); ++i) {
            // The remainder keeps 15 bits, as RAND_MAX is guaranteed to be no less than 32767. Two
            // separate statements fix the order of the draws, so a given seed repeats the same
            // values.
            const double r1 = std::rand() % 32768;
            const double r2 = std::rand() % 32768;
            p[i] = f + r1 * d + r2 * (c - d);
        }
        a->CopyValues(values);
    }
    CmdNotifyChanged(args[0], true);
    result.Assign(args[0]);
}

// INDEX(a, d): every element gets its index along dimension d, counted
// within the visible range.
void Index(CmdValue& result, int32_t row, CmdValue* args, int32_t count)
{
    CmdFailTooFew(count < 1);
    CmdFailTooMany(count > 2);
    int32_t dim = 0;
    if (count > 1)
        CmdArgOptInt(args[1], &dim);
    Arry* target = nullptr;
    std::unique_ptr<Arry> fresh;
    // Object notation overwrites the array in its own element type. A plain call takes only the
    // visible counts of the source and never reads its values.
    if (row < 0) {
        target = CmdArgStaticArrayInit(args[0]);
    } else {
        const Arry* source = CmdArgArray(args[0]);
        int32_t counts[Arry::kMaxRank];
        const int rank = source->GetCounts(counts);
        fresh = std::make_unique<Arry>();
        fresh->InitN(ArryElemType::Double, rank, counts);
        target = fresh.get();
    }
    // The rank is known only once the target is chosen. Nothing has been written yet, so a bad
    // dimension leaves the object's array unchanged.
    CmdCheckDimIndex(dim, target->Rank());
    // A vector needs no slices: its indices are a ramp from 0 in steps of 1, written in one
    // operation.
    if (target->Rank() == 1) {
        double start = 0, step = 1;
        target->ScalarOp(ArryOp::RampFromDouble, &start, &step);
    } else {
        const uint32_t n = target->GetDimSize(dim);
        // Each pass narrows a sharing view to one index of the dimension and writes that index
        // into the whole slice. For a 2 by 3 array and dimension 1, three passes write two
        // elements each.
        for (uint32_t i = 0; i < n; ++i) {
            Arry view;
            view.Assign(*target, ArryCopyMode::Share);
            view.NarrowDimArgs(i, 1, 1, dim);
            AssignAll(view, i);
        }
    }
    if (row < 0) {
        CmdNotifyChanged(args[0], true);
        result.Assign(args[0]);
        return;
    }
    // Released only now, because the source's shape was read from this argument.
    args[0].ReleaseTemp();
    CmdSetTempResult(result, std::move(fresh));
}

// Each row binds a name to its function and carries the parameter list, a description, a sample
// call and the sample's output. A change in a function's behaviour has to be carried over into
// these texts.
constexpr CmdRowSpec kArrayBuildingRows[] = {
    {"TRANS", 1, 3, Trans,
     {"a",
      "a transposed (with a point: a changed)",
      "PRINT(TRANS(MATRIX(2, 1, 2, 3, 4)))",
      "1  2  3  4  "}},
    {"FILL", 4, 3, Fill,
     {"a, from, to, [mode]",
      "fills a with values from from to to (mode 0), or from from in steps of to (mode 1); answers a",
      "VAR A; DIM(A, 5); PRINT(FILL(A, 0, 1))",
      "0  0.25  0.5  0.75  1  "}},
    {"VECTOR", -2, 1, Vector,
     {"value, ...",
      "a new vector of the values (numbers and vectors one after another)",
      "PRINT(VECTOR(1, VECTOR(2, 3), 4))",
      "1  2  3  4  "}},
    {"MATRIX", -2, 1, Matrix,
     {"columns, value, ...",
      "a new matrix of that many columns (dimension 0) filled row by row (dimension 1)",
      "PRINT(SHAPE(MATRIX(2, 1, 2, 3, 4, 5, 6)))",
      "2  3  "}},
    {"LAMINATE", 2, 3, Laminate,
     {"a, b",
      "a and b put together along a new first dimension",
      "PRINT(SHAPE(LAMINATE(VECTOR(1, 2), VECTOR(3, 4))))",
      "2  2  "}},
    {"CATENATE", 2, 3, Catenate,
     {"a, b",
      "b appended to a along the first dimension",
      "PRINT(CATENATE(VECTOR(1, 2), VECTOR(3)))",
      "1  2  3  "}},
    {"ROTATE", 3, 3, Rotate,
     {"a, n, [fill]",
      "a rotated by n places (with a fill value, shifted and the free places filled)",
      "PRINT(ROTATE(VECTOR(1, 2, 3, 4, 5), 2))",
      "4  5  1  2  3  "}},
    {"INDEX", 2, 3, Index,
     {"a, [dimension]",
      "an array of a's shape holding each element's index along the dimension",
      "PRINT(INDEX(VECTOR(7, 7, 7)))",
      "0  1  2  "}},
};

}  // namespace

// The table has static storage, so a list that refers to it stays valid after the return.
CmdRowList CmdArrayBuildingRows()
{
    return kArrayBuildingRows;
}
