// The grid control's widgets over its model: the cell area with its first
// paint, painting, clicks, focus and cursor; the placement of the parts; and
// the view services the model asks for (repaints, scrolls, focus moves, the
// dialog's cancel).
#include "ui/grid/TGrid.h"

#include <QApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

#include "base/NewStr.h"
#include "data/XtdClipbdFile.h"
#include "platform/Controls.h"
#include "platform/QtClipboardPort.h"
#include "platform/PWindow.h"
#include "platform/WinDefs.h"
#include "ui/MessageBoxes.h"
#include "ui/grid/GEdit.h"
#include "ui/grid/GridMessages.h"
#include "ui/grid/GridParts.h"
#include "ui/grid/GridStrips.h"

namespace {

// Connects a GridModel, which holds rows, columns, selection and layout, to Qt widgets. Mouse
// input on the cells, strips and editor reaches the model in cell-area coordinates, and the model
// acts back through services that find a widget by GridPart and do nothing for a part the style
// left out. While notSetUp holds, the first paint event runs FirstPaint, which makes the font, has
// the model lay out the parts and asks for a second paint. Later size changes go through
// PlaceParts. Painting reads the model but can also add rows to it.
QRect ToRect(const GridRect& r)
{
    return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

QColor FromColorRef(uint32_t c)
{
    // Red is in the lowest byte, so 0x0000FF is pure red.
    return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF));
}

// The grid window proper: the cells, with the editor as its child.
class GridCellArea : public QWidget {
public:
    explicit GridCellArea(TGrid* grid) : QWidget(grid), grid_(grid)
    {
        // The cells are the part that Tab and clicks can focus; the grid, frame, strips and bars
        // use NoFocus.
        setFocusPolicy(Qt::StrongFocus);
        setMouseTracking(true);
        // Qt does not erase the background first, so PaintCells has to cover the whole update area
        // itself, empty parts included.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent* e) override
    {
        // The first paint event only does the layout. The sizes have just changed, and FirstPaint
        // has already asked for the repaint that draws the cells.
        if (grid_->FirstPaint())
            return;
        QPainter p(this);
        p.setClipRegion(e->region());
        grid_->PaintCells(p, e->rect());
    }
    void mousePressEvent(QMouseEvent* e) override
    {
        const unsigned keys = GridKeyFlags(e->modifiers());
        const QPoint pt = e->position().toPoint();
        GridModel& m = grid_->Model();
        if (e->button() == Qt::LeftButton) {
            grid_->BringToTop();
            m.MouseEvent(keys, pt.x(), pt.y(), GridMouse::LButtonDown, true);
        } else if (e->button() == Qt::RightButton) {
            // The right button also chooses the cell.
            m.MouseEvent(keys, pt.x(), pt.y(), GridMouse::LButtonDown, false);
            m.MouseEvent(keys, pt.x(), pt.y(), GridMouse::RButtonDown, false);
        }
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        const QPoint pt = e->position().toPoint();
        grid_->Model().MouseEvent(GridKeyFlags(e->modifiers()), pt.x(), pt.y(),
                                  e->button() == Qt::RightButton ? GridMouse::RButtonUp : GridMouse::LButtonUp, true);
    }
    void mouseDoubleClickEvent(QMouseEvent* e) override
    {
        const QPoint pt = e->position().toPoint();
        grid_->Model().MouseEvent(GridKeyFlags(e->modifiers()), pt.x(), pt.y(),
                                  e->button() == Qt::RightButton ? GridMouse::RButtonDblClk : GridMouse::LButtonDblClk,
                                  true);
    }
    void mouseMoveEvent(QMouseEvent* e) override
    {
        const QPoint pt = e->position().toPoint();
        setCursor(grid_->Model().CursorAt(pt.x(), pt.y()) == 1 ? Qt::IBeamCursor : Qt::ArrowCursor);
    }
    void focusInEvent(QFocusEvent*) override { grid_->Model().GotFocus(); }
    void focusOutEvent(QFocusEvent*) override { grid_->Model().LostFocus(); }

private:
    TGrid* grid_;
};

// Null means the system clipboard. The port is not owned, so it must outlive its time here.
ClipboardPort* gridClipboard = nullptr;

}  // namespace

