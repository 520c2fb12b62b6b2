// The drag list (see HDragList.h): the drag by the list's own mouse handling,
// the insertion bar, removal with the record of changes, deletion through the
// model, context menu and preview.
#include "ui/HDragList.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "platform/Commands.h"
#include "platform/Controls.h"
#include "ui/DragCursors.h"
#include "ui/DragListData.h"

// Rows are reordered by mouse and removed by command, and each change is noted for the model.
// Press, move and release feed BeginDrag, Dragging and Dropped while dragging_ is set; source_
// holds the pressed row and mark_ the place of the insertion bar that paintEvent draws. The order
// of rows changes only in Dropped, so a drag can be cancelled without undoing anything. Moves and
// removals set changed_ and append a result to the model, and NotifyIfImmediate passes them on at
// once if the model wants that. Without a model the list starts with dragging off.
HDragList::HDragList(QWidget* parent, int ctrlId, DragListData* model)
    : QListWidget(parent), PWindow(this), flags_(model ? uint32_t(DLF_DRAG) : 0u), model_(model)
{
    SetCtrlId(this, ctrlId);
}

int HDragList::RowData(int row) const
{
    QListWidgetItem* it = item(row);
    // A missing row reads as 0, that is, neither checked nor special.
    return it ? it->data(Qt::UserRole).toInt() : 0;
}

void HDragList::SetRowData(int row, int data)
{
    if (QListWidgetItem* it = item(row))
        it->setData(Qt::UserRole, data);
}

int HDragList::CurrentRow() const
{
    // contextRow_ is -1 until a context menu has been asked for over a row.
    return (flags_ & DLF_CONTEXT_ROW) ? contextRow_ : currentRow();
}

int HDragList::RowAt(QPoint point) const
{
    QModelIndex idx = indexAt(point);
    return idx.isValid() ? idx.row() : -1;
}

int HDragList::FirstRowHeight() const
{
    // At least 1, since the bar's size and the zone above the rows are computed from it.
    if (count() > 0)
        return std::max(1, sizeHintForRow(0));
    return fontMetrics().height();
}

void HDragList::ShowDragCursor(int cursor)
{
    // Dragging may ask on every mouse move; only a change touches the viewport's cursor.
    if (cursor == cursor_)
        return;
    cursor_ = cursor;
    if (cursor == kDragListCursor)
        viewport()->setCursor(InsertBarCursor());
    else if (cursor == kDragStopCursor)
        viewport()->setCursor(Qt::ForbiddenCursor);
    else
        viewport()->unsetCursor();
}

bool HDragList::BeginDrag(int row, QPoint point)
{
    if (!(flags_ & DLF_DRAG)) {
        // Without dragging only a press on a check box starts, so that its
        // release toggles the check.
        if (row < 0 || row >= count() || !IsOnCheckArea(point))
            return false;
        source_ = row;
        return true;
    }
    source_ = row;
    flags_ &= ~DLF_CURSOR_SET;
    if (row < 0 || row >= count())
        return false;
    // A press on the check area may still become a drag, but the cursor waits for the first move
    // in Dragging.
    if (!IsOnCheckArea(point)) {
        ShowDragCursor(kDragListCursor);
        flags_ |= DLF_CURSOR_SET;
    }
    return true;
}

int HDragList::Dragging(int row, QPoint point, bool overList)
{
    if (!(flags_ & DLF_DRAG))
        return kDragKeepCursor;
    if (!overList) {
        // Clearing the flag makes the next move back over the list show the insertion cursor
        // again.
        flags_ &= ~DLF_CURSOR_SET;
        SetMark(-1);
        ShowDragCursor(kDragStopCursor);
        return kDragStopCursor;
    }
    int target;
    // Off the rows, a point within the first row's height means the top; anything else means the
    // end.
    if (row < 0)
        target = point.y() < FirstRowHeight() ? 0 : count();
    else if (row >= source_)
        target = row + 1;
    else
        target = row;
    SetMark(std::min(target, count()));
    if (!(flags_ & DLF_CURSOR_SET)) {
        ShowDragCursor(kDragListCursor);
        flags_ |= DLF_CURSOR_SET;
    }
    return kDragKeepCursor;
}

