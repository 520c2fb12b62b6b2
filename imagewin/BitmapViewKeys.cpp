// The image window's keys, key menus and context menu (see BitmapView.h):
// a key of the keyboard table goes to the frame as its command, ahead of the
// main window's shortcuts; the key menus and the context menu are popups of
// the view whose items reach the frame.
#include "imagewin/BitmapView.h"

#include <QContextMenuEvent>
#include <QEvent>
#include <QKeyEvent>
#include <QMenu>

#include "imagewin/BitmapFrame.h"
#include "imagewin/ImageWindowCommands.h"
#include "imagewin/ImageWindowKeys.h"
#include "imagewin/ImageWindowMenus.h"
#include "platform/Commands.h"

namespace {

// The menus of the key commands 17830 .. 17836 (17832 has none).
int KeyMenuOf(int command)
{
    static const int kMenus[] = {kDarkKeyMenu, kFlatKeyMenu, 0, kBadPixelKeyMenu,
                                 kSectionKeyMenu, kCopyKeyMenu, kListKeyMenu};
    const int i = command - CM_KEYMENU_FIRST;
    return i >= 0 && i < 7 ? kMenus[i] : 0;
}

} // namespace

bool BitmapView::KeyCommand(int key, Qt::KeyboardModifiers modifiers, const QString& text)
{
    const int id = ImageWindowKeyCommand(key, modifiers, text);
    if (id == 0)
        return false;
    PWindow* target = frame_ ? static_cast<PWindow*>(frame_) : this;
    // As with the main window's keys, a greyed command is not sent.
    CommandEnabler ce(id);
    target->EnableCommand(ce);
    if (ce.enabled)
        target->HandleCommand(id, 1, nullptr);
    return true;
}

bool BitmapView::event(QEvent* event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (ImageWindowKeyCommand(key->key(), key->modifiers(), key->text()) != 0) {
            // Taken here, the key arrives as a key press instead of a shortcut.
            event->accept();
            return true;
        }
    }
    return QAbstractScrollArea::event(event);
}

void BitmapView::keyPressEvent(QKeyEvent* event)
{
    if (KeyCommand(event->key(), event->modifiers(), event->text()))
        event->accept();
    else
        QAbstractScrollArea::keyPressEvent(event);
}

void BitmapView::contextMenuEvent(QContextMenuEvent* event)
{
    const QPoint pos = viewport()->mapFromGlobal(event->globalPos());
    ShowPopupMenu(kContextMenu, -1, &pos);
    event->accept();
}

void BitmapView::CmKeyMenu(int id, int, QObject*)
{
    if (const int menu = KeyMenuOf(id))
        ShowPopupMenu(menu, -1);
}

void BitmapView::ShowPopupMenu(int menuId, int position, const QPoint* pos)
{
    PWindow* target = frame_ ? static_cast<PWindow*>(frame_) : this;
    QMenu* menu = BuildImageWindowPopup(menuId, this, target);
    if (!menu)
        return;
    if (popup_)
        popup_->close();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QMenu* shown = menu;
    if (position >= 0) {
        QAction* a = menu->actions().value(position);
        if (!a || !a->menu()) {
            delete menu;
            return;
        }
        shown = a->menu();
        shown->setParent(this, shown->windowFlags());
        shown->setAttribute(Qt::WA_DeleteOnClose);
        delete menu;
    }
    for (QMenu* m : shown->findChildren<QMenu*>())
        connect(m, &QMenu::aboutToShow, m, [m, target] { RunMenuEnablers(m, target); });
    RunMenuEnablers(shown, target);
    popup_ = shown;
    shown->popup(viewport()->mapToGlobal(pos ? *pos : QPoint(100, 100)));
}
