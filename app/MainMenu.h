// The main menu 7100 and its accelerator table: popups and command items with
// the program's texts (accelerator hints after a tab, trailing blanks kept),
// and the keys that send commands without a menu.
#pragma once

#include <vector>

class PWindow;
class QKeySequence;
class QMenu;
class QMenuBar;
class QWidget;

// Menu resources of the program.
constexpr int kMainMenuId = 7100;
constexpr int kProjectMenuId = 7102;
// The window-list anchor of the "&Fenster" popup.
constexpr int kMoreWindowsId = 32010;

// Fills bar with menu 7100; every item sends its command to target.
void BuildMainMenu(QMenuBar* bar, PWindow* target);
// The project menu 7102 as a popup of parent.
QMenu* BuildProjectMenu(QWidget* parent, PWindow* target);

struct Accelerator {
    int key;  // Qt key combination
    int command;
};
// The status hints of the client's own items that no feature table holds;
// null for others.
const char* ClientCommandHint(int id);

// The status hint of an item of the main window's menus (the command
// window's, the data-set commands' or the client's own); null for none.
const char* MainCommandHint(int id);

// Accelerator table 7100.
const std::vector<Accelerator>& MainAccelerators();