ClipboardPort& GridClipboard()
{
    static QtClipboardPort system;
    return gridClipboard ? *gridClipboard : system;
}

// Returns the port set before, so that a caller can put it back later; null goes back to the
// system clipboard.
ClipboardPort* SetGridClipboard(ClipboardPort* port)
{
    ClipboardPort* previous = gridClipboard;
    gridClipboard = port;
    return previous;
}

// Shift is 0x4 and Control 0x8, so both together give 0xC. ClickEditor turns the same bits back
// into Qt modifiers.
unsigned GridKeyFlags(Qt::KeyboardModifiers mods)
{
    return ((mods & Qt::ShiftModifier) ? 0x4u : 0u) | ((mods & Qt::ControlModifier) ? 0x8u : 0u);
}

TGrid::TGrid(QWidget* parent, int id, int enterMode, int tabMode, int markerMode, int rowLimit, uint32_t style)
    : QWidget(parent), PWindow(this), model_(*this, rowLimit, enterMode, tabMode, markerMode, style)
{
    SetCtrlId(this, id);
    setFocusPolicy(Qt::NoFocus);
    frame_ = new GFrame(this);
    cells_ = new GridCellArea(this);
    setFocusProxy(cells_);
    // A part exists only if its style bit is set. The pointers otherwise stay null, which is why
    // they are tested before use throughout.
    if (style & GS_VSCROLL)
        vScroll_ = new GScroll(this, false);
    if (style & GS_HSCROLL)
        hScroll_ = new GScroll(this, true);
    if (style & GS_TITLE)
        title_ = new GTitle(this);
    if (style & GS_ROWTITLES)
        rowBar_ = new GVerticalBar(this);
    const QPalette pal = QApplication::palette();
    // The reverse of FromColorRef: red 0, green 120, blue 215 becomes 0xD77800.
    auto ref = [](const QColor& c) {
        return static_cast<uint32_t>(c.red()) | static_cast<uint32_t>(c.green()) << 8 |
               static_cast<uint32_t>(c.blue()) << 16;
    };
    model_.selBackColor = ref(pal.color(QPalette::Highlight));
    model_.selTextColor = ref(pal.color(QPalette::HighlightedText));
    // The font starts as the program's default GUI font.
    const QFont gui = QApplication::font();
    // QFontInfo gives the size in pixels even if the application font is set in points; the minus
    // sign marks it as a character height.
    model_.SetFontAttributes(gui.family().toStdString().c_str(), -QFontInfo(gui).pixelSize(), 400, 0);
    // Nothing is placed before the first paint; the cell area covers the
    // control until then.
    cells_->setGeometry(0, 0, 0, 0);
}

TGrid::~TGrid()
{
    // Qt takes the focus from the cells only after this destructor, when
    // their focus-out handler could no longer reach the grid's model: let
    // them lose it while the grid still stands.
    setFocusProxy(nullptr);
    QWidget* focus = QApplication::focusWidget();
    // The editor is a child of the cells, so focus inside it has to be cleared as well.
    if (focus && (focus == cells_ || cells_->isAncestorOf(focus)))
        focus->clearFocus();
}

QWidget* TGrid::Cells() const { return cells_; }

intptr_t TGrid::HandleMessage(unsigned msg, uintptr_t wParam, intptr_t lParam)
{
    if (msg == UM_GRIDFOCUS) {
        cells_->setFocus();
        return 1000;
    }
    return PWindow::HandleMessage(msg, wParam, lParam);
}

bool TGrid::HasFocus() const
{
    const QWidget* f = QApplication::focusWidget();
    // The editor counts only while there is a current column; without one, focus left in it is not
    // the grid's.
    return f && (f == cells_ || (f == editorWindow_ && model_.currentColumn));
}

void TGrid::ShrinkToColumns()
{
    const GridModel& m = model_;
    // Before the first paint the widths are not laid out yet. The difference between outer and
    // cell width is what the other parts take: with 620 outside, 560 for cells and 400 for
    // columns, the grid becomes 460 wide. It never grows here.
    if (!m.notSetUp && m.totalWidth < m.cellWidth)
        resize(m.totalWidth + (m.outerWidth - m.cellWidth), m.outerHeight);
}

