// String combo boxes (see StrComboBox.h).
#include "ui/StrComboBox.h"

#include <QLineEdit>

#include "base/TextFuncs.h"
#include "platform/Controls.h"
#include "ui/ControlFuncs.h"

StrComboBox::StrComboBox(QWidget* parent, int ctrlId, const char* const* strings) : QComboBox(parent)
{
    SetCtrlId(this, ctrlId);
    SetStrings(strings);
}

// The rows are copies of the strings, but strings_ keeps the caller's pointer. A null or empty
// array leaves the box without rows and without a selection.
void StrComboBox::SetStrings(const char* const* strings)
{
    strings_ = strings;
    clear();
    for (const char* const* s = strings; s && *s; ++s)
        addItem(QString::fromUtf8(*s));
    if (count() > 0)
        setCurrentIndex(0);
}

VComboBox::VComboBox(QWidget* parent, int ctrlId, const char* const* strings)
    : StrComboBox(parent, ctrlId, strings)
{
    setEditable(true);
}

VComboBox::VComboBox(QWidget* parent, int ctrlId, const char* const* strings, char* buffer, int size)
    : VComboBox(parent, ctrlId, strings)
{
    SetBuffer(buffer, size);
}

void VComboBox::SetBuffer(char* buffer, int size)
{
    buffer_ = buffer;
    size_ = size;
    // The edit counts characters, not bytes: size 10 allows 9 characters, which can take more than
    // 9 bytes in UTF-8. The bounded copy in TransferOut enforces the byte limit.
    if (size > 1)
        lineEdit()->setMaxLength(size - 1);
    if (buffer_)
        setEditText(QString::fromUtf8(buffer_));
}

// Nothing in this class calls this by itself; the caller does so while the buffer still exists.
// Without a buffer it does nothing.
void VComboBox::TransferOut()
{
    if (buffer_ && size_ > 0)
        StrCopyBounded(buffer_, FromQ(currentText()).c_str(), size_);
}

void VComboBox::ShowInputError(const char* text, const char* caption)
{
    ReportInputError(this, text, caption);
}
