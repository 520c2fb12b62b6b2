// The data-set grid's saved view: the record's bytes, a round trip through a
// grid (the font weight loses its low four bits), fields of 0 keeping the
// grid's values, and a damaged record leaving a working grid.
#include "ui/grid/GridViewState.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include <array>
#include <cmath>
#include <limits>

#include "base/Arry.h"
#include "support/ScriptedPrompts.h"
#include "ui/grid/DSetGrid.h"
#include "ui/grid/GEdit.h"
#include "ui/grid/GridModel.h"

namespace ORV_UNITY_ID {

namespace {

// Element i holds the value i, so a row number and its value agree.
Arry Ramp(uint32_t n)
{
    Arry a;
    a.Init1D(ArryElemType::Double, n);
    for (uint32_t i = 0; i < n; ++i)
        *reinterpret_cast<double*>(a.Elem1D(i)) = i;
    return a;
}

}  // namespace

TEST(GridViewState, RecordBytesAreLittleEndianFieldByField)
{
    GridViewState s;
    s.owner = 5;
    // Several fields share this number, as the getters below show: 0x60 is the row height 24 times
    // 4, above two flag bits; 0xF3 is the font height -13 as a signed byte; 0x2B is the weight 688
    // divided by 16.
    s.flags = 0x02BF3063;
    s.row = 1234;
    s.column = 1;
    s.upperLimit = 100;
    s.lowerLimit = -1.5;
    s.digits = 5;
    s.colWidth = 90;
    // Four 32-bit integers, two doubles and two more integers make 40 bytes. The lowest byte comes
    // first: row 1234 is 0x04D2 and is written as D2 04.
    const std::array<uint8_t, 40> golden = {
        0x05, 0, 0, 0,  0x63, 0x30, 0xBF, 0x02,  0xD2, 0x04, 0, 0,  0x01, 0, 0, 0,
        0, 0, 0, 0, 0, 0, 0x59, 0x40,                // 100.0
        0, 0, 0, 0, 0, 0, 0xF8, 0xBF,                // -1.5
        0x05, 0, 0, 0,  0x5A, 0, 0, 0};
    std::array<uint8_t, 40> bytes{};
    s.Write(bytes.data());
    EXPECT_EQ(bytes, golden);
    // Reads the golden bytes and not the ones just written, so an error made alike in Write and
    // Read would still show.
    const GridViewState back = GridViewState::Read(golden.data());
    EXPECT_EQ(back.flags, 0x02BF3063u);
    EXPECT_EQ(back.RowHeight(), 24);
    EXPECT_EQ(back.FontHeight(), -13);
    EXPECT_EQ(back.FontWeight(), 688);
    EXPECT_EQ(back.lowerLimit, -1.5);
}

TEST(GridViewState, AGridSavesAndRestoresItsView)
{
    ScriptedPrompts prompts;
    PromptsScope scope(prompts);
    QWidget dialog;
    Arry x = Ramp(2000), y = Ramp(2000);
    auto* g = new DSetGrid(&dialog, 500, &x, &y, nullptr, true);
    g->setGeometry(0, 0, 300, 200);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog, 30000));
    QApplication::processEvents();
    GridModel& m = g->Model();
    m.rowHeight = 24;
    // The record keeps the weight in steps of 16: 700 / 16 is 43 after truncation, and 43 * 16
    // gives the 688 expected below.
    m.SetFontAttributes(nullptr, -13, 700, 0);
    g->upperLimit = 100;
    g->lowerLimit = -1.5;
    g->SetDigits(5);
    m.SetColumnWidth(90);
    m.SetCurrentCell(1234, 1);
    // Changes the data, so that the record carries a modified state for the second grid to take
    // over.
    g->SetCell(3, 1, 7.0);
    GridViewState s;
    s.owner = 5;
    g->GetViewState(s);
    // The owner is the caller's field; filling in the view leaves it alone.
    EXPECT_EQ(s.owner, 5);
    EXPECT_EQ(s.flags, 0x02BF3062u);
    EXPECT_EQ(s.row, 1234);
    EXPECT_EQ(s.column, 1);
    EXPECT_EQ(s.digits, 5);
    EXPECT_EQ(s.colWidth, 90);

    // The second grid gets as many rows as the first, so the saved row 1234 exists there too.
    Arry x2 = Ramp(2000), y2 = Ramp(2000);
    auto* h = new DSetGrid(&dialog, 600, &x2, &y2, nullptr, true);
    h->setGeometry(0, 0, 300, 200);
    h->show();
    QApplication::processEvents();
    // Set by hand, so that the second grid has to take the row-wise state from the record.
    s.flags |= GridViewState::kRowWise;
    h->SetViewState(s);
    EXPECT_TRUE(h->rowWise);
    EXPECT_TRUE(h->dataModified);
    EXPECT_EQ(h->Model().rowHeight, 24);
    EXPECT_EQ(h->Model().logFont.weight, 688);
    EXPECT_EQ(h->Model().logFont.height, -13);
    // The record holds 5, while the editor keeps the same setting as -5.
    EXPECT_EQ(h->ValueEditor()->Digits(), -5);
    EXPECT_EQ(h->upperLimit, 100.0);
    EXPECT_EQ(h->Model().colWidth, 90);

    // Fields of 0 keep the grid's row height, font and width.
    GridViewState zero;
    zero.upperLimit = 1;
    h->SetViewState(zero);
    EXPECT_EQ(h->Model().rowHeight, 24);
    EXPECT_EQ(h->Model().logFont.weight, 688);
    EXPECT_EQ(h->Model().colWidth, 90);
    // The flags are no such fields: a cleared row-wise bit is applied and does not mean "keep".
    EXPECT_FALSE(h->rowWise);
}

