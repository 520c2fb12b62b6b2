// The double grid over a caller's table: title formats without printf, the
// copy that only CanClose writes back, the rows shown, the table-modified
// notice, formulas in cells, and a screenshot in a dialog.
#include "ui/grid/DblGrid.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QTest>

#include <cmath>
#include <utility>
#include <vector>

#include "FormulaScope.h"
#include "platform/PWindow.h"
#include "support/ScriptedPrompts.h"
#include "ui/grid/GEdit.h"
#include "ui/grid/GridMessages.h"
#include "ui/grid/GridParts.h"

namespace ORV_UNITY_ID {

namespace {

struct TitleCase {
    const char* format;
    int index;
    const char* title;  // null: invalid format, empty titles
};

// GoogleTest finds this function by its name and the argument's type and uses it to print a
// failing parameter. The null format needs its own text because streaming a null char pointer is
// undefined.
void PrintTo(const TitleCase& c, std::ostream* os) { *os << (c.format ? c.format : "(null)") << " " << c.index; }

// A dialog that records the messages its grid sends.
class Dialog : public QWidget, public PWindow {
public:
    Dialog() : PWindow(this) {}
    intptr_t HandleMessage(unsigned msg, uintptr_t wParam, intptr_t lParam) override
    {
        // Notes the pair as (wParam, lParam) and still hands the message on, so the base class
        // handling stays in place.
        if (msg == UM_TABLEMODIFIED)
            modified.emplace_back(static_cast<int>(wParam), static_cast<int>(lParam));
        return PWindow::HandleMessage(msg, wParam, lParam);
    }
    std::vector<std::pair<int, int>> modified;
};

}  // namespace

class TitleFormats : public ::testing::TestWithParam<TitleCase> {};

TEST_P(TitleFormats, NumberTheTitlesOrLeaveThemEmpty)
{
    const TitleCase& c = GetParam();
    TitleFormat f;
    f.SetFormat(c.format);
    // A null title in the table stands for a refused format: HasFormat is then false and Format
    // gives an empty string.
    EXPECT_EQ(f.HasFormat(), c.title != nullptr);
    EXPECT_EQ(f.Format(c.index), c.title ? c.title : "");
}

// The number between '%' and 'd' is a starting value to which the index is added, not a field
// width: "K%12d." with index 3 gives 12 + 3 = 15, hence "K15.". A missing number starts at 0.
// Starting values must fit a 32-bit int, so 2147483647 passes and 2147483648 is refused, as are
// formats with no number place or with two.
INSTANTIATE_TEST_SUITE_P(
    Table, TitleFormats,
    ::testing::Values(TitleCase{"%d", 0, "0"}, TitleCase{"a%0d", 0, "a0"}, TitleCase{"a%0d", 10, "a10"},
                      TitleCase{" Gw. %1d ", 0, " Gw. 1 "}, TitleCase{"%-1d", 0, "-1"},
                      TitleCase{"K%12d.", 3, "K15."},
                      // A backslash keeps its character, a '%' included.
                      TitleCase{"x\\%%2d", 0, "x\\%2"}, TitleCase{"%2147483647d", 0, "2147483647"},
                      TitleCase{"%-2147483648d", 0, "-2147483648"}, TitleCase{"%d%d", 0, nullptr},
                      TitleCase{"100%%", 0, nullptr}, TitleCase{"%s", 0, nullptr}, TitleCase{"x", 0, nullptr},
                      TitleCase{"%99999999999d", 0, nullptr}, TitleCase{"%2147483648d", 0, nullptr},
                      TitleCase{"%", 0, nullptr}, TitleCase{nullptr, 0, nullptr}));

TEST(TitleFormatList, ListsServeWithoutAFormat)
{
    TitleFormat f;
    f.SetFormat("a%0d");
    // Setting a list drops the format, and setting a format, even a null one, drops the list; the
    // two never serve together here.
    f.SetList({"eins", "zwei"});
    EXPECT_FALSE(f.HasFormat());
    EXPECT_TRUE(f.HasList());
    EXPECT_EQ(f.Format(1), "zwei");
    f.SetFormat(nullptr);
    EXPECT_FALSE(f.HasList());
    EXPECT_EQ(f.Format(0), "");
}

namespace {

// The dialog is declared last and so destroyed first, while the scripted prompts are still
// installed for its grid.
class DblGridTest : public ::testing::Test {
protected:
    DblGrid* Make(double* table, int columns, int rows, bool copy, const char* colFmt, const char* rowFmt,
                  QRect where = QRect(10, 10, 300, 200))
    {
        // The grid is a child of dialog_, which deletes it; the tests keep a plain pointer. Its id
        // is 500, and its editor answers to 501.
        auto* g = new DblGrid(&dialog_, 500, table, columns, rows, copy, colFmt, rowFmt);
        g->setGeometry(where);
        return g;
    }
    void Show()
    {
        dialog_.resize(420, 260);
        dialog_.show();
        // Waits up to 30 seconds for the window to appear, because the layout and visibility
        // checks need a window that is really shown.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog_, 30000));
        QApplication::processEvents();
        QApplication::processEvents();
    }

