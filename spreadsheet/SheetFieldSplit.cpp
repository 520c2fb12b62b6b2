// The split of a range's 2-D field into lines (see SheetFieldSplit.h).
#include "spreadsheet/SheetFieldSplit.h"

#include <cstdio>

#include "data/d2DSet.h"
#include "spreadsheet/SheetImport.h"

// Copies the field into a plain row-by-row array of doubles, from which Line cuts rows or columns
// for PlanSheetSplit. A field of rank below 2 leaves both sizes 0, so a plan made from it has no
// titles.
SheetField::SheetField(const Arry& z)
{
    if (z.Rank() < 2)
        return;
    Arry d;
    d.InitCopy(z, ArryElemType::Double, 0);
    columns_ = d.GetDimSize(0);
    rows_ = d.GetDimSize(1);
    // Widening before multiplying keeps the product from wrapping at 32 bits.
    values_.resize(static_cast<size_t>(columns_) * rows_);
    for (uint32_t r = 0; r < rows_; ++r)
        for (uint32_t c = 0; c < columns_; ++c) {
            const uint32_t at[2] = {c, r};
            // With 3 columns, column 2 of row 1 lands at 1 * 3 + 2 = 5.
            values_[static_cast<size_t>(r) * columns_ + c] = *reinterpret_cast<const double*>(d.ElemAddress(at, 1));
        }
}

// A row is contiguous, a column is read in strides of columns_. j is not checked, so callers must
// keep it below Rows() or Columns().
void SheetField::Line(bool row, uint32_t j, Arry& out) const
{
    const uint32_t n = row ? columns_ : rows_;
    out.Init1D(ArryElemType::Double, n);
    auto* v = reinterpret_cast<double*>(out.Elem1D(0));
    for (uint32_t k = 0; k < n; ++k)
        v[k] = row ? values_[static_cast<size_t>(j) * columns_ + k] : values_[static_cast<size_t>(k) * columns_ + j];
}

int SheetField::Line3DAxis() const
{
    // A 3 by 3 field counts as three columns.
    return columns_ == 3 ? 0 : rows_ == 3 ? 1 : -1;
}

bool SheetFieldLine3DAllowed(const SheetImport& sheet, int result)
{
    if (!sheet.target)
        return false;
    const SheetField f(sheet.target->Z);
    return f.Rows() == 3 || ((result & 3) == 3 && f.Columns() == 3);
}

SheetSplit PlanSheetSplit(const SheetImport& sheet, int result, bool byRows, bool firstAsX, bool importX)
{
    SheetSplit plan;
    plan.byRows = byRows;
    if (!sheet.target)
        return plan;
    const SheetField f(sheet.target->Z);
    plan.end = byRows ? f.Rows() : f.Columns();
    const uint32_t length = byRows ? f.Columns() : f.Rows();
    const bool numericFirst = (result & 1) != 0;
    bool named = false;
    if (numericFirst && firstAsX) {
        f.Line(byRows, 0, plan.x);
        plan.first = 1;
        plan.hasX = plan.xFromLine = named = true;
    } else if (numericFirst && !byRows) {
        // These numbers, counted from 0, have no text cell, so named stays false and text 0 titles
        // the first line.
        plan.x.Init1D(ArryElemType::Double, length);
        for (uint32_t k = 0; k < length; ++k)
            reinterpret_cast<double*>(plan.x.Elem1D(0))[k] = k;
        plan.hasX = true;
    } else if (!numericFirst && importX) {
        plan.x.AssignCopy(sheet.target->X, 0);
        plan.hasX = named = true;
    }
    // Texts collected along a row name the columns, those down a column
    // the rows; the other direction's texts name nothing here.
    const bool textsFit = sheet.headerDirection == (byRows ? 1 : 0);
    size_t text = 0;
    std::string suffix;
    if (named && textsFit) {
        std::string xName;
        sheet.GetText(0, xName);
        // Text 0 named the abscissa, so line titles start at text 1: columns t, a, b with t as X
        // give "a vs. t" and "b vs. t".
        text = 1;
        if (!xName.empty())
            suffix = " vs. " + xName;
    }
    for (uint32_t j = plan.first; j < plan.end; ++j) {
        std::string title;
        if (textsFit)
            sheet.GetText(text + (j - plan.first), title);
        if (title.empty()) {
            char buf[32];
            // The number counts from 1 within the whole field, so after an abscissa column the
            // first untitled line is "Spalte 2".
            std::snprintf(buf, sizeof buf, byRows ? "Zeile %u" : "Spalte %u", j + 1);
            title = buf;
        }
        plan.titles.push_back(title + suffix);
    }
    return plan;
}
