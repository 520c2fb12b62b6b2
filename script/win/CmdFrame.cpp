// The command-line window (see CmdFrame.h): its entry points, the runs it
// starts, the keys and drops of its edit control and its messages.
#include "script/win/CmdFrame.h"
#include "shell/ProjectWindowRecord.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QMdiArea>
#include <QPointer>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>
#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>

#include "base/MemChain.h"
#include "base/NewMem.h"
#include "base/NewStr.h"
#include "data/WindowSetPort.h"
#include "data/XdfEntryType.h"
#include "data/xdfile.h"
#include "platform/HelpPort.h"
#include "platform/MessagePayload.h"
#include "platform/Prompts.h"
#include "platform/WinDefs.h"
#include "script/TextBlock.h"
#include "script/win/CmdEdit.h"
#include "script/win/CmdInputDialogs.h"
#include "script/win/CmdMenus.h"
#include "settings/Edition.h"
#include "settings/ProfileSection.h"
#include "shell/PrivateMessages.h"
#include "shell/RecentMenu.h"
#include "shell/WindowKind.h"
#include "shell/WindowQueries.h"
#include "ui/MessageBoxes.h"
#include "ui/SelectionClient.h"

namespace {

// First sentence of both refusals in CanStartRun while a question is open; each adds what cannot
// be done until it is answered.
const char kWaitsForInput[] = "Die Kommandozeile befindet sich in einer Befehlsausführung und erwartet eine Eingabe.";
// Pause the event loop this long at most while a program pauses, so the
// pause ends on time without spinning.
constexpr int kPauseSliceMs = 20;
// Least time between two rounds of event processing while a run is not pausing.
constexpr int kPumpIntervalMs = 20;
constexpr int kCmdHelpTopic = 7684;
// The toolbar of the data views, which the command window shows once the
// client opened it.
constexpr int32_t kDataViewToolbar = 100;
// Esc's stop of a run: the tool-bar update the command window asks for, which
// the client serves by emptying its queue of event-handler runs.
constexpr uintptr_t kRunStoppedRequest = 20;

// The case of the extension does not matter, so "A.QCM" counts. A dot before the last slash
// belongs to a folder: "x.qcm/file" has no extension.
bool HasQcmExtension(const std::string& name)
{
    const size_t dot = name.find_last_of('.');
    const size_t slash = name.find_last_of("/\\");
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return false;
    std::string ext = name.substr(dot + 1);
    for (char& c : ext)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext == "qcm";
}

// The edit control as the stored text block sees it.
class TextControl : public CmdTextControl {
public:
    // Holds a reference, so the adapter must not outlive the control; it is made for one save or
    // load at a time.
    explicit TextControl(CmdEdit& edit) : edit_(edit) {}
    std::string Text() const override { return edit_.toPlainText().toStdString(); }
    void SetText(const std::string& text) override { edit_.setPlainText(QString::fromStdString(text)); }
    void GetSelection(int32_t* start, int32_t* end) const override
    {
        // The start is never behind the end here, so the side on which the caret stood is not
        // stored.
        const QTextCursor c = edit_.textCursor();
        *start = c.selectionStart();
        *end = c.selectionEnd();
    }
    void SetSelection(int32_t start, int32_t end) override
    {
        QTextCursor c = edit_.textCursor();
        const int length = int(edit_.Length());
        // A stored selection may lie beyond the text. With 50 characters, 80 to 90 becomes 50 to
        // 50, where Qt would refuse the raw positions.
        c.setPosition(std::clamp(start, 0, length));
        c.setPosition(std::clamp(end, 0, length), QTextCursor::KeepAnchor);
        edit_.setTextCursor(c);
    }

private:
    CmdEdit& edit_;
};

}  // namespace

// Counts the runs nested in one another, as a run processes events and these can start another.
// While the depth falls from 2 to 1 a pending close waits; from 1 to 0 it is carried out.
class CmdFrame::RunScope {
public:
    explicit RunScope(CmdFrame& frame) : frame_(&frame) { ++frame.depth_; }
    ~RunScope()
    {
        if (--frame_->depth_ == 0 && frame_->closePending_) {
            frame_->closePending_ = false;
            QPointer<CmdFrame> self(frame_);
            // The close is left to the event loop, so the callers of the run return before the
            // window goes. If the window is gone by then, nothing happens.
            QTimer::singleShot(0, frame_, [self] {
                if (self)
                    self->close();
            });
        }
    }

private:
    CmdFrame* frame_;
};

