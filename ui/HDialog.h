// The base of every dialog of the program: descriptor with help topic, help
// text and control help map; apply, help, restore and auto-apply buttons;
// modal and modeless running with placement flags; Alt+digit row selection,
// Alt hotkeys and the forwarding of the main window's Ctrl shortcuts to the
// parent; resize table and anchored controls; UM_DIALOGCLOSED to the parent.
#pragma once

#include <QDialog>
#include <QPointer>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/HelpPort.h"
#include "platform/PWindow.h"
#include "ui/DialogMessages.h"
#include "ui/DialogLayout.h"

class QAbstractButton;


// Commands of the dialog base.
enum : int {
    CM_APPLY = 1111,
    CM_MENUBUTTON = 1112,
    CM_HELPBUTTON = 1113,
    CM_RESTORE = 1115,
    CM_AUTOAPPLY = 1117,
    CM_ALTDIGIT_FIRST = 1120,  // Alt+1 .. Alt+9, Alt+0 = 1120 .. 1129
    CM_ALTMINUS = 1130,
    CM_ALTPLUS = 1131,
    CM_FIRST_HOTKEY = 1160,
    CM_FORWARD_BASE = 15000,   // forwarded Ctrl shortcut = 15000 + key
};

// Menu resource of the dialogs' menu button.
constexpr int kDialogMenuResource = 1116;
// Placement used by Execute: app-modal, centred on the main window.
constexpr int kExecuteModeFlags = 3413;

struct DialogDescr {
    int32_t helpTopic = 0;
    int resourceId = 0;
    const char* helpText = nullptr;
    const HelpMap* helpMap = nullptr;  // null = the common map
};

// The help map every dialog consults for the shared controls.
extern const HelpMap kCommonHelpMap[];

class HDialog : public QDialog, public PWindow {
public:
    HDialog(QWidget* parent, const DialogDescr& descr, const LayoutEntry* layout = nullptr);
    ~HDialog() override;

    // Runs the dialog modally, centred on the main window; returns the close
    // code, -1 when the window could not be made.
    int Execute();
    int ExecuteMode(int flags);
    // Makes the window (SetupWindow runs once per creation); true on success.
    bool Create();
    bool IsCreated() const { return created_; }
    // Creates and shows the dialog modelessly.
    void ShowModeless();

    // Closes with the code when CanClose agrees.
    virtual void CloseWindow(int code);
    // Tells the parent (UM_DIALOGCLOSED), ends a modal run with the code and
    // removes the window.
    virtual void Destroy(int code);
    // Where derived dialogs validate and store their values.
    virtual bool CanClose() { return true; }
    // Window set-up: apply and Cancel per auto-apply, size, placement.
    virtual void SetupWindow();
    virtual void RestoreInitial() {}
    // Called once at the first sizing; derived dialogs anchor controls here.
    virtual void SetupLayout() {}

    intptr_t HandleMessage(unsigned msg, uintptr_t wParam, intptr_t lParam) override;
    void HandleCommand(int id, int code, QObject* sender) override;
    void EnableCommand(CommandEnabler& ce) override;
    bool PreProcessKey(QKeyEvent& event) override;
    // Whether a shortcut typed here may go on to the window behind: never
    // from a modal dialog, and not the editing keys of a focused text field.
    bool PassesShortcut(const QKeyEvent& event) const;

    // Controls by id.
    QWidget* Item(int id) const;
    // Gives a control its id; buttons then send their id as command.
    QWidget* AddCtrl(QWidget* ctrl, int id);
    QAbstractButton* AddButton(int id, const std::string& text);
    // A row of buttons in the order given, IDOK the default one.
    QLayout* AddButtonRow(std::initializer_list<std::pair<int, const char*>> buttons);
    bool EnableCtrl(int id, bool enable);
    // Returns whether the item had been visible.
    bool ShowCtrl(int id, bool show);
    void EnableCtrls(const uint16_t* ids, int count, bool enable);
    void ShowCtrls(const uint16_t* ids, int count, bool show);

    // Apply, auto-apply, help.
    void CmApply();
    void ToggleAutoApply();
    void SetAutoApply(bool on) { autoApply_ = on; }
    bool AutoApply() const { return autoApply_; }
    void ShowDialogHelp();
    void ContextHelp(QWidget* ctrl);
    // A help request for a control (0 = none) with a context id.
    void HelpRequest(QWidget* ctrl, int contextId);
    void AttachMenuButton();

    void SetModeFlags(int flags) { modeFlags_ = flags; }
    int ModeFlags() const { return modeFlags_; }
    void PlaceWindow(int flags);

    // Keyboard.
    void SetSelectionList(QWidget* list, bool createButtons = true);
    QWidget* SelectionList() const { return selectionList_; }
    void SetAltDigitLabel(int ctrlId);
    // Gives each character (UTF-8) an Alt hotkey; returns the first command id.
    int AddHotkeys(const std::string& chars);
    void SelectListRow(int command);

    // Sizing.
    void SetCtrlLayout(int id, int xMode, int yMode, int wMode, int hMode);
    void SetChildLayout(QWidget* child, int xMode, int yMode, int wMode, int hMode);
    QSize MinTrackSize() const { return minTrack_; }
    bool LayoutDone() const { return layoutDone_; }

    void reject() override;

protected:
    // Posts the key to the parent as a key press with the modifiers (Ctrl
    // shortcuts the parent window carries out).
    void ForwardKey(int key, Qt::KeyboardModifiers mods = Qt::ControlModifier);
    void resizeEvent(QResizeEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;

private:
    void NotifyParent(int code);
    void Relayout(const QSize& size);
    bool ContextHelpKey();
    void ShowHelpText();

    const HelpMap* helpMap_;
    int helpTopic_;
    const char* helpText_;
    bool appModal_ = false;
    int modeFlags_ = 0;
    QPointer<QWidget> selectionList_;
    std::map<int, int> hotkeys_;  // Qt key -> command
    int nextHotkeyId_ = CM_FIRST_HOTKEY;
    QSize remembered_;
    const LayoutEntry* layoutTable_;
    bool autoApply_ = false;
    bool layoutDone_ = false;
    QSize minTrack_;
    bool created_ = false;
    bool notified_ = false;
    std::vector<std::pair<QPointer<QWidget>, ChildAnchor>> anchors_;
};

// Closes the window with the code; a modeless one that is gone and deletes
// itself on close is handed over for deletion.
void CloseAndCondemn(HDialog* dialog, int code);
// Whether the key is an editing key (select all, undo, redo) of the focused
// control and that control edits text: such keys stay with the field.
bool IsTextFieldKey(const QKeyEvent& event);
// The focused control when its id is one of the ids (and not 0), else null.
QWidget* FocusedCtrlIn(const uint16_t* ids, int count);
