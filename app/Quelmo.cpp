// The MDI client (see Quelmo.h). Counters hold the id handed out last; a
// window that closes gives its id back when it was the newest of its kind.
#include "app/Quelmo.h"

#include "app/ClientFocus.h"

#include "script/win/CmdFrame.h"

#include "shell/LoadFileRequest.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QStatusTipEvent>
#include <algorithm>

#include "shell/DMDIChild.h"
#include "shell/FileDrop.h"
#include "shell/RecentMenu.h"
#include "settings/Edition.h"
#include "shell/PrivateMessages.h"
#include "app/ClientCommands.h"
#include "app/ClientEvents.h"
#include "app/ClientScriptPorts.h"
#include "app/ClientRecentItems.h"
#include "app/ClientRequestService.h"
#include "app/ClientSetDialogs.h"
#include "app/FrameCommands.h"
#include "app/FrameMessages.h"
#include "app/MainMenu.h"
#include "app/ProductBoxes.h"
#include "settings/ProfileSection.h"
#include "base/TextFuncs.h"
#include "data/DataFile.h"
#include "platform/Commands.h"
#include "platform/Controls.h"
#include "platform/MessagePayload.h"
#include "platform/WinDefs.h"
#include "ui/HColorDialog.h"

namespace {

// Set by the constructor and null again by itself once the client is destroyed, so callers of
// TheClient have to expect null.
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

// Maps a kind to its place in counters_. Kinds without a counter give -1, which IdCounter and
// Counter catch before indexing.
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

// Accepts both kinds of slash, even mixed; a path that ends in one gives an empty name.
std::string BaseName(const std::string& path)
{
    size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

// Works from the title now shown and first strips what an earlier call added, so repeated calls do
// not pile up. "Quelmo [a.prj] /2/" is cut to "Quelmo" and becomes "Quelmo [b.prj] /3/" for
// project b.prj on layer 3. With an open project or a layer other than 0 the result is true even
// if the text comes out the same.
bool ComposeMainTitle(const std::string& current, bool projectOpen, const std::string& projectFile,
                      int layer, std::string& out)
{
    // A plain cut at byte 100 could split a multi-byte character, so Utf8PrefixLength chooses the
    // length.
    std::string t = current.size() <= 100 ? current
                                          : current.substr(0, Utf8PrefixLength(current.c_str(), 100));
    // The project part stands before the layer part, so cutting at " [" removes both; " /" matters
    // only when no project was shown.
    size_t cut = t.find(" [");
    if (cut == std::string::npos)
        cut = t.find(" /");
    if (cut != std::string::npos)
        t.erase(cut);
    // Up to here the text can only have become shorter, so comparing lengths is enough.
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
    // From here on the store reports to this object, through DataNoticeSent and ActiveSetChanged.
    sets_.SetObserver(this);
    // No pointer is kept here; later code finds the object again through ClientEvents::Of.
    new ClientEvents(*this);
    new ClientScriptPorts(*this);
    AttachClientServices(*this);
    CmdContext::Global().SetDataSets(&scriptSets_);
    setBackground(palette().brush(QPalette::Dark));
    // The signal also comes with a null window when none stays active, and the test lets that
    // pass.
    connect(this, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* w) {
        if (DMDIChild* child = AsDMDIChild(w))
            child->Activated();
    });
    RegisterImageWindows();
    RegisterPlotWindows();
    RegisterDataViews();
    RegisterEditorWindows();
    SetupImports();
}

Quelmo::~Quelmo()
{
    // Document windows closing with the client must not report to it.
    closing_ = true;
    CmdContext::Global().SetDataSets(nullptr);
    // The observer is removed before Clear, so emptying the store sends no notices into a client
    // that is being torn down.
    sets_.SetObserver(nullptr);
    sets_.Clear();
}

void Quelmo::SetupWindow()
{
    LoadSettings();
    // The call on the left is needed for its effect and must stay first; if it fails, the status
    // bar is left alone. Toggling turns the stored 0 into 1 although the bar is being hidden, so
    // the 0 is put back afterwards.
    if (EnsureInitialDataSets(*this) && statusBar_ == 0) {
        ToggleStatusBar();
        statusBar_ = 0;
    }
    // The same correction as for the status bar, but independent of the data sets.
    if (toolBar_ == 0) {
        ToggleToolBar();
        toolBar_ = 0;
    }
    BuildContextMenu();
    // Posted rather than called, so the step runs after this function has returned.
    PostCommand(this, CM_STARTUPSTEP);
}

void Quelmo::LoadSettings()
{
    TheRecentMenus().AttachList(RL_DATA);
    TheRecentMenus().AttachList(RL_PROJECTS);
    ProfileSection s(GetProductKey(), "Client");
    toolBar_ = s.ReadInt("Toolbar", 1);
    statusBar_ = s.ReadInt("Statusbar", 1);
    previewLimit_ = s.ReadInt("PreviewLimit", 10000);
    std::string dir;
    // Without a stored directory dataDir_ keeps the value it had.
    if (s.ReadWorkDir(dir))
        dataDir_ = dir;
    char prj[ProfileSection::kFileNameSize];
    if (s.ReadString("PrjFile", prj, sizeof prj, ""))
        projectFile_ = prj;
    // The defaults come first so that the stored colours are laid over a defined palette.
    sets_.Palette().SetDefaults();
    HColorDialog::LoadCustomColors(sets_.Palette(), &s, "RGB%d");
    // -1 means that nothing is configured and leaves the limit as it is. Other negative numbers
    // turn into very large limits through the cast, -2 into 4294967294.
    const int32_t limit = s.ReadInt("CompressionLimit", -1);
    if (limit != -1)
        DataFile::SetCompressionLimit(static_cast<uint32_t>(limit));
    const int32_t level = s.ReadInt("CompressionLevel", -1);
    // Keeps the level between -1 and 9: 12 becomes 9, and -5 becomes -1.
    if (level != -1)
        DataFile::SetCompressionLevel(std::clamp(level, -1, 9));
}

void Quelmo::SaveSettings()
{
    // Handler runs still waiting are dropped with the settings saved.
    if (ClientEvents* events = ClientEvents::Of(this))
        events->ClearEvents();
    {
        ProfileSection s(GetProductKey(), "Client");
        s.WriteInt("Toolbar", toolBar_);
        s.WriteInt("Statusbar", statusBar_);
        s.WriteRecentDir(dataDir_.c_str());
        s.WriteString("PrjFile", projectFile_.c_str());
    }
    // Sent after the block above has ended, so the client's own section is closed before the
    // windows save theirs.
    SendToChildren(UM_SAVESETTINGS, 0, 0);
}

// Points into counters_, so the caller can change the counter through it; null for kinds that have
// none.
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

// Oldest window first; subwindows that are not document windows are left out.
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
    if (child) {
        setActiveSubWindow(child);
        child->FocusView();
        return;
    }
    // No document window stays active: the frame shows the client's menu,
    // with the layer items and the client's tool buttons.
    setActiveSubWindow(nullptr);
    BuildMenuBar(nullptr, true);
}

