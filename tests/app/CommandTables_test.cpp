// The command tables against the menus: every item of the main menu, every
// accelerator and every item of the client's context menu reaches a row of
// the tables along the frame's route (application, frame, client), and every
// row's ids are found in a menu, an accelerator, a context menu or the short
// list of commands that code sends.
#include "shell/CommandTable.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <set>
#include <string>
#include <vector>

#include "app/AppCommands.h"
#include "app/ClientCommands.h"
#include "app/DecMDIFrame.h"
#include "app/FrameCommands.h"
#include "app/MainMenu.h"
#include "app/Quelmo.h"
#include "app/QuelmoApp.h"
#include "app/WindowMenu.h"
#include "platform/Commands.h"
#include "shell/ChildCommands.h"
#include "shell/DMDIChild.h"
#include "app/Toolbars.h"

namespace ORV_UNITY_ID {

namespace {

// Commands no menu, accelerator or context menu carries, sent by code.
const std::set<int> kSentByCode = {
    CM_STARTUPSTEP, CM_STARTUPIMAGEWINDOW, CM_MENUOPENED,  // the client to itself; the frame on a menu
    CM_SETNUMBER,                                          // the set-number edit of the tool bar
    CM_TARGETPLOT,                                         // a window making itself the target plot
    CM_STATUSBARDECORATION,                                // the client switching the status bar
    CM_TOOLBARDECORATION,                                  // the client switching the tool bars
    CM_TOOLBAR,                                            // the tool-bar switch, without a menu item
    CM_WINDOWHELP, CM_CONTEXTHELP,                         // Ctrl+F1 and Shift+F1
    CM_MAKETARGETPLOT,                                     // the plot windows' menus
    CM_RECENTFILE_FIRST, CM_RECENTFILE_LAST,               // the recent-file lists
    CM_RECENTDIR_FIRST, CM_RECENTDIR_LAST,
    CM_RECENTCLIENT_FIRST, CM_RECENTCLIENT_LAST,           // the recent projects
    CM_SUPPORTMAIL,                                        // the frame's support mail; no menu carries it yet
    CM_TOOLBARGENERAL, CM_TOOLBARFIXED,                    // the toolbars' context menu "Symbolleisten"
    CM_CLOSECHILDREN,                                      // "&Alle schließen" of the windows' own menus
    CM_RESETPALETTE,                                       // "P&alette rücksetzen" of the data views' menu
    kUserButtonFirst, kUserButtonLast,                     // the general toolbar's user buttons
};

// The items' ids and those of the popups that carry one (their enablers run
// as their menu opens, as the items' do).
void CollectItems(const QMenu* menu, std::set<int>& ids)
{
    for (QAction* a : menu->actions()) {
        if (int id = ActionCommandId(a))
            ids.insert(id);
        if (a->menu())
            CollectItems(a->menu(), ids);
    }
}

// The main menu with its window list as long as it gets.
std::set<int> MainMenuIds()
{
    QMenuBar bar;
    BuildMainMenu(&bar, nullptr);
    std::set<int> ids;
    for (QAction* a : bar.actions())
        if (a->menu())
            CollectItems(a->menu(), ids);
    for (const WindowMenuItem& item : BuildWindowMenuItems(std::vector<std::string>(20, "Fenster"), 19))
        ids.insert(item.id);
    return ids;
}

std::set<int> AcceleratorIds()
{
    std::set<int> ids;
    for (const Accelerator& acc : MainAccelerators())
        ids.insert(acc.command);
    return ids;
}

std::vector<CommandRange> FrameRoute()
{
    std::vector<CommandRange> rows = QuelmoApp::CommandRanges();
    for (const auto& more : {DecMDIFrame::CommandRanges(), Quelmo::CommandRanges()})
        rows.insert(rows.end(), more.begin(), more.end());
    return rows;
}

bool HasRow(const std::vector<CommandRange>& rows, int id)
{
    for (const CommandRange& r : rows)
        if (id >= r.first && id <= r.last)
            return true;
    return false;
}

} // namespace

TEST(CommandTables, EveryMenuItemAndKeyReachesARow)
{
    const std::vector<CommandRange> route = FrameRoute();
    const std::set<int> menu = MainMenuIds();
    ASSERT_GT(menu.size(), 100u);
    for (int id : menu)
        EXPECT_TRUE(HasRow(route, id)) << "menu item " << id;
    for (int id : AcceleratorIds())
        EXPECT_TRUE(HasRow(route, id)) << "accelerator " << id;
    for (int id : Quelmo::ContextMenuIds())
        EXPECT_TRUE(HasRow(route, id)) << "context menu item " << id;
}

TEST(CommandTables, EveryRowIsReachedByAMenuAKeyOrCode)
{
    std::set<int> reached = MainMenuIds();
    for (int id : AcceleratorIds())
        reached.insert(id);
    for (int id : Quelmo::ContextMenuIds())
        reached.insert(id);
    reached.insert(kSentByCode.begin(), kSentByCode.end());
    std::vector<CommandRange> rows = FrameRoute();
    for (const CommandRange& r : DMDIChild::CommandRanges())
        rows.push_back(r);
    for (const CommandRange& r : rows) {
        EXPECT_TRUE(reached.count(r.first)) << "row " << r.first;
        EXPECT_TRUE(reached.count(r.last)) << "row " << r.first << " to " << r.last;
    }
}

TEST(CommandTables, NoIdHasTwoRowsAlongTheRoute)
{
    const std::vector<CommandRange> rows = FrameRoute();
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_LE(rows[i].first, rows[i].last);
        for (size_t j = i + 1; j < rows.size(); ++j)
            EXPECT_TRUE(rows[i].last < rows[j].first || rows[j].last < rows[i].first)
                << rows[i].first << " and " << rows[j].first;
    }
}

namespace {

// A window with a handled, a pending and a range row.
class TableWindow {
public:
    void Handled(int id, int code, QObject*) { calls.push_back(id * 10 + code); }
    void Check(CommandEnabler& ce) { ce.SetCheck(true); }
    static const CommandRow<TableWindow> kRows[];
    std::vector<int> calls;
};

const CommandRow<TableWindow> TableWindow::kRows[] = {
    Command<TableWindow>(100, &TableWindow::Handled, &TableWindow::Check),
    Command<TableWindow>(101),
    Commands<TableWindow>(200, 209, &TableWindow::Handled),
};

} // namespace

TEST(CommandTables, RowsWithoutHandlerAreShownDisabledAndDoNothing)
{
    const CommandTable<TableWindow> table{TableWindow::kRows};
    TableWindow w;
    EXPECT_TRUE(table.Handle(w, 100, 1, nullptr));
    EXPECT_TRUE(table.Handle(w, 101, 1, nullptr));
    EXPECT_TRUE(table.Handle(w, 205, 2, nullptr));
    EXPECT_FALSE(table.Handle(w, 210, 0, nullptr));
    EXPECT_EQ(w.calls, (std::vector<int>{1001, 2052}));

    CommandEnabler handled(100), pending(101), ranged(209), unknown(300);
    EXPECT_TRUE(table.Enable(w, handled));
    EXPECT_TRUE(handled.enabled);
    EXPECT_EQ(handled.checked, 1);
    EXPECT_TRUE(table.Enable(w, pending));
    EXPECT_FALSE(pending.enabled);
    EXPECT_TRUE(table.Enable(w, ranged));
    EXPECT_TRUE(ranged.enabled);
    EXPECT_FALSE(table.Enable(w, unknown));
}

}  // namespace ORV_UNITY_ID
