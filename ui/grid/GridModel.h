// The grid control without its windows: rows and columns of equal size, the
// current cell with its one in-place editor, the row bookkeeping (open-ended
// or fixed row counts, scrolling by whole rows, swapping rows), the key table,
// the mouse, the row selection and the deferred activation before the first
// paint. Cells, editor and view are reached through GridHost and GridEditor.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ui/grid/GridHost.h"

// The style flags of a grid.
enum GridStyle : uint32_t {
    GS_VSCROLL = 0x1,
    GS_HSCROLL = 0x2,
    GS_TITLE = 0x4,
    GS_ROWTITLES = 0x8,
    GS_AUTOHIDEHSCROLL = 0x10,
    GS_AUTOHIDEVSCROLL = 0x20,
    GS_AUTODISABLEHSCROLL = 0x40,
    GS_AUTODISABLEVSCROLL = 0x80,
    GS_CENTEREDTITLES = 0x100,
    GS_SWAPROWS = 0x200,
    GS_RESIZECOLUMNS = 0x400,
    GS_NOTWIDERTHANCOLUMNS = 0x800,
    GS_SINGLESELECT = 0x1000,
    GS_MULTISELECT = 0x2000,
    GS_SCROLLBARCOLOR = 0x4000,
    GS_FITCOLUMNS = 0x8000,
    GS_WHOLEROWS = 0x10000,
    GS_COMMITONFOCUSLOSS = 0x20000,
};

// The keys the editor passes on to the grid.
enum class GridKey { Tab, Enter, Escape, PageUp, PageDown, End, Home, Left, Up, Right, Down, Insert, Delete, Other };

// Mouse messages of the cell area.
enum class GridMouse { LButtonDown, LButtonUp, LButtonDblClk, RButtonDown, RButtonUp, RButtonDblClk, MouseMove };

// The LOGFONT fields the grid keeps (60 bytes in the Windows layout).
struct GridLogFont {
    int32_t height = -11;
    int32_t width = 0;
    int32_t escapement = 0;
    int32_t orientation = 0;
    int32_t weight = 400;
    uint8_t italic = 0;
    uint8_t underline = 0;
    uint8_t strikeOut = 0;
    uint8_t charSet = 0;
    uint8_t outPrecision = 0;
    uint8_t clipPrecision = 0;
    uint8_t quality = 0;
    uint8_t pitchAndFamily = 0;
    std::string faceName = "Liberation Sans";  // at most 31 bytes
};

// The editor slot: the editor and the column it stands in.
struct GridEditorSlot {
    GridEditor* editor = nullptr;
    int column = 1;
};

class GridModel {
public:
    GridModel(GridHost& host, int rowLimit, int enterMode, int tabMode, int markerMode, uint32_t style);
    GridModel(const GridModel&) = delete;
    GridModel& operator=(const GridModel&) = delete;

    // The fields of the grid.
    int colWidth = 8;
    int editorX = 1;
    unsigned cellFormat = 0;
    int editorKind = 0;
    GridEditorSlot editorSlot;  // editor null before SetEditor
    int currentColumn = 0;
    bool notSetUp = true;
    uint32_t style = 0;
    bool hScrollHidden = false, vScrollHidden = false;
    bool hScrollDisabled = false, vScrollDisabled = false;
    int pendingActivation = 0;
    bool inValidate = false;
    bool inEnsure = false;
    bool listMode = true;
    int rowHeight = 0;
    int topRow = 0;
    int rowInView = 0;
    int visibleRows = 0;
    int paintedRows = 0;
    int rowLimit = 0;
    int rowCount = 0;
    int columnCount = 0;
    int hScrollPos = 0;
    int totalWidth = 0;
    int cellWidth = 0, outerWidth = 0;
    int width = -1, height = 0;
    int outerHeight = 0, cellHeight = 0;
    int x = 0, y = 0;
    std::vector<int> selection;  // modes 1 and 3: one entry; mode 2 ascending
    int selCapacity = 0;
    int selCount = 0;
    uint32_t gridLineColor = 0x808080;
    uint32_t emptyColor = 0xE0E0E0;
    uint32_t selBackColor = 0x800000;
    uint32_t selTextColor = 0xFFFFFF;
    int enterMode, tabMode, markerMode;
    int cellState = 0;
    int selectionMode = 0;
    GridLogFont logFont;

    // Set while the grid forwards a click to its own editor: the next
    // MouseEvent only clears it.
    static bool ignoreNextClick;

    void InitGrid(int rowLimit, int enterMode, int tabMode, int markerMode, uint32_t style);
    bool HasPart(uint32_t bit) const { return (style & bit) != 0; }
    int CurrentRow() const { return topRow + rowInView; }
    GridEditor* Editor() const { return editorSlot.editor; }

    // Operations without the virtual table.
    void SetCurrentCell(int row, int column);
    void Refresh();
    void InvalidateAll();
    bool IsEditorModified() const;
    bool CommitIfModified();
    bool ReactivateColumn();
    void SetStyleBits(uint32_t mask, bool on);
    void SetCommitOnFocusLoss(bool on) { SetStyleBits(GS_COMMITONFOCUSLOSS, on); }
    int GetColumnWidth() const { return colWidth; }
    void SetColumnWidth(int w) { ChangeColumnWidth(w - colWidth); }
    GridEditor* GetEditorWindow() const { return currentColumn ? Editor() : nullptr; }
    void HideEditorIfActive();
    bool IsRowSelected(int row) const;
    unsigned GetTitleFormat() const;

