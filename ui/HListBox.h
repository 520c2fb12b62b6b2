// The program's list box: a list widget whose row selection adds to the
// selection in multi-selection lists and replaces it otherwise.
#pragma once

#include <QListWidget>

class HListBox : public QListWidget {
public:
    HListBox(QWidget* parent, int ctrlId);

    // Selects the row: added to the selection of a multi-selection list,
    // the single selection otherwise. Rows outside the list are ignored.
    void SetSel(int row);
    // The first row shown at the top of the list; -1 when it is empty.
    int TopRow() const;
};
