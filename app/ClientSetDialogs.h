// The client's modeless set dialogs, at most one of each, children of the
// client: the section dialog (opened, toggled and refreshed by the client)
// and the data-set manager (made on first use and kept for the run, opened,
// closed, placed and told of changes by the client).
#pragma once

#include <cstdint>

#include "app/ClientController.h"

class HDialog;
class PlotSelection;
struct SectionDialogRecord;

class ClientSetDialogs : public ClientController {
public:
    using ClientController::ClientController;

    static const CommandTable<ClientSetDialogs> kTable;

    // ---- the section dialog
    // Opens the section dialog (made on first use) for the set and array in
    // the mode (1, 0 one set; -1, -2 batch) with the caption and proposed
    // limits (none when equal); an open one takes them and comes up.
    void ShowSectionDialog(int32_t set, int array, int mode, const char* caption, double lower, double upper);
    // From a diagram window: the sets marked (bit 0x01) in a copy of the
    // selection in batch, kind 3 in two passes (X by limits 0 and 1, then Y
    // by limits 2 and 3), kind 2 in one, else for the first marked set.
    void SectionDialogForSelection(const PlotSelection& selection, int kind, const char* caption,
                                   const double limits[4]);
    // Command 7186: closes the open section dialog, else opens it for the
    // active set.
    void ToggleSectionDialog();
    // Requests 10 (without) and 11 (with the limits); answers 1000.
    intptr_t ShowSectionDialogFromRequest(const SectionDialogRecord& record, bool useLimits);
    // After data changes: the open set manager follows, and with flag 0x10
    // the open section dialog (kSetsRenumbered: sets moved, came or went).
    void RefreshSetDialogs(uint32_t flags);
    // ---- the data-set manager
    // Command 7192: closes the open manager, else opens it (made on first
    // use at page 2 and set 0).
    void ToggleSetManager();
    // Opens (or brings up) the manager at page pageAndSet & 7 and set
    // pageAndSet >> 3.
    void OpenSetManager(int32_t pageAndSet);
    // The modeless dialogs by request: which 0 the manager, 1 the section
    // dialog; type 0 the open dialog (else null), 1 the object, 2 open it
    // (an open one comes up and moves to the position), 3 close it, 4
    // destroy its window (close code 2), 5 toggle, 6 (manager) forget its
    // start. Creating makes a manager of start value arg (an existing one
    // takes the position); the section dialog is never created here.
    // position: x << 16 | y relative to the client, 0x80008000 none.
    HDialog* ModelessDialogRequest(int which, int type, int32_t arg, uint32_t position = 0x80008000u);
    // A set's layout changed (-1: any): the open manager's preview follows.
    void ManagerSetNotice(int32_t set);

private:
    void CmSection(int id, int code, QObject* sender);
    void CeSection(CommandEnabler& ce);
    // Commands 7192 (the set manager) and 7496 (the plot selection).
    void CmSetDialogs(int id, int code, QObject* sender);
    void CeSetManager(CommandEnabler& ce);

    static const CommandRow<ClientSetDialogs> kRows[];
};
