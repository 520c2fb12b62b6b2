// The image window frame (see BitmapFrame.h).
#include "imagewin/BitmapFrame.h"

#include <QMenu>
#include <QMdiArea>
#include <QMenuBar>

#include "imagewin/BitmapView.h"
#include "imagewin/PromptQuestions.h"
#include "imagewin/ImageWindowMenus.h"
#include "imagewin/ImageWindowCommands.h"
#include "script/WindowRegistry.h"
#include "settings/Edition.h"
#include "shell/PrivateMessages.h"
#include "shell/ProjectWindowRecord.h"
#include "settings/ProfileSection.h"
#include "platform/Commands.h"
#include "platform/MessagePayload.h"
#include "shell/RecentMenu.h"
#include "shell/WindowQueries.h"

BitmapFrame::BitmapFrame(QWidget* client, int32_t id, BitmapView* view)
    : DMDIChild(client, "", id, view), view_(view)
{
    Init();
}

BitmapFrame::BitmapFrame(QWidget* client, int32_t* counter, BitmapView* view)
    : DMDIChild(client, "", counter, view), view_(view)
{
    Init();
}

BitmapFrame::~BitmapFrame() = default;

void BitmapFrame::Init()
{
    view_->SetFrame(this);
    view_->UpdateTitle();
    // The command language finds the window's port by its id.
    if (ClientQueries* client = ClientQueriesOf(Client()); client && client->Windows())
        client->Windows()->AddImageWindow(WindowId(), view_->Scripting());
}

void BitmapFrame::SetupWindow()
{
    // The image windows' recent lists live in "BmpView" (attached once).
    TheRecentMenus().AttachList(RL_IMAGES);
    view_->SetupWindow();
    menuType_ = view_->Settings().menuType;
    SetMenuType(-2);
}

void BitmapFrame::SetMenuType(int type)
{
    const int value = type == -1 ? 1 - menuType_ : type;
    if ((value == 0 || value == 1) && value != menuType_) {
        menuType_ = value;
        view_->Settings().menuType = value;
        ProfileSection section(GetProductKey(), kBmpViewSection);
        BmpViewSettings::WriteMenuType(section, value);
    }
    // The items call the frame, which hands the view's commands on.
    auto menu = std::make_unique<QMenuBar>();
    BuildImageWindowMenu(kFullMenu + menuType_, menu.get(), this);
    ConnectPopups(menu.get());
    MenuDescr descr;
    for (QAction* a : menu->actions())
        if (QMenu* popup = a->menu())
            descr.popups.push_back(popup);
    // File 1, edit 4 (3 reduced), container removed, object 1 (the view popup).
    descr.groups = {1, static_cast<int>(descr.popups.size()) - 2, -1, 1, 0, 0};
    // The client puts its project popup at the top of the file popup.
    SendPayloadTo(Client(), UM_MERGEMENU, 0, descr);
    std::unique_ptr<QMenuBar> old = std::move(menu_);
    menu_ = std::move(menu);
    descr_ = std::move(descr);
    // The main window shows the new menu at once when this frame is active.
    if (auto* client = qobject_cast<QMdiArea*>(Client()); client && client->activeSubWindow() == this)
        SendMessageTo(Client(), UM_CHILDACTIVATED, static_cast<uintptr_t>(WindowId()), 1);
    // The old menu goes later: its item may be the one that called us.
    if (old)
        old.release()->deleteLater();
}

void BitmapFrame::ConnectPopups(QMenuBar* menu)
{
    for (QMenu* popup : menu->findChildren<QMenu*>()) {
        QObject::connect(popup, &QMenu::aboutToShow, popup, [this, popup] {
            RecentMenuSet& recent = TheRecentMenus();
            recent.FileMenu(RL_IMAGES).Refresh(popup, this);
            recent.DirMenu(RL_IMAGES).Refresh(popup, this);
            RunMenuEnablers(popup, this);
        });
    }
}

