#include "app/DecMDIFrame.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <string>
#include <vector>

#include "app/Quelmo.h"
#include "app/QuelmoApp.h"
#include "app/ToolIcons.h"
#include "app/Toolbars.h"
#include "imagewin/BitmapFrame.h"
#include "imagewin/BitmapView.h"
#include "imagewin/ImageWindowCommands.h"
#include "imagewin/StarFieldFits.h"
#include "platform/Commands.h"
#include "platform/Controls.h"
#include "platform/WinDefs.h"
#include "settings/Edition.h"
#include "settings/ProfileSection.h"
#include "shell/CommandTable.h"
#include "shell/DMDIChild.h"
#include "support/ModalDriver.h"
#include "support/ScriptedPrompts.h"
#include "support/TestEnv.h"
#include "ui/InputDescr.h"
#include "MenuBarFixtures.h"

namespace ORV_UNITY_ID {

namespace {

QAction* FindItem(const QList<QAction*>& actions, int id)
{
    for (QAction* a : actions) {
        if (a->menu()) {
            if (QAction* found = FindItem(a->menu()->actions(), id))
                return found;
        } else if (ActionCommandId(a) == id) {
            return a;
        }
    }
    return nullptr;
}

class ActiveWindowTest : public testing::Test {
protected:
    ActiveWindowTest()
    {
        app.InitMainWindow();
        app.Client()->SetStartupStage(2);  // the start-up sequence has run
        app.Frame()->showNormal();
        app.Frame()->resize(1000, 760);
        QApplication::processEvents();
        fits = TestTempPath("active.fits");
        EXPECT_EQ(WriteStarField(fits, 400, 300, 60), nullptr);
    }
    QMenuBar* Bar() { return app.Frame()->menuBar(); }
    Quelmo& Client() { return *app.Client(); }
    BitmapFrame* OpenImage(bool hidden = false)
    {
        BitmapFrame* image = Client().CreateImageWindow(-1, fits.c_str(), hidden, nullptr);
        image->SetMenuType(1);
        if (!hidden)
            Client().ActivateChild(image);
        QApplication::processEvents();
        return image;
    }
    DMDIChild* OpenOther()
    {
        auto* other = new DMDIChild(&Client(), "Daten", Client().IdCounter(WK_DATAVIEW), new PlainView);
        other->show();
        Client().ActivateChild(other);
        QApplication::processEvents();
        return other;
    }
    static void Settle()
    {
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    }

