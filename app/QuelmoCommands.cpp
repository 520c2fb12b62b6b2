// The client's command table and its handlers (see Quelmo.h). Every row has
// its handler, here or in the feature controller named at its place below;
// only the set-number field of the tool bar (whose steps arrive as
// UM_SETSTEP) and the recent-projects place of the project menu (an enabler
// only) have none.
#include "app/Quelmo.h"

#include <QMenu>

#include "app/ClientCommands.h"
#include "app/ClientController.h"
#include "app/ClientProjects.h"
#include "app/ClientRecentItems.h"
#include "app/FrameCommands.h"
#include "app/MainMenu.h"
#include "app/ProductBoxes.h"
#include "platform/Commands.h"
#include "shell/ChildCommands.h"
#include "shell/DMDIChild.h"
#include "shell/RecentMenu.h"
#include "shell/PrivateMessages.h"

// The tool-bar and status-bar switches: ClientBarCommands. The optics window,
// the plot target and the menu notice have handlers and show disabled in any
// menu.
const CommandRow<Quelmo> Quelmo::kCommands[] = {
    Command<Quelmo>(CM_OPTICSWINDOW, &Quelmo::CmOpticsWindow, &Quelmo::CeDisabled),
    Command<Quelmo>(CM_TARGETPLOT, &Quelmo::CmTargetPlot, &Quelmo::CeDisabled),
    Command<Quelmo>(CM_MENUOPENED, &Quelmo::CmMenuOpened, &Quelmo::CeDisabled),
    Command<Quelmo>(CM_STARTUPSTEP, &Quelmo::StartupStep),
    Command<Quelmo>(CM_STARTUPIMAGEWINDOW, &Quelmo::StartupStep),
    Commands<Quelmo>(CM_DIAGRAMKEY_FIRST, CM_SETKEY_NEXT, &Quelmo::CmShortcut),
    Command<Quelmo>(CM_PROJECTOPEN, &Quelmo::CmProject),
    Command<Quelmo>(CM_PROJECTNEW, &Quelmo::CmProject),
    Command<Quelmo>(CM_PROJECTFROMTEMPLATE, &Quelmo::CmProject),
    Command<Quelmo>(CM_TEMPLATECHOOSE, &Quelmo::CmProject),
    Command<Quelmo>(CM_TEMPLATESAVE, &Quelmo::CmProject),
    Command<Quelmo>(CM_TEMPLATEATSTART, &Quelmo::CmProject, &Quelmo::CeProject),
    Command<Quelmo>(CM_PROJECTSAVE, &Quelmo::CmProject),
    Command<Quelmo>(CM_PROJECTSAVEAS, &Quelmo::CmProject),
    Command<Quelmo>(CM_PROJECTDESCRIPTION, &Quelmo::CmProjectDescription, &Quelmo::CeProjectDescription),
    Command<Quelmo>(CM_PROJECTRECENT, nullptr, &Quelmo::CeProject),
    Command<Quelmo>(CM_PROJECTMENU, &Quelmo::CmProject),
    Command<Quelmo>(CM_RUNCMDFILE, &Quelmo::CmRunCommandFile),
    Command<Quelmo>(CM_INPUTWINDOW, &Quelmo::CmInputWindow),
    Command<Quelmo>(CM_SETNUMBER),
    // CM_LAYERSELECT_FIRST .. CM_LAYERRENAME: ClientLayerCommands
    // The Math, Filter and Analysis commands: ClientMathCommands
    // The set list (7185, 7189 to 7191): ClientSetList
    // Loading, saving, the imports and exports (7161 to 7179): ClientFileCommands
    // The section dialog, the set manager and the plot selection: ClientSetDialogs
    // The recent data files, directories and projects: ClientRecentItems
    Command<Quelmo>(CM_CLOSECHILDREN, &Quelmo::CmCloseChildren),
    Command<Quelmo>(CM_NEWDATAVIEW, &Quelmo::CmNewDataView),
    Command<Quelmo>(CM_NEWIMAGEWINDOW, &Quelmo::CmNewImageWindow),
    Command<Quelmo>(CM_CMDLINEWINDOW, &Quelmo::CmShowCmdWindow, &Quelmo::CeCmdWindow),
    Command<Quelmo>(CM_CURVEFIT, &Quelmo::ActivateFitWindow),
    Command<Quelmo>(CM_NEWEDITOR, &Quelmo::CmNewEditor),
};

const CommandTable<Quelmo> Quelmo::kCommandTable{Quelmo::kCommands};

std::vector<CommandRange> Quelmo::CommandRanges()
{
    std::vector<CommandRange> ranges = kCommandTable.Ranges();
    AppendFeatureRanges(ranges);
    return ranges;
}

