// The image window's two main menus, the full one (17810) and the reduced one
// (17811), written as tables: every item carries its command id, popups stay
// popups, and the Bayer popups carry the id their enabler is found under.
#pragma once

class PWindow;
class QMenu;
class QMenuBar;
class QWidget;

constexpr int kFullMenu = 17810;
constexpr int kReducedMenu = 17811;
// The view's context menu and the menus the key commands show.
constexpr int kContextMenu = 17814;
constexpr int kDarkKeyMenu = 17816;
constexpr int kFlatKeyMenu = 17817;
constexpr int kBadPixelKeyMenu = 17819;
constexpr int kSectionKeyMenu = 17820;
constexpr int kCopyKeyMenu = 17821;
constexpr int kListKeyMenu = 17822;

// Fills the bar with the popups of the menu; items call target's commands.
// False (and an untouched bar) for another id.
bool BuildImageWindowMenu(int menuId, QMenuBar* bar, PWindow* target);
// The context menu or a key menu as a popup of parent; items call target's
// commands. Null for another id.
QMenu* BuildImageWindowPopup(int menuId, QWidget* parent, PWindow* target);
