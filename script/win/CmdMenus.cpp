// The command-line window's frame menu and status hints (see CmdMenus.h).
#include "script/win/CmdMenus.h"

#include <QAction>
#include <QMenu>
#include <iterator>

#include "platform/Commands.h"
#include "script/win/CmdEdit.h"
#include "script/win/CmdFrame.h"

namespace {

// One row of kHints, tying a command id to its status text.
struct Hint {
    int id;
    const char* text;
};

const Hint kHints[] = {
    {CM_CMDRUNFILE, kHintRunCmdFile},
    {CM_CMDREDRAWVIEWS, kHintRedrawViews},
    {CM_CMDCLEAR, kHintClearCmdWindow},
    {CM_CMDSHOWWINDOW, kHintShowCmdWindow},
};

// Menu 7261.
const EditMenuItem kEditPopup[] = {
    {CM_CMDUNDO, "&Rückgängig\tStrg+Z"},
    {CM_CMDREDO, "&Wiederherstellen\tStrg+Y"},
    {0, nullptr},
    {CM_CMDCUT, "&Ausschneiden\tStrg+X"},
    {CM_CMDCOPY, "&Kopieren\tStrg+C"},
    {CM_CMDPASTE, "&Einfügen\tStrg+V"},
    {CM_CMDDELETE, "&Löschen\tEntf"},
    {CM_CMDCLEARALL, "Alles l&öschen"},
    {0, nullptr},
    {CM_CMDSELECTALL, "Alles &markieren"},
    {CM_CMDFONT, "&Schriftart wählen\t(Strg+ +/-)"},
};

}  // namespace

// Walks kHints and returns the first match. An id without a row there gives null, so callers must
// test the result before using it.
const char* CmdStatusHint(int id)
{
    for (const Hint& h : kHints)
        if (h.id == id)
            return h.text;
    return nullptr;
}

std::span<const EditMenuItem> CmdWindowMenu()
{
    // The span refers to a static array and stays valid for the whole run.
    return kEditPopup;
}

MenuDescr BuildCmdWindowMenu(QWidget* parent, PWindow* target)
{
    auto* popup = new QMenu(QString::fromUtf8(kCmdEditPopupTitle), parent);
    for (const EditMenuItem& item : kEditPopup) {
        if (!item.text) {
            popup->addSeparator();
            continue;
        }
        QAction* a = AddCommandItem(popup, item.id, item.text, target);
        // An item's own hint would win, but the rows of kEditPopup leave it null, so the text
        // comes from CmdStatusHint; without one the action gets no status tip.
        if (const char* hint = item.hint ? item.hint : CmdStatusHint(item.id))
            a->setStatusTip(QString::fromUtf8(hint));
    }
    MenuDescr descr;
    descr.popups.push_back(popup);
    // The groups count the popups in order: the 1 in the second place, the edit group, stands for
    // the single popup pushed above. Change both together.
    descr.groups = {0, 1, 0, 0, 0, 0};
    return descr;
}
