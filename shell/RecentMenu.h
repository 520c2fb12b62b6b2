// Generated menu items: a MenuAdder puts a run of items (and fixed items
// after them) into a menu around an anchor command, or into a popup there,
// and takes them out again; a RecentMenu's items are the names of a recent
// list; the one RecentMenuSet holds the files and directories menus of every
// document kind and answers their commands.
#pragma once

#include <QPointer>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "settings/RecentProfile.h"

class PWindow;
class QMenu;
class QWidget;

class MenuAdder {
public:
    MenuAdder(int anchor, int firstId) : anchor_(anchor), firstId_(firstId) {}
    virtual ~MenuAdder() = default;

    // Text of list item j; false when there is none (a hole).
    virtual bool GetItem(int j, std::string& text) const = 0;
    virtual int GetCount() const = 0;

    // Anchor > 0: before that item; < 0: after it; 0: nothing is inserted.
    // Also clears the fixed items, the popup title and the separator state.
    void SetIds(int anchor, int firstId);
    void AddFixedItem(const std::string& text);
    // A popup with one fixed item; separatorFlag 0 never puts a separator.
    void SetPopup(const std::string& title, const std::string& firstFixed, int separatorFlag);
    void SetSeparator(int state) { separator_ = state; }

    // The items send their commands to target.
    void Insert(QMenu* menu, PWindow* target);
    void Remove(QMenu* menu);
    bool HasItems(QMenu* menu) const;
    // Takes the items out of the menu that holds them (the items stand in
    // one menu at a time) and puts the current ones into this menu; the
    // owners run it each time the menu opens.
    void Refresh(QMenu* menu, PWindow* target);
    int CommandIndex(int id) const { return id - firstId_; }
    int FirstId() const { return firstId_; }
    int LastId() const { return lastId_; }
    int SeparatorState() const { return separator_; }

protected:
    bool HasPopup() const { return !popupTitle_.empty(); }

private:
    int AnchorIndex(QMenu* menu) const;
    bool PopupHere(QMenu* menu, int index) const;

    int anchor_;
    int firstId_;
    int lastId_ = 0;
    int separator_ = 0; // -1 never, 0 wanted, 1 inserted
    std::string popupTitle_;
    std::array<std::string, 3> fixed_;
    QPointer<QMenu> inserted_;
    QPointer<QMenu> popup_;
};

class RecentMenu : public MenuAdder {
public:
    RecentMenu() : MenuAdder(24310, 15900) {}
    RecentMenu(int anchor, int firstId) : MenuAdder(anchor, firstId) {}

    // "&1 name" .. "1&0 name"; in a popup items 10 to 35 as "&a name" ...
    bool GetItem(int j, std::string& text) const override;
    int GetCount() const override { return profile.Count(); }
    bool GetName(int j, std::string& name) const;
    void RemoveCommand(int id) { profile.Remove(CommandIndex(id)); }

    RecentProfile profile;
};

// Indices of the recent lists.
enum RecentList : int {
    RL_DATA = 0,
    RL_COMMANDS = 1,
    RL_TEXT = 2,
    RL_OPTICS = 3,
    RL_FIT = 4,
    RL_PLOTS = 5,
    RL_IMAGES = 6,
    RL_PROJECTS = 7,
};

bool IsRecentFileCmd(int id);
bool IsRecentDirCmd(int id);
bool IsRecentProjectCmd(int id);

class RecentMenuSet {
public:
    RecentMenuSet();

    RecentMenu& FileMenu(int i) { return files_[Index(i)]; }
    RecentMenu& DirMenu(int i) { return dirs_[Index(i)]; }
    // Attaches list i's files and directories to the section of its owner
    // (kept when attached already); list 3 is never attached.
    void AttachList(int i);
    // The path to the top of the files of list i, its directory to the top
    // of the directories.
    void AddFile(int i, const std::string& path);
    // A file (or project) command: true when name holds a file to open.
    bool HandleFileCommand(QWidget* owner, int i, int id, std::string& name);
    // Any recent command; true when name holds a file or directory to use.
    bool HandleCommand(QWidget* owner, int i, int id, std::string& name);
    bool HandleDirCommand(QWidget* owner, int i, int id, std::string& name);

private:
    static int Index(int i) { return i >= 0 && i < 8 ? i : 0; }
    std::array<RecentMenu, 8> files_;
    std::array<RecentMenu, 8> dirs_;
};

// The program's one set of recent menus.
RecentMenuSet& TheRecentMenus();