void HDragList::Dropped(int row, QPoint point, bool overList)
{
    if (!(flags_ & DLF_DRAG))
        return;
    SetMark(-1);
    if (overList && count() > 0) {
        if (row < 0 && point.y() < FirstRowHeight())
            row = 0;
        // A drop below the last row means the last position. Dropping a row on itself changes and
        // records nothing.
        const int target = row < 0 ? count() - 1 : std::min(row, count() - 1);
        if (target != source_ && source_ >= 0 && source_ < count()) {
            // takeItem hands over the item without deleting it, so its text and data survive the
            // move. The target counts rows after this removal, and the model is given that same
            // number.
            QListWidgetItem* moved = takeItem(source_);
            insertItem(target, moved);
            setCurrentRow(target);
            changed_ = true;
            if (model_)
                model_->AppendResult(source_, target);
            NotifyIfImmediate();
        }
    }
    source_ = -1;
}

void HDragList::CancelDrag()
{
    if (flags_ & DLF_DRAG)
        SetMark(-1);
    dragging_ = false;
    source_ = -1;
    flags_ &= ~DLF_CURSOR_SET;
    ShowDragCursor(0);
}

void HDragList::SetMark(int row)
{
    if (row == mark_)
        return;
    if (mark_ >= 0)
        viewport()->update();
    // From -2, SetMark(3) only leads to -1; a second SetMark(3) shows the bar.
    if (mark_ == -2) {
        // The release the preview left pending: Qt's list runs no tracking
        // loop of its own that it would have to end, so it only clears.
        mark_ = -1;
        return;
    }
    mark_ = row;
    if (row >= 0)
        viewport()->update();
}

void HDragList::paintEvent(QPaintEvent* e)
{
    // The rows must be painted first, as the bar inverts what is already there.
    QListWidget::paintEvent(e);
    if (mark_ < 0)
        return;
    const int h = FirstRowHeight();
    int top;
    if (mark_ < count())
        top = visualItemRect(item(mark_)).top();
    else if (count() > 0)
        top = visualItemRect(item(count() - 1)).bottom() + 1;
    else
        top = 0;
    if (mark_ < count() && top < 0)
        return;
    QPainter p(viewport());
    // XOR with white inverts the pixels, so the bar shows on plain and selected rows alike. For a
    // row height of 16 it is 160 wide and 20 / 8 + 1 = 3 high.
    p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    p.fillRect(QRect(0, top, 10 * h, (h + 4) / 8 + 1), Qt::white);
}

bool HDragList::CanRemove(int n) const
{
    if (n < 0 || n >= count())
        return false;
    const int data = RowData(n);
    // The fixed flag counts only together with the flag for a single row; either alone does not
    // keep the row.
    if ((data & DLR_CHECKED) && (flags_ & DLF_ONE_CHECKED) && (flags_ & DLF_CHECK_FIXED))
        return false;
    if ((data & DLR_SPECIAL) && (flags_ & DLF_ONE_SPECIAL) && (flags_ & DLF_SPECIAL_FIXED))
        return false;
    return true;
}

bool HDragList::RemoveItem(int n)
{
    // takeItem gives up ownership, so the item is deleted here. A target of -1 records a removal.
    auto remove = [this](int r) {
        delete takeItem(r);
        changed_ = true;
        if (model_)
            model_->AppendResult(r, -1);
    };
    if (n == -1 || n == -2) {
        const bool keepSpecial = (flags_ & DLF_ONE_SPECIAL) && (flags_ & DLF_SPECIAL_FIXED);
        // Going backwards keeps the remaining indices valid: clearing three rows records 2, 1, 0.
        // For -1 every row goes, CanRemove unasked; -2 keeps checked rows and a fixed special one.
        // The caller does the notifying.
        for (int r = count() - 1; r >= 0; --r) {
            const int data = RowData(r);
            if (n == -2 && ((data & DLR_CHECKED) || (keepSpecial && (data & DLR_SPECIAL))))
                continue;
            remove(r);
        }
        return true;
    }
    if (!CanRemove(n))
        return false;
    remove(n);
    return true;
}