// The window and the editor should be two views of the same object. With a null window the
// previous window stays in place, while the model still gets the new editor, column count and
// format.
void TGrid::SetEditor(QWidget* window, GridEditor* editor, int columns, unsigned format)
{
    if (window) {
        if (auto* edit = dynamic_cast<TGEdit*>(window)) {
            edit->SetOwnerGrid(this);
            // The editor's text stands where the cells' texts stand.
            edit->setAlignment((format & GRID_DT_RIGHT)    ? Qt::AlignRight
                               : (format & GRID_DT_CENTER) ? Qt::AlignHCenter
                                                           : Qt::AlignLeft);
        }
        editorWindow_ = window;
        // As a child of the cells the editor shares their coordinates and is deleted with them. It
        // stays hidden until it is shown for a cell.
        window->setParent(cells_);
        window->hide();
        window->setFont(GridFont());
    }
    model_.SetEditor(editor, columns, format);
}

// Makes the font on first use, so a call before the first paint already creates it and HasFont()
// no longer stands for "not painted yet".
const QFont& TGrid::GridFont()
{
    if (!fontMade_)
        CreateGridFont();
    return font_;
}

void TGrid::CreateGridFont()
{
    const GridLogFont& lf = model_.logFont;
    QFont f(QString::fromStdString(lf.faceName));
    // A negative height is the character height in pixels, a positive one the
    // cell height.
    f.setPixelSize(std::max(std::abs(lf.height), 1));
    // A weight of 0 or less counts as 400; others are limited to 100 to 900, so 1000 becomes 900.
    f.setWeight(static_cast<QFont::Weight>(std::clamp(lf.weight > 0 ? lf.weight : 400, 100, 900)));
    f.setItalic(lf.italic != 0);
    f.setUnderline(lf.underline != 0);
    f.setStrikeOut(lf.strikeOut != 0);
    font_ = f;
    fontMade_ = true;
    cells_->setFont(f);
    if (editorWindow_)
        editorWindow_->setFont(f);
}

namespace {

// The colours of the parts by role: the system colour, and the one under
// style 0x4000 (the scroll-bar colour with black text and lines). Black
// stands for no palette role.
struct PartColorRoles {
    QPalette::ColorRole normal;
    QPalette::ColorRole scrollBarStyle;
    // When true, black is used and scrollBarStyle is never read, which is why those entries can
    // hold NoRole.
    bool scrollBarBlack;
};
// The index is the role number given to GetPartColor, so the order of the entries is fixed.
constexpr PartColorRoles kPartColors[] = {
    {QPalette::ButtonText, QPalette::NoRole, true},  // 0 text
    {QPalette::Button, QPalette::Mid, false},        // 1 face
    {QPalette::Light, QPalette::Mid, false},         // 2 light edge
    {QPalette::Dark, QPalette::Mid, false},          // 3 dark edge
    {QPalette::WindowText, QPalette::NoRole, true},  // 4 lines (window frame)
};

}  // namespace

QColor TGrid::GetPartColor(int role) const
{
    if (role < 0 || role >= static_cast<int>(std::size(kPartColors)))
        return QColor(Qt::black);
    const PartColorRoles& c = kPartColors[role];
    // Read at each call, so a changed application palette shows at the next paint.
    const QPalette pal = QApplication::palette();
    if (!(model_.style & GS_SCROLLBARCOLOR))
        return pal.color(c.normal);
    return c.scrollBarBlack ? QColor(Qt::black) : pal.color(c.scrollBarStyle);
}

// A negative n turns row numbers on and keeps the width. A positive n turns them off and sets the
// width in characters, and 0 only turns them off. The strip's real width follows at the next
// layout, when Sizes() asks for it.
void TGrid::SetRowTitleWidth(int n)
{
    if (!rowBar_)
        return;
    rowBar_->SetNumbered(n < 0);
    if (n > 0)
        rowBar_->SetWidthChars(n);
}

