// The window-layer commands of the client's menu: choosing the layer shown,
// moving, clearing and duplicating windows into layers, picking the windows
// of the current layer and renaming it, and the layer items' checks and
// names. The layers are the client's; this routes their commands through a
// table of its own beside the client's.
#pragma once

#include "app/ClientController.h"

class ClientLayerCommands : public ClientController {
public:
    using ClientController::ClientController;

    static const CommandTable<ClientLayerCommands> kTable;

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
};
