// The notices of the diagram dialogs to the window that opened them.
#include "plotwin/DiagNotices.h"

#include <QWidget>

#include "diagram/Diagram.h"
#include "diagram/DiagramOwner.h"

// Finds the first diagram window above a dialog and passes changes on to it. Without one,
// NoticeModified still marks the layout dirty, while NoticeChange does nothing.
DiagramOwner* OpeningWindow(const QWidget* dialog)
{
    for (const QWidget* w = dialog; w; w = w->parentWidget()) {
        if (auto* window = dynamic_cast<DiagramOwner*>(const_cast<QWidget*>(w)))
            return window;
    }
    return nullptr;
}

void NoticeModified(const QWidget* dialog, Diagram& d)
{
    d.MarkLayoutDirty();
    if (DiagramOwner* window = OpeningWindow(dialog))
        window->DiagramModified();
}

void NoticeChange(const QWidget* dialog, DiagChange change)
{
    // The window gets the address of this call's own copy, good only until the call returns.
    if (DiagramOwner* window = OpeningWindow(dialog))
        window->DiagramChanged(&change);
}
