// The grid control offscreen on a grid of a million rows: the thumb reaches
// both ends, clicks on the strips choose a column or row, border drags resize
// columns and rows, the editor walks by keys, and a screenshot shows the
// parts and the three current-row markers.
#include "ui/grid/TGrid.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>

#include <map>
#include <memory>

#include "platform/WinDefs.h"
#include "ui/grid/GridMessages.h"
#include "ui/grid/GridParts.h"

namespace ORV_UNITY_ID {

namespace {

// Large enough for seven-digit row numbers, while the cell values, up to 999999 * 10 + 4, still
// fit an int.
constexpr int kRows = 1000000;
constexpr uint32_t kAllParts = GS_VSCROLL | GS_HSCROLL | GS_TITLE | GS_ROWTITLES | GS_RESIZECOLUMNS;

// A line edit that serves as the grid's editor: it holds a cell's text and
// passes the grid's keys and its clicks on.
class LineEditor : public QLineEdit, public GridEditor {
public:
    explicit LineEditor(TGrid* grid) : grid_(grid) {}
    int Kind() const override { return 0; }
    bool Usable() const override { return isEnabled(); }
    // isVisible() of a widget is false as long as its dialog is not shown. isHidden() tells only
    // whether the editor itself was hidden, which is what the grid has to know while it is being
    // set up.
    bool IsVisible() const override { return !isHidden(); }
    void Place(int x, int y, int w, int h) override { setGeometry(x, y, w, h); }
    void Show() override { show(); }
    void Hide() override { hide(); }
    GridCell Get() const override { return text().toStdString(); }
    void Set(const GridCell& c) override
    {
        // A cell that holds something other than text shows as an empty editor.
        auto* s = std::get_if<std::string>(&c);
        setText(s ? QString::fromStdString(*s) : QString());
    }
    bool IsModified() const override { return isModified(); }
    void SetModified(bool on) override { setModified(on); }
    // Selects the text, so that the next typed character replaces it, and clears the modified
    // mark, so that merely entering a cell does not count as a change.
    void SelectAllClean() override { selectAll(), setModified(false); }
    // Accepts any text, so the editor does not keep the user in a cell.
    bool Validate() override { return true; }
    void ClearText() override { clear(); }
    bool Spin(int, int) override { return false; }
    int CreationHeight() const override { return 19; }
    int CreationWidth() const override { return 69; }

protected:
    // Overrides event() and not keyPressEvent(), because QWidget uses up Tab and Backtab for
    // moving the focus before keyPressEvent() is called. Only the keys listed here are offered to
    // the grid; those it declines go on to the line edit.
    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(e);
            if (k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab || k->key() == Qt::Key_Return ||
                k->key() == Qt::Key_Up || k->key() == Qt::Key_Down || k->key() == Qt::Key_PageUp ||
                k->key() == Qt::Key_PageDown || k->key() == Qt::Key_Escape) {
                if (grid_->EditorKey(*k))
                    return true;
            }
        }
        return QLineEdit::event(e);
    }
    void mousePressEvent(QMouseEvent* e) override
    {
        // The grid hears of the click first; the line edit then handles it as usual and places its
        // cursor.
        grid_->EditorMouse(*e, GridMouse::LButtonDown);
        QLineEdit::mousePressEvent(e);
    }

private:
    TGrid* grid_;
};

// A fixed grid of a million rows and four columns.
class MillionGrid : public TGrid {
public:
    // The editor is created after the TGrid base is ready, since it is given this grid as its
    // target for keys and clicks.
    MillionGrid(QWidget* parent, int markerMode, uint32_t style = kAllParts)
        : TGrid(parent, 200, 0, 0, markerMode, kRows, style), editor(new LineEditor(this))
    {
        SetEditor(editor, editor, 4, 0);
        // Room for the seven digits of the last rows' numbers.
        if (RowBar())
            RowBar()->SetWidthChars(8);
    }
    GridCell GetCell(int row, int column) override
    {
        auto it = cells.find({row, column});
        if (it != cells.end())
            return it->second;
        // A cell that was not stored gets its text from its place, so 4,3 reads "43". The map
        // holds only stored cells, and a million rows take no memory here.
        return std::to_string(row * 10 + column);
    }
    void SetCell(int row, int column, const GridCell& data) override { cells[{row, column}] = data; }

    LineEditor* editor;
    std::map<std::pair<int, int>, GridCell> cells;
};