CmdFrame::CmdFrame(QWidget* client, const std::string& title)
    : DMDIChild(client, title, kCmdWindowId, nullptr), edit_(nullptr), document_(*this, &context_)
{
    // The control must exist before the menu and the handlers are set up, and every later method
    // uses it without a null check.
    edit_ = new CmdEdit(this);
    setWidget(edit_);
    menu_ = BuildCmdWindowMenu(this, this);
    edit_->SetPump([this] { Pump(); });
    edit_->SetDropHandler([this](const std::vector<std::string>& files, bool ctrl) { DropFiles(files, ctrl); });
    std::string workDir;
    // Until a file has run, lastFile_ holds the saved working folder instead of a file name.
    if (ProfileSection(GetProductKey(), "Cmd").ReadWorkDir(workDir))
        lastFile_ = workDir;
    TheRecentMenus().AttachList(RecentListOf(kCmdWindowId));
}

CmdFrame::~CmdFrame()
{
    document_.Stop();
}

// Returns the first command window among the client's subwindows, or null when the client is no
// QMdiArea. The entry points below look here first and reuse what they find.
CmdFrame* CmdFrame::Find(QWidget* client)
{
    auto* area = qobject_cast<QMdiArea*>(client);
    if (!area)
        return nullptr;
    for (QMdiSubWindow* w : area->subWindowList())
        if (auto* frame = dynamic_cast<CmdFrame*>(w))
            return frame;
    return nullptr;
}

// Makes a window without looking for an existing one and writes no prompt; both are left to the
// caller.
CmdFrame* CmdFrame::Create(QWidget* client, const std::string& title, ShowAs as)
{
    auto* frame = new CmdFrame(client, title);
    ClientQueries* queries = ClientQueriesOf(client);
    frame->CreateInLayer(500, 200, queries ? queries->CurrentLayerIndex() : -1, nullptr, as);
    return frame;
}

// Called at each entry, also for a window that exists already, so the document works with the
// client of the latest call. A null list of data sets keeps the one set before.
void CmdFrame::BindClient(QWidget* client, CmdDataSetList* sets)
{
    clientWindow_ = client;
    // The client's ports are a direct child found by its object name. If there is no client or no
    // such child, the cast gives null and the document is left without a client.
    QObject* ports = client ? client->findChild<QObject*>(kCmdClientObjectName, Qt::FindDirectChildrenOnly) : nullptr;
    document_.SetClient(dynamic_cast<CmdClient*>(ports));
    if (sets)
        context_.SetDataSets(sets);
}

void CmdFrame::SetToolbarContext(int32_t id)
{
    if (id == 0)
        return;
    // The id is kept even when the window is not active; the main window is told at once only if
    // it is.
    toolbarId_ = id;
    if (mdiArea() && mdiArea()->activeSubWindow() == this)
        if (QWidget* main = AppMainWindow())
            PostMessageTo(main, UM_TOOLBARCONTEXT, static_cast<uintptr_t>(id), 0);
}

// With a title the window is found or made. Without one an existing window is needed, and a
// request from the window already attached detaches it again: title and arguments are reset and
// nothing runs. Returns null when there is no window or when the command file's run closed it.
CmdFrame* CmdFrame::Attach(QWidget* client, CmdDataSetList* sets, const CmdAttachRequest& request)
{
    CmdFrame* frame = Find(client);
    if (request.title) {
        if (frame) {
            frame->setWindowTitle(QString::fromUtf8(request.title));
        } else {
            frame = Create(client, request.title);
            frame->Prompt();
        }
    } else if (frame && request.window && frame->attached_ == request.window) {
        frame->setWindowTitle(QStringLiteral("Befehlszeile"));
        frame->context_.SetArgs(0, nullptr, 0, nullptr);
        frame->attached_ = nullptr;
        return frame;
    }
    if (!frame)
        return nullptr;
    frame->BindClient(client, sets);
    frame->SetToolbarContext(request.toolbarId);
    frame->ShowAndFocus();
    // The run processes events, so the frame can be deleted before it returns; the guarded pointer
    // notices that.
    QPointer<CmdFrame> self(frame);
    if (request.commandFile)
        frame->Run(request.commandFile, true, false);
    if (!self)
        return nullptr;
    // The arguments are set after the command file has run, so that file still sees the earlier
    // ones.
    frame->context_.SetArgs(request.argCount, request.args, request.columns, request.names);
    frame->attached_ = request.window;
    return frame;
}