    ScriptedPrompts prompts;
    PromptsScope promptsScope{prompts};
    QuelmoApp app{{"orvanex"}};
    std::string fits;
};

// Every button of the general and the image toolbar, pressed while an image
// window is active, reaches the handler its menu item reaches, and shows
// enabled and checked as that command's enabler says.
TEST_F(ActiveWindowTest, ToolButtonsRunTheirMenuItemsHandlers)
{
    BitmapFrame* image = OpenImage();
    Toolbars* bars = app.Frame()->Bars();
    ASSERT_EQ(FromQ(bars->Specific()->windowTitle()), "Bildbearbeitung");
    ModalDriver driver;
    for (int i = 0; i < 200; ++i)
        driver.Then([](QWidget* w) {
            if (auto* d = qobject_cast<QDialog*>(w))
                d->reject();
            else
                w->close();
        });
    int reached = 0;
    for (QToolBar* bar : {bars->General(), bars->Specific()}) {
        for (int id : GroupCommandIds(bar == bars->General() ? 0 : 3)) {
            if (id == 0)
                continue;
            SCOPED_TRACE(id);
            Client().ActivateChild(image);
            Settle();
            bars->RunEnablers();
            QAction* button = FindItem(bar->actions(), id);
            ASSERT_NE(button, nullptr);
            CommandEnabler ce(id);
            image->EnableCommand(ce);
            EXPECT_EQ(button->isEnabled(), ce.enabled);
            EXPECT_EQ(button->isCheckable(), ce.checked >= 0);
            if (ce.checked >= 0) {
                EXPECT_EQ(button->isChecked(), ce.checked == 1);
            }
            CommandEnabler appCommand(id);
            if (!ce.enabled || app.EnableAppCommand(appCommand))
                continue;  // the help commands go to the application either way
            ForgetHandledRow();
            button->trigger();
            Settle();
            const void* byButton = LastHandledRow();
            Client().ActivateChild(image);
            Settle();
            ForgetHandledRow();
            if (QAction* item = FindItem(Bar()->actions(), id))
                item->trigger();
            else
                image->HandleCommand(id, 0, nullptr);
            Settle();
            EXPECT_EQ(byButton, LastHandledRow());
            if (bar == bars->Specific()) {
                EXPECT_NE(byButton, nullptr);
            }
            reached += byButton != nullptr;
        }
    }
    EXPECT_GT(reached, 5);
    EXPECT_FALSE(driver.TimedOut());
}

// A command the client has no handler for, whose handler the image window
// has, runs in the active image window when the frame gets it.
TEST_F(ActiveWindowTest, FrameCommandsReachTheActiveImageWindow)
{
    BitmapFrame* image = OpenImage();
    BitmapView* view = image->ImageView();
    const int zoom = view->Zoom();
    // Zoom in (no client row): as from a tool button or a key of the frame.
    app.Frame()->HandleCommand(CM_ZOOMIN, 0, nullptr);
    EXPECT_GT(view->Zoom(), zoom);
    CommandEnabler ce(CM_ZOOMIN);
    app.Frame()->EnableCommand(ce);
    EXPECT_TRUE(ce.enabled);
    // Without an image window the command is unknown, and disabled.
    image->StateRequest(STATE_MARK_FORCED);
    image->close();
    Settle();
    CommandEnabler none(CM_ZOOMIN);
    app.Frame()->EnableCommand(none);
    EXPECT_FALSE(none.enabled);
}

// "Beenden" (24310) of the image window's menu is the program's exit: the
// unsaved image makes the client ask whether to keep the workspace as a
// project first; cancelled, the program stays and the image is not asked.
TEST_F(ActiveWindowTest, ExitFromTheImageWindowAsksItsQuestion)
{
    BitmapFrame* image = OpenImage();
    image->StateRequest(1);  // modified
    ModalDriver driver;
    std::string caption;
    driver.Then([&](QWidget* question) {
        caption = question->windowTitle().toStdString();
        ModalDriver::ClickCtrl(question, IDC_BUTTON_FIRST + 2);
    });
    QAction* exit = FindItem(Bar()->actions(), 24310);
    ASSERT_NE(exit, nullptr);
    EXPECT_TRUE(exit->isEnabled());
    exit->trigger();
    Settle();
    EXPECT_FALSE(driver.TimedOut());
    EXPECT_EQ(caption, "Orvanex Projektverwaltung");
    EXPECT_TRUE(prompts.Boxes().empty());
    EXPECT_TRUE(app.Frame()->isVisible());  // cancelled: the program stays
    EXPECT_EQ(Client().ActiveChild(), image);
    image->StateRequest(0);
}

// The menus and the window-specific toolbar follow the active window after
// every open, activation, close and discard.
TEST_F(ActiveWindowTest, MenusFollowTheActiveWindow)
{
    Toolbars* bars = app.Frame()->Bars();
    auto expectImage = [&](const char* step) {
        SCOPED_TRACE(step);
        Settle();
        ASSERT_NE(Client().ActiveChild(), nullptr);
        EXPECT_EQ(Client().ActiveChild()->Kind(), WK_IMAGE);
        EXPECT_EQ(PopupTitles(Bar()), kReducedTitles);
        EXPECT_EQ(FromQ(bars->Specific()->windowTitle()), "Bildbearbeitung");
    };
    auto expectMain = [&](const char* step) {
        SCOPED_TRACE(step);
        Settle();
        EXPECT_EQ(PopupTitles(Bar()), kMainTitles);
        EXPECT_EQ(FromQ(bars->Specific()->windowTitle()), "Datenansicht");
    };
    BitmapFrame* first = OpenImage();
    expectImage("open");
    BitmapFrame* second = OpenImage();
    expectImage("open a second");
    DMDIChild* other = OpenOther();
    expectMain("a data view");
    other->StateRequest(STATE_MARK_FORCED);
    other->close();
    expectImage("the data view closed");
    // A stack result running hidden is discarded: the image window stays.
    BitmapFrame* result = OpenImage(true);
    Client().ActivateChild(second);
    result->ImageView()->DiscardStack();
    expectImage("a hidden result discarded");
    EXPECT_EQ(Client().ActiveChild(), second);
    Client().ActivateChild(first);
    expectImage("activated");
    second->StateRequest(STATE_MARK_FORCED);
    second->close();
    expectImage("the second closed");
    first->StateRequest(STATE_MARK_FORCED);
    first->close();
    expectMain("all closed");
}

// New windows open inside the client, cascaded, at most its size; three of
// them are kept as a picture of the client.
TEST_F(ActiveWindowTest, NewWindowsOpenInsideTheClientCascaded)
{
    const QRect client(QPoint(0, 0), Client().viewport()->size());
    std::vector<BitmapFrame*> frames;
    for (int i = 0; i < 3; ++i) {
        frames.push_back(OpenImage());
        EXPECT_TRUE(client.contains(frames.back()->geometry())) << i;
    }
    EXPECT_LT(frames[0]->pos().x(), frames[1]->pos().x());
    EXPECT_LT(frames[1]->pos().y(), frames[2]->pos().y());
    const QString dir = QCoreApplication::applicationDirPath() + "/artefacts";
    QDir().mkpath(dir);
    EXPECT_TRUE(Client().grab().save(dir + "/client_three_windows.png"));
    // A window larger than the client is cut to it and kept inside.
    frames[2]->resize(client.width() + 300, client.height() + 200);
    frames[2]->KeepInsideClient();
    EXPECT_TRUE(client.contains(frames[2]->geometry()));
    // A window far out is brought back in.
    frames[0]->move(client.width() - 50, client.height() - 20);
    frames[0]->KeepInsideClient();
    EXPECT_TRUE(client.contains(frames[0]->geometry()));
    for (BitmapFrame* f : frames)
        f->StateRequest(STATE_MARK_FORCED);
}

// The main window reopens at the size and place it was closed with.
TEST(FramePlacement, MainWindowReopensWhereItWas)
{
    {
        QuelmoApp app{{"orvanex"}};
        app.InitMainWindow();
        app.Client()->SetStartupStage(2);  // the start-up sequence has run
        app.Frame()->showNormal();
        app.Frame()->move(40, 50);
        app.Frame()->resize(820, 610);
        QApplication::processEvents();
        app.Frame()->SaveSettings();
    }
    ProfileSection frame(GetProductKey(), "Frame");
    EXPECT_EQ(frame.ReadInt("W", 0), 820);
    EXPECT_EQ(frame.ReadInt("H", 0), 610);
    EXPECT_EQ(frame.ReadInt("Z", 1), 0);
    QuelmoApp again{{"orvanex"}};
    again.InitMainWindow();
    again.Client()->SetStartupStage(2);  // the start-up sequence has run
    again.Frame()->ShowFrame();
    QApplication::processEvents();
    EXPECT_FALSE(again.Frame()->isMaximized());
    EXPECT_EQ(again.Frame()->size(), QSize(820, 610));
    EXPECT_EQ(again.Frame()->pos(), QPoint(frame.ReadInt("X", -1), frame.ReadInt("Y", -1)));
    EXPECT_EQ(again.Frame()->pos(), QPoint(40, 50));
}

} // namespace

namespace {

// Every button of the general, the data-view and the image toolbar shows an
// icon drawn for its meaning (no letters, no numbers) and has a tooltip.
TEST_F(ActiveWindowTest, ToolButtonsShowIconsAndTooltips)
{
    Toolbars* bars = app.Frame()->Bars();
    auto check = [&](QToolBar* bar, const char* which) {
        SCOPED_TRACE(which);
        for (QAction* a : bar->actions()) {
            const int id = ActionCommandId(a);
            if (id == 0)
                continue;
            SCOPED_TRACE(id);
            EXPECT_FALSE(a->icon().isNull());
            EXPECT_NE(ToolIconOf(id), ToolIcon::Command);
            EXPECT_FALSE(a->toolTip().trimmed().isEmpty());
            EXPECT_FALSE(a->toolTip().toInt() != 0 || a->toolTip() == "0");
        }
    };
    check(bars->General(), "general");
    check(bars->Specific(), "data view");
    OpenImage();
    ASSERT_EQ(FromQ(bars->Specific()->windowTitle()), "Bildbearbeitung");
    check(bars->Specific(), "image");
    bars->Specific()->setVisible(true);
    QApplication::processEvents();
    const QString dir = QCoreApplication::applicationDirPath() + "/artefacts";
    QDir().mkpath(dir);
    EXPECT_TRUE(app.Frame()->grab().save(dir + "/main_window_image_toolbars.png"));
}

} // namespace

}  // namespace ORV_UNITY_ID
