// Message boxes shown with Qt: a small box of the program's own (icon, text,
// the German button labels) whose Help button opens the stored message-box
// help topic and keeps the box open. Buttons carry their answer as control id.
// Files, values, colours and fonts are asked with Qt's own dialogs (not the
// desktop's, so they behave alike everywhere); the save conflict with the
// program's own dialog.
#pragma once

#include <QStringList>

#include "platform/Prompts.h"

class QDialog;

class QtPrompts : public Prompts {
public:
    int MessageBox(QWidget* owner, const std::string& text, const std::string& caption,
                   unsigned style) override;
    FileAnswer OpenFiles(QWidget* owner, const FileQuestion& question) override;
    FileAnswer SaveFile(QWidget* owner, const FileQuestion& question) override;
    bool InputValue(QWidget* owner, const std::string& caption, const std::string& prompt,
                    std::string& text) override;
    using Prompts::ChooseColor;
    // Qt's own colour dialog (not the desktop's) with all 16 custom colours
    // set before the run, whatever Qt kept from an earlier one; its "Hilfe"
    // button (id 1038) opens the topic.
    bool ChooseColor(QWidget* owner, ColorQuestion& q) override;
    bool ChooseDirectory(QWidget* owner, const std::string& title, std::string& dir) override;
    bool ChooseFont(QWidget* owner, QFont& font) override;
    int SaveConflict(QWidget* owner, int variant, const std::string& caption) override;
};

// A filter string as Qt's name filters: "Text (*.txt)" with the patterns
// once more behind, so Qt finds them in the last brackets.
QStringList QtNameFilters(const std::string& filter);

// Builds the box without showing it (used by MessageBox and to render it).
QDialog* MakeMessageBoxDialog(QWidget* owner, const std::string& text, const std::string& caption,
                              unsigned style);
