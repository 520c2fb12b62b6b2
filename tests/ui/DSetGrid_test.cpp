// The data-set grid: the three layouts with their titles and counts, the
// insertion and deletion of elements with their limits and questions, copy
// and reference modes, formulas over the set's arrays, the colours of values
// out of range, the row-mode toggle and a screenshot of each layout.
#include "ui/grid/DSetGrid.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QTest>

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "base/Arry.h"
#include "data/d2DSet.h"
#include "platform/PWindow.h"
#include "script/CmdSetFormula.h"
#include "support/ScriptedPrompts.h"
#include "ui/NumberText.h"
#include "ui/grid/GEdit.h"
#include "ui/grid/GridMessages.h"

namespace ORV_UNITY_ID {

namespace {

// The element type must match the double pointer used for writing. The result owns its own
// storage, independent of the vector passed in.
Arry Vector(std::vector<double> values)
{
    Arry a;
    a.Init1D(ArryElemType::Double, static_cast<uint32_t>(values.size()));
    for (uint32_t i = 0; i < values.size(); ++i)
        *reinterpret_cast<double*>(a.Elem1D(i)) = values[i];
    return a;
}

// Ramp(5, 10) gives 10 to 14, so a value read back tells which element it came from.
Arry Ramp(uint32_t n, double from = 0)
{
    std::vector<double> v(n);
    for (uint32_t i = 0; i < n; ++i)
        v[i] = from + i;
    return Vector(std::move(v));
}

// A null array gives an empty vector, because the pointer is tested in the loop condition before
// its size is read.
std::vector<double> Values(const Arry* a)
{
    std::vector<double> v;
    for (uint32_t i = 0; a && i < a->GetSize1D(); ++i)
        v.push_back(a->GetDouble1D(i));
    return v;
}

// Z of nx by ny with Z[i, j] = 10 i + j.
Arry Matrix(int32_t nx, int32_t ny)
{
    Arry z;
    const int32_t extents[2] = {nx, ny};
    z.InitN(ArryElemType::Double, 2, extents);
    for (uint32_t i = 0; i < static_cast<uint32_t>(nx); ++i)
        for (uint32_t j = 0; j < static_cast<uint32_t>(ny); ++j) {
            // The X index comes first and the Y index second. Swapping them would go unnoticed in
            // a sum but not here: 21 can only be Z[2, 1] while Y has at most ten elements.
            const uint32_t idx[2] = {i, j};
            *reinterpret_cast<double*>(z.ElemAddress(idx, 1)) = 10.0 * i + j;
        }
    return z;
}

// A dialog that records the notices of its grid.
class Dialog : public QWidget, public PWindow {
public:
    // The window title is also what the tests expect as the caption of the grid's message boxes.
    Dialog() : PWindow(this) { setWindowTitle("Kurve 1"); }
    intptr_t HandleMessage(unsigned msg, uintptr_t wParam, intptr_t lParam) override
    {
        if (msg == UM_GRIDMODIFIED)
            modified.emplace_back(static_cast<int>(wParam), static_cast<int>(lParam));
        if (msg == UM_GRIDCONTEXTMENU)
            ++menus;
        // Recorded notices still go on to the base class, so the dialog behaves as any other
        // parent window would.
        return PWindow::HandleMessage(msg, wParam, lParam);
    }
    // wParam and lParam of each notice in order of arrival. In the pairs the tests expect, the
    // second number is the modified state, and the first is 1 when that state changed and 0 when
    // it was already set.
    std::vector<std::pair<int, int>> modified;
    int menus = 0;
};

// prompts_ must precede scope_, which refers to it, and dialog_ comes last so that it is destroyed
// first, with the prompts still scripted.
class DSetGridTest : public ::testing::Test {
protected:
    // The grid is not shown here. Tests of data and titles work without a visible window; those
    // that need painting, keys or the mouse call Show() afterwards. Several grids may live on the
    // same dialog.
    DSetGrid* Make(Arry* x, Arry* y, Arry* z, bool copy = true, int id = 500)
    {
        auto* g = new DSetGrid(&dialog_, id, x, y, z, copy);
        g->setGeometry(10, 10, 400, 240);
        return g;
    }
    void Show()
    {
        dialog_.resize(420, 260);
        dialog_.show();
        // A failed ASSERT leaves only this helper, not the test that called it, so the test goes
        // on with an unexposed window.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog_, 30000));
        QApplication::processEvents();
        QApplication::processEvents();
    }
    // Grabs the whole dialog with the grid in it. Pending events are handled first so that the
    // picture shows the latest data and layout.
    void Shoot(const char* name)
    {
        QApplication::processEvents();
        QDir().mkpath("artefacts");
        ASSERT_TRUE(dialog_.grab().toImage().save(QString("artefacts/") + name));
    }

