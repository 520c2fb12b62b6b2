// The double grid over a caller's table and its title formats.
#include "ui/grid/DblGrid.h"

#include <algorithm>
#include <limits>

#include "platform/PWindow.h"
#include "ui/NumberText.h"
#include "ui/grid/GEdit.h"
#include "ui/grid/GridMessages.h"

// ---- TitleFormat ----

void TitleFormat::SetFormat(const char* text)
{
    // Everything is reset first, so each early return below leaves the titles without format or
    // list. Format tests hasFormat_ before it uses the text parts, so a before_ left by a broken
    // format does no harm.
    hasFormat_ = false;
    hasList_ = false;
    list_.clear();
    before_.clear();
    after_.clear();
    offset_ = 0;
    if (!text)
        return;
    std::string out;
    bool marker = false;
    int64_t offset = 0;
    for (const char* p = text; *p; ++p) {
        if (*p == '\\') {
            out += *p;
            if (p[1])
                out += *++p;
            continue;
        }
        if (*p != '%') {
            out += *p;
            continue;
        }
        if (marker)
            return;
        bool negative = false;
        if (p[1] == '-') {
            negative = true;
            ++p;
        }
        while (p[1] >= '0' && p[1] <= '9') {
            // The digits are read without their sign, so 2147483648 must pass here: with a minus
            // it is the smallest 32-bit number. The check after the loop rejects it without one.
            offset = offset * 10 + (p[1] - '0');
            // An offset beyond 32 bits is no offset.
            if (offset > static_cast<int64_t>(std::numeric_limits<int32_t>::max()) + 1)
                return;
            ++p;
        }
        if (p[1] != 'd')
            return;
        ++p;
        if (negative)
            offset = -offset;
        if (offset > std::numeric_limits<int32_t>::max() || offset < std::numeric_limits<int32_t>::min())
            return;
        marker = true;
        // The text so far goes before the number, and out starts again to collect what follows. "
        // Gw. %1d " gives " Gw. ", offset 1 and " ", so index 0 becomes " Gw. 1 ".
        before_ = out;
        out.clear();
    }
    if (!marker) {
        before_.clear();
        return;
    }
    after_ = out;
    offset_ = static_cast<int32_t>(offset);
    hasFormat_ = true;
}

void TitleFormat::SetList(std::vector<std::string> strings)
{
    // The format must go, since Format prefers it to the list.
    hasFormat_ = false;
    before_.clear();
    after_.clear();
    list_ = std::move(strings);
    hasList_ = true;
}

std::string TitleFormat::Format(int index) const
{
    // The sum is taken in 64 bits, so a large index plus a large offset cannot overflow.
    if (hasFormat_)
        return before_ + std::to_string(static_cast<int64_t>(index) + offset_) + after_;
    if (hasList_ && index >= 0 && static_cast<size_t>(index) < list_.size())
        return list_[static_cast<size_t>(index)];
    return std::string();
}

// ---- DblGrid ----

namespace {

uint32_t DblGridStyle(int columns, const char* columnTitleFormat, const char* rowTitleFormat)
{
    // A single column has its own base style. The title bits depend on which formats are passed to
    // the constructor.
    uint32_t style = columns == 1 ? 0x18133u : 0x10533u;
    if (columnTitleFormat)
        style |= GS_TITLE;
    if (rowTitleFormat)
        style |= GS_ROWTITLES;
    return style;
}

}  // namespace

DblGrid::DblGrid(QWidget* parent, int id, double* table, int columns, int rows, bool keepCopy,
                 const char* columnTitleFormat, const char* rowTitleFormat)
    : TGrid(parent, id, 0, 1, 0, -1, DblGridStyle(columns, columnTitleFormat, rowTitleFormat))
{
    // The editor must exist before SetEditor hands it to the grid. Its -5 means five significant
    // digits.
    valueEditor_ = new TGDoubleEdit(parent, id + 1, 200, -5);
    valueEditor_->SetHideZero(false);
    SetEditor(valueEditor_, valueEditor_, 0, GRID_DT_RIGHT);
    SetTable(table, columns, rows, keepCopy, columnTitleFormat, rowTitleFormat);
    Model().SetStyleBits(GS_SWAPROWS, false);
    tableModified_ = false;
}

DblGrid::~DblGrid() = default;

void DblGrid::SetTable(double* table, int columns, int rows, bool keepCopy, const char* columnTitleFormat,
                       const char* rowTitleFormat)
{
    copy_.clear();
    copy_.shrink_to_fit();
    callerTable_ = table;
    tableColumns_ = std::max(columns, 0);
    tableRows_ = std::max(rows, 0);
    columnTitles_.SetFormat(columnTitleFormat);
    rowTitles_.SetFormat(rowTitleFormat);
    const int64_t cells = static_cast<int64_t>(tableRows_) * tableColumns_;
    // A copy needs a table and at least one cell; otherwise the grid works on the caller's array
    // directly. In both cases the caller's table must outlive its use here, because CanClose
    // writes the copy back to it.
    keepCopy_ = keepCopy && cells >= 1 && table;
    if (keepCopy_) {
        copy_.assign(table, table + cells);
        workTable_ = copy_.data();
    } else {
        workTable_ = callerTable_;
    }
    tableModified_ = false;
    Relayout(true);
}

