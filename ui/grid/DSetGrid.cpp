// The data-set grid's window side (see DSetGrid.h).
#include "ui/grid/DSetGrid.h"

#include <QEvent>
#include <QFontMetrics>
#include <QMouseEvent>

#include <algorithm>
#include <cmath>

#include "base/Arry.h"
#include "data/d2DSet.h"
#include "platform/MessagePayload.h"
#include "platform/PWindow.h"
#include "ui/MessageBoxes.h"
#include "ui/NumberText.h"
#include "ui/grid/GEdit.h"
#include "ui/grid/GridMessages.h"
#include "ui/grid/GridViewState.h"

namespace {

// The window the grid reports to: its parent, or the nearest window above
// it when it sits in a page of a dialog.
QWidget* GridOwnerWindow(QWidget* grid)
{
    // Parents that are not a PWindow cannot take the grid's messages and are passed over. With
    // null the callers send nothing.
    for (QWidget* w = grid->parentWidget(); w; w = w->parentWidget())
        if (AsPWindow(w))
            return w;
    return nullptr;
}

constexpr uint32_t kDSetGridStyle = 0x53F;
constexpr int kCaptionChars = 119;

}  // namespace

// The base class gets the plain id, while its sign goes on to Init to choose the kind of editor.
// The data is stored first, without an update, because Init counts it and the editor does not
// exist yet.
DSetGrid::DSetGrid(QWidget* parent, int id, Arry* x, Arry* y, Arry* z, bool copy)
    : TGrid(parent, std::abs(id), 1, 1, 0, -1, kDSetGridStyle)
{
    SetData(x, y, z, copy, false);
    Init(parent, id);
}

DSetGrid::DSetGrid(QWidget* parent, int id, d2DSet* set, bool copy)
    : TGrid(parent, std::abs(id), 0, 1, 0, -1, kDSetGridStyle)
{
    SetDataSet(set, copy, false);
    Init(parent, id);
}

DSetGrid::~DSetGrid() = default;

void DSetGrid::Init(QWidget* parent, int id)
{
    // With these limits the colouring is active from the start: a value below 0 gets the low
    // colour until the lower limit is changed.
    upperLimit = 1.797693e308;
    lowerLimit = 0;
    rowWise = false;
    dataColumns = 1;
    if (id <= 0) {
        // A grid made by code: its own borderless, right-aligned editor.
        valueEditor_ = new TGDoubleEdit(parent, 1 - id, 200, -6, -1.797693e308, 1.797693e308);
        const int height = QFontMetrics(valueEditor_->font()).height() + 2;
        valueEditor_->setGeometry(0, 0, 70, height);
        valueEditor_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        valueEditor_->setFrame(false);
        scrollerLeft_ = true;
        valueEditor_->SetScroller(true, true);
    } else {
        valueEditor_ = new TGDoubleEdit(parent, id + 1, 200, -5);
    }
    valueEditor_->SetHideZero(false);
    // The editor is set up with dataColumns, so the count has to be current.
    CountCells();
    SetEditor(valueEditor_, valueEditor_, dataColumns, GRID_DT_RIGHT);
    Model().SetStyleBits(GS_SWAPROWS, false);
    Relayout(false);
    dataModified = false;
    int row = 0, column = 0;
    StartCell(row, column);
    Model().SetCurrentCell(row, column);
    // The filter catches the first paint and the right mouse button, see eventFilter.
    if (QWidget* cells = Cells())
        cells->installEventFilter(this);
}

void DSetGrid::SetData(Arry* x, Arry* y, Arry* z, bool copy, bool update)
{
    // True when the grid has not been set up or changes between matrix and vectors; the old
    // current cell then has no meaning in the new layout.
    const bool moveToStart = StoreData(x, y, z, copy, Model().notSetUp);
    // The cell counts are new by now, but the model's row count is not; the caller must run
    // Relayout before the grid is used.
    if (!update)
        return;
    Relayout(true);
    if (moveToStart) {
        int row = 0, column = 0;
        StartCell(row, column);
        Model().SetCurrentCell(row, column);
    }
}

void DSetGrid::SetDataSet(d2DSet* set, bool copy, bool update)
{
    if (set)
        SetData(&set->X, &set->Y, &set->Z, copy, update);
    else
        SetData(nullptr, nullptr, nullptr, copy, update);
}

bool DSetGrid::IsModified() const
{
    return Model().IsEditorModified() || dataModified;
}

