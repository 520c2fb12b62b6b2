/*
 * Reads a range of cells into double arrays from one of three layouts: a two-dimensional block, an
 * array of rows, or packed cells. The constructors settle the layout, the shape and the first
 * position; Fetch hides the difference from then on. A read takes what Remaining leaves, lets
 * Covers check it before the target is sized, then converts cell by cell. Reads leave the position
 * alone; only SetPosition moves it.
 */
#include "spreadsheet/pSA.h"

#include "base/Arr2DIter.h"
#include "base/Arry.h"
#include "spreadsheet/SheetAutomationError.h"

namespace {

const char* const kReadIncomplete = "Datenfeld unvollständig gelesen!";

SheetAutomationError NotCells(const char* what)
{
    const char* const text = "Der Wert ist kein Feld von Zellwerten.";
    return SheetAutomationError(what, text, 1, text);
}

}  // namespace

pSA::pSA(const CellValue& value, SheetValuePolicies& policies) : policies_(policies)
{
    Place(value);
}

pSA::pSA(const SheetCells& cells, SheetValuePolicies& policies) : policies_(policies)
{
    if (!cells.packed) {
        Place(cells.value);
        return;
    }
    // Packed cells are a block starting at (0, 0); without rows there are
    // no columns either, as with an empty array of rows.
    packed_ = cells.packed;
    const int64_t rows = packed_->Rows();
    shape_.Set2D(rows > 0 ? static_cast<int32_t>(packed_->Columns()) : 0, static_cast<int32_t>(rows));
}

void pSA::Place(const CellValue& value)
{
    if (!Init(value) || !array_->cellElements || !array_->Whole())
        throw NotCells("pSA");
    if (array_->dims == 1) {
        rowArray_ = true;
        lowerRow_ = array_->lower[0];
        row_ = lowerRow_;
        // The first row alone sets the width of the whole shape; a shorter row further down is
        // refused by Covers at the read. Without rows SelectRow would raise, so an empty array
        // skips it and gets the shape 0 x 0.
        if (array_->count[0] > 0)
            SelectRow(lowerRow_);
        lowerColumn_ = inner_ ? inner_->lower[0] : 0;
        column_ = lowerColumn_;
        shape_.Set2D(inner_ ? static_cast<int32_t>(inner_->count[0]) : 0, static_cast<int32_t>(array_->count[0]));
    } else if (array_->dims == 2) {
        lowerRow_ = array_->lower[0];
        lowerColumn_ = array_->lower[1];
        row_ = lowerRow_;
        column_ = lowerColumn_;
        // The array counts rows first, the shape columns first: 3 rows of 5 cells give the shape 5
        // x 3.
        shape_.Set2D(static_cast<int32_t>(array_->count[1]), static_cast<int32_t>(array_->count[0]));
    } else {
        throw NotCells("pSA");
    }
}

bool pSA::Init(const CellValue& value)
{
    array_.reset();
    packed_.reset();
    if (value.kind == CellKind::Array)
        array_ = value.array;
    return array_ != nullptr;
}

void pSA::SelectRow(int64_t r)
{
    // Reads along a row come here for each cell, so the row selected last is kept.
    if (haveRow_ && r == currentRow_)
        return;
    const CellValue* row = array_ ? array_->At(r) : nullptr;
    if (!row)
        throw NotCells("SelectRow");
    cell_ = *row;
    currentRow_ = r;
    haveRow_ = true;
    // A row that is no whole one-dimensional array of cells leaves inner_ null, and Fetch then
    // finds no cell in it.
    inner_ = cell_.kind == CellKind::Array && cell_.array && cell_.array->cellElements && cell_.array->dims == 1 &&
                     cell_.array->Whole()
                 ? cell_.array
                 : nullptr;
}

int64_t pSA::Remaining(int direction) const
{
    // With lower bound 1, 5 columns and the position at 3, this gives 1 + 5 - 3 = 3. It turns
    // negative when the position lies more than one past the end.
    if (direction == 0)
        return int64_t(lowerColumn_) + shape_.extents[0] - column_;
    return int64_t(lowerRow_) + shape_.extents[1] - row_;
}

