// What the grid model reaches outside itself, free of any window: the cells
// of the virtual table (supplied by the derived grids, with the defaults of
// the plain grid), the view that paints and scrolls rectangles and moves the
// focus, and the one in-place editor that walks from cell to cell.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

// A cell in the editor's transfer form: text for the text editor, a double for
// the double editor, or nothing.
using GridCell = std::variant<std::monostate, std::string, double>;

// A rectangle in device units, right and bottom exclusive.
struct GridRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool Empty() const { return right <= left || bottom <= top; }
    bool operator==(const GridRect&) const = default;
};

// The windows of a grid control.
enum class GridPart { Cells, Title, RowBar, Frame, VScroll, HScroll };

// Where the grid asks the focus to go.
enum class GridFocus { Grid, Editor, Frame, VScroll };

// The in-place editor window of the grid (a text or double edit).
class GridEditor {
public:
    virtual ~GridEditor() = default;
    // 0 for the text editor, 7 for the double editor.
    virtual int Kind() const = 0;
    // The window exists, is enabled and is a tab stop.
    virtual bool Usable() const = 0;
    virtual bool IsVisible() const = 0;
    virtual void Place(int x, int y, int w, int h) = 0;
    virtual void Show() = 0;
    virtual void Hide() = 0;
    // The transfer of the editor's value: get and set.
    virtual GridCell Get() const = 0;
    virtual void Set(const GridCell& cell) = 0;
    virtual bool IsModified() const = 0;
    virtual void SetModified(bool on) = 0;
    // Selects the whole text and leaves the modified flag cleared.
    virtual void SelectAllClean() = 0;
    // The editor's own check of a typed value, with its messages.
    virtual bool Validate() = 0;
    virtual void ClearText() = 0;
    // Multiplies (direction +1) or divides (-1) the value by a step; Spin(0, 0)
    // asks whether the editor spins at all.
    virtual bool Spin(int direction, int count) = 0;
    // Its creation size.
    virtual int CreationHeight() const = 0;
    virtual int CreationWidth() const = 0;
};

// The cells and the view of a grid. The cell operations keep the grid's
// defaults; the data-set grid and the double grid replace those marked so.
class GridHost {
public:
    virtual ~GridHost() = default;

    // Cells. Required of every grid (data-set grid, double grid); column 0 of
    // GetCell may give a row title.
    virtual GridCell GetCell(int row, int column) = 0;
    virtual void SetCell(int row, int column, const GridCell& data) = 0;
    virtual bool CanSetCell(int /*row*/, int /*column*/, const GridCell& /*data*/) { return true; }
    // May change the row; data-set grid and double grid: false.
    virtual bool CanAppendRow(int& /*row*/) { return true; }
    // Data-set grid replaces it; the default is the grid's own cellState.
    virtual int GetCellState(int /*row*/, int /*column*/, int cellState) { return cellState; }
    // Data-set grid replaces the four.
    virtual bool DeleteColumns(int /*column*/, int /*count*/) { return false; }
    virtual bool InsertColumns(int /*column*/, int /*count*/, bool /*fill*/, double /*value*/) { return false; }
    virtual bool DeleteRows(int /*row*/, int /*count*/) { return false; }
    virtual bool InsertRows(int /*row*/, int /*count*/, bool /*fill*/, double /*value*/) { return false; }
    // Titles: the column number; no row title (both grids replace them).
    virtual std::optional<std::string> GetColumnTitle(int column) { return std::to_string(column); }
    virtual std::optional<std::string> GetRowTitle(int /*row*/) { return std::nullopt; }
    // Reads a typed number; a message when the text is none (both grids).
    virtual std::optional<std::string> ParseCell(const std::string& text, double& value);
    // Colours (0x00BBGGRR) of a painted cell not in a selected row: the
    // grid may change the editor's; none by default.
    virtual void AdjustCellColors(int /*row*/, int /*column*/, uint32_t& /*back*/, uint32_t& /*text*/) {}
    // Colours of the editor standing in the cell; false keeps its own.
    virtual bool GetCellCtlColors(int /*row*/, int /*column*/, uint32_t& /*back*/, uint32_t& /*text*/) { return false; }
    // Notifications.
    virtual void CellChanged(int /*row*/, int /*column*/, const GridCell& /*data*/) {}
    virtual void RowSelectionChanged(int /*row*/, bool /*selected*/) {}
    virtual void CurrentRowChanged(int /*row*/, int /*oldRow*/) {}
    virtual void ViewScrolled() {}

    // View.
    virtual void Repaint(GridPart /*part*/, const GridRect& /*r*/, bool /*erase*/) {}
    virtual void RepaintAll(GridPart /*part*/, bool /*erase*/) {}
    // Moves the cell area's contents inside the clip rectangle by (dx, dy).
    virtual void ScrollCells(int /*dx*/, int /*dy*/, const GridRect& /*clip*/) {}
    virtual void SetScrollRange(GridPart /*bar*/, int /*max*/) {}
    virtual void SetScrollPos(GridPart /*bar*/, int /*pos*/) {}
    virtual void SetScrollPage(GridPart /*bar*/, int /*page*/) {}
    virtual bool IsEnabled() const { return true; }
    virtual void EnableScrollBar(GridPart /*bar*/, bool /*on*/) {}
    // Repaints and re-places the control with its own position and size.
    virtual void Relayout() {}
    virtual void SetFocusTo(GridFocus /*target*/) {}
    // Moves the focus to the next (previous) control of the dialog; false
    // when there is none.
    virtual bool FocusNextControl(bool /*previous*/) { return false; }
    // Posts WM_COMMAND IDCANCEL to the parent.
    virtual void PostCancel() {}
    // Brings the nearest captioned ancestor to the top.
    virtual void BringToTop() {}
    // Hands a left-button press to the editor (grid coordinates).
    virtual void ClickEditor(unsigned /*keys*/, int /*x*/, int /*y*/) {}
};
