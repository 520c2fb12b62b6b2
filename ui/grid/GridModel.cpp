// The grid model: construction, the row and column bookkeeping, moving the
// current row, swapping rows, the row selection, the invalidations and the
// geometry the view places its parts by.
#include "ui/grid/GridModel.h"

#include <algorithm>
#include <cstdlib>

#include "base/NanInf.h"
#include "ui/NumberText.h"

// As a static member this flag is shared by all grids and is not tied to the one that set it.
bool GridModel::ignoreNextClick = false;

namespace {

// columns x width + 1, held to the largest int.
int TotalWidth(int columns, int width)
{
    // The product is formed in 64 bits before it is cut, since 300,000,000 columns of width 8
    // already exceed an int. The extra pixel is the closing line after the last column: 3 columns
    // of 8 give 25.
    return static_cast<int>(std::min<int64_t>(static_cast<int64_t>(columns) * width + 1, INT32_MAX));
}

}  // namespace

// Returns the message for the user when the text is no number, and nothing on success. value is
// written only on success, so a caller's old number survives a rejected input.
std::optional<std::string> GridHost::ParseCell(const std::string& text, double& value)
{
    if (CheckNumberText(text.c_str(), true) != 1)
        return std::string("Die Eingabe stellt keine Zahl dar!");
    value = AtofNan(text.c_str());
    return std::nullopt;
}

GridModel::GridModel(GridHost& host, int rowLimit, int enterMode, int tabMode, int markerMode, uint32_t style)
    : enterMode(enterMode), tabMode(tabMode), markerMode(markerMode), host_(host)
{
    InitGrid(rowLimit, enterMode, tabMode, markerMode, style);
}

// Puts every listed field back to its start value. A positive limit fixes the number of rows. Zero
// or a negative one makes the grid open-ended, starting with no rows, and later code tells the two
// apart by the sign of rowLimit, not by rowCount.
void GridModel::InitGrid(int limit, int enter, int tab, int marker, uint32_t gridStyle)
{
    enterMode = enter;
    tabMode = tab;
    markerMode = marker;
    style = gridStyle;
    currentColumn = 0;
    editorSlot = GridEditorSlot{};
    // Layout reads a width of 8 as "not chosen yet" and replaces it with the editor's own width.
    colWidth = 8;
    editorX = 1;
    rowHeight = topRow = rowInView = columnCount = hScrollPos = totalWidth = 0;
    cellWidth = outerWidth = height = outerHeight = cellHeight = x = y = 0;
    visibleRows = paintedRows = 0;
    rowCount = std::max(limit, 0);
    rowLimit = limit;
    inValidate = inEnsure = false;
    listMode = true;
    notSetUp = true;
    width = -1;
    pendingActivation = 0;
    cellState = 0;
    // Both select bits together form a mode of their own, 3: a single selection that GoToRow moves
    // along with the current row.
    switch (style & (GS_SINGLESELECT | GS_MULTISELECT)) {
    case GS_SINGLESELECT: selectionMode = 1; break;
    case GS_MULTISELECT: selectionMode = 2; break;
    case GS_SINGLESELECT | GS_MULTISELECT: selectionMode = 3; break;
    default: selectionMode = 0; break;
    }
    // The vector's size is kept equal to selCapacity, and entries not in use hold -1.
    selCapacity = selectionMode == 2 ? 10 : selectionMode ? 1 : 0;
    selection.assign(static_cast<size_t>(selCapacity), -1);
    selCount = 0;
    logFont = GridLogFont{};
    currentColumn = 1;
    // Not set up yet: the first paint serves the activation.
    rowInView = 0;
    // FirstPaintSetup activates the current column for a count of 1. Each SetCurrentCell with a
    // row before that raises the count, and above 1 the focus is moved as well.
    pendingActivation = 1;
}

// ---- Operations without the virtual table ----

void GridModel::SetCurrentCell(int row, int column)
{
    // The argument counts from 0 but currentColumn from 1, so column 2 becomes 3. A negative
    // column or row leaves that coordinate as it is.
    if (column >= 0)
        currentColumn = column + 1;
    if (row < 0)
        return;
    // Before the first paint there is no page to scroll. The row is only noted in rowInView, which
    // with topRow still 0 makes it the current row.
    if (notSetUp) {
        rowInView = row;
        ++pendingActivation;
        return;
    }
    GoToRow(row, false);
    if (currentColumn)
        ActivateColumn(currentColumn);
}

