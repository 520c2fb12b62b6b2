// The menu button (see MenuButton.h).
#include "ui/MenuButton.h"

#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QStyle>

#include "platform/Commands.h"
#include "platform/Controls.h"
#include "platform/PWindow.h"

// Opens a popup menu on a left press or the space bar and sends the chosen command to the window's
// HandleCommand. Both inputs go through SetState, which draws the button down and calls ShowMenu;
// that blocks until the menu closes and then releases the button. down_ keeps a second press from
// opening the menu again meanwhile.
MenuButton::MenuButton(QWidget* parent, int ctrlId) : QPushButton(parent)
{
    SetCtrlId(this, ctrlId);
    setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
}

MenuButton::~MenuButton() = default;

// Deletes the menu held before; null makes ShowMenu fall back on the menu resource.
void MenuButton::SetMenu(QMenu* menu) { menu_.reset(menu); }

QPoint MenuButton::PopupPosition(int menuWidth) const
{
    QPoint anchor;
    if (align_ == AlignLeft)
        anchor = QPoint(0, height());
    else if (align_ == AlignRight)
        anchor = QPoint(width(), height());
    else
        anchor = QPoint(width() / 2, height());
    QPoint global = mapToGlobal(anchor);
    // The anchor lies on the button's lower edge. With a button 80 wide and a menu 200 wide, the
    // menu starts 120 left of the button when right-aligned and 60 left when centred.
    if (align_ == AlignRight)
        global.rx() -= menuWidth;
    else if (align_ != AlignLeft)
        global.rx() -= menuWidth / 2;
    return global;
}

void MenuButton::SetState(bool pressed)
{
    if (pressed) {
        if (down_)
            return;
        down_ = true;
        setDown(true);
        if (!hasFocus())
            setFocus();
        // Draws the pressed state at once, before the menu's own loop takes over.
        repaint();
        ShowMenu();
    } else if (down_) {
        down_ = false;
        setDown(false);
        repaint();
    }
}

void MenuButton::ShowMenu()
{
    // The menu's loop may handle a message that destroys the dialog, and with
    // it this button and its menus: nothing of them is touched afterwards.
    QPointer<MenuButton> self(this);
    QPointer<QMenu> loaded;
    QMenu* menu = menu_.get();
    if (!menu) {
        loaded = LoadMenuResource(CtrlId(this), this);
        menu = loaded.data();
    }
    if (menu) {
        QAction* chosen = menu->exec(PopupPosition(menu->sizeHint().width()));
        if (!self)
            return;
        int id = ActionCommandId(chosen);
        if (id != 0)
            if (PWindow* pw = AsPWindow(window()))
                pw->HandleCommand(id, 0, this);
        // The command may have destroyed the button as well, so the check is repeated.
        if (!self)
            return;
    }
    // Null when the button's own menu was shown, and deleting null does nothing.
    delete loaded.data();
    SetState(false);
}

void MenuButton::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton)
        SetState(true);
    else
        QPushButton::mousePressEvent(e);
}

void MenuButton::keyPressEvent(QKeyEvent* e)
{
    // Repeats from a held key go to the base class, so they do not reopen the menu.
    if (e->key() == Qt::Key_Space && !e->isAutoRepeat())
        SetState(true);
    else
        QPushButton::keyPressEvent(e);
}
