// The list-selection dialog of the window menu's "&Weitere Fenster": one row
// per document window, the active one preselected; OK gives the chosen row.
#pragma once

#include <string>
#include <vector>

#include "ui/HDialog.h"

class QListWidget;

// Control ids of the selection dialog.
enum : int {
    IDC_LISTSEL_LIST = 1305,
    IDC_LISTSEL_PROMPT = 1306,
};

class WindowListDialog : public HDialog {
public:
    WindowListDialog(QWidget* parent, const std::vector<std::string>& lines, int selected);

    // The chosen row after IDOK; -1 when none.
    int Chosen() const { return chosen_; }
    bool CanClose() override;

private:
    QListWidget* list_;
    int chosen_ = -1;
};
