// The command-line window: an MDI child around its edit control and the
// command document that runs the typed lines, selected blocks and command
// files. It hosts the programs it runs: it serves their dialogs, pauses and
// boxes and hands them the client's ports (its windows, services and sets).
#pragma once

#include <QElapsedTimer>
#include <QPointer>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "script/CmdContext.h"
#include "script/CmdDocument.h"
#include "script/CmdWindowRequests.h"
#include "script/win/CmdInputDialogs.h"
#include "shell/CommandTable.h"
#include "shell/DMDIChild.h"
#include "shell/MenuDescr.h"

class CmdEdit;
class CmdDataSetList;
class xdfile;

// Commands of the command-line window.
enum CmdFrameCommand : int {
    CM_CMDRUNFILE = 7181,
    CM_CMDRUNBLOCK = 7182,
    CM_CMDREDRAWVIEWS = 7266,
    CM_CMDCLEAR = 7267,
    CM_CMDHELP = 11702,
};

// The answer of UM_EXECCMDFILE for a file that cannot be opened.
constexpr intptr_t kCmdFileNotOpened = -201;
// wParam of UM_EXECCMDFILE that runs the file named in lParam.
constexpr uintptr_t kCmdExecFile = 17;

// What a window hands over with UM_CLIENTREQUEST 9: its title for the
// command window, the arguments its programs see (AX1, AY1, ...), the
// toolbar the command window shows, and a command file to run.
struct CmdAttachRequest {
    QWidget* window = nullptr;  // the requesting window
    const char* title = nullptr;
    int32_t argCount = 0;
    CmdArgSet* const* args = nullptr;
    int32_t columns = 0;
    const char* const* names = nullptr;
    int32_t toolbarId = 0;
    const char* commandFile = nullptr;
};

// The ClientRequest type that attaches a window to the command window.
constexpr uintptr_t kCmdAttachRequest = 9;

class CmdFrame : public DMDIChild, public CmdWindowPort, public CmdWindowServices {
public:
    static constexpr const char* kTitle = "Befehlseingabe";

    CmdFrame(QWidget* client, const std::string& title);
    ~CmdFrame() override;

    // The command window of the client, or null.
    static CmdFrame* Find(QWidget* client);
    // A new window of 500 by 200 in the client's current layer.
    static CmdFrame* Create(QWidget* client, const std::string& title, ShowAs as = ShowAs::Active);
    // The window, made when there is none ("Befehlseingabe" with the prompt)
    // and bound to the client and its data sets; made quietly, it comes up
    // minimised and the window the user works in keeps the activation.
    static CmdFrame* OpenOrCreate(QWidget* client, CmdDataSetList* sets, bool quietly = false);
    // As OpenOrCreate, shown and focused; then runs the text or file (no
    // name: the dialog asks).
    static CmdFrame* OpenFor(QWidget* client, CmdDataSetList* sets, bool isFile, const std::string& text);
    // A window hands over its arguments (and a file to run); with a null
    // title the attached window detaches. The command window, or null.
    static CmdFrame* Attach(QWidget* client, CmdDataSetList* sets, const CmdAttachRequest& request);
    // Writes text into the window (made without prompt when there is none);
    // the answer of UM_CMDTEXT.
    static intptr_t SendText(QWidget* client, CmdDataSetList* sets, const std::string& text);

    CmdDocument& Document() { return document_; }
    CmdEdit* Edit() const { return edit_; }
    CmdContext& Context() { return context_; }
    // The client to which requests go and the data sets the programs see.
    void BindClient(QWidget* client, CmdDataSetList* sets);
    // A toolbar id other than 0 becomes the window's toolbar context.
    void SetToolbarContext(int32_t id);
    int32_t ToolbarContext() const { return toolbarId_; }
    QWidget* AttachedWindow() const { return attached_; }
    // Runs a text or a command file (empty name: the dialog; search: the
    // dialog that looks for a file not found); the run's code. A file chosen
    // in the dialog is written to chosen when given (a user button so keeps
    // the file it runs).
    int32_t Run(const std::string& text, bool isFile, bool silent,
                CmdFileSearch search = CmdFileSearch::RunDialog, std::string* chosen = nullptr);
    void ShowAndFocus();
    // 0 close, 1 start a run: false (with the box) while the program waits.
    bool CanStartRun(int purpose);
    void EscapePressed();
    void ExecuteCaretLine();
    void ExecuteSelection();
    void RunInput(std::string text);
    // Dropped files: one command file runs, others become the selection.
    void DropFiles(const std::vector<std::string>& files, bool ctrl);
    void Prompt();
    // The project record: the window's text as a stored text block.
    std::string SaveText() const;
    bool RestoreText(const std::string& block);
    // The text block as one xdf record of type 32; null or the error text.
    const char* SaveToProject(xdfile& file) const;
    void DescribeForProject(ProjectWindowRecord& record) override;
    const char* WriteProjectData(xdfile& f) override { return SaveToProject(f); }
    // The window (made when there is none) takes the stored placement and
    // layer word (its layers and its place in the stacking order), is bound
    // to the client and shows the type-32 record at the file's cursor; null
    // or the error text.
    static const char* RestoreFromProject(QWidget* client, CmdDataSetList* sets, const ChildPlacement* placement,
                                          uint32_t layerWord, xdfile& file);

