// The menus as a user meets them right after the start: the filter menu's
// popups open, "&Sortieren" sorts the active set, and the client's own items
// show their hints. (Every item against its rule: MenuRules_test.cpp.)
#include "app/QuelmoApp.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMainWindow>
#include <QMenuBar>
#include <QStatusBar>
#include <QTest>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "RoadFixtures.h"
#include "app/Quelmo.h"
#include "base/Arry.h"
#include "data/DataSetStore.h"
#include "diagram/ArryValues.h"
#include "data/QuelmoData.h"
#include "platform/Commands.h"
#include "platform/Controls.h"
#include "plotwin/PlotFrame.h"
#include "shell/DMDIChild.h"
#include "shell/WindowKind.h"
#include "support/ModalDriver.h"
#include "support/ScriptedPrompts.h"

namespace ORV_UNITY_ID {

namespace {

Arry Doubles(const std::vector<double>& v)
{
    Arry a;
    VectorToArry(a, v);
    return a;
}

class MenusAtStart : public testing::Test {
protected:
    void TearDown() override { EXPECT_FALSE(driver.TimedOut()); }
    Quelmo& Client() { return program.Client(); }

    ScriptedPrompts prompts;
    PromptsScope promptsScope{prompts};
    ModalDriver driver;
    RoadProgram program;
};

}  // namespace

TEST_F(MenusAtStart, SortingFromTheFilterMenuSortsTheActiveSet)
{
    // A measured curve whose points came in out of order, with a Y of its
    // own for each X.
    ASSERT_TRUE(Client().Sets().EnsureSet(0));
    QuelmoData& set = *Client().Sets().GetSet(0);
    set.X = Doubles({3.5, -1.0, 2.25, 0.0, 7.0});
    set.Y = Doubles({35, -10, 22.5, 0, 70});
    set.Set2D(true);
    Client().Sets().SelectActiveSet(0);
    for (const char* popup : {"&Äquidistant", "&Sortieren", "&Umformen"}) {
        QAction* a = RoadMenuItem(program.Menus(), {"F&ilter  ", popup});
        ASSERT_NE(a, nullptr) << popup;
        EXPECT_TRUE(a->isEnabled()) << popup;
    }
    ASSERT_TRUE(ClickRoadMenu(program.Menus(), {"F&ilter  ", "&Sortieren", "Aufsteigend nach &X"}));
    const QuelmoData& sorted = *Client().Sets().GetSet(0);
    EXPECT_EQ(ArryToVector(sorted.X), (std::vector<double>{-1.0, 0.0, 2.25, 3.5, 7.0}));
    EXPECT_EQ(ArryToVector(sorted.Y), (std::vector<double>{-10, 0, 22.5, 35, 70}));
    ASSERT_TRUE(ClickRoadMenu(program.Menus(), {"F&ilter  ", "&Sortieren", "&Reihenfolge in X,Y(,Z) invertieren"}));
    EXPECT_EQ(ArryToVector(Client().Sets().GetSet(0)->X), (std::vector<double>{7.0, 3.5, 2.25, 0.0, -1.0}));
    EXPECT_TRUE(prompts.Boxes().empty());
}

// The status-bar text while the item at the end of path is highlighted, the
// way there walked with the keyboard from the menu bar.
std::string HintWhileHighlighted(QMainWindow& main, const std::vector<std::string>& path)
{
    main.statusBar()->clearMessage();
    QMenuBar* bar = main.menuBar();
    QList<QAction*> actions = bar->actions();
    QMenu* open = nullptr;
    std::string hint = "(not reached)";
    for (size_t i = 0; i < path.size(); ++i) {
        QAction* found = nullptr;
        for (QAction* a : actions)
            if (FromQ(a->text()).substr(0, FromQ(a->text()).find('\t')) == path[i])
                found = a;
        if (!found)
            break;
        if (!open) {
            bar->setActiveAction(found);
        } else {
            open->setActiveAction(found);
            if (found->menu())
                QTest::keyClick(open, Qt::Key_Right);
        }
        QApplication::processEvents();
        if (i + 1 == path.size()) {
            hint = FromQ(main.statusBar()->currentMessage());
            break;
        }
        open = found->menu();
        if (!open || !QTest::qWaitForWindowExposed(open, 30000))
            break;
        actions = open->actions();
    }
    for (QMenu* m : bar->findChildren<QMenu*>())
        m->hide();
    bar->setActiveAction(nullptr);
    QApplication::processEvents();
    return hint;
}

// The client's import of I-V curves shows its hint in the status bar while
// it is highlighted, as the set commands do; the optics window, always
// greyed, carries its hint for the styles that highlight greyed items.
TEST_F(MenusAtStart, TheClientsOwnItemsShowTheirHintsWhenHighlighted)
{
    QMainWindow& main = *program.app.Frame();
    EXPECT_EQ(HintWhileHighlighted(main, {"&Datei  ", "&Import", "&Spire Kennlinien..."}),
              "Spire Kennliniendatei einlesen");
    EXPECT_EQ(HintWhileHighlighted(main, {"F&ilter  ", "&Umformen", "Felder auf Aus- und Querschnitt reduzieren"}),
              "Die Felder eines Datensatzes auf den aktuellen Aus- und Querschnitt reduzieren");
    QAction* optics = RoadMenuItem(program.Menus(), {"&Fenster", "Op&tikfenster"});
    ASSERT_NE(optics, nullptr);
    EXPECT_FALSE(optics->isEnabled());
    EXPECT_EQ(FromQ(optics->statusTip()), "Optische Messung laden und auswerten");
}

}  // namespace ORV_UNITY_ID
