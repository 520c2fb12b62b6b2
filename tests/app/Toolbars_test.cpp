/*
 * Checks the main window's two toolbars, the general one and the one whose buttons follow the
 * active window's id. The first test asks the group tables alone; the others run a whole
 * QuelmoApp, drive the bars by direct calls, messages and commands, and compare the actions on
 * them with those tables. The profile section "Toolbars" outlives the app object, so what one test
 * stores there can reach the next.
 */
#include "app/Toolbars.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QMenuBar>

#include "app/DecMDIFrame.h"
#include "app/Quelmo.h"
#include "app/QuelmoApp.h"
#include "platform/Commands.h"
#include "platform/Controls.h"
#include "settings/Edition.h"
#include "settings/ProfileSection.h"
#include "shell/DMDIChild.h"
#include "shell/PrivateMessages.h"

namespace ORV_UNITY_ID {

namespace {

// Separators become 0, the mark GroupCommandIds uses too, so a bar and a group compare as plain
// vectors, gaps included.
std::vector<int> Ids(QToolBar* bar)
{
    std::vector<int> ids;
    for (QAction* a : bar->actions())
        ids.push_back(a->isSeparator() ? 0 : ActionCommandId(a));
    return ids;
}

TEST(ToolGroups, WindowIdsChooseTheirGroup)
{
    // Many ids sit at the edges of the ranges: 5100 still gives group 1, 5101 gives 8 and 5102
    // gives 2. Ids outside the ranges, such as 99 or 25302, give -1, yet the id -1 itself belongs
    // to group 1.
    const std::pair<int32_t, int> cases[] = {
        {100, 1},   {5098, 1},  {5099, 1}, {5100, 1}, {-1, 1},    {5101, 8},  {5102, 2},  {5202, 5},
        {5302, 6},  {10302, 7}, {15302, 4}, {20301, 4}, {20302, 3}, {25301, 3}, {25302, -1}, {99, -1},
    };
    for (const auto& [id, group] : cases)
        EXPECT_EQ(ToolGroupOf(id), group) << id;
    EXPECT_EQ(ToolGroups().size(), 9u);
    EXPECT_EQ(GroupCommandIds(0), (std::vector<int>{7493, 0, 7192, 0, 7492, 7496, 7187, 0, 7495, 7494, 7497, 7119,
                                                     0, 11707, 11701}));
    EXPECT_EQ(GroupCommandIds(1)[8], 7197); // the set-number edit
}

class ToolbarTest : public testing::Test {
protected:
    // Called by each test rather than from SetUp, so that a test can write the profile first or
    // start a second time. make_unique builds the new app before the old one goes, so a second
    // call needs app.reset() before it.
    void Start()
    {
        app = std::make_unique<QuelmoApp>(std::vector<std::string>{"orvanex"});
        app->InitMainWindow();
        Frame()->resize(900, 500);
        Frame()->show();
        QApplication::processEvents();
    }
    DecMDIFrame* Frame() { return app->Frame(); }
    Toolbars* Bars() { return Frame()->Bars(); }
    std::unique_ptr<QuelmoApp> app;
};

TEST_F(ToolbarTest, WindowSpecificGroupFollowsTheActiveWindow)
{
    ProfileSection(GetProductKey(), "Toolbars").WriteString("Layout", "");
    Start();
    ASSERT_NE(Bars(), nullptr);
    EXPECT_EQ(FromQ(Bars()->General()->windowTitle()), "Anwendungen");
    EXPECT_EQ(Ids(Bars()->General()), GroupCommandIds(0));
    EXPECT_EQ(Bars()->ShownFirstId(), -1);
    EXPECT_EQ(FromQ(Bars()->Specific()->windowTitle()), "Datenansicht");

    Bars()->Context(5099, 0); // the command line shows the data-view group
    // The answer is the first id of the group, not the window's own id: 5099 lies in group 1,
    // which begins at 100.
    EXPECT_EQ(Bars()->ShownFirstId(), 100);
    // The lists hold pointers, so equality means the same action objects, which comparing command
    // ids would not show.
    const QList<QAction*> before = Bars()->Specific()->actions();
    Bars()->Context(101, 0); // a second data view: nothing rebuilt
    EXPECT_EQ(Bars()->Specific()->actions(), before);
    Bars()->Context(5101, 0);
    EXPECT_EQ(FromQ(Bars()->Specific()->windowTitle()), "Projektbeschreibung");
    EXPECT_EQ(Ids(Bars()->Specific()), GroupCommandIds(8));
    Bars()->Context(20303, 1); // mode 1 once a group is shown: nothing
    EXPECT_EQ(Bars()->ShownFirstId(), 5101);
    Bars()->Context(0, -1); // a window closed
    EXPECT_EQ(Bars()->ShownFirstId(), 100);

    // Through the message a document window posts on activation.
    SendMessageTo(Frame(), UM_TOOLBARCONTEXT, 20303, 0);
    // Mode 0 lets the same 20303 through that had no effect with mode 1. No events run in between,
    // so the title must have changed when SendMessageTo returns.
    EXPECT_EQ(FromQ(Bars()->Specific()->windowTitle()), "Bildbearbeitung");

    // Buttons carry the texts of their commands in the main menu.
    QAction* setManager = nullptr;
    for (QAction* a : Bars()->General()->actions())
        if (ActionCommandId(a) == 7192)
            setManager = a;
    ASSERT_NE(setManager, nullptr);
    EXPECT_EQ(FromQ(setManager->text()), "Verwaltung");

    Bars()->Context(101, 0);
    // Lets the refilled bar lay itself out before the picture is taken.
    QApplication::processEvents();
    QDir().mkpath(QCoreApplication::applicationDirPath() + "/artefacts");
    Frame()->grab().save(QCoreApplication::applicationDirPath() + "/artefacts/main_window_toolbars.png");
}

TEST_F(ToolbarTest, UserButtonsFollowTheGroupSortedAfterASeparator)
{
    Start();
    // The number gives the command id, 15970 plus 0 or 3, and the order on the bar, whatever the
    // order given here. The text before the line break is the label, the rest the hint.
    ASSERT_TRUE(Bars()->SetUserButtons({{3, "Stapeln\nStapelt die Liste"}, {0, "Dunkel"}}));
    std::vector<int> expected = GroupCommandIds(0);
    expected.insert(expected.end(), {0, 15970, 15973});
    EXPECT_EQ(Ids(Bars()->General()), expected);
    const QList<QAction*> actions = Bars()->General()->actions();
    EXPECT_EQ(FromQ(actions.back()->text()), "Stapeln");
    EXPECT_EQ(FromQ(actions.back()->toolTip()), "Stapelt die Liste");
    EXPECT_EQ(FromQ(actions[actions.size() - 2]->text()), "Dunkel");
    EXPECT_EQ(FromQ(actions[actions.size() - 2]->toolTip()), "Dunkel"); // no hint of its own
    // An empty list also takes away the separator that led the user buttons.
    ASSERT_TRUE(Bars()->SetUserButtons({}));
    EXPECT_EQ(Ids(Bars()->General()), GroupCommandIds(0));
}

TEST_F(ToolbarTest, SwitchesAndTheirChecks)
{
    Start();
    const auto checked = [&](int id) {
        CommandEnabler ce(id);
        Frame()->EnableCommand(ce);
        return ce.checked;
    };
    EXPECT_EQ(checked(CM_TOOLBARGENERAL), 1);
    Frame()->HandleCommand(CM_TOOLBARGENERAL, 0, nullptr);
    EXPECT_FALSE(Bars()->General()->isVisible());
    EXPECT_EQ(checked(CM_TOOLBARGENERAL), 0);
    EXPECT_EQ(checked(CM_TOOLBARFLAT), 1);
    Frame()->HandleCommand(CM_TOOLBARFLAT, 0, nullptr);
    EXPECT_EQ(checked(CM_TOOLBARFLAT), 0);
    Frame()->HandleCommand(CM_TOOLBARFIXED, 0, nullptr);
    EXPECT_FALSE(Bars()->Specific()->isMovable());
    EXPECT_EQ(checked(CM_TOOLBARSTATUSHINTS), 0);
    Frame()->HandleCommand(CM_TOOLBARSTATUSHINTS, 0, nullptr);
    EXPECT_EQ(checked(CM_TOOLBARSTATUSHINTS), 1);
    // The status bar shows a button's hint, not its label.
    for (QAction* a : Bars()->Specific()->actions())
        if (ActionCommandId(a) == 7211) {
            EXPECT_EQ(FromQ(a->statusTip()), "Logarithmische Daten- und Achsenskalierung in X-Richtung");
        }
    // The tooltip switch has no menu item; its command still answers and
    // carries its hint.
    EXPECT_EQ(checked(CM_TOOLBARTOOLTIPS), 1);
    Frame()->HandleCommand(CM_TOOLBARTOOLTIPS, 0, nullptr);
    EXPECT_EQ(checked(CM_TOOLBARTOOLTIPS), 0);
    EXPECT_EQ(ToolCommandHint(CM_TOOLBARTOOLTIPS), "Funktionshinweise zur Schaltfläche unter dem Cursor anzeigen");

    // The test owns the menu; it is deleted at the end of the body, while the fixture's app still
    // lives.
    std::unique_ptr<QMenu> menu(Bars()->ContextMenu(Frame(), Frame()));
    std::vector<std::string> texts;
    for (QAction* a : menu->actions())
        texts.push_back(FromQ(a->text()));
    EXPECT_EQ(texts, (std::vector<std::string>{"&Allgemeine Symbolleiste", "&Fenster-spezifische Symbolleiste",
                                               "&Schaltflächen in flachem Stil",
                                               "&Hinweise zu Symbolen in der Statuszeile", "Symbolleisten fi&xieren"}));
}

TEST_F(ToolbarTest, LayoutSurvivesARestart)
{
    Start();
    // removeToolBar also hides the bar, so it needs show() after being added on the left.
    Frame()->removeToolBar(Bars()->Specific());
    Frame()->addToolBar(Qt::LeftToolBarArea, Bars()->Specific());
    Bars()->Specific()->show();
    Frame()->HandleCommand(CM_TOOLBARGENERAL, 0, nullptr); // hidden
    Frame()->HandleCommand(CM_TOOLBARFIXED, 0, nullptr);
    // Stores the state while the bars still exist; after app.reset() there is nothing left to read
    // it from.
    SendMessageTo(Frame(), UM_SAVESETTINGS, 0, 0);
    app.reset();

    Start();
    EXPECT_EQ(Frame()->toolBarArea(Bars()->Specific()), Qt::LeftToolBarArea);
    EXPECT_FALSE(Bars()->General()->isVisible());
    EXPECT_TRUE(Bars()->Specific()->isVisible());
    EXPECT_TRUE(Bars()->Fixed());

    // Back to the defaults for the other tests of this process.
    Frame()->HandleCommand(CM_TOOLBARFIXED, 0, nullptr);
    // The command above switches the running bars back; the stored entries outlive app and are
    // overwritten here.
    ProfileSection s(GetProductKey(), "Toolbars");
    s.WriteString("Layout", "");
    s.WriteInt("Fixed", 0);
}

} // namespace

}  // namespace ORV_UNITY_ID
