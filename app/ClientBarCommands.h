// The client's switches of the main window's tool bars and status bar, with
// their checks.
#pragma once

#include "app/ClientController.h"
#include "app/ClientFeaturePorts.h"

class ClientBarCommands : public ClientController {
public:
    using Port = ClientBars;
    ClientBarCommands(Quelmo& client, ClientBars& bars) : ClientController(client), bars_(bars) {}

    static const CommandTable<ClientBarCommands> kTable;

private:
    // Command 7490 the tool bars, else the status bar.
    void CmStatusBar(int id, int code, QObject* sender);
    void CeStatusBar(CommandEnabler& ce);

    ClientBars& bars_;

    static const CommandRow<ClientBarCommands> kRows[];
};
