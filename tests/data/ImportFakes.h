// A scripted ImportHost for the import tests: records every question, box
// and notice, and answers from queues (no answer left: cancel).
#pragma once

#include <deque>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "base/Arry.h"
#include "data/ImportRequest.h"
#include "data/UserButtonSet.h"
#include "support/TestEnv.h"

// The values of a one-dimensional array (none for an empty one).
inline std::vector<double> ImportedValues(const Arry& a)
{
    // The size is asked for only when the array is not empty; otherwise the vector is returned
    // without elements.
    std::vector<double> v;
    if (!a.IsEmpty())
        for (uint32_t i = 0; i < a.GetSize1D(); ++i)
            v.push_back(a.GetDouble1D(i));
    return v;
}

// A file name in a folder of the test's own, so that names stay as given.
inline std::string ImportTestPath(const std::string& folder, const std::string& name)
{
    // The result of mkdir is ignored because several names may be asked for in the same folder,
    // and from the second call on it already exists. Only this one level is created.
    const std::string dir = TestTempPath(folder);
    (void)::mkdir(dir.c_str(), 0700);
    return dir + "/" + name;
}

// A test fills the answer queues first, runs the import, then compares `log`, `notices` and the
// other records. Each question takes one answer from the front of its own queue, so answers must
// be queued in the order in which questions of that kind come.
class ScriptedImportHost : public ImportHost {
public:
    struct IndexAnswer {
        int32_t choice;
        bool checked;
    };

    int32_t AskIndex(const char* caption, const char* prompt, int32_t highest, int32_t proposal,
                     const char* checkText, bool* checked) override
    {
        log.push_back(std::string("index|") + caption + "|" + prompt + "|" + std::to_string(highest) + "|" +
                      std::to_string(proposal) + "|" + (checkText ? checkText : "<none>") + "|" +
                      (checked && *checked ? "on" : "off"));
        // Without an answer -1 is returned and `*checked` keeps the caller's value.
        if (indexAnswers.empty())
            return -1;
        IndexAnswer a = indexAnswers.front();
        indexAnswers.pop_front();
        if (checked)
            *checked = a.checked;
        return a.choice;
    }
    int AskYesNoCancel(const char* text, const char* caption) override
    {
        log.push_back(std::string("ync|") + caption + "|" + text);
        if (yncAnswers.empty())
            return kAnswerCancel;
        int a = yncAnswers.front();
        yncAnswers.pop_front();
        return a;
    }
    bool AskYesNo(const char* text, const char* caption) override
    {
        log.push_back(std::string("yn|") + caption + "|" + text);
        // There is no cancel here, so an empty queue answers no.
        if (ynAnswers.empty())
            return false;
        bool a = ynAnswers.front();
        ynAnswers.pop_front();
        return a;
    }
    void ShowError(const char* text, const char* caption) override
    {
        // A null caption is logged as "<product>", which lets a test tell it from a caption that
        // was given.
        log.push_back(std::string("error|") + (caption ? caption : "<product>") + "|" + text);
    }
    void FileError(const char* name, const char* text, const char* caption) override
    {
        log.push_back(std::string("file|") + caption + "|" + name + " :\n\n" + text);
    }
    // Goes up and down by one, so it is back at 0 when every SetBusy(true) has had its
    // SetBusy(false).
    void SetBusy(bool busy) override { busyCount += busy ? 1 : -1; }
    void AddRecentDataFile(const char* path) override { recent.push_back(path ? path : ""); }
    bool ReplaceLayerNames(const std::vector<std::string>& names) override
    {
        // Only the latest list is kept; each call replaces the one before.
        layerNames = names;
        return true;
    }
    bool LoadUserButton(xdfile& file, uint32_t entry, const char** error) override
    {
        // Without a button set the load is refused and `*error` is left untouched. With one the
        // result is true even if LoadObject returns an error text; the caller sees that through
        // `*error`.
        if (!buttons)
            return false;
        *error = buttons->LoadObject(file, entry);
        return true;
    }
    // Both kinds of notice go into one list, so a test can check their order relative to each
    // other.
    void AnnounceSetChange(int32_t set) override { notices.push_back("change " + std::to_string(set)); }
    void AnnounceSetData(int32_t set) override { notices.push_back("data " + std::to_string(set)); }

    std::deque<IndexAnswer> indexAnswers;
    std::deque<int> yncAnswers;
    std::deque<bool> ynAnswers;
    std::vector<std::string> log;
    std::vector<std::string> notices;
    std::vector<std::string> recent;
    std::vector<std::string> layerNames;
    // Not owned: the test sets it and must keep the set alive while the host is in use.
    UserButtonSet* buttons = nullptr;
    int busyCount = 0;
};
