// The data side of the data-set grid, free of any window: the X, Y and Z
// arrays it shows (copies it owns or the caller's arrays), the three layouts
// and their cell mapping and titles, the counts of data rows and columns, the
// insertion and deletion of elements and the colours of values out of range.
// Questions and the modified notice go to the window through two virtuals.
#pragma once

#include <cstdint>
#include <string>

#include "data/d3DPtrSet.h"

class d2DSet;

class DSetGridData : public d3DPtrSet {
public:
    // The text colours (0x00BBGGRR) of the highlighting.
    static constexpr uint32_t kAxisColor = 0xFF0000;
    static constexpr uint32_t kNaNColor = 0xFF00FF;
    static constexpr uint32_t kHighColor = 0x00C000;
    static constexpr uint32_t kLowColor = 0x0000FF;
    // At most this many elements along a changed direction.
    static constexpr int64_t kMaxElements = 0x1FFFFFFF;

    DSetGridData();
    ~DSetGridData() override;

    // Shape bits 0x600 or 0x38: a set the grid can show.
    static bool IsGridShape(uint32_t shape);
    static const char* GetGridShapeText();

    // Stores the arrays (a compact double copy each with copy, else the
    // caller's arrays themselves); unsuitable data are released. Clears the
    // modified mark. Returns whether the view should move to its start.
    bool StoreData(Arry* x, Arry* y, Arry* z, bool copy, bool notSetUp);
    // Recomputes dataColumns and dataRows from the arrays and the mode.
    void CountCells();
    // The row-title strip's width in characters.
    int RowTitleWidth() const;

    bool IsMatrixMode() const { return matrix_; }
    bool IsPartial() const { return partialData; }
    // The element a cell shows, or null (no element, corner, outside).
    double* Element(int row, int column) const;
    std::string ColumnTitle(int column) const;
    std::string RowTitle(int row) const;
    // The text colour of a cell holding value (only the text colour changes).
    void AdjustTextColor(int row, int column, double value, uint32_t& text) const;
    // The first cell of the current layout.
    void StartCell(int& row, int& column) const;
    // The cell of an element (array k, index i) in the current layout.
    void CellOf(int k, uint32_t i, int& row, int& column) const;
    // The array and index shown at a cell of the 1D layouts; false elsewhere.
    bool ElementOf(int row, int column, int& k, uint32_t& i) const;

    // Inserts (count > 0) or deletes (count < 0) elements at a grid position;
    // false (after a message where the user is told) when nothing changed.
    bool ResizeData(bool alongColumns, int position, int count, bool fill, double fillValue);

    // Stores the mark and tells the window.
    void SetModified(bool on);
    bool DataModified() const { return dataModified; }

    double upperLimit = 1.797693e308;
    double lowerLimit = 0;
    int32_t dataColumns = 1;
    int32_t dataRows = 0;
    bool rowWise = false;
    bool dataModified = false;
    bool partialData = false;

protected:
    // The program's message box over the grid (MB_ flags); the answer (IDYES 6).
    virtual int Ask(const std::string& text, unsigned flags) = 0;
    // The modified mark was stored: changed when it changed value.
    virtual void ModifiedNotice(bool /*changed*/, bool /*on*/) {}

private:
    // The k-th present array (order X, Y, Z), or null.
    Arry* Present(int k) const;
    int PresentCount() const;
    bool matrix_ = false;
};
