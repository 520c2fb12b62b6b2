// The command-line window's menu for the frame (the popup "&Bearbeiten",
// menu 7261) and the status hints of the command window's commands, which
// the main menu shows for its own items of the command window too.
#pragma once

#include <span>

#include "script/win/EditMenu.h"
#include "shell/MenuDescr.h"

class PWindow;
class QWidget;

// The standard editing commands of the window's edit popup.
enum CmdMenuCommand : int {
    CM_CMDUNDO = 24321,
    CM_CMDCUT = 24322,
    CM_CMDCOPY = 24323,
    CM_CMDPASTE = 24324,
    CM_CMDDELETE = 24325,
    CM_CMDCLEARALL = 24326,
    CM_CMDREDO = 24329,
    // The main menu's command that opens or activates the window.
    CM_CMDSHOWWINDOW = 7494,
};

// Status hints.
inline constexpr char kHintRunCmdFile[] = "Datei im Befehlszeilenfenster ausführen lassen";
inline constexpr char kHintRedrawViews[] = "Alle Datenansichtsfenster neu zeichnen";
inline constexpr char kHintClearCmdWindow[] = "Löscht den Inhalt des Befehlszeilenfensters";
inline constexpr char kHintShowCmdWindow[] = "Befehlszeilenfenster öffnen/aktivieren";

// The status hint of a command; null when it has none.
const char* CmdStatusHint(int id);

// The title and the items of the popup the window merges into the frame's
// menu (a null text is a separator).
inline constexpr char kCmdEditPopupTitle[] = "&Bearbeiten";
std::span<const EditMenuItem> CmdWindowMenu();

// Builds the popup as a child of parent with its items sending to target,
// and describes it as the edit group of a merged menu.
MenuDescr BuildCmdWindowMenu(QWidget* parent, PWindow* target);
