// Text edits bound to a NewStr or a buffer (see TxtEdit.h).
#include "ui/TxtEdit.h"

#include <QKeyEvent>
#include <cstring>

#include "base/NewStr.h"
#include "platform/MessagePayload.h"
#include "platform/PWindow.h"
#include "platform/WinDefs.h"
#include "ui/NumberText.h"

// Keeps an edit control and a text in memory in step, with limit_ deciding how the untyped bound_
// is read: negative for a NewStr, otherwise a character buffer of that size. Refresh copies the
// text into the control and TransferOut copies it back, so typed text reaches the target only when
// TransferOut is called. The target is not owned and must outlive its use here.
TxtEdit::TxtEdit(QWidget* parent, int id, NewStr& text) : HEdit(parent, id, 0), bound_(&text), limit_(-1)
{
    Refresh();
}

TxtEdit::TxtEdit(QWidget* parent, int id, int textLimit)
    : HEdit(parent, id, textLimit < 0 ? 0 : textLimit), limit_(textLimit < 0 ? 0 : textLimit)
{
}

TxtEdit::TxtEdit(QWidget* parent, int id, char* buffer, int bufferSize)
    : HEdit(parent, id, bufferSize < 0 ? 0 : bufferSize), bound_(buffer), limit_(bufferSize < 0 ? 0 : bufferSize)
{
    Refresh();
}

void TxtEdit::Bind(char* buffer, int bufferSize)
{
    bound_ = buffer;
    limit_ = bufferSize < 0 ? 0 : bufferSize;
    SetTextLimit(limit_);
    Refresh();
}

void TxtEdit::Refresh()
{
    if (!bound_) {
        setModified(false);
        return;
    }
    if (limit_ < 0)
        SetText(static_cast<NewStr*>(bound_)->Text());
    else if (limit_ == 0)
        SetText("");
    else {
        // A buffer holds at most limit_ bytes; its terminator may be missing.
        const char* b = static_cast<const char*>(bound_);
        SetText(std::string(b, strnlen(b, static_cast<size_t>(limit_))).c_str());
    }
}

void TxtEdit::TransferOut()
{
    if (!bound_)
        return;
    std::string text = WindowText();
    if (limit_ < 0) {
        auto* s = static_cast<NewStr*>(bound_);
        size_t n = text.size() + 1;
        // n counts the terminator, while AllocEmpty is given the length without it.
        if (n >= s->Capacity()) {
            s->Free();
            s->AllocEmpty(static_cast<int64_t>(n) - 1);
        }
        std::memcpy(s->Text(), text.c_str(), n);
        return;
    }
    if (limit_ == 0)
        return;
    // One byte is reserved for the terminator: a limit of 10 stores at most 9 bytes of text.
    std::string cut = CutUtf8(text, static_cast<size_t>(limit_ - 1));
    std::memcpy(bound_, cut.c_str(), cut.size() + 1);
}

void TxtEdit::keyPressEvent(QKeyEvent* e)
{
    // The flag is cleared first so that afterwards it shows whether this very key changed the
    // text. A key that changed nothing, such as an arrow, gets the earlier mark back.
    bool wasModified = isModified();
    setModified(false);
    HEdit::keyPressEvent(e);
    if (isModified()) {
        SendPayloadTo(OwnerWindow(), WM_COMMAND, MakeCommandParam(Id(), EN_TEXTTYPED), AsSender(*this));
    } else if (wasModified) {
        setModified(true);
    }
}
