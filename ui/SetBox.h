// The data-set combo box: the usable data sets of the store as
// "%d. Datensatz", keyed by the set's index, with a selection of its own that
// other selections can be copied into and walked.
#pragma once

#include <cstdint>

#include "data/PlotSelection.h"
#include "ui/IdxComboBox.h"

class DataSetStore;

class SetBox : public IdxComboBox {
public:
    SetBox(QWidget* parent, int ctrlId, DataSetStore* store, int keyToSelect);

    int ProvideRow(int32_t key) override;
    // Fills with one row at most per set of the store; the key's set
    // becomes the iterator's position.
    int Fill(int32_t key);
    bool IsSelectedUsable();
    // Takes the other's selection words and selects the first set selected
    // in them.
    void SetSelection(const PlotSelection& other);
    // The next set (the first when fromStart) selected in the words, which
    // becomes the box's selection; -1 when there is none.
    int32_t NextSelected(bool fromStart);
    PlotSelection& Selection() { return selection_; }

private:
    PlotSelection selection_;
    int32_t walked_ = -1;
};
