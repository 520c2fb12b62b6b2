// The client's recent items: the recent data files, their directories and
// the recent projects as menu items, and what their commands open.
#pragma once

#include <cstdint>

#include "app/ClientController.h"

class PWindow;
class QMenu;

class ClientRecentItems : public ClientController {
public:
    using ClientController::ClientController;

    static const CommandTable<ClientRecentItems> kTable;

    // The recent data files, their directories and the recent projects as
    // items of a menu of the main window about to open; they send their
    // commands to target.
    static void RefreshRecentMenus(QMenu* menu, PWindow* target);
    // A recent item by its index from 15900 (the low 8 bits count): data
    // files, their directories and projects; 1 when it was one, else 0.
    intptr_t OpenRecentItem(int index);

private:
    // A data file is loaded, a directory is where the import dialog starts,
    // a project is opened.
    void CmRecent(int id, int code, QObject* sender);

    static const CommandRow<ClientRecentItems> kRows[];
};
