// The document of the command-line window: the readers of the command files
// and texts being run, the statement-block machine, echo, close-after-run and
// the pause. It is the host of the programs it runs; everything it does not
// serve itself (text output, questions, the pump, the dialogs) goes to the
// window through the port; the client's windows, services, sets, started
// programs and pipes its programs reach through the client's ports.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "data/DroppedFiles.h"
#include "script/CmdBlockState.h"
#include "script/CmdReader.h"
#include "script/CmdHost.h"

class CmdContext;
class CmdWindowServices;
class XFileData;

// What the document asks of its window.
class CmdWindowPort {
public:
    virtual ~CmdWindowPort() = default;
    // Text output into the window.
    virtual void WriteText(const std::string& text) {}
    // Clears the window's text.
    virtual void ClearText() {}
    // Lets the event loop process waiting events (Esc among them).
    virtual void Pump() {}
    // A yes/no question; true for yes.
    virtual bool AskYesNo(const std::string& caption, const std::string& text) { return false; }
    // False for a window whose programs may not read or write files or reach
    // pipes (a fuzz run): text files, file facts and pipes then answer 0.
    virtual bool FileAccess() const { return true; }
    // A list dialog for one choice; the chosen index, -1 when cancelled.
    virtual int32_t ChooseFromList(const std::string& /*caption*/, const std::string& /*prompt*/,
                                   const std::vector<std::string>& /*items*/)
    {
        return -1;
    }
    // The open dialog "Befehldatei ausführen (*.qcm)"; empty when cancelled.
    // missing: the name of a macro file that was not found (a file of a
    // fixed name the window's macro menu runs, see CmdFileSearch); the
    // dialog names and proposes it. Empty for every other search.
    virtual std::string ChooseCommandFile(const std::string& /*missing*/) { return {}; }
    // The client's file dialog for data files with that title (the proposed
    // name preset); empty when cancelled.
    virtual std::string AskTextFile(const char* title, const std::string& proposed) { return {}; }
    // The file error box with a name and a text.
    virtual void FileError(const std::string& name, const std::string& text) {}
    // The client's file data for data files (its dialogs, questions and
    // backup extension), through which text saves go; null: saves replace
    // the file without questions.
    virtual XFileData* ClientFileData() { return nullptr; }
    // The dialogs and the client's file data through which the window serves
    // message boxes, input and file dialogs and the window-kind query (see
    // CmdWindowRequests.h); none: those requests are not served.
    virtual CmdWindowServices* Services() { return nullptr; }
    // EXIT of a program run with may-close: the window closes after the run.
    virtual void CloseAfterRun() {}
    // A command file chosen in the dialog goes to the top of the recent
    // command files.
    virtual void AddRecentCommandFile(const std::string& path) {}
    // The program changed data sets (setsChanged: the context's changed
    // flag) or the arguments listed: the window posts the view updates to the
    // client and to the window it is attached to.
    virtual void PostViewUpdates(bool setsChanged, const std::vector<int32_t>& changedArgs) {}
};

// Result code of a normal end (and of a stop) of a run.
constexpr int32_t kCmdRunEnded = -105;

// How a command file that is not found is looked for: in the run dialog
// (every name a program, a button, the menu or the command line gives), or
// in a dialog that names the missing file (the macros of the image window,
// which run files of fixed names).
enum class CmdFileSearch { RunDialog, NamedMacro };

class CmdDocument : public CmdHost {
public:
    explicit CmdDocument(CmdWindowPort& port, CmdContext* context = nullptr);
    ~CmdDocument() override;

    // Runs a text (the lines of a typed input, a selected block, a button's
    // command); the run's result code.
    int32_t RunText(const std::string& text, bool silent);
    // A command file: resolved by name (the directory of the last command
    // file is tried too, then the dialog), opened and run. True when the
    // dialog chose the file; *result receives the run's code (0 when nothing
    // ran). search: which dialog looks for a file that is not found.
    bool RunFile(const std::string& name, bool silent, std::string* chosen = nullptr, int32_t* result = nullptr,
                 CmdFileSearch search = CmdFileSearch::RunDialog);
    // Pushes a reader for the file; false (with the file error box) when it
    // cannot be opened.
    bool OpenCommandFile(const std::string& path);
    // The whole text of a command file (resolved as RunFile does); false when
    // the dialog was cancelled or the file could not be read.
    bool LoadCommandFile(const std::string& name, std::string& text);
    // Runs the readers until they end, a stop or an error.
    int32_t RunReaders(bool mayClose, bool silent);