// Neither runs anything nor takes the focus. An existing window keeps its title and its state;
// quietly matters only for a new one.
CmdFrame* CmdFrame::OpenOrCreate(QWidget* client, CmdDataSetList* sets, bool quietly)
{
    CmdFrame* frame = Find(client);
    if (!frame) {
        frame = Create(client, kTitle, quietly ? ShowAs::MinimisedQuietly : ShowAs::Active);
        frame->Prompt();
    }
    frame->BindClient(client, sets);
    frame->SetToolbarContext(kDataViewToolbar);
    return frame;
}

CmdFrame* CmdFrame::OpenFor(QWidget* client, CmdDataSetList* sets, bool isFile, const std::string& text)
{
    CmdFrame* frame = Find(client);
    if (frame) {
        frame->setWindowTitle(QString::fromUtf8(kTitle));
    } else {
        frame = Create(client, kTitle);
        frame->Prompt();
    }
    frame->BindClient(client, sets);
    frame->SetToolbarContext(kDataViewToolbar);
    frame->ShowAndFocus();
    // An empty text runs nothing, but an empty file name is passed on, as CmRunFile does too.
    if (isFile || !text.empty()) {
        QPointer<CmdFrame> self(frame);
        frame->Run(text, isFile, false);
        if (!self)
            return nullptr;
    }
    return frame;
}

// Calls the message handler directly, so the answer comes back at once: 0, or -1 when the document
// is stopped and the text was not written.
intptr_t CmdFrame::SendText(QWidget* client, CmdDataSetList* sets, const std::string& text)
{
    CmdFrame* frame = Find(client);
    if (!frame)
        frame = Create(client, kTitle);
    frame->BindClient(client, sets);
    frame->show();
    // The lent text has to stay alive until HandleMessage returns, as the message carries just its
    // id.
    const LentPayload<const std::string> lent(text);
    return frame->HandleMessage(UM_CMDTEXT, 0, lent.Id());
}

void CmdFrame::ShowAndFocus()
{
    // Asked first because showNormal would also shrink a maximised window.
    if (isMinimized() || isHidden())
        showNormal();
    edit_->setFocus();
}

// Returns the run's result, or 0 without running when a pause or a question is open. chosenName is
// written only if a file name came back, so the caller's string otherwise stays as it was.
int32_t CmdFrame::Run(const std::string& text, bool isFile, bool silent, CmdFileSearch search,
                      std::string* chosenName)
{
    if (!CanStartRun(1))
        return 0;
    RunScope scope(*this);
    const QPointer<CmdFrame> self(this);
    // Compared after the run to find out whether a silent run wrote anything.
    const int before = edit_->document()->characterCount();
    int32_t result = 0;
    if (isFile) {
        std::string chosen;
        document_.RunFile(text, silent, &chosen, &result, search);
        // The frame's own member may be written only while the frame lives; chosenName belongs to
        // the caller and needs no such check.
        if (self && !chosen.empty())
            lastFile_ = chosen;
        if (chosenName && !chosen.empty())
            *chosenName = chosen;
    } else {
        result = document_.RunText(text, silent);
    }
    if (!self)
        return result;
    // A run without its prompt that wrote into the window still ends with a
    // line break and the prompt: what the user types next is a command of
    // its own, not the end of the output's line.
    if (silent && edit_->document()->characterCount() != before && edit_->WaitState() == 0 &&
        !document_.CloseRequested() && edit_->document()->lastBlock().text() != QStringLiteral(">")) {
        WriteText("\n");
        Prompt();
    }
    return result;
}

