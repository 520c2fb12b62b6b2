// The client's section dialog and data-set manager (see ClientSetDialogs.h).
#include "app/ClientSetDialogs.h"

#include <QGuiApplication>
#include <QScreen>

#include "app/ClientCommands.h"
#include "app/Quelmo.h"
#include "app/ZuwsDialog.h"
#include "data/SetManagerRules.h"
#include "platform/Commands.h"
#include "platform/WinDefs.h"
#include "ui/QuelmoSubDialog.h"

namespace {

// Only direct children are searched and the first match wins, so a dialog must be made with the
// client as parent to be found. A dialog whose window is closed is still found while its object
// exists, so callers test IsCreated separately.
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

bool IsOpen(const HDialog* dialog)
{
    return dialog && dialog->IsCreated();
}

// Moves an open dialog to the packed position relative to the client,
// keeping an eighth of it and its caption on the screen.
void MoveTo(Quelmo& client, HDialog& dialog, uint32_t position)
{
    // The marker for no position leaves the dialog where it is.
    if (!HasPosition(position))
        return;
    const QPoint at = client.mapToGlobal(QPoint(PositionX(position), PositionY(position)));
    // A dialog without a screen falls back to the primary one, and without that to a fixed area,
    // so the arithmetic below has a size to work with.
    const QScreen* screen = dialog.screen() ? dialog.screen() : QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1280, 720);
    // KeepOnScreen gets only the size of the area, so the point is first made relative to its
    // corner and shifted back afterwards. On a screen whose area starts at x 1920, a point at 2000
    // is checked as 80 and, if left alone, moved to 2000 again.
    int x = at.x() - area.left(), y = at.y() - area.top();
    KeepOnScreen(x, y, dialog.frameGeometry().width(), 24, area.width(), area.height());
    dialog.move(area.left() + x, area.top() + y);
}

QuelmoSubDialog* SectionDialogOf(Quelmo& client)
{
    return ModelessOf<QuelmoSubDialog>(client);
}

using SetDialogCmds = ClientSetDialogs;

}  // namespace

// The plot command shares its handler with the set manager and has no enabler, as it has no check
// mark to show.
const CommandRow<ClientSetDialogs> ClientSetDialogs::kRows[] = {
    Command<SetDialogCmds>(CM_SECTION, &SetDialogCmds::CmSection, &SetDialogCmds::CeSection),
    Command<SetDialogCmds>(CM_SETMANAGER, &SetDialogCmds::CmSetDialogs, &SetDialogCmds::CeSetManager),
    Command<SetDialogCmds>(CM_NEWPLOT, &SetDialogCmds::CmSetDialogs),
};

const CommandTable<ClientSetDialogs> ClientSetDialogs::kTable{ClientSetDialogs::kRows};

void ClientSetDialogs::ShowSectionDialog(int32_t set, int array, int mode, const char* caption, double lower, double upper)
{
    QuelmoSubDialog* dialog = SectionDialogOf(client_);
    if (!dialog)
        dialog = new QuelmoSubDialog(&client_, sets_);
    SectionRequest r;
    r.set = set;
    r.array = array;
    r.mode = mode;
    r.caption = caption ? caption : "";
    r.lower = lower;
    r.upper = upper;
    // The request is handed over before the window is shown, so a new dialog and an open one take
    // it the same way.
    dialog->Configure(r);
    if (!dialog->IsCreated()) {
        dialog->ShowModeless();
        return;
    }
    dialog->raise();
    dialog->activateWindow();
}

void ClientSetDialogs::SectionDialogForSelection(const PlotSelection& selection, int kind, const char* caption,
                                       const double limits[4])
{
    QuelmoSubDialog* dialog = SectionDialogOf(client_);
    if (!dialog)
        dialog = new QuelmoSubDialog(&client_, sets_);
    SectionRequest r;
    // Kind 3 gives mode -2, kind 2 gives -1, and any other kind gives mode 1.
    r.mode = kind == 3 ? -2 : kind == 2 ? -1 : 1;
    r.caption = caption ? caption : "";
    r.lower = limits[0];
    r.upper = limits[1];
    r.lower2 = limits[2];
    r.upper2 = limits[3];
    dialog->Configure(r);
    if (!dialog->IsCreated())
        dialog->ShowModeless();
    // Showing may fail to create the window, so this is tested again; the selection and the reload
    // are meant only for a window that exists.
    if (!dialog->IsCreated())
        return;
    // The selection must be in place before Reload, which then works with it.
    dialog->SetSelection(selection);
    dialog->Reload();
    dialog->raise();
}

void ClientSetDialogs::ToggleSectionDialog()
{
    if (QuelmoSubDialog* dialog = SectionDialogOf(client_); dialog && dialog->IsCreated()) {
        dialog->Destroy(IDCANCEL);
        return;
    }
    ShowSectionDialog(sets_.ActiveSet(), 0, 1, "Ausschnitte von Datensätzen definieren", 0, 0);
}