GridModel::PartSizes TGrid::Sizes() const
{
    GridModel::PartSizes s;
    // The bars' thickness comes from the widget style, as their own geometry is not set until
    // Place has run.
    const int extent = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    if (title_)
        s.titleHeight = title_->TitleHeight();
    if (rowBar_)
        s.rowBarWidth = rowBar_->BarWidth();
    if (vScroll_)
        s.vScrollWidth = extent;
    if (hScroll_)
        s.hScrollHeight = extent;
    return s;
}

void TGrid::Place(const GridModel::Placement& p)
{
    frame_->setGeometry(ToRect(p.frame));
    // The frame spans the area behind the other parts and must stay below them, or its corner
    // boxes would cover its siblings.
    frame_->lower();
    cells_->setGeometry(ToRect(p.cells));
    if (title_)
        title_->setGeometry(ToRect(p.title));
    if (rowBar_) {
        rowBar_->setGeometry(ToRect(p.rowBar));
        rowBar_->update();
    }
    // Children of the grid: a bar hidden here stays hidden when the grid is
    // shown again.
    if (vScroll_) {
        // A hidden bar keeps its last geometry.
        if (p.vScrollShown)
            vScroll_->setGeometry(ToRect(p.vScroll));
        vScroll_->setVisible(p.vScrollShown);
        vScroll_->setEnabled(p.vScrollEnabled);
    }
    if (hScroll_) {
        if (p.hScrollShown)
            hScroll_->setGeometry(ToRect(p.hScroll));
        hScroll_->setVisible(p.hScrollShown);
        hScroll_->setEnabled(p.hScrollEnabled);
    }
}

void TGrid::EnableScrollBar(GridPart bar, bool on)
{
    if (QWidget* w = PartWidget(bar))
        w->setEnabled(on);
}

void TGrid::EnableWindow(bool enable)
{
    if (isEnabled() == enable)
        return;
    // The parts and the editor are children of the grid and follow it.
    setEnabled(enable);
    update();
    cells_->update();
}

// Returns true if it did the setup, in which case the caller must not paint; false means the
// layout stands.
bool TGrid::FirstPaint()
{
    if (!model_.notSetUp)
        return false;
    // Must come before Sizes(): without a font the strips report their fixed sizes, and the layout
    // would not fit the text.
    CreateGridFont();
    // The horizontal line step: the width of an average character.
    if (hScroll_)
        hScroll_->setSingleStep(std::max(QFontMetrics(font_).averageCharWidth(), 1));
    Place(model_.FirstPaintSetup(0, 0, width(), height(), Sizes()));
    update();
    cells_->update();
    return true;
}

void TGrid::resizeEvent(QResizeEvent*)
{
    // The cell area has to cover the control here, because a widget of no size gets no paint event
    // and FirstPaint would never run.
    if (model_.notSetUp) {
        cells_->setGeometry(rect());
        return;
    }
    Place(model_.PlaceParts(0, 0, width(), height(), Sizes()));
}

void TGrid::Relayout()
{
    // Before the first paint there is no layout to redo; the repaint asked for below leads to
    // FirstPaint.
    if (!model_.notSetUp)
        Place(model_.PlaceParts(0, 0, width(), height(), Sizes()));
    update();
    cells_->update();
}

// Gives null for a bar or strip that the style left out, so callers have to test the result.
QWidget* TGrid::PartWidget(GridPart part) const
{
    switch (part) {
    case GridPart::Cells: return cells_;
    case GridPart::Title: return title_;
    case GridPart::RowBar: return rowBar_;
    case GridPart::Frame: return frame_;
    case GridPart::VScroll: return vScroll_;
    case GridPart::HScroll: return hScroll_;
    }
    return nullptr;
}

void TGrid::Repaint(GridPart part, const GridRect& r, bool)
{
    // The rectangle is in the part's own coordinates and is cut to the widget, so it may reach
    // past the edges.
    if (QWidget* w = PartWidget(part))
        w->update(ToRect(r).intersected(w->rect()));
}

void TGrid::RepaintAll(GridPart part, bool)
{
    if (QWidget* w = PartWidget(part))
        w->update();
}