int32_t CmdFrame::RunFileNow(const std::string& path, bool mayClose, bool silent)
{
    // Makes no check for a pause or a question, unlike Run. A file that cannot be opened gives
    // kCmdFileNotOpened and leaves lastFile_ alone.
    RunScope scope(*this);
    if (!document_.OpenCommandFile(path))
        return static_cast<int32_t>(kCmdFileNotOpened);
    lastFile_ = path;
    return document_.RunReaders(mayClose, silent);
}

// Purpose 0 asks about closing, any other about starting a run. A timed pause (1) allows closing,
// because closeEvent ends it, but not a new run; an open question (2) refuses both. Each refusal
// shows a message box.
bool CmdFrame::CanStartRun(int purpose)
{
    // The control's state goes first, since it alone can tell a question from a pause; a waiting
    // document without it counts as a pause.
    const int32_t wait = edit_->WaitState() != 0 ? edit_->WaitState() : (document_.IsWaiting() ? 1 : 0);
    if (wait == 0)
        return true;
    if (purpose == 0) {
        if (wait == 1)
            return true;
        ErrorBoxCaption(this,
                        (std::string(kWaitsForInput) + "\nBis zu dieser Eingabe kann sie nicht geschlossen werden!").c_str(),
                        "Befehldatei schließen:");
        return false;
    }
    const std::string text =
        wait == 1 ? std::string("Die Kommandozeile befindet sich in einer Warteschleife. Bitte zuerst mit 'Escape' beenden!")
                  : std::string(kWaitsForInput) + "\nBis zu dieser Eingabe kann keine neue Datei ausgeführt werden!";
    ErrorBoxCaption(this, text.c_str(), "Befehldatei ausführen:");
    return false;
}

void CmdFrame::Prompt()
{
    edit_->AppendText(">");
}

void CmdFrame::WriteText(const std::string& text)
{
    // Line feeds become line breaks, a carriage return before one is
    // dropped; the whole text goes into the control at once.
    std::string lines;
    lines.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // "a\r\nb" becomes "a\nb", while a carriage return with no line feed after it stays.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue;
        lines += text[i];
    }
    // An empty text is not passed on, as AppendText would still call the counter and perhaps pump.
    if (!lines.empty())
        edit_->AppendText(lines);
}

void CmdFrame::ClearText()
{
    edit_->ClearAll();
}

void CmdFrame::Pump()
{
    // Runs live inside their caller: this is where they let the window
    // process its events (Esc among them); a pump inside a pump does nothing.
    if (pumping_)
        return;
    // Events handled below can write output, and AppendText may then call Pump again.
    pumping_ = true;
    if (document_.IsWaiting()) {
        edit_->SetWaitState(1);
        QEventLoop loop;
        // The local loop sleeps until events come and ends after 20 ms, so the run can look again
        // whether its pause is over.
        QTimer::singleShot(kPauseSliceMs, &loop, &QEventLoop::quit);
        loop.exec();
        // Handlers in the loop may have ended the pause. Only state 1 is cleared, so a question
        // (2) opened meanwhile keeps its own state.
        if (!document_.IsWaiting() && edit_->WaitState() == 1)
            edit_->SetWaitState(0);
    } else {
        if (edit_->WaitState() == 1)
            edit_->SetWaitState(0);
        // A run pumps after every line; the events are looked at every few
        // milliseconds, which keeps Esc prompt without slowing the run.
        if (!pumpClock_.isValid() || pumpClock_.elapsed() >= kPumpIntervalMs) {
            QCoreApplication::processEvents();
            // Started after the events, so the interval counts from their end: if they took 50 ms,
            // the run still gets 20 ms before the next round.
            pumpClock_.start();
        }
    }
    pumping_ = false;
}


void CmdFrame::RunRecentFile(const std::string& path)
{
    if (!CanStartRun(1))
        return;
    RunScope scope(*this);
    if (!document_.OpenCommandFile(path))
        return;
    // Reached only when the file could be opened, so a missing file does not get into the recent
    // list here.
    AddRecentCommandFile(path);
    document_.RunReaders(true, false);
}