bool DblGrid::CanClose()
{
    // The model goes first so that an edit still open reaches the copy before the copy is written
    // back. If it refuses, the caller's table stays as it was.
    if (!Model().CanClose())
        return false;
    if (keepCopy_)
        std::copy(copy_.begin(), copy_.end(), callerTable_);
    return true;
}

void DblGrid::SetRowTitleList(std::vector<std::string> strings)
{
    rowTitles_.SetList(std::move(strings));
    Relayout(true);
}

void DblGrid::SetColumnTitleList(std::vector<std::string> strings)
{
    columnTitles_.SetList(std::move(strings));
    Relayout(true);
}

int DblGrid::ShowRows(int n)
{
    // Taken as unsigned, a negative n is larger than the row count: with 10 rows, -1 becomes
    // 4294967295 and the minimum is 10.
    const int m = static_cast<int>(std::min(static_cast<uint32_t>(n), static_cast<uint32_t>(tableRows_)));
    Model().SetRowCount(m);
    Model().InvalidateAll();
    Model().ScrollToEditor();
    return m;
}

void DblGrid::SetDigits(int n)
{
    valueEditor_->SetDigits(-n);
}

void DblGrid::Relayout(bool update)
{
    GridModel& m = Model();
    // The row count is set before the titles are measured, because GetRowTitle returns empty text
    // for rows beyond it. This also ends a shorter view set by ShowRows.
    m.SetRowCount(tableRows_);
    m.SetEditor(nullptr, tableColumns_, 2);
    int width = -1;
    if (rowTitles_.HasFormat() && tableRows_ > 0) {
        // With a format, the last row's title gives the width: " Gw. %1d " with offset 1 and 10
        // rows ends in " Gw. 10 ", 8 characters. List titles have no such order, so each one is
        // measured.
        width = static_cast<int>(GetRowTitle(tableRows_ - 1).value_or(std::string()).size());
    } else if (rowTitles_.HasList()) {
        width = 0;
        for (int r = 0; r < std::min(tableRows_, m.rowCount); ++r)
            width = std::max(width, static_cast<int>(GetRowTitle(r).value_or(std::string()).size()));
        width += 2;
    }
    SetRowTitleWidth(width);
    // Until the grid is set up, only the counts and the title width are stored.
    if (update && !m.notSetUp) {
        TGrid::Relayout();
        m.UpdateHScrollState();
        m.InvalidateAll();
        if (m.currentColumn)
            m.InvalidateCell(m.CurrentRow(), m.currentColumn);
    }
}

GridCell DblGrid::GetCell(int row, int column)
{
    if (column <= 0)
        return -std::numeric_limits<double>::infinity();
    if (!workTable_ || row < 0 || row >= tableRows_ || column > tableColumns_)
        return std::monostate{};
    // Rows count from 0 and columns from 1. With 3 columns, row 2, column 1 is element 2 * 3 + 1 -
    // 1 = 6.
    return workTable_[static_cast<int64_t>(row) * tableColumns_ + column - 1];
}

void DblGrid::SetCell(int row, int column, const GridCell& data)
{
    const double* v = std::get_if<double>(&data);
    // Anything but a double is ignored, including the empty cell that TGDoubleEdit::Get returns
    // for rejected input, so the old value stays.
    if (!v || !workTable_ || row < 0 || row >= tableRows_ || column < 1 || column > tableColumns_)
        return;
    workTable_[static_cast<int64_t>(row) * tableColumns_ + column - 1] = *v;
    const bool first = !tableModified_;
    tableModified_ = true;
    // The parent hears of each stored value; the first number is 1 only for the first change since
    // the table was set.
    if (QWidget* parent = parentWidget())
        SendMessageTo(parent, UM_TABLEMODIFIED, first ? 1 : 0, 1);
}

std::optional<std::string> DblGrid::GetColumnTitle(int column)
{
    if (column - 1 < tableColumns_)
        return columnTitles_.Format(column - 1);
    return std::string();
}

std::optional<std::string> DblGrid::GetRowTitle(int row)
{
    if (row < std::min(tableRows_, Model().rowCount))
        return rowTitles_.Format(row);
    return std::string();
}

std::optional<std::string> DblGrid::ParseCell(const std::string& text, double& value)
{
    // EvalFormula returns an error text, or null when value has been set.
    if (const char* error = EvalFormula(text.c_str(), value))
        return std::string(error);
    return std::nullopt;
}
