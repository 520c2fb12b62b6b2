// The cell area painted into an image, with pixels checked at positions
// worked by hand: grid lines, the empty area right of the columns, locked
// cells, rows past a refusing end, the selected row, the colours of the parts
// under 0x4000, and which cells a paint fetches.
#include "ui/grid/TGrid.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTest>

#include <map>
#include <set>

#include "platform/PWindow.h"
#include "ui/grid/GEdit.h"
#include "ui/grid/GridParts.h"

namespace ORV_UNITY_ID {

namespace {

// QRgb is 0xAARRGGBB, and pixels read from a Format_RGB32 image come back with alpha FF. The
// constants need that byte to compare equal.
constexpr QRgb kLine = 0xFF808080;
constexpr QRgb kEmpty = 0xFFE0E0E0;

// Four text columns over five rows of an open-ended grid that adds none.
class PaintGrid : public TGrid {
public:
    PaintGrid(QWidget* parent, uint32_t style, bool withEditor)
        : TGrid(parent, 600, 0, 0, 0, -1, style)
    {
        // Some tests need a grid without an editor, so the columns are set up just on request.
        if (withEditor) {
            editor = new TGEdit(parent, 601, 80);
            SetEditor(editor, editor, 4, 0);
        }
        Model().SetRowCount(5);
    }
    // The set tells which cells were asked for and the counter how often, so a cell fetched twice
    // shows up as well.
    GridCell GetCell(int row, int column) override
    {
        fetched.insert({row, column});
        ++fetches;
        return std::string("r") + std::to_string(row) + "c" + std::to_string(column);
    }
    void SetCell(int, int, const GridCell&) override {}
    bool CanAppendRow(int&) override { return false; }
    // A cell listed in states gets its own state; the others keep the state the grid passed in.
    int GetCellState(int row, int column, int cellState) override
    {
        auto it = states.find({row, column});
        return it != states.end() ? it->second : cellState;
    }

    TGEdit* editor = nullptr;
    std::map<std::pair<int, int>, int> states;
    std::set<std::pair<int, int>> fetched;
    int fetches = 0;
};

class Dialog : public QWidget, public PWindow {
public:
    // QWidget is the first base and so is already built when its address goes to PWindow. Swapping
    // the bases would hand over a widget not yet constructed.
    Dialog() : PWindow(this) {}
};

class GridPaint : public ::testing::Test {
protected:
    PaintGrid* Make(uint32_t style = GS_VSCROLL | GS_HSCROLL | GS_TITLE, bool withEditor = true)
    {
        auto* g = new PaintGrid(&dialog_, style, withEditor);
        g->setGeometry(10, 10, 300, 200);
        dialog_.resize(340, 240);
        dialog_.show();
        // The model's sizes come from the first real paint, so the window has to be exposed and
        // its events handled before a test reads rowHeight or cellWidth.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog_, 30000));
        QApplication::processEvents();
        return g;
    }
    static QImage Paint(PaintGrid* g, QRect update = QRect())
    {
        const GridModel& m = g->Model();
        QImage img(m.cellWidth, m.cellHeight, QImage::Format_RGB32);
        // Black is neither the line nor the empty colour, so a pixel the grid failed to paint
        // cannot pass for either.
        img.fill(Qt::black);
        QPainter p(&img);
        if (update.isNull())
            update = img.rect();
        // The clip matches the update area passed on, as in a real paint event; a null area stands
        // for the whole image.
        p.setClipRect(update);
        g->PaintCells(p, update);
        return img;
    }

