// The image window's two main menus, the full one (17810) and the reduced one
// (17811), written as tables: every item carries its command id, popups stay
// popups, and the Bayer popups carry the id their enabler is found under.
#pragma once

class PWindow;
class QMenuBar;

constexpr int kFullMenu = 17810;
constexpr int kReducedMenu = 17811;

// Fills the bar with the popups of the menu; items call target's commands.
// False (and an untouched bar) for another id.
bool BuildImageWindowMenu(int menuId, QMenuBar* bar, PWindow* target);
