#include "spreadsheet/SheetCells.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "base/Arry.h"
#include "spreadsheet/pSA.h"

namespace ORV_UNITY_ID {

namespace {

bool SameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

}  // namespace

// Every cell the office hands over comes back from the packed cells as it
// went in, field for field: numbers of every kind (-0, NaN, the largest
// currency, a truth value), empty and null cells, errors, texts, and cells
// whose fields a packed word could not hold (kept whole). A cursor over the
// packed cells reads what a cursor over the rows reads.
TEST(SheetCells, PackedCellsGiveBackEveryCellAsItWentIn)
{
    CellValue odd = CellValue::Double(2.5);
    odd.integer = 7;  // a real with an integer beside it
    CellValue nested = CellValue::Array(CellArray::Row({CellValue::Double(1)}));
    const std::vector<CellValue> cells = {
        CellValue::Double(1021.25),
        CellValue::Double(-0.0),
        CellValue::Double(std::numeric_limits<double>::quiet_NaN()),
        CellValue::Double(4.9e-324),
        CellValue::Real(CellKind::R4, 0.1f),
        CellValue::Real(CellKind::Date, 46000.75),
        CellValue::Of(CellKind::Currency, std::numeric_limits<int64_t>::max()),
        CellValue::Of(CellKind::I4, -2147483647 - 1),
        CellValue::Of(CellKind::I2, -7),
        CellValue::Of(CellKind::UI1, 255),
        CellValue::Bool(true),
        CellValue::Of(CellKind::Error, 0),
        CellValue(),
        CellValue::Of(CellKind::Null, 0),
        CellValue::Text("Zeit"),
        CellValue::Text("4.9E-324"),
        odd,
        nested,
    };
    const int64_t columns = 3;
    const int64_t rows = int64_t(cells.size()) / columns;
    auto packed = std::make_shared<PackedCells>(columns, rows);
    std::vector<CellValue> rowValues;
    for (int64_t r = 0; r < rows; ++r) {
        std::vector<CellValue> row(cells.begin() + r * columns, cells.begin() + (r + 1) * columns);
        for (const auto& cell : row)
            packed->Append(CellValue(cell));
        rowValues.push_back(CellValue::Array(CellArray::Row(std::move(row))));
    }
    ASSERT_EQ(packed->Rows(), rows);
    CellValue scratch;
    for (size_t i = 0; i < cells.size(); ++i) {
        SCOPED_TRACE(i);
        const CellValue* back = packed->At(int64_t(i) % columns, int64_t(i) / columns, scratch);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->kind, cells[i].kind);
        EXPECT_EQ(back->integer, cells[i].integer);
        EXPECT_TRUE(SameBits(back->real, cells[i].real));
        EXPECT_EQ(back->text, cells[i].text);
        EXPECT_EQ(back->array, cells[i].array);
    }
    EXPECT_EQ(packed->At(columns, 0, scratch), nullptr);
    EXPECT_EQ(packed->At(0, rows, scratch), nullptr);
    EXPECT_EQ(packed->At(-1, 0, scratch), nullptr);

    SheetCells asRows;
    asRows.value = CellValue::Array(CellArray::Row(std::move(rowValues)));
    SheetCells asPacked;
    asPacked.packed = packed;
    pSA rowCursor(asRows);
    pSA packedCursor(asPacked);
    EXPECT_EQ(packedCursor.Remaining(0), rowCursor.Remaining(0));
    EXPECT_EQ(packedCursor.Remaining(1), rowCursor.Remaining(1));
    Arry fromRows;
    Arry fromPacked;
    const char* rowRead = rowCursor.Read2D(fromRows);
    EXPECT_EQ(packedCursor.Read2D(fromPacked), rowRead);
    ASSERT_EQ(fromPacked.GetDimSize(0), fromRows.GetDimSize(0));
    ASSERT_EQ(fromPacked.GetDimSize(1), fromRows.GetDimSize(1));
    const double* a = reinterpret_cast<const double*>(fromRows.Data());
    const double* b = reinterpret_cast<const double*>(fromPacked.Data());
    for (size_t i = 0; i < size_t(columns * rows) && rowRead == nullptr; ++i)
        EXPECT_TRUE(SameBits(a[i], b[i])) << i;
}

}  // namespace ORV_UNITY_ID
