// The data-set list box (see DListBox.h): rows built from the sets' shapes,
// selections, and the drag by the list's own mouse handling, since a drop
// target here is asked window by window up its parent chain.
#include "ui/DListBox.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <algorithm>
#include <cstdio>

#include "base/Utf8Chars.h"
#include "data/DataSetStore.h"
#include "data/PlotSelection.h"
#include "data/QuelmoData.h"
#include "data/d2DSet.h"
#include "platform/MessagePayload.h"
#include "platform/PWindow.h"
#include "ui/DragCursors.h"

namespace {

constexpr uint32_t kOrdered = DSS_XYPairs | DSS_Grid | DSS_Points;
constexpr int kFirstDragCursor = 17000;
constexpr int kDragThreshold = 2;

// XY pairs decide first: with a grid or points they give "2D,3D", with z "2D,z". Without pairs,
// grid or points, the single columns are joined, such as "x,y", and a shape with none of these
// bits gives "---".
std::string ShapeText(uint32_t shape)
{
    if (shape & DSS_XYPairs)
        return (shape & (DSS_Grid | DSS_Points)) ? "2D,3D" : (shape & DSS_Z) ? "2D,z" : "2D";
    if (shape & (DSS_Grid | DSS_Points))
        return "3D";
    std::string s;
    for (auto [bit, name] : {std::pair{DSS_X, "x"}, {DSS_Y, "y"}, {DSS_Z, "z"}})
        if (shape & bit)
            s += (s.empty() ? "" : ",") + std::string(name);
    return s.empty() ? "---" : s;
}

// The flags add up: the left button with Ctrl held gives 1 + 8 = 9.
int MouseKeyFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers mods)
{
    int f = 0;
    if (buttons & Qt::LeftButton)
        f |= 1;
    if (buttons & Qt::RightButton)
        f |= 2;
    if (mods & Qt::ShiftModifier)
        f |= 4;
    if (mods & Qt::ControlModifier)
        f |= 8;
    if (buttons & Qt::MiddleButton)
        f |= 0x10;
    return f;
}

} // namespace

// One record serves all lists. During a press its point is where the button went down, which the
// drag threshold is measured from; once dragging, FindTarget overwrites it with the current
// position.
SetDragRecord& TheSetDragRecord()
{
    static SetDragRecord record;
    return record;
}

// The first set, current, marked and titled "Run", gives "1:{2D *} Run" for XY pairs; not current
// and unmarked it gives "1 (2D) Run".
std::string DSetRowText(int i, bool current, uint32_t shape, bool marked, const char* title,
                        int width)
{
    char head[24];
    std::snprintf(head, sizeof head, current ? "%d:{" : "%d (", i + 1);
    std::string text = head + ShapeText(shape);
    if (marked)
        text += " *";
    text += current ? "} " : ") ";
    text += title ? title : "";
    if (width > 0) {
        // Lengths count characters, not bytes, so no UTF-8 sequence is split. Width 20 allows 17
        // characters, and a longer text keeps 14 plus "...". Width 5 leaves just "..", width 3 or
        // less nothing; 0 or a negative width means no limit.
        size_t limit = static_cast<size_t>(std::max(width - 3, 0));
        if (Utf8CharCount(text) > limit) {
            size_t keep = limit > 3 ? limit - 3 : 0;
            text.resize(Utf8CharsLength(text, keep));
            text += std::string("...").substr(0, std::min<size_t>(limit, 3));
        }
    }
    return text;
}

// Kind 1 takes even empty sets, kind 2 those with any shape bit. A set with just x and y columns
// passes kind 3 but not the default.
bool DSetListed(int kind, uint32_t shape)
{
    switch (kind) {
    case 1:
        return true;
    case 4:
        return (shape & DSS_Z2D) != 0;
    case 2:
        return shape != 0;
    case 3:
        return (shape & kOrdered) || ((shape & DSS_X) && (shape & DSS_Y));
    default:
        return (shape & kOrdered) != 0;
    }
}