void GridModel::Refresh()
{
    host_.RepaintAll(GridPart::Cells, false);
    if (Editor() && currentColumn)
        LoadEditor();
}

void GridModel::InvalidateAll()
{
    host_.RepaintAll(GridPart::RowBar, true);
    host_.RepaintAll(GridPart::Title, true);
    host_.RepaintAll(GridPart::Cells, true);
}

bool GridModel::IsEditorModified() const
{
    return currentColumn && Editor() && Editor()->IsModified();
}

// Returns false only when the editor holds a change that could not be stored; the caller must then
// not go on. An unmodified or absent editor counts as success.
bool GridModel::CommitIfModified()
{
    if (IsEditorModified()) {
        if (!StoreEditor())
            return false;
        EnsureEditor();
    }
    return true;
}

bool GridModel::ReactivateColumn()
{
    return currentColumn ? ActivateColumn(currentColumn) : true;
}

// Only the style word changes here. Nothing is laid out or repainted, so a bit that affects the
// geometry shows at the next layout.
void GridModel::SetStyleBits(uint32_t mask, bool on)
{
    style = on ? (style | mask) : (style & ~mask);
}

void GridModel::HideEditorIfActive()
{
    if (currentColumn)
        HideEditor();
}

bool GridModel::IsRowSelected(int row) const
{
    // An entry of -1 means no selection, hence the test for >= 0: asking for row -1 must not match
    // it.
    if (selectionMode == 1 || selectionMode == 3)
        return !selection.empty() && selection[0] >= 0 && selection[0] == row;
    // Only the first selCount entries are searched, because the -1 filling behind them would break
    // the ascending order binary_search needs.
    if (selectionMode == 2)
        return std::binary_search(selection.begin(), selection.begin() + selCount, row);
    return false;
}

unsigned GridModel::GetTitleFormat() const
{
    constexpr unsigned kCenter = 0x1;  // DT_CENTER
    return (style & GS_CENTEREDTITLES) ? kCenter : cellFormat;
}

// ---- Virtual operations ----

void GridModel::SetEditor(GridEditor* editor, int columns, unsigned format)
{
    if (editor) {
        editorSlot = GridEditorSlot{editor, 1};
        columnCount = columns;
        editorKind = editor->Kind() == 7 ? 7 : 0;
        listMode = false;
        cellFormat = format;
    } else if (Editor()) {
        // With no new editor but one already in place, the call only changes the number of
        // columns. The current column is pulled back to the last one, and with no columns it stays
        // at 1 rather than 0.
        columnCount = columns;
        if (currentColumn > columns)
            currentColumn = columns;
        if (columns == 0)
            currentColumn = 1;
    }
    // The columns' total width follows their count at once, not only at the
    // next layout.
    totalWidth = TotalWidth(columnCount, colWidth);
    UpdateHScrollRange();
}

// Changes the width of all columns by delta after limiting it at both ends, and keeps the editor's
// position, the total width and the horizontal bar in step.
void GridModel::ChangeColumnWidth(int delta)
{
    // No column gets narrower than 8: at width 10 a delta of -5 is cut to -2.
    if (delta < 0 && colWidth + delta <= 7)
        delta = 8 - colWidth;
    // The columns together stay within the pixel positions an int holds,
    // also with a million of them.
    if (delta > 0 && columnCount > 0)
        delta = static_cast<int>(
            std::clamp<int64_t>((INT32_MAX - 1) / columnCount - colWidth, 0, delta));
    // The limits above can reduce delta to 0, and then nothing needs repainting.
    if (delta == 0)
        return;
    colWidth += delta;
    // Every column left of the current one grows by delta, so in column 3 a delta of 5 moves the
    // editor 10 pixels.
    editorX += delta * (currentColumn - 1);
    totalWidth = TotalWidth(columnCount, colWidth);
    UpdateHScrollState();
    if (!notSetUp) {
        host_.Repaint(GridPart::Cells, GridRect{0, 0, cellWidth, cellHeight}, true);
        host_.RepaintAll(GridPart::Title, true);
    }
}

