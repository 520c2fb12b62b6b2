/*
 * Runs the main window as the program starts it and checks what it keeps between runs, how it
 * hands files to its client and how it answers messages and menus. The FrameTest cases start a
 * whole QuelmoApp on a profile cleared of the stored placement; the DecMDIFrame cases build a bare
 * frame around a recording client. Files from the command line, a drop or another process all wait
 * in the frame's one list, from which the client pulls them one by one. Placement tests with two
 * runs end the first program before the second reads the profile.
 */
#include "app/DecMDIFrame.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QMimeData>
#include <QLineEdit>
#include <QSignalSpy>
#include <QDropEvent>
#include <QTest>
#include <QUrl>
#include <atomic>
#include <cerrno>
#include <fstream>
#include <thread>
#include <unistd.h>

#include "app/FrameMessages.h"
#include "shell/AppPrinter.h"
#include "shell/DMDIChild.h"
#include "settings/Edition.h"
#include "app/FileListServer.h"
#include "app/FileListTransfer.h"
#include "app/MainMenu.h"
#include "shell/PrivateMessages.h"
#include "settings/ProfileSection.h"
#include "app/Quelmo.h"
#include "app/QuelmoApp.h"
#include "platform/Commands.h"
#include "platform/Controls.h"
#include "platform/MessagePayload.h"
#include "platform/WinDefs.h"
#include "ui/HDialog.h"
#include "ui/IdxListBox.h"
#include "ui/ListSelDialog.h"
#include "support/ModalDriver.h"
#include "support/ScriptedPrompts.h"
#include "support/TestEnv.h"

namespace ORV_UNITY_ID {

namespace {

// The full path of the section that ProfileSection opens as "Frame" under the product key; SetUp
// deletes through this path and StoredInt reads through the section.
const char* const kFrameKey = "Software\\Morwent\\Orvanex\\Frame";

RegistryStore& Store()
{
    return RegistryStore::Shared(RegistryStore::Root::CurrentUser);
}

// Answers -999 for a value that is not stored, so tests can tell "never written" from a stored 0.
int32_t StoredInt(const char* section, const char* name)
{
    ProfileSection s(GetProductKey(), section);
    return s.ReadInt(name, -999);
}

// A fresh profile without a stored placement, then the program as started
// with the given command line.
class FrameTest : public testing::Test {
protected:
    void Start(std::vector<std::string> args = {"orvanex"})
    {
        // The new program is built before the assignment destroys an old one, so tests with two
        // runs call app.reset() first to keep two programs from living side by side.
        app = std::make_unique<QuelmoApp>(std::move(args));
        app->InitMainWindow();
    }
    // Only the profile is prepared here. Each test calls Start itself, so it can store values
    // before the frame reads them.
    void SetUp() override
    {
        for (const char* name : {"X", "Y", "W", "H", "Z"})
            Store().Delete(kFrameKey, name);
    }
    DecMDIFrame* Frame() { return app->Frame(); }
    // "Beenden" of the main window's first menu.
    void Quit()
    {
        QAction* exit = nullptr;
        for (QAction* a : Frame()->menuBar()->actions()[0]->menu()->actions())
            if (a->text().startsWith(QStringLiteral("Beenden")))
                exit = a;
        // A failed assertion leaves only this helper, not the test that called it.
        ASSERT_NE(exit, nullptr);
        exit->trigger();
        QApplication::processEvents();
    }

