// The modeless settings dialogs of a printable diagram window (layout,
// legend, axis scaling, curve styles, polynomial) as one family: what the
// window asks of each, and the factory that makes them.
#pragma once

#include <functional>
#include <string>

#include "ui/HDialog.h"

class DiagPrnWidget;

class DiagSettingsDialog : public HDialog {
public:
    using HDialog::HDialog;
    // Shows object index first (part: the curve text hit, 32 the colour
    // reference; for the axis dialog 1 when its text was hit).
    virtual void SelectObject(int index, int part) {}
    // Reloads the contents from the diagram; arg: the selection to keep or
    // show (-2 keep the axis, -1 keep the curve).
    virtual void Refresh(int arg) {}
};

// What a member of the family is made with.
struct SettingsDialogArgs {
    int kind = 0;   // SettingsDialogKind
    int index = 0;
    int part = 0;
    std::string caption;
};

// Makes the dialog of a kind for the window; null when there is none.
using SettingsDialogFactory = std::function<DiagSettingsDialog*(DiagPrnWidget& owner, const SettingsDialogArgs& args)>;
