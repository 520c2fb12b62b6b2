// The image window frame (see BitmapFrame.h).
#include "imagewin/BitmapFrame.h"

#include <QMenuBar>

#include "imagewin/BitmapView.h"
#include "imagewin/ImageWindowMenus.h"
#include "imagewin/ImageWindowCommands.h"
#include "settings/Edition.h"
#include "shell/PrivateMessages.h"
#include "settings/ProfileSection.h"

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
}

void BitmapFrame::SetupWindow()
{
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
    // The old menu goes later: its item may be the one that called us.
    if (menu_)
        menu_.release()->deleteLater();
    menu_ = std::move(menu);
}

bool BitmapFrame::SaveProcessing()
{
    return view_->SaveProcessingFile(false, 0, false);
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
    // The view's table first, then the document window's.
    if (BitmapView::HasCommand(id))
        view_->HandleCommand(id, code, sender);
    else
        DMDIChild::HandleCommand(id, code, sender);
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
    else
        DMDIChild::EnableCommand(ce);
}
