// The client's command table and its handlers (see Quelmo.h). Most rows have
// no handler yet: their commands show disabled until their parts arrive.
#include "app/Quelmo.h"

#include <QMenu>

#include "app/ClientCommands.h"
#include "app/ClientLayerCommands.h"
#include "app/ClientProjects.h"
#include "app/FrameCommands.h"
#include "app/MainMenu.h"
#include "app/ProductBoxes.h"
#include "platform/Commands.h"
#include "shell/ChildCommands.h"
#include "shell/DMDIChild.h"
#include "shell/RecentMenu.h"
#include "shell/PrivateMessages.h"

// Handlers of the rows without one come with their parts of the program.
const CommandRow<Quelmo> Quelmo::kCommands[] = {
    Command<Quelmo>(CM_TOOLBAR, &Quelmo::CmStatusBar, &Quelmo::CeStatusBar),
    Command<Quelmo>(CM_STATUSBAR, &Quelmo::CmStatusBar, &Quelmo::CeStatusBar),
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
    Command<Quelmo>(CM_LOADSETS, &Quelmo::CmLoadSets),
    Command<Quelmo>(CM_FILEINFO, &Quelmo::CmFileInfo),
    Command<Quelmo>(CM_SAVESETS, &Quelmo::CmSaveSets),
    Command<Quelmo>(CM_IMPORTAUTO, &Quelmo::CmImportAuto),
    Command<Quelmo>(CM_IMPORTASYST, &Quelmo::CmImportAsyst),
    Command<Quelmo>(CM_IMPORTTEXT, &Quelmo::CmImportText),
    Command<Quelmo>(CM_IMPORTSPIRE, &Quelmo::CmImportIVCurve),
    Command<Quelmo>(CM_IMPORTIMAGE, &Quelmo::CmImportImage),
    Command<Quelmo>(CM_IMPORTEXCEL, &Quelmo::CmImportSpreadsheet),
    Command<Quelmo>(CM_IMPORTBINARY, &Quelmo::CmImportBinary),
    Command<Quelmo>(CM_EXPORTTEXT, &Quelmo::CmExportText),
    Command<Quelmo>(CM_EXPORTIMAGES, &Quelmo::CmExportImages),
    Command<Quelmo>(CM_EXPORTEXCEL, &Quelmo::CmExportSpreadsheet),
    Command<Quelmo>(CM_EXPORTASYST, &Quelmo::CmExportAsyst),
    Command<Quelmo>(CM_EXPORTPLOT, &Quelmo::CmExportPlotObject),
    Command<Quelmo>(CM_RUNCMDFILE, &Quelmo::CmRunCommandFile),
    Command<Quelmo>(CM_ACTIVESET, &Quelmo::CmSetList),
    Command<Quelmo>(CM_SECTION, &Quelmo::CmSection, &Quelmo::CeSection),
    Command<Quelmo>(CM_INPUTWINDOW, &Quelmo::CmInputWindow),
    Command<Quelmo>(CM_NEWSETS, &Quelmo::CmSetList),
    Command<Quelmo>(CM_DELETESETS, &Quelmo::CmSetList, &Quelmo::CeMoreThanOneSet),
    Command<Quelmo>(CM_MOVESETS, &Quelmo::CmSetList, &Quelmo::CeMoreThanOneSet),
    Command<Quelmo>(CM_SETMANAGER, &Quelmo::CmSetDialogs, &Quelmo::CeSetManager),
    Command<Quelmo>(CM_SETNUMBER),
    Command<Quelmo>(CM_MEAN, &Quelmo::CmFilterCommand, &Quelmo::CeFilterCommand),
    Command<Quelmo>(CM_MEDIAN, &Quelmo::CmFilterCommand, &Quelmo::CeFilterCommand),
    Command<Quelmo>(CM_SAVITZKYGOLAY, &Quelmo::CmFilterCommand, &Quelmo::CeFilterCommand),
    Command<Quelmo>(CM_DERIVATIVE, &Quelmo::CmFilterCommand, &Quelmo::CeFilterCommand),
    Command<Quelmo>(CM_INTEGRALVALUE, &Quelmo::CmFilterCommand, &Quelmo::CeFilterCommand),
    Command<Quelmo>(CM_INTEGRAL, &Quelmo::CmFilterCommand, &Quelmo::CeFilterCommand),
    Command<Quelmo>(CM_SWAPXY, &Quelmo::CmFilterCommand, &Quelmo::CeFilterCommand),
    Command<Quelmo>(CM_EQUIDISTANTX, &Quelmo::CmFilterCommand, &Quelmo::CeFilterCommand),
    Command<Quelmo>(CM_EQUIDISTANTY, &Quelmo::CmFilterCommand, &Quelmo::CeFilterCommand),
    Command<Quelmo>(CM_EQUIDISTANTZ, &Quelmo::CmFilterCommand, &Quelmo::CeFilterCommand),
    Command<Quelmo>(CM_SORTUPX, &Quelmo::CmFilterCommand, &Quelmo::CeFilterCommand),
    Command<Quelmo>(CM_SORTUPY, &Quelmo::CmFilterCommand, &Quelmo::CeFilterCommand),
    Command<Quelmo>(CM_SORTUPZ, &Quelmo::CmFilterCommand, &Quelmo::CeFilterCommand),
    Command<Quelmo>(CM_SORTDOWNX, &Quelmo::CmFilterCommand, &Quelmo::CeFilterCommand),
    Command<Quelmo>(CM_SORTDOWNY, &Quelmo::CmFilterCommand, &Quelmo::CeFilterCommand),
    Command<Quelmo>(CM_SORTDOWNZ, &Quelmo::CmFilterCommand, &Quelmo::CeFilterCommand),
    Command<Quelmo>(CM_REVERSE, &Quelmo::CmFilterCommand, &Quelmo::CeFilterCommand),
    Command<Quelmo>(CM_CUTTOSECTIONS, &Quelmo::CmFilterCommand, &Quelmo::CeFilterCommand),
    Command<Quelmo>(CM_GRIDTOLISTBYROWS, &Quelmo::CmFilterCommand, &Quelmo::CeFilterCommand),
    Command<Quelmo>(CM_GRIDTOLISTBYCOLUMNS, &Quelmo::CmFilterCommand, &Quelmo::CeFilterCommand),
    Command<Quelmo>(CM_LISTTOGRID, &Quelmo::CmFilterCommand, &Quelmo::CeFilterCommand),
    Command<Quelmo>(CM_INTERPOLATEZ, &Quelmo::CmFilterCommand, &Quelmo::CeFilterCommand),
    Command<Quelmo>(CM_RESAMPLETOGRID, &Quelmo::CmFilterCommand, &Quelmo::CeFilterCommand),
    Command<Quelmo>(CM_TRIANGULATE, &Quelmo::CmFilterCommand, &Quelmo::CeFilterCommand),
    Command<Quelmo>(CM_ADDSETS, &Quelmo::CmAnalysisCommand),
    Command<Quelmo>(CM_SUBSETS, &Quelmo::CmAnalysisCommand),
    Command<Quelmo>(CM_MULSETS, &Quelmo::CmAnalysisCommand),
    Command<Quelmo>(CM_DIVSETS, &Quelmo::CmAnalysisCommand),
    Command<Quelmo>(CM_ADDSETSEXTRA, &Quelmo::CmAnalysisCommand),
    Command<Quelmo>(CM_SUBSETSEXTRA, &Quelmo::CmAnalysisCommand),
    Command<Quelmo>(CM_MULSETSEXTRA, &Quelmo::CmAnalysisCommand),
    Command<Quelmo>(CM_DIVSETSEXTRA, &Quelmo::CmAnalysisCommand),
    Command<Quelmo>(CM_CONVOLVE, &Quelmo::CmAnalysisCommand),
    Command<Quelmo>(CM_DECONVOLVE, &Quelmo::CmAnalysisCommand),
    Command<Quelmo>(CM_REALFFT, &Quelmo::CmAnalysisCommand),
    Command<Quelmo>(CM_INVREALFFT, &Quelmo::CmAnalysisCommand),
    Command<Quelmo>(CM_FFT, &Quelmo::CmAnalysisCommand),
    Command<Quelmo>(CM_IFFT, &Quelmo::CmAnalysisCommand),
    Commands<Quelmo>(CM_MATH_FIRST, CM_MATH_LAST, &Quelmo::CmMathCommand),
    // CM_LAYERSELECT_FIRST .. CM_LAYERRENAME: ClientLayerCommands
    Command<Quelmo>(CM_CLOSECHILDREN, &Quelmo::CmCloseChildren),
    Commands<Quelmo>(CM_RECENTFILE_FIRST, CM_RECENTFILE_LAST, &Quelmo::CmRecent),
    Commands<Quelmo>(CM_RECENTDIR_FIRST, CM_RECENTDIR_LAST, &Quelmo::CmRecent),
    Commands<Quelmo>(CM_RECENTCLIENT_FIRST, CM_RECENTCLIENT_LAST, &Quelmo::CmRecent),
    Command<Quelmo>(CM_NEWDATAVIEW, &Quelmo::CmNewDataView),
    Command<Quelmo>(CM_NEWIMAGEWINDOW, &Quelmo::CmNewImageWindow),
    Command<Quelmo>(CM_CMDLINEWINDOW, &Quelmo::CmShowCmdWindow, &Quelmo::CeCmdWindow),
    Command<Quelmo>(CM_CURVEFIT, &Quelmo::ActivateFitWindow),
    Command<Quelmo>(CM_NEWPLOT, &Quelmo::CmSetDialogs),
    Command<Quelmo>(CM_NEWEDITOR, &Quelmo::CmNewEditor),
};