// Takes a column out of the view's counts and repaints from its left edge on. No cell is moved
// through the host here, so the data have to be changed by the caller.
void GridModel::RemoveColumnView(int column)
{
    if (!Editor() || column < 1 || column > columnCount)
        return;
    totalWidth -= colWidth;
    UpdateHScrollState();
    --columnCount;
    // Right of the removed column the current column keeps its contents under a number one lower.
    // If the current column itself goes, its number stays and now names the next column, or the
    // new last one if it was at the end.
    if (currentColumn > column)
        --currentColumn;
    currentColumn = std::min(currentColumn, columnCount);
    int left = (column - 1) * colWidth - hScrollPos;
    host_.Repaint(GridPart::Cells, GridRect{left, 0, cellWidth, cellHeight}, true);
    host_.Repaint(GridPart::Title, GridRect{left, 0, cellWidth + 1, 1 << 20}, true);
}

// Turns a target row into the distance from the current row, held to rows that exist. This is not
// a pure query: in an open-ended grid a target past the end adds rows when the host agrees.
int GridModel::ClampRowDelta(int target)
{
    if (target >= rowCount) {
        if (rowLimit > 0) {
            target = rowCount - 1;
        } else if (host_.CanAppendRow(target)) {
            SetRowCount(target + 1);
        } else {
            target = rowCount - 1;
            if (target == CurrentRow())
                return 0;
        }
    }
    if (rowCount == 0)
        return 0;
    // Targets above the first row end at row 0: from row 12 a target of -5 gives -12.
    return std::max(target, 0) - CurrentRow();
}

// Moves the current row and returns the distance moved, or 0 when it stayed. The order matters:
// the editor is stored under the old row first, then the position changes, then view and editor
// follow, and the host hears of it last.
int GridModel::GoToRow(int target, bool activate)
{
    int delta = ClampRowDelta(target);
    // Going to the row one is already on still has an effect. In mode 3 it toggles the selection,
    // so a selected row is deselected; otherwise the editor is stored if the style asks for it.
    if (delta == 0) {
        if (selectionMode == 3)
            ToggleRowSelection(CurrentRow());
        else if (style & GS_COMMITONFOCUSLOSS)
            StoreEditor();
        return 0;
    }
    // A refused value stops the move before any position has changed, so the user stays in the
    // cell with the input.
    if (!StoreEditor())
        return 0;
    const int oldRow = CurrentRow();
    const int oldTop = topRow;
    const int oldInView = rowInView;
    // The stored editor is emptied; clearing is no edit that a later store
    // would write into the next cell.
    if (GridEditor* e = Editor()) {
        e->ClearText();
        e->SetModified(false);
    }

    rowInView += delta;
    // Only a target outside the page scrolls. One row past the bottom scrolls by a single row: top
    // 10 with 5 rows visible, going to row 15, gives top 11 and view row 4. A longer jump moves
    // the top by the same distance, which keeps the row's place on the page.
    if (rowInView < 0 || rowInView >= visibleRows) {
        const int newRow = oldTop + rowInView;
        int top = rowInView == visibleRows ? oldTop + 1 : oldTop + delta;
        // A fixed grid never scrolls past its last full page: with 100 rows and 10 visible the top
        // stays at 90 or less.
        if (rowLimit > 0)
            top = std::min(top, rowCount - visibleRows);
        topRow = std::max(top, 0);
        rowInView = std::max(newRow - topRow, 0);
        if (rowInView >= visibleRows)
            rowInView = paintedRows - 1;
    }
    const int shift = topRow - oldTop;
    // A shift smaller than the page reuses the pixels still valid by scrolling them. After a
    // longer one nothing on the screen can be kept, so the whole area is repainted.
    if (shift != 0) {
        GridRect inside{1, 1, cellWidth - 3, cellHeight - 3};
        if (std::abs(shift) < visibleRows)
            host_.ScrollCells(0, -shift * rowHeight, inside);
        else
            host_.Repaint(GridPart::Cells, inside, false);
        host_.RepaintAll(GridPart::RowBar, false);
    } else {
        // The old row's title loses the marker, the new one gets it.
        RepaintRowTitle(oldInView);
        RepaintRowTitle(rowInView);
    }
    host_.SetScrollPos(GridPart::VScroll, CurrentRow());

    if (currentColumn && activate) {
        inEnsure = true;
        EnsureEditor();
        inEnsure = false;
    }
    if (shift != 0)
        host_.ViewScrolled();
    // The host is told only now, when the row, the view and the editor already agree, so it can
    // query the grid from within the call. In mode 3 the selection then follows to the new row.
    if (CurrentRow() != oldRow) {
        host_.CurrentRowChanged(CurrentRow(), oldRow);
        if (selectionMode == 3)
            ToggleRowSelection(CurrentRow());
    }
    if (listMode && HasPart(GS_VSCROLL))
        host_.SetFocusTo(GridFocus::VScroll);
    return delta;
}