void CmdFrame::CloseAfterRun()
{
    closePending_ = true;
    if (depth_ == 0) {
        // With no run active an empty scope takes the depth from 0 to 1 and back, and its end
        // posts the close. During a run the last scope does the same later.
        RunScope scope(*this);
    }
}

// Asks before it interrupts a run. In a pause, Yes ends the pause and the program goes on, Cancel
// ends the pause and the program, and No leaves both. Outside a pause there is just the question
// whether to stop.
void CmdFrame::EscapePressed()
{
    if (document_.IsRunning()) {
        const bool waiting = document_.IsWaiting() || edit_->WaitState() != 0;
        if (waiting) {
            const int answer = MessageBoxPadded(this, "Pause beenden?\n<Abbrechen>, um die Programmausführung zu beenden?",
                                                "Befehlszeile:", MB_YESNOCANCEL | MB_ICONQUESTION);
            if (answer == IDYES) {
                document_.EndPause();
            } else if (answer == IDCANCEL) {
                // The pause ends before the stop, and the wait state is cleared so that the
                // control takes keys again.
                document_.EndPause();
                edit_->SetWaitState(0);
                StopRun();
            }
            return;
        }
        if (MessageBoxPadded(this, "Programmausführung beenden?", "Befehlszeile:", MB_YESNO | MB_ICONQUESTION) == IDYES)
            StopRun();
        return;
    }
    // Without a run no question is asked: a leftover wait is ended, otherwise the document is
    // stopped.
    if (document_.IsWaiting())
        document_.EndPause();
    else
        document_.Stop();
}

void CmdFrame::StopRun()
{
    // The run ends at its next check; the client hears of it at once (sent:
    // no handler run posted before starts after the stop).
    document_.Stop();
    if (clientWindow_)
        SendMessageTo(clientWindow_, UM_CLIENTREQUEST, kRunStoppedRequest, 0);
}

void CmdFrame::ExecuteCaretLine()
{
    // Marked text goes before the caret's line, so several lines can be run at once with Enter.
    const std::string selected = edit_->Selected();
    if (!selected.empty()) {
        RunInput(selected);
        return;
    }
    RunInput(edit_->CaretLine());
}

void CmdFrame::ExecuteSelection()
{
    const std::string selected = edit_->Selected();
    if (!selected.empty())
        RunInput(selected);
}

// Runs what was typed or marked. An empty input runs nothing and gives a new prompt, or closes the
// window if the document has asked for that.
void CmdFrame::RunInput(std::string text)
{
    // With the caret at the end, AppendText lets it follow the output and keeps the output in
    // sight.
    QTextCursor end = edit_->textCursor();
    end.movePosition(QTextCursor::End);
    edit_->setTextCursor(end);
    WriteText("\n");
    // All leading prompt signs are dropped: ">>x" gives "x", and a line of just ">" counts as
    // empty.
    const size_t skip = text.find_first_not_of('>');
    text = skip == std::string::npos ? std::string() : text.substr(skip);
    if (!text.empty()) {
        if (!CanStartRun(1))
            return;
        RunScope scope(*this);
        // Typed commands run without echo, as they already stand in the window. If echo is still
        // off afterwards the earlier setting returns; if the input switched it on, it stays on.
        const bool echo = document_.Echo();
        document_.SetEcho(false);
        document_.RunText(text, false);
        if (!document_.Echo())
            document_.SetEcho(echo);
        return;
    }
    if (document_.CloseRequested()) {
        CloseAfterRun();
        return;
    }
    if (!edit_->CaretLine().empty())
        WriteText("\n");
    // While a pause or question is open no prompt is written, since no command could be started at
    // it.
    if (edit_->WaitState() == 0)
        Prompt();
}

