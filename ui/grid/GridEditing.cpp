// The grid under the user's hands: the editor walking from cell to cell and
// storing its value, the keys the editor passes on, the clicks that choose a
// cell, the focus and the cursor.
#include <algorithm>

#include "ui/grid/GridModel.h"

// ---- Editor protocol ----

void GridModel::ShowEditor(bool redraw)
{
    // Without an editor or without rows there is no cell to stand in, so nothing is placed.
    GridEditor* e = Editor();
    if (!e || rowCount == 0)
        return;
    // Without redraw a visible editor keeps its place. Whoever moves the editor must therefore
    // hide it first, as ActivateColumn does.
    if (!redraw && e->IsVisible())
        return;
    const int top = rowInView * rowHeight;
    // One pixel narrower first, so that the editor always sees a size change.
    if (redraw)
        e->Place(editorX, top, colWidth - 2, rowHeight - 1);
    // The position counts from the top of the view: at rowInView 3 and rowHeight 20 the editor's
    // top is 60. One pixel stays uncovered at the cell's right and bottom.
    e->Place(editorX, top, colWidth - 1, rowHeight - 1);
    e->Show();
}

void GridModel::HideEditor()
{
    if (GridEditor* e = Editor(); e && e->IsVisible())
        e->Hide();
}

// Moves the editor to a column of the current row, and also reloads it when the column stays the
// same. False means the editor did not move. With force the checks on range, enabling and locking
// are skipped, but storing the old value can still fail.
bool GridModel::ActivateColumn(int column, bool force)
{
    GridEditor* e = Editor();
    if (!e)
        return false;
    if (!force) {
        if (!host_.IsEnabled() || column < 1 || column > columnCount || !e->Usable())
            return false;
        if (Locked(StateAt(CurrentRow(), column)))
            return false;
    }
    // StoreEditorCell writes to editorSlot.column, so the pending value has to be stored while
    // that still names the old column.
    if (!StoreEditor())
        return false;
    editorSlot.column = column;
    currentColumn = column;
    e->Hide();
    // View coordinates: column 3 at colWidth 80 and hScrollPos 50 gives 160 - 50 + 1 = 111.
    editorX = (column - 1) * colWidth - hScrollPos + 1;
    ShowEditor(false);
    // This also loads the cell's value into the editor, through LoadEditor.
    ScrollToEditor();
    return true;
}

// Tries the columns beyond from until one takes the editor; from itself is not tried. Forward from
// 2 of 5 columns tries 3, 4 and 5, passing over locked cells because ActivateColumn refuses them.
bool GridModel::SeekColumn(int from, bool forward)
{
    if (from < 1 || from > columnCount)
        from = forward ? 1 : columnCount;
    bool found = false;
    if (forward) {
        for (int c = from + 1; c <= columnCount && !found; ++c)
            found = ActivateColumn(c);
    } else {
        for (int c = from - 1; c >= 1 && !found; --c)
            found = ActivateColumn(c);
    }
    // A list without a column left to edit gives the focus to its vertical scroll bar.
    if (!found && listMode && HasPart(GS_VSCROLL))
        host_.SetFocusTo(GridFocus::VScroll);
    return found;
}

void GridModel::LoadEditor()
{
    GridEditor* e = Editor();
    if (!e)
        return;
    e->SetModified(false);
    e->Set(host_.GetCell(CurrentRow(), editorSlot.column));
    if (editorKind == 0 || editorKind == 7)
        e->SelectAllClean();
    ShowEditor(false);
}

// False means the value was refused and the editor has to stay. Having nothing to store counts as
// success, so that it does not hold up a move. Without validate even an unmodified value is
// written, and CanSetCell is not asked.
bool GridModel::StoreEditorCell(bool validate)
{
    GridEditor* e = Editor();
    const int row = CurrentRow();
    const int column = editorSlot.column;
    if (!e || rowCount == 0 || row >= rowCount || Locked(StateAt(row, column)))
        return true;
    if (validate) {
        if (!e->IsModified())
            return true;
        if (!ValidateEditor())
            return false;
    }
    GridCell data = e->Get();
    // A double editor whose value cannot be had stores nothing.
    if (editorKind == 7 && std::holds_alternative<std::monostate>(data))
        return false;
    if (validate && !host_.CanSetCell(row, column, data))
        return false;
    // The cell is written before the notification, so that CellChanged finds the new value in the
    // table.
    host_.SetCell(row, column, data);
    host_.CellChanged(row, column, data);
    e->SetModified(false);
    return true;
}

