// UM_CLIENTFOCUS on the MDI client (see ClientFocus.h).
#include "app/ClientFocus.h"

#include <QApplication>
#include <QPointer>
#include <utility>
#include <vector>

#include "app/Quelmo.h"
#include "platform/MessagePayload.h"
#include "shell/DMDIChild.h"

namespace {

QWidget* LentWindow(intptr_t lParam)
{
    if (QWidget* w = MessagePayload<QWidget>(lParam))
        return w;
    if (QPointer<QWidget>* p = MessagePayload<QPointer<QWidget>>(lParam))
        return p->data();
    return nullptr;
}

// The document window that was active last and can be seen.
DMDIChild* LastActiveVisible(Quelmo& client)
{
    const QList<QMdiSubWindow*> order = client.subWindowList(QMdiArea::ActivationHistoryOrder);
    for (auto it = order.crbegin(); it != order.crend(); ++it)
        if (DMDIChild* child = AsDMDIChild(*it); child && child->isVisible())
            return child;
    return nullptr;
}

// One request, once the activations in progress have been handled.
void ServeFocus(Quelmo& client, uintptr_t wParam, QWidget* lent)
{
    switch (wParam) {
    case 0:
        if (lent) {
            if (DMDIChild* child = AsDMDIChild(lent); child && child->mdiArea() == &client) {
                client.ActivateChild(child);
            } else {
                lent->activateWindow();
                lent->setFocus();
            }
        }
        break;
    case 1: {
        // While the dialog is active the main window is not, and the client
        // names the window that becomes active again as its current one.
        DMDIChild* active = client.ActiveChild();
        if (!active)
            active = AsDMDIChild(client.currentSubWindow());
        if (active && active->isMaximized())
            return;
        QPointer<QWidget> focus = QApplication::focusWidget();
        client.ActivateChild(nullptr);
        // Back to the dialog that had it; a widget of a document window
        // would make that window active again.
        if (focus && !client.isAncestorOf(focus))
            focus->setFocus();
        break;
    }
    case 2:
        if (!client.ActiveChild())
            if (DMDIChild* last = LastActiveVisible(client))
                client.ActivateChild(last);
        break;
    default:
        break;
    }
}

struct FocusRequest {
    uintptr_t wParam;
    QPointer<QWidget> lent;
};

// Requests that came while an earlier one waited for the activations.
bool g_focusWaiting = false;
std::vector<FocusRequest> g_focusCameMeanwhile;

}  // namespace

intptr_t ServeClientFocus(Quelmo& client, uintptr_t wParam, intptr_t lParam)
{
    FocusRequest mine{wParam, wParam == 0 ? LentWindow(lParam) : nullptr};
    // A request that comes while an earlier one waits is served after it:
    // the manager's "menu to the client", posted just before it closed, must
    // not take the window of before away again once its closing has
    // brought it back.
    if (g_focusWaiting) {
        g_focusCameMeanwhile.push_back(std::move(mine));
        return 1;
    }
    // The activations that closing or opening a dialog set off come first.
    QPointer<Quelmo> alive(&client);
    g_focusWaiting = true;
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    g_focusWaiting = false;
    std::vector<FocusRequest> queue{std::move(mine)};
    for (FocusRequest& r : g_focusCameMeanwhile)
        queue.push_back(std::move(r));
    g_focusCameMeanwhile.clear();
    for (const FocusRequest& r : queue)
        if (alive && (r.wParam != 0 || r.lent))
            ServeFocus(*alive, r.wParam, r.lent.data());
    return 1;
}