    std::unique_ptr<QuelmoApp> app;
};

} // namespace

TEST_F(FrameTest, FirstRunWritesXOnceAndStartsMaximisedWithDefaults)
{
    Start();
    EXPECT_EQ(StoredInt("Frame", "X"), 0);
    EXPECT_EQ(StoredInt("Frame", "W"), -999);  // only "X" marks the first run
    const FramePlacement& p = Frame()->Placement();
    EXPECT_EQ(p.x, 0);
    EXPECT_EQ(p.y, 0);
    EXPECT_EQ(p.w, 640);
    EXPECT_EQ(p.h, 480);
    EXPECT_EQ(p.z, 1);
    // The stored Z and the show command go together: Z 1 starts with command 3, maximised, and Z 0
    // with command 1, as the next test shows.
    EXPECT_EQ(Frame()->ShowCommand(), 3);
    EXPECT_EQ(FromQ(Frame()->windowTitle()), "Orvanex");
}

TEST_F(FrameTest, PlacementIsReadAndWrittenBack)
{
    {
        ProfileSection s(GetProductKey(), "Frame");
        s.WriteInt("X", 11);
        s.WriteInt("Y", 22);
        s.WriteInt("W", 700);
        s.WriteInt("H", 500);
        s.WriteInt("Z", 0);
    }
    Start();
    EXPECT_EQ(Frame()->ShowCommand(), 1);
    const FramePlacement& p = Frame()->Placement();
    EXPECT_EQ((std::vector<int32_t>{p.x, p.y, p.w, p.h, p.z}), (std::vector<int32_t>{11, 22, 700, 500, 0}));
    {
        ProfileSection s(GetProductKey(), "Frame");
        // The profile is changed behind the frame's back. Saving must write the frame's own
        // placement over it, so X goes from 999 back to 11 and W from 1 back to 700.
        s.WriteInt("X", 999);
        s.WriteInt("W", 1);
    }
    EXPECT_EQ(SendMessageTo(Frame(), UM_SAVESETTINGS, 0, 0), 0);
    EXPECT_EQ(StoredInt("Frame", "X"), 11);
    EXPECT_EQ(StoredInt("Frame", "Y"), 22);
    EXPECT_EQ(StoredInt("Frame", "W"), 700);
    EXPECT_EQ(StoredInt("Frame", "H"), 500);
    EXPECT_EQ(StoredInt("Frame", "Z"), 0);
}

TEST_F(FrameTest, PlacementTheUserGaveIsBackAtTheNextStart)
{
    ScriptedPrompts prompts;
    PromptsScope scope{prompts};
    {
        ProfileSection s(GetProductKey(), "Frame");
        // Only Z is stored. The window thus opens in its normal state, where moving and resizing
        // change the placement that is saved.
        s.WriteInt("Z", 0);
    }
    // The first run: placed and sized by the user, then "Beenden".
    for (int run = 0; run < 2; ++run) {
        Start();
        Frame()->ShowFrame();
        QApplication::processEvents();
        if (run == 0) {
            Frame()->move(70, 40);
            Frame()->resize(1100, 720);
            QApplication::processEvents();
            Quit();
            EXPECT_FALSE(Frame()->isVisible());
            EXPECT_EQ(StoredInt("Frame", "W"), 1100);
            EXPECT_EQ(StoredInt("Frame", "H"), 720);
            EXPECT_EQ(StoredInt("Frame", "Z"), 0);
            // The first program must be gone here, so that the second can know the placement only
            // from the profile.
            app.reset();
        } else {
            EXPECT_EQ(Frame()->size(), QSize(1100, 720));
            EXPECT_EQ(Frame()->pos(), QPoint(70, 40));
        }
    }
}

TEST_F(FrameTest, AMaximisedEndKeepsTheNormalPlacementForTheNextStart)
{
    ScriptedPrompts prompts;
    PromptsScope scope{prompts};
    // The first run opens maximised, restored at 640 x 480; placed and
    // sized by the user, maximised again and ended. The next run opens
    // maximised too, restored where the user left it.
    for (const QRect normal : {QRect(0, 0, 640, 480), QRect(50, 30, 1000, 700)}) {
        // The loop value is the placement expected once the window is restored: the default in the
        // first run, the user's in the second. Its width also tells the runs apart, as only the
        // first has 640.
        Start();
        Frame()->ShowFrame();
        QApplication::processEvents();
        EXPECT_TRUE(Frame()->isMaximized());
        Frame()->showNormal();
        QApplication::processEvents();
        EXPECT_EQ(Frame()->geometry().size(), normal.size());
        EXPECT_EQ(Frame()->pos(), normal.topLeft());
        if (normal.width() != 640)
            break;
        Frame()->move(50, 30);
        Frame()->resize(1000, 700);
        QApplication::processEvents();
        Frame()->showMaximized();
        QApplication::processEvents();
        // Shows that the window really has another size when it ends, so the 1000 x 700 stored
        // below must come from the normal placement and not from the current size.
        EXPECT_NE(Frame()->size(), QSize(1000, 700));
        Quit();
        EXPECT_EQ((std::vector<int32_t>{StoredInt("Frame", "X"), StoredInt("Frame", "Y"), StoredInt("Frame", "W"),
                                        StoredInt("Frame", "H"), StoredInt("Frame", "Z")}),
                  (std::vector<int32_t>{50, 30, 1000, 700, 1}));
        app.reset();
    }
}

// Without a window manager the first start's "maximised" is never carried
// out: the window keeps a size of its own, and what the user gives it is
// kept for the next start as for a normal window.
TEST_F(FrameTest, ASizeGivenWhileMaximisedIsOnlyAWishIsKeptForTheNextStart)
{
    ScriptedPrompts prompts;
    PromptsScope scope{prompts};
    for (int run = 0; run < 2; ++run) {
        Start();
        Frame()->ShowFrame();
        QApplication::processEvents();
        if (run == 0) {
            ASSERT_TRUE(Frame()->isMaximized());
            // What a bare X server leaves: the window has the size the user
            // gave it while its state still says maximised.
            Frame()->setGeometry(QRect(60, 40, 900, 600));
            QApplication::processEvents();
            // Changes only the state Qt keeps for the window, without asking the window system, so
            // the geometry set above stays.
            Frame()->overrideWindowState(Qt::WindowMaximized);
            ASSERT_TRUE(Frame()->isMaximized());
            ASSERT_EQ(Frame()->size(), QSize(900, 600));
            Quit();
            // A size the user gave counts as a normal placement even under the maximised state, so
            // Z is stored as 0 and the next start opens at 900 x 600.
            EXPECT_EQ((std::vector<int32_t>{StoredInt("Frame", "W"), StoredInt("Frame", "H"),
                                            StoredInt("Frame", "Z")}),
                      (std::vector<int32_t>{900, 600, 0}));
            app.reset();
        } else {
            EXPECT_FALSE(Frame()->isMaximized());
            EXPECT_EQ(Frame()->size(), QSize(900, 600));
        }
    }
}

TEST_F(FrameTest, BusyTextsGrowABarOfHashesThatWrapsAtForty)
{
    Start();
    // The number of hashes is n % 40: the 39th text shows 39, the 40th none, which leaves "Lade "
    // with its trailing space.
    for (int n = 1; n <= 40; ++n) {
        SendTextMessageTo(Frame(), UM_STATUSTEXT, 2, "Lade");
        EXPECT_EQ(Frame()->HintText(), "Lade " + std::string(static_cast<size_t>(n % 40), '#')) << n;
    }
    // A null text empties the field. The count stands at 0 after the 40th text, so the next one
    // shows a single hash.
    SendMessageTo(Frame(), UM_STATUSTEXT, 2, 0);
    EXPECT_EQ(Frame()->HintText(), "");
    SendTextMessageTo(Frame(), UM_STATUSTEXT, 2, "Lade");
    EXPECT_EQ(Frame()->HintText(), "Lade #");

    SendTextMessageTo(Frame(), UM_STATUSTEXT, 1, "Bereit");
    SendTextMessageTo(Frame(), UM_STATUSTEXT, 4, "12/40");
    // Kind 3 changes neither of the two fields read here; 1 sets the message and 4 the second
    // text.
    SendTextMessageTo(Frame(), UM_STATUSTEXT, 3, "nicht");
    EXPECT_EQ(Frame()->MessageText(), "Bereit");
    EXPECT_EQ(Frame()->SecondText(), "12/40");
    SendMessageTo(Frame(), UM_STATUSTEXT, 1, 0);
    EXPECT_EQ(Frame()->MessageText(), "");
}

TEST_F(FrameTest, CommandLineFilesGoOutOneAtATimeWithTheLinksType)
{
    {
        ProfileSection links(GetProductKey(), "Links");
        // The section maps a file ending without its dot to a type. With no entry for "raw", the
        // second file comes out with type 0.
        links.WriteInt("fits", 8);
        links.Store().Delete("Software\\Morwent\\Orvanex\\Links", "raw");
    }
    Start({"orvanex", "/daten/m31.fits", "/daten/dunkel.raw"});
    NextFileRecord r;
    EXPECT_EQ(SendPayloadTo(Frame(), UM_NEXTCMDLINEFILE, 0, r), 1000);
    // The count includes the file being handed out, so two files give 2, then 1. A 0 means that no
    // file came with this answer, although the call still returns 1000.
    EXPECT_EQ(r.filesLeft, 2);
    EXPECT_STREQ(r.name, "/daten/m31.fits");
    EXPECT_EQ(r.type, 8);
    EXPECT_EQ(SendPayloadTo(Frame(), UM_NEXTCMDLINEFILE, 0, r), 1000);
    EXPECT_EQ(r.filesLeft, 1);
    EXPECT_STREQ(r.name, "/daten/dunkel.raw");
    EXPECT_EQ(r.type, 0);
    // The record is filled beforehand to show that an empty list writes only filesLeft and leaves
    // type and name as they were.
    NextFileRecord none{5, 5, "bleibt"};
    EXPECT_EQ(SendPayloadTo(Frame(), UM_NEXTCMDLINEFILE, 0, none), 1000);
    EXPECT_EQ(none.filesLeft, 0);
    EXPECT_EQ(none.type, 5);
    EXPECT_STREQ(none.name, "bleibt");
    // Start-up stage 8 unless the first file is a project.
    EXPECT_EQ(app->Client()->StartupStage(), 8);
}

TEST_F(FrameTest, AnswersIdentifyWindowIdAndProfileSections)
{
    Start({"orvanex", "Sitzung.QPR"});
    // With a project as its first file the start-up stays at stage 0 instead of going to 8.
    EXPECT_EQ(app->Client()->StartupStage(), 0);
    EXPECT_EQ(SendMessageTo(Frame(), UM_IDENTIFY, 0, 0), 1195);
    // No child window is open, so there is no active window whose id could be given; the frame
    // answers 0 here and in ActiveWindowId.
    EXPECT_EQ(SendMessageTo(Frame(), UM_GETWINDOWID, 0, 0), 0);
    FrameQueries* queries = FrameQueriesOf(Frame());
    ASSERT_NE(queries, nullptr);
    const std::unique_ptr<ProfileSection> section = queries->ProfileSectionFor("Fit", false);
    ASSERT_NE(section, nullptr);
    EXPECT_EQ(section->KeyPath(), "Software\\Morwent\\Orvanex\\Fit");
    EXPECT_EQ(queries->StatusBarFont(), Frame()->statusBar()->font());
    EXPECT_EQ(queries->ActiveWindowId(), 0);
    // The program's one printer, as every window asks for it.
    EXPECT_EQ(GetAppPrinter(), Frame()->Printer());
    // Needed beside the comparison above, which two null pointers would also pass.
    EXPECT_NE(Frame()->Printer(), nullptr);
}

TEST_F(FrameTest, CtrlShortcutTypedInADialogFiresTheFramesShortcut)
{
    // Ctrl+O loads data sets: its file dialog is answered by the script.
    ScriptedPrompts prompts;
    PromptsScope scope{prompts};
    Start();
    QAction* open = nullptr;
    for (QAction* a : Frame()->actions())
        if (a->shortcut() == QKeySequence(Qt::CTRL | Qt::Key_O))
            open = a;
    ASSERT_NE(open, nullptr);
    QSignalSpy fired(open, &QAction::triggered);
    // A second shortcut on the bare key: if the modifier were dropped on the way from the dialog
    // to the frame, plainFired would count it.
    QAction* plainO = new QAction(Frame());
    plainO->setShortcut(QKeySequence(Qt::Key_O));
    Frame()->addAction(plainO);
    QSignalSpy plainFired(plainO, &QAction::triggered);

    HDialog dlg(Frame(), DialogDescr{});
    auto* edit = new QLineEdit(&dlg);
    // Shown modeless, so the call returns and the test can type into the dialog's edit, which is
    // in another window than the frame's actions.
    dlg.ShowModeless();
    QTest::keyClick(edit, Qt::Key_O, Qt::ControlModifier);
    QCoreApplication::processEvents();
    EXPECT_EQ(fired.count(), 1);
    EXPECT_EQ(plainFired.count(), 0);
    ASSERT_EQ(prompts.FileQuestions().size(), 1u);
    EXPECT_EQ(prompts.FileQuestions()[0].question.caption, "Datensatz laden (*.xdf)");
    dlg.Destroy(IDCANCEL);
}

TEST_F(FrameTest, OpeningAMenuStopsTheStartupBeforeItsImageWindow)
{
    Start();
    QMenu* file = Frame()->menuBar()->actions().front()->menu();
    ASSERT_NE(file, nullptr);
    struct Case { int32_t before, after; };
    // Only stage 1 is changed, to 3; the other stages tried here must come through the opening of
    // a menu untouched.
    for (const Case c : {Case{1, 3}, Case{0, 0}, Case{2, 2}, Case{3, 3}, Case{8, 8}}) {
        app->Client()->SetStartupStage(c.before);
        // Emits the signal that Qt sends before a menu opens, without putting a popup on the
        // screen.
        QMetaObject::invokeMethod(file, "aboutToShow");
        EXPECT_EQ(app->Client()->StartupStage(), c.after) << "stage " << c.before;
    }
}

TEST_F(FrameTest, WindowMenuListsSixteenWindowsAndActivatesTheChosenOne)
{
    Start();
    Frame()->show();
    Quelmo* client = app->Client();
    std::vector<DMDIChild*> children;
    // One window more than the menu lists, so the item for further windows is needed.
    for (int i = 0; i < 17; ++i) {
        auto* child = new DMDIChild(client, "Ansicht " + std::to_string(i + 1),
                                    client->IdCounter(WK_DATAVIEW), new QLabel("x"));
        child->show();
        children.push_back(child);
    }
    client->ActivateChild(children[0]);
    QMenu* windows = Frame()->menuBar()->actions()[6]->menu();
    Frame()->RefreshWindowMenu(windows);
    std::vector<std::pair<int, std::string>> list;
    for (QAction* a : windows->actions()) {
        int id = ActionCommandId(a);
        // The range covers 16 windows and the item for further windows, which has 32010 in the
        // middle of it. Windows 1 to 9 have 32001 to 32009, and the tenth goes on at 32011.
        if (id >= 32001 && id <= 32017)
            list.push_back({id, FromQ(a->text())});
    }
    ASSERT_EQ(list.size(), 17u);
    // The list holds the windows in order with the extra item last, so index 9 is the tenth window
    // and index 16 is "&Weitere Fenster".
    EXPECT_EQ(list[9], std::make_pair(32011, "Ansicht 10\t1&0" + std::string(16, ' ')));
    EXPECT_EQ(list[16], std::make_pair(32010, std::string("&Weitere Fenster")));
    EXPECT_EQ(SendMessageTo(Frame(), UM_GETWINDOWID, 0, 0), 101);

    // The command must skip 32010 in the same way as the list does: 32011 means the tenth window,
    // children[9], whose id is 110 because the ids start at 101.
    Frame()->HandleCommand(32011, 0, nullptr);
    EXPECT_EQ(client->ActiveChild(), children[9]);
    EXPECT_EQ(SendMessageTo(Frame(), UM_GETWINDOWID, 0, 0), 110);
    // A second opening replaces the list instead of adding to it.
    Frame()->RefreshWindowMenu(windows);
    int count = 0;
    for (QAction* a : windows->actions())
        count += ActionCommandId(a) >= 32001 && ActionCommandId(a) <= 32017;
    EXPECT_EQ(count, 17);
}

TEST_F(FrameTest, MoreWindowsChoosesFromTheWindowList)
{
    ScriptedPrompts prompts;
    PromptsScope scope{prompts};
    Start();
    Frame()->show();
    Quelmo* client = app->Client();
    std::vector<DMDIChild*> children;
    for (int i = 0; i < 3; ++i) {
        auto* child = new DMDIChild(client, "Ansicht " + std::to_string(i + 1), client->IdCounter(WK_DATAVIEW),
                                    new QLabel("x"));
        child->show();
        children.push_back(child);
    }
    client->ActivateChild(children[1]);
    ModalDriver driver;
    std::string caption, prompt, selected;
    int rows = 0;
    // The step has to be queued before the command, because HandleCommand returns only after the
    // dialog has closed. The texts are copied out, as the dialog's controls are not there to be
    // read afterwards.
    driver.Then([&](QWidget* d) {
        caption = FromQ(d->windowTitle());
        prompt = CtrlText(FindCtrl(d, IDC_LISTSEL_PROMPT));
        auto* list = FindCtrlAs<IdxListBox>(d, IDC_LISTSEL_LIST);
        rows = list->count();
        // The dialog opens with the active window selected, here the second one. Row 2 is then
        // chosen, which is children[2].
        selected = FromQ(list->currentItem()->text());
        list->setCurrentRow(2);
        ModalDriver::ClickCtrl(d, IDOK);
    });
    Frame()->HandleCommand(kMoreWindowsId, 0, nullptr);
    EXPECT_EQ(caption, "Fenster-Liste");
    EXPECT_EQ(prompt, "Fenster auswählen:");
    EXPECT_EQ(rows, 3);
    EXPECT_EQ(selected.rfind("2: Ansicht 2", 0), 0u) << selected;
    EXPECT_EQ(client->ActiveChild(), children[2]);
    EXPECT_FALSE(driver.TimedOut());
}

TEST_F(FrameTest, OpensAndClosesSavingTheSettings)
{
    Start();
    // Deleted so that the 1 read after closing can only have been written by this run.
    Store().Delete("Software\\Morwent\\Orvanex\\Client", "Toolbar");
    Frame()->ShowFrame();
    QApplication::processEvents();
    EXPECT_TRUE(Frame()->isVisible());
    EXPECT_TRUE(Frame()->close());
    EXPECT_FALSE(Frame()->isVisible());
    EXPECT_EQ(StoredInt("Client", "Toolbar"), 1);
    EXPECT_EQ(StoredInt("Frame", "Z"), 1);
    EXPECT_NE(StoredInt("Frame", "W"), -999);
}

TEST(DroppedFileNames, ResolveLinksAndSkipShortcutsAndRemoteUrls)
{
    std::string target = TestTempPath("licht.fits");
    std::ofstream(target) << "x";
    std::string link = TestTempPath("verweis.fits");
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
    // Four URLs give two names: the link is replaced by its target, the ".LNK" file and the web
    // address are dropped, and a local file that does not exist keeps its name.
    QList<QUrl> urls = {QUrl::fromLocalFile(ToQ(link)), QUrl::fromLocalFile("/tmp/Bild.LNK"),
                        QUrl("https://example.org/a.fits"), QUrl::fromLocalFile("/fehlt/b.fits")};
    std::vector<std::string> names = DroppedFileNames(urls);
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[0], target);
    EXPECT_EQ(names[1], "/fehlt/b.fits");
}

