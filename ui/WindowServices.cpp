// The messaging services (see WindowServices.h).
#include "ui/WindowServices.h"

#include <QMainWindow>
#include <QMdiArea>
#include <QMenu>

#include "data/ParamBlock.h"
#include "ui/ClientServices.h"
#include "platform/Commands.h"
#include "platform/MessagePayload.h"
#include "platform/PWindow.h"

namespace {

// The frame's messages this file sends, by number.
constexpr unsigned kStatusText = 1124;     // UM_STATUSTEXT

} // namespace

// Without STM_CLIENT the main window itself is the target. With it, the frame's central widget is
// tried first and then all descendants are searched, so an MDI area nested deeper is still found.
QWidget* MainWindowTarget(int flags)
{
    QWidget* main = AppMainWindow();
    if (!main || !(flags & STM_CLIENT))
        return main;
    if (auto* frame = qobject_cast<QMainWindow*>(main))
        if (auto* area = qobject_cast<QMdiArea*>(frame->centralWidget()))
            return area;
    return main->findChild<QMdiArea*>();
}

intptr_t SendToMainWindow(QWidget* window, unsigned msg, uintptr_t wParam, intptr_t lParam, int flags)
{
    (void)window;
    QWidget* target = MainWindowTarget(flags);
    if (!target)
        return 0;
    // Posting returns before the message is handled, so the handler's own result reaches the
    // caller only on the sending path below.
    if (flags & STM_POST)
        return PostMessageTo(target, msg, wParam, lParam) ? 1 : 0;
    return SendMessageTo(target, msg, wParam, lParam);
}

void PostBusyText(QWidget* window, const char* text)
{
    (void)window;
    if (QWidget* main = AppMainWindow())
        PostTextMessageTo(main, kStatusText, 2, text);
}

void SendBusyText(QWidget* window, const char* text)
{
    (void)window;
    if (QWidget* main = AppMainWindow())
        SendTextMessageTo(main, kStatusText, 2, text);
}

// A null held is the only mark of a menu not yet loaded, so a load that yields null is tried again
// at the next call.
QMenu* LoadMenuOnce(QMenu*& held, int menuId)
{
    if (!held)
        held = LoadMenuResource(menuId, nullptr);
    return held;
}

void DestroyHeldMenu(QMenu*& held)
{
    delete held;
    // Cleared so that a second call deletes nothing and LoadMenuOnce can load the menu afresh.
    held = nullptr;
}

bool SendParamBlockChange(QWidget* window, const ParamBlock* block, ParamBlock& copy, bool force)
{
    if (!block || block->Empty())
        return false;
    // Compared before TakeFrom, which overwrites the old data.
    if (!force && block->SameData(copy))
        return false;
    copy.TakeFrom(*block);
    (void)window;
    if (ClientServices* client = TheClientServices())
        client->WindowEvent(copy.Elements());
    return true;
}
