/*
 * Builds cell values and cell ranges and turns a row and a column into a place in the row-by-row
 * vector. The value factories set the kind and the one field that goes with it, leaving the rest
 * at their defaults. Row and Block store the counts as given; At and Whole compare them with the
 * cells held.
 */
#include "spreadsheet/CellValue.h"

#include <utility>

CellValue CellValue::Of(CellKind kind, int64_t integer)
{
    CellValue v;
    v.kind = kind;
    v.integer = integer;
    return v;
}

CellValue CellValue::Real(CellKind kind, double value)
{
    CellValue v;
    v.kind = kind;
    v.real = value;
    return v;
}

CellValue CellValue::Text(std::string value)
{
    CellValue v;
    v.kind = CellKind::Text;
    v.text = std::move(value);
    return v;
}

CellValue CellValue::Array(std::shared_ptr<const CellArray> value)
{
    CellValue v;
    v.kind = CellKind::Array;
    v.array = std::move(value);
    return v;
}

std::shared_ptr<CellArray> CellArray::Row(std::vector<CellValue> values, int32_t lower)
{
    auto a = std::make_shared<CellArray>();
    a->dims = 1;
    a->lower[0] = lower;
    a->count[0] = static_cast<uint32_t>(values.size());
    a->cells = std::move(values);
    return a;
}

std::shared_ptr<CellArray> CellArray::Block(uint32_t rows, uint32_t columns, std::vector<CellValue> values,
                                            int32_t lowerRow, int32_t lowerColumn)
{
    auto a = std::make_shared<CellArray>();
    a->dims = 2;
    a->lower[0] = lowerRow;
    a->lower[1] = lowerColumn;
    a->count[0] = rows;
    a->count[1] = columns;
    a->cells = std::move(values);
    return a;
}

const CellValue* CellArray::At(int64_t row, int64_t column) const
{
    const int64_t r = row - lower[0];
    if (r < 0 || r >= count[0])
        return nullptr;
    uint64_t at = static_cast<uint64_t>(r);
    if (dims == 2) {
        const int64_t c = column - lower[1];
        if (c < 0 || c >= count[1])
            return nullptr;
        // In a block of 2 rows and 3 columns with both lower bounds 1, At(2, 3) gives r = 1 and c
        // = 2, so 1 * 3 + 2 = 5, the last of six cells.
        at = at * count[1] + static_cast<uint64_t>(c);
    } else if (dims != 1) {
        return nullptr;
    }
    return at < cells.size() ? &cells[at] : nullptr;
}

bool CellArray::Whole() const
{
    if (dims == 1)
        return cells.size() == count[0];
    // One count is widened first, so the product of two large counts cannot wrap at 32 bits.
    return dims == 2 && cells.size() == uint64_t(count[0]) * count[1];
}
