// Generated menu items and the recent menus (see RecentMenu.h).
#include "shell/RecentMenu.h"

#include <QAction>
#include <QMenu>
#include <cstdio>
#include <fstream>
#include <filesystem>

#include "platform/Commands.h"
#include "platform/Controls.h"
#include "platform/PWindow.h"
#include "platform/Prompts.h"
#include "platform/WinDefs.h"
#include "settings/Edition.h"

namespace {

// Searches the menu's own items from the end, so with a duplicate id the last one wins; submenus
// are not entered. The index is written only on a hit.
QAction* FindById(QMenu* menu, int id, int* index)
{
    const QList<QAction*> actions = menu->actions();
    for (int i = static_cast<int>(actions.size()) - 1; i >= 0; --i)
        if (ActionCommandId(actions[i]) == id) {
            if (index)
                *index = i;
            return actions[i];
        }
    return nullptr;
}

void InsertAt(QMenu* menu, int position, QAction* action)
{
    const QList<QAction*> actions = menu->actions();
    // A position outside the list gives a null action, which makes Qt append; this is how items
    // land behind an anchor that is the last item.
    QAction* before = position >= 0 && position < actions.size() ? actions[position] : nullptr;
    menu->insertAction(before, action);
}

QAction* NewItem(QMenu* owner, int id, const std::string& text, PWindow* target)
{
    return BindCommand(new QAction(ToQ(text), owner), id, target);
}

QAction* NewSeparator(QMenu* owner)
{
    auto* a = new QAction(owner);
    a->setSeparator(true);
    return a;
}

bool Readable(const std::string& name)
{
    std::ifstream in(name, std::ios::binary);
    // Opening a directory as a stream can succeed on some platforms, so directories are ruled out
    // separately.
    return in.good() && !std::filesystem::is_directory(name);
}

bool DirectoryFound(std::string dir)
{
    // Trailing separators are dropped before the test, but one character always stays, so the root
    // "/" survives.
    while (dir.size() > 1 && (dir.back() == '\\' || dir.back() == '/'))
        dir.pop_back();
    // With the error code a failed query counts as not found instead of throwing.
    std::error_code ec;
    return std::filesystem::is_directory(dir, ec);
}

// The text after the last dot, or empty when that dot lies in a directory part: "x/data.txt" gives
// "txt", "a.b/c" gives an empty string.
std::string Extension(const std::string& name)
{
    const size_t slash = name.find_last_of("/\\");
    const size_t dot = name.rfind('.');
    return dot == std::string::npos || (slash != std::string::npos && dot < slash) ? std::string()
                                                                                     : name.substr(dot + 1);
}

} // namespace

// Must come before SetPopup, AddFixedItem and SetSeparator, whose settings it resets.
void MenuAdder::SetIds(int anchor, int firstId)
{
    anchor_ = anchor;
    firstId_ = firstId;
    fixed_ = {};
    popupTitle_.clear();
    separator_ = 0;
}

// Takes the first free slot of three; a further text is dropped.
void MenuAdder::AddFixedItem(const std::string& text)
{
    for (std::string& slot : fixed_)
        if (slot.empty()) {
            slot = text;
            return;
        }
}

// Empties the fixed slots before filling the first, so other fixed items have to be added
// afterwards.
void MenuAdder::SetPopup(const std::string& title, const std::string& firstFixed, int separatorFlag)
{
    fixed_ = {};
    fixed_[0] = firstFixed;
    popupTitle_ = title;
    // Shifts the flag to the separator state: 0 becomes -1 (never), 1 becomes 0 (wanted).
    separator_ = separatorFlag - 1 < 0 ? -1 : separatorFlag - 1;
}

// Looks up the anchor by its absolute value, since the sign only tells the side. Gives -1 for
// anchor 0, a null menu or an anchor that is not in the menu.
int MenuAdder::AnchorIndex(QMenu* menu) const
{
    int index = -1;
    return anchor_ != 0 && menu && FindById(menu, anchor_ < 0 ? -anchor_ : anchor_, &index) ? index : -1;
}