GridRect GridModel::RowBand(int viewRow) const
{
    return GridRect{0, viewRow * rowHeight, cellWidth, (viewRow + 1) * rowHeight};
}

// The rectangle is one pixel larger to the right and below, so neighbouring cells share their grid
// line. At width 50 and scroll position 20, column 2 runs from 30 to 81.
GridRect GridModel::CellRect(int viewRow, int column) const
{
    int left = (column - 1) * colWidth - hScrollPos;
    return GridRect{left, viewRow * rowHeight, left + colWidth + 1, (viewRow + 1) * rowHeight + 1};
}

void GridModel::RepaintRowTitle(int viewRow)
{
    host_.Repaint(GridPart::RowBar, GridRect{0, viewRow * rowHeight, 1 << 20, (viewRow + 1) * rowHeight}, false);
}

void GridModel::InvalidateCells()
{
    for (int r = topRow; r < topRow + paintedRows; ++r)
        for (int c = 1; c <= columnCount; ++c)
            InvalidateCell(r, c);
}

void GridModel::InvalidateRows()
{
    for (int r = topRow; r < topRow + paintedRows; ++r)
        InvalidateRow(r);
}

void GridModel::InvalidateCell(int row, int column)
{
    // The test uses paintedRows, not visibleRows, so that a row cut off at the bottom is refreshed
    // too.
    if (row < topRow || row >= topRow + paintedRows)
        return;
    const int v = row - topRow;
    // A column below 1 stands for the row's title.
    if (column < 1) {
        RepaintRowTitle(v);
        return;
    }
    // The editor covers the current cell, so it must be given the host's value as well; repainting
    // alone would leave the old text showing.
    if (row == CurrentRow() && column == currentColumn && Editor())
        Editor()->Set(host_.GetCell(row, column));
    GridRect r = CellRect(v, column);
    if (r.right <= 0 || r.left >= cellWidth)
        return;
    r.left = std::max(r.left, 0);
    r.right = std::min(r.right, cellWidth);
    host_.Repaint(GridPart::Cells, r, false);
}

// Unlike InvalidateCell this does not reload the editor, so it suits changes of appearance such as
// selection or state.
void GridModel::InvalidateRow(int row)
{
    if (row < topRow || row >= topRow + paintedRows)
        return;
    host_.Repaint(GridPart::Cells, RowBand(row - topRow), false);
    RepaintRowTitle(row - topRow);
}

void GridModel::GoHome()
{
    GoToRow(0, true);
    FirstColumn();
}

