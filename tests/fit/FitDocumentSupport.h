// Stand-ins of the fit document's window: a view that records every notice,
// scripted questions, a client with data sets and a recording fit dialog.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "diagram/Diagram.h"
#include "fit/FitArrays.h"
#include "fit/FitDocument.h"
#include "fit/FitPorts.h"
#include "fuzz/FitDocumentFuzz.h"

// The quiet view of the fuzz target, recording what a test looks at.
class RecordingFitView : public fitdoc_fuzz::QuietView {
public:
    std::string ViewTitle() const override { return title; }
    void SetWindowTitle(const std::string& t) override { windowTitle = t; }
    void MarkStale() override { ++stale; }
    void FreeImage() override { calls.push_back("free"); }
    void Redraw() override { ++redraws; }
    void PostRecompute() override { ++posts; }
    // A pass is counted when busy goes on; switching it off changes nothing here. The count rises
    // before onPass runs, and onPass is called from inside the document's own call, so a test can
    // use it to send the document a request while the pass is still under way.
    void SetBusy(bool on) override
    {
        if (on) {
            ++passes;
            if (onPass)
                onPass();
        }
    }
    void AttachCurve(int c) override { calls.push_back("attach" + std::to_string(c)); }
    void DetachCurve(int c) override { calls.push_back("detach" + std::to_string(c)); }
    void ShowDataOnly() override { calls.push_back("dataonly"); }
    void FitAxes() override { ++axesFits; }
    bool LogX() const override { return logX; }
    void SetParameterText(const std::string& text) override
    {
        parameterText = text;
        ++parameterTexts;
    }
    uint32_t RangeDialogPos() const override { return rangePos; }
    void OpenRangeDialogAt(uint32_t pos) override { openedRangeAt = pos; }

    std::string title = "Kurvenfit 1";
    std::string windowTitle;
    std::string parameterText;
    int parameterTexts = 0;
    int stale = 0, redraws = 0, posts = 0, passes = 0, axesFits = 0;
    // Curve and image notices share this list in the order they arrive, so a test can compare the
    // whole sequence. Redraws, posts and the like go to counters instead and do not disturb that
    // comparison.
    std::vector<std::string> calls;
    bool logX = false;
    uint32_t rangePos = 0x80008000u;
    uint32_t openedRangeAt = 0;
    std::function<void()> onPass;
};

// Answers at once from the public fields, which a test sets beforehand, and logs the texts so that
// a test can check what was asked or reported.
class ScriptedFitQuestions : public FitQuestions {
public:
    // A save conflict is answered with overwrite and leaves no entry in asked.
    int SaveConflict(int, const char*) override { return kOverwriteButton; }
    bool AskYesNo(const char* text, const char*) override
    {
        asked.push_back(text);
        return yesNo;
    }
    // Entries read "name: text" here and "caption|text" in ShowError, so the separator tells the
    // two kinds apart. A null argument is logged as an empty string.
    void FileError(const char* name, const char* text, const char*) override
    {
        errors.push_back(std::string(name ? name : "") + ": " + (text ? text : ""));
    }
    void ShowError(const char* text, const char* caption) override
    {
        errors.push_back(std::string(caption ? caption : "") + "|" + (text ? text : ""));
    }
    // An empty fileName plays the user cancelling: the result is false and the caller's list stays
    // as it was. Otherwise the list is replaced by that one name.
    bool ChooseFiles(const XFileData&, bool, const char*, std::vector<std::string>& files, int&) override
    {
        if (fileName.empty())
            return false;
        files = {fileName};
        return true;
    }
    bool AskOkCancel(const char* text, const char*) override
    {
        asked.push_back(text);
        return okCancel;
    }
    Answer AskYesNoCancel(const char* text, const char*) override
    {
        asked.push_back(text);
        return yesNoCancel;
    }
    // Values of index from -1 up are returned as they stand, without a check against count;
    // anything lower returns the preset. With the initial -2 and a preset of 3 the answer is 3.
    int AskIndex(const char* text, const char*, int count, int preset) override
    {
        asked.push_back(text);
        lastCount = count;
        lastPreset = preset;
        return index < -1 ? preset : index;
    }
    // The description is handed back unedited. A negative commentCheck leaves the caller's check
    // box state alone, 0 clears it and a positive value sets it. Prompt and checkText must not be
    // null, since both are joined into a string.
    bool EditComment(std::string& description, bool& checked, const char* prompt, const char* checkText,
                     const char*) override
    {
        asked.push_back(std::string(prompt) + "/" + checkText);
        if (commentCheck >= 0)
            checked = commentCheck != 0;
        (void)description;
        return commentOk;
    }