// Numbers the list items from firstId_, then the fixed items, and places them beside the anchor or
// in a new popup there. An empty list inserts nothing, not even the fixed items. It does not look
// for items inserted earlier; Refresh removes those first.
void MenuAdder::Insert(QMenu* menu, PWindow* target)
{
    const int anchorIndex = AnchorIndex(menu);
    const int count = GetCount();
    if (anchorIndex < 0 || count <= 0)
        return;
    // With the anchor at index 4, a negative anchor gives position 5, behind it; a positive one
    // gives 4, and the items push the anchor down.
    const int position = anchorIndex + (anchor_ < 0 ? 1 : 0);
    QMenu* popup = popupTitle_.empty() ? nullptr : new QMenu(ToQ(popupTitle_), menu);
    int placed = 0;
    for (int j = 0; j < count + 3; ++j) {
        std::string text;
        if (j < count) {
            // A hole is skipped but still uses up its id, so CommandIndex leads from a command
            // back to the list index.
            if (!GetItem(j, text))
                continue;
        } else {
            text = fixed_[static_cast<size_t>(j - count)];
            // In the menu itself fixed items appear only after at least one list item; a popup
            // takes them in any case.
            if (text.empty() || (placed == 0 && !popup))
                continue;
        }
        // With firstId_ 15900 and a count of 10, the list items get 15900 to 15909 and the fixed
        // slots 15910 to 15912. Remove and HasItems rely on the last id used.
        lastId_ = firstId_ + j;
        if (popup)
            popup->addAction(NewItem(popup, lastId_, text, target));
        else
            InsertAt(menu, position + placed, NewItem(menu, lastId_, text, target));
        ++placed;
    }
    if (placed == 0) {
        delete popup;
        return;
    }
    inserted_ = menu;
    int items = placed;
    if (popup) {
        popup_ = popup;
        InsertAt(menu, position, popup->menuAction());
        items = 1;
    }
    // The separator goes between the run and the anchor: behind the items for a positive anchor,
    // ahead of them for a negative one. State 1 tells Remove to look for it.
    if (separator_ != -1) {
        separator_ = 1;
        InsertAt(menu, anchor_ > 0 ? position + items : position, NewSeparator(menu));
    }
}

bool MenuAdder::PopupHere(QMenu* menu, int index) const
{
    const QList<QAction*> actions = menu->actions();
    return popup_ && index >= 0 && index < actions.size() && actions[index] == popup_->menuAction();
}

// A popup is recognised by its own menu action, loose items by their id range; lastId_ 0 means
// that none have been inserted yet.
bool MenuAdder::HasItems(QMenu* menu) const
{
    if (!menu)
        return false;
    if (!popupTitle_.empty())
        return popup_ && menu->actions().contains(popup_->menuAction());
    for (QAction* a : menu->actions()) {
        const int id = ActionCommandId(a);
        if (id >= firstId_ && id <= lastId_ && lastId_ != 0)
            return true;
    }
    return false;
}

// Acts only on the menu that received the items. inserted_ is a QPointer, so it reads as null once
// that menu is destroyed, and the call then does nothing.
void MenuAdder::Remove(QMenu* menu)
{
    if (!menu || menu != inserted_)
        return;
    const bool present = HasItems(menu);
    if (separator_ == 1 && present) {
        const int anchorIndex = AnchorIndex(menu);
        // The separator lies between the anchor and the items.
        const int neighbour = anchor_ > 0 ? anchorIndex - 1 : anchorIndex + 1;
        const QList<QAction*> actions = menu->actions();
        // The neighbour is removed only if it really is a separator, so a menu changed in the
        // meantime loses no command.
        if (anchorIndex >= 0 && neighbour >= 0 && neighbour < actions.size() && actions[neighbour]->isSeparator()) {
            menu->removeAction(actions[neighbour]);
            // The action stays alive until control returns to the event loop, since the removal
            // may run while the menu is handling an event.
            actions[neighbour]->deleteLater();
        }
    }
    if (present) {
        if (popup_) {
            menu->removeAction(popup_->menuAction());
            popup_->deleteLater();
            popup_ = nullptr;
        } else {
            // actions() returns a copy, so removing items does not disturb the loop.
            for (QAction* a : menu->actions()) {
                const int id = ActionCommandId(a);
                if (id >= firstId_ && id <= lastId_) {
                    menu->removeAction(a);
                    a->deleteLater();
                }
            }
        }
    }
    // Back to wanted, so the next Insert places a separator again; -1 stays as it is.
    if (separator_ == 1)
        separator_ = 0;
    inserted_ = nullptr;
}

void MenuAdder::Refresh(QMenu* menu, PWindow* target)
{
    if (!menu)
        return;
    // Clears the menu used last, which may differ from the one being opened.
    Remove(inserted_);
    Insert(menu, target);
}

