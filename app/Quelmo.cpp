// The MDI client (see Quelmo.h). Counters hold the id handed out last; a
// window that closes gives its id back when it was the newest of its kind.
#include "app/Quelmo.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <algorithm>

#include "shell/DMDIChild.h"
#include "settings/Edition.h"
#include "shell/PrivateMessages.h"
#include "app/ClientCommands.h"
#include "app/FrameCommands.h"
#include "app/ProductBoxes.h"
#include "settings/ProfileSection.h"
#include "base/TextFuncs.h"
#include "data/DataFile.h"
#include "platform/Commands.h"
#include "platform/Controls.h"
#include "platform/WinDefs.h"

namespace {

QPointer<Quelmo> g_client;

// Commands of the main window that switch its decorations.

struct ContextItem {
    int id;
    const char* text;
};
// The client's context menu; the texts end with the blanks shown.
const ContextItem kContextMenu[] = {
    {CM_NEWDATAVIEW, "&Datenansichtsfenster...\tStrg+Shift+D "},
    {CM_NEWIMAGEWINDOW, "B&ildbearbeitung\tStrg+Shift+I  "},
    {CM_INPUTWINDOW, "Datenein&gabefenster...\tStrg+Shift+G"},
    {CM_NEWPLOT, "&Plotfenster...\tStrg+Shift+P "},
    {CM_CURVEFIT, "Kurven&fit\tStrg+Shift+F "},
    {CM_NEWEDITOR, "&Editorfenster\tStrg+Shift+E "},
    {CM_CMDLINEWINDOW, "&Befehlszeile\tStrg+Shift+B "},
    {CM_PROJECTDESCRIPTION, "Pro&jektbeschreibung\tStrg+Shift+J "},
    {CM_SETMANAGER, "Datensatzver&waltung\tStrg+Shift+W"},
};

int CounterIndex(WindowKind kind)
{
    switch (kind) {
    case WK_DATAVIEW: return 0;
    case WK_PLOT: return 1;
    case WK_DATAINPUT: return 2;
    case WK_EDITOR: return 3;
    case WK_OPTICS: return 4;
    case WK_FIT: return 5;
    case WK_IMAGE: return 6;
    default: return -1;
    }
}

std::string BaseName(const std::string& path)
{
    size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

bool ComposeMainTitle(const std::string& current, bool projectOpen, const std::string& projectFile,
                      int layer, std::string& out)
{
    std::string t = current.size() <= 100 ? current
                                          : current.substr(0, Utf8PrefixLength(current.c_str(), 100));
    size_t cut = t.find(" [");
    if (cut == std::string::npos)
        cut = t.find(" /");
    if (cut != std::string::npos)
        t.erase(cut);
    bool changed = t.size() != current.size();
    if (projectOpen) {
        t += " [" + BaseName(projectFile) + "]";
        changed = true;
    }
    if (layer != 0) {
        t += " /" + std::to_string(layer) + "/";
        changed = true;
    }
    out = std::move(t);
    return changed;
}

Quelmo* TheClient()
{
    return g_client.data();
}

Quelmo::Quelmo(QWidget* parent) : QMdiArea(parent), PWindow(this)
{
    g_client = this;
    sets_.SetObserver(this);
    setBackground(palette().brush(QPalette::Dark));
    connect(this, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* w) {
        if (DMDIChild* child = AsDMDIChild(w))
            child->Activated();
    });
}

Quelmo::~Quelmo()
{
    // Document windows closing with the client must not report to it.
    closing_ = true;
    sets_.SetObserver(nullptr);
    sets_.Clear();
}

void Quelmo::SetupWindow()
{
    LoadSettings();
    if (EnsureInitialDataSets(*this) && statusBar_ == 0) {
        ToggleStatusBar();
        statusBar_ = 0;
    }
    BuildContextMenu();
}

void Quelmo::LoadSettings()
{
    ProfileSection s(GetProductKey(), "Client");
    toolBar_ = s.ReadInt("Toolbar", 1);
    statusBar_ = s.ReadInt("Statusbar", 1);
    previewLimit_ = s.ReadInt("PreviewLimit", 10000);
    std::string dir;
    if (s.ReadWorkDir(dir))
        dataDir_ = dir;
    char prj[ProfileSection::kFileNameSize];
    if (s.ReadString("PrjFile", prj, sizeof prj, ""))
        projectFile_ = prj;
    sets_.Palette().SetDefaults();
    for (int i = 0; i < ColorPalette::kSize; ++i) {
        int32_t rgb[3];
        if (s.ReadLongListIndexed("RGB%d", i + 1, rgb, 3) == 3)
            sets_.Palette().SetRGB(i, rgb[0], rgb[1], rgb[2]);
    }
    const int32_t limit = s.ReadInt("CompressionLimit", -1);
    if (limit != -1)
        DataFile::SetCompressionLimit(static_cast<uint32_t>(limit));
    const int32_t level = s.ReadInt("CompressionLevel", -1);
    if (level != -1)
        DataFile::SetCompressionLevel(std::clamp(level, -1, 9));
}

void Quelmo::SaveSettings()
{
    {
        ProfileSection s(GetProductKey(), "Client");
        s.WriteInt("Toolbar", toolBar_);
        s.WriteInt("Statusbar", statusBar_);
        s.WriteRecentDir(dataDir_.c_str());
        s.WriteString("PrjFile", projectFile_.c_str());
    }
    for (DMDIChild* child : Children())
        SendMessageTo(child, UM_SAVESETTINGS, 0, 0);
}

int32_t* Quelmo::IdCounter(WindowKind kind)
{
    int i = CounterIndex(kind);
    return i < 0 ? nullptr : &counters_[i];
}

int32_t Quelmo::Counter(WindowKind kind) const
{
    int i = CounterIndex(kind);
    return i < 0 ? 0 : counters_[i];
}

std::vector<DMDIChild*> Quelmo::Children() const
{
    std::vector<DMDIChild*> out;
    for (QMdiSubWindow* w : subWindowList(QMdiArea::CreationOrder))
        if (DMDIChild* child = AsDMDIChild(w))
            out.push_back(child);
    return out;
}

DMDIChild* Quelmo::FindChildById(int32_t id) const
{
    for (DMDIChild* child : Children())
        if (child->WindowId() == id)
            return child;
    return nullptr;
}

DMDIChild* Quelmo::ActiveChild() const
{
    return AsDMDIChild(activeSubWindow());
}

void Quelmo::ActivateChild(DMDIChild* child)
{
    if (!child)
        return;
    setActiveSubWindow(child);
    child->setFocus();
}

void Quelmo::SetProject(const std::string& file, bool open)
{
    projectFile_ = file;
    projectOpen_ = open;
    UpdateTitle();
}

void Quelmo::UpdateTitle()
{
    QWidget* main = window();
    std::string title;
    if (ComposeMainTitle(FromQ(main->windowTitle()), projectOpen_, projectFile_, currentLayer_, title))
        main->setWindowTitle(ToQ(title));
}

void Quelmo::SetBusy(bool busy)
{
    busy_ = busy;
    viewport()->setCursor(busy ? Qt::WaitCursor : Qt::ArrowCursor);
}

void Quelmo::ToggleStatusBar()
{
    PostCommand(AppMainWindow(), CM_STATUSBARDECORATION);
    statusBar_ = statusBar_ ? 0 : 1;
}

void Quelmo::ChildGone(int32_t id)
{
    if (int32_t* counter = IdCounter(WindowKindOf(id)); counter && *counter == id)
        --*counter;
}

intptr_t Quelmo::HandleMessage(unsigned msg, uintptr_t wParam, intptr_t lParam)
{
    if (closing_)
        return 0;
    switch (msg) {
    case UM_CHILDACTIVATED:
        if (lParam == 0)
            ChildGone(static_cast<int32_t>(wParam));
        return 0;
    case UM_SAVESETTINGS:
        SaveSettings();
        return 0;
    case UM_FRAMESTATE:
        if (wParam == 1 && lParam > 0)
            sets_.SetModified(true);
        return 0;
    case UM_CLIENTIGNORED:
        return 0;
    case UM_SETSTEP:
        return StepActiveSet(reinterpret_cast<QWidget*>(wParam), static_cast<int32_t>(lParam));
    default:
        return PWindow::HandleMessage(msg, wParam, lParam);
    }
}

// Handlers of the rows without one come with their parts of the program.
const CommandRow<Quelmo> Quelmo::kCommands[] = {
    Command<Quelmo>(CM_STATUSBAR, &Quelmo::CmStatusBar, &Quelmo::CeStatusBar),
    Command<Quelmo>(CM_OPTICSWINDOW, &Quelmo::CmOpticsWindow, &Quelmo::CeDisabled),
    Command<Quelmo>(CM_TARGETPLOT, &Quelmo::CmTargetPlot, &Quelmo::CeDisabled),
    Command<Quelmo>(CM_MENUOPENED, &Quelmo::CmMenuOpened, &Quelmo::CeDisabled),
    Command<Quelmo>(CM_STARTUPSTEP),
    Command<Quelmo>(CM_STARTUPIMAGEWINDOW),
    Commands<Quelmo>(CM_DIAGRAMKEY_FIRST, CM_DIAGRAMKEY_LAST),
    Command<Quelmo>(CM_DIAGRAMKEY_ZERO),
    Command<Quelmo>(CM_SETKEY_PREVIOUS),
    Command<Quelmo>(CM_SETKEY_NEXT),
    Command<Quelmo>(CM_PROJECTOPEN),
    Command<Quelmo>(CM_PROJECTNEW),
    Command<Quelmo>(CM_PROJECTFROMTEMPLATE),
    Command<Quelmo>(CM_TEMPLATECHOOSE),
    Command<Quelmo>(CM_TEMPLATESAVE),
    Command<Quelmo>(CM_TEMPLATEATSTART),
    Command<Quelmo>(CM_PROJECTSAVE),
    Command<Quelmo>(CM_PROJECTSAVEAS),
    Command<Quelmo>(CM_PROJECTDESCRIPTION),
    Command<Quelmo>(CM_PROJECTRECENT),
    Command<Quelmo>(CM_PROJECTMENU),
    Command<Quelmo>(CM_LOADSETS),
    Command<Quelmo>(CM_FILEINFO),
    Command<Quelmo>(CM_SAVESETS),
    Command<Quelmo>(CM_IMPORTAUTO),
    Command<Quelmo>(CM_IMPORTASYST),
    Command<Quelmo>(CM_IMPORTTEXT),
    Command<Quelmo>(CM_IMPORTSPIRE),
    Command<Quelmo>(CM_IMPORTIMAGE),
    Command<Quelmo>(CM_IMPORTEXCEL),
    Command<Quelmo>(CM_IMPORTBINARY),
    Command<Quelmo>(CM_EXPORTTEXT),
    Command<Quelmo>(CM_EXPORTIMAGES),
    Command<Quelmo>(CM_EXPORTEXCEL),
    Command<Quelmo>(CM_EXPORTASYST),
    Command<Quelmo>(CM_EXPORTPLOT),
    Command<Quelmo>(CM_RUNCMDFILE),
    Command<Quelmo>(CM_ACTIVESET),
    Command<Quelmo>(CM_SECTION),
    Command<Quelmo>(CM_INPUTWINDOW),
    Command<Quelmo>(CM_NEWSETS),
    Command<Quelmo>(CM_DELETESETS),
    Command<Quelmo>(CM_MOVESETS),
    Command<Quelmo>(CM_SETMANAGER),
    Command<Quelmo>(CM_SETNUMBER),
    Command<Quelmo>(CM_MEAN),
    Command<Quelmo>(CM_MEDIAN),
    Command<Quelmo>(CM_SAVITZKYGOLAY),
    Command<Quelmo>(CM_DERIVATIVE),
    Command<Quelmo>(CM_INTEGRALVALUE),
    Command<Quelmo>(CM_INTEGRAL),
    Command<Quelmo>(CM_SWAPXY),
    Command<Quelmo>(CM_EQUIDISTANTX),
    Command<Quelmo>(CM_EQUIDISTANTY),
    Command<Quelmo>(CM_EQUIDISTANTZ),
    Command<Quelmo>(CM_SORTUPX),
    Command<Quelmo>(CM_SORTUPY),
    Command<Quelmo>(CM_SORTUPZ),
    Command<Quelmo>(CM_SORTDOWNX),
    Command<Quelmo>(CM_SORTDOWNY),
    Command<Quelmo>(CM_SORTDOWNZ),
    Command<Quelmo>(CM_REVERSE),
    Command<Quelmo>(CM_CUTTOSECTIONS),
    Command<Quelmo>(CM_GRIDTOLISTBYROWS),
    Command<Quelmo>(CM_GRIDTOLISTBYCOLUMNS),
    Command<Quelmo>(CM_LISTTOGRID),
    Command<Quelmo>(CM_INTERPOLATEZ),
    Command<Quelmo>(CM_RESAMPLETOGRID),
    Command<Quelmo>(CM_TRIANGULATE),
    Command<Quelmo>(CM_ADDSETS),
    Command<Quelmo>(CM_SUBSETS),
    Command<Quelmo>(CM_MULSETS),
    Command<Quelmo>(CM_DIVSETS),
    Command<Quelmo>(CM_ADDSETSEXTRA),
    Command<Quelmo>(CM_SUBSETSEXTRA),
    Command<Quelmo>(CM_MULSETSEXTRA),
    Command<Quelmo>(CM_DIVSETSEXTRA),
    Command<Quelmo>(CM_CONVOLVE),
    Command<Quelmo>(CM_DECONVOLVE),
    Command<Quelmo>(CM_REALFFT),
    Command<Quelmo>(CM_INVREALFFT),
    Command<Quelmo>(CM_FFT),
    Command<Quelmo>(CM_IFFT),
    Commands<Quelmo>(CM_MATH_FIRST, CM_MATH_LAST),
    Commands<Quelmo>(CM_LAYERSELECT_FIRST, CM_LAYERSELECT_LAST),
    Commands<Quelmo>(CM_LAYERMOVE_FIRST, CM_LAYERMOVE_LAST),
    Command<Quelmo>(CM_LAYERCLEARCURRENT),
    Commands<Quelmo>(CM_LAYERCLEAR_FIRST, CM_LAYERCLEAR_LAST),
    Command<Quelmo>(CM_LAYERCLEARALL),
    Command<Quelmo>(CM_LAYERDUPLICATE),
    Command<Quelmo>(CM_LAYERPICKWINDOWS),
    Command<Quelmo>(CM_LAYERDROPWINDOWS),
    Command<Quelmo>(CM_LAYERCOPYWINDOW),
    Command<Quelmo>(CM_LAYERRENAME),
    Command<Quelmo>(CM_NEWDATAVIEW),
    Command<Quelmo>(CM_NEWIMAGEWINDOW),
    Command<Quelmo>(CM_CMDLINEWINDOW),
    Command<Quelmo>(CM_CURVEFIT),
    Command<Quelmo>(CM_NEWPLOT),
    Command<Quelmo>(CM_NEWEDITOR),
};

const CommandTable<Quelmo> Quelmo::kCommandTable{Quelmo::kCommands};

std::vector<CommandRange> Quelmo::CommandRanges()
{
    return kCommandTable.Ranges();
}

std::vector<int> Quelmo::ContextMenuIds()
{
    std::vector<int> ids;
    for (const ContextItem& item : kContextMenu)
        ids.push_back(item.id);
    return ids;
}

void Quelmo::HandleCommand(int id, int code, QObject* sender)
{
    kCommandTable.Handle(*this, id, code, sender);
}

void Quelmo::EnableCommand(CommandEnabler& ce)
{
    if (!kCommandTable.Enable(*this, ce))
        ce.Enable(false);
}

void Quelmo::CmStatusBar(int, int, QObject*)
{
    ToggleStatusBar();
}

void Quelmo::CeStatusBar(CommandEnabler& ce)
{
    ce.SetCheck(statusBar_ != 0);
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

void Quelmo::BuildContextMenu()
{
    if (contextMenu_)
        return;
    contextMenu_ = new QMenu(this);
    PWindow* target = AsPWindow(window());
    for (const ContextItem& item : kContextMenu)
        AddCommandItem(contextMenu_, item.id, item.text, target ? target : this);
}

void Quelmo::contextMenuEvent(QContextMenuEvent* event)
{
    // Only the empty client area has this menu.
    bool onWindow = false;
    for (QMdiSubWindow* w : subWindowList())
        onWindow = onWindow || (w->isVisible() && w->geometry().contains(event->pos()));
    if (!contextMenu_ || onWindow) {
        QMdiArea::contextMenuEvent(event);
        return;
    }
    PWindow* target = AsPWindow(window());
    RunMenuEnablers(contextMenu_, target ? target : this);
    contextMenu_->popup(event->globalPos());
}

void Quelmo::DataNoticeSent(const DataNotice& notice)
{
    if (observer_)
        observer_(notice);
}

void Quelmo::ActiveSetChanged(int32_t n)
{
    if (auto* edit = qobject_cast<QLineEdit*>(setNumberEdit_.data()))
        edit->setText(ToQ(std::to_string(n + 1) + ". Datensatz"));
}

intptr_t Quelmo::StepActiveSet(QWidget* edit, int32_t code)
{
    if ((static_cast<uint32_t>(code) >> 16) != static_cast<uint32_t>(CM_SETNUMBER))
        return 0;
    setNumberEdit_ = edit;
    sets_.StepActiveSet(static_cast<int16_t>(code & 0xFFFF));
    return 0;
}

bool EnsureInitialDataSets(Quelmo& client)
{
    if (!client.Sets().EnsureSet(2)) {
        ShowProductError(&client, "Nicht genügend Speicher für die Initialisierung der Datensätze vorhanden!");
        return false;
    }
    client.Sets().SelectActiveSet(0);
    return true;
}