void HDragList::DeleteItem(int mode, int row)
{
    // Every mode asks for the flag of deleting with the file; a list that
    // only removes rows leaves its delete command disabled (see the enabler).
    if (row < 0 || !(flags_ & DLF_DELETE_FILE))
        return;
    FileDeletion answer;
    if (mode == 0) {
        answer.kind = FileDeletion::RowOnly;
    } else {
        if (!model_)
            return;
        answer = model_->DeleteFile(*this, row, mode == 1);
    }
    // Read before rows go, because Qt moves the current row when its item is taken.
    int sel = currentRow();
    if (answer.kind == FileDeletion::Cancel)
        return;
    if (answer.kind == FileDeletion::RowOnly) {
        if (!RemoveItem(row))
            return;
        NotifyIfImmediate();
        if (row == sel && count() > 0)
            setCurrentRow(std::min(sel, count() - 1));
        PreviewSelection(true);
        return;
    }
    const bool wasSelected = row == sel;
    // Several rows may refer to the deleted file, and all of them go. model_ is set here, since
    // mode 0 answers RowOnly and the other modes return without it.
    for (int r = count() - 1; r >= 0; --r) {
        if (!model_->RowRefersTo(r, answer.name))
            continue;
        delete takeItem(r);
        changed_ = true;
        model_->AppendResult(r, -1);
        // Keeps sel on the same place as rows above it vanish: with sel 5 and rows 5 and 2
        // removed, it ends at 4, where the old row 6 now stands.
        if (r < sel)
            --sel;
        NotifyIfImmediate();
    }
    if (wasSelected && count() > 0)
        setCurrentRow(std::clamp(sel, 0, count() - 1));
    PreviewSelection(true);
}

void HDragList::ShowContextMenu(QPoint global)
{
    if (!model_)
        return;
    QMenu menu(this);
    PWindow* owner = model_->FillMenu(*this, menu);
    // A null owner means the model offers no menu; the selection and contextRow_ then stay
    // untouched.
    if (!owner)
        return;
    const int row = RowAt(viewport()->mapFromGlobal(global));
    bool selected = false;
    if (row >= 0 && row < count()) {
        contextRow_ = row;
        if (!(flags_ & DLF_CONTEXT_ROW) && currentRow() != row) {
            setCurrentRow(row);
            selected = true;
        }
    }
    if (selected)
        PreviewSelection(false);
    // Runs after the row is chosen, so that the commands are enabled for the row clicked.
    RunMenuEnablers(&menu, owner);
    menu.exec(global);
}

void HDragList::contextMenuEvent(QContextMenuEvent* e)
{
    ShowContextMenu(e->globalPos());
}

void HDragList::PreviewSelection(bool afterDelete)
{
    const int row = currentRow();
    if ((flags_ & DLF_NO_PREVIEW) || !model_ || row < 0 || row >= count())
        return;
    if (model_->ShowPreview(*this, row, afterDelete))
        SetMark(-2);
}

void HDragList::NotifyIfImmediate()
{
    // For other models changed_ stays set and can be read through Changed().
    if (changed_ && model_ && (model_->flags & DragListData::Immediate)) {
        model_->Notify(this);
        changed_ = false;
    }
}

void HDragList::Refill()
{
    clear();
    if (model_)
        model_->Fill(*this);
    // Reset last, so that changes marked during Fill do not count.
    changed_ = false;
}

void HDragList::mousePressEvent(QMouseEvent* e)
{
    QListWidget::mousePressEvent(e);
    if (e->button() != Qt::LeftButton)
        return;
    const QPoint pos = e->position().toPoint();
    dragging_ = BeginDrag(RowAt(pos), pos);
}

void HDragList::mouseMoveEvent(QMouseEvent* e)
{
    // During a drag the base does not see the moves, or it would extend its own selection.
    if (!dragging_) {
        QListWidget::mouseMoveEvent(e);
        return;
    }
    const QPoint pos = e->position().toPoint();
    Dragging(RowAt(pos), pos, viewport()->rect().contains(pos));
}

void HDragList::mouseReleaseEvent(QMouseEvent* e)
{
    QListWidget::mouseReleaseEvent(e);
    if (!dragging_ || e->button() != Qt::LeftButton)
        return;
    dragging_ = false;
    const QPoint pos = e->position().toPoint();
    Dropped(RowAt(pos), pos, viewport()->rect().contains(pos));
    flags_ &= ~DLF_CURSOR_SET;
    ShowDragCursor(0);
}

void HDragList::focusOutEvent(QFocusEvent* e)
{
    // Removes the bar or a pending -2, but the drag goes on and the next move can set the bar
    // again.
    if (mark_ != -1)
        SetMark(-1);
    QListWidget::focusOutEvent(e);
}


void HDragList::keyPressEvent(QKeyEvent* e)
{
    // Outside a drag Escape keeps its usual effect.
    if (e->key() == Qt::Key_Escape && dragging_) {
        CancelDrag();
        return;
    }
    QListWidget::keyPressEvent(e);
}