void TGrid::ScrollCells(int dx, int dy, const GridRect& clip)
{
    // With a rectangle given, Qt moves pixels only: the editor, a child of the cells, stays where
    // it is.
    cells_->scroll(dx, dy, ToRect(clip));
}

void TGrid::SetScrollRange(GridPart bar, int max)
{
    // The cast is unchecked, so bar must be VScroll or HScroll; another part would be treated as a
    // scroll bar it is not. The same holds for the two methods below.
    if (auto* s = static_cast<GScroll*>(PartWidget(bar)))
        s->SetRangeMax(max);
}

void TGrid::SetScrollPos(GridPart bar, int pos)
{
    if (auto* s = static_cast<GScroll*>(PartWidget(bar)))
        s->SetScaledPosition(pos);
}

void TGrid::SetScrollPage(GridPart bar, int page)
{
    // At least 1, so that a page step always has a size.
    if (auto* s = static_cast<GScroll*>(PartWidget(bar)))
        s->setPageStep(std::max(page, 1));
}

void TGrid::SetFocusTo(GridFocus target)
{
    switch (target) {
    case GridFocus::Grid: cells_->setFocus(); break;
    case GridFocus::Editor:
        if (editorWindow_)
            editorWindow_->setFocus();
        break;
    case GridFocus::VScroll:
        if (vScroll_)
            vScroll_->setFocus();
        break;
    case GridFocus::Frame:
        // The frame takes no focus of its own: the grid's part that has it
        // loses it, so that the next focus request arrives anew.
        if (QWidget* f = QApplication::focusWidget(); f && isAncestorOf(f))
            f->clearFocus();
        break;
    }
}