// The title follows both values, so a change of project should go through here and not through the
// fields alone.
void Quelmo::SetProject(const std::string& file, bool open)
{
    projectFile_ = file;
    projectOpen_ = open;
    UpdateTitle();
}

void Quelmo::UpdateTitle()
{
    // The window's present title is the starting point, and it is set again only when
    // ComposeMainTitle reports a change.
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

// Only posts the command; statusBar_ already holds the state that applies once the main window has
// handled it.
void Quelmo::ToggleStatusBar()
{
    PostCommand(AppMainWindow(), CM_STATUSBARDECORATION);
    statusBar_ = statusBar_ ? 0 : 1;
}

void Quelmo::ToggleToolBar()
{
    PostCommand(AppMainWindow(), CM_TOOLBARDECORATION);
    toolBar_ = toolBar_ ? 0 : 1;
}

void Quelmo::ChildGone(int32_t id)
{
    // With the plot counter at 15304, closing window 15304 lowers it to 15303 and the number is
    // free again. Closing 15303 while 15304 is open changes nothing, since lowering the counter
    // then would hand out 15304 twice.
    if (int32_t* counter = IdCounter(WindowKindOf(id)); counter && *counter == id)
        --*counter;
    // A closed window answers no request of a program, even while it waits
    // for the event loop to delete it.
    windows_.Remove(id);
    if (ClientEvents* events = ClientEvents::Of(this))
        events->WindowGone(id);
}

intptr_t Quelmo::HandleMessage(unsigned msg, uintptr_t wParam, intptr_t lParam)
{
    // Windows that close along with the client still send messages; answering them would work on
    // members already being taken down.
    if (closing_)
        return 0;
    switch (msg) {
    case UM_CHILDACTIVATED:
        // A zero lParam reports that the window with the id in wParam is gone; otherwise a window
        // was activated and only the menu has to follow.
        if (lParam == 0) {
            const auto gone = static_cast<int32_t>(wParam);
            // The id is given back and the window forgotten before the client looks for the next
            // active one.
            ChildGone(gone);
            FollowActiveChild(gone);
            // The area may choose the next active window only once the
            // closing one is gone: look again then.
            QMetaObject::invokeMethod(this, [this] { FollowActiveChild(); }, Qt::QueuedConnection);
        } else {
            BuildMenuBar(ActiveChild(), false);
        }
        return 0;
    case UM_LAYERREQUEST:
        return CurrentLayerRequest(wParam, lParam);
    case UM_MERGEMENU:
        InsertProjectMenu(MessagePayload<MenuDescr>(lParam), wParam != 0);
        return 0;
    case UM_PRINTERCHANGED:
        PrinterChanged(wParam, lParam);
        return 0;
    case UM_SAVESETTINGS:
        SaveSettings();
        return 0;
    case UM_FRAMEMOVED:
        // Windows that keep floating dialogs move them with the frame.
        SendToChildren(UM_FRAMEMOVED, wParam, lParam);
        return 0;
    case UM_FRAMESTATE:
        if (wParam == 1 && lParam > 0)
            sets_.SetModified(true);
        return 0;
    case UM_CLIENTIGNORED:
        return 0;
    case UM_CLIENTREQUEST:
        // Taken as an attach request only when the payload is there and wParam carries the
        // matching code; everything else goes on to the event requests.
        if (const auto* attach = MessagePayload<const CmdAttachRequest>(lParam); attach && wParam == kCmdAttachRequest)
            return AttachToCmdWindow(*attach) ? kMessageHandled : 0;
        if (ClientEvents* events = ClientEvents::Of(this))
            return ServeEventRequest(*events, wParam);
        return 0;
    case UM_SETREQUEST:
        return SetRequest(static_cast<int>(wParam), lParam);
    case UM_LOADDROPPEDFILES:
        // The payload comes in wParam here, unlike the other messages that carry one.
        if (const FileDropRecord* drop = MessagePayload<const FileDropRecord>(wParam))
            return LoadDroppedFiles(drop->names);
        return 0;
    case UM_RUNCMDFILE:
        return RunCmdFileMessage(MessageText(lParam));
    case UM_LOADFILE:
        if (const LoadFileRequest* request = MessagePayload<const LoadFileRequest>(lParam))
            EvLoadFile(static_cast<int>(wParam), *request);
        return 0;
    case UM_PROCESSFILES:
        return static_cast<intptr_t>(ProcessStartupFiles(static_cast<int32_t>(wParam)));
    case UM_OPENRECENT:
        return ClientRecentItems(*this).OpenRecentItem(static_cast<int>(wParam));
    case UM_CLIENTFOCUS:
        return ServeClientFocus(*this, wParam, lParam);
    case UM_SETSTEP:
        return StepActiveSet(MessagePayload<QWidget>(wParam), static_cast<int32_t>(lParam));
    default:
        return PWindow::HandleMessage(msg, wParam, lParam);
    }
}

std::vector<int> Quelmo::ContextMenuIds()
{
    std::vector<int> ids;
    for (const ContextItem& item : kContextMenu)
        ids.push_back(item.id);
    return ids;
}

void Quelmo::BuildContextMenu()
{
    // Built once; a second call keeps the menu and its connections.
    if (contextMenu_)
        return;
    contextMenu_ = new QMenu(this);
    // Commands go to the main window when it is a PWindow and to the client otherwise;
    // contextMenuEvent picks the same target for enabling the items.
    PWindow* target = AsPWindow(window());
    for (const ContextItem& item : kContextMenu) {
        QAction* a = AddCommandItem(contextMenu_, item.id, item.text, target ? target : this);
        if (const char* hint = MainCommandHint(item.id))
            a->setStatusTip(QString::fromUtf8(hint));
    }
    // A popup of its own keeps its status tips to itself: the highlighted
    // item's hint goes to the main window's status bar.
    QObject::connect(contextMenu_, &QMenu::hovered, this, [this](QAction* a) {
        QStatusTipEvent tip(a->statusTip());
        QCoreApplication::sendEvent(this, &tip);
    });
}

void Quelmo::contextMenuEvent(QContextMenuEvent* event)
{
    // Only the empty client area has this menu.
    bool onWindow = false;
    // Hidden subwindows do not count, so a click where one would lie still opens the client's
    // menu.
    for (QMdiSubWindow* w : subWindowList())
        onWindow = onWindow || (w->isVisible() && w->geometry().contains(event->pos()));
    if (!contextMenu_ || onWindow) {
        QMdiArea::contextMenuEvent(event);
        return;
    }
    PWindow* target = AsPWindow(window());
    // Run before each opening, because the menu is kept and its items would otherwise show the
    // state of the last time.
    RunMenuEnablers(contextMenu_, target ? target : this);
    contextMenu_->popup(event->globalPos());
}

// The notice is dispatched first, then the set dialogs are refreshed, and the observer hears of it
// last. A removal refreshes no dialogs; a change passes its own flags on, while other kinds pass a
// fixed combination that includes the renumbering flag.
void Quelmo::DataNoticeSent(const DataNotice& notice)
{
    DispatchDataNotice(notice);
    if (notice.kind != DataNotice::SetRemoval)
        ClientSetDialogs(*this).RefreshSetDialogs(notice.kind == DataNotice::Changed ? notice.flags
                                                                                     : 0x10 | kSetsRenumbered);
    if (observer_)
        observer_(notice);
}

void Quelmo::ActiveSetChanged(int32_t n)
{
    // Does nothing until StepActiveSet has stored an edit field. Sets count from 0 but are shown
    // from 1, so set 0 reads "1. Datensatz".
    if (auto* edit = qobject_cast<QLineEdit*>(setNumberEdit_.data()))
        edit->setText(ToQ(std::to_string(n + 1) + ". Datensatz"));
}

intptr_t Quelmo::StepActiveSet(QWidget* edit, int32_t code)
{
    // The upper half of code must hold the command number, the lower half is the step.
    if ((static_cast<uint32_t>(code) >> 16) != static_cast<uint32_t>(CM_SETNUMBER))
        return 0;
    // Stored before the step, so that ActiveSetChanged can write the new number into this field.
    setNumberEdit_ = edit;
    // The lower half is read as signed, so 0xFFFF steps back by one.
    sets_.StepActiveSet(static_cast<int16_t>(code & 0xFFFF));
    return 0;
}

bool EnsureInitialDataSets(Quelmo& client)
{
    // Set 0 becomes active only after EnsureSet has succeeded; on failure the selection stays
    // untouched and SetupWindow learns of it through the result.
    if (!client.Sets().EnsureSet(2)) {
        ShowProductError(&client, "Nicht genügend Speicher für die Initialisierung der Datensätze vorhanden!");
        return false;
    }
    client.Sets().SelectActiveSet(0);
    return true;
}