DListBox::DListBox(QWidget* parent, int ctrlId, DataSetStore* store)
    : HListBox(parent, ctrlId), store_(store)
{
}

// The override cursor belongs to the whole application and would outlast the list if a drag were
// still running.
DListBox::~DListBox() { EndDrag(); }

int DListBox::Fill(int kind, int current, bool clearFirst, bool showMarks, int width)
{
    if (!store_)
        return count();
    if (current == -1)
        current = store_->ActiveSet();
    // Rows and keys_ are cleared together, as KeyAt relies on both having the same order and
    // length. Without clearing, the new rows and keys are appended to the old.
    if (clearFirst) {
        clear();
        keys_.clear();
    }
    const int n = static_cast<int>(store_->SetCount());
    keys_.reserve(static_cast<size_t>(n));
    // Rows are built first and added in one go: a list of many sets fills
    // without a relayout per row.
    QStringList rows;
    int i = 0;
    // i also advances over sets that are not listed, so a key is the set's position in the store
    // and not its row.
    for (QuelmoData* set = store_->First(); set && i < n; set = static_cast<QuelmoData*>(set->next), ++i) {
        uint32_t shape = set->GetShape();
        if (!DSetListed(kind, shape))
            continue;
        rows << QString::fromUtf8(DSetRowText(i, i == current, shape,
                                              showMarks && (set->flags & CSF_Modified), set->Title(),
                                              width)
                                      .c_str());
        keys_.push_back(i);
    }
    addItems(rows);
    // Selects the first row whose key is at least current, or the last row when there is none.
    // With keys 0, 2 and 5, current 3 selects key 5, and so does 7. An empty list selects nothing.
    int select = -1;
    for (int r = 0; r < count(); ++r)
        if (KeyAt(r) >= current) {
            select = r;
            break;
        }
    if (select < 0)
        select = count() - 1;
    if (select >= 0)
        SetSel(select);
    return count();
}

int32_t DListBox::KeyAt(int row) const
{
    return row >= 0 && row < static_cast<int>(keys_.size()) ? keys_[static_cast<size_t>(row)] : -1;
}

int32_t DListBox::GetSelKey() const { return KeyAt(currentRow()); }

int64_t DListBox::GetSelKeys(IndexList& out) const
{
    out.Reset(0);
    // A single-selection list answers with its current row; otherwise the keys come in row order
    // from top to bottom.
    if (!IsMultiSelect()) {
        if (currentRow() >= 0)
            out.Add(GetSelKey());
        return out.Count();
    }
    for (int r = 0; r < count(); ++r)
        if (item(r)->isSelected())
            out.Add(KeyAt(r));
    return out.Count();
}

bool DListBox::IsMultiSelect() const
{
    return selectionMode() == QAbstractItemView::MultiSelection ||
           selectionMode() == QAbstractItemView::ExtendedSelection;
}

// In a multi-selection list this changes one row and leaves the others alone. In a
// single-selection list it moves the current row, and on = false does nothing. The row is not
// checked here, so callers must pass a valid one.
void DListBox::SelectOnly(int row, bool on)
{
    if (IsMultiSelect())
        item(row)->setSelected(on);
    else if (on)
        setCurrentRow(row);
}

void DListBox::SelectSpecial(int n)
{
    if (count() == 0)
        return;
    if (n >= 0) {
        SetSel(n);
        return;
    }
    switch (n) {
    case -1:
        clearSelection();
        return;
    case -2:
        selectAll();
        return;
    case -3:
    case -4: {
        clearSelection();
        if (!store_)
            return;
        DDtIterator it(store_);
        // Runs upwards, so that in a single-selection list, where each match replaces the one
        // before, the topmost match stays selected.
        for (int r = count() - 1; r >= 0; --r) {
            bool on;
            if (n == -4) {
                on = KeyAt(r) == store_->ActiveSet();
            } else {
                QuelmoData* set = it.MoveTo(KeyAt(r));
                on = set && (set->flags & CSF_Modified);
            }
            if (on)
                SelectOnly(r, true);
        }
        return;
    }
    default:
        return;
    }
}

