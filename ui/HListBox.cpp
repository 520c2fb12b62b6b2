// The program's list box (see HListBox.h).
#include "ui/HListBox.h"

#include "platform/Controls.h"
#include "ui/ControlFuncs.h"

// Selection by row and a lookup of the top visible row, both tolerant of an empty list.
HListBox::HListBox(QWidget* parent, int ctrlId) : QListWidget(parent)
{
    SetCtrlId(this, ctrlId);
}

void HListBox::SetSel(int row)
{
    if (row < 0 || row >= count())
        return;
    if (IsMultiSelectList(this))
        item(row)->setSelected(true);
    else
        setCurrentRow(row);
}

int HListBox::TopRow() const
{
    if (count() == 0)
        return -1;
    QModelIndex idx = indexAt(QPoint(1, 1));
    // Rows exist but none lies at the probed pixel: row 0 is assumed.
    return idx.isValid() ? idx.row() : 0;
}
