#include "app/DecMDIFrame.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <string>
#include <vector>

#include "app/ClientCommands.h"
#include "app/Quelmo.h"
#include "app/QuelmoApp.h"
#include "imagewin/BitmapFrame.h"
#include "imagewin/BitmapView.h"
#include "imagewin/StarFieldFits.h"
#include "platform/Commands.h"
#include "platform/Controls.h"
#include "shell/DMDIChild.h"
#include "support/ScriptedPrompts.h"
#include "support/TestEnv.h"
#include "MenuBarFixtures.h"

namespace ORV_UNITY_ID {

namespace {

QMenu* Popup(QMenuBar* bar, const std::string& title)
{
    for (QAction* a : bar->actions())
        if (a->menu() && FromQ(a->text()) == title)
            return a->menu();
    return nullptr;
}

QAction* Item(QMenu* menu, const std::string& text)
{
    for (QAction* a : menu->actions())
        if (FromQ(a->text()) == text)
            return a;
    return nullptr;
}

class MenuBarTest : public testing::Test {
protected:
    MenuBarTest()
    {
        app.InitMainWindow();
        app.Client()->SetStartupStage(2);  // the start-up sequence has run
        app.Frame()->resize(1000, 760);
        app.Frame()->show();
        QApplication::processEvents();
    }
    QMenuBar* Bar() { return app.Frame()->menuBar(); }
    Quelmo& Client() { return *app.Client(); }

    ScriptedPrompts prompts;
    PromptsScope promptsScope{prompts};
    QuelmoApp app{{"orvanex"}};
};

TEST_F(MenuBarTest, TheActiveImageWindowsPopupsStandInTheMainMenuBar)
{
    EXPECT_EQ(PopupTitles(Bar()), kMainTitles);
    const std::string fits = TestTempPath("menubar.fits");
    ASSERT_EQ(WriteStarField(fits, 400, 300, 60), nullptr);
    BitmapFrame* image = Client().CreateImageWindow(-1, fits.c_str(), false, nullptr);
    ASSERT_NE(image, nullptr);
    image->SetMenuType(1);
    Client().ActivateChild(image);
    QApplication::processEvents();
    EXPECT_EQ(PopupTitles(Bar()), kReducedTitles);

    // An item of the merged menu reaches the view's handler.
    BitmapView* view = image->ImageView();
    const int zoom = view->Zoom();
    QAction* zoomIn = Item(Popup(Bar(), "&Ansicht           "), "Bild &vergrößern\t +");
    ASSERT_NE(zoomIn, nullptr);
    zoomIn->trigger();
    EXPECT_GT(view->Zoom(), zoom);

    // The client's project popup heads the window's file popup, and the
    // window's file popup hands the client's commands on: a new image window.
    QMenu* file = Popup(Bar(), "&Datei  ");
    ASSERT_NE(file, nullptr);
    ASSERT_NE(file->actions().value(0)->menu(), nullptr);
    EXPECT_EQ(FromQ(file->actions().value(0)->text()), "Pro&jekt\tAlt-P");
    const int32_t before = Client().Counter(WK_IMAGE);
    Item(file, "&Neues Bildbearbeitungfenster\tStrg+Shift+I")->trigger();
    EXPECT_EQ(Client().Counter(WK_IMAGE), before + 1);
    DMDIChild* second = Client().ActiveChild();
    ASSERT_NE(second, image);
    Client().ActivateChild(image);

    // Another window kind shows the main menu; back to the image window.
    auto* other = new DMDIChild(&Client(), "Daten", Client().IdCounter(WK_DATAVIEW), new PlainView);
    other->show();
    Client().ActivateChild(other);
    QApplication::processEvents();
    EXPECT_EQ(PopupTitles(Bar()), kMainTitles);
    Client().ActivateChild(image);
    QApplication::processEvents();
    EXPECT_EQ(PopupTitles(Bar()), kReducedTitles);

    // Switching to the full menus shows them at once.
    QMenu* macro = Popup(Bar(), "&Makro  ");
    ASSERT_NE(macro, nullptr);
    Item(macro, "Men&üs auf Basisfunktionen reduzieren")->trigger();
    QApplication::processEvents();
    EXPECT_EQ(PopupTitles(Bar()), kFullTitles);
    EXPECT_EQ(image->MenuType(), 0);

    const QString dir = QCoreApplication::applicationDirPath() + "/artefacts";
    QDir().mkpath(dir);
    EXPECT_TRUE(app.Frame()->grab().save(dir + "/main_window_image_menu.png"));

    // Closing every window brings the main menu back.
    other->StateRequest(STATE_MARK_FORCED);
    image->StateRequest(STATE_MARK_FORCED);
    second->StateRequest(STATE_MARK_FORCED);
    other->close();
    image->close();
    second->close();
    QApplication::processEvents();
    EXPECT_EQ(PopupTitles(Bar()), kMainTitles);
    EXPECT_TRUE(prompts.Boxes().empty());
}

TEST_F(MenuBarTest, ImageWindowKeysWinOverTheMainWindowsShortcuts)
{
    BitmapFrame* image = Client().CreateImageWindow(-1, nullptr, false, nullptr);
    ASSERT_NE(image, nullptr);
    Client().ActivateChild(image);
    app.Frame()->activateWindow();
    BitmapView* view = image->ImageView();
    view->setFocus();
    QApplication::processEvents();
    // Ctrl+Z is the view's zoom-to-window switch; the main window has no such key.
    const uint32_t flags = view->ViewFlags();
    QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_NE(view->ViewFlags() & 1, flags & 1);
    // Alt+D is the main menu's "&Datei" mnemonic; in the image window it
    // opens the dark key menu.
    QTest::keyClick(view, Qt::Key_D, Qt::AltModifier);
    ASSERT_NE(view->OpenPopup(), nullptr);
    EXPECT_EQ(FromQ(view->OpenPopup()->actions().value(0)->text()), "&Darkframe subtrahieren\tStrg+D");
    view->OpenPopup()->close();
}

} // namespace

}  // namespace ORV_UNITY_ID