intptr_t ClientSetDialogs::ShowSectionDialogFromRequest(const SectionDialogRecord& record, bool useLimits)
{
    // The sign of the set number carries the mode. A negative number is the complement of the set:
    // -4 means set 3 in mode 1, while 3 means set 3 in mode 0. The complement, unlike a minus
    // sign, also works for set 0, sent as -1.
    const bool single = record.set < 0;
    ShowSectionDialog(single ? ~record.set : record.set, record.array, single ? 1 : 0, record.caption.c_str(),
                      useLimits ? record.lower : 0, useLimits ? record.upper : 0);
    return 1000;
}

void ClientSetDialogs::RefreshSetDialogs(uint32_t flags)
{
    // Type 0 yields the manager only while it is open and never makes one. The cast holds because
    // which 0 looks up nothing but a ZuwsDialog.
    if (HDialog* manager = ModelessDialogRequest(0, 0, 0))
        static_cast<ZuwsDialog*>(manager)->DataChanged(flags);
    // The manager has already been given all the flags; this test holds back only the section
    // dialog.
    if (!(flags & 0x10))
        return;
    if (QuelmoSubDialog* dialog = SectionDialogOf(client_); dialog && dialog->IsCreated())
        dialog->Refresh((flags & kSetsRenumbered) != 0);
}

void ClientSetDialogs::CmSection(int, int, QObject*)
{
    ToggleSectionDialog();
}

void ClientSetDialogs::CeSection(CommandEnabler& ce)
{
    const QuelmoSubDialog* dialog = SectionDialogOf(client_);
    ce.SetCheck(dialog && dialog->IsCreated());
}


void ClientSetDialogs::ToggleSetManager()
{
    ZuwsDialog* manager = ModelessOf<ZuwsDialog>(client_);
    if (IsOpen(manager)) {
        manager->CloseWindow(IDCANCEL);
        return;
    }
    // A closed manager that still exists is shown again as it is; the start value 2 and the empty
    // position count only for a new one.
    if (!manager)
        manager = new ZuwsDialog(client_, 2, kNoPosition);
    manager->ShowModeless();
}

void ClientSetDialogs::OpenSetManager(int32_t pageAndSet)
{
    ZuwsDialog* manager = ModelessOf<ZuwsDialog>(client_);
    if (!manager)
        manager = new ZuwsDialog(client_, pageAndSet, kNoPosition);
    if (!manager->IsCreated())
        manager->ShowModeless();
    // This runs for a new manager too, although it got the value when made, because an existing
    // one has not seen it. For example, 26 is page 2 (26 & 7) and set 3 (26 >> 3).
    manager->ShowPageAndSet(pageAndSet);
    manager->raise();
    manager->activateWindow();
}

HDialog* ClientSetDialogs::ModelessDialogRequest(int which, int type, int32_t arg, uint32_t position)
{
    // For the section dialog manager stays null, so type 6 answers null there.
    ZuwsDialog* manager = which == 0 ? ModelessOf<ZuwsDialog>(client_) : nullptr;
    HDialog* dialog = which == 0 ? static_cast<HDialog*>(manager) : ModelessOf<QuelmoSubDialog>(client_);
    const bool open = IsOpen(dialog);
    // Used only when the dialog is not open. For the section dialog it returns what was found,
    // perhaps null, and makes nothing. An existing manager takes the position but ignores arg. The
    // position must be set before the window is shown.
    auto create = [&]() -> HDialog* {
        if (which != 0)
            return dialog;
        if (manager)
            manager->SetPosition(position);
        else
            manager = new ZuwsDialog(client_, arg, position);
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
        // Only an open dialog gets here, so the pointer is not null; one being opened received its
        // position in create instead.
        MoveTo(client_, *dialog, position);
        dialog->raise();
        dialog->activateWindow();
        return dialog;
    case 3:
        // Types 3 and 4 do nothing to a dialog that is not open, yet still return its object, so
        // the answer does not tell whether something was closed.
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

void ClientSetDialogs::ManagerSetNotice(int32_t set)
{
    // With the manager closed the notice is dropped, not stored.
    if (ZuwsDialog* manager = ModelessOf<ZuwsDialog>(client_); IsOpen(manager))
        manager->SetChanged(set);
}

void ClientSetDialogs::CmSetDialogs(int id, int, QObject*)
{
    // Any id other than CM_NEWPLOT toggles the manager, so a further command routed here needs its
    // own branch. The result of the plot selection is ignored on purpose.
    if (id == CM_NEWPLOT)
        (void)client_.RunPlotSelection();
    else
        ToggleSetManager();
}

void ClientSetDialogs::CeSetManager(CommandEnabler& ce)
{
    // The check mark follows the open window, not the object, which can outlive it.
    ce.SetCheck(IsOpen(ModelessOf<ZuwsDialog>(client_)));
}
