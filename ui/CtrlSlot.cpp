// Control slots of dialogs (see CtrlSlot.h).
#include "ui/CtrlSlot.h"

#include <QLayout>
#include <QWidget>

#include "platform/Controls.h"
#include "ui/DialogForm.h"

void AdoptCtrlSlot(QWidget* parent, int id, QWidget* ctrl)
{
    QWidget* old = parent ? FindCtrl(parent, id) : nullptr;
    if (!ctrl->parentWidget() && parent)
        ctrl->setParent(old && old->parentWidget() ? old->parentWidget() : parent);
    if (old && old != ctrl) {
        // The old control loses its id first, so lookups find the new one.
        SetCtrlId(old, 0);
        QWidget* holder = old->parentWidget();
        if (holder && holder->layout())
            delete holder->layout()->replaceWidget(old, ctrl);  // the old item is ours
        ctrl->setGeometry(old->geometry());
        ctrl->setEnabled(old->isEnabled());
        ctrl->setVisible(!old->isHidden());
        TakeFieldLabel(old, ctrl);
        delete old;
    }
    SetCtrlId(ctrl, id);
}