void DSetGrid::Relayout(bool update)
{
    // The model, the editor columns and the title width below are all taken from these counts.
    CountCells();
    GridModel& m = Model();
    m.SetRowCount(dataRows);
    m.SetEditor(nullptr, dataColumns, 2);
    SetRowTitleWidth(RowTitleWidth());
    // Before the first paint there is no layout to renew; FirstPaint sizes the columns.
    if (update && !m.notSetUp) {
        TGrid::Relayout();
        m.UpdateHScrollState();
        m.InvalidateAll();
        m.InvalidateCell(m.CurrentRow(), m.currentColumn);
        if (!m.EnsureEditor())
            m.ActivateColumn(m.currentColumn, true);
    }
}

void DSetGrid::ToggleRowWise()
{
    if (IsMatrixMode())
        return;
    GridModel& m = Model();
    // A pending edit belongs to a cell of the old layout, so it must be settled before the layout
    // turns. If that is refused, nothing changes.
    if (!m.CanClose())
        return;
    int k = 0;
    uint32_t i = 0;
    // The element is looked up before rowWise flips, since ElementOf and CellOf both read it. In
    // column mode row 4, column 2 is element 4 of the second array; afterwards CellOf places it at
    // row 1, column 5.
    const bool known = ElementOf(m.CurrentRow(), m.currentColumn, k, i);
    rowWise = !rowWise;
    Relayout(true);
    int row = 0, column = 1;
    if (known)
        CellOf(k, i, row, column);
    // SetCurrentCell counts data columns from 0, while CellOf and currentColumn count them from 1.
    m.SetCurrentCell(row, column - 1);
}

void DSetGrid::GetViewState(GridViewState& state)
{
    GridModel& m = Model();
    m.CanClose();
    const GridLogFont& font = m.logFont;
    // The row height takes 10 bits from bit 2 and the font height 8 bits from bit 12. The weight
    // keeps its bits 4 to 11, moved to 20 to 27, so it is stored in steps of 16; 400 survives
    // exactly.
    state.flags = (rowWise ? GridViewState::kRowWise : 0u) | (IsModified() ? GridViewState::kModified : 0u) |
                  ((static_cast<uint32_t>(m.rowHeight) & 0x3FF) << 2) |
                  ((static_cast<uint32_t>(font.height) & 0xFF) << 12) |
                  ((static_cast<uint32_t>(font.weight) & 0xFF0) << 16);
    state.row = m.CurrentRow();
    state.column = m.currentColumn - 1;
    state.upperLimit = upperLimit;
    state.lowerLimit = lowerLimit;
    // The editor uses the opposite sign: SetDigits(5) hands it -5, and the record gets 5 again.
    state.digits = -valueEditor_->Digits();
    state.colWidth = m.colWidth;
}

void DSetGrid::SetViewState(const GridViewState& state)
{
    GridModel& m = Model();
    // Done first, because turning the layout moves the current cell and changes the counts that
    // limit row and column below. A matrix ignores the saved direction.
    if (((state.flags & GridViewState::kRowWise) != 0) != rowWise && !IsMatrixMode())
        ToggleRowWise();
    // Only ever set here: a record without the flag does not clear changes already made.
    if (state.flags & GridViewState::kModified)
        SetModified(true);
    // A height of 0 in the record, here and for the font, keeps the present setting.
    if (state.RowHeight() != 0)
        m.rowHeight = state.RowHeight();
    if (state.FontHeight() != 0) {
        m.SetFontAttributes(nullptr, state.FontHeight(), state.FontWeight(), 0);
        CreateGridFont();
    }
    upperLimit = state.upperLimit;
    lowerLimit = state.lowerLimit;
    SetDigits(std::clamp(state.digits, -13, 13));
    // The inner max keeps the upper bound at 0 for an empty grid; std::clamp must not get bounds
    // in reverse order.
    const int row = std::clamp(state.row, 0, std::max(m.rowCount - 1, 0));
    const int column = std::clamp(state.column, 0, std::max(dataColumns - 1, 0));
    m.SetCurrentCell(row, column);
    // Widths stay where a column's pixel positions fit an int.
    if (state.colWidth != 0)
        m.SetColumnWidth(std::clamp(state.colWidth, 8, 0x7FFF));
    m.InvalidateAll();
}

void DSetGrid::SetDigits(int n)
{
    valueEditor_->SetDigits(-n);
}

void DSetGrid::SetAllowSpecial(bool on)
{
    valueEditor_->SetAllowSpecial(on);
}

int DSetGrid::MessageBox(const std::string& text, unsigned flags)
{
    QWidget* parent = parentWidget();
    QString caption;
    if (parent) {
        caption = parent->windowTitle();
        // A page without a title of its own borrows that of the window holding it.
        if (caption.isEmpty() && parent->parentWidget())
            caption = parent->parentWidget()->windowTitle();
    }
    const std::string cut = caption.left(kCaptionChars).toStdString();
    return MessageBoxPadded(parent ? parent : this, text.c_str(), cut.c_str(), flags);
}

