// A scripted TextImportUi for the text import tests: records messages and
// file errors, answers the dialog and the questions from queues.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "data/TextImportSettings.h"

// Stands in for the import's user interface without a window: calls are logged in public members,
// and the two queues hand out the scripted replies from the front. With its queue empty a dialog
// is accepted and a question gets a no, so a test scripts just the replies that differ.
class ScriptedTextImportUi : public TextImportUi {
public:
    bool RunDialog(TextImportSettings& settings) override
    {
        ++dialogs;
        // Copied before edit runs, so seen shows what the importer proposed, not what the test
        // made of it.
        seen.push_back(settings);
        if (edit)
            edit(settings);
        if (dialogAnswers.empty())
            return true;
        bool ok = dialogAnswers.front();
        dialogAnswers.pop_front();
        return ok;
    }
    void ShowMessage(const char* text, const char* caption) override
    {
        messages.push_back(std::string(caption) + "|" + text);
    }
    void FileError(const char* name, const char* text, const char* caption) override
    {
        fileErrors.push_back(std::string(caption) + "|" + name + " :\n\n" + text);
    }
    bool AskYesNo(const char* text, const char* caption) override
    {
        questions.push_back(std::string(caption) + "|" + text);
        if (answers.empty())
            return false;
        bool yes = answers.front();
        answers.pop_front();
        return yes;
    }
    void SetBusy(bool busy) override { busyCalls += busy ? 1 : 0; }
    // Null gets a text of its own, since a std::string can't be built from a null pointer.
    void StatusText(const char* text) override { status.push_back(text ? text : "<reset>"); }

    int dialogs = 0;
    int busyCalls = 0;
    std::vector<TextImportSettings> seen;
    std::function<void(TextImportSettings&)> edit;
    std::deque<bool> dialogAnswers;
    std::deque<bool> answers;
    std::vector<std::string> messages;
    std::vector<std::string> fileErrors;
    std::vector<std::string> questions;
    std::vector<std::string> status;
};