namespace {

// A client that records what the frame hands it and pulls the files of a
// drop while it is told about them.
class SpyClient : public Quelmo {
public:
    intptr_t HandleMessage(unsigned msg, uintptr_t wParam, intptr_t lParam) override
    {
        // Moves are only noted and still go on to Quelmo, while UM_PROCESSFILES is answered here,
        // so the real client opens no file.
        if (msg == UM_FRAMEMOVED)
            moves.push_back(static_cast<int32_t>(lParam));
        if (msg == UM_PROCESSFILES) {
            const DropPoint* point = MessagePayload<const DropPoint>(lParam);
            // -999 stands for a message without a drop point, which differs from the -1 the frame
            // sends for a point outside the client.
            dropX = point ? point->x : -999;
            for (;;) {
                // A new record for each pull, since the frame leaves the name unwritten once its
                // list is empty.
                NextFileRecord r;
                // The request goes back to the frame while the frame is still waiting for the
                // answer to UM_PROCESSFILES, so the list must be complete before the client is
                // told.
                SendPayloadTo(window(), UM_NEXTCMDLINEFILE, 0, r);
                if (r.filesLeft == 0)
                    break;
                pulled.push_back(r.name);
            }
            return 0;
        }
        return Quelmo::HandleMessage(msg, wParam, lParam);
    }
    std::vector<int32_t> moves;
    std::vector<std::string> pulled;
    int32_t dropX = -999;
};

} // namespace