bool RecentMenu::GetName(int j, std::string& name) const
{
    return profile.GetItem(j, name);
}

bool RecentMenu::GetItem(int j, std::string& text) const
{
    std::string name;
    if (!GetName(j, name))
        return false;
    // Letters cover indices 10 to 35, a to z; later items fall back to numbers.
    if (HasPopup() && j >= 10 && j <= 35) {
        text = std::string("&") + static_cast<char>('a' + (j - 10)) + " " + name;
        return true;
    }
    std::string number = std::to_string(j + 1);
    // The mnemonic goes before the last digit: index 0 gives "&1", index 9 gives "1&0".
    number.insert(number.size() - 1, "&");
    text = number + " " + name;
    return true;
}

bool IsRecentFileCmd(int id)
{
    // 13 ids: room for ten list items and the three fixed slots that Insert numbers after them.
    return id >= 15900 && id <= 15912;
}

bool IsRecentDirCmd(int id)
{
    // 23 ids: twenty list items and three fixed slots.
    return id >= 15920 && id <= 15942;
}

bool IsRecentProjectCmd(int id)
{
    return id >= 15950 && id <= 15962;
}

// Gives every menu its ids and fixed items without touching the settings. The directory menus
// start with anchor 0, so they insert nothing until AttachList sets a real anchor.
RecentMenuSet::RecentMenuSet()
{
    for (int i = 0; i < 8; ++i) {
        files_[static_cast<size_t>(i)].SetIds(24310, 15900);
        files_[static_cast<size_t>(i)].AddFixedItem("Bereinigen");
        RecentMenu& dir = dirs_[static_cast<size_t>(i)];
        dir.SetIds(0, 15920);
        dir.SetPopup("Ver&zeichnisse", "&Suchen", 0);
        dir.AddFixedItem("S&ortieren");
        dir.AddFixedItem("Be&reinigen");
    }
    RecentMenu& projects = files_[RL_PROJECTS];
    // SetIds also discards the fixed item the loop gave this entry, so it is added anew; the
    // separator state must follow SetIds, which resets it.
    projects.SetIds(-7120, 15950);
    projects.SetSeparator(-1);
    projects.AddFixedItem("Be&reinigen");
    dirs_[RL_PROJECTS].SetIds(0, 15920);
}

void RecentMenuSet::AttachList(int i)
{
    struct Owner {
        const char* section;
        int dirAnchor;
        bool separator;
    };
    static const Owner kOwners[8] = {
        {"Client", -7181, true}, {"Cmd", -7181, false},     {"Edit", -11714, true},   {nullptr, 0, false},
        {"Fit", -11714, true},   {"PlotWin", -11714, true}, {"BmpView", -17846, true}, {"Client", 0, false},
    };
    if (i < 0 || i >= 8 || !kOwners[i].section)
        return;
    RecentMenu& files = FileMenu(i);
    // The files profile stands for the whole list: once it is attached, the directories are left
    // alone too.
    if (files.profile.Attached())
        return;
    const Owner& owner = kOwners[i];
    // Projects have a files menu only, so no directories are attached.
    if (i == RL_PROJECTS) {
        files.profile.Attach(std::make_unique<ProfileSection>(GetProductKey(), owner.section), "MRU%dPrj", 10, 1024);
        return;
    }
    files.profile.Attach(std::make_unique<ProfileSection>(GetProductKey(), owner.section), "MRU%dFile", 10, 1024);
    RecentMenu& dirs = DirMenu(i);
    dirs.SetIds(owner.dirAnchor, 15920);
    dirs.SetPopup("Ver&zeichnisse", "&Suchen", owner.separator ? 1 : 0);
    dirs.AddFixedItem("S&ortieren");
    dirs.AddFixedItem("Be&reinigen");
    dirs.profile.Attach(std::make_unique<ProfileSection>(GetProductKey(), owner.section), "MRU%dDir", 20, 1024);
}

void RecentMenuSet::AddFile(int i, const std::string& path)
{
    FileMenu(i).profile.AddTop(path);
    AddRecentDirectory(DirMenu(i).profile, path, true);
}