// Switches the selection of one row, reporting each change to the host after the list is updated.
// Returns false without a selection mode, and in modes 1 and 3 for a row past the end.
bool GridModel::ToggleRowSelection(int row)
{
    switch (selectionMode) {
    case 1:
    case 3: {
        if (row >= rowCount)
            return false;
        const int old = selection[0];
        // The old row is released and reported before the new one is entered, so during that first
        // call the list reads as empty. A negative row only clears the selection.
        if (row != old || row < 0) {
            selection[0] = -1;
            selCount = 0;
            if (old >= 0) {
                InvalidateRow(old);
                host_.RowSelectionChanged(old, false);
            }
            selection[0] = row;
            if (row < 0)
                return true;
            selCount = 1;
            InvalidateRow(row);
            host_.RowSelectionChanged(row, true);
        } else {
            selection[0] = -1;
            selCount = 0;
            InvalidateRow(row);
            host_.RowSelectionChanged(row, false);
        }
        return true;
    }
    case 2: {
        auto end = selection.begin() + selCount;
        auto at = std::lower_bound(selection.begin(), end, row);
        if (at != end && *at == row) {
            // The -1 appended after the erase keeps the vector at selCapacity entries.
            selection.erase(at);
            selection.push_back(-1);
            --selCount;
            InvalidateRow(row);
            host_.RowSelectionChanged(row, false);
        } else {
            if (selCount == selCapacity) {
                selCapacity += 10;
                selection.resize(static_cast<size_t>(selCapacity), -1);
            }
            selection[static_cast<size_t>(selCount++)] = row;
            // Sorting after each addition keeps the order the searches depend on: adding 4 to 2,
            // 5, 9 gives 2, 4, 5, 9.
            std::sort(selection.begin(), selection.begin() + selCount);
            InvalidateRow(row);
            host_.RowSelectionChanged(row, true);
        }
        return true;
    }
    default:
        return false;
    }
}

void GridModel::SetRowHeight(int h, bool relayout)
{
    // The height is limited to that of the control, so while the control's height is still 0 the
    // call changes nothing.
    h = std::min(h, height);
    if (h < 1)
        return;
    rowHeight = h;
    paintedRows = SetVisibleRows(std::max(cellHeight / rowHeight, 1));
    // Fewer rows in view: the current row stays in it.
    if (rowInView >= visibleRows) {
        // The row is read before rowInView changes, because CurrentRow is the sum of both fields.
        // With top 3, view row 9 and 5 rows now visible, row 12 gets view row 4 and top 8.
        const int row = CurrentRow();
        rowInView = visibleRows - 1;
        topRow = row - rowInView;
    }
    if (relayout)
        host_.Relayout();
}

void GridModel::SetVScroll()
{
    // An open-ended grid scrolls over the rows it has.
    host_.SetScrollRange(GridPart::VScroll, (rowLimit > 0 ? rowLimit : rowCount) - 1);
}

// Switches between fixed and open-ended. A negative limit opens the grid and keeps the rows of a
// fixed one: after a limit of 20, a limit of -1 leaves 20 rows that may now grow.
void GridModel::SetRowLimit(int limit)
{
    if (limit < 0)
        rowCount = rowLimit >= 0 ? rowLimit : 0;
    else
        rowCount = limit;
    if (CurrentRow() >= rowCount && rowCount > 0)
        GoToRow(rowCount - 1, true);
    rowLimit = limit;
    SetVScroll();
}

// Changes the number of rows but not rowLimit, so a fixed grid stays fixed.
void GridModel::SetRowCount(int count)
{
    rowCount = std::max(count, 0);
    if (CurrentRow() >= rowCount) {
        // Without rows GoToRow cannot help, since ClampRowDelta then returns 0; the position is
        // reset directly.
        if (rowCount > 0)
            GoToRow(rowCount - 1, true);
        else
            topRow = rowInView = 0;
    }
    host_.SetScrollRange(GridPart::VScroll, rowCount - 1);
    // With no row left there is no cell for the editor to stand in.
    if (rowCount == 0)
        HideEditor();
}

// The state is handed to the host as the default for each cell's own state, so a change can affect
// every painted row.
void GridModel::SetCellState(int state)
{
    if (state == cellState)
        return;
    cellState = state;
    InvalidateRows();
}

void GridModel::SwapRows(int a, int b)
{
    // Rows that do not exist are never swapped, in fixed and open-ended grids
    // alike.
    if (a == b || a < 0 || b < 0 || a >= rowCount || b >= rowCount)
        return;
    // Typed but unstored input has to reach its cell first, or it would stay behind instead of
    // moving with its row.
    if (!StoreEditor())
        return;
    for (int c = 1; c <= columnCount; ++c) {
        // Both cells are read before either is written, otherwise the second write would copy the
        // first back.
        GridCell ca = host_.GetCell(a, c);
        GridCell cb = host_.GetCell(b, c);
        host_.SetCell(a, c, cb);
        host_.SetCell(b, c, ca);
    }
    for (int r : {a, b})
        if (r >= topRow && r < topRow + paintedRows) {
            GridRect band = RowBand(r - topRow);
            band.right = cellWidth - 1;
            host_.Repaint(GridPart::Cells, band, false);
        }
    EnsureEditor();
}