// A list of rows without an editor: the keys go to the vertical bar.
class ListGrid : public TGrid {
public:
    // Does not call SetEditor, and this is what the test below relies on when it expects list
    // mode.
    explicit ListGrid(QWidget* parent)
        : TGrid(parent, 201, 0, 0, 2, 50, GS_VSCROLL | GS_ROWTITLES | GS_SINGLESELECT)
    {
    }
    GridCell GetCell(int row, int column) override { return std::to_string(row * 10 + column); }
    void SetCell(int, int, const GridCell&) override {}
};

// The dialog the grids sit in; it records its commands.
class Dialog : public QWidget, public PWindow {
public:
    Dialog() : PWindow(this) {}
    // Only records the id and closes nothing, so a test can go on after Escape.
    void HandleCommand(int id, int, QObject*) override { commands.push_back(id); }
    std::vector<int> commands;
};

class GridWidget : public ::testing::Test {
protected:
    // To be called before Show(): a child widget added to a dialog that is already visible stays
    // hidden until it is shown itself.
    MillionGrid* Make(int markerMode, QRect where, uint32_t style = kAllParts)
    {
        auto* g = new MillionGrid(&dialog_, markerMode, style);
        g->setGeometry(where);
        return g;
    }
    void Show()
    {
        // Wide enough for the three grids side by side in the screenshot, the last of which ends
        // at 650 + 320 = 970.
        dialog_.resize(980, 280);
        dialog_.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog_, 30000));
        dialog_.activateWindow();
        // Keyboard focus needs an active window. An ASSERT here leaves only this function; the
        // calling test goes on with the failure recorded.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog_, 30000));
        QApplication::processEvents();
        QApplication::processEvents();
    }
    static void Send(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButtons buttons)
    {
        // A move has no button of its own, so button() is NoButton, while buttons tells which ones
        // are held down. sendEvent delivers at once, so the effects can be checked right after the
        // call.
        QMouseEvent e(type, at, w->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      buttons, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }
    // Goes to the end in a single move. The end may lie outside the widget, as with a real drag
    // that keeps the mouse captured.
    static void Drag(QWidget* w, QPoint from, QPoint to)
    {
        Send(w, QEvent::MouseButtonPress, from, Qt::LeftButton);
        Send(w, QEvent::MouseMove, to, Qt::LeftButton);
        Send(w, QEvent::MouseButtonRelease, to, Qt::NoButton);
    }
    // The centre of the bar's slider. The style is asked for it with an option filled by hand, as
    // the bar's own initStyleOption() is protected. A press beside the slider would page instead
    // of starting a drag.
    static QPoint Thumb(QScrollBar* bar)
    {
        QStyleOptionSlider opt;
        opt.initFrom(bar);
        opt.orientation = bar->orientation();
        opt.minimum = bar->minimum();
        opt.maximum = bar->maximum();
        opt.sliderPosition = bar->sliderPosition();
        opt.sliderValue = bar->value();
        opt.pageStep = bar->pageStep();
        opt.singleStep = bar->singleStep();
        opt.upsideDown = bar->invertedAppearance();
        return bar->style()->subControlRect(QStyle::CC_ScrollBar, &opt, QStyle::SC_ScrollBarSlider, bar).center();
    }

    Dialog dialog_;
};

TEST_F(GridWidget, TheThumbReachesTheLastRowAndTheFirstAgain)
{
    MillionGrid* g = Make(2, QRect(10, 10, 400, 260));
    Show();
    GridModel& m = g->Model();
    ASSERT_FALSE(m.notSetUp);
    GScroll* bar = g->VScroll();
    // The bar's value stands for the current row and not for the top row, so its range goes up to
    // the last row.
    EXPECT_EQ(bar->maximum(), kRows - 1);
    Drag(bar, Thumb(bar), QPoint(bar->width() / 2, bar->height() + 50));
    EXPECT_EQ(m.CurrentRow(), kRows - 1);
    // The last page is filled: the last row stands at the bottom of the view, not at the top.
    EXPECT_EQ(m.topRow, kRows - m.visibleRows);
    EXPECT_EQ(g->editor->text().toStdString(), std::to_string((kRows - 1) * 10 + 1));
    EXPECT_EQ(bar->value(), kRows - 1);
    // The thumb's place is worked out anew, as the first drag moved it to the other end.
    Drag(bar, Thumb(bar), QPoint(bar->width() / 2, -50));
    EXPECT_EQ(m.CurrentRow(), 0);
    EXPECT_EQ(m.topRow, 0);
    EXPECT_EQ(bar->value(), 0);
}

