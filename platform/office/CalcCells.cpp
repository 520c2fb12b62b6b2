#include "platform/office/CalcCells.h"

#include <algorithm>

#include <com/sun/star/sheet/CellFlags.hpp>
#include <com/sun/star/sheet/FormulaResult.hpp>
#include <com/sun/star/sheet/XCellRangeData.hpp>
#include <com/sun/star/sheet/XCellRangesQuery.hpp>
#include <com/sun/star/sheet/XSheetCellRanges.hpp>
#include <com/sun/star/table/XCellRange.hpp>

#include "platform/office/UnoContext.h"

using namespace css;
using rtl::OUString;
using uno::Reference;
using uno::UNO_QUERY_THROW;

CellValue CellOfAny(const uno::Any& a)
{
    switch (a.getValueTypeClass()) {
    case uno::TypeClass_VOID:
        return CellValue();
    case uno::TypeClass_DOUBLE:
        return CellValue::Double(*static_cast<const double*>(a.getValue()));
    case uno::TypeClass_FLOAT:
        return CellValue::Real(CellKind::R4, *static_cast<const float*>(a.getValue()));
    case uno::TypeClass_LONG:
        return CellValue::Of(CellKind::I4, *static_cast<const sal_Int32*>(a.getValue()));
    case uno::TypeClass_SHORT:
        return CellValue::Of(CellKind::I2, *static_cast<const sal_Int16*>(a.getValue()));
    case uno::TypeClass_BYTE:
        return CellValue::Of(CellKind::UI1, static_cast<uint8_t>(*static_cast<const sal_Int8*>(a.getValue())));
    case uno::TypeClass_BOOLEAN:
        return CellValue::Bool(*static_cast<const sal_Bool*>(a.getValue()));
    case uno::TypeClass_STRING: {
        // Calc hands an empty cell over as an empty text.
        const OUString& s = *static_cast<const OUString*>(a.getValue());
        return s.isEmpty() ? CellValue() : CellValue::Text(ToUtf8(s));
    }
    default:
        return CellValue::Of(CellKind::Error, 0);
    }
}

namespace {

// A text of blanks alone holds no data.
bool BlankText(const uno::Any& cell)
{
    if (cell.getValueTypeClass() != uno::TypeClass_STRING)
        return false;
    const OUString& s = *static_cast<const OUString*>(cell.getValue());
    for (sal_Int32 i = 0; i < s.getLength(); ++i)
        if (s[i] != ' ' && s[i] != '\t' && s[i] != 0xA0)
            return false;
    return true;
}

}  // namespace