    // Esc: the run stops at its next check.
    void Stop() { blocks_.Set(CMD_RUN_STOP, true); }
    bool IsStopped() const { return blocks_.Has(CMD_RUN_STOP); }
    bool Echo() const { return echo_; }
    void SetEcho(bool on) { echo_ = on; }
    bool CloseRequested() const { return closeRequested_; }
    bool IsWaiting() const { return waiting_; }
    // Esc or the window's timer: a pending pause ends.
    void EndPause() { waiting_ = false; }
    // A run is in progress (a reader is open).
    bool IsRunning() const { return reader_ != nullptr; }
    const CmdBlockState& Blocks() const { return blocks_; }
    // The window's file selection (dropped files, SELECTFILES, open dialogs).
    DroppedFiles& Selection() { return selection_; }
    // Lets the event loop run once and then as long as a pause lasts; true
    // (with the block state reset) when the run was stopped meanwhile.
    bool WaitWhilePaused();

    // The client whose windows, services, programs and pipes the programs
    // reach directly; none: they reach none.
    void SetClient(CmdClient* client) { client_ = client; }
    CmdPorts Ports() override { return client_ ? client_->ScriptPorts() : CmdPorts{}; }

    // The requests of its programs (see CmdHost.h).
    int32_t Exit() override;
    int32_t Quit() override;
    void ReportError(const std::string& text) override;
    int32_t Exec(const CmdExecForm& form) override;
    int32_t LoadCommandText(const std::string& name, std::string& text) override;
    int32_t Echo(int32_t on) override;
    int32_t Clear() override;
    int32_t Print(const std::string& text) override;
    int32_t PrintArray(Arry& array, const char* format) override;
    int32_t Pause(int32_t ms) override;
    int32_t MessageBox(const CmdMessageBoxForm& form) override;
    int32_t InputNumbers(const CmdInputForm& form, const std::vector<double*>& values) override;
    int32_t InputText(const CmdInputForm& form, std::string& text) override;
    int32_t InputArray(const CmdInputForm& form, Arry& array) override;
    int32_t InputSet(const CmdInputForm& form, int32_t set) override;
    int32_t FileDialog(const CmdFileDialogForm& form, std::string& name) override;
    int32_t WindowKindOffset(int32_t id) override;
    int32_t SelectedFile(int32_t index, std::string& name) override;
    int32_t SelectedCount() override;
    int32_t SelectFiles(const std::string& list) override;
    int32_t FileInfo(NewStr& text, int32_t code, const char** namePart) override;
    int32_t ReadText(int32_t code, const std::string& name, const int32_t* range, std::string& text) override;
    int32_t WriteText(int32_t code, const std::string& name, const std::string& text, int32_t mode) override;
    int32_t Block(CmdBlockStatement statement, bool condition) override;
    int32_t ForEach(CmdForEachState& state) override;
    int32_t ForRgb(CmdPixelLoopState& state) override;

private:
    int32_t RunStatements(const std::string& line, bool echo);
    // The closing brace of a block; true when the run loops back.
    bool CloseBlock();
    void WriteTextLine(const std::string& line);
    void PushReader(std::unique_ptr<CmdReader> reader);
    void PopReader();
    // The pipe choice and the pipes' replies and writes (a pipe port is
    // needed: without one they are not served).
    int32_t ChoosePipe(const CmdFileDialogForm& form, std::string& name);
    int32_t AskPipe(const std::string& name, const int32_t* range, std::string& text);
    int32_t WritePipe(const std::string& name, const std::string& text);
    // The path of a command file: as given, in the directory of the last
    // command file, or chosen in the dialog of the search (chosenInDialog);
    // empty when cancelled.
    std::string Resolve(const std::string& name, bool* chosenInDialog,
                        CmdFileSearch search = CmdFileSearch::RunDialog);
    // Hands the context's change marks to the window's view updates.
    void PostViewUpdates();
    void Write(const std::string& text) { port_.WriteText(text); }
    CmdWindowServices& Services();

    CmdWindowPort& port_;
    CmdContext* context_;
    CmdClient* client_ = nullptr;
    DroppedFiles selection_;
    CmdBlockState blocks_;
    std::unique_ptr<CmdReader> reader_;
    std::vector<std::unique_ptr<CmdReader>> suspended_;
    std::string lastDirectory_;
    std::string lastLine_;
    bool echo_ = true;
    bool closeRequested_ = false;
    bool tooDeep_ = false;   // the run was stopped at the nesting limit
    bool waiting_ = false;
    std::chrono::steady_clock::time_point waitUntil_;
};