bool Quelmo::HandlesCommand(int id)
{
    return kCommandTable.Handles(id) || FeatureHandlesCommand(id);
}

void Quelmo::HandleCommand(int id, int code, QObject* sender)
{
    // The recent items' ids go to their opener before the table.
    if (id >= 15900 && id <= 16155 && !sender && ClientRecentItems(*this).OpenRecentItem(id - 15900) > 0)
        return;
    if (!HandleFeatureCommand(*this, id, code, sender))
        kCommandTable.Handle(*this, id, code, sender);
}

void Quelmo::EnableCommand(CommandEnabler& ce)
{
    if (!kCommandTable.Enable(*this, ce) && !EnableFeatureCommand(*this, ce))
        ce.Enable(false);
}

void Quelmo::CmProject(int id, int, QObject*)
{
    ClientProjects& projects = ClientProjects::Of(*this);
    switch (id) {
    case CM_PROJECTOPEN: projects.OpenProject(nullptr, false); return;
    case CM_PROJECTNEW: projects.OpenProject("", false); return;
    case CM_PROJECTFROMTEMPLATE: projects.OpenDefaultTemplate(); return;
    case CM_TEMPLATECHOOSE: projects.OpenProject(nullptr, true); return;
    case CM_TEMPLATESAVE: projects.SaveAsDefaultTemplate(); return;
    case CM_TEMPLATEATSTART: projects.ToggleStartupProject(); return;
    case CM_PROJECTSAVE: projects.SaveProject(nullptr, ClientProjects::kSave); return;
    case CM_PROJECTSAVEAS: projects.SaveProject("", ClientProjects::kSave); return;
    case CM_PROJECTMENU: ShowProjectMenu(*this, QPoint(100, 100)); return;
    default: return;
    }
}

void Quelmo::CeProject(CommandEnabler& ce)
{
    // The recent projects put their items after 7120 as its menu opens.
    if (ce.id == CM_TEMPLATEATSTART)
        ce.SetCheck(ClientProjects::StartupProjectOn());
}

void Quelmo::CmOpticsWindow(int, int, QObject*)
{
    ShowOpticsUnavailable(this);
}

void Quelmo::CmTargetPlot(int, int code, QObject*)
{
    currentPlotId_ = code;
}

void Quelmo::CmMenuOpened(int, int, QObject*)
{
    // A menu was opened before the start-up opened its image window: the
    // user has taken over, so the start-up opens none.
    if (startupStage_ == 1)
        startupStage_ = 3;
}

void Quelmo::CeDisabled(CommandEnabler& ce)
{
    ce.Enable(false);
}

std::string Quelmo::RecentCommand(int id)
{
    std::string name;
    const int list = IsRecentProjectCmd(id) ? RL_PROJECTS : RL_DATA;
    if (!TheRecentMenus().HandleCommand(this, list, id, name))
        return {};
    // A directory becomes the folder the next file dialog of the client
    // starts in; loading data files and projects answers the file names.
    if (IsRecentDirCmd(id))
        dataDir_ = name;
    return name;
}

void Quelmo::CmCloseChildren(int, int, QObject*)
{
    CloseChildren();
}

void Quelmo::CmShortcut(int id, int, QObject*)
{
    DMDIChild* active = ActiveChild();
    const WindowKind kind = active ? active->Kind() : WK_DATAVIEW;
    if (active && kind != WK_DATAVIEW && kind != WK_DATAINPUT && kind != WK_CMDLINE) {
        QWidget* target = kind == WK_PLOT ? active->View() : active;
        PostMessageTo(target, UM_SELECTDIAGRAM, static_cast<uintptr_t>(id - CM_DIAGRAMKEY_FIRST), 0);
        return;
    }
    const int32_t count = static_cast<int32_t>(sets_.SetCount());
    int32_t n = id - CM_DIAGRAMKEY_FIRST;
    if (id == CM_DIAGRAMKEY_ZERO)
        n = count - 1;
    else if (id == CM_SETKEY_PREVIOUS)
        n = sets_.ActiveSet() - 1;
    else if (id == CM_SETKEY_NEXT)
        n = sets_.ActiveSet() + 1;
    if (n >= 0 && n < count)
        sets_.SelectActiveSet(static_cast<unsigned>(n));
}

void ShowProjectMenu(Quelmo& client, QPoint at)
{
    QWidget* main = client.window();
    PWindow* target = AsPWindow(main);
    QMenu* menu = BuildProjectMenu(main, target);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(menu, &QMenu::aboutToShow, menu, [&client, menu, target] {
        ClientRecentItems::RefreshRecentMenus(menu, target);
        RunMenuEnablers(menu, target);
    });
    menu->popup(client.mapToGlobal(at));
}