    ScriptedPrompts prompts_;
    PromptsScope scope_{prompts_};
    Dialog dialog_;
};

}  // namespace

TEST_F(DSetGridTest, ColumnModeTitlesTheArraysAndTheirElements)
{
    Arry x = Ramp(5), y = Ramp(5, 10);
    DSetGrid* g = Make(&x, &y, nullptr);
    EXPECT_FALSE(g->IsMatrixMode());
    EXPECT_EQ(g->dataColumns, 2);
    EXPECT_EQ(g->dataRows, 5);
    EXPECT_EQ(g->GetColumnTitle(1), "X");
    EXPECT_EQ(g->GetColumnTitle(2), "Y");
    EXPECT_EQ(g->GetRowTitle(0), "[0]");
    EXPECT_EQ(g->GetRowTitle(4), "[4]");
    EXPECT_EQ(g->GetRowTitle(5), "");
    // One more than the three characters of "[4]", the longest title here.
    EXPECT_EQ(g->RowTitleWidth(), 4);
    // Grid column 0 holds the row titles, so data columns count from 1 while rows count from 0:
    // (3, 2) is Y[3], that is 10 + 3.
    EXPECT_EQ(std::get<double>(g->GetCell(3, 2)), 13.0);
    // A Y alone is titled by its own letter.
    Arry only = Ramp(2);
    DSetGrid* h = Make(nullptr, &only, nullptr);
    EXPECT_EQ(h->GetColumnTitle(1), "Y");
}

// X fills row 0 and Y fills column 1, so a Z of 4 by 3 needs 3 + 1 rows and 4 + 1 columns. Cell
// (r, c) shows Z[c - 2, r - 1]; (2, 4) is therefore Z[2, 1], which is 21.
TEST_F(DSetGridTest, MatrixModeShowsXRowYColumnAndAnEmptyCorner)
{
    Arry x = Ramp(4, 100), y = Ramp(3, 200), z = Matrix(4, 3);
    DSetGrid* g = Make(&x, &y, &z);
    ASSERT_TRUE(g->IsMatrixMode());
    EXPECT_EQ(g->dataRows, 4);
    EXPECT_EQ(g->dataColumns, 5);
    EXPECT_EQ(g->GetRowTitle(0), "X: ");
    EXPECT_EQ(g->GetRowTitle(2), "Z[x,1]");
    EXPECT_EQ(g->GetColumnTitle(1), "Y-Werte");
    EXPECT_EQ(g->GetColumnTitle(3), "Z[1,y]");
    EXPECT_EQ(std::get<double>(g->GetCell(0, 3)), 101.0);
    EXPECT_EQ(std::get<double>(g->GetCell(2, 1)), 201.0);
    EXPECT_EQ(std::get<double>(g->GetCell(2, 4)), 21.0);
    EXPECT_EQ(g->GetCellState(0, 1, 0), 3);
    EXPECT_EQ(g->GetCellState(2, 4, 0), 0);
    // AdjustCellColors changes the colours it is handed, so text is reset before the second call;
    // otherwise the result of the first would hide a failure.
    uint32_t back = 0xFFFFFF, text = 0;
    g->AdjustCellColors(0, 3, back, text);
    EXPECT_EQ(text, 0xFF0000u);
    text = 0;
    g->AdjustCellColors(2, 1, back, text);
    EXPECT_EQ(text, 0xFF0000u);
    // The current cell starts at row 1, the first row below the X values.
    EXPECT_EQ(g->Model().CurrentRow(), 1);
    EXPECT_EQ(g->RowTitleWidth(), 7);
    // The corner cell takes no value.
    g->SetCell(0, 1, 5.0);
    EXPECT_FALSE(g->dataModified);
}

TEST_F(DSetGridTest, ValuesOutOfTheRangeAreColouredAndEqualLimitsSwitchItOff)
{
    Arry x = Vector({-1, 0.5, std::numeric_limits<double>::quiet_NaN(), 5});
    DSetGrid* g = Make(&x, nullptr, nullptr);
    // The lower limit keeps its default, which must lie above -1 and not above 0.5 for these
    // cases. The upper limit itself already counts as out of range: 5 is coloured, while NaN has a
    // colour of its own.
    g->upperLimit = 5;
    const struct {
        int row;
        uint32_t text;
    } cases[] = {{0, 0x0000FF}, {1, 0x123456}, {2, 0xFF00FF}, {3, 0x00C000}};
    for (const auto& c : cases) {
        uint32_t back = 0, text = 0x123456;
        g->AdjustCellColors(c.row, 1, back, text);
        EXPECT_EQ(text, c.text) << c.row;
    }
    // -1 is below both limits of 1, but equal limits mean that no range is set, so the colour
    // passed in survives.
    g->lowerLimit = g->upperLimit = 1;
    uint32_t back = 0, text = 0x123456;
    g->AdjustCellColors(0, 1, back, text);
    EXPECT_EQ(text, 0x123456u);
}

TEST_F(DSetGridTest, RowTitleWidthFollowsTheRowCount)
{
    Arry x = Ramp(12345);
    DSetGrid* g = Make(&x, nullptr, nullptr);
    EXPECT_EQ(g->RowTitleWidth(), 7);
    Arry mx = Ramp(2), my = Ramp(12344), mz = Matrix(2, 12344);
    // Same row count, wider titles: 12344 Y values plus the X row give 12345 rows. The last title
    // grows from "[12344]" with 7 characters to "Z[x,12343]" with 10.
    g->SetData(&mx, &my, &mz, true, true);
    EXPECT_EQ(g->dataRows, 12345);
    EXPECT_EQ(g->RowTitleWidth(), 10);
}

// Insertion and deletion in column mode, worked by hand.
struct ResizeCase {
    const char* what;
    // An empty y means that the grid gets no Y array at all, not one of length zero.
    std::vector<double> x, y;
    // The sign of count picks the operation: positive inserts that many rows at row, negative
    // deletes them.
    int row, count;
    // With fill set, value goes into the new rows; without it, the element at row is repeated, or
    // the last one when appending.
    bool fill;
    double value;
    std::vector<double> newX, newY;
};

class ResizeColumnMode : public DSetGridTest, public ::testing::WithParamInterface<ResizeCase> {};

TEST_P(ResizeColumnMode, RebuildsEachArray)
{
    const ResizeCase& c = GetParam();
    Arry x = Vector(c.x), y;
    if (!c.y.empty())
        y = Vector(c.y);
    DSetGrid* g = Make(&x, c.y.empty() ? nullptr : &y, nullptr);
    // DeleteRows takes a positive number, so the sign that marks a deletion in the table is
    // removed here.
    const bool done = c.count > 0 ? g->InsertRows(c.row, c.count, c.fill, c.value) : g->DeleteRows(c.row, -c.count);
    EXPECT_TRUE(done);
    EXPECT_EQ(Values(g->Get(0)), c.newX);
    if (!c.y.empty()) {
        EXPECT_EQ(Values(g->Get(1)), c.newY);
    }
    EXPECT_TRUE(g->dataModified);
    // The model keeps its own row count, which has to follow the data after each resize or the
    // grid would show rows that do not exist.
    EXPECT_EQ(g->Model().rowCount, g->dataRows);
}

// Arrays may differ in length. Inserting at row 8 into a Y of 6 first pads it up to that row and
// then adds the new element, giving 9; the padding is 0, or the fill value if there is one.
// Deleting at row 2 leaves a Y of one element alone, and so does deleting its only element while X
// still has others. Tests are named by index, because gtest names may not contain the blanks and
// commas of the descriptions.
INSTANTIATE_TEST_SUITE_P(
    DSetGrid, ResizeColumnMode,
    ::testing::Values(
        ResizeCase{"insert duplicates", {1, 2, 3}, {4, 5, 6}, 1, 1, false, 0, {1, 2, 2, 3}, {4, 5, 5, 6}},
        ResizeCase{"insert value", {1, 2, 3}, {4, 5, 6}, 0, 1, true, 9, {9, 1, 2, 3}, {9, 4, 5, 6}},
        ResizeCase{"append value", {1, 2}, {}, 2, 2, true, 7, {1, 2, 7, 7}, {}},
        ResizeCase{"append duplicates last", {1, 2}, {}, 2, 1, false, 0, {1, 2, 2}, {}},
        ResizeCase{"past a shorter array",
                   {0, 1, 2, 3, 4, 5, 6, 7, 8, 9},
                   {1, 1, 1, 1, 1, 1},
                   8,
                   1,
                   false,
                   0,
                   {0, 1, 2, 3, 4, 5, 6, 7, 8, 8, 9},
                   {1, 1, 1, 1, 1, 1, 0, 0, 0}},
        ResizeCase{"past a shorter array, filled",
                   {0, 1, 2, 3, 4, 5, 6, 7, 8, 9},
                   {1, 1, 1, 1, 1, 1},
                   8,
                   1,
                   true,
                   3,
                   {0, 1, 2, 3, 4, 5, 6, 7, 3, 8, 9},
                   {1, 1, 1, 1, 1, 1, 3, 3, 3}},
        ResizeCase{"delete", {1, 2, 3}, {4, 5, 6}, 1, -1, false, 0, {1, 3}, {4, 6}},
        ResizeCase{"delete past a shorter array", {1, 2, 3}, {4}, 2, -1, false, 0, {1, 2}, {4}},
        ResizeCase{"a single element stays", {1, 2}, {4}, 0, -1, false, 0, {2}, {4}}),
    [](const ::testing::TestParamInfo<ResizeCase>& info) { return "case" + std::to_string(info.index); });

TEST_F(DSetGridTest, RefusalsTellTheUserAndChangeNothing)
{
    Arry x = Vector({1});
    DSetGrid* g = Make(&x, nullptr, nullptr);
    // Deleting the only element of the only array would leave nothing, so it is refused with a
    // message, and the modified flag stays clear.
    EXPECT_FALSE(g->DeleteRows(0, 1));
    ASSERT_EQ(prompts_.Boxes().size(), 1u);
    EXPECT_EQ(prompts_.Boxes()[0].text, "Mindestens ein Element muss erhalten bleiben!");
    EXPECT_EQ(prompts_.Boxes()[0].caption, "Kurve 1");
    EXPECT_EQ(prompts_.Boxes()[0].style & 0xF0u, 0x10u);
    EXPECT_EQ(Values(g->Get(0)), std::vector<double>{1});
    EXPECT_FALSE(g->dataModified);
    // Column operations are no column-mode operation: no message.
    EXPECT_FALSE(g->InsertColumns(1, 1, false, 0));
    EXPECT_EQ(prompts_.Boxes().size(), 1u);
}

TEST_F(DSetGridTest, TheSizeLimitIsCheckedBeforeAnythingIsAllocated)
{
    Arry x = Ramp(3);
    DSetGrid* g = Make(&x, nullptr, nullptr);
    // The three existing elements push the total past the limit. The refusal has to come from the
    // arithmetic alone, with the array still at 3 elements afterwards.
    EXPECT_FALSE(g->InsertRows(1, 0x1FFFFFFF, true, 0));
    ASSERT_EQ(prompts_.Boxes().size(), 1u);
    EXPECT_EQ(prompts_.Boxes()[0].text, "Maximale Größe des Datenfeldes wird überschritten!");
    EXPECT_EQ(g->Get(0)->GetSize1D(), 3u);
    // In matrix mode the limit is divided by the other extent (3 rows of Z).
    Arry mx = Ramp(2), my = Ramp(3), mz = Matrix(2, 3);
    g->SetData(&mx, &my, &mz, true, true);
    // Clearing the recorded boxes lets the next check count from zero again.
    prompts_.Clear();
    // One element too many: 0x1FFFFFFF / 3 is 178956970, and the two existing X values plus
    // 178956969 new ones make 178956971.
    EXPECT_FALSE(g->InsertColumns(2, 0x1FFFFFFF / 3 - 1, true, 0));
    ASSERT_EQ(prompts_.Boxes().size(), 1u);
    EXPECT_EQ(prompts_.Boxes()[0].text, "Maximale Größe des Datenfeldes wird überschritten!");
}

TEST_F(DSetGridTest, MatrixColumnInsertionGrowsXAndZ)
{
    Arry x = Ramp(2, 100), y = Ramp(3, 200), z = Matrix(2, 3);
    DSetGrid* g = Make(&x, &y, &z);
    // Before Z column 1 (grid column 3), duplicating it.
    ASSERT_TRUE(g->InsertColumns(3, 1, false, 0));
    // Grid column 3 stands for X[1], because column 1 holds Y and X begins at column 2. Its value
    // 101 is repeated, and the Z values for X[1] are repeated with it, so columns 3 and 4 both
    // show 11 in row 2.
    EXPECT_EQ(Values(g->Get(0)), (std::vector<double>{100, 101, 101}));
    EXPECT_EQ(g->dataColumns, 4);
    EXPECT_EQ(std::get<double>(g->GetCell(2, 4)), 11.0);
    EXPECT_EQ(std::get<double>(g->GetCell(2, 3)), 11.0);
    EXPECT_EQ(std::get<double>(g->GetCell(2, 2)), 1.0);
    // A row deletion takes Y and a Z row.
    ASSERT_TRUE(g->DeleteRows(1, 1));
    EXPECT_EQ(Values(g->Get(1)), (std::vector<double>{201, 202}));
    EXPECT_EQ(std::get<double>(g->GetCell(1, 2)), 1.0);
    EXPECT_EQ(g->dataRows, 3);
}

TEST_F(DSetGridTest, ASectionIsOnlyResizedWhenTheUserAgrees)
{
    Arry x = Ramp(10);
    // Narrows x to four elements from index 2 on, so the grid sees 2, 3, 4, 5 out of ten.
    x.NarrowDimArgs(2, 4, 1, 0);
    // 7 declines and 6 agrees. The order matters, as both rounds share x: declining leaves the
    // section intact for the second round, while agreeing turns x into an ordinary array of five
    // elements.
    for (int answer : {7, 6}) {
        // The answer must be queued before InsertRows, which asks the question while it runs.
        prompts_.QueueAnswer(answer);
        // Reference mode, so the grid works on the caller's narrowed array itself and the outcome
        // can be read from x.
        DSetGrid* g = Make(&x, nullptr, nullptr, false);
        EXPECT_TRUE(g->IsPartial());
        const bool done = g->InsertRows(0, 1, true, -1);
        EXPECT_EQ(done, answer == 6);
        EXPECT_EQ(prompts_.Boxes().back().style & 0xFFu, 0x24u);
        if (answer == 6) {
            EXPECT_EQ(Values(&x), (std::vector<double>{-1, 2, 3, 4, 5}));
            EXPECT_FALSE(g->IsPartial());
        } else {
            EXPECT_EQ(Values(&x), (std::vector<double>{2, 3, 4, 5}));
            EXPECT_EQ(x.CountNarrowedDims(), 1);
        }
        // Each round gets a fresh grid, so the second one starts from x as the first left it and
        // with no state carried over.
        delete g;
    }
}

TEST_F(DSetGridTest, CopyModeLeavesTheCallerReferenceModeKeepsItsObjects)
{
    Arry x = Vector({1, 2});
    DSetGrid* copy = Make(&x, nullptr, nullptr, true);
    // Both the stored cell and the inserted row end up in the grid's own copy, 5, 9, 2, while x
    // keeps 1, 2 for the second grid to start from.
    copy->SetCell(0, 1, 9.0);
    copy->InsertRows(0, 1, true, 5);
    EXPECT_EQ(Values(&x), (std::vector<double>{1, 2}));
    EXPECT_EQ(Values(copy->Get(0)), (std::vector<double>{5, 9, 2}));
    DSetGrid* ref = Make(&x, nullptr, nullptr, false);
    ref->SetCell(1, 1, 7.0);
    ASSERT_TRUE(ref->InsertRows(2, 1, true, 3));
    // The array object must stay the same across a resize, not just its values, since the caller
    // goes on using x through its own variable.
    EXPECT_EQ(ref->Get(0), &x);
    EXPECT_EQ(Values(&x), (std::vector<double>{1, 7, 3}));
}

TEST_F(DSetGridTest, StoredCellsNotifyTheParentOnce)
{
    Arry x = Vector({1, 2});
    DSetGrid* g = Make(&x, nullptr, nullptr);
    g->SetCell(0, 1, 4.0);
    g->SetCell(1, 1, 5.0);
    // Row 7 does not exist, so nothing is stored and no notice is sent. The two valid cells give
    // one notice each, the first marking the change to modified and the second repeating the
    // state.
    g->SetCell(7, 1, 5.0);
    EXPECT_EQ(dialog_.modified, (std::vector<std::pair<int, int>>{{1, 1}, {0, 1}}));
    g->SetModified(false);
    EXPECT_EQ(dialog_.modified.back(), (std::pair<int, int>{1, 0}));
}

TEST_F(DSetGridTest, UnsuitableDataEmptyTheGrid)
{
    Arry x = Ramp(3), y = Ramp(4), z = Matrix(2, 2);
    EXPECT_FALSE(DSetGrid::IsGridShape(GetSetShape(nullptr, nullptr, &z)));
    DSetGrid* g = Make(&x, &y, nullptr);
    // A two-dimensional Z without X and Y is no layout the grid can show. The valid arrays held
    // before are dropped as well, rather than left on display, and later insertions are refused.
    g->SetData(nullptr, nullptr, &z, true, true);
    EXPECT_EQ(g->Get(2), nullptr);
    EXPECT_EQ(g->Model().rowCount, 0);
    EXPECT_EQ(g->dataColumns, 0);
    EXPECT_FALSE(g->InsertRows(0, 1, false, 0));
}

TEST_F(DSetGridTest, FormulasReadTheSetsArrays)
{
    // The evaluator is shared by the whole program, so the previous one is kept and put back at
    // the end. The checks in between are EXPECTs, which do not leave the test early and skip that.
    ArrayFormulaEvaluator previous = SetArrayFormulaEvaluator(EvalSetFormula);
    Arry y = Vector({1.5, 2.5});
    DSetGrid* g = Make(nullptr, &y, nullptr);
    double v = 0;
    // An empty optional means success, with the result in v. DY reads the grid's Y array: 1.5 +
    // 2.5 is 4.
    EXPECT_EQ(g->ParseCell("DY[0]+DY[1]", v), std::nullopt);
    EXPECT_EQ(v, 4.0);
    EXPECT_EQ(g->ParseCell("2*3", v), std::nullopt);
    EXPECT_EQ(v, 6.0);
    // A value that no formula here yields shows that a failed parse leaves v alone.
    v = -1;
    EXPECT_NE(g->ParseCell("DY[0]+", v), std::nullopt);
    EXPECT_EQ(v, -1.0);
    SetArrayFormulaEvaluator(previous);
}

TEST_F(DSetGridTest, RowModeKeepsTheCurrentElement)
{
    Arry x = Ramp(6), y = Ramp(6, 10);
    DSetGrid* g = Make(&x, &y, nullptr);
    Show();
    // SetCurrentCell counts data columns from 0, while currentColumn includes the title column,
    // hence 1 going in and 2 coming out. The current element is Y[3].
    g->Model().SetCurrentCell(3, 1);
    ASSERT_EQ(g->Model().currentColumn, 2);
    g->ToggleRowWise();
    EXPECT_EQ(g->GetRowTitle(0), "X: ");
    EXPECT_EQ(g->GetRowTitle(1), "Y: ");
    EXPECT_EQ(g->GetColumnTitle(4), "[3]");
    // Y[3] stays current: Y is now row 1, and element 3 sits in column 4, after the title column.
    EXPECT_EQ(g->Model().CurrentRow(), 1);
    EXPECT_EQ(g->Model().currentColumn, 4);
    EXPECT_EQ(std::get<double>(g->GetCell(1, 4)), 13.0);
    // Rows are row-mode columns: an insertion takes a column.
    EXPECT_FALSE(g->InsertRows(0, 1, false, 0));
    EXPECT_TRUE(g->InsertColumns(1, 1, true, 0));
    EXPECT_EQ(g->dataColumns, 7);
    // Switching back turns column 4 into row 3 again. The insertion in between left the current
    // position where it was, though the values moved along by one.
    g->ToggleRowWise();
    EXPECT_EQ(g->GetColumnTitle(1), "X");
    EXPECT_EQ(g->Model().CurrentRow(), 3);
    Shoot("dsetgrid_rows.png");
}

TEST_F(DSetGridTest, EnterOnTheLastRowAddsNone)
{
    Arry x = Ramp(3);
    DSetGrid* g = Make(&x, nullptr, nullptr);
    Show();
    g->Model().SetCurrentCell(2, 0);
    // Neither key may append a row or move past the end: the count stays 3 in both model and data,
    // and row 2 stays current.
    g->Model().HandleKey(GridKey::Enter, 1, false, false);
    g->Model().HandleKey(GridKey::Down, 1, false, false);
    EXPECT_EQ(g->Model().rowCount, 3);
    EXPECT_EQ(g->Get(0)->GetSize1D(), 3u);
    EXPECT_EQ(g->Model().CurrentRow(), 2);
}

TEST_F(DSetGridTest, RightClickAsksTheParentForTheMenu)
{
    Arry x = Ramp(3);
    DSetGrid* g = Make(&x, nullptr, nullptr);
    Show();
    // The press goes to the widget that holds the cells, not to the grid around it. No release is
    // sent, so the press alone must bring the request to the parent.
    QTest::mousePress(g->Cells(), Qt::RightButton, {}, QPoint(20, 5));
    EXPECT_EQ(dialog_.menus, 1);
}

TEST_F(DSetGridTest, ScreenshotsOfColumnAndMatrixModeWithColours)
{
    // With the upper limit at 1000, one picture holds a value below the range, one within it, a
    // NaN and one above it.
    Arry x = Vector({-2, 0.5, std::numeric_limits<double>::quiet_NaN(), 1e6, 3});
    Arry y = Ramp(5, -1);
    DSetGrid* g = Make(&x, &y, nullptr);
    g->upperLimit = 1000;
    Show();
    Shoot("dsetgrid_columns.png");
    // Z[0, 0] is overwritten with -5 below, so the matrix picture also has a value under the range
    // among its Z cells.
    Arry mx = Ramp(4, 100), my = Ramp(3, 200), mz = Matrix(4, 3);
    *reinterpret_cast<double*>(mz.Data()) = -5;
    g->SetData(&mx, &my, &mz, true, true);
    Shoot("dsetgrid_matrix.png");
    EXPECT_TRUE(g->IsMatrixMode());
}

TEST_F(DSetGridTest, ACodeMadeGridMakesItsOwnEditor)
{
    Arry x = Ramp(3);
    // The editor's id is the absolute value of the grid's id plus one: -4 gives 5 and 600 gives
    // 601. A negative id also starts with -6 digits instead of -5.
    DSetGrid* g = Make(&x, nullptr, nullptr, true, -4);
    EXPECT_EQ(g->ValueEditor()->Id(), 5);
    EXPECT_EQ(g->ValueEditor()->Digits(), -6);
    DSetGrid* h = Make(&x, nullptr, nullptr, true, 600);
    EXPECT_EQ(h->ValueEditor()->Id(), 601);
    EXPECT_EQ(h->ValueEditor()->Digits(), -5);
}

TEST_F(DSetGridTest, AMillionRowsOpenAtOnce)
{
    // Z is one-dimensional here, so this is the column layout with three columns and not a matrix.
    Arry x = Ramp(1000000), y = Ramp(1000000), z = Ramp(1000000);
    DSetGrid* g = Make(&x, &y, &z);
    Show();
    EXPECT_EQ(g->Model().rowCount, 1000000);
    // Jumps to the last row, in the Z column, so the far end of the data has to be reachable and
    // its events handled, not just the first screenful.
    g->Model().SetCurrentCell(999999, 2);
    QApplication::processEvents();
    EXPECT_EQ(g->GetRowTitle(999999), "[999999]");
    EXPECT_EQ(g->RowTitleWidth(), 9);
}

}  // namespace ORV_UNITY_ID
