// Check boxes driven by 16-bit flags (see Check16.h).
#include "ui/Check16.h"

#include "platform/Controls.h"
#include "ui/CtrlSlot.h"

// Lets 16-bit flags drive check boxes: any value but 0 checks the box, and V16Check stores back 1
// or 0, so a flag of 5 returns as 1. The static and free functions also accept a null box.
Check16::Check16(QWidget* parent, int id, const char* text) : QCheckBox(nullptr)
{
    AdoptCtrlSlot(parent, id, this);
    if (text)
        setText(ToQ(text));
}

void Check16::SetCheck(QAbstractButton* box, int16_t flag)
{
    if (box)
        box->setChecked(flag != 0);
}

V16Check::V16Check(QWidget* parent, int id, int16_t* flag) : Check16(parent, id), flag_(flag)
{
    if (flag_)
        SetCheck(*flag_);
}

void V16Check::Bind(int16_t* flag)
{
    flag_ = flag;
    SetCheck(*flag_);
}

void V16Check::TransferOut()
{
    if (flag_)
        *flag_ = static_cast<int16_t>(GetCheck());
}

void CheckBoxUncheck(QAbstractButton* box)
{
    if (box)
        box->setChecked(false);
}

bool CheckBoxChecked(const QAbstractButton* box)
{
    // isChecked is also true for a partly checked box, so the state is compared.
    if (auto* c = qobject_cast<const QCheckBox*>(box))
        return c->checkState() == Qt::Checked;
    return box && box->isChecked();
}