void DListBox::SelectByFlags(PlotSelection& selection, uint32_t mask)
{
    for (uint32_t i = 0; i < selection.StoreCount(); ++i) {
        selection.MoveTo(static_cast<int32_t>(i));
        // All bits of the mask must be set: mask 6 accepts 7 but not 2, and mask 0 accepts every
        // valid entry. The entry's position serves directly as the row number, and rows already
        // selected stay so.
        if (selection.IsValid() && (selection.CurrentWord() & mask) == mask && static_cast<int>(i) < count())
            SelectOnly(static_cast<int>(i), true);
    }
}

void DListBox::SelectRows(const IndexList& rows, bool on)
{
    for (int32_t r : rows.Items())
        if (r >= 0 && r < count())
            SelectOnly(r, on);
}

void DListBox::EnableDrag(bool on)
{
    // A running drag ends first, as EndDrag sets the state back to DRAG_IDLE and would overwrite
    // the new one.
    EndDrag();
    state_ = on ? DRAG_IDLE : DRAG_OFF;
}

void DListBox::CancelDrag()
{
    if (state_ > DRAG_IDLE)
        EndDrag();
}

void DListBox::EndDrag()
{
    // The comparison counts on the press and drag states being numbered above DRAG_IDLE and
    // DRAG_OFF below it, so a list with dragging switched off stays off.
    if (state_ > DRAG_IDLE) {
        ShowCursor(-1);
        if (QWidget::mouseGrabber() == this)
            releaseMouse();
        state_ = DRAG_IDLE;
    }
    pressedRow_ = -1;
}

void DListBox::ShowCursor(int cursor)
{
    if (cursor == cursor_)
        return;
    // The previous cursor is taken off before a new one is set, so this list has at most one entry
    // on Qt's stack of override cursors and one restore clears it.
    if (cursor_ != -1)
        QApplication::restoreOverrideCursor();
    cursor_ = cursor;
    if (cursor == -1)
        return;
    if (cursor == 0)
        QApplication::setOverrideCursor(QCursor(Qt::ForbiddenCursor));
    else
        QApplication::setOverrideCursor(SetDragCursor(cursor - kFirstDragCursor + 1));
}

void DListBox::mousePressEvent(QMouseEvent* e)
{
    EndDrag();
    if (state_ == DRAG_OFF || e->button() != Qt::LeftButton) {
        HListBox::mousePressEvent(e);
        return;
    }
    const QPoint pos = e->position().toPoint();
    const QModelIndex idx = indexAt(pos);
    if (!(e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier)) && idx.isValid()) {
        pressedRow_ = idx.row();
        state_ = DRAG_PRESSED;
        // Checked before the base class sees the press, which would reduce the selection to the
        // pressed row. In this state the press is held back, so that all selected rows can be
        // dragged.
        if (selectedItems().size() > 1 && item(pressedRow_)->isSelected())
            state_ = DRAG_PRESSED_SEL;
        TheSetDragRecord().point = e->globalPosition().toPoint();
        // With the mouse grabbed, moves and the release arrive here even when the pointer has left
        // the list.
        grabMouse();
    }
    if (state_ != DRAG_PRESSED_SEL)
        HListBox::mousePressEvent(e);
}

