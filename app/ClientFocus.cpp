// UM_CLIENTFOCUS on the MDI client (see ClientFocus.h).
#include "app/ClientFocus.h"

#include <QApplication>
#include <QPointer>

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

}  // namespace

intptr_t ServeClientFocus(Quelmo& client, uintptr_t wParam, intptr_t lParam)
{
    // The activations that closing or opening a dialog set off come first.
    QPointer<Quelmo> alive(&client);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    if (!alive)
        return 1;
    switch (wParam) {
    case 0:
        if (QWidget* w = LentWindow(lParam)) {
            if (DMDIChild* child = AsDMDIChild(w); child && child->mdiArea() == &client) {
                client.ActivateChild(child);
            } else {
                w->activateWindow();
                w->setFocus();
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
            return 1;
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
    return 1;
}