// The range cut at its last row and column holding data (a value, a
// text, a date or a formula), so that the empty cells a used area, a whole
// sheet or marked whole columns reach beyond the data are not read; at
// least its first cell. The office tells where its contents lie; a text
// of blanks alone, far from the data, does not widen it.
table::CellRangeAddress DataEnd(const Reference<sheet::XSpreadsheet>& sheet, const table::CellRangeAddress& a)
{
    Reference<table::XCellRange> range =
        sheet->getCellRangeByPosition(a.StartColumn, a.StartRow, a.EndColumn, a.EndRow);
    Reference<sheet::XCellRangesQuery> query(range, UNO_QUERY_THROW);
    table::CellRangeAddress end = a;
    end.EndColumn = a.StartColumn;
    end.EndRow = a.StartRow;
    const auto widen = [&](sal_Int32 column, sal_Int32 row) {
        end.EndColumn = std::max(end.EndColumn, std::min(column, a.EndColumn));
        end.EndRow = std::max(end.EndRow, std::min(row, a.EndRow));
    };
    const auto others = static_cast<sal_Int16>(sheet::CellFlags::VALUE | sheet::CellFlags::DATETIME |
                                               sheet::CellFlags::FORMULA);
    for (const table::CellRangeAddress& part : query->queryContentCells(others)->getRangeAddresses())
        widen(part.EndColumn, part.EndRow);
    const auto texts = static_cast<sal_Int16>(sheet::CellFlags::STRING);
    for (const table::CellRangeAddress& part : query->queryContentCells(texts)->getRangeAddresses()) {
        const sal_Int32 lastColumn = std::min(part.EndColumn, a.EndColumn);
        const sal_Int32 lastRow = std::min(part.EndRow, a.EndRow);
        if (lastColumn <= end.EndColumn && lastRow <= end.EndRow)
            continue;
        // Texts beyond the rest are looked at, as long as they are few, in
        // pieces of a bounded number of cells from the far end on: the
        // first text that is more than blanks there ends the look.
        const int64_t width = int64_t(lastColumn) - part.StartColumn + 1;
        const int64_t cells = width * (int64_t(lastRow) - part.StartRow + 1);
        if (cells > 1000000) {
            widen(lastColumn, lastRow);
            continue;
        }
        const int64_t pieceColumns = std::min<int64_t>(width, kBlockTextCells);
        const int64_t pieceRows = std::max<int64_t>(1, kBlockTextCells / pieceColumns);
        for (int64_t top = lastRow; top >= part.StartRow; top -= pieceRows) {
            const int64_t bottom = std::max<int64_t>(part.StartRow, top - pieceRows + 1);
            for (int64_t left = part.StartColumn; left <= lastColumn; left += pieceColumns) {
                const int64_t right = std::min<int64_t>(lastColumn, left + pieceColumns - 1);
                const uno::Sequence<uno::Sequence<uno::Any>> data =
                    Reference<sheet::XCellRangeData>(
                        sheet->getCellRangeByPosition(sal_Int32(left), sal_Int32(bottom), sal_Int32(right),
                                                      sal_Int32(top)),
                        UNO_QUERY_THROW)
                        ->getDataArray();
                for (sal_Int32 r = 0; r < data.getLength(); ++r)
                    for (sal_Int32 c = 0; c < data[r].getLength(); ++c)
                        if (!BlankText(data[r][c]))
                            widen(sal_Int32(left) + c, sal_Int32(bottom) + r);
            }
            // Rows above can widen nothing more once a text of this piece
            // reached the last column.
            if (end.EndRow >= bottom && end.EndColumn >= lastColumn)
                break;
        }
    }
    return end;
}

// The cells of range a holding text (a text, or a formula whose result is
// one), counted for each of its rows.
std::vector<int64_t> TextCellsByRow(const Reference<sheet::XSpreadsheet>& sheet, const table::CellRangeAddress& a)
{
    const size_t rows = size_t(int64_t(a.EndRow) - a.StartRow + 1);
    std::vector<int64_t> starts(rows + 1, 0);
    Reference<sheet::XCellRangesQuery> query(
        sheet->getCellRangeByPosition(a.StartColumn, a.StartRow, a.EndColumn, a.EndRow), UNO_QUERY_THROW);
    const auto add = [&](const Reference<sheet::XSheetCellRanges>& parts) {
        for (const table::CellRangeAddress& p : parts->getRangeAddresses()) {
            const int64_t top = std::max(p.StartRow, a.StartRow) - int64_t(a.StartRow);
            const int64_t bottom = std::min(p.EndRow, a.EndRow) - int64_t(a.StartRow);
            const int64_t width =
                int64_t(std::min(p.EndColumn, a.EndColumn)) - std::max(p.StartColumn, a.StartColumn) + 1;
            if (top > bottom || width <= 0)
                continue;
            starts[size_t(top)] += width;
            starts[size_t(bottom) + 1] -= width;
        }
    };
    add(query->queryContentCells(static_cast<sal_Int16>(sheet::CellFlags::STRING)));
    add(query->queryFormulaCells(sheet::FormulaResult::STRING));
    // From the differences to the counts.
    int64_t running = 0;
    for (size_t r = 0; r < rows; ++r) {
        running += starts[r];
        starts[r] = running;
    }
    starts.pop_back();
    return starts;
}