// One .qcm file dropped without Ctrl is run. Anything else, also a .qcm file among others or with
// Ctrl, goes into the document's file selection, which Ctrl extends and a plain drop replaces.
void CmdFrame::DropFiles(const std::vector<std::string>& files, bool ctrl)
{
    if (QWidget* main = AppMainWindow())
        main->activateWindow();
    if (files.size() == 1 && !ctrl && HasQcmExtension(files[0])) {
        if (CanStartRun(1)) {
            RunScope scope(*this);
            if (document_.OpenCommandFile(files[0])) {
                AddRecentCommandFile(files[0]);
                document_.RunReaders(false, false);
            }
        }
    } else {
        // A folder gives the files directly in it.
        DroppedFiles& selection = document_.Selection();
        if (!ctrl)
            selection.Clear();
        for (const std::string& f : files) {
            std::error_code error;
            // The overload with an error code does not throw; a path that cannot be examined
            // counts as a file and is added as it stands.
            if (std::filesystem::is_directory(f, error))
                selection.AddPaths({f}, DropFolderFiles);
            else
                selection.SetEntry(selection.Append(), f);
        }
        const NewStr message =
            NewStr::InitFormatCount("%d Dateiname||n| bereit zur Bearbeitung.\n", selection.Count(), '|');
        WriteText(message.Text() ? message.Text() : "");
    }
    // Done for both kinds of drop, so a program pausing for files goes on with the new selection.
    document_.EndPause();
    if (document_.CloseRequested())
        CloseAfterRun();
}

// Packs the chain of blocks into one string, in the form RestoreText takes back.
std::string CmdFrame::SaveText() const
{
    MemChain chain;
    SaveCmdText(chain, TextControl(*edit_));
    std::string bytes(chain.TotalSize(), '\0');
    MemChainReader reader(chain);
    // Cut to the bytes actually read, so no zero bytes of the prepared buffer remain at the end.
    bytes.resize(reader.Read(bytes.data(), bytes.size()));
    return bytes;
}

bool CmdFrame::RestoreText(const std::string& block)
{
    MemChain chain;
    // An empty string adds no block, and LoadCmdText then gets an empty chain.
    if (!block.empty())
        std::memcpy(chain.AddBlock(block.size()), block.data(), block.size());
    TextControl control(*edit_);
    return LoadCmdText(chain, control, nullptr);
}

void CmdFrame::DescribeForProject(ProjectWindowRecord& record)
{
    record.contentFlag = 1;
}

// Writes the same content as SaveText, but as an entry of the project file. The result is an error
// text, or null on success.
const char* CmdFrame::SaveToProject(xdfile& file) const
{
    MemChain chain;
    SaveCmdText(chain, TextControl(*edit_));
    return file.WriteChain(XdfRtf, chain, 0);
}

// Returns null on success or an error text. The window is placed, bound and shown before its text
// is read, so it stays open, without that text, when reading fails.
const char* CmdFrame::RestoreFromProject(QWidget* client, CmdDataSetList* sets, const ChildPlacement* placement,
                                         uint32_t layerWord, xdfile& file)
{
    CmdFrame* frame = Find(client);
    if (!frame)
        frame = new CmdFrame(client, kTitle);
    frame->CreateWithPlacement(placement, layerWord);
    frame->BindClient(client, sets);
    frame->SetToolbarContext(kDataViewToolbar);
    frame->show();
    NewMem<char> buffer;
    uint32_t size = 0;
    if (const char* error = file.ReadBlockInto(-1, XdfRtf, buffer, nullptr, &size))
        return error;
    if (!frame->RestoreText(std::string(buffer.Data(), size)))
        return "Fehler beim Lesen der Datei!";
    return nullptr;
}

bool CmdFrame::CanClose()
{
    // The frame's own check comes first; if it refuses, the base class is not asked.
    return CanStartRun(0) && DMDIChild::CanClose();
}

// A close has three outcomes: refused by CanClose, put off while a run is on the stack, or carried
// out. Deleting the frame under a run would leave the run's methods with a dead object.
void CmdFrame::closeEvent(QCloseEvent* event)
{
    if (!CanClose()) {
        event->ignore();
        return;
    }
    if (depth_ > 0) {
        // The run unwinds first; its last scope closes the window.
        document_.EndPause();
        document_.Stop();
        closePending_ = true;
        event->ignore();
        return;
    }
    document_.EndPause();
    document_.Stop();
    // Reached only by a close that goes through, not by one refused or put off.
    SaveRecentDir();
    DMDIChild::closeEvent(event);
}

