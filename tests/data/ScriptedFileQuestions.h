// A FileQuestions owner for tests: answers from a script and records what it
// was asked and told.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "data/FileQuestions.h"
#include "data/XFileData.h"

class ScriptedFileQuestions : public FileQuestions {
public:
    std::deque<int> conflictAnswers;
    std::deque<bool> yesNoAnswers;
    std::vector<std::string> asked;     // "variant:caption" or "yesno:text"
    std::vector<std::string> errors;    // "caption|text|name" or "caption|text"
    // Answers of the file dialogs (an empty list cancels), and what each
    // dialog was asked: open or save, its flags and caption.
    std::deque<std::vector<std::string>> fileAnswers;
    // The filter in force with each answer (1-based); none queued keeps it.
    std::deque<int> filterAnswers;
    struct Dialog {
        bool open;
        uint32_t flags;
        std::string caption;
    };
    std::vector<Dialog> dialogsAsked;
    int dialogs = 0;

    int SaveConflict(int variant, const char* caption) override
    {
        asked.push_back(std::to_string(variant) + ":" + caption);
        if (conflictAnswers.empty())
            return kCancel;
        int answer = conflictAnswers.front();
        conflictAnswers.pop_front();
        return answer;
    }
    bool AskYesNo(const char* text, const char* caption) override
    {
        asked.push_back(std::string("yesno:") + caption + "|" + text);
        if (yesNoAnswers.empty())
            return false;
        bool answer = yesNoAnswers.front();
        yesNoAnswers.pop_front();
        return answer;
    }
    void FileError(const char* name, const char* text, const char* caption) override
    {
        errors.push_back(std::string(caption ? caption : "(default)") + "|" + text + "|" + name);
    }
    void ShowError(const char* text, const char* caption) override
    {
        errors.push_back(std::string(caption) + "|" + text);
    }
    bool ChooseFiles(const XFileData& data, bool open, const char* caption, std::vector<std::string>& files,
                     int& filterIndex) override
    {
        ++dialogs;
        if (!filterAnswers.empty()) {
            filterIndex = filterAnswers.front();
            filterAnswers.pop_front();
        }
        dialogsAsked.push_back({open, data.DialogFlags(), caption ? caption : ""});
        if (fileAnswers.empty())
            return false;
        files = fileAnswers.front();
        fileAnswers.pop_front();
        return !files.empty();
    }
};