const CommandTable<Quelmo> Quelmo::kCommandTable{Quelmo::kCommands};

std::vector<CommandRange> Quelmo::CommandRanges()
{
    std::vector<CommandRange> ranges = kCommandTable.Ranges();
    for (const CommandRange& r : ClientLayerCommands::kTable.Ranges())
        ranges.push_back(r);
    return ranges;
}

bool Quelmo::HandlesCommand(int id)
{
    return kCommandTable.Handles(id) || ClientLayerCommands::kTable.Handles(id);
}

void Quelmo::HandleCommand(int id, int code, QObject* sender)
{
    // The recent items' ids go to their opener before the table.
    if (id >= 15900 && id <= 16155 && !sender && OpenRecentItem(id - 15900) > 0)
        return;
    if (!ClientLayerCommands::Handle(*this, id, code, sender))
        kCommandTable.Handle(*this, id, code, sender);
}

void Quelmo::EnableCommand(CommandEnabler& ce)
{
    if (!kCommandTable.Enable(*this, ce) && !ClientLayerCommands::Enable(*this, ce))
        ce.Enable(false);
}

void Quelmo::CmStatusBar(int id, int, QObject*)
{
    if (id == CM_TOOLBAR)
        ToggleToolBar();
    else
        ToggleStatusBar();
}

