// The project description's window (see PDocFrame.h).
#include "script/win/PDocFrame.h"

#include <QMdiArea>
#include <QMdiSubWindow>

#include "platform/HelpPort.h"
#include "script/win/FileEdit.h"

namespace {

// Edits the project description as a working copy of a DescriptionStore, which is held by
// reference and so must outlive the window. The constructor loads the stored block if there is
// one, and CanClose writes a modified text back and marks the store changed. The caption follows
// the project file's name.
constexpr int kDescriptionHelpTopic = 7690;

}  // namespace

PDocFrame::PDocFrame(QWidget* client, DescriptionStore& store)
    : EditFrame(client, kDescriptionWindowId, true), store_(store)
{
    Edit()->MarkDescription();
    Edit()->SetDropHandler(nullptr);
    if (!store_.empty)
        Edit()->FromBlock(store_.block);
    UpdateCaption();
}

void PDocFrame::SetProjectFile(const std::string& projectFile)
{
    projectFile_ = projectFile;
    UpdateCaption();
}

void PDocFrame::UpdateCaption()
{
    std::string caption = "Projektbeschreibung";
    if (!projectFile_.empty()) {
        // Both separators count, so "C:\data/a.prj" shows as "[a.prj]".
        const size_t cut = projectFile_.find_last_of("/\\");
        caption += " [" + (cut == std::string::npos ? projectFile_ : projectFile_.substr(cut + 1)) + "]";
    }
    setWindowTitle(QString::fromStdString(caption));
}

void PDocFrame::StoreDescription()
{
    // An emptied editor resets the block too, so no earlier text stays behind the empty flag.
    if (Edit()->document()->isEmpty()) {
        store_.block = TextBlock{};
        store_.empty = true;
        return;
    }
    store_.block = Edit()->ToBlock();
    store_.empty = false;
}

bool PDocFrame::CanClose()
{
    if (Edit()->document()->isModified()) {
        StoreDescription();
        store_.changed = true;
        // With the flag cleared, a second call stores nothing until the next edit.
        Edit()->document()->setModified(false);
    }
    return true;
}

PDocFrame* FindDescriptionWindow(QWidget* client)
{
    auto* area = qobject_cast<QMdiArea*>(client);
    if (!area)
        return nullptr;
    for (QMdiSubWindow* w : area->subWindowList())
        if (auto* frame = dynamic_cast<PDocFrame*>(w))
            return frame;
    return nullptr;
}

void PDocFrame::KeywordHelp()
{
    ShowHelpTopic(this, kDescriptionHelpTopic);
}