void DListBox::mouseMoveEvent(QMouseEvent* e)
{
    SetDragRecord& record = TheSetDragRecord();
    const QPoint global = e->globalPosition().toPoint();
    if (state_ == DRAG_PRESSED || state_ == DRAG_PRESSED_SEL) {
        const QPoint d = global - record.point;
        // A move of 2 pixels in either direction is still a click, 3 start the drag. The event is
        // swallowed, so the base class does not change the selection meanwhile.
        if (std::abs(d.x()) <= kDragThreshold && std::abs(d.y()) <= kDragThreshold)
            return;
        if (QWidget::mouseGrabber() != this)
            return;
        // The keys are collected once, at the start. Targets are asked from the next move on.
        GetSelKeys(record.keys);
        ShowCursor(kFirstDragCursor);
        state_ = DRAG_OVER;
        return;
    }
    if (state_ == DRAG_OVER || state_ == DRAG_REFUSED) {
        intptr_t answer = 0;
        if (FindTarget(global, MouseKeyFlags(e->buttons(), e->modifiers()), answer)) {
            // A target's answer picks the cursor: 1 gives 17000, 6 gives 17005.
            ShowCursor(kFirstDragCursor + static_cast<int>(answer) - 1);
            state_ = DRAG_OVER;
        } else {
            ShowCursor(0);
            state_ = DRAG_REFUSED;
        }
        return;
    }
    if (state_ <= DRAG_IDLE)
        HListBox::mouseMoveEvent(e);
}

void DListBox::mouseReleaseEvent(QMouseEvent* e)
{
    // No drag came of the press on a selected row, so the click held back is made up for here and
    // only that row stays selected. The range is checked because the list may have been refilled
    // since.
    if (state_ == DRAG_PRESSED_SEL && pressedRow_ >= 0 && pressedRow_ < count()) {
        clearSelection();
        setCurrentRow(pressedRow_);
        item(pressedRow_)->setSelected(true);
    }
    HListBox::mouseReleaseEvent(e);
    if (state_ == DRAG_OVER || state_ == DRAG_REFUSED) {
        const QPoint global = e->globalPosition().toPoint();
        intptr_t answer = 0;
        // The target is asked again at the release point, and only one that accepts gets the
        // message with 1, the drop itself. By now buttons() no longer includes the released
        // button, so its bit is missing from the code.
        if (QWidget* target = FindTarget(global, MouseKeyFlags(e->buttons(), e->modifiers()), answer)) {
            SetDragRecord& record = TheSetDragRecord();
            record.point = global;
            record.code = MouseKeyFlags(e->buttons(), e->modifiers());
            SendPayloadTo(target, UM_DROPSETS, 1, record);
        }
    }
    // Comes last, because it resets the state and the pressed row tested above.
    EndDrag();
}

// Asks the widget under the pointer, then its parents. An answer from 1 to 6 accepts, 8 refuses
// and stops the search, and others pass the question on to the parent. The caller may use answer
// only when a widget is returned.
QWidget* DListBox::FindTarget(const QPoint& global, int keys, intptr_t& answer)
{
    SetDragRecord& record = TheSetDragRecord();
    record.point = global;
    for (QWidget* w = QApplication::widgetAt(global); w; w = w->parentWidget()) {
        record.code = keys;
        answer = SendPayloadTo(w, UM_DROPSETS, 0, record);
        if (answer >= 1 && answer <= 6)
            return w;
        if (answer == 8)
            return nullptr;
    }
    return nullptr;
}

void DListBox::keyPressEvent(QKeyEvent* e)
{
    const auto mods = e->modifiers();
    // Escape is consumed while a press or drag is running, so it cancels that and does nothing
    // else.
    if (e->key() == Qt::Key_Escape && state_ > DRAG_IDLE) {
        EndDrag();
        return;
    }
    if ((mods & Qt::ControlModifier) && !(mods & Qt::ShiftModifier) &&
        (e->key() == Qt::Key_C || e->key() == Qt::Key_V)) {
        // Ctrl+C sends 2 and Ctrl+V 3, with the key of the current row or -1 without one. Only the
        // direct parent is told, unlike in a drag, and the base class does not see these keys.
        if (QWidget* p = parentWidget())
            SendMessageTo(p, UM_DROPSETS, e->key() == Qt::Key_C ? 2 : 3, GetSelKey());
        return;
    }
    HListBox::keyPressEvent(e);
}
