// The data-set grid: the X, Y and Z arrays of one data set in a grid, edited
// cell by cell with formulas over the set's arrays, with insertion and
// deletion of elements, the column, row and matrix layouts and a colour
// highlighting of values out of a range. Copy mode edits copies it owns;
// reference mode edits the caller's arrays themselves.
#pragma once

#include "ui/grid/DSetGridData.h"
#include "ui/grid/TGrid.h"

class d2DSet;
class QMenu;
class QPoint;
class TGDoubleEdit;
struct GridViewState;

// The commands of the data-set grid's context menu.
enum : int {
    CM_DSETGRID_HELP = 15419,
    CM_DSETGRID_SCROLLER = 15420,
    CM_DSETGRID_INSERTROW = 15421,
    CM_DSETGRID_INSERTCOLUMN = 15422,
    CM_DSETGRID_DELETEROW = 15423,
    CM_DSETGRID_DELETECOLUMN = 15424,
    CM_DSETGRID_DIGITS = 15425,
    CM_DSETGRID_ROWWISE = 15426,
    CM_DSETGRID_LOWERLIMIT = 15427,
    CM_DSETGRID_UPPERLIMIT = 15428,
    CM_DSETGRID_FONT = 15429,
};

class DSetGrid : public TGrid, public DSetGridData {
public:
    DSetGrid(QWidget* parent, int id, Arry* x, Arry* y, Arry* z, bool copy);
    DSetGrid(QWidget* parent, int id, d2DSet* set, bool copy);
    ~DSetGrid() override;

    void SetData(Arry* x, Arry* y, Arry* z, bool copy, bool update);
    void SetDataSet(d2DSet* set, bool copy, bool update);
    // An edit pending in the editor, or changed data.
    bool IsModified() const;
    using TGrid::Relayout;
    // Counts, row-title width and editor columns follow the data; with update
    // the control is laid out and repainted.
    void Relayout(bool update);
    // Switches between column and row mode keeping the current element.
    void ToggleRowWise();

    // The view settings into the record (the owner field is left); a pending
    // edit is stored first.
    void GetViewState(GridViewState& state);
    // Restores a saved view; the record is outside input: digits, cell and
    // column width are kept within their ranges.
    void SetViewState(const GridViewState& state);

    // The context menu of the layout in force, its commands going to target
    // (null: the grid); Show tracks it at a point in screen coordinates.
    QMenu* BuildContextMenu(PWindow* target);
    void ShowContextMenu(const QPoint& screen, PWindow* target);
    void InsertRowHere();
    void DeleteRowHere();
    void InsertColumnHere();
    void DeleteColumnHere();
    // Shows or hides the value scroller of the editor (15420).
    void ToggleScroller();
    void ChooseGridFont();
    void EditDigits();
    void EditLowerLimit();
    void EditUpperLimit();
    void HandleCommand(int id, int code, QObject* sender) override;
    void EnableCommand(CommandEnabler& ce) override;

    // n > 0 significant digits, n < 0 fixed decimals.
    void SetDigits(int n);
    void SetAllowSpecial(bool on);
    TGDoubleEdit* ValueEditor() const { return valueEditor_; }
    // The program's box over the parent, captioned with its window text.
    int MessageBox(const std::string& text, unsigned flags);

    // GridHost.
    GridCell GetCell(int row, int column) override;
    void SetCell(int row, int column, const GridCell& data) override;
    bool CanAppendRow(int&) override { return false; }
    int GetCellState(int row, int column, int cellState) override;
    bool DeleteColumns(int column, int count) override;
    bool InsertColumns(int column, int count, bool fill, double value) override;
    bool DeleteRows(int row, int count) override;
    bool InsertRows(int row, int count, bool fill, double value) override;
    std::optional<std::string> GetColumnTitle(int column) override;
    std::optional<std::string> GetRowTitle(int row) override;
    std::optional<std::string> ParseCell(const std::string& text, double& value) override;
    void AdjustCellColors(int row, int column, uint32_t& back, uint32_t& text) override;

protected:
    int Ask(const std::string& text, unsigned flags) override { return MessageBox(text, flags); }
    void ModifiedNotice(bool changed, bool on) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void Init(QWidget* parent, int id);

    TGDoubleEdit* valueEditor_ = nullptr;
    // The code-made editor keeps its scroller on the left.
    bool scrollerLeft_ = false;
};