// Maps a height within the cell area to a row: with rows of 20 and top row 5, a y of 45 gives 7.
// Points outside the painted rows give 0, which a caller cannot tell from the first row.
int GridModel::RowFromY(int yPos) const
{
    if (rowHeight > 0 && yPos >= 0 && yPos / rowHeight < paintedRows)
        return topRow + yPos / rowHeight;
    return 0;
}

bool GridModel::FirstColumn()
{
    // When the outermost column cannot be activated, the search goes on inwards from it.
    return ActivateColumn(1) || SeekColumn(1, true);
}

bool GridModel::LastColumn()
{
    return ActivateColumn(columnCount) || SeekColumn(columnCount, false);
}

// Sets the number of whole rows and returns how many must be painted, which callers keep in
// paintedRows. Rows of 20 with 5 whole ones fill 101 pixels, so a height of 110 paints a sixth row
// in part, unless the style allows whole rows only.
int GridModel::SetVisibleRows(int n)
{
    visibleRows = n;
    host_.SetScrollPage(GridPart::VScroll, n);
    if (style & GS_WHOLEROWS)
        return n;
    return rowHeight * n + 1 < cellHeight ? n + 1 : n;
}

// A null face and a height of 0 leave those two as they are, but weight and the four packed bytes
// are always overwritten. From the lowest byte up they are italic, underline, strike-out and
// character set, so 0x0101 sets italic and underline.
void GridModel::SetFontAttributes(const char* face, int32_t h, int32_t weight, uint32_t styleBytes)
{
    if (face)
        logFont.faceName = CutUtf8(face, 31);
    if (h != 0)
        logFont.height = h;
    logFont.weight = weight;
    logFont.italic = static_cast<uint8_t>(styleBytes);
    logFont.underline = static_cast<uint8_t>(styleBytes >> 8);
    logFont.strikeOut = static_cast<uint8_t>(styleBytes >> 16);
    logFont.charSet = static_cast<uint8_t>(styleBytes >> 24);
}

void GridModel::HScrollBy(int dx)
{
    const int most = std::max(totalWidth - cellWidth, 0);
    // The position stays between 0 and the overflow: with 500 pixels of columns in 300 of cells,
    // 50 more from 180 stops at 200, and only the 20 really moved are scrolled.
    const int pos = std::clamp(hScrollPos + dx, 0, most);
    const int diff = pos - hScrollPos;
    if (diff == 0)
        return;
    hScrollPos = pos;
    host_.ScrollCells(-diff, 0, GridRect{1, 1, cellWidth - 1, cellHeight - 2});
    if (GridEditor* e = Editor()) {
        // The position is carried on for a hidden editor too, so that it is right when the editor
        // is shown again.
        editorX -= diff;
        // The editor moves with the contents.
        if (e->IsVisible())
            e->Place(editorX, rowInView * rowHeight, colWidth - 1, rowHeight - 1);
    }
    host_.RepaintAll(GridPart::Title, false);
    host_.SetScrollPos(GridPart::HScroll, hScrollPos);
}

void GridModel::UpdateHScrollRange()
{
    if (!HasPart(GS_HSCROLL))
        return;
    host_.SetScrollRange(GridPart::HScroll, totalWidth - cellWidth - 1);
    host_.SetScrollPage(GridPart::HScroll, cellWidth);
}

GridModel::Placement GridModel::FirstPaintSetup(int px, int py, int w, int h, const PartSizes& parts)
{
    // This must come before Layout: while the flag is set, PlaceParts returns without placing
    // anything.
    notSetUp = false;
    Placement p = Layout(px, py, w, h, parts);
    if (pendingActivation) {
        if (currentColumn)
            ActivateColumn(currentColumn);
        // More than the one activation from InitGrid means a cell was asked for before the first
        // paint, so the grid takes the focus too.
        if (pendingActivation > 1) {
            host_.SetFocusTo(GridFocus::Frame);
            host_.SetFocusTo(GridFocus::Grid);
        }
    }
    pendingActivation = 0;
    return p;
}

