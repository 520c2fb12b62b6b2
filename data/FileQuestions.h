// The questions and reports that naming, creating and saving data files need
// of their owner window. The window layer answers them with its message boxes
// and dialogs; tests answer them from a script.
#pragma once

#include <string>
#include <vector>

class XFileData;

class FileQuestions {
public:
    // The save-conflict dialog's variants and its button ids.
    static constexpr int kNumberOrOverwrite = 15450;
    static constexpr int kAppendOrOverwrite = 15451;
    static constexpr int kFirstButton = 15452;   // "&Durchnummerieren" / "&Anhängen"
    static constexpr int kOverwriteButton = 15453;
    static constexpr int kCancel = 2;

    virtual ~FileQuestions() = default;

    // The chosen file exists: asks in the given variant, captioned with the
    // name; returns the button pressed (kFirstButton, kOverwriteButton or
    // kCancel).
    virtual int SaveConflict(int variant, const char* caption) = 0;
    // A question with Yes and No; true for Yes.
    virtual bool AskYesNo(const char* text, const char* caption) = 0;
    // Reports a failed file operation naming the file (caption null: the
    // default caption).
    virtual void FileError(const char* name, const char* text, const char* caption) = 0;
    // A plain error box with the caption.
    virtual void ShowError(const char* text, const char* caption) = 0;
    // Runs the open dialog (open set) or the save dialog with data's dialog
    // data: flags, filters and the one selected, folder, proposed name and
    // default extension. False when cancelled; else files holds the chosen
    // full paths (several only when the flags allow multiple selection) and
    // filterIndex the filter in force, counted from 1.
    virtual bool ChooseFiles(const XFileData& data, bool open, const char* caption,
                             std::vector<std::string>& files, int& filterIndex) = 0;
};
