// The client's tool-bar and status-bar switches (see ClientBarCommands.h).
#include "app/ClientBarCommands.h"

#include "app/ClientCommands.h"
#include "platform/Commands.h"

namespace {

using BarCmds = ClientBarCommands;

}  // namespace

const CommandRow<ClientBarCommands> ClientBarCommands::kRows[] = {
    Command<BarCmds>(CM_TOOLBAR, &BarCmds::CmStatusBar, &BarCmds::CeStatusBar),
    Command<BarCmds>(CM_STATUSBAR, &BarCmds::CmStatusBar, &BarCmds::CeStatusBar),
};

// Defined after kRows, since statics of one source file are initialised in order of definition.
const CommandTable<ClientBarCommands> ClientBarCommands::kTable{ClientBarCommands::kRows};

// An id other than CM_TOOLBAR falls to the status bar, so a further row sharing these methods
// needs its own branch here and in CeStatusBar.
void ClientBarCommands::CmStatusBar(int id, int, QObject*)
{
    if (id == CM_TOOLBAR)
        bars_.ToggleToolBar();
    else
        bars_.ToggleStatusBar();
}

void ClientBarCommands::CeStatusBar(CommandEnabler& ce)
{
    ce.SetCheck(ce.id == CM_TOOLBAR ? bars_.ToolBarShown() : bars_.StatusBarShown());
}
