// The questions and reports of file naming, creating and saving, asked for a
// window through the application's prompts: the file dialogs with the
// file-name object's dialog data, the save-conflict dialog, yes/no questions
// and the file error box.
#pragma once

#include <QPointer>
#include <QWidget>

#include "data/FileQuestions.h"

class WindowFileQuestions : public FileQuestions {
public:
    // owner (may be null) owns the dialogs and boxes.
    explicit WindowFileQuestions(QWidget* owner) : owner_(owner) {}

    int SaveConflict(int variant, const char* caption) override;
    bool AskYesNo(const char* text, const char* caption) override;
    void FileError(const char* name, const char* text, const char* caption) override;
    void ShowError(const char* text, const char* caption) override;
    // A file that must exist but is missing is reported ("Die Datei wurde
    // nicht gefunden!") and the dialog asks again.
    bool ChooseFiles(const XFileData& data, bool open, const char* caption, std::vector<std::string>& files,
                     int& filterIndex) override;

private:
    QPointer<QWidget> owner_;
};