void Quelmo::CeStatusBar(CommandEnabler& ce)
{
    ce.SetCheck((ce.id == CM_TOOLBAR ? toolBar_ : statusBar_) != 0);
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

intptr_t Quelmo::OpenRecentItem(int index)
{
    const int id = 15900 + (index & 0xFF);
    if (!IsRecentFileCmd(id) && !IsRecentDirCmd(id) && !IsRecentProjectCmd(id))
        return 0;
    CmRecent(id, 0, nullptr);
    return 1;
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

void Quelmo::CmRecent(int id, int, QObject*)
{
    const std::string name = RecentCommand(id);
    if (name.empty())
        return;
    if (IsRecentProjectCmd(id)) {
        OpenProject(*this, name, false);
        return;
    }
    // A file is loaded; a folder is where the import dialog starts.
    if (IsRecentDirCmd(id)) {
        loader_.ImportFile().SetInitialDirectory(name.c_str());
        loader_.LoadDataFileByName(12, nullptr, -1);
    } else {
        loader_.LoadDataFileByName(12, name.c_str(), -1);
    }
}

void Quelmo::RefreshRecentMenus(QMenu* menu, PWindow* target)
{
    RecentMenuSet& recent = TheRecentMenus();
    recent.FileMenu(RL_DATA).Refresh(menu, target);
    recent.DirMenu(RL_DATA).Refresh(menu, target);
    recent.FileMenu(RL_PROJECTS).Refresh(menu, target);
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
        client.RefreshRecentMenus(menu, target);
        RunMenuEnablers(menu, target);
    });
    menu->popup(client.mapToGlobal(at));
}