TEST_F(GridWidget, StripClicksChooseTheColumnOrTheRow)
{
    MillionGrid* g = Make(2, QRect(10, 10, 400, 260));
    Show();
    GridModel& m = g->Model();
    ASSERT_EQ(m.currentColumn, 1);
    GTitle* title = g->TitleStrip();
    // Two and a half column widths from the left is the middle of column 3.
    QTest::mouseClick(title, Qt::LeftButton, Qt::NoModifier, QPoint(2 * m.colWidth + m.colWidth / 2, 5));
    EXPECT_EQ(m.currentColumn, 3);
    EXPECT_EQ(m.CurrentRow(), 0);
    GVerticalBar* rows = g->RowBar();
    // With the view at the top, a point 8 pixels into the fifth strip box belongs to row 4.
    QTest::mouseClick(rows, Qt::LeftButton, Qt::NoModifier, QPoint(rows->width() / 2, 4 * m.rowHeight + 8));
    EXPECT_EQ(m.CurrentRow(), 4);
    EXPECT_EQ(m.currentColumn, 3);
    EXPECT_EQ(g->editor->text().toStdString(), "43");
    EXPECT_EQ(g->editor->y(), 4 * m.rowHeight);
}

TEST_F(GridWidget, BorderDragsResizeColumnsAndRows)
{
    MillionGrid* g = Make(2, QRect(10, 10, 500, 260));
    Show();
    GridModel& m = g->Model();
    GTitle* title = g->TitleStrip();
    // Grabs the right border of column 2. The new position 181 is shared by two columns, which
    // gives 91 pixels for each.
    Drag(title, QPoint(2 * m.colWidth, 5), QPoint(181, 5));
    EXPECT_EQ(m.colWidth, 91);
    // All four columns take the new width, and one pixel is added for the closing line: 4 * 91 + 1
    // = 365.
    EXPECT_EQ(m.totalWidth, 4 * 91 + 1);
    EXPECT_TRUE(g->editor->isVisible());
    // The editor is one pixel narrower than its column, and below one pixel lower than its row,
    // which leaves the grid line free.
    EXPECT_EQ(g->editor->width(), 90);
    // The drag ended: a click on the title chooses a column again.
    QTest::mouseClick(title, Qt::LeftButton, Qt::NoModifier, QPoint(91 + 40, 5));
    EXPECT_EQ(m.currentColumn, 2);

    GVerticalBar* rows = g->RowBar();
    const int before = m.rowHeight;
    Drag(rows, QPoint(5, 2 * before - 1), QPoint(5, 5));  // view row 1 to y 5: 3 is too low
    EXPECT_EQ(m.rowHeight, before);
    // The border of the second row at 60 makes two rows of 30.
    Drag(rows, QPoint(5, 2 * before - 1), QPoint(5, 2 * 30));
    EXPECT_EQ(m.rowHeight, 30);
    EXPECT_EQ(g->editor->height(), 29);
}

TEST_F(GridWidget, WithoutTheResizeStyleTheTitleNeverResizes)
{
    MillionGrid* g = Make(2, QRect(10, 10, 400, 260), kAllParts & ~GS_RESIZECOLUMNS);
    Show();
    GridModel& m = g->Model();
    const int w = m.colWidth;
    GTitle* title = g->TitleStrip();
    // Hovering over a border must not show a resize cursor either.
    Send(title, QEvent::MouseMove, QPoint(w, 5), Qt::NoButton);
    EXPECT_EQ(title->cursor().shape(), Qt::ArrowCursor);
    Drag(title, QPoint(w, 5), QPoint(181, 5));
    EXPECT_EQ(m.colWidth, w);
}

