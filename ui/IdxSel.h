// The keyed part of list and combo boxes whose rows stand for objects: each
// row carries the key of its object, the list fills itself by asking for the
// row of key 0, 1, 2, ... and selects and reports rows by key, so a refill
// keeps the selection by key, not by row.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The keys of the rows; free slots hold -1.
class SelList {
public:
    // Makes room for row r: without an array yet, a growable array of 10;
    // a growable array grows by min(r + 1, 100). False when r cannot fit.
    bool EnsureRow(int r);
    // Sets the kind and size: growable when capacity < 0 (size -capacity),
    // fixed otherwise; reallocated only when that size exceeds the present one.
    void SetCapacity(int capacity);
    int Size() const { return static_cast<int>(keys_.size()); }
    int32_t At(int r) const { return r >= 0 && r < Size() ? keys_[static_cast<size_t>(r)] : -1; }
    void Set(int r, int32_t key) { keys_[static_cast<size_t>(r)] = key; }
    bool Growable() const { return growable_; }

private:
    std::vector<int32_t> keys_;
    bool growable_ = true;
};

class IdxSel {
public:
    IdxSel() = default;
    // capacity > 0: fixed array of that many rows; < 0: growable, starting
    // with -capacity rows; 0: growable, allocated on first use.
    IdxSel(int keyToSelect, int capacity);
    virtual ~IdxSel() = default;

    // Fills the rows (see the .cpp); keyToSelect -1 keeps the present
    // selection. Returns the number of rows.
    int Fill(int capacity, int keyToSelect);
    // Adds a row for the key in the first free slot; false when full.
    bool Add(const std::string& text, int32_t key);
    // Selects the row of the key and remembers it; -1 when no row has it.
    int SelectKey(int32_t key);
    // The key of the selected row; -1 when none.
    int32_t GetSelKey() const { return KeyAt(SelectedRow()); }
    int32_t KeyAt(int row) const { return keys_.At(row); }
    int UpdateCurrent();
    void Reselect() { SelectRow(remembered_); }
    bool Filled() const { return filled_; }

    // Row operations of the control behind the keys.
    virtual int ProvideRow(int32_t key) { return -1; }
    virtual int RowCount() const = 0;
    virtual void SelectRow(int row) = 0;
    virtual int SelectedRow() const = 0;
    virtual void ClearRows() = 0;
    virtual void InsertRow(const std::string& text, int row) = 0;
    virtual void DeleteRow(int row) = 0;

protected:
    // For ProvideRow: adds the row's text at the end.
    void AppendRow(const std::string& text) { InsertRow(text, RowCount()); }

private:
    SelList keys_;
    int remembered_ = -1;
    bool filled_ = false;
};
