// The editor windows' frame menus and keys (see EditMenus.h).
#include "script/win/EditMenus.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QWidget>

#include "platform/Commands.h"
#include "script/win/EditFrame.h"
#include "script/win/FileEdit.h"

namespace {

// Menu 16201, "&Datei".
const EditMenuItem kEditorFile[] = {
    {CM_EDITNEW, "&Neu"},
    {CM_EDITOPEN, "Ö&ffnen...\tStrg+O"},
    {CM_EDITOPENFORMAT, "Öffnen im gewählten Format..."},
    {CM_EDITSAVE, "&Speichern\tStrg+S"},
    {CM_EDITSAVEAS, "Speichern &unter..."},
    {CM_EDITSAVEFORMAT, "Speichern im gewählten Format..."},
    {0, nullptr},
    {CM_EDITPAGESETUP, "Seite einric&hten"},
    {CM_EDITPREVIEW, "D&ruckvorschau"},
    {CM_EDITPRINT, "&Drucken...\tStrg+P"},
    {CM_EDITPRINTERSETUP, "Drucker &einrichten..."},
    {0, nullptr},
    {CM_EDITEXIT, "&Beenden"},
};

// Menu 16207, "&Datei" of the project description.
const EditMenuItem kDescriptionFile[] = {
    {CM_EDITFILEINFO, "Datei-&Info"},
    {0, nullptr},
    {CM_EDITSAVEAS, "Text speichern &als..."},
    {CM_EDITOPENFORMAT, "&Text aus Datei einfügen..."},
    {0, nullptr},
    {CM_EDITPAGESETUP, "Seite einric&hten"},
    {CM_EDITPREVIEW, "D&ruckvorschau"},
    {CM_EDITPRINT, "&Drucken...\tStrg+P"},
    {CM_EDITPRINTERSETUP, "Drucker &einrichten..."},
    {0, nullptr},
    {CM_EDITEXIT, "&Beenden"},
};

// Shared by the editor's menu and the project description's, so a change here shows in both. The
// key names after the tab are only text; the working keys come from the control itself or from
// Keys.
const EditMenuItem kEdit[] = {
    {CM_EDITUNDO, "&Rückgängig\tStrg+Z"},
    {CM_EDITREDO, "&Wiederherstellen\tStrg+Y"},
    {0, nullptr},
    {CM_EDITCUT, "&Ausschneiden\tStrg+X"},
    {CM_EDITCOPY, "&Kopieren\tStrg+C"},
    {CM_EDITPASTE, "&Einfügen\tStrg+V"},
    {CM_EDITDELETE, "&Löschen\tEntf"},
    {CM_EDITCLEARALL, "Alles l&öschen"},
    {0, nullptr},
    {CM_EDITSELECTALL, "Alles &markieren\tStrg+A"},
    {0, nullptr},
    {CM_EDITFIND, "&Suchen...\tStrg+F"},
    {CM_EDITREPLACE, "Ersetzen...\tStrg+H"},
    {CM_EDITFINDNEXT, "&Weitersuchen\tF3"},
    {0, nullptr},
    {CM_EDITTITLE, "Fenstert&itel vorgeben\tStrg+T"},
};

// Also shared by both menus. Unlike the popups above, its formatting items name no keys, apart
// from the font item, whose keys are bound through the two font size commands.
const EditMenuItem kFormat[] = {
    {CM_EDITFONT, "&Schriftart...\t(Strg+ +/-)"},
    {CM_EDITCOLOR, "Far&be..."},
    {CM_EDITHIGHLIGHT, "&Hervorhebung..."},
    {0, nullptr},
    {CM_EDITBOLD, "&Fett"},
    {CM_EDITITALIC, "&Kursiv"},
    {CM_EDITUNDERLINE, "&Unterstrichen"},
    {CM_EDITSTRIKE, "&Durchgestrichen"},
    {0, nullptr},
    {CM_EDITLEFT, "&Linksbündig"},
    {CM_EDITCENTER, "&Zentriert"},
    {CM_EDITRIGHT, "&Rechtsbündig"},
    {CM_EDITBULLET, "&Aufzählung"},
    {0, nullptr},
    {CM_EDITPLAIN, "&Nur Text"},
    {CM_EDITRICH, "&RTF Format"},
};

// The spans point at the static arrays above and take their lengths from them, so adding an item
// needs no count to be changed.
const EditMenuPopup kEditorMenu[] = {{"&Datei", kEditorFile}, {"&Bearbeiten", kEdit}, {"F&ormat", kFormat}};
const EditMenuPopup kDescriptionMenu[] = {{"&Datei", kDescriptionFile}, {"&Bearbeiten", kEdit}, {"F&ormat", kFormat}};

// Keys of the accelerator tables that the control does not take itself.
struct Key {
    // The command sent for the key; it must not be 0, since the lookup in AddEditorKeys uses 0 for
    // no match.
    int id;
    QKeySequence key;
};

// Returns the table and stores its length in n. The table is static inside the function, so the
// key sequences are built on the first call rather than at program start, and the pointer stays
// valid afterwards.
const Key* Keys(size_t& n)
{
    static const Key kKeys[] = {
        {CM_EDITOPEN, QKeySequence(Qt::CTRL | Qt::Key_O)},
        {CM_EDITSAVE, QKeySequence(Qt::CTRL | Qt::Key_S)},
        {CM_EDITPRINT, QKeySequence(Qt::CTRL | Qt::Key_P)},
        {CM_EDITTITLE, QKeySequence(Qt::CTRL | Qt::Key_T)},
        {CM_EDITFIND, QKeySequence(Qt::CTRL | Qt::Key_F)},
        {CM_EDITREPLACE, QKeySequence(Qt::CTRL | Qt::Key_H)},
        {CM_EDITFINDNEXT, QKeySequence(Qt::Key_F3)},
        {CM_EDITFONTLARGER, QKeySequence(Qt::CTRL | Qt::Key_Plus)},
        {CM_EDITFONTSMALLER, QKeySequence(Qt::CTRL | Qt::Key_Minus)},
    };
    n = std::size(kKeys);
    return kKeys;
}

}  // namespace

