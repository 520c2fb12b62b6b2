// The two toolbars of the main window: the general one "Anwendungen" with
// the program-wide commands, and the window-specific one whose buttons follow
// the kind of the active document window; their switches (commands 7481 to
// 7486 and the context menu "Symbolleisten"), and their layout kept in the
// settings as one value across runs.
#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QToolBar>
#include <cstdint>
#include <string>
#include <vector>

class CommandEnabler;
class PWindow;
class QMenu;
class QTimer;
class QWidget;

// Commands of the toolbar switches.
enum ToolbarCommand : int {
    CM_TOOLBARGENERAL = 7481,
    CM_TOOLBARSPECIFIC = 7482,
    CM_TOOLBARFLAT = 7483,
    CM_TOOLBARSTATUSHINTS = 7484,
    CM_TOOLBARTOOLTIPS = 7485,
    CM_TOOLBARFIXED = 7486,
};

// The user buttons' command ids.
constexpr int kUserButtonFirst = 15970;
constexpr int kUserButtonLast = 15989;

// One button of a group: kind 0 a button (value: its bitmap), 4 the
// set-number edit (value: its width), 5 a separator.
struct ToolButton {
    int kind;
    int value;
    int command;
};

struct ToolGroup {
    const char* title;
    int32_t firstId; // window ids that show the group (0, 0: none)
    int32_t lastId;
    std::vector<ToolButton> buttons;
};

// The nine groups: 0 the general toolbar, 1-8 the window kinds.
const std::vector<ToolGroup>& ToolGroups();
// The group of a document window's id: a command-line window and -1 count
// as a data view; -1 for an id of no group.
int ToolGroupOf(int32_t windowId);
// A group's command ids in order, separators as 0.
std::vector<int> GroupCommandIds(int group);
// The hint of a toolbar command that no menu carries (the tooltip switch
// among them); empty for the others.
std::string ToolCommandHint(int id);

class Toolbars {
public:
    // Builds both toolbars on the frame; their buttons send their commands
    // to target.
    Toolbars(QMainWindow* frame, PWindow* target);
    ~Toolbars();
    Toolbars(const Toolbars&) = delete;
    Toolbars& operator=(const Toolbars&) = delete;

    QToolBar* General() const { return general_; }
    QToolBar* Specific() const { return specific_; }
    // The first window id of the group the window-specific toolbar shows;
    // -1 before any switch.
    int32_t ShownFirstId() const { return shownFirstId_; }

    // UM_TOOLBARCONTEXT: mode -2 asks the frame for the window id, -1 a
    // window closed (data view group), 1 only when no group is shown yet.
    void Context(int32_t windowId, intptr_t mode);
    // The general toolbar with the user buttons (number -> text with an
    // optional hint after '\n'); false without the toolbar.
    bool SetUserButtons(const std::vector<std::pair<int, std::string>>& buttons);

    // Runs the target's enabler for every button: enabled and checked as
    // its command's enabler says. Runs after every switch of the active
    // window, after each button and from a short timer while the program idles.
    void RunEnablers();

    void HandleCommand(int id);
    bool EnableCommand(CommandEnabler& ce) const;
    // Menu 7101 "Symbolleisten".
    QMenu* ContextMenu(QWidget* parent, PWindow* target) const;

    bool Flat() const { return flat_; }
    bool StatusHints() const { return hintMode_ == 2; }
    bool ToolTips() const { return toolTips_; }
    bool Fixed() const { return fixed_; }

    // The layout (places, visibility) and the switches, from and to the
    // settings section "Toolbars".
    void LoadLayout();
    void SaveLayout() const;

private:
    void Fill(QToolBar* bar, const std::vector<int>& ids);
    void ApplyStyle();

    QPointer<QMainWindow> frame_;
    PWindow* target_;
    QPointer<QToolBar> general_;
    QPointer<QToolBar> specific_;
    QTimer* enablerTimer_ = nullptr;
    int32_t shownFirstId_ = -1;
    bool flat_ = true;
    int hintMode_ = 0;
    bool toolTips_ = true;
    bool fixed_ = false;
};
