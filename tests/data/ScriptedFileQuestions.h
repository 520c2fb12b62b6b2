// A FileQuestions owner for tests: answers from a script and records what it
// was asked and told.
#pragma once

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
    std::vector<std::string> errors;    // "caption|text|name"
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
        errors.push_back(std::string(caption) + "|" + text + "|" + name);
    }
    int ChooseFile(XFileData&, bool, const char*) override
    {
        ++dialogs;
        return 0;
    }
};
