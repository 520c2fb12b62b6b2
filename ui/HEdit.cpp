// The edit base (see HEdit.h).
#include "ui/HEdit.h"

#include "platform/Controls.h"
#include "platform/PWindow.h"
#include "ui/ControlFuncs.h"
#include "ui/CtrlSlot.h"
#include "ui/NumberText.h"

HEdit::HEdit(QWidget* parent, int id, int textLimit) : QLineEdit(nullptr), textLimit_(0)
{
    AdoptCtrlSlot(parent, id, this);
    SetTextLimit(textLimit);
}

int HEdit::Id() const { return CtrlId(this); }

void HEdit::SetTextLimit(int limit)
{
    textLimit_ = limit < 0 ? 0 : limit;
    // Qt's own default is its largest length.
    setMaxLength(textLimit_ > 0 ? textLimit_ - 1 : 32767);
}

void HEdit::SetText(const char* text)
{
    setText(text ? ToQ(text) : QString());
    setModified(false);
}

QWidget* HEdit::OwnerWindow() const
{
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (AsPWindow(w))
            return w;
    return nullptr;
}

std::string HEdit::WindowText() const { return FromQ(text()); }

void HEdit::ReportError(int kind, const char* text)
{
    std::string message = ComposeInputError(WindowText(), kind, text ? text : "");
    ReportInputError(this, message.c_str());
}

bool IsEditModified(const QLineEdit* edit) { return edit && edit->isModified(); }
