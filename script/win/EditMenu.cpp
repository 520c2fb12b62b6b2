// The text controls' context menus (see EditMenu.h).
#include "script/win/EditMenu.h"

#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QUrl>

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

std::vector<std::string> DroppedLocalFiles(QDropEvent& event)
{
    std::vector<std::string> files;
    if (!event.mimeData()->hasUrls())
        return files;
    for (const QUrl& url : event.mimeData()->urls())
        if (url.isLocalFile())
            files.push_back(url.toLocalFile().toStdString());
    if (!files.empty())
        event.acceptProposedAction();
    return files;
}