// ---- Geometry ----

GridModel::Placement GridModel::Layout(int px, int py, int w, int h, const PartSizes& parts)
{
    width = w;
    height = h;
    if (rowHeight > height)
        rowHeight = height;
    if (GridEditor* e = Editor()) {
        // A row height of 0 means none was set, so the editor's height plus a pixel for the grid
        // line decides it. Without an editor it becomes 16.
        if (rowHeight == 0)
            SetRowHeight(e->CreationHeight() + 1, false);
        editorX = 1;
        if (colWidth == 8)
            colWidth = e->CreationWidth() + 1;
        e->Hide();
    }
    if (rowHeight == 0)
        rowHeight = 16;
    totalWidth = TotalWidth(columnCount, colWidth);
    SetVScroll();
    host_.SetScrollPos(GridPart::VScroll, CurrentRow());
    host_.SetScrollPos(GridPart::HScroll, hScrollPos);
    Placement p = PlaceParts(px, py, w, h, parts);
    if ((style & GS_FITCOLUMNS) && columnCount >= 1) {
        // The columns share the width that stays when the vertical bar shows.
        int fit = cellWidth;
        // A hidden bar, or a layout before setup, leaves the bar's width inside cellWidth. It is
        // taken off here so that the columns still fit once the bar appears.
        if (parts.vScrollWidth && (vScrollHidden || notSetUp))
            fit -= parts.vScrollWidth - 1;
        // One pixel is kept for the closing line: 301 pixels over 3 columns give a width of 100.
        ChangeColumnWidth((fit - 1) / columnCount - colWidth);
        // New column widths can change whether the horizontal bar is needed, so the parts are
        // placed a second time.
        if (!notSetUp)
            p = PlaceParts(px, py, w, h, parts);
    }
    return p;
}