// inValidate is up while the editor checks its value. If a message takes the focus meanwhile,
// EditorLostFocus sees the flag and does not commit the value under check.
bool GridModel::ValidateEditor()
{
    GridEditor* e = Editor();
    if (!currentColumn || !e || !e->IsModified())
        return true;
    inValidate = true;
    const bool ok = e->Validate();
    inValidate = false;
    return ok;
}

// Puts the editor back after the row or its contents changed. In column 4 of 6 the order of
// attempts is 4, 3, 5, 2, 6, 1. No current column counts as success; false means that no column
// takes the editor.
bool GridModel::EnsureEditor()
{
    if (!currentColumn || ActivateColumn(currentColumn))
        return true;
    // The nearest neighbours, alternately left and right.
    for (int d = 1; d < columnCount; ++d) {
        if (currentColumn - d >= 1 && ActivateColumn(currentColumn - d))
            return true;
        if (currentColumn + d <= columnCount && ActivateColumn(currentColumn + d))
            return true;
    }
    return false;
}

// Scrolls sideways just far enough to show the whole cell, then loads it. While inEnsure is set
// the scrolling is left out, but the value is still loaded.
void GridModel::ScrollToEditor()
{
    if (notSetUp || !Editor())
        return;
    if (!inEnsure) {
        // With editorX 111 and colWidth 80 the right edge is 190; a cellWidth of 150 scrolls by
        // 40.
        const int right = editorX + colWidth - 1;
        if (right > cellWidth)
            HScrollBy(right - cellWidth);
        else if (editorX < 0)
            HScrollBy(editorX);
    }
    LoadEditor();
}

void GridModel::EditorGotFocus()
{
    if (!notSetUp)
        ShowEditor(false);
}

void GridModel::EditorLostFocus()
{
    if (!inValidate && (style & GS_COMMITONFOCUSLOSS))
        CommitIfModified();
}

// The result says whether the editor can spin at all, so the key counts as used even when the
// typed value is refused and no step is made.
bool GridModel::SpinEditor(int direction, bool shift, int count)
{
    GridEditor* e = currentColumn ? Editor() : nullptr;
    if (!e || !e->Spin(0, 0))
        return false;
    // A typed value has to be accepted before it is stepped.
    if (!e->IsModified() || StoreEditor()) {
        // One key press passes a count of 10, or 100 with Shift.
        if (e->Spin(direction, count * (shift ? 100 : 10))) {
            host_.RepaintAll(GridPart::Cells, false);
            EnsureEditor();
        }
    }
    return true;
}

// ---- Keys ----

bool GridModel::HandleKey(GridKey key, int count, bool ctrl, bool shift)
{
    switch (key) {
    case GridKey::Tab: return OnTab(ctrl, shift, count);
    case GridKey::Enter: return OnEnter(ctrl, shift, count);
    case GridKey::Escape: return OnEscape(ctrl, shift, count);
    case GridKey::PageUp: return OnPageUp(ctrl, shift, count);
    case GridKey::PageDown: return OnPageDown(ctrl, shift, count);
    case GridKey::End: return OnEnd(ctrl, shift, count);
    case GridKey::Home: return OnHome(ctrl, shift, count);
    case GridKey::Left: return OnLeft(ctrl, shift, count);
    case GridKey::Up: return OnUp(ctrl, shift, count);
    case GridKey::Right: return OnRight(ctrl, shift, count);
    case GridKey::Down: return OnDown(ctrl, shift, count);
    case GridKey::Insert: return OnInsert(ctrl, shift, count);
    case GridKey::Delete: return OnDelete(ctrl, shift, count);
    case GridKey::Other: break;
    }
    return false;
}

bool GridModel::OnTab(bool ctrl, bool shift, int count)
{
    // Leaves the grid for the next control. A refused value keeps the focus here, and the editor
    // comes back if there is no other control to go to.
    if (ctrl || tabMode == 2) {
        if (StoreEditor()) {
            HideEditor();
            if (!host_.FocusNextControl(shift))
                ShowEditor(false);
        }
        return true;
    }
    if (!ValidateEditor())
        return true;
    // Here Tab behaves like the arrow keys and stays in the row.
    if (tabMode != 1)
        return shift ? OnLeft(ctrl, shift, count) : OnRight(ctrl, shift, count);
    // In tabMode 1 Tab runs on from the end of a row to the start of the next, and with Shift from
    // the start to the end of the previous one. Where neither is possible, the editor is
    // reactivated in its column.
    for (int i = 0; i < count; ++i) {
        if (shift) {
            if (!PrevColumn() && !(MoveRows(-1, false) && LastColumn()))
                ActivateColumn(currentColumn);
        } else {
            if (!NextColumn() && !(MoveRows(1, false) && FirstColumn()))
                ActivateColumn(currentColumn);
        }
    }
    return true;
}