    ScriptedPrompts prompts_;
    PromptsScope scope_{prompts_};
    Dialog dialog_;
};

}  // namespace

TEST_F(DblGridTest, OneColumnWithoutFormatsHasNoStripsAndFillsTheWidth)
{
    double table[3] = {1, 2, 3};
    DblGrid* g = Make(table, 1, 3, false, nullptr, nullptr);
    Show();
    const GridModel& m = g->Model();
    EXPECT_EQ(m.style & ~0u, 0x18133u);
    EXPECT_EQ(g->TitleStrip(), nullptr);
    EXPECT_EQ(g->RowBar(), nullptr);
    EXPECT_EQ(m.columnCount, 1);
    EXPECT_EQ(m.rowCount, 3);
    // The column reaches the right edge of the cells (the bar's room kept
    // for when it shows).
    EXPECT_GE(m.totalWidth + g->VScroll()->width(), m.cellWidth);
    // With the check above this pins the width between two bounds: the column never exceeds the
    // cells and falls short by at most the width of the vertical bar.
    EXPECT_LE(m.totalWidth, m.cellWidth);
    EXPECT_FALSE(g->HScroll()->isVisible());
    EXPECT_EQ(g->ValueEditor()->Digits(), -5);
    EXPECT_EQ(g->ValueEditor()->Id(), 501);
    EXPECT_EQ(g->ValueEditor()->TextLimit(), 201);
}

TEST_F(DblGridTest, TitlesFollowTheFormatsAndTheRowsShown)
{
    std::vector<double> table(11 * 2, 0.0);
    DblGrid* g = Make(table.data(), 2, 11, false, " Gw. %1d ", "a%0d");
    EXPECT_EQ(g->Model().style, 0x10533u | GS_TITLE | GS_ROWTITLES);
    for (int r = 0; r <= 10; ++r)
        EXPECT_EQ(g->GetRowTitle(r).value_or("?"), "a" + std::to_string(r));
    EXPECT_EQ(g->GetRowTitle(11).value_or("?"), "");
    // Grid columns count from 1 while the format counts from 0, so column 1 is index 0 and shows
    // the starting value 1. Rows count from 0 in both, which is why "a%0d" runs from a0 to a10
    // above.
    EXPECT_EQ(g->GetColumnTitle(1).value_or("?"), " Gw. 1 ");
    EXPECT_EQ(g->GetColumnTitle(3).value_or("?"), "");
    // ShowRows returns the number of rows now shown. Rows beyond it lose their titles, and -1
    // brings back the full 11.
    EXPECT_EQ(g->ShowRows(2), 2);
    EXPECT_EQ(g->Model().rowCount, 2);
    EXPECT_EQ(g->GetRowTitle(2).value_or("?"), "");
    EXPECT_EQ(g->ShowRows(-1), 11);
    EXPECT_EQ(g->Model().rowCount, 11);
    g->SetRowTitleList({"x", "y"});
    EXPECT_EQ(g->GetRowTitle(1).value_or("?"), "y");
    // A new table with a row format replaces the title list, so row 0 goes from "x" to "-1".
    g->SetTable(table.data(), 2, 11, false, nullptr, "%-1d");
    EXPECT_EQ(g->GetRowTitle(0).value_or("?"), "-1");
}

TEST_F(DblGridTest, ACopyIsWrittenBackOnlyByCanClose)
{
    double table[6] = {1, 2, 3, 4, 5, 6};
    DblGrid* g = Make(table, 2, 3, true, nullptr, nullptr);
    Show();
    ASSERT_TRUE(g->KeepsCopy());
    // The row counts from 0 and the column from 1: row 1, column 2 of a two-column table is entry
    // 1 * 2 + (2 - 1) = 3.
    g->SetCell(1, 2, GridCell(40.0));
    EXPECT_EQ(table[3], 4);
    EXPECT_EQ(g->WorkTable()[3], 40);
    EXPECT_EQ(std::get<double>(g->GetCell(1, 2)), 40);
    // Column 0 lies before the first data column and has no entry in the table; such a cell reads
    // as minus infinity.
    EXPECT_EQ(std::get<double>(g->GetCell(1, 0)), -INFINITY);
    // The dialog is cancelled: the caller's table stays.
    EXPECT_EQ(table[3], 4);
    // This call does the writing back: entry 3 of the caller's table changes from 4 to 40 here and
    // not before.
    ASSERT_TRUE(g->CanClose());
    EXPECT_EQ(table[3], 40);

    // Without a copy every stored cell reaches the table at once.
    g->SetTable(table, 2, 3, false, nullptr, nullptr);
    g->SetCell(0, 1, GridCell(-1.0));
    EXPECT_EQ(table[0], -1);
}

TEST_F(DblGridTest, NoCellsNoCopy)
{
    double table[1] = {7};
    // A copy is asked for, but 0 columns by 5 rows leave nothing to copy. CanClose must still
    // agree and must leave the caller's value alone.
    DblGrid* g = Make(table, 0, 5, true, nullptr, nullptr);
    EXPECT_FALSE(g->KeepsCopy());
    EXPECT_TRUE(g->CanClose());
    EXPECT_EQ(table[0], 7);
    g->SetTable(table, 1, 0, true, nullptr, nullptr);
    EXPECT_FALSE(g->KeepsCopy());
}

TEST_F(DblGridTest, TheParentHearsOfTheFirstAndLaterChanges)
{
    double table[4] = {0, 0, 0, 0};
    DblGrid* g = Make(table, 2, 2, false, nullptr, nullptr);
    g->SetCell(0, 1, GridCell(1.0));
    g->SetCell(1, 2, GridCell(2.0));
    ASSERT_EQ(dialog_.modified.size(), 2u);
    // The first change arrives as (1, 1) and the next as (0, 1), so wParam tells the parent
    // whether it is the first one.
    EXPECT_EQ(dialog_.modified[0], std::make_pair(1, 1));
    EXPECT_EQ(dialog_.modified[1], std::make_pair(0, 1));
    EXPECT_TRUE(g->TableModified());
}

TEST_F(DblGridTest, CellsTakeFormulasAndADecimalComma)
{
    FormulaScope formulas;
    double table[2] = {0, 0};
    DblGrid* g = Make(table, 2, 1, false, nullptr, nullptr);
    Show();
    TGDoubleEdit* e = g->ValueEditor();
    ASSERT_EQ(g->Model().currentColumn, 1);
    e->setText("2*3+0.5");
    // The text is set by code, so the editor is marked as modified by hand before StoreEditor is
    // asked to take it over.
    e->SetModified(true);
    ASSERT_TRUE(g->Model().StoreEditor());
    EXPECT_EQ(table[0], 6.5);
    e->setText("1,25");
    e->SetModified(true);
    ASSERT_TRUE(g->Model().StoreEditor());
    EXPECT_EQ(table[0], 1.25);
    e->setText("2*");
    e->SetModified(true);
    // The unfinished formula is refused: StoreEditor returns false and the cell keeps 1.25 from
    // the entry before.
    EXPECT_FALSE(g->Model().StoreEditor());
    EXPECT_EQ(table[0], 1.25);
    // Exactly one box also proves that the two valid entries raised none, and it guards the access
    // to the first box below.
    ASSERT_EQ(prompts_.Boxes().size(), 1u);
    EXPECT_EQ(prompts_.Boxes()[0].caption, "Eingabefehler!");
    EXPECT_FALSE(prompts_.Boxes()[0].text.empty());
}

TEST_F(DblGridTest, ScreenshotInADialogWithTitlesASelectedRowAndTheEditor)
{
    std::vector<double> table;
    // Entry i holds (i - 5) * 1.25, except entry 4, which gets a tiny value that does not fit
    // three decimals.
    for (int i = 0; i < 8 * 3; ++i)
        table.push_back(i == 4 ? 0.000123456 : (i - 5) * 1.25);
    DblGrid* g = Make(table.data(), 3, 8, true, "Spalte %1d", "a%0d", QRect(10, 10, 380, 220));
    g->SetDigits(-3);
    Show();
    g->Model().SetCurrentCell(2, 1);
    // A selected row below the editor's.
    g->Model().selectionMode = 1;
    g->Model().selection = {4};
    g->Model().selCount = 1;
    // The selection was written straight into the model's fields, so the repaint is asked for here
    // before the picture is taken.
    g->Model().InvalidateAll();
    QApplication::processEvents();
    const QImage shot = dialog_.grab().toImage();
    QDir().mkpath("artefacts");
    ASSERT_TRUE(shot.save("artefacts/dblgrid_dialog.png"));
    // The editor stands in row 2, column 2; row 4 shows the highlight.
    EXPECT_TRUE(g->ValueEditor()->isVisible());
    // Row 2 and the second of three columns is entry 2 * 3 + 1 = 7, which holds (7 - 5) * 1.25 =
    // 2.5; the digits setting of -3 shows it with three decimals.
    EXPECT_EQ(g->ValueEditor()->WindowText(), "2.500");
}

}  // namespace ORV_UNITY_ID
