// The client's recent items (see ClientRecentItems.h).
#include "app/ClientRecentItems.h"

#include <string>

#include "app/ClientCommands.h"
#include "app/Quelmo.h"
#include "platform/Commands.h"
#include "shell/ChildCommands.h"
#include "shell/RecentMenu.h"

namespace {

using RecentCmds = ClientRecentItems;

}  // namespace

// The three id ranges share one handler, which tells the kinds apart again by the id it is given.
const CommandRow<ClientRecentItems> ClientRecentItems::kRows[] = {
    Commands<RecentCmds>(CM_RECENTFILE_FIRST, CM_RECENTFILE_LAST, &RecentCmds::CmRecent),
    Commands<RecentCmds>(CM_RECENTDIR_FIRST, CM_RECENTDIR_LAST, &RecentCmds::CmRecent),
    Commands<RecentCmds>(CM_RECENTCLIENT_FIRST, CM_RECENTCLIENT_LAST, &RecentCmds::CmRecent),
};

const CommandTable<ClientRecentItems> ClientRecentItems::kTable{ClientRecentItems::kRows};

intptr_t ClientRecentItems::OpenRecentItem(int index)
{
    // The mask keeps the id between 15900 and 16155: index 3 gives 15903, and index 259 gives
    // 15903 too. Ids in that span that belong to none of the three kinds are refused below with 0.
    const int id = 15900 + (index & 0xFF);
    if (!IsRecentFileCmd(id) && !IsRecentDirCmd(id) && !IsRecentProjectCmd(id))
        return 0;
    CmRecent(id, 0, nullptr);
    return 1;
}

void ClientRecentItems::CmRecent(int id, int, QObject*)
{
    // An empty name ends the command quietly, though OpenRecentItem still answers 1, because it
    // judges only the id.
    const std::string name = client_.RecentCommand(id);
    if (name.empty())
        return;
    if (IsRecentProjectCmd(id)) {
        OpenProject(client_, name, false);
        return;
    }
    // A file is loaded; a folder is where the import dialog starts.
    DataLoader& loader = client_.Loader();
    // The folder must be set before the load call, which gets a null name here instead of the
    // file's name.
    if (IsRecentDirCmd(id)) {
        loader.ImportFile().SetInitialDirectory(name.c_str());
        loader.LoadDataFileByName(12, nullptr, -1);
    } else {
        loader.LoadDataFileByName(12, name.c_str(), -1);
    }
}

void ClientRecentItems::RefreshRecentMenus(QMenu* menu, PWindow* target)
{
    RecentMenuSet& recent = TheRecentMenus();
    recent.FileMenu(RL_DATA).Refresh(menu, target);
    recent.DirMenu(RL_DATA).Refresh(menu, target);
    recent.FileMenu(RL_PROJECTS).Refresh(menu, target);
}