bool TGrid::FocusNextControl(bool previous)
{
    // The dialog's focus chain, past every part of this grid.
    QWidget* w = this;
    for (int guard = 0; guard < 10000; ++guard) {
        w = previous ? w->previousInFocusChain() : w->nextInFocusChain();
        // The chain is a ring: coming back to the grid means that no other control can take the
        // focus. The guard bounds the walk in case the ring never leads back here.
        if (!w || w == this)
            return false;
        // The cells, editor, bars and strips are descendants of the grid and sit in the same
        // chain; stopping at one would keep the focus inside.
        if (isAncestorOf(w))
            continue;
        // The mask accepts StrongFocus, which includes TabFocus, but not a control that takes
        // focus by click alone.
        if ((w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(window()) && w->isEnabled()) {
            w->setFocus(previous ? Qt::BacktabFocusReason : Qt::TabFocusReason);
            return true;
        }
    }
    return false;
}

// The command goes to the nearest ancestor that is a PWindow; plain widgets in between are passed
// over, and without such an ancestor nothing happens.
void TGrid::PostCancel()
{
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (AsPWindow(w)) {
            PostCommand(w, IDCANCEL, 0);
            return;
        }
}

void TGrid::BringToTop()
{
    window()->raise();
}

void TGrid::ClickEditor(unsigned keys, int x, int y)
{
    if (!editorWindow_)
        return;
    // From cell to editor coordinates: with the editor at (81, 20), a click at (90, 28) becomes
    // (9, 8).
    const QPointF local = editorWindow_->mapFrom(cells_, QPoint(x, y));
    Qt::KeyboardModifiers mods;
    if (keys & 0x4)
        mods |= Qt::ShiftModifier;
    if (keys & 0x8)
        mods |= Qt::ControlModifier;
    QMouseEvent press(QEvent::MouseButtonPress, local, editorWindow_->mapToGlobal(local), Qt::LeftButton,
                      Qt::LeftButton, mods);
    // sendEvent delivers before it returns and does not take ownership, so the event can live on
    // the stack.
    QApplication::sendEvent(editorWindow_, &press);
}

// Returns whether the model used the key. Keys without an entry go to it as Other instead of being
// dropped, and the repeat count is at least 1.
bool TGrid::EditorKey(const QKeyEvent& e)
{
    const bool ctrl = e.modifiers() & Qt::ControlModifier;
    const bool shift = e.modifiers() & Qt::ShiftModifier;
    GridKey key = GridKey::Other;
    switch (e.key()) {
    case Qt::Key_Tab: key = GridKey::Tab; break;
    case Qt::Key_Backtab: key = GridKey::Tab; break;
    case Qt::Key_Return:
    case Qt::Key_Enter: key = GridKey::Enter; break;
    case Qt::Key_Escape: key = GridKey::Escape; break;
    case Qt::Key_PageUp: key = GridKey::PageUp; break;
    case Qt::Key_PageDown: key = GridKey::PageDown; break;
    case Qt::Key_End: key = GridKey::End; break;
    case Qt::Key_Home: key = GridKey::Home; break;
    case Qt::Key_Left: key = GridKey::Left; break;
    case Qt::Key_Up: key = GridKey::Up; break;
    case Qt::Key_Right: key = GridKey::Right; break;
    case Qt::Key_Down: key = GridKey::Down; break;
    case Qt::Key_Insert: key = GridKey::Insert; break;
    case Qt::Key_Delete: key = GridKey::Delete; break;
    default: break;
    }
    // Qt reports Shift+Tab as Backtab, with or without the Shift flag.
    return model_.HandleKey(key, std::max(e.count(), 1), ctrl, shift || e.key() == Qt::Key_Backtab);
}

void TGrid::EditorMouse(const QMouseEvent& e, GridMouse message)
{
    if (!editorWindow_)
        return;
    // The opposite of ClickEditor's mapping: the model expects cell coordinates, also for events
    // that happen over the editor.
    const QPoint pt = editorWindow_->mapTo(cells_, e.position().toPoint());
    model_.MouseEvent(GridKeyFlags(e.modifiers()), pt.x(), pt.y(), message, false);
}

void TGrid::ResizeEnded()
{
    model_.InvalidateAll();
    // The drag hid the editor. It comes back only if there is a current column to show it in.
    if (model_.currentColumn)
        model_.ShowEditor(false);
}

void TGrid::StripMouse(QWidget* strip, const QMouseEvent& e, GridMouse message)
{
    // Positions outside the cells become negative: with the cells at (40, 20), a press at (10, 5)
    // in a row strip placed at (0, 20) becomes (-30, 5). This lets the model tell strip clicks
    // from cell clicks.
    const QPoint pt = strip->mapTo(this, e.position().toPoint()) - cells_->pos();
    model_.MouseEvent(GridKeyFlags(e.modifiers()), pt.x(), pt.y(), message, true);
}

// Strings stand left and numbers right with up to 10 significant digits, so a third shows as
// 0.3333333333. Other contents give no text, but the background is still filled.
void TGrid::DrawCell(QPainter& p, const QRect& r, int, const GridCell& data, bool selected)
{
    const GridModel& m = model_;
    p.fillRect(r, selected ? FromColorRef(m.selBackColor) : QColor(Qt::white));
    QString text;
    int align = Qt::AlignVCenter | Qt::AlignLeft;
    if (auto* s = std::get_if<std::string>(&data)) {
        text = QString::fromStdString(*s);
    } else if (auto* d = std::get_if<double>(&data)) {
        text = QString::number(*d, 'g', 10);
        align = Qt::AlignVCenter | Qt::AlignRight;
    }
    p.setPen(selected ? FromColorRef(m.selTextColor) : QColor(Qt::black));
    p.drawText(r.adjusted(2, 0, -2, 0), align | Qt::TextSingleLine, text);
}

// Paints in layers: cells first, then the empty areas below and to the right, and the grid lines
// last, since the fills would cover them.
void TGrid::PaintCells(QPainter& p, const QRect& update)
{
    GridModel& m = model_;
    const QColor empty = FromColorRef(m.emptyColor);
    if (!m.Editor()) {
        p.fillRect(update, empty);
        return;
    }
    p.setFont(GridFont());
    const int rh = std::max(m.rowHeight, 1);
    for (int r = 0; r < m.paintedRows; ++r) {
        const int y = r * rh;
        const int row = m.topRow + r;
        if (row >= m.rowCount) {
            int asked = row;
            // A grid without a row limit (rowLimit below 0) can grow while it is painted, one row
            // at a time, as long as CanAppendRow agrees. Otherwise everything from this row down
            // is empty and the loop ends.
            if (m.rowLimit >= 0 || !CanAppendRow(asked)) {
                p.fillRect(QRect(0, y, m.cellWidth, m.cellHeight - y), empty);
                break;
            }
            m.SetRowCount(row + 1);
        }
        if (!QRect(0, y, m.cellWidth, rh).intersects(update))
            continue;
        const bool selected = m.IsRowSelected(row);
        // Columns ending at or left of the scroll position are skipped.
        for (int i = m.hScrollPos / std::max(m.colWidth, 1) + 1; i <= m.columnCount; ++i) {
            // With width 80 and scroll position 170 the loop starts at column 3, whose unscrolled
            // left is 161, so it is drawn from -9 and its left part is cut off.
            const int unscrolled = (i - 1) * m.colWidth + 1;
            if (unscrolled + m.colWidth - 1 <= m.hScrollPos)
                continue;
            const int left = unscrolled - m.hScrollPos;
            if (left >= m.cellWidth)
                break;
            // One pixel narrower and lower than the column and row pitch, which leaves room for
            // the grid lines drawn at the end.
            const QRect cell(left, y, m.colWidth - 1, rh - 1);
            if (!cell.intersects(update))
                continue;
            // A cell in state 3 gets the empty colour, and its value is not fetched.
            if (GetCellState(row, i, m.cellState) == 3)
                p.fillRect(cell, empty);
            else if (auto* edit = dynamic_cast<TGEdit*>(editorWindow_))
                edit->DrawCell(p, cell, i, GetCell(row, i), m.cellFormat);
            else
                DrawCell(p, cell, i, GetCell(row, i), selected);
        }
    }
    // Below the painted rows (the cell area of whole rows has a last line).
    if (m.paintedRows * rh < m.cellHeight)
        p.fillRect(QRect(0, m.paintedRows * rh, m.cellWidth, m.cellHeight - m.paintedRows * rh), empty);
    // The area right of the last column.
    if (m.cellWidth >= m.totalWidth - m.hScrollPos) {
        // The closing line of the last column: a total width of 240 scrolled by 100 puts it at
        // 139. The max keeps it at 0 or more.
        const int x0 = std::max(m.totalWidth - m.hScrollPos - 1, 0);
        p.fillRect(QRect(x0, 0, m.cellWidth - x0, m.cellHeight), empty);
        p.setPen(GetPartColor(4));
        p.drawLine(x0, 0, x0, m.cellHeight - 2);
    }
    p.setPen(FromColorRef(m.gridLineColor));
    // Starts at 1 and stops before paintedRows, so lines lie between rows and none is drawn under
    // the last one.
    for (int k = 1; k < m.paintedRows; ++k)
        p.drawLine(0, k * rh - 1, m.cellWidth - 2, k * rh - 1);
    for (int i = m.hScrollPos / std::max(m.colWidth, 1) + 1; i <= m.columnCount; ++i) {
        const int x = (i - 1) * m.colWidth - m.hScrollPos;
        if (x >= m.cellWidth)
            break;
        // Lines scrolled off to the left are skipped; column 1's own line shows at x 0 while the
        // grid is not scrolled.
        if (x >= 0)
            p.drawLine(x, 0, x, m.cellHeight - 2);
    }
}

// True means the paste is dealt with, which includes an error, an empty clipboard and a cancelled
// question. False means nothing was pasted here and the text can still go in as a single value.
bool TGrid::PasteBlock()
{
    NewStr text;
    if (const char* error = PasteClipboardText(GridClipboard(), text)) {
        ErrorBox(this, error);
        return true;
    }
    // Text() can be null, and a std::string must not be built from a null pointer.
    const std::string block = text.Text() ? text.Text() : "";
    if (block.empty())
        return true;
    // "12" or "12" with a trailing line break is one value; it takes text after a tab or line
    // break to make a block, and only then is the question asked.
    if (!GridModel::IsBlockText(block))
        return false;
    switch (MessageBoxPadded(this, "Block über mehrere Zellen einfügen?", "Einfügen aus der Zwischenablage:",
                             MB_YESNOCANCEL | MB_ICONWARNING)) {
    case IDYES: model_.PasteBlockText(block); return true;
    case IDNO: return false;
    default: return true;
    }
}