bool GridModel::OnEnter(bool ctrl, bool shift, int count)
{
    if (ctrl)
        return false;
    if (shift && selectionMode != 0) {
        ToggleRowSelection(CurrentRow());
        return true;
    }
    switch (enterMode) {
    // Enter goes to the next cell and from the last one to the start of the next row.
    case 0:
        if (ValidateEditor())
            for (int i = 0; i < count; ++i)
                if (!NextColumn() && MoveRows(1, false))
                    FirstColumn();
        return true;
    // Enter goes down count rows and to the first column.
    case 1:
        if (ValidateEditor()) {
            MoveRows(count, false);
            FirstColumn();
        }
        return true;
    // Enter is swallowed without effect.
    case 3:
        return true;
    default:
        return false;
    }
}

bool GridModel::OnEscape(bool ctrl, bool shift, int)
{
    if (ctrl || shift)
        return false;
    // The cancel is posted, so the parent acts on it only after this key handler has returned.
    host_.PostCancel();
    return true;
}

bool GridModel::OnPageUp(bool ctrl, bool, int count)
{
    if (ctrl)
        GoToRow(0, true);
    else
        MoveRows(-count * visibleRows, true);
    return true;
}

bool GridModel::OnPageDown(bool ctrl, bool, int count)
{
    if (ctrl) {
        // Goes to the end in two jumps: with 100 rows and 10 visible, first to row 89, then to 99,
        // so that the last jump is one view long.
        GoToRow(rowCount - visibleRows - 1, false);
        GoToRow(rowCount - 1, true);
    } else {
        MoveRows(count * visibleRows, true);
    }
    return true;
}

bool GridModel::OnEnd(bool ctrl, bool, int)
{
    // Plain End is not taken here; with Ctrl it goes to the last column of the same row.
    if (!ctrl)
        return false;
    if (ValidateEditor())
        LastColumn();
    return true;
}

bool GridModel::OnHome(bool ctrl, bool, int)
{
    if (!ctrl)
        return false;
    if (ValidateEditor())
        FirstColumn();
    return true;
}

bool GridModel::OnLeft(bool, bool, int count)
{
    // Stops at the first column that cannot be reached; the key counts as used even at the edge.
    for (int i = 0; i < count && PrevColumn(); ++i) {
    }
    return true;
}

bool GridModel::OnRight(bool, bool, int count)
{
    for (int i = 0; i < count && NextColumn(); ++i) {
    }
    return true;
}

// Ctrl+Up carries the current row upwards where GS_SWAPROWS is set, and otherwise spins the
// editor's value up.
bool GridModel::OnUp(bool ctrl, bool shift, int count)
{
    if (!ctrl) {
        MoveRows(-count, true);
        return true;
    }
    if (style & GS_SWAPROWS) {
        for (int i = 0; i < count && CurrentRow() > 0; ++i) {
            // The current row follows its contents after each swap: a count of 2 on row 5 swaps 4
            // with 5, then 3 with 4, and ends on row 3.
            SwapRows(CurrentRow() - 1, CurrentRow());
            MoveRows(-1, true);
        }
        return true;
    }
    return SpinEditor(+1, shift, count);
}

bool GridModel::OnDown(bool ctrl, bool shift, int count)
{
    if (!ctrl) {
        MoveRows(count, true);
        return true;
    }
    if (style & GS_SWAPROWS) {
        // The last row has no successor to swap with, so the loop ends there.
        for (int i = 0; i < count && CurrentRow() < rowCount - 1; ++i) {
            SwapRows(CurrentRow(), CurrentRow() + 1);
            MoveRows(1, true);
        }
        return true;
    }
    return SpinEditor(-1, shift, count);
}

bool GridModel::OnInsert(bool ctrl, bool, int count)
{
    if (!ctrl)
        return false;
    // The pending value belongs to the current row and has to be stored before the insertion
    // shifts the rows.
    if (StoreEditor()) {
        for (int i = 0; i < count && host_.InsertRows(CurrentRow(), 1, false, 0.0); ++i) {
        }
        host_.RepaintAll(GridPart::Cells, false);
        // The current row number now holds another row, so the editor has to be loaded anew.
        EnsureEditor();
    }
    return true;
}