    Dialog dialog_;
};

}  // namespace

TEST_F(GridPaint, GridLinesStandWhereTheRowsAndScrolledColumnsEnd)
{
    PaintGrid* g = Make();
    GridModel& m = g->Model();
    // The call takes a change, so this brings the columns to exactly 100 whatever the font gave.
    // Four of them make 401, wider than the 300 of the control, which leaves something to scroll.
    m.ChangeColumnWidth(100 - m.colWidth);
    ASSERT_GT(m.totalWidth, m.cellWidth);
    const int rh = m.rowHeight, cw = m.colWidth;
    for (int scroll : {0, 15}) {
        m.HScrollTo(scroll);
        ASSERT_EQ(m.hScrollPos, scroll);
        const QImage img = Paint(g);
        // Each row's line is the last pixel of that row, so row 0 ends with its line at rh - 1.
        for (int k = 1; k < 5; ++k)
            EXPECT_EQ(img.pixel(cw / 2, k * rh - 1), kLine) << k;
        for (int i = 2; i <= 4; ++i) {
            // The line left of column i, moved by the scroll position: column 2 has it at 100, and
            // at 85 after scrolling by 15. Positions past the right edge lie outside the image and
            // are skipped.
            const int x = (i - 1) * cw - scroll;
            // Guards the pixel read, as x can fall beyond the image.
            if (x < m.cellWidth) {
                EXPECT_EQ(img.pixel(x, rh / 2), kLine) << i;
            }
        }
        // Inside a cell: the editor's background, not a line.
        EXPECT_NE(img.pixel(cw + cw / 2 - scroll, rh / 2), kLine);
    }
}

TEST_F(GridPaint, EmptyAreaRightOfTheColumnsInLockedCellsAndBelowTheLastRow)
{
    PaintGrid* g = Make();
    GridModel& m = g->Model();
    // Four columns of 40 and the closing line make 161, so x0 below is 160 and the rest of the
    // width is free of columns.
    m.ChangeColumnWidth(40 - m.colWidth);
    QApplication::processEvents();
    ASSERT_LT(m.totalWidth, m.cellWidth);
    // Row 1 counts from 0, column 2 from 1. The cell therefore begins at x = 40, and its middle is
    // sampled at 60.
    g->states[{1, 2}] = 3;
    const QImage img = Paint(g);
    const int rh = m.rowHeight;
    const int x0 = m.totalWidth - 1;
    // The frame line at the end of the columns, empty area beyond it.
    EXPECT_EQ(QColor(img.pixel(x0, rh / 2)), g->GetPartColor(4));
    EXPECT_EQ(img.pixel(x0 + 5, rh / 2), kEmpty);
    // 3 * rh / 2 is the middle of row 1, so the area beyond the columns is checked beside the
    // locked cell's row too.
    EXPECT_EQ(img.pixel(m.cellWidth - 3, 3 * rh / 2), kEmpty);
    // The locked cell (row 1, column 2).
    EXPECT_EQ(img.pixel(40 + 20, rh + rh / 2), kEmpty);
    // The unlocked neighbour in the same row shows that the state applies to one cell and not to
    // the whole row.
    EXPECT_NE(img.pixel(20, rh + rh / 2), kEmpty);
    // Rows 5 and on: the grid adds none.
    ASSERT_GT(m.paintedRows, 6);
    EXPECT_EQ(img.pixel(20, 5 * rh + rh / 2), kEmpty);
    EXPECT_EQ(img.pixel(60, 6 * rh + rh / 2), kEmpty);
}

TEST_F(GridPaint, WithoutAnEditorEverythingIsEmpty)
{
    PaintGrid* g = Make(GS_VSCROLL, false);
    const QImage img = Paint(g);
    // Every seventh pixel is enough to meet lines or text, and the ASSERT stops at the first wrong
    // one instead of reporting thousands.
    for (int y = 0; y < img.height(); y += 7)
        for (int x = 0; x < img.width(); x += 7)
            ASSERT_EQ(img.pixel(x, y), kEmpty) << x << "," << y;
}

TEST_F(GridPaint, TheSelectedRowShowsTheHighlight)
{
    PaintGrid* g = Make(GS_VSCROLL | GS_SINGLESELECT);
    GridModel& m = g->Model();
    m.ToggleRowSelection(3);
    ASSERT_TRUE(m.IsRowSelected(3));
    const QImage img = Paint(g);
    // selBackColor keeps red in its lowest byte and blue in the third, the reverse of QRgb, so the
    // bytes are taken apart one by one.
    const QColor sel(static_cast<int>(m.selBackColor & 0xFF), static_cast<int>((m.selBackColor >> 8) & 0xFF),
                     static_cast<int>((m.selBackColor >> 16) & 0xFF));
    // Sampled near the corner of a cell in the second column, clear of its left line; row 2 above
    // serves as the unselected counterpart.
    EXPECT_EQ(QColor(img.pixel(m.colWidth + 3, 3 * m.rowHeight + 2)), sel);
    EXPECT_NE(QColor(img.pixel(m.colWidth + 3, 2 * m.rowHeight + 2)), sel);
}

TEST_F(GridPaint, OneRowsUpdateFetchesOnlyThatRowsVisibleCells)
{
    PaintGrid* g = Make();
    GridModel& m = g->Model();
    int visibleColumns = 0;
    // Adds 1 for each column whose first pixel after the left line is inside the view, so a column
    // cut off at the right edge still counts.
    for (int i = 1; i <= m.columnCount; ++i)
        visibleColumns += (i - 1) * m.colWidth + 1 < m.cellWidth;
    // Showing the window has already painted and fetched cells, so the record must be cleared
    // before the paint under test.
    g->fetched.clear();
    g->fetches = 0;
    // One pixel less than the row height keeps the area off the row's closing line and well away
    // from row 3.
    Paint(g, QRect(0, 2 * m.rowHeight, m.cellWidth, m.rowHeight - 1));
    EXPECT_EQ(g->fetches, visibleColumns);
    for (const auto& [row, column] : g->fetched)
        EXPECT_EQ(row, 2);
}

TEST_F(GridPaint, ScrollBarStyleColoursThePartsFromOneTable)
{
    PaintGrid* plain = Make(GS_VSCROLL | GS_TITLE | GS_ROWTITLES);
    // Made after the dialog is already visible, so by Qt's rule for late children it stays hidden
    // until shown. The two grids share the same place.
    auto* bar = new PaintGrid(&dialog_, GS_VSCROLL | GS_TITLE | GS_ROWTITLES | GS_SCROLLBARCOLOR, true);
    bar->setGeometry(10, 10, 300, 200);
    const QPalette pal = QApplication::palette();
    // The index is the role, 0 to 5. With the scroll-bar style, roles 1 to 3 share one palette
    // colour and the rest turn black.
    const QColor expectPlain[] = {pal.color(QPalette::ButtonText), pal.color(QPalette::Button),
                                  pal.color(QPalette::Light), pal.color(QPalette::Dark),
                                  pal.color(QPalette::WindowText), Qt::black};
    const QColor expectBar[] = {Qt::black, pal.color(QPalette::Mid), pal.color(QPalette::Mid),
                                pal.color(QPalette::Mid), Qt::black, Qt::black};
    for (int role = 0; role <= 5; ++role) {
        EXPECT_EQ(plain->GetPartColor(role), expectPlain[role]) << role;
        EXPECT_EQ(bar->GetPartColor(role), expectBar[role]) << role;
    }
    // A role outside the table gives black instead of reading past its start.
    EXPECT_EQ(bar->GetPartColor(-1), QColor(Qt::black));
    // The plain grid covers the same rectangle and could otherwise appear in the picture in place
    // of the other one.
    plain->hide();
    QApplication::processEvents();
    bar->show();
    // The first paint lays the grid out; the next one draws it.
    for (int i = 0; i < 3 && bar->Model().notSetUp; ++i)
        QTest::qWait(10);
    // Without the layout from the first paint, the strip's position used below would mean nothing.
    ASSERT_FALSE(bar->Model().notSetUp);
    bar->Model().SetCurrentCell(1, 1);
    QApplication::processEvents();
    const QImage shot = dialog_.grab().toImage();
    // QImage::save does not create folders, so a missing one would make the save fail.
    QDir().mkpath("artefacts");
    ASSERT_TRUE(shot.save("artefacts/grid_scrollbar_colour.png"));
    // The title strip's face in the scroll-bar colour.
    const QPoint inTitle = bar->TitleStrip()->mapTo(&dialog_, QPoint(bar->TitleStrip()->width() / 2, 3));
    EXPECT_EQ(shot.pixel(inTitle), pal.color(QPalette::Mid).rgb());
}

}  // namespace ORV_UNITY_ID
