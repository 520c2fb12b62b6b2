// The document of the command-line window: the readers of the command files
// and texts being run, the statement-block machine, echo, close-after-run and
// the pause. It is the host of the programs it runs; everything it does not
// serve itself (text output, questions, the pump, the dialogs, starting
// programs) goes to the window through the port; the client's windows,
// services and sets its programs reach through the client's ports.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "data/DroppedFiles.h"
#include "script/CmdBlockState.h"
#include "script/CmdReader.h"
#include "script/CmdRequest.h"

class CmdPipePort;
class CmdContext;
class CmdProcessPort;
class XFileData;

// What the document asks of its window.
class CmdWindowPort {
public:
    virtual ~CmdWindowPort() = default;
    // Text output into the window.
    virtual void WriteText(const std::string& text) = 0;
    // Clears the window's text.
    virtual void ClearText() {}
    // Lets the event loop process waiting events (Esc among them).
    virtual void Pump() {}
    // A yes/no question; true for yes.
    virtual bool AskYesNo(const std::string& caption, const std::string& text) = 0;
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
    // missing: the name of a command file that was not found (empty when
    // none was named); the dialog proposes it.
    virtual std::string ChooseCommandFile(const std::string& /*missing*/) { return {}; }
    // The client's file dialog for data files with that title (the proposed
    // name preset); empty when cancelled.
    virtual std::string AskTextFile(const char* title, const std::string& proposed) { return {}; }
    // The file error box with a name and a text.
    virtual void FileError(const std::string& name, const std::string& text) = 0;
    // The client's file data for data files (its dialogs, questions and
    // backup extension), through which text saves go; null: saves replace
    // the file without questions.
    virtual XFileData* ClientFileData() { return nullptr; }
    // Every request the document does not serve itself; a port that does not
    // serve one leaves type and status at -1.
    virtual void ForwardRequest(CmdRequest& request)
    {
        request.type = -1;
        request.status = -1;
    }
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
    // ran).
    bool RunFile(const std::string& name, bool silent, std::string* chosen = nullptr, int32_t* result = nullptr);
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
    // Programs started by EXEC go through this port (none: the request goes
    // to the window).
    void SetProcessPort(CmdProcessPort* port) { processPort_ = port; }
    // Named pipes go through this port (none: the requests go to the window).
    void SetPipePort(CmdPipePort* port) { pipePort_ = port; }
    // The window's file selection (dropped files, SELECTFILES, open dialogs).
    DroppedFiles& Selection() { return selection_; }
    // Lets the event loop run once and then as long as a pause lasts; true
    // (with the block state reset) when the run was stopped meanwhile.
    bool WaitWhilePaused();

    // The client whose windows and services the programs reach directly;
    // none: they reach none.
    void SetClient(CmdClient* client) { client_ = client; }
    CmdPorts Ports() override { return client_ ? client_->ScriptPorts() : CmdPorts{}; }

protected:
    void HandleRequest(CmdRequest& request) override;

private:
    int32_t RunStatements(const std::string& line, bool echo);
    // The closing brace of a block; true when the run loops back.
    bool CloseBlock();
    void WriteTextLine(const std::string& line);
    void PushReader(std::unique_ptr<CmdReader> reader);
    void PopReader();
    // The file selection, file facts and pipes; false for other requests
    // (and for pipes without a pipe port).
    bool ServeFileRequest(CmdRequest& request);
    void ServePipeDialog(CmdRequest& request);
    // The path of a command file: as given, in the directory of the last
    // command file, or chosen in the dialog (chosenInDialog); empty when
    // cancelled.
    std::string Resolve(const std::string& name, bool* chosenInDialog);
    void ServeExec(CmdRequest& request);
    // Hands the context's change marks to the window's view updates.
    void PostViewUpdates();
    void ServeTextFile(CmdRequest& request);
    void Write(const std::string& text) { port_.WriteText(text); }

    CmdWindowPort& port_;
    CmdContext* context_;
    CmdProcessPort* processPort_ = nullptr;
    CmdPipePort* pipePort_ = nullptr;
    CmdClient* client_ = nullptr;
    DroppedFiles selection_;
    CmdBlockState blocks_;
    std::unique_ptr<CmdReader> reader_;
    std::vector<std::unique_ptr<CmdReader>> suspended_;
    std::string lastDirectory_;
    std::string lastLine_;
    bool echo_ = false;
    bool closeRequested_ = false;
    bool tooDeep_ = false;   // the run was stopped at the nesting limit
    bool waiting_ = false;
    std::chrono::steady_clock::time_point waitUntil_;
};
