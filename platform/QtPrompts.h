// Message boxes shown with Qt: a small box of the program's own (icon, text,
// the German button labels) whose Help button opens the stored message-box
// help topic and keeps the box open. Buttons carry their answer as control id.
#pragma once

#include "platform/Prompts.h"

class QDialog;

class QtPrompts : public Prompts {
public:
    int MessageBox(QWidget* owner, const std::string& text, const std::string& caption,
                   unsigned style) override;
};

// Builds the box without showing it (used by MessageBox and to render it).
QDialog* MakeMessageBoxDialog(QWidget* owner, const std::string& text, const std::string& caption,
                              unsigned style);