    // The grid's own operations.
    void SetEditor(GridEditor* editor, int columns, unsigned format);
    void ChangeColumnWidth(int delta);
    void RemoveColumnView(int column);
    int GoToRow(int target, bool activate);
    int MoveRows(int delta, bool activate) { return GoToRow(CurrentRow() + delta, activate); }
    int ClampRowDelta(int target);
    void InvalidateCells();
    void InvalidateRows();
    void InvalidateCell(int row, int column);
    void InvalidateRow(int row);
    void GoHome();
    bool ToggleRowSelection(int row);
    void SetRowHeight(int h, bool relayout);
    void SetRowLimit(int limit);
    void SetRowCount(int count);
    void SetCellState(int state);
    void SwapRows(int a, int b);
    int RowFromY(int yPos) const;
    bool FirstColumn();
    bool LastColumn();
    bool NextColumn() { return SeekColumn(currentColumn, true); }
    bool PrevColumn() { return SeekColumn(currentColumn, false); }
    int SetVisibleRows(int n);
    void SetFontAttributes(const char* face, int32_t h, int32_t weight, uint32_t styleBytes);
    void HScrollBy(int dx);
    void HScrollTo(int xPos) { HScrollBy(xPos - hScrollPos); }
    void UpdateHScrollRange();

    // Editing (the editor protocol).
    bool ActivateColumn(int column, bool force = false);
    bool SeekColumn(int from, bool forward);
    void LoadEditor();
    bool StoreEditorCell(bool validate);
    bool StoreEditor() { return StoreEditorCell(true); }
    bool ValidateEditor();
    bool EnsureEditor();
    void ScrollToEditor();
    void EditorGotFocus();
    void EditorLostFocus();
    bool SpinEditor(int direction, bool shift, int count);
    bool CanClose() { return CommitIfModified(); }
    void ShowEditor(bool redraw);
    void HideEditor();

    // Block paste. A text is a block when a tab or line break in it is
    // followed, after blanks, by more values.
    static bool IsBlockText(const std::string& text);
    // Spreads the values of a block from the current cell on: tabs move to
    // the next column (adding columns where the grid agrees), line breaks to
    // the start column of the next row (adding rows). The last value stays
    // in the editor, modified. Rows the paste still needs are added in one
    // insertion; those an early stop leaves unused are removed again.
    void PasteBlockText(const std::string& text);

    // Keys and mouse.
    bool HandleKey(GridKey key, int count, bool ctrl, bool shift);
    bool OnTab(bool ctrl, bool shift, int count);
    bool OnEnter(bool ctrl, bool shift, int count);
    bool OnEscape(bool ctrl, bool shift, int count);
    bool OnPageUp(bool ctrl, bool shift, int count);
    bool OnPageDown(bool ctrl, bool shift, int count);
    bool OnEnd(bool ctrl, bool shift, int count);
    bool OnHome(bool ctrl, bool shift, int count);
    bool OnLeft(bool ctrl, bool shift, int count);
    bool OnUp(bool ctrl, bool shift, int count);
    bool OnRight(bool ctrl, bool shift, int count);
    bool OnDown(bool ctrl, bool shift, int count);
    bool OnInsert(bool ctrl, bool shift, int count);
    bool OnDelete(bool ctrl, bool shift, int count);
    void MouseEvent(unsigned keys, int px, int py, GridMouse message, bool own);
    // The focus arriving at and leaving the grid window.
    void GotFocus();
    void LostFocus() { pendingActivation = 0; }
    // Whether the point shows the I-beam: 1 I-beam, 0 arrow, -1 outside.
    int CursorAt(int px, int py) const;

    // Geometry. Sizes of the parts as the view reports them (0: no such part).
    struct PartSizes {
        int titleHeight = 0;
        int rowBarWidth = 0;
        int vScrollWidth = 0;
        int hScrollHeight = 0;
    };
    // Placement of every part for the control at (px, py) of size (w, h).
    // Bars: shown and enabled as the fit of rows and columns asks.
    struct Placement {
        GridRect cells, frame, title, rowBar, vScroll, hScroll;
        bool vScrollShown = true, hScrollShown = true;
        bool vScrollEnabled = true, hScrollEnabled = true;
    };
    // PlaceParts flags: no new size, no new position.
    enum : unsigned { kNoSize = 0x1, kNoMove = 0x2 };
    // The first paint: layout and the activations asked for before it.
    Placement FirstPaintSetup(int px, int py, int w, int h, const PartSizes& parts);
    Placement Layout(int px, int py, int w, int h, const PartSizes& parts);
    Placement PlaceParts(int px, int py, int w, int h, const PartSizes& parts, unsigned flags = 0);
    // The horizontal bar follows whether the columns overflow the cells:
    // under 0x10 the control is placed anew when it must show or hide, under
    // 0x40 the bar is enabled or disabled.
    void UpdateHScrollState();
    GridRect CellRect(int viewRow, int column) const;
    GridRect RowBand(int viewRow) const;

private:
    GridHost& host_;

    int StateAt(int row, int column) { return host_.GetCellState(row, column, cellState); }
    bool Locked(int state) const { return state == 2 || state == 3; }
    void RepaintRowTitle(int viewRow);
    void SetVScroll();
};