TEST(GridViewState, ADamagedRecordLeavesAWorkingGrid)
{
    ScriptedPrompts prompts;
    PromptsScope scope(prompts);
    QWidget dialog;
    Arry x = Ramp(10);
    auto* g = new DSetGrid(&dialog, 500, &x, nullptr, nullptr, true);
    g->setGeometry(0, 0, 300, 200);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog, 30000));
    QApplication::processEvents();
    GridViewState s;
    // Sets every bit above the two lowest, which drives the packed row height and font fields to
    // extreme values.
    s.flags = 0xFFFFFFFC & ~GridViewState::kModified;
    s.colWidth = 0x7FFFFFFF;
    s.digits = 1000000000;
    s.row = -5;
    s.column = 1000;
    // Comparisons with NaN are false, so no value counts as above or below these limits.
    s.upperLimit = s.lowerLimit = std::numeric_limits<double>::quiet_NaN();
    g->SetViewState(s);
    // A billion digits are cut down to 13, held as a negative number like the 5 digits above.
    EXPECT_EQ(g->ValueEditor()->Digits(), -13);
    // The row -5 and the column 1000 lie outside the grid; the first cell is current instead.
    EXPECT_EQ(g->Model().CurrentRow(), 0);
    EXPECT_EQ(g->Model().currentColumn, 1);
    EXPECT_GT(g->Model().colWidth, 0);
    QApplication::processEvents();
    // Highlighting is off with NaN limits; editing still works.
    uint32_t back = 0, text = 0x123;
    g->AdjustCellColors(0, 1, back, text);
    EXPECT_EQ(text, 0x123u);
    g->SetCell(2, 1, 5.0);
    // std::get throws if the cell holds another type, so this checks the type as well as the
    // value.
    EXPECT_EQ(std::get<double>(g->GetCell(2, 1)), 5.0);
    EXPECT_TRUE(g->InsertRows(0, 1, true, 1));
    // Lets pending events run with the restored values and the inserted row, so that trouble there
    // shows up within this test.
    QApplication::processEvents();
}

}  // namespace ORV_UNITY_ID
