// A cell source and an editor for the grid model's tests: cells hold "r,c"
// until written, the host logs what the model asks of the view and the
// notifications, and the editor records where it stands and what it holds.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "ui/grid/GridModel.h"

namespace gridfake {

// Gives a text for comparing cells whatever they hold. A double gets six decimals from
// std::to_string, so 2.5 reads "2.500000"; a cell with neither text nor number reads "-".
inline std::string CellText(const GridCell& c)
{
    if (auto* s = std::get_if<std::string>(&c))
        return *s;
    if (auto* d = std::get_if<double>(&c))
        return std::to_string(*d);
    return "-";
}

class Editor : public GridEditor {
public:
    explicit Editor(int kind = 0) : kind(kind) {}
    int Kind() const override { return kind; }
    bool Usable() const override { return usable; }
    bool IsVisible() const override { return visible; }
    void Place(int px, int py, int w, int h) override { x = px, y = py, width = w, height = h; }
    void Show() override { visible = true; }
    void Hide() override { visible = false; }
    GridCell Get() const override { return value; }
    // Leaves the modified flag alone, so loading a cell does not pass for typing; Type and
    // ClearText are what raise the flag.
    void Set(const GridCell& cell) override { value = cell; }
    bool IsModified() const override { return modified; }
    void SetModified(bool on) override { modified = on; }
    void SelectAllClean() override { modified = false; }
    // The answer is the flag set by the test, whatever the value is.
    bool Validate() override { return valid; }
    // Like an edit control, clearing counts as an edit.
    void ClearText() override { value = std::string(), modified = true; }
    // The return value says whether this editor can spin at all, which here means kind 7.
    // Direction 0 merely asks that question and is not recorded.
    bool Spin(int direction, int count) override
    {
        if (kind != 7)
            return false;
        if (direction != 0)
            spins.emplace_back(direction, count);
        return true;
    }
    // One pixel less than the row height of 20; the width below is likewise one less than the
    // column width of 70.
    int CreationHeight() const override { return 19; }
    int CreationWidth() const override { return 69; }
    // The text the editor holds.
    std::string Text() const { return CellText(value); }
    // Types a text as the user would.
    void Type(const std::string& t) { value = t, modified = true; }

    int kind;
    bool usable = true;
    bool visible = false;
    bool modified = false;
    bool valid = true;
    int x = 0, y = 0, width = 0, height = 0;
    GridCell value;
    std::vector<std::pair<int, int>> spins;
};

class Host : public GridHost {
public:
    // Agree appends the row asked for, Refuse blocks it, and Change agrees but sends the model to
    // appendTo instead.
    enum class Append { Agree, Refuse, Change };

    GridCell GetCell(int row, int column) override
    {
        // Uses find, not the index operator, so that reading a cell creates no entry. Tests depend
        // on this when they take an entry in cells as proof of a write.
        auto it = cells.find({row, column});
        if (it != cells.end())
            return it->second;
        return std::to_string(row) + "," + std::to_string(column);
    }
    void SetCell(int row, int column, const GridCell& data) override { cells[{row, column}] = data; }
    bool CanSetCell(int, int, const GridCell&) override { return canSet; }
    bool CanAppendRow(int& row) override
    {
        // Logged before the row can be changed, so the entry names the row the model asked for.
        log.push_back("append " + std::to_string(row));
        if (append == Append::Change)
            row = appendTo;
        return append != Append::Refuse;
    }
    int GetCellState(int row, int column, int cellState) override
    {
        // A state set by the test wins; otherwise the model's own state is passed back unchanged.
        auto it = states.find({row, column});
        return it != states.end() ? it->second : cellState;
    }
    bool InsertRows(int row, int, bool, double) override
    {
        log.push_back("insert " + std::to_string(row));
        // Agrees insertsLeft times and then refuses. The refused call is in the log as well, so a
        // value of 2 can lead to three "insert" entries.
        return insertsLeft-- > 0;
    }
    bool DeleteRows(int row, int) override
    {
        log.push_back("delete " + std::to_string(row));
        return true;
    }
    void CellChanged(int row, int column, const GridCell&) override
    {
        log.push_back("changed " + std::to_string(row) + "," + std::to_string(column));
    }
    void RowSelectionChanged(int row, bool selected) override
    {
        log.push_back("sel " + std::to_string(row) + (selected ? " on" : " off"));
    }
    void CurrentRowChanged(int row, int oldRow) override
    {
        // The old row comes first in the entry, the reverse of the parameter order.
        log.push_back("row " + std::to_string(oldRow) + "->" + std::to_string(row));
    }
    void ScrollCells(int dx, int dy, const GridRect&) override
    {
        log.push_back("scroll " + std::to_string(dx) + "," + std::to_string(dy));
    }
    void SetScrollRange(GridPart bar, int max) override
    {
        // The range and position of the horizontal bar are dropped; tests read that scroll
        // position from the model.
        if (bar == GridPart::VScroll)
            vRange = max;
    }
    void SetScrollPos(GridPart bar, int pos) override
    {
        if (bar == GridPart::VScroll)
            vPos = pos;
    }
    // The target is logged as its enum number, so tests build the expected entry with the same
    // cast.
    void SetFocusTo(GridFocus target) override { log.push_back("focus " + std::to_string(static_cast<int>(target))); }
    bool FocusNextControl(bool previous) override
    {
        log.push_back(previous ? "prev control" : "next control");
        return true;
    }
    void PostCancel() override { log.push_back("cancel"); }
    void ClickEditor(unsigned, int x, int y) override
    {
        log.push_back("click editor " + std::to_string(x) + "," + std::to_string(y));
    }

    // Compares whole entries, so "sel 5" does not find "sel 5 on"; the order of entries plays no
    // part.
    bool Logged(const std::string& entry) const
    {
        for (const std::string& e : log)
            if (e == entry)
                return true;
        return false;
    }

    std::map<std::pair<int, int>, GridCell> cells;
    std::map<std::pair<int, int>, int> states;
    std::vector<std::string> log;
    Append append = Append::Agree;
    int appendTo = 0;
    bool canSet = true;
    int insertsLeft = 1 << 20;
    int vRange = -2, vPos = -2;
};

// A grid of `columns` columns with a text (kind 0) or double (7) editor,
// rows 20 high and columns 70 wide, laid out `cellHeight` high without parts.
struct Grid {
    Grid(int rowLimit, int rows, uint32_t style = 0, int enterMode = 0, int tabMode = 0, int editorKind = 0,
         int columns = 5, int cellHeight = 215)
        : editor(editorKind), model(host, rowLimit, enterMode, tabMode, 0, style)
    {
        // The rows argument counts just for an open-ended grid; with a positive limit it is
        // ignored and the limit sets the size.
        if (rowLimit <= 0)
            model.SetRowCount(rows);
        model.SetEditor(&editor, columns, 0);
        // A height of 215 holds ten full rows of 20, with 15 pixels left over.
        model.FirstPaintSetup(0, 0, 400, cellHeight, GridModel::PartSizes{});
        // Setting up makes entries of its own, which must not be mistaken for the result of a
        // test's action.
        host.log.clear();
    }
    // Makes (row, column) current, column from 1.
    void Go(int row, int column)
    {
        // SetCurrentCell counts columns from 0 while currentColumn counts from 1, so Go(5, 3)
        // passes 2.
        model.SetCurrentCell(row, column - 1);
        host.log.clear();
    }

    Host host;
    Editor editor;
    // Declared last because its constructor is given the host, and members are built in the order
    // of declaration.
    GridModel model;
};

}  // namespace gridfake
