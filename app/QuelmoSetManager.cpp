// The client's data-set manager (see Quelmo.h): made on first use and kept
// for the run, opened, closed, placed and told of changes by the client.
#include "app/Quelmo.h"

#include <QGuiApplication>
#include <QScreen>

#include "app/ClientCommands.h"
#include "app/ZuwsDialog.h"
#include "data/SetManagerRules.h"
#include "platform/Commands.h"
#include "platform/WinDefs.h"
#include "ui/QuelmoSubDialog.h"

namespace {

// Finds the dialog anew among the client's direct children at each call, so no pointer is kept
// here that could outlive it. Gives the first child of type T, or null when there is none.
template <class T>
T* ModelessOf(Quelmo& client)
{
    // The dialogs have no meta-objects of their own: look at the children's
    // real types.
    for (QObject* child : client.children())
        if (auto* dialog = dynamic_cast<T*>(child))
            return dialog;
    return nullptr;
}

// A dialog object may exist without a window, so both null and not created count as closed.
// Callers that must tell the two apart test the pointer themselves.
bool IsOpen(const HDialog* dialog)
{
    return dialog && dialog->IsCreated();
}

// Moves an open dialog to the packed position relative to the client,
// keeping an eighth of it and its caption on the screen.
void MoveTo(Quelmo& client, HDialog& dialog, uint32_t position)
{
    if (!HasPosition(position))
        return;
    const QPoint at = client.mapToGlobal(QPoint(PositionX(position), PositionY(position)));
    const QScreen* screen = dialog.screen() ? dialog.screen() : QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1280, 720);
    // KeepOnScreen works from the corner of the usable area, so its origin is taken off here and
    // added back for the move. With an area starting at 1920, a global x of 2000 is checked as 80.
    int x = at.x() - area.left(), y = at.y() - area.top();
    KeepOnScreen(x, y, dialog.frameGeometry().width(), 24, area.width(), area.height());
    dialog.move(area.left() + x, area.top() + y);
}

}  // namespace

void Quelmo::ToggleSetManager()
{
    ZuwsDialog* manager = ModelessOf<ZuwsDialog>(*this);
    if (IsOpen(manager)) {
        manager->CloseWindow(IDCANCEL);
        return;
    }
    // A closed manager that still exists is shown again; a second one would stay hidden behind it,
    // as ModelessOf gives the first.
    if (!manager)
        manager = new ZuwsDialog(*this, 2, kNoPosition);
    manager->ShowModeless();
}

void Quelmo::OpenSetManager(int32_t pageAndSet)
{
    ZuwsDialog* manager = ModelessOf<ZuwsDialog>(*this);
    if (!manager)
        manager = new ZuwsDialog(*this, pageAndSet, kNoPosition);
    if (!manager->IsCreated())
        manager->ShowModeless();
    // Runs for a manager already open too, which takes the page and set only here.
    manager->ShowPageAndSet(pageAndSet);
    manager->raise();
    manager->activateWindow();
}

// For which 0 the dialog is the set manager, otherwise the sub dialog. Type 0 gives it only if
// open, 1 even if closed, 2 shows or moves it, 3 closes, 4 destroys, 5 toggles and 6 clears the
// manager's start.
HDialog* Quelmo::ModelessDialogRequest(int which, int type, int32_t arg, uint32_t position)
{
    ZuwsDialog* manager = which == 0 ? ModelessOf<ZuwsDialog>(*this) : nullptr;
    HDialog* dialog = which == 0 ? static_cast<HDialog*>(manager) : ModelessOf<QuelmoSubDialog>(*this);
    const bool open = IsOpen(dialog);
    auto create = [&]() -> HDialog* {
        // Only the manager can be made or shown here; a closed sub dialog is handed back as it is,
        // possibly null.
        if (which != 0)
            return dialog;
        // An existing manager takes only the new position; arg counts just for a new one.
        if (manager)
            manager->SetPosition(position);
        else
            manager = new ZuwsDialog(*this, arg, position);
        manager->ShowModeless();
        return manager;
    };
    switch (type) {
    case 0:
        return open ? dialog : nullptr;
    case 1:
        return dialog;
    case 2:
        if (!open)
            return create();
        MoveTo(*this, *dialog, position);
        dialog->raise();
        dialog->activateWindow();
        return dialog;
    case 3:
        if (open)
            dialog->CloseWindow(IDCANCEL);
        return dialog;
    case 4:
        if (open)
            dialog->Destroy(IDCANCEL);
        return dialog;
    case 5:
        if (!open)
            return create();
        dialog->CloseWindow(IDCANCEL);
        return dialog;
    case 6:
        if (manager)
            manager->ClearStart();
        return manager;
    default:
        return nullptr;
    }
}

void Quelmo::ManagerSetNotice(int32_t set)
{
    if (ZuwsDialog* manager = ModelessOf<ZuwsDialog>(*this); IsOpen(manager))
        manager->SetChanged(set);
}

void Quelmo::CmSetDialogs(int id, int, QObject*)
{
    if (id == CM_NEWPLOT)
        (void)RunPlotSelection();
    else
        ToggleSetManager();
}

void Quelmo::CeSetManager(CommandEnabler& ce)
{
    ce.SetCheck(IsOpen(ModelessOf<ZuwsDialog>(*this)));
}
