// The text controls' context menus (see EditMenu.h).
#include "script/win/EditMenu.h"

#include <QMenu>

int ExecEditMenu(QWidget* owner, const EditMenuItem* items, size_t count, const QPoint& pos)
{
    QMenu menu(owner);
    for (size_t i = 0; i < count; ++i) {
        if (!items[i].text) {
            menu.addSeparator();
            continue;
        }
        menu.addAction(QString::fromUtf8(items[i].text))->setData(items[i].id);
    }
    QAction* chosen = menu.exec(pos);
    return chosen ? chosen->data().toInt() : 0;
}