const CellValue* pSA::Fetch(int64_t column, int64_t row)
{
    if (packed_)
        return packed_->At(column, row, scratch_);
    if (!rowArray_)
        return array_->At(row, column);
    try {
        SelectRow(row);
    } catch (const SheetAutomationError&) {
        // A missing row counts as a missing cell, so the reads report it in their result instead
        // of raising.
        return nullptr;
    }
    return inner_ ? inner_->At(column) : nullptr;
}

bool pSA::Covers(int64_t firstColumn, int64_t firstRow, int64_t lastColumn, int64_t lastRow) const
{
    if (packed_) {
        CellValue scratch;
        return packed_->At(firstColumn, firstRow, scratch) && packed_->At(lastColumn, lastRow, scratch);
    }
    // Place lets only whole arrays in, so two opposite corners stand for the block.
    if (!rowArray_)
        return array_->At(firstRow, firstColumn) && array_->At(lastRow, lastColumn);
    // Rows may differ in length, so each one is checked at both ends, without changing the
    // selected row.
    for (int64_t r = firstRow; r <= lastRow; ++r) {
        const CellValue* row = array_->At(r);
        if (!row || row->kind != CellKind::Array || !row->array || row->array->dims != 1 || !row->array->Whole() ||
            !row->array->At(firstColumn) || !row->array->At(lastColumn))
            return false;
    }
    return true;
}

bool pSA::Convert(int64_t column, int64_t row, double& out)
{
    const CellValue* cell = Fetch(column, row);
    return cell && VariantToDouble(*cell, out, policies_);
}

const char* pSA::Read2D(Arry& target)
{
    const int64_t columns = Remaining(0);
    const int64_t rows = Remaining(1);
    // Nothing left is an empty result without a message; a position beyond the end is an error.
    if (columns <= 0 || rows <= 0) {
        target.Free();
        return columns < 0 || rows < 0 ? kReadIncomplete : nullptr;
    }
    // A range whose cells are not all there cannot be read whole: refuse it
    // before the target is sized (its counts may describe far more cells
    // than the array holds).
    if (!Covers(column_, row_, column_ + columns - 1, row_ + rows - 1)) {
        target.Free();
        return kReadIncomplete;
    }
    ArryDims dims;
    dims.Set2D(static_cast<int32_t>(columns), static_cast<int32_t>(rows));
    target.InitFromDims(ArryElemType::Double, dims);
    Arr2DIter it;
    it.Init(&target);
    int64_t c = 0;
    int64_t r = 0;
    if (it.Done())
        return nullptr;
    do {
        double v = 0.0;
        // A failure from here on leaves target at its full size and only partly filled, so the
        // caller must go by the message.
        if (!Convert(column_ + c, row_ + r, v))
            return kReadIncomplete;
        *reinterpret_cast<double*>(it.Ptr()) = v;
        // c and r keep pace with the iterator, columns fastest: with 3 columns the fourth value
        // comes from column 0 of row 1.
        if (++c == columns) {
            c = 0;
            ++r;
        }
    } while (it.Step());
    return nullptr;
}

bool pSA::Read1D(Arry& target, int direction, int32_t skip)
{
    const int d = direction == 0 ? 0 : 1;
    // With 5 cells left and skip 2, n is 3. Exactly 0 is a successful read of nothing.
    const int64_t n = Remaining(d) - skip;
    if (n <= 0) {
        target.Free();
        return n == 0;
    }
    int64_t column = column_ + (d == 0 ? skip : 0);
    int64_t row = row_ + (d == 1 ? skip : 0);
    if (!Covers(column, row, d == 0 ? column + n - 1 : column, d == 1 ? row + n - 1 : row)) {
        target.Free();
        return false;
    }
    target.Init1D(ArryElemType::Double, static_cast<uint32_t>(n));
    double* out = reinterpret_cast<double*>(target.Elem1D(0));
    for (int64_t i = 0; i < n; ++i) {
        if (!Convert(column, row, out[i]))
            return false;
        (d == 0 ? column : row) += 1;
    }
    return true;
}
