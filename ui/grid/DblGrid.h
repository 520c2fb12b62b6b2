// A grid over a caller's table of doubles stored row by row, with row and
// column titles numbered by a small format ("a%0d", " Gw. %1d ") or taken
// from a list. It edits the table itself or a private copy that CanClose
// writes back when the owning dialog is accepted.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ui/grid/TGrid.h"

class TGDoubleEdit;

// Titles from a format with one "%<offset>d" marker, or from a list.
class TitleFormat {
public:
    // A null text clears format and list. The marker is '%', an optional
    // '-', the offset's digits and 'd'; a backslash keeps the character
    // after it from being read. A second marker, any other '%', no marker or
    // an offset beyond 32 bits make the format invalid: empty titles.
    void SetFormat(const char* text);
    void SetList(std::vector<std::string> strings);
    // The title of an index: the format's text with index + offset in place
    // of the marker, the list's string, or the empty text.
    std::string Format(int index) const;
    bool HasFormat() const { return hasFormat_; }
    bool HasList() const { return !hasFormat_ && hasList_; }
    int32_t Offset() const { return offset_; }

private:
    bool hasFormat_ = false;
    bool hasList_ = false;
    int32_t offset_ = 0;
    std::string before_, after_;
    std::vector<std::string> list_;
};

class DblGrid : public TGrid {
public:
    // The editor takes the dialog control id + 1. Formats may be null.
    DblGrid(QWidget* parent, int id, double* table, int columns, int rows, bool keepCopy,
            const char* columnTitleFormat, const char* rowTitleFormat);
    ~DblGrid() override;

    void SetTable(double* table, int columns, int rows, bool keepCopy, const char* columnTitleFormat,
                  const char* rowTitleFormat);
    // A pending edit is stored, then a private copy is written back.
    bool CanClose();
    void SetRowTitleList(std::vector<std::string> strings);
    void SetColumnTitleList(std::vector<std::string> strings);
    // Shows the first n rows (all for a negative n); returns how many.
    int ShowRows(int n);
    // n > 0 significant digits, n < 0 fixed decimals.
    void SetDigits(int n);
    TGDoubleEdit* ValueEditor() const { return valueEditor_; }
    bool TableModified() const { return tableModified_; }
    bool KeepsCopy() const { return keepCopy_; }
    const double* WorkTable() const { return workTable_; }
    const TitleFormat& ColumnTitles() const { return columnTitles_; }
    const TitleFormat& RowTitles() const { return rowTitles_; }

    using TGrid::Relayout;
    // Rows, columns and the row-title width follow the table; with update
    // the control is laid out and repainted.
    void Relayout(bool update);

    // GridHost.
    GridCell GetCell(int row, int column) override;
    void SetCell(int row, int column, const GridCell& data) override;
    bool CanAppendRow(int&) override { return false; }
    std::optional<std::string> GetColumnTitle(int column) override;
    std::optional<std::string> GetRowTitle(int row) override;
    // A formula of the command language.
    std::optional<std::string> ParseCell(const std::string& text, double& value) override;

private:
    int32_t tableColumns_ = 0;
    int32_t tableRows_ = 0;
    TitleFormat columnTitles_, rowTitles_;
    bool tableModified_ = false;
    bool keepCopy_ = false;
    double* callerTable_ = nullptr;
    double* workTable_ = nullptr;
    std::vector<double> copy_;
    TGDoubleEdit* valueEditor_ = nullptr;
};
