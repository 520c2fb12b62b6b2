// The associated button and the file-name combo box (see FileComboBox.h).
#include "ui/FileComboBox.h"

#include <vector>

#include "platform/Controls.h"
#include "platform/MessagePayload.h"
#include "platform/WinDefs.h"
#include "settings/ProfileSection.h"

namespace {

// History names are read whole: a name cut to a buffer would be another file.
constexpr int kNameBuffer = 4097;

} // namespace

AssociatedButton::AssociatedButton(int id, QWidget* companion)
    : QPushButton(QStringLiteral("..."), companion ? companion->parentWidget() : nullptr), companion_(companion)
{
    SetCtrlId(this, id);
    // The companion is held as a plain pointer and must exist as long as the button can be
    // clicked.
    connect(this, &QPushButton::clicked, this, [this] {
        if (companion_)
            PostCommand(companion_, CM_ASSOCIATED);
    });
}

bool AssociatedButton::EnableWindow(bool enable)
{
    // isEnabled() is also false when a parent is disabled, so the result can be true though the
    // button itself was never disabled.
    const bool was = !isEnabled();
    setEnabled(enable);
    return was;
}

FileComboBox::FileComboBox(QWidget* parent, int id, int browseCode, std::unique_ptr<ProfileSection> history)
    : QComboBox(parent), PWindow(this), history_(std::move(history)), browseCode_(browseCode)
{
    SetCtrlId(this, id);
    setEditable(true);
    // Enter in the edit field adds no entry of its own; names enter through LoadHistory and
    // AddToHistory.
    setInsertPolicy(QComboBox::NoInsert);
    if (browseCode_ != 0)
        button_ = new AssociatedButton(id + 1, this);
    if (history_)
        LoadHistory();
}

FileComboBox::~FileComboBox() = default;

void FileComboBox::LoadHistory()
{
    clear();
    // The box is cleared before this test, so without a section or list format it ends up empty.
    if (!history_ || !history_->ListFormat())
        return;
    std::vector<char> buffer(kNameBuffer);
    // An index that cannot be read is skipped and does not end the loop, so later names move up
    // over the gap.
    for (int i = 0; i < kHistoryLimit; ++i)
        if (history_->ReadStringIndexed(history_->ListFormat(), i, buffer.data(), kNameBuffer, ""))
            addItem(ToQ(buffer.data()));
    setCurrentIndex(count() > 0 ? 0 : -1);
}

void FileComboBox::SaveHistory()
{
    if (!history_ || !history_->ListFormat())
        return;
    // The box may hold more than kHistoryLimit names, as AddToHistory does not trim it; only the
    // first ten are written.
    for (int i = 0; i < kHistoryLimit && i < count(); ++i) {
        const std::string name = FromQ(itemText(i));
        if (name.empty())
            break;
        history_->WriteStringIndexed(history_->ListFormat(), i, name.c_str());
    }
}

void FileComboBox::RemoveEqual(const QString& name)
{
    // The scan stops at the first empty entry, as the history ends there.
    int i = 0;
    // After a removal the next entry moves to index i, so i stays. Removing "a" from A, a, B takes
    // out index 0 twice and then steps over B.
    while (i < count() && !itemText(i).isEmpty()) {
        if (itemText(i).compare(name, Qt::CaseInsensitive) == 0)
            removeItem(i);
        else
            ++i;
    }
}

void FileComboBox::AddToHistory(const std::string& fileName)
{
    const QString name = ToQ(fileName);
    // Removing first moves a known name to the top in its new spelling: adding "A" to b, a gives
    // A, b.
    RemoveEqual(name);
    insertItem(0, name);
    setCurrentIndex(0);
}

void FileComboBox::RemoveFromHistory(const std::string& fileName)
{
    RemoveEqual(ToQ(fileName));
}

bool FileComboBox::EnableWindow(bool enable)
{
    if (button_)
        button_->EnableWindow(enable);
    const bool was = !isEnabled();
    setEnabled(enable);
    return was;
}

void FileComboBox::HandleCommand(int id, int code, QObject* sender)
{
    // The button's click arrives here and goes on to the parent under the box's own id with
    // browseCode_, so the parent deals with the box and need not know the button. Without a parent
    // the click is dropped.
    if (id == CM_ASSOCIATED && browseCode_ != 0) {
        if (QWidget* p = parentWidget())
            SendPayloadTo(p, WM_COMMAND, MakeCommandParam(CtrlId(this), browseCode_), AsSender(*this));
        return;
    }
    PWindow::HandleCommand(id, code, sender);
}
