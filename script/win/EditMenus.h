// The frame menus of the editor windows: menu 16201 of the editor (the
// popups "&Datei", "&Bearbeiten" and "F&ormat") and, for the project
// description, the same menu with the file group of menu 16207; and the keys
// of the accelerator tables 16201 and 16207.
#pragma once

#include <span>

#include "script/win/EditMenu.h"
#include "shell/MenuDescr.h"

class PWindow;
class QWidget;

// The framework's editing and file commands the editor windows serve.
enum EditStandardCommand : int {
    CM_EDITUNDO = 24321,
    CM_EDITCUT = 24322,
    CM_EDITCOPY = 24323,
    CM_EDITPASTE = 24324,
    CM_EDITDELETE = 24325,
    CM_EDITCLEARALL = 24326,
    CM_EDITREDO = 24329,
    CM_EDITNEW = 24331,
    CM_EDITSAVE = 24333,
    CM_EDITFIND = 24351,
    CM_EDITREPLACE = 24352,
    CM_EDITFINDNEXT = 24353,
    CM_EDITPRINTERSETUP = 11714,
    CM_EDITEXIT = 24310,
    CM_EDITFILEINFO = 7162,
};

struct EditMenuPopup {
    const char* title;
    std::span<const EditMenuItem> items;
};

// The popups of the editor's menu, or of the project description's.
std::span<const EditMenuPopup> EditorMenuPopups(bool description);

// Builds the popups as children of parent, their items sending to target,
// as the file, edit and object groups of a merged menu.
MenuDescr BuildEditorMenu(QWidget* parent, PWindow* target, bool description);
// The keys of the accelerator table as actions of parent sending to target;
// in control (the text) they are taken before any shortcut of the main
// window, so that a key both have (Strg+S, Strg+O) reaches the editor.
void AddEditorKeys(QWidget* parent, QWidget* control, PWindow* target);