TEST(DecMDIFrame, ReportsMovesOfTheClientOriginPacked)
{
    auto* client = new SpyClient;
    const char* argv[] = {"orvanex"};
    DecMDIFrame frame("Orvanex", client, 1, argv, 1);
    frame.ShowFrame();
    QApplication::processEvents();
    // Gives the frame a known last position; the report checked below is the one for the second
    // move.
    frame.move(frame.pos() + QPoint(3, 3));
    QApplication::processEvents();
    frame.move(frame.pos() + QPoint(10, -5));
    QApplication::processEvents();
    ASSERT_FALSE(client->moves.empty());
    const int32_t packed = client->moves.back();
    // The report is the step from the last position, not the position itself. x is in the low 16
    // bits and y in the high ones, so (10, -5) is packed as 0xFFFB000A, and the casts to 16 bits
    // bring the sign back.
    EXPECT_EQ(static_cast<int16_t>(packed & 0xFFFF), 10);
    EXPECT_EQ(static_cast<int16_t>(packed >> 16), -5);
}

TEST(DecMDIFrame, DroppedFilesReplaceTheListWhileTheClientPullsThem)
{
    auto* client = new SpyClient;
    // The frame starts with a file waiting, which must not turn up among those pulled after the
    // drop.
    const char* argv[] = {"orvanex", "/vorher/alt.fits"};
    DecMDIFrame frame("Orvanex", client, 2, argv, 1);
    frame.resize(400, 300);
    frame.ShowFrame();
    QApplication::processEvents();

    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile("/daten/a.fits"), QUrl::fromLocalFile("/daten/b.cr2")});
    // A point on the status bar lies outside the client.
    QPointF outside(5, frame.height() - 3);
    QDragEnterEvent enter(outside.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&frame, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(outside, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&frame, &drop);
    EXPECT_EQ(client->pulled, (std::vector<std::string>{"/daten/a.fits", "/daten/b.cr2"}));
    // The drop lies on the status bar, outside the client, so the client gets -1 instead of a
    // mapped coordinate.
    EXPECT_EQ(client->dropX, -1);
    EXPECT_EQ(frame.Files().Left(), 0);  // the command line was replaced

    // The drop event carries frame coordinates. The frame turns them back into the client's, so
    // the 20 set here must arrive as 20.
    QPoint inside = client->mapTo(&frame, QPoint(20, 30));
    QDragEnterEvent enter2(inside, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&frame, &enter2);
    QDropEvent drop2(QPointF(inside), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&frame, &drop2);
    EXPECT_EQ(client->dropX, 20);
}