intptr_t CmdFrame::HandleMessage(unsigned msg, uintptr_t wParam, intptr_t lParam)
{
    switch (msg) {
    case UM_CMDTEXT:
        // The -1 tells the sender that the document has been stopped and its text was dropped.
        if (document_.IsStopped())
            return -1;
        if (const char* text = MessageText(lParam))
            WriteText(text);
        return 0;
    case UM_EXECCMDFILE:
        // Another kind of request, or one without a path, is answered with 0 and runs nothing.
        if (wParam != kCmdExecFile || !MessageText(lParam))
            return 0;
        return RunFileNow(MessageText(lParam), true, false);
    case UM_SAVESETTINGS:
        // Saves the frame's own folder, then lets the base class handle the message too.
        SaveRecentDir();
        return DMDIChild::HandleMessage(msg, wParam, lParam);
    default:
        return DMDIChild::HandleMessage(msg, wParam, lParam);
    }
}

void CmdFrame::HandleTimer(int id)
{
    // The timer is killed at its first tick, so it ends one pause and does not fire into the next.
    KillTimer(id);
    document_.EndPause();
}

// The edit control's id is a row as well: its notifications arrive as commands with the key in the
// code.
const CommandRow<CmdFrame> CmdFrame::kRows[] = {
    Command<CmdFrame>(CmdEdit::kCtrlId, &CmdFrame::CmEditNotice),
    Command<CmdFrame>(CM_CMDRUNFILE, &CmdFrame::CmRunFile),
    Command<CmdFrame>(CM_CMDRUNBLOCK, &CmdFrame::CmRunBlock),
    Command<CmdFrame>(CM_CMDHELP, &CmdFrame::CmHelp),
    Command<CmdFrame>(CM_CMDREDRAWVIEWS, &CmdFrame::CmRedrawViews),
    Command<CmdFrame>(CM_CMDCLEAR, &CmdFrame::CmClear),
};
const CommandTable<CmdFrame> CmdFrame::kTable{CmdFrame::kRows};

// A command goes to the frame's table, then to the edit control and last to the base class, so
// menu items of the control work from the frame too.
void CmdFrame::HandleCommand(int id, int code, QObject* sender)
{
    if (kTable.Handle(*this, id, code, sender))
        return;
    bool done = false;
    try {
        done = edit_->HandleEditCommand(id);
    } catch (...) {
        // A failure in the edit control is shown and the command counts as handled; the base class
        // does not get it.
        ShowCommandFailure(this, std::current_exception());
        return;
    }
    if (!done)
        DMDIChild::HandleCommand(id, code, sender);
}

void CmdFrame::CmEditNotice(int, int code, QObject*)
{
    if (code == CmdEdit::kNotifyEnter)
        ExecuteCaretLine();
    else if (code == CmdEdit::kNotifyEscape)
        EscapePressed();
}

void CmdFrame::CmRunFile(int, int, QObject*)
{
    // The empty name leaves the choice to the document's RunFile, which hands the chosen name back
    // to Run.
    Run(std::string(), true, false);
}

void CmdFrame::CmRunBlock(int, int, QObject*)
{
    ExecuteSelection();
}

void CmdFrame::CmHelp(int, int, QObject*)
{
    // The caret line (at most 1,023 characters) without its prompt.
    int column = 0;
    QString line = QString::fromStdString(edit_->CaretLine(&column)).left(1023);
    if (line.startsWith(QLatin1Char('>'))) {
        line.remove(0, 1);
        // The column moves with the removed prompt: in ">plot" column 3 becomes 2, and column 0
        // stays 0.
        column = std::max(0, column - 1);
    }
    ShowHelpForWord(this, kCmdHelpTopic, line.toStdString(), column);
}

void CmdFrame::CmRedrawViews(int, int, QObject*)
{
    PostToWindowSets(clientWindow_, [](WindowSetPort& sets) { sets.ShowSetsChanged(-1); });
}

void CmdFrame::CmClear(int, int, QObject*)
{
    // Goes through ClearAll, so the output counter starts again together with the empty text.
    ClearText();
    Prompt();
}