// Works out all rectangles from the outer size: the bars and titles are taken off, it is decided
// which scroll bars show, the rows are fitted, and the outer size is added up again from what is
// left.
GridModel::Placement GridModel::PlaceParts(int px, int py, int w, int h, const PartSizes& parts, unsigned flags)
{
    Placement p;
    const bool sized = !(flags & kNoSize);
    if (!(flags & kNoMove)) {
        x = px;
        y = py;
    }
    if (sized) {
        width = w;
        height = h;
    }
    cellWidth = width;
    cellHeight = height;
    // Before the first paint only position and size are noted, and the rectangles returned are
    // empty.
    if (notSetUp)
        return p;
    const int oldTop = topRow;
    const int oldVisible = visibleRows;
    int cx = x, cy = y;
    if (parts.rowBarWidth) {
        // Adjoining parts overlap by one pixel to share a border line, so a row bar of 40 costs
        // the cells 39.
        cellWidth -= parts.rowBarWidth - 1;
        cx += parts.rowBarWidth - 1;
    }
    if (parts.titleHeight) {
        cellHeight -= parts.titleHeight - 1;
        cy += parts.titleHeight - 1;
    }
    if (parts.vScrollWidth)
        cellWidth -= parts.vScrollWidth - 2;
    if (parts.hScrollHeight)
        cellHeight -= parts.hScrollHeight - 2;
    // After the cells have grown, an old scroll position may lie too far right. The negative step
    // brings it back, and HScrollBy stops it at 0.
    if (totalWidth < cellWidth && hScrollPos > 0)
        HScrollBy(totalWidth - cellWidth);
    if (parts.hScrollHeight) {
        if (sized) {
            if (totalWidth > cellWidth) {
                hScrollHidden = false;
                hScrollDisabled = false;
            } else {
                hScrollDisabled = (style & GS_AUTODISABLEHSCROLL) != 0;
                hScrollHidden = (style & GS_AUTOHIDEHSCROLL) != 0;
            }
        }
        if (hScrollHidden)
            cellHeight += parts.hScrollHeight - 2;
    }
    if (height > 0 && rowHeight > 0) {
        if (rowHeight > cellHeight)
            rowHeight = std::max(cellHeight, 2);
        paintedRows = SetVisibleRows(std::max(cellHeight / rowHeight, 1));
        // An open-ended grid keeps its bar however few rows it has; a fixed one needs it only when
        // not all rows fit.
        if (rowLimit < 1 || visibleRows < rowLimit) {
            vScrollHidden = false;
            vScrollDisabled = false;
        } else {
            // Exactly the rows of a fixed grid that fits.
            vScrollDisabled = (style & GS_AUTODISABLEVSCROLL) != 0;
            if (parts.vScrollWidth && (style & GS_AUTOHIDEVSCROLL)) {
                vScrollHidden = true;
                cellWidth += parts.vScrollWidth - 2;
            }
            // The page is cut to the rows that exist. The returned count is ignored on purpose of
            // paintedRows below, which must not include a partial row after the last.
            SetVisibleRows(rowLimit);
            paintedRows = visibleRows;
        }
        if (visibleRows != oldVisible) {
            // Going to row 0 and back rebuilds the top row by GoToRow's rules for the new page
            // size. In a fixed grid of 20 rows with 10 now visible, row 12 ends up with top 10 and
            // view row 2.
            const int row = CurrentRow();
            GoToRow(0, true);
            GoToRow(row, true);
        }
        // In whole-row style the area ends just after the last full row: 5 rows of 20 give 101.
        cellHeight = (style & GS_WHOLEROWS) ? visibleRows * rowHeight + 1 : cellHeight + 1;
    }
    if (style & GS_NOTWIDERTHANCOLUMNS)
        cellWidth = std::min(cellWidth, totalWidth);
    cellWidth = std::max(cellWidth, 0);
    const bool vShown = parts.vScrollWidth && !vScrollHidden;
    const bool hShown = parts.hScrollHeight && !hScrollHidden;
    outerWidth = cellWidth + (vShown ? parts.vScrollWidth - 1 : 0) + (parts.rowBarWidth ? parts.rowBarWidth - 1 : 0);
    outerHeight = std::max(
        cellHeight + (hShown ? parts.hScrollHeight - 1 : 0) + (parts.titleHeight ? parts.titleHeight - 1 : 0), 0);
    p.frame = GridRect{x, y, x + outerWidth, y + outerHeight};
    p.cells = GridRect{cx, cy, cx + cellWidth, cy + cellHeight};
    if (parts.titleHeight)
        p.title = GridRect{cx, y, cx + cellWidth, y + parts.titleHeight};
    if (parts.rowBarWidth)
        p.rowBar = GridRect{x, cy, x + parts.rowBarWidth, cy + cellHeight};
    p.vScrollShown = vShown;
    p.hScrollShown = hShown;
    p.vScrollEnabled = !vScrollDisabled;
    p.hScrollEnabled = !hScrollDisabled;
    if (vShown)
        p.vScroll = GridRect{cx + cellWidth - 1, cy, cx + cellWidth - 1 + parts.vScrollWidth, cy + cellHeight};
    if (hShown)
        p.hScroll = GridRect{cx, cy + cellHeight - 1, cx + cellWidth, cy + cellHeight - 1 + parts.hScrollHeight};
    UpdateHScrollRange();
    // The comparison with the values from the start reports a changed view even where the moves
    // above ended on the same row.
    if (topRow != oldTop || visibleRows != oldVisible)
        host_.ViewScrolled();
    return p;
}

void GridModel::UpdateHScrollState()
{
    if (!HasPart(GS_HSCROLL))
        return;
    const bool overflow = totalWidth > cellWidth;
    // Hidden while the columns overflow, or shown while they fit, is the wrong state; equality of
    // the two flags detects both cases. Only then is the costlier new layout asked for.
    if (!notSetUp && (style & GS_AUTOHIDEHSCROLL) && hScrollHidden == overflow) {
        host_.Relayout();
    } else if (!notSetUp && (style & GS_AUTODISABLEHSCROLL) && hScrollDisabled == overflow) {
        hScrollDisabled = !overflow;
        host_.EnableScrollBar(GridPart::HScroll, overflow);
    }
    UpdateHScrollRange();
}
