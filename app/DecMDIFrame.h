// The main window: the MDI client inside, a status bar with a message area,
// a busy bar and a second text area, the stored placement (section "Frame"),
// the window list of the "&Fenster" popup, and the post office between the
// windows: status texts, settings sections, command-line and dropped files.
#pragma once

#include <QMainWindow>
#include <QPointer>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/CmdLineFiles.h"
#include "platform/PWindow.h"
#include "shell/CommandTable.h"
#include "shell/FileDrop.h"
#include "shell/MenuDescr.h"
#include "shell/WindowQueries.h"

class AppPrinter;
class DMDIChild;
class FileListServer;
class Toolbars;
class QLabel;
class QUrl;
class QMenu;
class Quelmo;

// The frame's placement as section "Frame" stores it.
struct FramePlacement {
    int32_t x = 0, y = 0, w = 640, h = 480;
    int32_t z = 1;  // 1 = start maximised
};

// The busy text of UM_STATUSTEXT code 2: "<text> " and count % 40 '#'.
std::string BusyBarText(const char* text, unsigned count);

class DecMDIFrame : public QMainWindow, public PWindow, public FrameQueries {
public:
    // Builds the frame around the client, reads its placement (importing the
    // old ini file on the first run) and keeps the command-line files.
    // showCmd is the application's show command (0 hide, 7 minimised
    // without activation keep theirs; others follow "Z").
    DecMDIFrame(const std::string& title, Quelmo* client, int argc, const char* const* argv,
                int showCmd = 1);
    ~DecMDIFrame() override;

    Quelmo* Client() const { return client_; }
    // Menu 7100 with the client's project menu and accelerator table 7100.
    void SetMainMenu();
    // The popups of menu 7100 in their groups: file 1 ("&Datei  "), edit 0,
    // container 0, object 4 (the data-set menus, which a document window's
    // object group replaces), window 2 (layers and windows), help 1.
    const MenuDescr& MainMenu() const { return mainMenu_; }
    // Shows the window as the show command says (placement applied).
    void ShowFrame();
    int ShowCommand() const { return showCmd_; }
    const FramePlacement& Placement() const { return placement_; }

    // UM_SAVESETTINGS: the client's settings, then the placement.
    void SaveSettings();

    // Status bar texts (for tests and the windows).
    std::string MessageText() const;
    std::string HintText() const;
    std::string SecondText() const;

    CmdLineFiles& Files() { return files_; }

    // Rebuilds the window list in the popup (the "&Fenster" popup).
    void RefreshWindowMenu(QMenu* popup);
    // The windows the list was built from at the last refresh.
    const std::vector<QPointer<DMDIChild>>& ListedWindows() const { return listed_; }

    void ShowAboutBox();

    // The two toolbars, built with the main menu; their layout comes from
    // the settings and goes back with SaveSettings.
    Toolbars* Bars() const { return toolbars_.get(); }
    // The program's printer (UM_GETAPPPRINTER, command 11714).
    AppPrinter* Printer() const override { return printer_.get(); }

    // Opens the door for other processes (identify, hand over file lists).
    void ListenForOtherProcesses();
    FileListServer* Server() const { return server_; }
    // A file list handed over by another process (UM_FILESFROMCLIPBOARD):
    // the names become the file list and the client is told as for a drop;
    // 0, or the error code of a list that was refused.
    int32_t TakeFileList(std::string_view data, uint32_t count, uint32_t length);

    std::unique_ptr<ProfileSection> ProfileSectionFor(const std::string& section,
                                                      bool localMachine) const override;
    QFont StatusBarFont() const override;
    int32_t ActiveWindowId() const override;

    intptr_t HandleMessage(unsigned msg, uintptr_t wParam, intptr_t lParam) override;
    void HandleCommand(int id, int code, QObject* sender) override;
    void EnableCommand(CommandEnabler& ce) override;
    // The rows of the frame's command table.
    static std::vector<CommandRange> CommandRanges();

protected:
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    // The toolbars' context menu "Symbolleisten".
    QMenu* createPopupMenu() override;
    // Keys handed on by dialogs run the shortcut they stand for.
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // Hands a main-window shortcut to the active document window when the
    // focus lies outside it, or in a dialog the window owns, and the window
    // takes the key; false otherwise.
    bool GiveKeyToActiveChild(QKeyCombination keys);

    void ReadPlacement();
    void NotePlacement();
    intptr_t StatusText(uintptr_t code, const char* text);
    void WindowListCommand(int id);
    // Handlers and enablers of the command table.
    void CmExit(int id, int code, QObject* sender);
    void CmStatusBarDecoration(int id, int code, QObject* sender);
    void CmSupportMail(int id, int code, QObject* sender);
    void CmEdit(int id, int code, QObject* sender);
    void CeEdit(CommandEnabler& ce);
    void CmWindowList(int id, int code, QObject* sender);
    void CmToolbar(int id, int code, QObject* sender);
    void CmPrinterSetup(int id, int code, QObject* sender);
    void CeToolbar(CommandEnabler& ce);
    static const CommandRow<DecMDIFrame> kCommands[];
    static const CommandTable<DecMDIFrame> kCommandTable;
    void ChooseFromWindowList();
    // The active document window when a command goes to it: it handles the
    // command, or the client does not and the window's table holds it.
    DMDIChild* CommandChild(int id) const;
    std::vector<DMDIChild*> ListableChildren() const;
    // Appends the children's titles; gives the active child's position or -1.
    int ChildTitles(const std::vector<DMDIChild*>& children, std::vector<std::string>& titles) const;

    Quelmo* client_;
    MenuDescr mainMenu_;
    std::unique_ptr<Toolbars> toolbars_;
    std::unique_ptr<AppPrinter> printer_;
    QLabel* message_ = nullptr;
    QLabel* second_ = nullptr;
    FramePlacement placement_;
    int showCmd_;
    CmdLineFiles files_;
    unsigned busyCount_ = 0;
    QPoint lastClientOrigin_;
    bool originKnown_ = false;
    std::vector<QPointer<DMDIChild>> listed_;
    std::map<int, int> listSlots_;
    FileListServer* server_ = nullptr;  // window-list command -> position in listed_
};
