// The plot window's menu 6800 and its accelerator table: one row per
// command item with its popup path, German text, status hint, enabling rule
// and keys, from which the frame's menu bar and keys are built.
#pragma once

#include <span>
#include <vector>

#include "plot/PlotCommands.h"

class PWindow;
class QMenuBar;

constexpr int kPlotMenuId = 6800;

struct PlotMenuRow {
    int id;
    // The popups from the top of the menu bar down, separated by '|'.
    const char* popup;
    const char* text;
    const char* hint;  // null: no status hint
    PlotRule rule;
    int keys[2];       // Qt key combinations, 0: none
};

// The command items of the window's own popups, in menu order.
std::span<const PlotMenuRow> PlotMenuRows();
// The row of a command id; null when none.
const PlotMenuRow* FindPlotMenuRow(int id);
// The status hint of a command of the window's menu; null for none.
const char* PlotCommandHint(int id);
// The rule of a command (Always for ids without a row).
PlotRule PlotCommandRule(int id);

// Fills bar with menu 6800 (the application's items of "&Datei" and the
// "&Hilfe" popup included); every item sends its command to target.
void BuildPlotMenu(QMenuBar* bar, PWindow* target);

struct PlotAccelerator {
    int key;  // Qt key combination
    int command;
};
// Accelerator table 6800.
const std::vector<PlotAccelerator>& PlotAccelerators();
// The command of a key combination; 0 when the table has none.
int PlotKeyCommand(int keyCombination);