// The index is read against the present count, so the list must still have the length it had when
// the menu was filled. name is cleared first and stays empty whenever the result is false.
bool RecentMenuSet::HandleFileCommand(QWidget* owner, int i, int id, std::string& name)
{
    RecentMenu& menu = FileMenu(i);
    const int j = menu.CommandIndex(id);
    const int count = menu.GetCount();
    name.clear();
    // The index just past the list is the first fixed item, "Bereinigen": with a count of 10, id
    // 15910.
    if (j == count) {
        menu.profile.Clean([](const std::string& n) { return !Readable(n); });
        return false;
    }
    std::string item;
    if (!menu.GetName(j, item))
        return false;
    if (Readable(item)) {
        name = item;
        return true;
    }
    const int answer = AppPrompts().MessageBox(
        owner,
        "Die ausgewählte Datei\n\n   " + item + "\n\nkonnte nicht gefunden werden! Möchten Sie nach der Datei suchen?",
        "Fehler:", MB_YESNOCANCEL | MB_ICONQUESTION);
    // No drops the missing entry; Cancel leaves the list as it is.
    if (answer == IDNO) {
        menu.profile.Remove(j);
        return false;
    }
    if (answer != IDYES)
        return false;
    FileQuestion q;
    q.caption = "Datei suchen:";
    // The missing file's own extension comes first: for "a.dgm" the dialog starts with "*.dgm".
    q.filter = "Gesuchter Dateityp|*." + Extension(item) +
               "|Quelmo Dateien|*.xdf;*.dgm;*.qcm;*.fmo;*.qim|Optik-Dateien|*.trn;*.rfl;*.pds;*.spc;*.trd;*.ird;"
               "*.pdd;*.ord|Importierbare Dateien |*.txt;*.asc;*.csv;*.dat;*.bmp;*.xls|Alle Dateien  (*.*)|*.*|";
    q.fileName = item;
    q.flags = OFN_FILEMUSTEXIST | OFN_HIDEREADONLY;
    const FileAnswer chosen = AppPrompts().OpenFiles(owner, q);
    if (chosen.files.empty())
        return false;
    name = chosen.files.front();
    menu.profile.AddTop(name);
    return true;
}

// The three fixed items are told apart by their place after the list, in the order AttachList adds
// them: with a count of 20, id 15940 searches, 15941 sorts and 15942 cleans up. Changing that
// order means changing these tests.
bool RecentMenuSet::HandleDirCommand(QWidget* owner, int i, int id, std::string& name)
{
    RecentMenu& menu = DirMenu(i);
    const int j = menu.CommandIndex(id);
    const int count = menu.GetCount();
    name.clear();
    if (j == count) {
        std::string dir;
        if (!AppPrompts().ChooseDirectory(owner, "Verzeichnis suchen:", dir) || dir.empty())
            return false;
        AddRecentDirectory(menu.profile, dir, false);
        name = dir;
        return true;
    }
    if (j == count + 1) {
        menu.profile.Sort();
        return false;
    }
    if (j == count + 2) {
        menu.profile.Clean([](const std::string& n) { return !DirectoryFound(n); });
        return false;
    }
    std::string item;
    if (!menu.GetName(j, item))
        return false;
    if (DirectoryFound(item)) {
        AddRecentDirectory(menu.profile, item, false);
        name = item;
        return true;
    }
    const int answer = AppPrompts().MessageBox(
        owner,
        "Das ausgewählte Verzeichnis\n\n   " + item +
            "\n\nkonnte nicht gefunden werden! Möchten Sie nach dem Verzeichnis suchen?",
        "Fehler:", MB_YESNOCANCEL | MB_ICONQUESTION);
    if (answer == IDYES) {
        name = item;
        return true;
    }
    if (answer == IDNO)
        menu.profile.Remove(j);
    return false;
}

// Project commands go to the project list whatever i says; any id outside the directory and
// project ranges is treated as a file command of list i.
bool RecentMenuSet::HandleCommand(QWidget* owner, int i, int id, std::string& name)
{
    if (IsRecentDirCmd(id))
        return HandleDirCommand(owner, i, id, name);
    if (IsRecentProjectCmd(id))
        return HandleFileCommand(owner, RL_PROJECTS, id, name);
    return HandleFileCommand(owner, i, id, name);
}

RecentMenuSet& TheRecentMenus()
{
    // The lists write to the settings store until the end: the store is
    // made first, so that it is destroyed after them.
    RegistryStore::Shared(RegistryStore::Root::CurrentUser);
    static RecentMenuSet set;
    return set;
}
