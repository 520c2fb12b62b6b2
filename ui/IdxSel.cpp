// Keyed rows of list and combo boxes (see IdxSel.h).
#include "ui/IdxSel.h"

#include <algorithm>

// Keeps an array of keys in step with the rows of a control, so that a selection survives a
// refill. Fill settles the key to select, clears the control, then records each key for which
// ProvideRow adds a row; Add and SelectKey work on the same array. A growable array that is full
// at 10 slots grows by 11 when row 10 is asked for.
bool SelList::EnsureRow(int r)
{
    if (keys_.empty() && growable_)
        keys_.assign(10, -1);
    if (r < Size())
        return true;
    if (!growable_)
        return false;
    keys_.resize(keys_.size() + static_cast<size_t>(std::min(r + 1, 100)), -1);
    return r < Size();
}

void SelList::SetCapacity(int capacity)
{
    growable_ = capacity < 0;
    int size = capacity < 0 ? -capacity : capacity;
    if (size > Size())
        keys_.assign(static_cast<size_t>(size), -1);
}

IdxSel::IdxSel(int keyToSelect, int capacity) : remembered_(keyToSelect)
{
    if (capacity != 0)
        keys_.SetCapacity(capacity);
}

int IdxSel::Fill(int capacity, int keyToSelect)
{
    int select = keyToSelect;
    // remembered_ is a key until the first fill and a row afterwards. The row is turned into its
    // key here, before SetCapacity or the loop overwrites the array.
    if (select == -1)
        select = filled_ ? keys_.At(remembered_) : remembered_;
    if (capacity != 0)
        keys_.SetCapacity(capacity);
    if (filled_)
        ClearRows();

    // Ask for keys in ascending order; a key without a row (answer 0) is
    // skipped, a negative answer ends the list.
    int rows = 0;
    int rowToSelect = -1;
    int32_t key = -1;
    while (keys_.EnsureRow(rows)) {
        int answer;
        do
            answer = ProvideRow(++key);
        while (answer == 0);
        if (answer < 0) {
            // Frees slots left from a longer earlier filling, since Add looks for the first -1.
            for (int r = rows; r < keys_.Size(); ++r)
                keys_.Set(r, -1);
            break;
        }
        keys_.Set(rows, key);
        // Keys ascend, so a missing key yields the next higher one: with keys 0, 2, 5 and 3
        // wanted, row 2 is selected; 7 falls back to the last row.
        if (rowToSelect < 0 && key >= select)
            rowToSelect = rows;
        ++rows;
    }
    if (rowToSelect < 0)
        rowToSelect = rows - 1;
    if (rows > 0)
        SelectRow(rowToSelect);
    filled_ = true;
    remembered_ = SelectedRow();
    return rows;
}

bool IdxSel::Add(const std::string& text, int32_t key)
{
    int row = 0;
    while (keys_.EnsureRow(row) && keys_.At(row) != -1)
        ++row;
    if (row >= keys_.Size())
        return false;
    keys_.Set(row, key);
    InsertRow(text, row);
    return true;
}

int IdxSel::SelectKey(int32_t key)
{
    int n = std::min(RowCount(), keys_.Size());
    for (int r = 0; r < n; ++r)
        if (keys_.At(r) == key) {
            SelectRow(r);
            remembered_ = r;
            return r;
        }
    return -1;
}

int IdxSel::UpdateCurrent()
{
    remembered_ = SelectedRow();
    return remembered_;
}