TEST_F(GridWidget, KeysInTheEditorWalkAndStore)
{
    MillionGrid* g = Make(2, QRect(10, 10, 400, 260));
    Show();
    GridModel& m = g->Model();
    g->editor->setFocus();
    QTest::keyClicks(g->editor, "x");
    QTest::keyClick(g->editor, Qt::Key_Return);
    EXPECT_EQ(std::get<std::string>(g->cells[{0, 1}]), "x");  // typing replaced the selected text
    EXPECT_EQ(m.currentColumn, 2);
    // From row 0 a page is visibleRows rows, so the current row becomes the first one below the
    // old view.
    QTest::keyClick(g->editor, Qt::Key_PageDown);
    EXPECT_EQ(m.CurrentRow(), m.visibleRows);
    // With Ctrl the key goes to the last row, and the bar has to follow.
    QTest::keyClick(g->editor, Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(m.CurrentRow(), kRows - 1);
    EXPECT_EQ(g->VScroll()->value(), kRows - 1);
}

TEST_F(GridWidget, EscapeClosesTheDialogAsCancelled)
{
    MillionGrid* g = Make(2, QRect(10, 10, 400, 260));
    // Created after the grid, so it comes next in the tab order, and before Show(), so that it
    // becomes visible and can take the focus.
    auto* next = new QLineEdit(&dialog_);
    next->setGeometry(420, 10, 100, 20);
    Show();
    g->editor->setFocus();
    EXPECT_TRUE(g->HasFocus());
    QTest::keyClick(g->editor, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_EQ(dialog_.commands, std::vector<int>{IDCANCEL});
    // Ctrl+Tab leaves the grid for the dialog's next control.
    QTest::keyClick(g->editor, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_TRUE(next->hasFocus());
    EXPECT_FALSE(g->HasFocus());
    // Message 1495 brings the focus back to the grid.
    EXPECT_EQ(SendMessageTo(g, UM_GRIDFOCUS, 0, 0), 1000);
    EXPECT_TRUE(g->HasFocus());
}

TEST_F(GridWidget, TheListsVerticalBarTakesTheKeys)
{
    auto* g = new ListGrid(&dialog_);
    g->setGeometry(10, 10, 300, 200);
    Show();
    GridModel& m = g->Model();
    ASSERT_TRUE(m.listMode);
    // The cell area does not keep the focus: it passes it on to the vertical bar, which handles
    // the list's keys.
    g->Cells()->setFocus();
    QApplication::processEvents();
    EXPECT_TRUE(g->VScroll()->hasFocus());
    QTest::keyClick(g->VScroll(), Qt::Key_Down);
    QTest::keyClick(g->VScroll(), Qt::Key_Down);
    EXPECT_EQ(m.CurrentRow(), 2);
    EXPECT_EQ(g->VScroll()->value(), 2);
    // The space bar switches the selection of the current row on and, pressed again, off.
    QTest::keyClick(g->VScroll(), Qt::Key_Space);
    EXPECT_TRUE(m.IsRowSelected(2));
    QTest::keyClick(g->VScroll(), Qt::Key_Space);
    EXPECT_FALSE(m.IsRowSelected(2));
    // A click on a row selects it.
    QTest::mouseClick(g->Cells(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 5 * m.rowHeight + 3));
    EXPECT_EQ(m.CurrentRow(), 5);
    EXPECT_TRUE(m.IsRowSelected(5));
}

// The three markers as the row-title strip draws them: with mode 1 the
// current row's box is left empty (no number), with 3 it is inverted, with
// 2 the triangle is drawn over the right-aligned number, which overlaps it
// where the number fills the box.
TEST_F(GridWidget, ScreenshotShowsStripsBarsMarkersAndEditor)
{
    MillionGrid* bar = Make(1, QRect(10, 10, 310, 260));
    MillionGrid* inverted = Make(3, QRect(330, 10, 310, 260));
    MillionGrid* triangle = Make(2, QRect(650, 10, 320, 260));
    Show();
    // The third row from the end makes the view scroll to the last page, where the row numbers
    // have their full seven digits.
    for (MillionGrid* g : {bar, inverted, triangle})
        g->Model().SetCurrentCell(kRows - 3, 1);
    // Title numbers start at 1, so this row shows 999991, and the marker falls on a different row
    // than in the other two grids.
    triangle->Model().SetCurrentCell(999990, 2);
    QApplication::processEvents();
    for (MillionGrid* g : {bar, inverted, triangle}) {
        EXPECT_TRUE(g->editor->isVisible());
        EXPECT_TRUE(g->HScroll()->isVisible());
    }
    QString dir = QCoreApplication::applicationDirPath() + "/artefacts";
    QDir().mkpath(dir);
    // Only the saving is checked. The picture itself is meant to be looked at, and its content is
    // not compared.
    EXPECT_TRUE(dialog_.grab().save(dir + "/grid_parts_and_markers.png", "PNG"));
}

}  // namespace

}  // namespace ORV_UNITY_ID
