// The grid's parts: the frame's corner boxes, the scroll bars' actions, the
// column-title strip with its column resize and the row-title strip with its
// row titles, current-row marker and row resize.
#include "ui/grid/GridParts.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "ui/grid/GridStrips.h"
#include "ui/grid/TGrid.h"

// Draws the parts around the cells and turns input on them into calls on the grid's model. The
// parts keep no copy of the layout: they read scroll position, column width and row height from
// the model at each paint or event. A left press on a strip either grabs a border, which starts a
// resize that lasts until the release, or goes on to TGrid::StripMouse. The scroll bars work both
// ways: the setters take range and position from outside, and Act moves the model and then puts
// the slider where the model ended up.
void DrawBevel(QPainter& p, int left, int top, int right, int bottom, int count, const QColor& first,
               const QColor& second)
{
    // The bounds are inclusive and move in by one pixel per pass: 0, 0, 9, 9 with count 2 gives
    // outlines from 0 to 9 and from 1 to 8.
    for (int k = 0; k < count; ++k, ++left, ++top, --right, --bottom) {
        p.setPen(first);
        p.drawLine(right, top, left, top);
        p.drawLine(left, top, left, bottom);
        // Drawn after the first colour, so the bottom left and top right corner pixels end up in
        // the second.
        p.setPen(second);
        p.drawLine(left, bottom, right, bottom);
        p.drawLine(right, bottom, right, top);
    }
}

namespace {

// A corner box: a raised bevel with the face inside.
void CornerBox(QPainter& p, TGrid* grid, const QRect& update, int l, int t, int r, int b)
{
    // The edges are inclusive, so a box with r equal to l is still one pixel wide; only a smaller
    // r or b means there is nothing to draw.
    if (r < l || b < t || !QRect(QPoint(l, t), QPoint(r, b)).intersects(update))
        return;
    p.fillRect(QRect(QPoint(l, t), QPoint(r, b)), grid->GetPartColor(1));
    DrawBevel(p, l, t, r, b, 1, grid->GetPartColor(2), grid->GetPartColor(3));
}

// The centre bit is tested first, so a format of 3 is centred.
Qt::Alignment TitleAlignment(unsigned format)
{
    // DT_CENTER 0x1, DT_RIGHT 0x2, else left.
    if (format & 0x1)
        return Qt::AlignHCenter;
    if (format & 0x2)
        return Qt::AlignRight;
    return Qt::AlignLeft;
}

}  // namespace

// ---- GFrame ----

GFrame::GFrame(TGrid* grid) : QWidget(grid), grid_(grid)
{
    setFocusPolicy(Qt::NoFocus);
}

void GFrame::paintEvent(QPaintEvent* e)
{
    QPainter p(this);
    const QRect update = e->rect();
    const int W = width(), H = height();
    const int v = grid_->VScroll() ? grid_->VScroll()->width() : 0;
    const int h = grid_->HScroll() ? grid_->HScroll()->height() : 0;
    // The last x of the corner boxes beside the row bar, one pixel short of its edge: a bar 40
    // wide gives 0 to 38. W - 2 and t - 2 leave the same gap.
    const int c = grid_->RowBar() ? grid_->RowBar()->width() - 2 : -2;
    const int t = grid_->TitleStrip() ? grid_->TitleStrip()->height() : 0;
    if (grid_->TitleStrip() && grid_->RowBar())
        CornerBox(p, grid_, update, 0, 0, c, t - 2);
    if (grid_->VScroll() && grid_->TitleStrip()) {
        const GridModel& m = grid_->Model();
        p.fillRect(QRect(QPoint(W - v, 0), QPoint(W - 2, t - 2)),
                   QColor(static_cast<int>(m.emptyColor & 0xFF), static_cast<int>((m.emptyColor >> 8) & 0xFF),
                          static_cast<int>((m.emptyColor >> 16) & 0xFF)));
        CornerBox(p, grid_, update, W - v, 0, W - 2, t - 2);
    }
    if (grid_->VScroll() && grid_->HScroll())
        CornerBox(p, grid_, update, W - v, H - h, W - 2, H - 2);
    if (grid_->RowBar() && grid_->HScroll())
        CornerBox(p, grid_, update, 0, H - h, c, H - 2);
}

// ---- GScroll ----

GScroll::GScroll(TGrid* grid, bool horizontal)
    : QScrollBar(horizontal ? Qt::Horizontal : Qt::Vertical, grid), grid_(grid), horizontal_(horizontal)
{
    // Clicks and Tab pass the bar by, but setFocus from code still works; TGrid::SetFocusTo uses
    // it, and keyPressEvent depends on it.
    setFocusPolicy(Qt::NoFocus);
    setRange(0, rangeMax_);
    // Qt emits actionTriggered after moving the slider position but before taking it over as the
    // value, so Act can still correct the position.
    connect(this, &QAbstractSlider::actionTriggered, this, [this](int action) { Act(action); });
}