std::span<const EditMenuPopup> EditorMenuPopups(bool description)
{
    if (description)
        return kDescriptionMenu;
    return kEditorMenu;
}

// Makes one QMenu for each popup, owned by parent, and pushes them in table order. That order
// matters, because the groups give only counts and not names.
MenuDescr BuildEditorMenu(QWidget* parent, PWindow* target, bool description)
{
    MenuDescr descr;
    for (const EditMenuPopup& p : EditorMenuPopups(description)) {
        auto* popup = new QMenu(QString::fromUtf8(p.title), parent);
        for (const EditMenuItem& item : p.items) {
            if (!item.text)
                popup->addSeparator();
            else
                AddCommandItem(popup, item.id, item.text, target);
        }
        descr.popups.push_back(popup);
    }
    // The three ones stand for the three popups in turn: "&Datei", "&Bearbeiten" and "F&ormat".
    // Their sum must equal the number of popups pushed.
    descr.groups = {1, 1, 0, 1, 0, 0};
    return descr;
}

// Registers every key twice from the same table: once as a lookup for keys pressed in the control,
// and once as shortcut actions of parent for when the focus is elsewhere in the window.
void AddEditorKeys(QWidget* parent, QWidget* control, PWindow* target)
{
    // Maps a pressed combination to its command: Ctrl+S gives CM_EDITSAVE, while a key outside the
    // table gives 0. The table is fetched inside the lambda, so nothing local is captured that
    // could be gone when a key arrives.
    TakeOwnKeys(parent, control, target, [](QKeyCombination pressed) {
        size_t n = 0;
        const Key* keys = Keys(n);
        for (size_t i = 0; i < n; ++i)
            if (keys[i].key == QKeySequence(pressed))
                return keys[i].id;
        return 0;
    });
    size_t n = 0;
    const Key* keys = Keys(n);
    for (size_t i = 0; i < n; ++i) {
        auto* action = new QAction(parent);
        action->setShortcut(keys[i].key);
        // Limits the shortcut to the time when parent or one of its children has the focus, so
        // several open editors can bind the same keys without making them ambiguous.
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        BindCommand(action, keys[i].id, target);
        parent->addAction(action);
    }
}
