// The text controls' context menus (see EditMenu.h).
#include "script/win/EditMenu.h"

#include <QMenu>

// Each action carries its command id as data, and exec blocks until the menu closes. No choice
// gives a null action and so 0, which is why a selectable item needs an id other than 0.
int ExecEditMenu(QWidget* owner, const EditMenuItem* items, size_t count, const QPoint& pos)
{
    QMenu menu(owner);
    for (size_t i = 0; i < count; ++i) {
        if (!items[i].text) {
            menu.addSeparator();
            continue;
        }
        QAction* action = menu.addAction(QString::fromUtf8(items[i].text));
        action->setData(items[i].id);
        if (items[i].hint)
            action->setStatusTip(QString::fromUtf8(items[i].hint));
    }
    QAction* chosen = menu.exec(pos);
    return chosen ? chosen->data().toInt() : 0;
}