GridCell DSetGrid::GetCell(int row, int column)
{
    // In a matrix, column 0 stands for the Y values in column 1. The corner at row 0 holds no
    // element and gives the first Y value below it.
    if (IsMatrixMode() && column == 0)
        column = 1;
    if (IsMatrixMode() && row == 0 && column == 1)
        row = 1;
    if (const double* v = Element(row, column))
        return *v;
    // Cells without an element have state 3 and are painted empty.
    return 77.0;
}

void DSetGrid::SetCell(int row, int column, const GridCell& data)
{
    // A cell that is not a number is ignored and does not mark the data as modified.
    const double* v = std::get_if<double>(&data);
    if (!v)
        return;
    double* e = Element(row, column);
    if (!e)
        return;
    *e = *v;
    // Marked even when the new value equals the old one.
    SetModified(true);
}

int DSetGrid::GetCellState(int row, int column, int cellState)
{
    return Element(row, column) ? cellState : 3;
}

// For vectors this works only row-wise, where a column is one element of every array; in column
// mode ResizeData refuses. The new layout follows only on success, as the counts are unchanged
// otherwise.
bool DSetGrid::DeleteColumns(int column, int count)
{
    if (!ResizeData(true, column, -count, false, 0))
        return false;
    Relayout(true);
    return true;
}

bool DSetGrid::InsertColumns(int column, int count, bool fill, double value)
{
    if (!ResizeData(true, column, count, fill, value))
        return false;
    Relayout(true);
    return true;
}

// The negative count means deletion. ResizeData refuses to remove the last remaining row, and an
// array too short to reach the deleted rows stays as it is.
bool DSetGrid::DeleteRows(int row, int count)
{
    if (!ResizeData(false, row, -count, false, 0))
        return false;
    Relayout(true);
    return true;
}

// Without fill the new elements repeat those from the position on: two rows inserted at row 1 of
// a, b, c give a, b, c, b, c. With fill they all get value.
bool DSetGrid::InsertRows(int row, int count, bool fill, double value)
{
    if (!ResizeData(false, row, count, fill, value))
        return false;
    Relayout(true);
    return true;
}

std::optional<std::string> DSetGrid::GetColumnTitle(int column)
{
    return ColumnTitle(column);
}

std::optional<std::string> DSetGrid::GetRowTitle(int row)
{
    return RowTitle(row);
}

std::optional<std::string> DSetGrid::ParseCell(const std::string& text, double& value)
{
    // The order X, Y, Z is kept, with null for an array the set does not have.
    Arry* arrays[3] = {Get(0), Get(1), Get(2)};
    if (const char* error = EvalFormulaOver(text.c_str(), arrays, value))
        return std::string(error);
    return std::nullopt;
}

void DSetGrid::AdjustCellColors(int row, int column, uint32_t&, uint32_t& text)
{
    // A cell without an element keeps the colours it was given.
    if (const double* v = Element(row, column))
        AdjustTextColor(row, column, *v, text);
}

void DSetGrid::ModifiedNotice(bool changed, bool on)
{
    // Sent on every SetModified, even without a change; the first argument tells whether the state
    // changed, the second what it is now.
    if (QWidget* owner = GridOwnerWindow(this))
        SendMessageTo(owner, UM_GRIDMODIFIED, changed ? 1 : 0, on ? 1 : 0);
}

bool DSetGrid::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == Cells() && e->type() == QEvent::Paint && Model().notSetUp) {
        // The first paint sizes the columns; in column mode they get half a
        // width more, for the few columns there are.
        GridModel& m = Model();
        // The width is compared so that only a width set by FirstPaint is enlarged, for example
        // from 60 to 90; one it leaves alone stays as it is.
        const int before = m.colWidth;
        FirstPaint();
        if (m.colWidth != before && !IsMatrixMode() && !rowWise) {
            m.SetColumnWidth(m.colWidth + m.colWidth / 2);
            m.SetCurrentCell(0, 0);
        }
        return true;
    }
    if (watched == Cells() && e->type() == QEvent::MouseButtonPress) {
        auto* me = static_cast<QMouseEvent*>(e);
        if (me->button() == Qt::RightButton) {
            if (QWidget* owner = GridOwnerWindow(this)) {
                // Converted to screen coordinates, as ShowContextMenu expects them.
                const QPoint screen = Cells()->mapToGlobal(me->position().toPoint());
                SendPayloadTo(owner, UM_GRIDCONTEXTMENU, GridKeyFlags(me->modifiers()), screen);
            }
            // Consumed even without an owner, so a right click never reaches the base grid's
            // filter.
            return true;
        }
    }
    return TGrid::eventFilter(watched, e);
}