TEST(DecMDIFrame, OtherProcessesIdentifyTheProgramAndHandOverFileLists)
{
    auto* client = new SpyClient;
    const char* argv[] = {"orvanex"};
    DecMDIFrame frame("Orvanex", client, 1, argv, 1);
    frame.ListenForOtherProcesses();
    ASSERT_TRUE(frame.Server()->IsListening());

    // The sending process's side runs beside the event loop that serves it.
    auto request = [](uint32_t msg, uint32_t count, uint32_t length, std::string data) {
        int32_t answer = -1;
        std::atomic<bool> done = false;
        bool ok = false;
        // SendRequest waits for its answer, which the server gives from this thread's event loop.
        // Called directly it would block the loop it waits for, so it runs in a thread while
        // events are processed here.
        std::thread sender([&] {
            ok = FileListServer::SendRequest(FileListServer::ServerName(), msg, count, length, data, answer);
            done = true;
        });
        while (!done)
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        // The join also makes ok and answer, written by the thread, ready to be read here; -1000
        // marks a request that was not carried out, apart from the answers of the frame.
        sender.join();
        return ok ? answer : -1000;
    };
    EXPECT_EQ(request(UM_IDENTIFY, 0, 0, ""), 1195);
    std::string list = ComposeFileList({"/daten/a.fits", "/daten/b.fits"});
    EXPECT_EQ(request(UM_FILESFROMCLIPBOARD, 2, 0, list), 0);
    EXPECT_EQ(client->pulled, (std::vector<std::string>{"/daten/a.fits", "/daten/b.fits"}));
    EXPECT_EQ(client->dropX, -999);  // no drop point
    // A count of 3 does not fit a list of two names and gives EINVAL; a length of 5000 that the
    // sent data does not have gives EMSGSIZE. The length 0 above was accepted.
    EXPECT_EQ(request(UM_FILESFROMCLIPBOARD, 3, 0, list), EINVAL);
    EXPECT_EQ(request(UM_FILESFROMCLIPBOARD, 1, 5000, list), EMSGSIZE);
    // Neither refused list reached the client, which still has only the two files of the first.
    EXPECT_EQ(client->pulled.size(), 2u);
}

}  // namespace ORV_UNITY_ID
