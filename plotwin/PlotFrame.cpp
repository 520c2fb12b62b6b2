// The plot window's frame (see PlotFrame.h).
#include "plotwin/PlotFrame.h"
#include "shell/ProjectWindowRecord.h"

#include <QAction>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>

#include "platform/Commands.h"
#include "platform/MessagePayload.h"
#include "plotwin/PlotMenu.h"
#include "plotwin/PlotScriptPort.h"
#include "plotwin/PlotWidget.h"
#include "plotwin/PlotWindowCommands.h"
#include "script/WindowRegistry.h"
#include "shell/PrivateMessages.h"
#include "shell/RecentMenu.h"
#include "shell/WindowQueries.h"

namespace {

constexpr const char* kCloseQuestion = "Plotfenster schließen: sollen die Plotdaten zuvor gesichert werden?";

}  // namespace

PlotFrame::PlotFrame(QWidget* client, int32_t id, PlotWidget* view) : DMDIChild(client, "", id, view), view_(view)
{
    Init();
}

PlotFrame::PlotFrame(QWidget* client, int32_t* counter, PlotWidget* view)
    : DMDIChild(client, "", counter, view), view_(view)
{
    Init();
}

PlotFrame::~PlotFrame()
{
    if (view_)
        view_->removeEventFilter(this);
}

void PlotFrame::Init()
{
    commands_ = std::make_unique<PlotWindowCommands>(*view_);
    // The command language finds the page's port by the window's id.
    script_ = std::make_unique<PlotScriptPort>(*view_);
    if (ClientQueries* client = ClientQueriesOf(Client()); client && client->Windows())
        client->Windows()->AddPlotWindow(WindowId(), *script_);
    view_->installEventFilter(this);
    menu_ = std::make_unique<QMenuBar>();
    BuildPlotMenu(menu_.get(), this);
    for (QMenu* popup : menu_->findChildren<QMenu*>()) {
        QObject::connect(popup, &QMenu::aboutToShow, popup, [this, popup] {
            RecentMenuSet& recent = TheRecentMenus();
            recent.FileMenu(RL_PLOTS).Refresh(popup, this);
            recent.DirMenu(RL_PLOTS).Refresh(popup, this);
            RunMenuEnablers(popup, this);
        });
    }
    // File 1, edit 5, container 1 ("A&nsicht"), object removed; the main
    // window keeps its window and help popups.
    for (QAction* a : menu_->actions())
        if (QMenu* popup = a->menu(); popup && descr_.popups.size() < 7)
            descr_.popups.push_back(popup);
    descr_.groups = {1, 5, 1, -1, 0, 0};
    // The client puts its project popup at the top of the file popup.
    SendPayloadTo(Client(), UM_MERGEMENU, 0, descr_);
}

void PlotFrame::SetupWindow()
{
    TheRecentMenus().AttachList(RL_PLOTS);
    view_->ReadSettings();
    // The elements file and the metafile take the plot file's name.
    const std::string name = view_->PlotFile().GetName();
    if (!name.empty()) {
        if (!*view_->ElementsFile().GetName())
            view_->SetFileBaseName(name.c_str(), kBaseElementsFile);
        if (!*view_->Metafile().GetName())
            view_->SetFileBaseName(name.c_str(), kBaseMetafile);
    }
    view_->LoadPageSettings();
    view_->UpdateCaption(nullptr);
    view_->setAcceptDrops(true);
}

int32_t PlotFrame::ReportState(int32_t pair[2]) const
{
    pair[0] = 1;
    pair[1] = static_cast<int32_t>(view_->GetStateFlags());
    return kStateMarker;
}

void PlotFrame::RestoreState(const int32_t pair[2])
{
    if (pair[0] >= 1)
        view_->SetStateFlags(static_cast<uint32_t>(pair[1]));
}

void PlotFrame::DescribeForProject(ProjectWindowRecord& record)
{
    ReportState(record.descriptor);
    record.contentFlag = 1;
}

const char* PlotFrame::WriteProjectData(xdfile& f)
{
    return view_->WriteProjectPlot(f);
}

bool PlotFrame::StateRequest(int code)
{
    // A forced close leaves the page's file alone.
    if (code == STATE_MARK_FORCED)
        view_->SetNamedByFile(false);
    return DMDIChild::StateRequest(code);
}

bool PlotFrame::CanClose()
{
    if (!(State() & CHILD_FORCED_CLOSE) && !view_->QuerySave(kCloseQuestion))
        return false;
    view_->SaveSettings();
    return true;
}

intptr_t PlotFrame::HandleMessage(unsigned msg, uintptr_t wParam, intptr_t lParam)
{
    if (msg == UM_SAVESETTINGS) {
        view_->SaveSettings();
        return 0;
    }
    return DMDIChild::HandleMessage(msg, wParam, lParam);
}

PWindow* PlotFrame::MainWindow() const
{
    QWidget* top = window();
    return top != this ? AsPWindow(top) : nullptr;
}

void PlotFrame::HandleCommand(int id, int code, QObject* sender)
{
    // The page's table first, then the document window's handlers, then the
    // main window's (the client's commands in the frame's menu, the exit).
    if (commands_->Handle(id, code, sender))
        return;
    if (DMDIChild::KnowsCommand(id))
        DMDIChild::HandleCommand(id, code, sender);
    else if (PWindow* main = MainWindow())
        main->HandleCommand(id, code, sender);
}

void PlotFrame::EnableCommand(CommandEnabler& ce)
{
    if (commands_->Enable(ce))
        return;
    if (DMDIChild::KnowsCommand(ce.id))
        DMDIChild::EnableCommand(ce);
    else if (PWindow* main = MainWindow())
        main->EnableCommand(ce);
}

bool PlotFrame::HandlesCommand(int id) const
{
    return PlotWindowCommands::Handles(id) || DMDIChild::HandlesCommand(id);
}

bool PlotFrame::KnowsCommand(int id) const
{
    return PlotWindowCommands::Knows(id) || DMDIChild::KnowsCommand(id);
}

bool PlotFrame::RunKey(int keyCombination)
{
    const int id = PlotKeyCommand(keyCombination);
    if (id == 0)
        return false;
    // As with the main window's keys, a greyed command is not sent.
    CommandEnabler ce(id);
    EnableCommand(ce);
    if (ce.enabled)
        HandleCommand(id, 1, nullptr);
    return true;
}

bool PlotFrame::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == view_ && (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress)) {
        auto* key = static_cast<QKeyEvent*>(event);
        const int combination = key->keyCombination().toCombined();
        if (PlotKeyCommand(combination) != 0) {
            event->accept();
            // Taken as an override, the key comes back as a key press.
            if (event->type() == QEvent::KeyPress)
                RunKey(combination);
            return true;
        }
    }
    return DMDIChild::eventFilter(watched, event);
}
