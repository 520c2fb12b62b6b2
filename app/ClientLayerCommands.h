// The window-layer commands of the client's menu: choosing the layer shown,
// moving, clearing and duplicating windows into layers, picking the windows
// of the current layer and renaming it, and the layer items' checks and
// names. The layers are the client's; this routes their commands through a
// table of its own beside the client's.
#pragma once

#include <exception>
#include <vector>

#include "shell/CommandTable.h"

class Quelmo;
class QObject;

class ClientLayerCommands {
public:
    explicit ClientLayerCommands(Quelmo& client) : client_(client) {}

    static const CommandTable<ClientLayerCommands> kTable;

    // The client's layer command id through the table; false when the
    // table has no row for it.
    static bool Handle(Quelmo& client, int id, int code, QObject* sender);
    static bool Enable(Quelmo& client, CommandEnabler& ce);

    // A handler that threw: the program's box over the client.
    void ReportCommandFailure(int id, std::exception_ptr error);

private:
    void CmSelectLayer(int id, int code, QObject* sender);
    void CmMoveToLayer(int id, int code, QObject* sender);
    void CmClearLayer(int id, int code, QObject* sender);
    void CmDuplicateToLayer(int id, int code, QObject* sender);
    void CmDuplicateOrReduce(int id, int code, QObject* sender);
    void CmPickLayerWindows(int id, int code, QObject* sender);
    void CmRenameLayer(int id, int code, QObject* sender);
    // The check of the layer shown and the layer names in the items' texts.
    void CeLayerItem(CommandEnabler& ce);
    void CeInLayer(CommandEnabler& ce);

    static const CommandRow<ClientLayerCommands> kRows[];

    Quelmo& client_;
};
