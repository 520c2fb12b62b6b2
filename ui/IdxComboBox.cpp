// Keyed combo boxes (see IdxComboBox.h).
#include "ui/IdxComboBox.h"

#include "platform/Controls.h"

// A combo box with a control id, optionally with a key to select and a capacity handed to IdxSel.
IdxComboBox::IdxComboBox(QWidget* parent, int ctrlId) : QComboBox(parent)
{
    SetCtrlId(this, ctrlId);
}

IdxComboBox::IdxComboBox(QWidget* parent, int ctrlId, int keyToSelect, int capacity)
    : QComboBox(parent), IdxSel(keyToSelect, capacity)
{
    SetCtrlId(this, ctrlId);
}

// Qt appends when row is past the end.
void IdxComboBox::InsertRow(const std::string& text, int row) { insertItem(row, ToQ(text)); }
