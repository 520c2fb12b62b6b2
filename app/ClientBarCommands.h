// The client's switches of the main window's tool bars and status bar, with
// their checks.
#pragma once

#include "app/ClientController.h"

class ClientBarCommands : public ClientController {
public:
    using ClientController::ClientController;

    static const CommandTable<ClientBarCommands> kTable;

private:
    // Command 7490 the tool bars, else the status bar.
    void CmStatusBar(int id, int code, QObject* sender);
    void CeStatusBar(CommandEnabler& ce);

    static const CommandRow<ClientBarCommands> kRows[];
};
