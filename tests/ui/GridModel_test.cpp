// The grid model without a display: clamping and moving the current row,
// row counts and limits, visible rows, swapping rows, the row selection, the
// deferred activation before the first paint and the font face's limit.
#include "ui/grid/GridModel.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>

#include "GridFakes.h"
#include "support/CaseNames.h"
#include "support/TestEnv.h"

namespace ORV_UNITY_ID {

namespace {

using gridfake::Grid;
using gridfake::Host;

// One row of the table: the starting state, the host's answer to a request for more rows, then the
// expected delta and row count. appendTo matters just for Append::Change, where the host puts its
// own row in place of the target.
struct ClampCase {
    const char* name;
    int rowLimit;  // rows of an open-ended grid: 20
    int current;
    int target;
    Host::Append append;
    int appendTo;
    int delta;
    int rowCount;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the struct's namespace.
// Without it a failing case would be printed as raw bytes.
void PrintTo(const ClampCase& c, std::ostream* os) { *os << c.name; }

class ClampRowDelta : public ::testing::TestWithParam<ClampCase> {};

TEST_P(ClampRowDelta, GivesTheRowsToMoveAndAppendsWhereAllowed)
{
    const ClampCase& c = GetParam();
    Grid g(c.rowLimit, 20);
    // The grid is brought to its starting row before the case's append answer is set, so that
    // answer affects just the call under test.
    g.Go(c.current, 1);
    g.host.append = c.append;
    g.host.appendTo = c.appendTo;
    // The result is a distance from the current row, not a row. From 19 to 24 with 20 rows, the
    // count grows to 25 and the delta is 5. If the host changes 25 to 22, the count is 23 and the
    // delta 3. If it refuses 30 from row 5, the last row 19 gives 14.
    EXPECT_EQ(g.model.ClampRowDelta(c.target), c.delta);
    EXPECT_EQ(g.model.rowCount, c.rowCount);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ClampRowDelta,
    ::testing::Values(
        ClampCase{"FixedLimitStopsAtLastRow", 100, 0, 150, Host::Append::Agree, 0, 99, 100},
        ClampCase{"FixedLimitInside", 100, 10, 4, Host::Append::Agree, 0, -6, 100},
        ClampCase{"NegativeTargetGoesToRow0", 100, 10, -5, Host::Append::Agree, 0, -10, 100},
        ClampCase{"OpenEndedAppendsWhenAgreed", 0, 19, 20, Host::Append::Agree, 0, 1, 21},
        ClampCase{"OpenEndedAppendsUpToTarget", 0, 19, 24, Host::Append::Agree, 0, 5, 25},
        ClampCase{"OpenEndedRefusedOnLastRow", 0, 19, 20, Host::Append::Refuse, 0, 0, 20},
        ClampCase{"OpenEndedRefusedGoesToLastRow", 0, 5, 30, Host::Append::Refuse, 0, 14, 20},
        ClampCase{"OpenEndedTargetChangedByHost", 0, 19, 25, Host::Append::Change, 22, 3, 23}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ClampRowDeltaEmpty, NoRowsGiveNoMove)
{
    Host host;
    host.append = Host::Append::Refuse;
    // A limit of 0 makes the grid open-ended, and with no rows and a refusing host there is no
    // last row to clamp to. The result must then be 0 and not a step to row -1.
    GridModel m(host, 0, 0, 0, 0, 0);
    EXPECT_EQ(m.ClampRowDelta(5), 0);
    EXPECT_EQ(m.ClampRowDelta(-3), 0);
    EXPECT_EQ(m.ClampRowDelta(0), 0);
    EXPECT_EQ(m.rowCount, 0);
}

// visibleRows 10, paintedRows 11, 100 rows.
struct GoCase {
    // The expected fields depend on each other: rowInView is the current row less topRow, and
    // moved is the difference between the new and the old current row, not the distance scrolled.
    const char* name;
    int from;
    int target;
    int topRow;
    int rowInView;
    int moved;
};

void PrintTo(const GoCase& c, std::ostream* os) { *os << c.name; }

class GoToRow : public ::testing::TestWithParam<GoCase> {};

TEST_P(GoToRow, ScrollsByWholeRowsAndKeepsTheRowInView)
{
    const GoCase& c = GetParam();
    Grid g(100, 100);
    ASSERT_EQ(g.model.visibleRows, 10);
    ASSERT_EQ(g.model.paintedRows, 11);
    g.Go(c.from, 2);
    // The row keeps its place in the view where it can: from 9 to 50 it stays at place 9, so the
    // top row is 41. From 0 to 95 the top row would be 95, but the last full page starts at 100 -
    // 10 = 90, so the row lands at place 5.
    EXPECT_EQ(g.model.GoToRow(c.target, true), c.moved);
    EXPECT_EQ(g.model.topRow, c.topRow);
    EXPECT_EQ(g.model.rowInView, c.rowInView);
    // The editor stands in the new row and holds its cell; the bar follows.
    EXPECT_EQ(g.editor.Text(), std::to_string(g.model.CurrentRow()) + ",2");
    EXPECT_EQ(g.editor.y, g.model.rowInView * 20);
    // The bar stands for the current row, not for the top row, so it moves even when the target is
    // already in view.
    EXPECT_EQ(g.host.vPos, g.model.CurrentRow());
}

INSTANTIATE_TEST_SUITE_P(
    Table, GoToRow,
    ::testing::Values(GoCase{"OneRowPastTheView", 9, 10, 1, 9, 1}, GoCase{"FarDown", 9, 50, 41, 9, 41},
                      GoCase{"FixedLimitFillsTheLastPage", 0, 95, 90, 5, 95},
                      GoCase{"UpAboveTheView", 50, 45, 45, 0, -5}, GoCase{"InsideTheView", 3, 7, 0, 7, 4},
                      GoCase{"PastTheLimit", 0, 500, 90, 9, 99}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(GoToRowScroll, ShortShiftScrollsTheCellsLongOneRepaints)
{
    Grid g(100, 100);
    g.Go(9, 1);
    g.model.GoToRow(10, true);
    // One row down moves the picture up by one row height, hence -20.
    EXPECT_TRUE(g.host.Logged("scroll 0,-20"));
    EXPECT_TRUE(g.host.Logged("row 9->10"));
    // The first move has logged a scroll, which would spoil the check of the second.
    g.host.log.clear();
    // The step from 10 to 60 is longer than the ten visible rows, so no painted row could be
    // reused by shifting.
    g.model.GoToRow(60, true);
    for (const std::string& e : g.host.log)
        EXPECT_NE(e.rfind("scroll", 0), 0u) << e;
}

TEST(GoToRowSelection, SameRowInMode3TogglesIt)
{
    // Both selection flags together give mode 3, in which arriving at a row selects it. Going to
    // the row already current then toggles the selection, although the returned move is 0.
    Grid g(100, 100, GS_SINGLESELECT | GS_MULTISELECT);
    g.Go(4, 1);
    EXPECT_TRUE(g.model.IsRowSelected(4));  // mode 3 follows the current row
    EXPECT_EQ(g.model.GoToRow(4, true), 0);
    EXPECT_FALSE(g.model.IsRowSelected(4));
    EXPECT_EQ(g.model.GoToRow(4, true), 0);
    EXPECT_TRUE(g.model.IsRowSelected(4));
}

TEST(GoToRowRefused, ARefusedStoreMovesNothing)
{
    // The entry can be refused at two points, by the editor's own check or by the host when it is
    // asked to take the value. Either one must stop the move before the row changes, with the
    // typed text kept.
    for (bool byHost : {false, true}) {
        Grid g(100, 100);
        g.Go(3, 2);
        g.editor.Type("abc");
        if (byHost)
            g.host.canSet = false;
        else
            g.editor.valid = false;
        EXPECT_EQ(g.model.GoToRow(30, true), 0);
        EXPECT_EQ(g.model.CurrentRow(), 3);
        EXPECT_EQ(g.editor.Text(), "abc");
        // Looked up with count, because operator[] on the map would itself create the cell.
        EXPECT_FALSE(g.host.cells.count({3, 2}));
    }
}

TEST(GoToRowStore, AModifiedEditorIsStoredIntoItsCellFirst)
{
    Grid g(100, 100);
    g.Go(3, 2);
    g.editor.Type("7.5");
    // The value has to be stored while the current row is still 3. After the move the editor holds
    // row 4's text, and the entry would be lost or land in the wrong cell.
    g.model.GoToRow(4, true);
    EXPECT_EQ(gridfake::CellText(g.host.cells[{3, 2}]), "7.5");
    EXPECT_TRUE(g.host.Logged("changed 3,2"));
    EXPECT_EQ(g.editor.Text(), "4,2");
}

struct VisibleCase {
    int cellHeight;
    uint32_t style;
    int painted;
};

TEST(SetVisibleRows, APartialRowIsPaintedUnlessWholeRows)
{
    // The height includes the closing line: 201 is ten rows of 20 plus that line, so ten are
    // painted. At 202 one pixel of an eleventh row shows and it is painted too. With GS_WHOLEROWS
    // even 15 spare pixels add none.
    const VisibleCase table[] = {{200, 0, 10}, {215, 0, 11}, {201, 0, 10}, {202, 0, 11}, {215, GS_WHOLEROWS, 10}};
    for (const VisibleCase& c : table) {
        Host host;
        GridModel m(host, 100, 0, 0, 0, c.style);
        // The heights are set by hand because no first paint has worked them out.
        m.rowHeight = 20;
        m.cellHeight = c.cellHeight;
        EXPECT_EQ(m.SetVisibleRows(10), c.painted) << c.cellHeight << " style " << c.style;
        EXPECT_EQ(m.visibleRows, 10);
    }
}

TEST(SetRowCount, ZeroHidesTheEditorAndShrinkingMovesTheRow)
{
    Grid g(0, 50);
    g.Go(40, 1);
    ASSERT_TRUE(g.editor.visible);
    // Row 40 no longer exists, so the current row falls back to the new last one, 29. The scroll
    // range is that last index, not the count.
    g.model.SetRowCount(30);
    EXPECT_EQ(g.model.CurrentRow(), 29);
    EXPECT_EQ(g.host.vRange, 29);
    EXPECT_TRUE(g.editor.visible);
    // With no rows the current row still reads 0, though no such row exists. The range of -1 and
    // the hidden editor tell an empty grid from one with a single row, whose range would be 0.
    g.model.SetRowCount(0);
    EXPECT_FALSE(g.editor.visible);
    EXPECT_EQ(g.model.CurrentRow(), 0);
    EXPECT_EQ(g.host.vRange, -1);
}

TEST(SetRowLimit, SetsCountAndScrollRange)
{
    Grid g(100, 100);
    g.Go(80, 1);
    // A positive limit is also the row count, so both the current row, 80, and the range are
    // pulled back to 49.
    g.model.SetRowLimit(50);
    EXPECT_EQ(g.model.rowCount, 50);
    EXPECT_EQ(g.model.CurrentRow(), 49);
    EXPECT_EQ(g.host.vRange, 49);
    // A negative limit keeps the old limit's rows and scrolls over them.
    g.model.SetRowLimit(-1);
    EXPECT_EQ(g.model.rowCount, 50);
    EXPECT_EQ(g.model.rowLimit, -1);
    EXPECT_EQ(g.host.vRange, 49);
}

TEST(SetCurrentCell, BeforeSetUpIsServedAtTheFirstPaint)
{
    Host host;
    gridfake::Editor editor;
    GridModel m(host, 1000, 0, 0, 0, 0);
    m.SetEditor(&editor, 5, 0);
    // Nothing has been laid out, so there is no row height or visible count to place the editor
    // by. The target is remembered and the editor stays hidden.
    m.SetCurrentCell(400, 2);
    EXPECT_FALSE(editor.visible);
    EXPECT_EQ(m.pendingActivation, 2);
    // The first paint works out the sizes, then serves the stored target and clears
    // pendingActivation. Column 2, counted from 0 in the request, becomes currentColumn 3.
    m.FirstPaintSetup(0, 0, 400, 215, GridModel::PartSizes{});
    EXPECT_EQ(m.CurrentRow(), 400);
    EXPECT_EQ(m.currentColumn, 3);
    EXPECT_LT(m.rowInView, m.visibleRows);
    EXPECT_TRUE(editor.visible);
    EXPECT_EQ(editor.Text(), "400,3");
    EXPECT_EQ(m.pendingActivation, 0);
    // Two requests hand the focus to the frame and back.
    EXPECT_TRUE(host.Logged("focus " + std::to_string(static_cast<int>(GridFocus::Frame))));
}

TEST(SwapRows, ExchangesEveryCellOfTwoRows)
{
    for (int limit : {100, 0}) {  // fixed and open-ended
        Grid g(limit, 100);
        // The editor stands in one of the two rows to be swapped, so that stale text in it would
        // show up.
        g.Go(5, 2);
        g.model.SwapRows(4, 5);
        // Cells are numbered from 1. A cell not yet stored reads as its own "row,column" in the
        // fake host, so after the swap the text names the row it came from.
        for (int c = 1; c <= 5; ++c) {
            EXPECT_EQ(gridfake::CellText(g.host.cells[{4, c}]), "5," + std::to_string(c)) << limit;
            EXPECT_EQ(gridfake::CellText(g.host.cells[{5, c}]), "4," + std::to_string(c)) << limit;
        }
        EXPECT_EQ(g.editor.Text(), "4,2");  // the editor reloads its cell
    }
}

TEST(SwapRows, NothingForTheSameMissingOrNegativeRows)
{
    Grid g(100, 100);
    g.model.SwapRows(3, 3);
    g.model.SwapRows(-1, 3);
    // Row 99 exists but 100 does not. One bad row is enough to leave both untouched.
    g.model.SwapRows(99, 100);
    EXPECT_TRUE(g.host.cells.empty());
    g.Go(3, 1);
    // The current row 3 takes part in the swap and holds an entry its editor rejects. As that
    // entry cannot be stored first, the swap is given up before a cell is written.
    g.editor.Type("x");
    g.editor.valid = false;
    g.model.SwapRows(2, 3);
    EXPECT_TRUE(g.host.cells.empty());
}

TEST(ToggleRowSelection, SeveralRowsStayAscending)
{
    Grid g(100, 100, GS_MULTISELECT);
    // Added out of order, so the ascending result must come from where each row is inserted.
    for (int r : {5, 2, 9})
        EXPECT_TRUE(g.model.ToggleRowSelection(r));
    ASSERT_EQ(g.model.selCount, 3);
    // The store is longer than selCount, having room for ten from the start, so just the first
    // selCount entries mean anything.
    EXPECT_EQ(std::vector<int>(g.model.selection.begin(), g.model.selection.begin() + 3), (std::vector<int>{2, 5, 9}));
    EXPECT_TRUE(g.model.ToggleRowSelection(5));
    EXPECT_EQ(std::vector<int>(g.model.selection.begin(), g.model.selection.begin() + 2), (std::vector<int>{2, 9}));
    EXPECT_FALSE(g.model.IsRowSelected(5));
    EXPECT_TRUE(g.host.Logged("sel 5 on"));
    EXPECT_TRUE(g.host.Logged("sel 5 off"));
}

TEST(ToggleRowSelection, TheStoreGrowsByTen)
{
    Grid g(100, 100, GS_MULTISELECT);
    EXPECT_EQ(g.model.selCapacity, 10);
    // Going down from 72 to 0 puts each new row in front of all stored ones, the case where
    // everything has to shift. The 25 rows pass the capacities 10 and 20 and end at 30.
    for (int r = 24; r >= 0; --r)
        g.model.ToggleRowSelection(r * 3);
    EXPECT_EQ(g.model.selCount, 25);
    EXPECT_EQ(g.model.selCapacity, 30);
    for (int i = 0; i < 25; ++i)
        EXPECT_EQ(g.model.selection[static_cast<size_t>(i)], i * 3);
    EXPECT_TRUE(g.model.IsRowSelected(72));
    EXPECT_FALSE(g.model.IsRowSelected(73));
}

TEST(ToggleRowSelection, SingleModeKeepsOneRow)
{
    Grid g(100, 100, GS_SINGLESELECT);
    EXPECT_TRUE(g.model.ToggleRowSelection(3));
    // Choosing 7 has to drop 3 first. The exact log proves the order off, then on, so the host
    // does not see two selected rows.
    EXPECT_TRUE(g.model.ToggleRowSelection(7));
    EXPECT_FALSE(g.model.IsRowSelected(3));
    EXPECT_TRUE(g.model.IsRowSelected(7));
    EXPECT_EQ(g.host.log, (std::vector<std::string>{"sel 3 on", "sel 3 off", "sel 7 on"}));
    EXPECT_TRUE(g.model.ToggleRowSelection(7));
    EXPECT_FALSE(g.model.IsRowSelected(7));
    // With a limit of 100 the last row is 99; row 100 is refused and reported as false.
    EXPECT_FALSE(g.model.ToggleRowSelection(100));
    g.model.ToggleRowSelection(2);
    // Here -1 is not a bad row but the request to clear the selection. It succeeds, and -1 in the
    // first entry marks that nothing is selected.
    EXPECT_TRUE(g.model.ToggleRowSelection(-1));
    EXPECT_FALSE(g.model.IsRowSelected(2));
    EXPECT_EQ(g.model.selection[0], -1);

    // Without either selection flag there is no selection to change, so toggling fails and leaves
    // the row unselected.
    Grid none(100, 100);
    EXPECT_FALSE(none.model.ToggleRowSelection(3));
    EXPECT_FALSE(none.model.IsRowSelected(3));
}

TEST(RemoveColumnView, MovesTheCurrentColumnLeftAndShrinksTheWidth)
{
    Grid g(100, 100);
    g.Go(0, 4);
    const int total = g.model.totalWidth;
    // Column 2 lies left of the current column 4, so the same column is now number 3. The total
    // loses one column of 70.
    g.model.RemoveColumnView(2);
    EXPECT_EQ(g.model.columnCount, 4);
    EXPECT_EQ(g.model.currentColumn, 3);
    EXPECT_EQ(g.model.totalWidth, total - 70);
    g.Go(0, 4);
    // This time the current column is itself the last one and is removed, so the number drops to
    // the new last column, 3.
    g.model.RemoveColumnView(4);
    EXPECT_EQ(g.model.currentColumn, 3);
    // There is no column 9, so the count stays at 3.
    g.model.RemoveColumnView(9);
    EXPECT_EQ(g.model.columnCount, 3);
}

TEST(SetFontAttributes, TheFaceIsCutAtACharacterBoundary)
{
    Host host;
    GridModel m(host, 1, 0, 0, 0, 0);
    // The two-byte UTF-8 character takes bytes 31 and 32. A cut between them would leave half a
    // character, so the whole of it goes and 30 bytes remain.
    const std::string face = std::string(30, 'a') + "\xC3\xA4" + "b";  // 33 bytes
    m.SetFontAttributes(face.c_str(), 0, 700, 0x00000001);
    EXPECT_EQ(m.logFont.faceName, std::string(30, 'a'));
    EXPECT_EQ(m.logFont.height, -11);  // 0 keeps the height
    EXPECT_EQ(m.logFont.weight, 700);
    EXPECT_EQ(m.logFont.italic, 1);
    // A null face keeps the old name. The last argument packs one byte per attribute: italic in
    // the lowest, underline in the next, the character set in the highest. So 0x01000100 clears
    // italic and sets the other two to 1.
    m.SetFontAttributes(nullptr, -16, 400, 0x01000100);
    EXPECT_EQ(m.logFont.faceName, std::string(30, 'a'));
    EXPECT_EQ(m.logFont.height, -16);
    EXPECT_EQ(m.logFont.italic, 0);
    EXPECT_EQ(m.logFont.underline, 1);
    EXPECT_EQ(m.logFont.charSet, 1);
}

TEST(ChangeColumnWidth, NeverBelowEight)
{
    Grid g(100, 100);
    g.model.ChangeColumnWidth(-100);
    EXPECT_EQ(g.model.colWidth, 8);
    EXPECT_EQ(g.model.totalWidth, 5 * 8 + 1);
    g.model.ChangeColumnWidth(-1);
    EXPECT_EQ(g.model.colWidth, 8);
    // The change counts from the raised width, not from the one asked for before: 8 + 83 = 91.
    g.model.ChangeColumnWidth(83);
    EXPECT_EQ(g.model.colWidth, 91);
    EXPECT_EQ(g.model.totalWidth, 5 * 91 + 1);
}

TEST(ParseCell, NumbersNaNAndInfinityOnly)
{
    Host host;
    double v = 0;
    // The result is an optional error text, so false means the number was accepted. It is returned
    // through v, and blanks around it do no harm.
    EXPECT_FALSE(host.ParseCell(" 2.5 ", v));
    EXPECT_EQ(v, 2.5);
    EXPECT_EQ(host.ParseCell("abc", v).value_or(""), "Die Eingabe stellt keine Zahl dar!");
    EXPECT_EQ(host.ParseCell("", v).value_or(""), "Die Eingabe stellt keine Zahl dar!");
}

// The model, its host interface and the strips' arithmetic, with every
// project header they reach, include no Qt header.
TEST(GridModelFiles, ReachNoQtHeader)
{
    const std::string root = TestSourcePath(__FILE__, "../../");
    // A work list of files still to read; headers found on the way are added to it.
    std::vector<std::string> todo = {"ui/grid/GridModel.h", "ui/grid/GridModel.cpp", "ui/grid/GridEditing.cpp",
                                     "ui/grid/GridHost.h",  "ui/grid/GridStrips.h",  "ui/grid/GridStrips.cpp",
                                     "ui/grid/GridMessages.h"};
    std::set<std::string> seen;
    const std::regex include(R"(^\s*#\s*include\s*[<"]([^>"]+)[>"])");
    while (!todo.empty()) {
        const std::string file = todo.back();
        todo.pop_back();
        // A file already read is passed over, which also ends the walk when headers include each
        // other.
        if (!seen.insert(file).second)
            continue;
        std::ifstream in(root + file);
        ASSERT_TRUE(in) << file;
        for (std::string line; std::getline(in, line);) {
            std::smatch m;
            if (!std::regex_search(line, m, include))
                continue;
            const std::string name = m[1];
            // Qt's class headers have a capital after the Q, as in QString, so a project name such
            // as Queue.h is not reported. The next check covers names like QtGlobal, whose second
            // letter is small.
            EXPECT_FALSE(name.size() > 1 && name[0] == 'Q' && std::isupper(static_cast<unsigned char>(name[1])))
                << file << " includes " << name;
            EXPECT_NE(name.rfind("Qt", 0), 0u) << file << " includes " << name;
            // Just names with a folder that open below the root are followed, which leaves system
            // and library headers out.
            if (name.find('/') != std::string::npos && std::ifstream(root + name)) {
                todo.push_back(name);
                // The source beside a header is read too, since a Qt include could sit there while
                // the header has none.
                const std::string source = name.substr(0, name.size() - 2) + ".cpp";
                if (name.ends_with(".h") && std::ifstream(root + source))
                    todo.push_back(source);
            }
        }
    }
    // Seven files are listed at the start, so more than eight shows that the walk did follow
    // includes and did not pass for lack of input.
    EXPECT_GT(seen.size(), 8u);
}

}  // namespace

}  // namespace ORV_UNITY_ID
