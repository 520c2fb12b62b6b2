// A push button that opens a popup menu as soon as it is pressed; the chosen
// command goes to the button's window like a menu command. Without a menu of
// its own it shows the menu resource whose id is the button's control id.
#pragma once

#include <QPushButton>
#include <memory>

class QMenu;

class MenuButton : public QPushButton {
public:
    enum Align { AlignLeft = 0, AlignCenter = 4, AlignRight = 8 };

    MenuButton(QWidget* parent, int ctrlId);
    ~MenuButton() override;

    // Replaces the menu; the button owns it.
    void SetMenu(QMenu* menu);
    int MenuAlign() const { return align_; }

    // Pressed: shows the menu (nothing when already down); released: draws
    // the button up again.
    void SetState(bool pressed);
    void ShowMenu();

    // Where the popup's top-left goes for a menu of that width (global).
    QPoint PopupPosition(int menuWidth) const;

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    std::unique_ptr<QMenu> menu_;
    int align_ = AlignRight;
    bool down_ = false;
};
