/*
 * Checks a cursor that reads spreadsheet cells into an Arry, from a two-dimensional block as well
 * as from an array whose elements are rows. Block and Rows build the same numbers in both forms,
 * so one list of expected values serves both. A two-dimensional read puts columns in the target's
 * first dimension, and ValuesOf flattens the target with that dimension fastest, which gives the
 * cells row by row. Cells that cannot be read make the read report a failure, while unsuitable
 * values make the constructor throw.
 */
#include "spreadsheet/pSA.h"

#include <gtest/gtest.h>

#include <vector>

#include "base/Arry.h"
#include "spreadsheet/SheetAutomationError.h"

namespace ORV_UNITY_ID {

namespace {

std::vector<double> ValuesOf(const Arry& a)
{
    std::vector<double> out;
    if (a.IsEmpty())
        return out;
    // Converted to doubles first, because the loop below reads each element's bytes as a double
    // whatever type the target holds.
    Arry d;
    d.InitCopy(a, ArryElemType::Double, 0);
    const uint32_t n0 = d.GetDimSize(0);
    // A one-dimensional target counts as a single row, so results of Read1D pass through the same
    // loops.
    const uint32_t n1 = d.Rank() > 1 ? d.GetDimSize(1) : 1;
    for (uint32_t i = 0; i < n1; ++i)      // second dimension (rows) outer
        for (uint32_t j = 0; j < n0; ++j) {  // first dimension (columns) fastest
            const uint32_t at[2] = {j, i};
            out.push_back(*reinterpret_cast<const double*>(d.ElemAddress(at, d.Rank() - 1)));
        }
    return out;
}

// Cells 1..rows*columns row by row, as a block with the lower bounds.
CellValue Block(uint32_t rows, uint32_t columns, int32_t lower)
{
    std::vector<CellValue> cells;
    for (uint32_t i = 0; i < rows * columns; ++i)
        cells.push_back(CellValue::Double(i + 1));
    return CellValue::Array(CellArray::Block(rows, columns, cells, lower, lower));
}

// The same as an array of rows.
CellValue Rows(uint32_t rows, uint32_t columns)
{
    std::vector<CellValue> outer;
    // Same numbering as Block: with 2 columns, r = 2 and c = 1 give 2 * 2 + 1 + 1 = 6.
    for (uint32_t r = 0; r < rows; ++r) {
        std::vector<CellValue> row;
        for (uint32_t c = 0; c < columns; ++c)
            row.push_back(CellValue::Double(r * columns + c + 1));
        outer.push_back(CellValue::Array(CellArray::Row(row)));
    }
    return CellValue::Array(CellArray::Row(outer));
}

}  // namespace

TEST(pSA, Read2DGivesColumnsTimesRowsInEitherLayout)
{
    const CellValue inputs[] = {Block(3, 2, 1), Rows(3, 2)};
    for (const auto& input : inputs) {
        pSA cursor(input);
        EXPECT_EQ(cursor.Shape().extents[0], 2);
        EXPECT_EQ(cursor.Shape().extents[1], 3);
        Arry target;
        // Read2D returns nullptr on success and a message on failure.
        EXPECT_EQ(cursor.Read2D(target), nullptr);
        ASSERT_EQ(target.Rank(), 2);
        EXPECT_EQ(target.GetDimSize(0), 2u);
        EXPECT_EQ(target.GetDimSize(1), 3u);
        EXPECT_EQ(ValuesOf(target), (std::vector<double>{1, 2, 3, 4, 5, 6}));
    }
}

TEST(pSA, Read2DFromAMovedPositionReadsTheRest)
{
    pSA cursor(Block(3, 2, 1));
    // Positions count from the block's lower bound 1, so this is the second column of the second
    // row. What remains is column 2 of rows 2 and 3, the values 4 and 6.
    cursor.SetPosition(2, 2);
    Arry target;
    EXPECT_EQ(cursor.Read2D(target), nullptr);
    EXPECT_EQ(ValuesOf(target), (std::vector<double>{4, 6}));
    EXPECT_EQ(cursor.Column(), 2);  // the read leaves the position alone
}

TEST(pSA, Read1DAlongARowOrDownAColumnWithASkip)
{
    struct Case {
        int direction;
        // Cells passed over before reading. Skipping exactly the whole length (2 of 2) succeeds
        // with no values; one more is refused.
        int32_t skip;
        bool ok;
        std::vector<double> values;
    } cases[] = {
        {0, 0, true, {1, 2}}, {0, 1, true, {2}}, {0, 2, true, {}}, {0, 3, false, {}},
        {1, 0, true, {1, 3, 5}}, {1, 2, true, {5}}, {1, 4, false, {}},
    };
    for (const CellValue& input : {Block(3, 2, 1), Rows(3, 2)}) {
        for (const auto& c : cases) {
            pSA cursor(input);
            // A fresh target for each case, so a refused read must leave it empty to match the
            // expected list.
            Arry target;
            EXPECT_EQ(cursor.Read1D(target, c.direction, c.skip), c.ok) << c.direction << " " << c.skip;
            EXPECT_EQ(ValuesOf(target), c.values) << c.direction << " " << c.skip;
        }
    }
}

TEST(pSA, ACellThatCannotBeReadStopsTheRead)
{
    SheetValuePolicies p;
    p.invalidValuePolicy = 0;  // nobody to ask: invalid cells fail
    std::vector<CellValue> outer = {CellValue::Array(CellArray::Row({CellValue::Double(1), CellValue::Double(2)})),
                                    CellValue::Array(CellArray::Row({CellValue::Double(3)})),  // ragged
                                    CellValue::Double(9)};                                     // no row
    const CellValue ragged = CellValue::Array(CellArray::Row(outer));
    pSA cursor(ragged, p);
    Arry target;
    EXPECT_STREQ(cursor.Read2D(target), "Datenfeld unvollständig gelesen!");
    // The failed Read2D does not end the cursor's use: it is moved on and must also refuse a
    // single row that cannot be read.
    cursor.SetPosition(0, 2);
    EXPECT_FALSE(cursor.Read1D(target, 0, 0));

    pSA text(CellValue::Array(CellArray::Block(1, 2, {CellValue::Text("a"), CellValue::Double(1)})), p);
    EXPECT_STREQ(text.Read2D(target), "Datenfeld unvollständig gelesen!");
}

TEST(pSA, AValueThatIsNoArrayOfCellsIsRefused)
{
    auto notCells = CellArray::Row({CellValue::Double(1)});
    notCells->cellElements = false;
    // Declares 2 x 2 cells but supplies only one.
    auto short2D = CellArray::Block(2, 2, {CellValue::Double(1)});
    auto huge = CellArray::Row({});
    // Claims 4294967295 elements while holding none, so the count has to be checked against the
    // cells present.
    huge->count[0] = 0xFFFFFFFFu;
    const CellValue inputs[] = {CellValue(), CellValue::Double(1), CellValue::Array(nullptr),
                                CellValue::Array(notCells), CellValue::Array(short2D), CellValue::Array(huge)};
    for (const auto& input : inputs) {
        try {
            pSA cursor(input);
            // Reached only if the constructor did not throw.
            ADD_FAILURE() << "accepted";
        } catch (const SheetAutomationError& e) {
            EXPECT_EQ(e.Code(), 1);
        }
    }
}

}  // namespace ORV_UNITY_ID