bool GridModel::OnDelete(bool ctrl, bool, int)
{
    if (!ctrl)
        return false;
    // The typed text goes with the row. Left marked as modified, it would be stored by
    // EnsureEditor into the row that moves up.
    if (GridEditor* e = Editor())
        e->SetModified(false);
    if (host_.DeleteRows(CurrentRow(), 1))
        host_.RepaintAll(GridPart::Cells, false);
    EnsureEditor();
    return true;
}

// ---- Mouse, focus and cursor ----

void GridModel::MouseEvent(unsigned keys, int px, int py, GridMouse message, bool own)
{
    // Set where a press is handed to the editor below. It drops one event of whatever kind, as it
    // is tested before the message.
    if (ignoreNextClick) {
        ignoreNextClick = false;
        return;
    }
    if (message != GridMouse::LButtonDown)
        return;
    // The cell under the point; outside the cells the current row or column.
    const bool yInside = py >= 0 && py <= cellHeight - 1 && rowHeight >= 1;
    int viewRow = rowInView;
    if (yInside)
        viewRow = py / rowHeight;
    else
        py = rowInView * rowHeight;
    int column;
    if (px >= 0 && px <= totalWidth - hScrollPos - 1) {
        // At colWidth 80 and hScrollPos 50 a click at 170 falls in (170 + 50) / 80 + 1 = column 3.
        column = std::max(std::min((px + hScrollPos) / colWidth + 1, columnCount), 1);
    } else {
        // Beside the columns the current one is kept; outside in both directions column 0 skips
        // the activation below.
        column = yInside ? currentColumn : 0;
        px = editorX;
    }

    const int oldRow = CurrentRow();
    bool changed = false;
    bool rowMoved = false;
    if (viewRow != rowInView) {
        const int delta = ClampRowDelta(topRow + viewRow);
        if (rowCount >= 1 && delta != 0) {
            // A refused row change ends the click with nothing else altered.
            if (GoToRow(CurrentRow() + delta, false) == 0)
                return;
            changed = rowMoved = true;
        }
    }
    if (!rowMoved && column != currentColumn) {
        if (!StoreEditor())
            return;
        changed = true;
    }

    if (column >= 1 && column <= columnCount && Editor()) {
        if (Locked(StateAt(CurrentRow(), column))) {
            // The row follows the click; the editor stays where it can stand.
            if (rowMoved && currentColumn) {
                // Looks for a column in the new row without scrolling sideways; if none takes the
                // editor, the old row becomes current again.
                inEnsure = true;
                const bool ok = EnsureEditor();
                inEnsure = false;
                if (!ok)
                    GoToRow(oldRow, true);
            }
        } else {
            host_.SetFocusTo(GridFocus::Frame);
            if (changed) {
                ActivateColumn(column);
                host_.SetFocusTo(GridFocus::Editor);
            } else {
                host_.SetFocusTo(GridFocus::Editor);
                if (own) {
                    // The flag is up before the call, so that an event which ClickEditor leads
                    // back here is dropped.
                    ignoreNextClick = true;
                    host_.ClickEditor(keys, px, py);
                }
                host_.BringToTop();
            }
        }
    }
    if (listMode && selectionMode != 3)
        ToggleRowSelection(CurrentRow());
}

void GridModel::GotFocus()
{
    // Before the setup is done the focus is only counted; the first request also clears the
    // current column.
    if (notSetUp) {
        if (pendingActivation == 0)
            currentColumn = 0;
        ++pendingActivation;
        return;
    }
    if (currentColumn && Editor())
        host_.SetFocusTo(GridFocus::Editor);
    else
        FirstColumn();
    InvalidateRow(CurrentRow());
    if (listMode && HasPart(GS_VSCROLL))
        host_.SetFocusTo(GridFocus::VScroll);
}

int GridModel::CursorAt(int px, int py) const
{
    // With GS_WHOLEROWS a partly visible last row does not count: 10 rows of 20 end at 200 even if
    // cellHeight is 213.
    const int bottom = (style & GS_WHOLEROWS) ? visibleRows * rowHeight : cellHeight;
    if (!Editor() || px + 1 < 0 || px + 1 >= totalWidth - hScrollPos || py < 0 || py >= bottom)
        return -1;
    const bool inColumn = currentColumn >= 1 && px >= editorX - 1 && px < editorX - 1 + colWidth;
    return py == rowInView * rowHeight && inColumn ? 1 : 0;
}
