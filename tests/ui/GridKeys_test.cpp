// The grid's key table and clicks, on a model with a fake cell source and
// editor: which cell becomes current, whether the key is taken, and what the
// grid asks of its dialog and its cells.
#include "ui/grid/GridModel.h"

#include <gtest/gtest.h>

#include "GridFakes.h"

namespace ORV_UNITY_ID {

namespace {

using gridfake::Grid;
using gridfake::Host;

// A grid of 5 columns and 100 rows (fixed, or open-ended with limit 0), 10
// rows in view.
struct KeyCase {
    const char* name;
    GridKey key;
    bool ctrl, shift;
    // Enter mode 0 goes to the next column and wraps, 1 goes to the first column of the next row,
    // 2 leaves the key unhandled, and 3 takes it without moving. Tab mode 0 stops at the ends of
    // the row, 1 wraps, and 2 leaves the grid.
    int enterMode, tabMode;
    uint32_t style;
    int rowLimit;
    int editorKind;
    int row, column;        // start
    int newRow, newColumn;  // result
    bool handled;
    const char* logged;     // an entry the host must have logged, or null
    // The row count expected afterwards. Cases that append a row give 101; the others rely on the
    // default, which also proves that nothing was appended.
    int rowCount = 100;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stand in the namespace of
// KeyCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

class GridKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(GridKeys, MoveTheCurrentCellAsTheTableSays)
{
    const KeyCase& c = GetParam();
    // The 100 rows passed here matter for the cases with limit 0; the rest get their rows from the
    // limit.
    Grid g(c.rowLimit, 100, c.style, c.enterMode, c.tabMode, c.editorKind);
    g.Go(c.row, c.column);
    // The return value tells whether the grid took the key, which is checked apart from the
    // movement: a key can be taken without the cell moving, as at the last cell of a fixed grid.
    EXPECT_EQ(g.model.HandleKey(c.key, 1, c.ctrl, c.shift), c.handled);
    EXPECT_EQ(g.model.CurrentRow(), c.newRow);
    EXPECT_EQ(g.model.currentColumn, c.newColumn);
    EXPECT_EQ(g.model.rowCount, c.rowCount);
    if (c.logged) {
        EXPECT_TRUE(g.host.Logged(c.logged)) << c.logged;
    }
    // Wherever the cell went, the editor stands in it.
    EXPECT_EQ(g.editor.x, (c.newColumn - 1) * 70 + 1);
    // The height follows the row's place in the view, not its number, because page keys scroll the
    // grid. No such correction is needed across: five columns of 70 make 350, which fits in 400.
    EXPECT_EQ(g.editor.y, g.model.rowInView * 20);
}

// Short names for true and false that fill the ctrl, shift and handled places of the table.
constexpr bool C = true, N = false;
constexpr uint32_t kSwap = GS_SWAPROWS;

// Each case reads: name, key, ctrl, shift, Enter mode, Tab mode, style, row limit, editor kind,
// start cell, expected cell, handled, and the log entry required. EnterMode0LastColumnWraps, for
// instance, starts at row 5, column 5 and must end at row 6, column 1. The name becomes part of
// the test's name, so it has to be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, GridKeys,
    ::testing::Values(
        // Enter.
        KeyCase{"EnterMode0NextColumn", GridKey::Enter, N, N, 0, 0, 0, 100, 0, 5, 2, 5, 3, C, nullptr},
        KeyCase{"EnterMode0LastColumnWraps", GridKey::Enter, N, N, 0, 0, 0, 100, 0, 5, 5, 6, 1, C, nullptr},
        KeyCase{"EnterMode0LastCellFixedStays", GridKey::Enter, N, N, 0, 0, 0, 100, 0, 99, 5, 99, 5, C, nullptr},
        KeyCase{"EnterMode0LastCellOpenAppends", GridKey::Enter, N, N, 0, 0, 0, 0, 0, 99, 5, 100, 1, C, "append 100",
                101},
        KeyCase{"EnterMode1NextRowFirstColumn", GridKey::Enter, N, N, 1, 0, 0, 100, 0, 5, 3, 6, 1, C, nullptr},
        KeyCase{"EnterMode3Taken", GridKey::Enter, N, N, 3, 0, 0, 100, 0, 5, 3, 5, 3, C, nullptr},
        KeyCase{"EnterMode2NotHandled", GridKey::Enter, N, N, 2, 0, 0, 100, 0, 5, 3, 5, 3, N, nullptr},
        KeyCase{"CtrlEnterNotHandled", GridKey::Enter, C, N, 0, 0, 0, 100, 0, 5, 3, 5, 3, N, nullptr},
        KeyCase{"ShiftEnterSelects", GridKey::Enter, N, C, 0, 0, GS_MULTISELECT, 100, 0, 5, 3, 5, 3, C, "sel 5 on"},
        // Tab.
        KeyCase{"TabMode0NextColumn", GridKey::Tab, N, N, 0, 0, 0, 100, 0, 5, 3, 5, 4, C, nullptr},
        KeyCase{"TabMode0StaysAtTheEnd", GridKey::Tab, N, N, 0, 0, 0, 100, 0, 5, 5, 5, 5, C, nullptr},
        KeyCase{"ShiftTabMode0StaysAtTheStart", GridKey::Tab, N, C, 0, 0, 0, 100, 0, 5, 1, 5, 1, C, nullptr},
        KeyCase{"TabMode1Wraps", GridKey::Tab, N, N, 0, 1, 0, 100, 0, 5, 5, 6, 1, C, nullptr},
        KeyCase{"ShiftTabMode1WrapsBack", GridKey::Tab, N, C, 0, 1, 0, 100, 0, 5, 1, 4, 5, C, nullptr},
        KeyCase{"ShiftTabMode1FirstCellStays", GridKey::Tab, N, C, 0, 1, 0, 100, 0, 0, 1, 0, 1, C, nullptr},
        KeyCase{"TabMode1LastCellFixedStays", GridKey::Tab, N, N, 0, 1, 0, 100, 0, 99, 5, 99, 5, C, nullptr},
        KeyCase{"CtrlTabLeaves", GridKey::Tab, C, N, 0, 1, 0, 100, 0, 5, 3, 5, 3, C, "next control"},
        KeyCase{"CtrlShiftTabLeavesBack", GridKey::Tab, C, C, 0, 0, 0, 100, 0, 5, 3, 5, 3, C, "prev control"},
        KeyCase{"TabMode2Leaves", GridKey::Tab, N, N, 0, 2, 0, 100, 0, 5, 3, 5, 3, C, "next control"},
        // Escape.
        KeyCase{"EscapeCancelsTheDialog", GridKey::Escape, N, N, 0, 0, 0, 100, 0, 5, 3, 5, 3, C, "cancel"},
        KeyCase{"CtrlEscapeNotHandled", GridKey::Escape, C, N, 0, 0, 0, 100, 0, 5, 3, 5, 3, N, nullptr},
        // Pages.
        KeyCase{"PageUp", GridKey::PageUp, N, N, 0, 0, 0, 100, 0, 50, 2, 40, 2, C, nullptr},
        KeyCase{"PageUpStopsAtRow0", GridKey::PageUp, N, N, 0, 0, 0, 100, 0, 4, 2, 0, 2, C, nullptr},
        KeyCase{"CtrlPageUpFirstRow", GridKey::PageUp, C, N, 0, 0, 0, 100, 0, 50, 2, 0, 2, C, nullptr},
        KeyCase{"PageDown", GridKey::PageDown, N, N, 0, 0, 0, 100, 0, 50, 2, 60, 2, C, nullptr},
        KeyCase{"CtrlPageDownLastRow", GridKey::PageDown, C, N, 0, 0, 0, 100, 0, 5, 2, 99, 2, C, nullptr},
        KeyCase{"CtrlPageDownLastRowOpen", GridKey::PageDown, C, N, 0, 0, 0, 0, 0, 5, 2, 99, 2, C, nullptr},
        // End and Home.
        KeyCase{"EndToTheEditor", GridKey::End, N, N, 0, 0, 0, 100, 0, 5, 2, 5, 2, N, nullptr},
        KeyCase{"CtrlEndLastColumn", GridKey::End, C, N, 0, 0, 0, 100, 0, 5, 2, 5, 5, C, nullptr},
        KeyCase{"HomeToTheEditor", GridKey::Home, N, N, 0, 0, 0, 100, 0, 5, 4, 5, 4, N, nullptr},
        KeyCase{"CtrlHomeFirstColumn", GridKey::Home, C, N, 0, 0, 0, 100, 0, 5, 4, 5, 1, C, nullptr},
        // Arrows.
        KeyCase{"Left", GridKey::Left, N, N, 0, 0, 0, 100, 0, 5, 4, 5, 3, C, nullptr},
        KeyCase{"Right", GridKey::Right, N, N, 0, 0, 0, 100, 0, 5, 4, 5, 5, C, nullptr},
        KeyCase{"Up", GridKey::Up, N, N, 0, 0, 0, 100, 0, 5, 2, 4, 2, C, nullptr},
        KeyCase{"UpOnRow0Stays", GridKey::Up, N, N, 0, 0, 0, 100, 0, 0, 2, 0, 2, C, nullptr},
        KeyCase{"Down", GridKey::Down, N, N, 0, 0, 0, 100, 0, 5, 2, 6, 2, C, nullptr},
        KeyCase{"DownOnLastRowOpenAppends", GridKey::Down, N, N, 0, 0, 0, 0, 0, 99, 2, 100, 2, C, "append 100", 101},
        KeyCase{"CtrlUpSwapsUnder0x200", GridKey::Up, C, N, 0, 0, kSwap, 100, 0, 5, 2, 4, 2, C, nullptr},
        KeyCase{"CtrlUpOnRow0Under0x200Stays", GridKey::Up, C, N, 0, 0, kSwap, 100, 0, 0, 2, 0, 2, C, nullptr},
        KeyCase{"CtrlDownSwapsUnder0x200", GridKey::Down, C, N, 0, 0, kSwap, 100, 0, 5, 2, 6, 2, C, nullptr},
        KeyCase{"CtrlDownOnLastRowUnder0x200Stays", GridKey::Down, C, N, 0, 0, kSwap, 100, 0, 99, 2, 99, 2, C,
                nullptr},
        KeyCase{"CtrlUpTextEditorDoesNotSpin", GridKey::Up, C, N, 0, 0, 0, 100, 0, 5, 2, 5, 2, N, nullptr},
        KeyCase{"CtrlUpDoubleEditorSpins", GridKey::Up, C, N, 0, 0, 0, 100, 7, 0, 2, 0, 2, C, nullptr},
        // Insert and Delete.
        KeyCase{"CtrlInsertInsertsARow", GridKey::Insert, C, N, 0, 0, 0, 100, 0, 5, 2, 5, 2, C, "insert 5"},
        KeyCase{"InsertToTheEditor", GridKey::Insert, N, N, 0, 0, 0, 100, 0, 5, 2, 5, 2, N, nullptr},
        KeyCase{"CtrlDeleteDeletesTheRow", GridKey::Delete, C, N, 0, 0, 0, 100, 0, 5, 2, 5, 2, C, "delete 5"},
        KeyCase{"DeleteToTheEditor", GridKey::Delete, N, N, 0, 0, 0, 100, 0, 5, 2, 5, 2, N, nullptr},
        KeyCase{"OtherKeysNotHandled", GridKey::Other, N, N, 0, 0, 0, 100, 0, 5, 2, 5, 2, N, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(GridKeySwap, CtrlUpCarriesTheRowUpAndTheCellFollows)
{
    Grid g(100, 100, GS_SWAPROWS);
    g.Go(5, 2);
    // The repeat count 2 carries the row up by two. The result is that of two swaps of neighbours:
    // 5 with 4, then 4 with 3, which leaves the old rows 5, 3, 4 in places 3, 4, 5.
    g.model.HandleKey(GridKey::Up, 2, true, false);
    EXPECT_EQ(g.model.CurrentRow(), 3);
    // Row 5's cells went up to row 3; rows 3 and 4 moved down by one.
    EXPECT_EQ(gridfake::CellText(g.host.cells[{3, 1}]), "5,1");
    EXPECT_EQ(gridfake::CellText(g.host.cells[{4, 1}]), "3,1");
    EXPECT_EQ(gridfake::CellText(g.host.cells[{5, 1}]), "4,1");
    // The editor shows the cell that travelled with the row, not the one that used to be in row 3.
    EXPECT_EQ(g.editor.Text(), "5,2");
}

TEST(GridKeySpin, TenStepsAHundredWithShiftDownDivides)
{
    // Kind 7 is the one the fake editor agrees to spin.
    Grid g(100, 100, 0, 0, 0, 7);
    g.Go(2, 2);
    EXPECT_TRUE(g.model.HandleKey(GridKey::Up, 1, true, false));
    EXPECT_TRUE(g.model.HandleKey(GridKey::Up, 2, true, true));
    EXPECT_TRUE(g.model.HandleKey(GridKey::Down, 1, true, false));
    // The step is 10, or 100 with Shift, times the repeat count: one press gives 10, and two with
    // Shift give 200. Down turns the direction to -1 and leaves the count positive.
    EXPECT_EQ(g.editor.spins, (std::vector<std::pair<int, int>>{{1, 10}, {1, 200}, {-1, 10}}));
    // A modified value that fails its check is not spun.
    g.editor.Type("x");
    g.editor.valid = false;
    // The key is still reported as taken, so a failed check does not pass it on to anyone else;
    // that no spin happened shows in the unchanged size.
    EXPECT_TRUE(g.model.HandleKey(GridKey::Up, 1, true, false));
    EXPECT_EQ(g.editor.spins.size(), 3u);
}

TEST(GridKeyEnter, ARefusedValueKeepsTheCell)
{
    Grid g(100, 100);
    g.Go(5, 2);
    g.editor.Type("1.234,5");
    g.editor.valid = false;
    // Taken although nothing moved: the refused text stays in the editor for correction.
    EXPECT_TRUE(g.model.HandleKey(GridKey::Enter, 1, false, false));
    EXPECT_EQ(g.model.CurrentRow(), 5);
    EXPECT_EQ(g.model.currentColumn, 2);
    EXPECT_EQ(g.editor.Text(), "1.234,5");
    // Once valid, Enter stores it and moves on.
    g.editor.valid = true;
    g.model.HandleKey(GridKey::Enter, 1, false, false);
    EXPECT_EQ(g.model.currentColumn, 3);
    EXPECT_EQ(gridfake::CellText(g.host.cells[{5, 2}]), "1.234,5");
}

TEST(GridKeyInsert, RepeatsUntilTheFirstRefusal)
{
    Grid g(100, 100);
    g.Go(5, 2);
    // Of the four repeats, two succeed, the third is refused and the fourth is not tried. The host
    // logs the refused call too, hence three entries.
    g.host.insertsLeft = 2;
    g.model.HandleKey(GridKey::Insert, 4, true, false);
    int inserts = 0;
    for (const std::string& e : g.host.log)
        inserts += e == "insert 5";
    EXPECT_EQ(inserts, 3);
}

TEST(GridKeyLockedCells, WalkOverCellsThatCannotBeEdited)
{
    Grid g(100, 100);
    // States 2 and 3 both keep the editor out, so Tab from column 2 passes over columns 3 and 4
    // and lands on 5.
    g.host.states[{5, 3}] = 2;
    g.host.states[{5, 4}] = 3;
    g.Go(5, 2);
    g.model.HandleKey(GridKey::Tab, 1, false, false);
    EXPECT_EQ(g.model.currentColumn, 5);
    // Down into a row whose cell is locked: the editor goes to the nearest
    // column that takes it.
    g.host.states[{6, 5}] = 2;
    g.model.HandleKey(GridKey::Down, 1, false, false);
    EXPECT_EQ(g.model.CurrentRow(), 6);
    EXPECT_EQ(g.model.currentColumn, 4);
}

TEST(GridKeyColumns, WalkingOutOfTheCellAreaScrollsTheColumnIntoView)
{
    // Ten columns of 70 in 400 pixels.
    Grid g(100, 100, 0, 0, 0, 0, 10);
    // Column 5 ends at 350, inside the 400 pixels, so the grid has not scrolled yet.
    g.Go(3, 5);
    EXPECT_EQ(g.model.hScrollPos, 0);
    g.model.HandleKey(GridKey::Tab, 1, false, false);
    EXPECT_EQ(g.model.currentColumn, 6);
    EXPECT_EQ(g.model.hScrollPos, 20);  // the editor's right edge 420 comes to 400
    // Column 6 starts at 5 * 70 + 1 = 351; less the scroll of 20 that is 331.
    EXPECT_EQ(g.model.editorX, 331);
    EXPECT_EQ(g.editor.x, 331);
    EXPECT_TRUE(g.host.Logged("scroll -20,0"));
    g.model.HandleKey(GridKey::End, 1, true, false);
    EXPECT_EQ(g.model.currentColumn, 10);
    // Column 10 starts at 631 and its editor ends at 631 + 69 = 700, so bringing that edge to 400
    // takes a scroll of 300.
    EXPECT_EQ(g.model.hScrollPos, 300);
    EXPECT_EQ(g.model.editorX + 69, 400);
    g.model.HandleKey(GridKey::Home, 1, true, false);
    EXPECT_EQ(g.model.currentColumn, 1);
    // Going left, the grid scrolls just far enough for the editor's left edge to reach 0. Column 1
    // starts at 1, so the position stops at 1, not 0.
    EXPECT_EQ(g.model.hScrollPos, 1);
    EXPECT_EQ(g.model.editorX, 0);
    // Never past the columns' end.
    g.model.HScrollTo(5000);
    EXPECT_EQ(g.model.hScrollPos, g.model.totalWidth - g.model.cellWidth);
}

// Clicks in grid coordinates: columns 70 wide, rows 20 high.
TEST(GridClicks, AClickMakesItsCellCurrent)
{
    Grid g(100, 100);
    g.Go(2, 2);
    // The point is x 220, y 104. Dividing by 70 and 20 gives 3 and 5: the fourth column, counted
    // from 1, and row 5, counted from 0.
    g.model.MouseEvent(0, 3 * 70 + 10, 5 * 20 + 4, GridMouse::LButtonDown, true);
    EXPECT_EQ(g.model.CurrentRow(), 5);
    EXPECT_EQ(g.model.currentColumn, 4);
    EXPECT_EQ(g.editor.Text(), "5,4");
    EXPECT_TRUE(g.host.Logged("focus " + std::to_string(static_cast<int>(GridFocus::Editor))));
    // Other messages change nothing.
    g.model.MouseEvent(0, 10, 10, GridMouse::LButtonUp, true);
    g.model.MouseEvent(0, 10, 10, GridMouse::LButtonDblClk, true);
    EXPECT_EQ(g.model.CurrentRow(), 5);
}

TEST(GridClicks, ALockedCellMovesTheRowNotTheEditor)
{
    for (int state : {2, 3}) {
        Grid g(100, 100);
        g.host.states[{6, 4}] = state;
        g.Go(2, 2);
        // The click falls in column 4 of row 6, which is locked. The row is still taken over,
        // while the editor stays in column 2 and loads that column's cell of the new row.
        g.model.MouseEvent(0, 3 * 70 + 10, 6 * 20 + 4, GridMouse::LButtonDown, true);
        EXPECT_EQ(g.model.CurrentRow(), 6) << state;
        EXPECT_EQ(g.model.currentColumn, 2) << state;
        EXPECT_EQ(g.editor.Text(), "6,2") << state;
    }
}

TEST(GridClicks, AClickOnTheCurrentCellPlacesTheCaret)
{
    Grid g(100, 100);
    g.Go(2, 2);
    g.editor.Type("12");
    // The point 100, 45 lies in row 2, column 2, which is already current, so the click is passed
    // to the editor with its coordinates unchanged.
    g.model.MouseEvent(0, 70 + 30, 2 * 20 + 5, GridMouse::LButtonDown, true);
    EXPECT_TRUE(g.host.Logged("click editor 100,45"));
    EXPECT_TRUE(GridModel::ignoreNextClick);
    EXPECT_EQ(g.editor.Text(), "12");  // not reloaded
    // The editor hands the click back; the grid lets it go once.
    g.model.MouseEvent(0, 70 + 30, 2 * 20 + 5, GridMouse::LButtonDown, false);
    // The flag is static and so shared by all models; left standing, it would swallow the first
    // click of some later grid.
    EXPECT_FALSE(GridModel::ignoreNextClick);
    EXPECT_EQ(g.editor.Text(), "12");
}

TEST(GridClicks, StripClicksKeepTheOtherCoordinate)
{
    Grid g(100, 100);
    g.Go(2, 2);
    // The title strip: y above the cells, the column follows x.
    g.model.MouseEvent(0, 3 * 70 + 10, -8, GridMouse::LButtonDown, true);
    EXPECT_EQ(g.model.CurrentRow(), 2);
    EXPECT_EQ(g.model.currentColumn, 4);
    // The row-title strip: x left of the cells, the row follows y.
    g.model.MouseEvent(0, -20, 7 * 20 + 3, GridMouse::LButtonDown, true);
    // A y of 143 divided by 20 gives row 7.
    EXPECT_EQ(g.model.CurrentRow(), 7);
    EXPECT_EQ(g.model.currentColumn, 4);
}

TEST(GridClicks, ARefusedValueKeepsTheCell)
{
    Grid g(100, 100);
    g.Go(2, 2);
    g.editor.Type("x");
    g.editor.valid = false;
    // This click aims at another row, the next at another column of the same row, so the refusal
    // is tried on both ways out of the cell.
    g.model.MouseEvent(0, 10, 6 * 20 + 3, GridMouse::LButtonDown, true);
    g.model.MouseEvent(0, 4 * 70 + 3, 2 * 20 + 3, GridMouse::LButtonDown, true);
    EXPECT_EQ(g.model.CurrentRow(), 2);
    EXPECT_EQ(g.model.currentColumn, 2);
}

TEST(GridClicks, ListModeClickSelectsTheRow)
{
    Host host;
    // No editor is set on this model; the style alone puts it in list mode, where a click selects
    // a row.
    GridModel m(host, 100, 0, 0, 0, GS_SINGLESELECT | GS_VSCROLL);
    m.FirstPaintSetup(0, 0, 400, 215, GridModel::PartSizes{});
    m.MouseEvent(0, 10, 3 * 20 + 3, GridMouse::LButtonDown, true);
    EXPECT_EQ(m.CurrentRow(), 3);
    EXPECT_TRUE(m.IsRowSelected(3));
    // In list mode the keys go to the vertical bar.
    EXPECT_TRUE(host.Logged("focus " + std::to_string(static_cast<int>(GridFocus::VScroll))));
}

TEST(GridFocusRequests, BeforeSetUpTheFocusOnlyCountsRequests)
{
    Host host;
    gridfake::Editor editor;
    GridModel m(host, 100, 0, 0, 0, 0);
    m.SetEditor(&editor, 5, 0);
    // A loss of focus before any gain must not upset the count: the GotFocus that follows still
    // brings it to 1.
    m.LostFocus();
    m.GotFocus();
    EXPECT_EQ(m.currentColumn, 0);
    EXPECT_EQ(m.pendingActivation, 1);
    m.GotFocus();
    EXPECT_EQ(m.pendingActivation, 2);
    m.FirstPaintSetup(0, 0, 400, 215, GridModel::PartSizes{});
    m.GotFocus();
    // Once the layout exists, gaining the focus puts the editor into the first column and shows
    // it.
    EXPECT_EQ(m.currentColumn, 1);
    EXPECT_TRUE(editor.visible);
}

TEST(GridCommit, UnderTheFocusLossStyleTheEditorIsStoredWhenItLeaves)
{
    for (bool commit : {false, true}) {
        // The explicit uint32_t gives both branches of the conditional the same type.
        Grid g(100, 100, commit ? uint32_t{GS_COMMITONFOCUSLOSS} : 0u);
        g.Go(1, 1);
        g.editor.Type("a");
        g.model.EditorLostFocus();
        // Without the style the text stays in the editor and no cell is written. The count is
        // reliable because reading from the fake host adds no entries.
        EXPECT_EQ(g.host.cells.count({1, 1}), commit ? 1u : 0u);
        // A move to the same row stores too.
        g.editor.Type("b");
        // Row 1 is already current, so the result is 0, meaning no movement, yet the style still
        // has the editor stored.
        EXPECT_EQ(g.model.GoToRow(1, true), 0);
        EXPECT_EQ(g.host.cells.count({1, 1}), commit ? 1u : 0u);
        if (commit) {
            EXPECT_EQ(gridfake::CellText(g.host.cells[{1, 1}]), "b");
        }
    }
}

TEST(GridCellState, LockedCellsAreNeitherEditedNorStored)
{
    Grid g(100, 100);
    g.Go(1, 2);
    g.editor.Type("a");
    g.model.SetCellState(2);
    // Storing into a locked cell reports success although nothing is written; a failure here would
    // look like a refused value.
    EXPECT_TRUE(g.model.StoreEditor());
    EXPECT_TRUE(g.host.cells.empty());
    // The state set on the model holds for other columns too, since the host passes it through
    // where the test gives none. It blocks activation until it is set back to 0, unless the call
    // is forced.
    EXPECT_FALSE(g.model.ActivateColumn(3));
    EXPECT_TRUE(g.model.ActivateColumn(3, true));  // forced
    g.model.SetCellState(0);
    EXPECT_TRUE(g.model.ActivateColumn(4));
}

TEST(GridCanClose, StoresAModifiedEditor)
{
    Grid g(100, 100);
    g.Go(1, 1);
    // An editor without changes has nothing to store and does not stand in the way of closing.
    EXPECT_TRUE(g.model.CanClose());
    g.editor.Type("x");
    g.editor.valid = false;
    // A modified value that fails its check blocks closing; once it is valid, the same call stores
    // it and agrees.
    EXPECT_FALSE(g.model.CanClose());
    g.editor.valid = true;
    EXPECT_TRUE(g.model.CanClose());
    EXPECT_EQ(gridfake::CellText(g.host.cells[{1, 1}]), "x");
}

}  // namespace

}  // namespace ORV_UNITY_ID
