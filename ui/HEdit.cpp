// The edit base (see HEdit.h).
#include "ui/HEdit.h"

#include "platform/Controls.h"
#include "platform/PWindow.h"
#include "ui/ControlFuncs.h"
#include "ui/CtrlSlot.h"
#include "ui/NumEditModel.h"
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

namespace {
int g_reporting = 0;
} // namespace

bool HEdit::ReportingError() { return g_reporting > 0; }

void HEdit::ReportError(int kind, const char* text)
{
    std::string message = ComposeInputError(WindowText(), kind, text ? text : "");
    // Another edit that loses the focus to this one meanwhile must not start
    // a box of its own, or two bad fields would send the focus to and fro.
    ++g_reporting;
    ReportInputError(this, message.c_str());
    if (QWidget* w = window())
        w->activateWindow();
    --g_reporting;
}

int HEdit::CheckIntegerInput(std::string* error, bool minusAllowed) const
{
    std::string text = WindowText();
    const char* message = nullptr;
    int result = 1;
    double x = 0;
    if (text.size() > 39) {
        message = kInputTooLong;
    } else if (int cls = CheckIntegerText(text.c_str(), minusAllowed); cls >= 0) {
        result = cls;
    } else if (CheckNumberText(text.c_str(), true) == 1) {
        message = kIntegerOnly;
    } else {
        message = EvalFormula(text.c_str(), x);
    }
    if (!message)
        return result;
    if (error)
        *error = message;
    return -1;
}

bool IsEditModified(const QLineEdit* edit) { return edit && edit->isModified(); }