void GScroll::SetRangeMax(int n)
{
    // The range never shrinks below 0 to 1, even for an n of 0 or less, which keeps the clamps
    // against rangeMax_ valid.
    rangeMax_ = std::max(n, 1);
    setRange(0, rangeMax_);
}

void GScroll::SetScaledPosition(int p)
{
    // setValue emits no actionTriggered, so a position set from here does not come back through
    // Act as a user's move.
    setValue(std::clamp(p, 0, rangeMax_));
}

// The vertical bar moves the current row, the horizontal one scrolls by pixels. Actions are passed
// on as steps or targets, and the model decides how far they lead.
void GScroll::Act(int action)
{
    GridModel& m = grid_->Model();
    if (!horizontal_) {
        switch (action) {
        case SliderSingleStepAdd: m.MoveRows(1, true); break;
        case SliderSingleStepSub: m.MoveRows(-1, true); break;
        case SliderPageStepAdd: m.MoveRows(pageStep(), true); break;
        case SliderPageStepSub: m.MoveRows(-pageStep(), true); break;
        case SliderMove: m.GoToRow(sliderPosition(), true); break;
        case SliderToMinimum: m.GoToRow(0, true); break;
        // Goes by the row count and not by rangeMax_, so the target is the last row whatever range
        // the bar has.
        case SliderToMaximum: m.GoToRow(m.rowCount - 1, true); break;
        default: break;
        }
        // The slider shows the row the model really reached. If the model stays where it was, the
        // slider jumps back, as Qt takes its value from this position afterwards.
        setSliderPosition(std::clamp(m.CurrentRow(), 0, rangeMax_));
        return;
    }
    switch (action) {
    case SliderSingleStepAdd: m.HScrollBy(singleStep()); break;
    case SliderSingleStepSub: m.HScrollBy(-singleStep()); break;
    case SliderPageStepAdd: m.HScrollBy(pageStep()); break;
    case SliderPageStepSub: m.HScrollBy(-pageStep()); break;
    case SliderMove:
        if (sliderPosition() != m.hScrollPos)
            m.HScrollTo(sliderPosition());
        break;
    case SliderToMinimum:
        if (m.hScrollPos != 0)
            m.HScrollTo(0);
        break;
    case SliderToMaximum: m.HScrollTo(rangeMax_); break;
    default: break;
    }
    setSliderPosition(std::clamp(m.hScrollPos, 0, rangeMax_));
}

// For the vertical bar, Enter goes to the model first and reaches QScrollBar only if the model
// declines it, while Space toggles the current row's selection and stops here. Other keys become
// slider actions in QScrollBar and so arrive in Act.
void GScroll::keyPressEvent(QKeyEvent* e)
{
    if (!horizontal_) {
        const bool ctrl = e->modifiers() & Qt::ControlModifier;
        const bool shift = e->modifiers() & Qt::ShiftModifier;
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
            if (grid_->Model().HandleKey(GridKey::Enter, 1, ctrl, shift))
                return;
        } else if (e->key() == Qt::Key_Space) {
            grid_->Model().ToggleRowSelection(grid_->Model().CurrentRow());
            return;
        }
    }
    QScrollBar::keyPressEvent(e);
}

// ---- GTitle ----

GTitle::GTitle(TGrid* grid) : QWidget(grid), grid_(grid)
{
    setFocusPolicy(Qt::NoFocus);
    // Without tracking, moves would arrive only with a button down and the resize cursor could not
    // appear over a border.
    setMouseTracking(true);
}

int GTitle::TitleHeight() const
{
    // GridFont() would create a missing font, so it is not called until HasFont() holds. The ::
    // picks the free function, which this method's own name hides.
    return ::TitleHeight(grid_->HasFont(), grid_->HasFont() ? QFontMetrics(grid_->GridFont()).height() : 0);
}

