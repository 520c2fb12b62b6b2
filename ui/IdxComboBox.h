// A combo box with keyed rows (see IdxSel.h); derived boxes supply the rows.
#pragma once

#include <QComboBox>

#include "ui/IdxSel.h"

class IdxComboBox : public QComboBox, public IdxSel {
public:
    IdxComboBox(QWidget* parent, int ctrlId);
    IdxComboBox(QWidget* parent, int ctrlId, int keyToSelect, int capacity);

    int RowCount() const override { return count(); }
    void SelectRow(int row) override { setCurrentIndex(row); }
    int SelectedRow() const override { return currentIndex(); }
    void ClearRows() override { clear(); }
    void InsertRow(const std::string& text, int row) override;
    void DeleteRow(int row) override { removeItem(row); }
};