    // CmdWindowPort
    void WriteText(const std::string& text) override;
    void ClearText() override;
    void Pump() override;
    bool AskYesNo(const std::string& caption, const std::string& text) override;
    // The pipe chooser: a list dialog for one row.
    int32_t ChooseFromList(const std::string& caption, const std::string& prompt,
                           const std::vector<std::string>& items) override
    {
        return ChooseOneRow(this, caption, prompt, items);
    }
    std::string ChooseCommandFile(const std::string& missing) override;
    std::string AskTextFile(const char* title, const std::string& proposed) override;
    void FileError(const std::string& name, const std::string& text) override;
    XFileData* ClientFileData() override;
    CmdWindowServices* Services() override { return this; }
    void CloseAfterRun() override;
    void AddRecentCommandFile(const std::string& path) override;
    void PostViewUpdates(bool setsChanged, const std::vector<int32_t>& changedArgs) override;

    // CmdWindowServices
    int32_t MessageBox(const std::string& text, const std::string& caption, int32_t style, bool owned) override;
    bool InputNumbers(const CmdNumberInput& input) override;
    bool InputText(const CmdInputTexts& texts, std::string& value) override;
    bool InputArray(const CmdInputTexts& texts, Arry& array) override;
    bool InputSet(const CmdInputTexts& texts, int32_t set) override;
    int32_t WindowKindOffset(int32_t id) override;
    void ErrorBox(const std::string& text) override;

    // A recent command file runs; a recent directory starts the dialog there.
    void OpenRecent(int command) override;
    void OpenRecentDir(int command) override;

    bool CanClose() override;
    intptr_t HandleMessage(unsigned msg, uintptr_t wParam, intptr_t lParam) override;
    void HandleCommand(int id, int code, QObject* sender) override;
    // The popup "&Bearbeiten" the frame shows while the window is active.
    const MenuDescr* MenuDescriptor() const override { return &menu_; }
    void HandleTimer(int id) override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // Counts the runs on the stack; the last one to unwind closes a window
    // whose close came during the run.
    class RunScope;
    void SaveRecentDir();
    void StopRun();
    int32_t RunFileNow(const std::string& path, bool mayClose, bool silent);
    // The open dialog for command files with that title; empty when cancelled.
    std::string AskCommandFile(const char* title, const std::string& proposed = {});
    // Opens the file, puts it on top of the recent files and runs it.
    void RunRecentFile(const std::string& path);

    // The window's commands, each caught once by the table.
    void CmEditNotice(int id, int code, QObject* sender);
    void CmRunFile(int id, int code, QObject* sender);
    void CmRunBlock(int id, int code, QObject* sender);
    void CmHelp(int id, int code, QObject* sender);
    void CmRedrawViews(int id, int code, QObject* sender);
    void CmClear(int id, int code, QObject* sender);
    static const CommandRow<CmdFrame> kRows[];
    static const CommandTable<CmdFrame> kTable;

    CmdEdit* edit_;
    CmdContext context_;
    CmdDocument document_;
    QPointer<QWidget> clientWindow_;
    QPointer<QWidget> attached_;
    int32_t toolbarId_ = kCmdWindowId;
    MenuDescr menu_;
    std::string lastFile_;
    int depth_ = 0;
    bool pumping_ = false;
    QElapsedTimer pumpClock_;
    bool closePending_ = false;
};