void GTitle::paintEvent(QPaintEvent* e)
{
    QPainter p(this);
    p.fillRect(e->rect(), grid_->GetPartColor(1));
    p.setClipRect(e->rect());
    p.setFont(grid_->GridFont());
    const GridModel& m = grid_->Model();
    const int h = height();
    const Qt::Alignment align = TitleAlignment(m.GetTitleFormat()) | Qt::AlignVCenter;
    for (int i = 1; i <= m.columnCount; ++i) {
        // Column i starts one pixel right of its separator line: with a width of 80 and a scroll
        // position of 30, column 2 starts at 1 - 30 + 80 = 51 and its line is at 50.
        const int x = 1 - m.hScrollPos + (i - 1) * m.colWidth;
        if (x - 1 > width())
            break;
        const bool last = i == m.columnCount;
        if (x + m.colWidth < 0 && !last)
            continue;
        if (i >= 2) {
            p.setPen(grid_->GetPartColor(4));
            p.drawLine(x - 1, 0, x - 1, h - 1);
        }
        DrawBevel(p, x, 0, x + m.colWidth - 2, h - 3, 1, grid_->GetPartColor(2), grid_->GetPartColor(3));
        if (std::optional<std::string> title = grid_->GetColumnTitle(i)) {
            p.setPen(grid_->GetPartColor(0));
            p.drawText(QRect(QPoint(x + 1, 1), QPoint(x + m.colWidth - 3, h - 4)), align | Qt::TextSingleLine,
                       QString::fromStdString(*title));
        }
        // Separators are drawn at the left of columns from the second on, so the last column has
        // to close its right side itself.
        if (last) {
            p.setPen(grid_->GetPartColor(4));
            p.drawLine(x + m.colWidth - 1, 0, x + m.colWidth - 1, h - 1);
        }
    }
}

void GTitle::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton || resizingColumn_)
        return;
    // The column stays fixed for the whole drag, even when the pointer leaves the border; 0 means
    // no drag, as columns count from 1.
    resizingColumn_ = ColumnBorderAt(grid_->Model(), e->position().toPoint().x());
    if (!resizingColumn_)
        grid_->StripMouse(this, *e, GridMouse::LButtonDown);
    else
        grid_->Model().HideEditorIfActive();
}

void GTitle::mouseMoveEvent(QMouseEvent* e)
{
    GridModel& m = grid_->Model();
    const int x = e->position().toPoint().x();
    if (resizingColumn_) {
        // The model takes a change, not a width. Dragging column 3's border to x 240 without
        // scrolling gives 240 / 3 = 80, so from a width of 70 the change is 10.
        m.ChangeColumnWidth(ColumnDragWidth(x, m.hScrollPos, resizingColumn_) - m.colWidth);
        m.HideEditorIfActive();
        return;
    }
    setCursor(ColumnBorderAt(m, x) ? Qt::SplitHCursor : Qt::ArrowCursor);
    grid_->StripMouse(this, *e, GridMouse::MouseMove);
}

void GTitle::mouseReleaseEvent(QMouseEvent* e)
{
    if (!resizingColumn_) {
        grid_->StripMouse(this, *e, GridMouse::LButtonUp);
        return;
    }
    // Cleared before the call, so that whatever ResizeEnded sets off finds no resize under way.
    resizingColumn_ = 0;
    grid_->ResizeEnded();
}

// ---- GVerticalBar ----

GVerticalBar::GVerticalBar(TGrid* grid) : QWidget(grid), grid_(grid)
{
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(true);
}

int GVerticalBar::BarWidth() const
{
    return ::BarWidth(grid_->HasFont(), grid_->HasFont() ? QFontMetrics(grid_->GridFont()).averageCharWidth() : 0,
                      widthChars_);
}

void GVerticalBar::paintEvent(QPaintEvent* e)
{
    QPainter p(this);
    p.setClipRect(e->rect());
    p.fillRect(e->rect(), grid_->GetPartColor(1));
    p.setFont(grid_->GridFont());
    const GridModel& m = grid_->Model();
    const int h = m.rowHeight;
    // Rows without height have no bands to draw, so the strip stays a plain face.
    if (h <= 0)
        return;
    for (int i = 0; i < m.paintedRows; ++i) {
        const QRect band(QPoint(0, i * h), QPoint(width() - 1, (i + 1) * h - 1));
        if (!band.intersects(e->rect()))
            continue;
        DrawBevel(p, band.left(), band.top(), band.right(), band.bottom(), 1, grid_->GetPartColor(2),
                  grid_->GetPartColor(3));
        // The title box lies inside the bevel and must follow it; the line comes last because it
        // replaces the bevel's bottom edge.
        PaintRowTitle(p, i);
        p.setPen(grid_->GetPartColor(4));
        p.drawLine(0, band.bottom(), width() - 1, band.bottom());
    }
}