PWindow* BitmapFrame::MainWindow() const
{
    QWidget* top = window();
    return top != this ? AsPWindow(top) : nullptr;
}

bool BitmapFrame::SaveProcessing()
{
    return view_->Processing().Save(false, 0, false);
}

void BitmapFrame::DescribeForProject(ProjectWindowRecord& record)
{
    record.contentFlag = 1;
}

const char* BitmapFrame::WriteProjectData(xdfile& f)
{
    return view_->Document().WriteProcessing(f, true);
}

const char* BitmapFrame::ReadFromProject(xdfile& f, const char* sourcePath)
{
    ImageDocument& doc = view_->Document();
    if (const char* error = doc.ReadProcessing(f, -1, 1, sourcePath))
        return error;
    std::vector<std::string> held;
    if (!doc.GetImageArray() && doc.List().Count() > 0) {
        auto* prompts = dynamic_cast<PromptQuestions*>(&doc.Questions());
        if (prompts)
            prompts->HoldErrors(&held);
        doc.ShowLoadedMaster();
        if (prompts)
            prompts->HoldErrors(nullptr);
    }
    doc.Redraw(true);
    if (held.empty())
        return nullptr;
    // "<file> :\n\n<text>": the project's box names the file with the window.
    loadError_ = held.front();
    const size_t cut = loadError_.find(" :\n\n");
    if (cut != std::string::npos)
        loadError_.erase(0, cut + 4);
    return loadError_.c_str();
}

std::string BitmapFrame::ProjectPicture() const
{
    const ImageDocument& doc = view_->Document();
    if (doc.List().HasMaster())
        return doc.List().Name(doc.List().Master_Index);
    return doc.FileImage().name;
}

bool BitmapFrame::CanClose()
{
    if (!(State() & CHILD_FORCED_CLOSE) && !view_->CanClose())
        return false;
    view_->SaveSettings(BMPSET_ALL);
    return true;
}

intptr_t BitmapFrame::HandleMessage(unsigned msg, uintptr_t wParam, intptr_t lParam)
{
    switch (msg) {
    case UM_SAVESETTINGS:
        view_->SaveSettings(BMPSET_ALL);
        return 0;
    case UM_SETMODIFIED:
        StateRequest(1);
        return 0;
    default:
        return DMDIChild::HandleMessage(msg, wParam, lParam);
    }
}

void BitmapFrame::HandleCommand(int id, int code, QObject* sender)
{
    if (id == CM_REDUCEMENUS) {
        SetMenuType(-1);
        return;
    }
    // The view's table first, then the document window's handlers, then the
    // main window's (the client's commands in the frame's menu, the exit).
    if (BitmapView::HasCommand(id))
        view_->HandleCommand(id, code, sender);
    else if (DMDIChild::HandlesCommand(id))
        DMDIChild::HandleCommand(id, code, sender);
    else if (PWindow* main = MainWindow())
        main->HandleCommand(id, code, sender);
}

void BitmapFrame::EnableCommand(CommandEnabler& ce)
{
    if (ce.id == CM_REDUCEMENUS) {
        ce.Enable(true);
        ce.SetCheck(menuType_ == 1);
        return;
    }
    if (BitmapView::HasCommand(ce.id))
        view_->EnableCommand(ce);
    else if (DMDIChild::KnowsCommand(ce.id))
        DMDIChild::EnableCommand(ce);
    else if (PWindow* main = MainWindow())
        main->EnableCommand(ce);
}

bool BitmapFrame::HandlesCommand(int id) const
{
    return id == CM_REDUCEMENUS || BitmapView::HandlesOwnCommand(id) || DMDIChild::HandlesCommand(id);
}

bool BitmapFrame::KnowsCommand(int id) const
{
    return id == CM_REDUCEMENUS || BitmapView::HasCommand(id) || DMDIChild::KnowsCommand(id);
}
