// The client's section dialog (see Quelmo.h): opened, toggled and refreshed
// by the client, at most one at a time.
#include "app/Quelmo.h"

#include "app/ClientCommands.h"
#include "platform/Commands.h"
#include "platform/WinDefs.h"
#include "app/ZuwsDialog.h"
#include "ui/QuelmoSubDialog.h"

namespace {

// Keeps one section dialog as a child of the client and finds it again by searching the children,
// so no pointer to it is stored. The dialog object can exist without its window, which is why
// IsCreated is asked throughout. Showing it always means filling a SectionRequest, passing it to
// Configure and only then creating the window or raising the one that exists.
QuelmoSubDialog* SectionDialogOf(Quelmo& client)
{
    // The dialog has no meta-object of its own, so findChild would take any
    // dialog child for it: look at the children's real types.
    for (QObject* child : client.children())
        if (auto* dialog = dynamic_cast<QuelmoSubDialog*>(child))
            return dialog;
    return nullptr;
}

}  // namespace

void Quelmo::ShowSectionDialog(int32_t set, int array, int mode, const char* caption, double lower, double upper)
{
    QuelmoSubDialog* dialog = SectionDialogOf(*this);
    if (!dialog)
        dialog = new QuelmoSubDialog(this, sets_);
    SectionRequest r;
    r.set = set;
    r.array = array;
    r.mode = mode;
    r.caption = caption ? caption : "";
    r.lower = lower;
    r.upper = upper;
    dialog->Configure(r);
    if (!dialog->IsCreated()) {
        dialog->ShowModeless();
        return;
    }
    dialog->raise();
    dialog->activateWindow();
}

// The variant for several sets at once, with two pairs of limits: limits must hold four values,
// lower and upper of the first pair, then of the second.
void Quelmo::SectionDialogForSelection(const PlotSelection& selection, int kind, const char* caption,
                                       const double limits[4])
{
    QuelmoSubDialog* dialog = SectionDialogOf(*this);
    if (!dialog)
        dialog = new QuelmoSubDialog(this, sets_);
    SectionRequest r;
    // Kind 3 becomes mode -2, kind 2 becomes -1 and any other kind 1.
    r.mode = kind == 3 ? -2 : kind == 2 ? -1 : 1;
    r.caption = caption ? caption : "";
    r.lower = limits[0];
    r.upper = limits[1];
    r.lower2 = limits[2];
    r.upper2 = limits[3];
    dialog->Configure(r);
    if (!dialog->IsCreated())
        dialog->ShowModeless();
    // Creation can fail; the selection is passed on only to a dialog that has its window.
    if (!dialog->IsCreated())
        return;
    dialog->SetSelection(selection);
    dialog->Reload();
    dialog->raise();
}

void Quelmo::ToggleSectionDialog()
{
    // An object without a window counts as closed, so toggling then opens it for the active set.
    if (QuelmoSubDialog* dialog = SectionDialogOf(*this); dialog && dialog->IsCreated()) {
        dialog->Destroy(IDCANCEL);
        return;
    }
    ShowSectionDialog(sets_.ActiveSet(), 0, 1, "Ausschnitte von Datensätzen definieren", 0, 0);
}

intptr_t Quelmo::ShowSectionDialogFromRequest(const SectionDialogRecord& record, bool useLimits)
{
    // A negative number is the complement of a set index and asks for mode 1: -1 stands for set 0,
    // -3 for set 2. Others are used as they are, with mode 0.
    const bool single = record.set < 0;
    ShowSectionDialog(single ? ~record.set : record.set, record.array, single ? 1 : 0, record.caption.c_str(),
                      useLimits ? record.lower : 0, useLimits ? record.upper : 0);
    return 1000;
}

void Quelmo::RefreshSetDialogs(uint32_t flags)
{
    // The set manager hears of every change, the section dialog only of those with bit 0x10. The
    // cast is unchecked and relies on this request answering with a ZuwsDialog or null.
    if (HDialog* manager = ModelessDialogRequest(0, 0, 0))
        static_cast<ZuwsDialog*>(manager)->DataChanged(flags);
    if (!(flags & 0x10))
        return;
    if (QuelmoSubDialog* dialog = SectionDialogOf(*this); dialog && dialog->IsCreated())
        dialog->Refresh();
}

void Quelmo::CmSection(int, int, QObject*)
{
    ToggleSectionDialog();
}

// The menu item is checked only while the dialog's window exists.
void Quelmo::CeSection(CommandEnabler& ce)
{
    const QuelmoSubDialog* dialog = SectionDialogOf(*this);
    ce.SetCheck(dialog && dialog->IsCreated());
}