// For the current row, marker mode 1 leaves the text out, mode 3 sinks and inverts the box, mode 0
// adds nothing and other values draw the triangle. Other rows get their text alone.
void GVerticalBar::PaintRowTitle(QPainter& p, int i)
{
    const GridModel& m = grid_->Model();
    const int h = m.rowHeight;
    const QRect box(QPoint(1, i * h + 1), QPoint(width() - 3, (i + 1) * h - 2));
    p.fillRect(box, grid_->GetPartColor(1));
    const bool current = i == m.rowInView;
    if (m.markerMode == 3 && current)
        DrawBevel(p, box.left() - 1, box.top() - 1, box.right() + 1, box.bottom() + 1, 1, grid_->GetPartColor(3),
                  grid_->GetPartColor(2));
    const int row = m.topRow + i;
    // Painted rows can reach past the last row, and those get no text. Otherwise the grid's own
    // title comes first, then the row number if numbered_, else the cell in column 0, provided it
    // holds a string.
    if (!(current && m.markerMode == 1) && row < m.rowCount) {
        std::optional<std::string> text = grid_->GetRowTitle(row);
        if (!text) {
            if (numbered_) {
                text = RowNumberText(row);
            } else {
                GridCell c = grid_->GetCell(row, 0);
                if (auto* s = std::get_if<std::string>(&c))
                    text = *s;
            }
        }
        if (text) {
            p.setPen(grid_->GetPartColor(0));
            p.drawText(box.adjusted(1, 1, -1, -1), Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine,
                       QString::fromStdString(*text));
        }
    }
    if (!current || m.markerMode == 0 || m.markerMode == 1)
        return;
    if (m.markerMode == 3) {
        p.save();
        // XOR with white inverts what is already there, so this must follow the text. The save and
        // restore keep the mode from later drawing with the same painter.
        p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        p.fillRect(box.adjusted(-1, -1, 1, 1), Qt::white);
        p.restore();
        return;
    }
    p.setPen(grid_->GetPartColor(0));
    // The triangle's bounds and y2 are exclusive while QRect's edges and drawLine's end points are
    // inclusive, hence the + 1 and - 1.
    for (const MarkerLine& l : MarkerTriangle(box.left(), box.top(), box.right() + 1, box.bottom() + 1))
        p.drawLine(l.x, l.y1, l.x, l.y2 - 1);
}

void GVerticalBar::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::RightButton) {
        grid_->StripMouse(this, *e, GridMouse::RButtonDown);
        return;
    }
    // Row 0 can be resized, so "no resize" is -1 here and not 0 as in the title strip.
    if (e->button() != Qt::LeftButton || resizingRow_ >= 0)
        return;
    resizingRow_ = RowBorderAt(grid_->Model().rowHeight, e->position().toPoint().y());
    if (resizingRow_ < 0)
        grid_->StripMouse(this, *e, GridMouse::LButtonDown);
    else
        grid_->Model().HideEditorIfActive();
}

void GVerticalBar::mouseMoveEvent(QMouseEvent* e)
{
    GridModel& m = grid_->Model();
    const int y = e->position().toPoint().y();
    if (resizingRow_ >= 0) {
        // The drag stops at the grid's lower edge, counted from below the title strip: a height of
        // 300 and a strip of 20 give 279.
        const int limit = m.height - 1 - (grid_->TitleStrip() ? grid_->TitleStrip()->height() : 0);
        const int h = RowDragHeight(y, limit, resizingRow_);
        // Heights of 3 or less are ignored and the last accepted height stays: view row 4 dragged
        // to y 17 gives 17 / 5, rounded to 3.
        if (h != m.rowHeight && h > 3) {
            m.SetRowHeight(h, true);
            m.HideEditorIfActive();
        }
        return;
    }
    setCursor(RowBorderAt(m.rowHeight, y) >= 0 ? Qt::SplitVCursor : Qt::ArrowCursor);
    grid_->StripMouse(this, *e, GridMouse::MouseMove);
}

void GVerticalBar::mouseReleaseEvent(QMouseEvent* e)
{
    // Returns before resizingRow_ is touched, so a right release during a drag leaves the resize
    // running.
    if (e->button() == Qt::RightButton) {
        grid_->StripMouse(this, *e, GridMouse::RButtonUp);
        return;
    }
    if (resizingRow_ < 0) {
        grid_->StripMouse(this, *e, GridMouse::LButtonUp);
        return;
    }
    resizingRow_ = -1;
    grid_->ResizeEnded();
}

// Qt sends this in place of the second press, so a double click on a border starts no second
// resize and goes to the grid like any other.
void GVerticalBar::mouseDoubleClickEvent(QMouseEvent* e)
{
    grid_->StripMouse(this, *e,
                      e->button() == Qt::RightButton ? GridMouse::RButtonDblClk : GridMouse::LButtonDblClk);
}
