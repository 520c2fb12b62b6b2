// The application object: builds the client, the main frame and its menu,
// keeps the context-help mode (Shift+F1, F1, Esc), offers the help and about
// commands, asks before closing and saves the settings, installs the text
// output of arrays, and turns an exception that ends the run into the
// program's crash handling.
#pragma once

#include <QObject>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "app/ProcessHooks.h"
#include "shell/CommandTable.h"

class CommandEnabler;
class DecMDIFrame;
class Quelmo;

// Output of array and value printing: formats like printf (at most 207
// characters) and writes to standard output; returns the number of
// characters written, -1 on failure.
int AppPrint(const char* format, ...);

class QuelmoApp : public QObject {
public:
    // Needs the QApplication; names it after the product and registers the
    // clipboard formats. args are the command line (args[0] the program).
    explicit QuelmoApp(std::vector<std::string> args);
    ~QuelmoApp() override;

    // Creates the client, the frame with menu 7100 and the output hook.
    void InitMainWindow();
    // InitMainWindow, shows the frame and runs the event loop; an exception
    // that ends the run is handled here (the result is then 0).
    int Run();
    // Runs the client's first start-up step at once (the files named on the
    // command line, else the template or an image window); the event loop
    // runs it by itself.
    void ProcessStartFiles();

    DecMDIFrame* Frame() const { return frame_.get(); }
    Quelmo* Client() const { return client_; }

    // Whether the program may end; then the settings are saved.
    bool CanClose();

    // Commands of the application (help, about); true when taken. In help
    // mode every command shows its help topic instead.
    bool HandleAppCommand(int id);
    // Enabler of the application's commands; true when it knew the command.
    bool EnableAppCommand(CommandEnabler& ce);
    // The rows of the application's command table.
    static std::vector<CommandRange> CommandRanges();

    bool InHelpMode() const { return helpMode_; }
    void EnterHelpMode();
    // Leaves help mode; Esc also gives up the help cursor.
    void LeaveHelpMode();

    // An exception caught while an event was delivered: the run ends and
    // Run handles it.
    static void NoteEscapedException(std::exception_ptr e);

    // The crash handling of an exception that ended the run.
    void HandleCrash(std::exception_ptr e);

protected:
    bool eventFilter(QObject* obj, QEvent* event) override;

private:
    void ShowHelpContents();
    // Handlers of the command table.
    void CmContextHelp(int id, int code, QObject* sender);
    void CmHelpContents(int id, int code, QObject* sender);
    void CmHelpOnHelp(int id, int code, QObject* sender);
    void CmAbout(int id, int code, QObject* sender);
    void CmOldHelp(int id, int code, QObject* sender);
    void CeOldHelp(CommandEnabler& ce);
    // The user buttons of the general toolbar, enabled while defined.
    void CmUserButton(int id, int code, QObject* sender);
    void CeUserButton(CommandEnabler& ce);
    static const CommandRow<QuelmoApp> kCommands[];
    static const CommandTable<QuelmoApp> kCommandTable;

    // First in, last out: the hooks outlive the windows.
    ProcessHooks hooks_;
    std::vector<std::string> args_;
    std::vector<const char*> argv_;
    Quelmo* client_ = nullptr;
    std::unique_ptr<DecMDIFrame> frame_;
    bool helpMode_ = false;
    bool helpCursor_ = false;
};

// The one application object (null before it exists).
QuelmoApp* TheApp();