    std::vector<std::string> asked;
    std::vector<std::string> errors;
    bool yesNo = true;
    bool okCancel = true;
    Answer yesNoCancel = Answer::No;
    int index = -2;  // -2: take the preset
    int lastCount = 0, lastPreset = -1;
    int commentCheck = -1;
    bool commentOk = true;
    std::string fileName;
};

class RecordingFitDialog : public FitDialogHook {
public:
    int TakeValues() override { return takeResult; }
    void ShowParameters(int code) override { shown.push_back(code); }
    // The eight bytes are 0x10 to 0x17, each different, so a swapped or shifted byte shows up when
    // the state comes back through RestoreState.
    void SaveState(uint8_t state[8]) const override
    {
        for (int i = 0; i < 8; ++i)
            state[i] = static_cast<uint8_t>(0x10 + i);
    }
    void RestoreState(const uint8_t state[8]) override { restored.assign(state, state + 8); }

    int takeResult = 0;
    std::vector<int> shown;
    std::vector<uint8_t> restored;
};

class FakeFitClient : public FitClient {
public:
    // The document is borrowed, not owned. With a null pointer TransferDataSet reports failure
    // instead of delivering data.
    explicit FakeFitClient(FitDocument* d = nullptr) : doc(d) {}
    bool SetTitle(int32_t n, std::string& t) override
    {
        auto it = titles.find(n);
        if (it == titles.end())
            return false;
        t = it->second;
        return true;
    }
    // The number is logged before the check, so refused transfers count too. It does not choose
    // the set: the first entry of sets is delivered whatever was asked for, and the document's own
    // error text is passed on.
    const char* TransferDataSet(int32_t n, bool reference) override
    {
        transfers.push_back(n);
        if (!doc || sets.empty())
            return "Datentransfer nicht möglich!";
        auto& s = sets.front();
        Arry x = FitArrayOf(s.first);
        Arry y = FitArrayOf(s.second);
        const char* error = doc->TakeData(x, y, reference ? 1 : 0);
        return error;
    }
    const char* PutFitOnClipboard(const uint8_t* bytes, uint64_t length) override
    {
        clip.assign(bytes, bytes + length);
        return nullptr;
    }
    void AddRecentFit(const char* name) override { recent.push_back(name); }
    void LoadData(const char* name) override { dataLoads.push_back(name ? name : ""); }

    FitDocument* doc;
    std::map<int32_t, std::string> titles;
    std::vector<std::pair<std::vector<double>, std::vector<double>>> sets;
    std::vector<int32_t> transfers;
    std::vector<uint8_t> clip;
    std::vector<std::string> recent;
    std::vector<std::string> dataLoads;
};

// The range dialog's limits of the simulation grid, committed as the dialog
// does.
inline void SetFitSimRange(FitDocument& doc, double from, double to)
{
    // Starts from a copy of the present state, so that committing the two limits leaves the other
    // grid settings as they were.
    FitGridState grid = doc.Grid();
    grid.simFrom = from;
    grid.simTo = to;
    doc.CommitGrid(grid);
}

// A document with its stand-ins.
struct FitDocumentRig {
    // The order of these members matters, because they are built from top to bottom: doc is
    // constructed with view and questions, and client with the address of doc. On destruction the
    // view and the questions outlive the document.
    RecordingFitView view;
    ScriptedFitQuestions questions;
    FitDocument doc{view, questions, -1};
    FakeFitClient client{&doc};
    FitDocumentRig() { doc.SetClient(&client); }

    // Hands the data straight to the document and not through the client, so client.transfers
    // stays empty. The error text of TakeData is dropped here.
    void SetData(const std::vector<double>& x, const std::vector<double>& y, int kind = 4)
    {
        Arry ax = FitArrayOf(x);
        Arry ay = FitArrayOf(y);
        doc.TakeData(ax, ay, kind);
    }
};
