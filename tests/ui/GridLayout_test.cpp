// The placement of the grid's parts as a function of the control's size and
// the parts' sizes, worked by hand: rows 20 high, columns 70 wide, a title
// strip 20 high, a row-title strip 40 wide and scroll bars 16 across.
#include "ui/grid/GridModel.h"

#include <gtest/gtest.h>

#include "GridFakes.h"

namespace ORV_UNITY_ID {

namespace {

// The four sizes stand in the order title height, row-title width, vertical bar width, horizontal
// bar height, as the tests that set just the third or the fourth show.
constexpr GridModel::PartSizes kAll{20, 40, 16, 16};

// The host and the editor are declared before the model, so they are built before it and destroyed
// after it; the model's constructor already receives the host. Keep that order when adding
// members.
struct LaidOut {
    LaidOut(int rowLimit, int rows, uint32_t style, int columns) : model(host, rowLimit, 0, 0, 0, style)
    {
        // Just an open-ended grid takes the row count given here. With a positive limit the
        // argument is ignored, which is why those tests pass 0.
        if (rowLimit <= 0)
            model.SetRowCount(rows);
        model.SetEditor(&editor, columns, 0);
    }
    gridfake::Host host;
    gridfake::Editor editor;
    GridModel model;
};

GridRect R(int l, int t, int r, int b) { return GridRect{l, t, r, b}; }

}  // namespace

TEST(GridPlaceParts, AllPartsAroundTheCells)
{
    LaidOut g(0, 100, GS_VSCROLL | GS_HSCROLL | GS_TITLE | GS_ROWTITLES, 5);
    // Neighbouring parts share one line. The cells start at 39, not 40, and end at 386, while the
    // vertical bar starts at 385. Its 16 pixels then reach 401, one past the control's 400, so the
    // bar costs the cells 14 and not 16.
    const GridModel::Placement p = g.model.FirstPaintSetup(0, 0, 400, 300, kAll);
    const GridModel& m = g.model;
    // 400 - 39 - 14 wide, 300 - 19 - 14 high, plus the last line.
    EXPECT_EQ(m.cellWidth, 347);
    EXPECT_EQ(m.cellHeight, 268);
    // 267 pixels without the last line hold 13 rows of 20 and leave 7, which make the fourteenth,
    // partly painted row.
    EXPECT_EQ(m.visibleRows, 13);
    EXPECT_EQ(m.paintedRows, 14);
    EXPECT_EQ(m.outerWidth, 401);
    EXPECT_EQ(m.outerHeight, 302);
    EXPECT_EQ(p.cells, R(39, 19, 386, 287));
    EXPECT_EQ(p.frame, R(0, 0, 401, 302));
    EXPECT_EQ(p.title, R(39, 0, 386, 20));
    EXPECT_EQ(p.rowBar, R(0, 19, 40, 287));
    EXPECT_EQ(p.vScroll, R(385, 19, 401, 287));
    EXPECT_EQ(p.hScroll, R(39, 286, 386, 302));
    EXPECT_TRUE(p.vScrollShown && p.hScrollShown && p.vScrollEnabled && p.hScrollEnabled);
}

TEST(GridPlaceParts, NoPartsLeaveTheCellsTheWholeControl)
{
    LaidOut g(0, 100, 0, 5);
    const GridModel::Placement p = g.model.FirstPaintSetup(5, 7, 400, 300, GridModel::PartSizes{});
    // 300 / 20 is exactly 15. The cells are 301 high because of the closing line, and that single
    // extra pixel must not count as a sixteenth, partial row.
    EXPECT_EQ(g.model.visibleRows, 15);
    EXPECT_EQ(g.model.paintedRows, 15);
    EXPECT_EQ(p.cells, R(5, 7, 405, 308));
    EXPECT_EQ(p.frame, R(5, 7, 405, 308));
    EXPECT_TRUE(p.title.Empty() && p.rowBar.Empty() && p.vScroll.Empty() && p.hScroll.Empty());
}

TEST(GridPlaceParts, AFittingRowLimitHidesOrDisablesTheVerticalBar)
{
    const GridModel::PartSizes v{0, 0, 16, 0};
    {
        // Five rows need 100 of the 300 pixels, so the limit fits. The hidden bar gives its 14
        // pixels back and the cells take the full 400. Both row counts stop at the limit, although
        // 15 rows would have room.
        LaidOut g(5, 0, GS_VSCROLL | GS_AUTOHIDEVSCROLL, 5);
        const GridModel::Placement p = g.model.FirstPaintSetup(0, 0, 400, 300, v);
        EXPECT_FALSE(p.vScrollShown);
        EXPECT_TRUE(g.model.vScrollHidden);
        EXPECT_EQ(g.model.cellWidth, 400);
        EXPECT_EQ(g.model.outerWidth, 400);
        EXPECT_EQ(g.model.visibleRows, 5);
        EXPECT_EQ(g.model.paintedRows, 5);
    }
    {
        // A disabled bar keeps its place, unlike a hidden one: the cells get 400 - 14 = 386, and
        // the outer width is 385 + 16 = 401.
        LaidOut g(5, 0, GS_VSCROLL | GS_AUTODISABLEVSCROLL, 5);
        const GridModel::Placement p = g.model.FirstPaintSetup(0, 0, 400, 300, v);
        EXPECT_TRUE(p.vScrollShown);
        EXPECT_FALSE(p.vScrollEnabled);
        EXPECT_EQ(g.model.cellWidth, 386);
        EXPECT_EQ(g.model.outerWidth, 401);
        EXPECT_EQ(p.vScroll, R(385, 0, 401, 301));
        EXPECT_EQ(g.model.paintedRows, 5);
    }
    {
        // An open-ended grid always shows it.
        LaidOut g(0, 3, GS_VSCROLL | GS_AUTOHIDEVSCROLL, 5);
        // Three rows would fit as well as the five above, so the difference comes from the missing
        // limit and not from the row count.
        const GridModel::Placement p = g.model.FirstPaintSetup(0, 0, 400, 300, v);
        EXPECT_TRUE(p.vScrollShown);
        EXPECT_EQ(g.model.cellWidth, 386);
    }
}

TEST(GridPlaceParts, OneColumnIsFittedToTheWidthLeftBesideTheBar)
{
    const GridModel::PartSizes v{0, 0, 16, 0};
    {
        // The cells get 200 - 14 = 186. The column takes one less, because the total width is
        // columns times column width plus one closing line: 1 * 185 + 1 = 186, which leaves
        // nothing to scroll.
        LaidOut g(0, 100, GS_VSCROLL | GS_FITCOLUMNS, 1);
        g.model.FirstPaintSetup(0, 0, 200, 100, v);
        EXPECT_EQ(g.model.cellWidth, 186);
        EXPECT_EQ(g.model.colWidth, 185);
        EXPECT_EQ(g.model.totalWidth, 186);
    }
    {
        // The bar hidden by a fitting limit still leaves its room.
        LaidOut g(3, 0, GS_VSCROLL | GS_AUTOHIDEVSCROLL | GS_FITCOLUMNS, 1);
        // Three rows of 20 fit into 100, so the cells use all 200 pixels, yet the column stays the
        // bar's full 16 below that, at 184.
        g.model.FirstPaintSetup(0, 0, 200, 100, v);
        EXPECT_EQ(g.model.cellWidth, 200);
        EXPECT_EQ(g.model.colWidth, 184);
    }
}

TEST(GridPlaceParts, AHeightBelowOneRowShowsOneRowOfThatHeight)
{
    // The row height itself drops from 20 to the 10 available, rather than the visible rows
    // dropping to 0. The cell height is that one row plus its line.
    LaidOut g(0, 100, 0, 5);
    g.model.FirstPaintSetup(0, 0, 400, 10, GridModel::PartSizes{});
    EXPECT_EQ(g.model.rowHeight, 10);
    EXPECT_EQ(g.model.visibleRows, 1);
    EXPECT_EQ(g.model.paintedRows, 1);
    EXPECT_EQ(g.model.cellHeight, 11);
}

TEST(GridPlaceParts, AMoveAloneKeepsTheRowsAndMovesEveryPart)
{
    LaidOut g(0, 100, GS_VSCROLL | GS_HSCROLL | GS_TITLE | GS_ROWTITLES, 5);
    const GridModel::Placement a = g.model.FirstPaintSetup(0, 0, 400, 300, kAll);
    const int rows = g.model.visibleRows;
    // The current row leaves 0 first, so that a move which reset it would be noticed.
    g.model.SetCurrentCell(5, 0);
    // With kNoSize the two zeros are not taken as a new width and height; just the position
    // changes.
    const GridModel::Placement b = g.model.PlaceParts(50, 60, 0, 0, kAll, GridModel::kNoSize);
    EXPECT_EQ(g.model.visibleRows, rows);
    EXPECT_EQ(g.model.CurrentRow(), 5);
    const auto moved = [](GridRect r) { return GridRect{r.left + 50, r.top + 60, r.right + 50, r.bottom + 60}; };
    EXPECT_EQ(b.cells, moved(a.cells));
    EXPECT_EQ(b.frame, moved(a.frame));
    EXPECT_EQ(b.title, moved(a.title));
    EXPECT_EQ(b.rowBar, moved(a.rowBar));
    EXPECT_EQ(b.vScroll, moved(a.vScroll));
    EXPECT_EQ(b.hScroll, moved(a.hScroll));
}

TEST(GridPlaceParts, WideningAScrolledGridScrollsBackAndHidesTheBar)
{
    const GridModel::PartSizes h{0, 0, 0, 16};
    // Five columns of 70 and the line make 351. In a width of 200 that leaves up to 151 to scroll,
    // so position 100 is reachable.
    LaidOut g(0, 100, GS_HSCROLL | GS_AUTOHIDEHSCROLL, 5);
    GridModel::Placement p = g.model.FirstPaintSetup(0, 0, 200, 200, h);
    ASSERT_TRUE(p.hScrollShown);
    g.model.HScrollTo(100);
    ASSERT_EQ(g.model.hScrollPos, 100);
    // At 400 wide all 351 fit and the old position 100 is no longer valid. The cells shift right
    // by 100, which is the positive distance in the logged scroll.
    p = g.model.PlaceParts(0, 0, 400, 200, h);
    EXPECT_EQ(g.model.hScrollPos, 0);
    EXPECT_TRUE(g.host.Logged("scroll 100,0"));
    EXPECT_FALSE(p.hScrollShown);
    EXPECT_TRUE(g.model.hScrollHidden);
    // The bar's height went back to the rows: 200 - 14 + 14, plus the line.
    EXPECT_EQ(g.model.cellHeight, 201);
    EXPECT_EQ(g.model.outerHeight, 201);
}

TEST(GridColumnWidth, StaysAtLeastEightAndIgnoresAZeroChange)
{
    LaidOut g(0, 100, GS_HSCROLL, 5);
    g.model.FirstPaintSetup(0, 0, 400, 200, GridModel::PartSizes{0, 0, 0, 16});
    ASSERT_EQ(g.model.colWidth, 70);
    // The argument is a change, not a width: 70 - 65 would be 5 and is raised to 8. The total
    // follows as 5 * 8 + 1 = 41.
    g.model.ChangeColumnWidth(-65);
    EXPECT_EQ(g.model.colWidth, 8);
    EXPECT_EQ(g.model.totalWidth, 41);
    g.model.ChangeColumnWidth(-1);
    EXPECT_EQ(g.model.colWidth, 8);
    g.model.ChangeColumnWidth(0);
    EXPECT_EQ(g.model.colWidth, 8);
    g.model.ChangeColumnWidth(12);
    EXPECT_EQ(g.model.colWidth, 20);
    EXPECT_EQ(g.model.totalWidth, 101);
}

TEST(GridColumnWidth, AMillionColumnsKeepTheirPositions)
{
    LaidOut g(0, 10, GS_HSCROLL, 1000000);
    g.model.FirstPaintSetup(0, 0, 400, 200, GridModel::PartSizes{0, 0, 0, 16});
    EXPECT_EQ(g.model.totalWidth, 70000001);
    // A position far past the end is cut to the total width less the cell width, so the last
    // column ends at the view's right edge.
    g.model.HScrollTo(1 << 30);
    EXPECT_EQ(g.model.hScrollPos, 70000001 - g.model.cellWidth);
    // The column is counted from 0 here but from 1 in currentColumn. The last column begins at
    // 999999 * 70, so the editor's x is inside the view just when the scroll position has been
    // taken off.
    g.model.SetCurrentCell(0, 999999);
    EXPECT_EQ(g.model.currentColumn, 1000000);
    EXPECT_GE(g.editor.x, 0);
    EXPECT_LT(g.editor.x, g.model.cellWidth);
    // Wider columns stop where the positions would no longer fit an int.
    g.model.ChangeColumnWidth(100000);
    // A million columns of 2147 plus the line are 2147000001, below INT32_MAX at 2147483647. With
    // 2148 the total would no longer fit, so a further change of 1 has no effect.
    EXPECT_EQ(g.model.colWidth, 2147);
    EXPECT_EQ(g.model.totalWidth, 2147000001);
    g.model.ChangeColumnWidth(1);
    EXPECT_EQ(g.model.colWidth, 2147);
    g.model.HScrollTo(INT32_MAX);
    EXPECT_EQ(g.model.hScrollPos, 2147000001 - g.model.cellWidth);
}

}  // namespace ORV_UNITY_ID
