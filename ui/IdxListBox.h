// A list box with keyed rows, and the keyed lists built on it: the fields of
// a text (StringList) and numbered rows (EnumList).
#pragma once

#include <string>
#include <vector>

#include "base/IndexList.h"
#include "ui/HListBox.h"
#include "ui/IdxSel.h"

class IdxListBox : public HListBox, public IdxSel {
public:
    IdxListBox(QWidget* parent, int ctrlId) : HListBox(parent, ctrlId) {}
    IdxListBox(QWidget* parent, int ctrlId, int keyToSelect, int capacity)
        : HListBox(parent, ctrlId), IdxSel(keyToSelect, capacity)
    {
    }

    // The keys of the selected rows in row order (-1 for rows without a key).
    int64_t GetSelKeys(IndexList& out) const;

    int RowCount() const override { return count(); }
    void SelectRow(int row) override { SetSel(row); }
    int SelectedRow() const override { return currentRow(); }
    void ClearRows() override { clear(); }
    void InsertRow(const std::string& text, int row) override;
    void DeleteRow(int row) override;
};

// Rows = the fields of a text, cut at the separator; with separator 0 the text
// is a sequence of zero-terminated strings ended by an empty one. The key of a
// row is the field's index.
class StringList : public IdxListBox {
public:
    StringList(QWidget* parent, int ctrlId, const char* text, char separator);
    StringList(QWidget* parent, int ctrlId, std::vector<std::string> fields)
        : IdxListBox(parent, ctrlId), fields_(std::move(fields))
    {
    }
    int ProvideRow(int32_t key) override;

private:
    std::vector<std::string> fields_;
};

// Row k reads the format applied to k + 1; as many rows as the filling's
// capacity allows.
class EnumList : public IdxListBox {
public:
    EnumList(QWidget* parent, int ctrlId, std::string format) : IdxListBox(parent, ctrlId), format_(std::move(format)) {}
    int ProvideRow(int32_t key) override;

private:
    std::string format_;
};
