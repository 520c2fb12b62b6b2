// The fit window's frame menus: 9300 while a model exists, 9301 without one,
// each a list of rows (popup path, command, text) from which the popups
// for the main window's menu bar are built, the status hints of the string
// table, and the keys of each menu.
#pragma once

#include <span>
#include <vector>

#include "shell/MenuDescr.h"

class PWindow;
class QWidget;

constexpr int kFitModelMenu = 9300;
constexpr int kFitPlainMenu = 9301;

struct FitMenuRow {
    // The popups from the menu bar down, separated by '|'.
    const char* popup;
    int id;            // 0: a separator
    const char* text;
};

struct FitMenuKey {
    int key;  // Qt key combination
    int command;
};

std::span<const FitMenuRow> FitMenuRows(int menu);
// The keys of the menu: those its item texts name.
std::span<const FitMenuKey> FitMenuKeys(int menu);
// The status hint of a command (null: none).
const char* FitCommandHint(int id);

// The popups of the menu with their groups (file, edit, and for 9300 the
// view as the container); each item sends its command to target.
MenuDescr BuildFitMenu(int menu, QWidget* parent, PWindow* target);
