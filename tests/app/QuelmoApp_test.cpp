/*
 * Drives the whole application object in-process: most tests build it with its main window, send
 * commands, keys or exceptions to it, and read what came out from two recorders, one for help
 * requests and one for message boxes. The recorders are put in place before the application
 * exists, so no real box or help window has to be answered. Dialogs that do open are handled by a
 * driver queued beforehand. Results that arrive through posted events need the event queue to run
 * before they are checked.
 */
#include "app/QuelmoApp.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QPointer>
#include <QMenuBar>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

#include "app/AboutDialog.h"
#include "shell/DMDIChild.h"
#include "app/DecMDIFrame.h"
#include "shell/PrivateMessages.h"
#include "app/Quelmo.h"
#include "base/Arry.h"
#include "base/Errors.h"
#include "data/DataFile.h"
#include "image/ImageGeometry.h"
#include "platform/Commands.h"
#include "platform/Controls.h"
#include "support/ModalDriver.h"
#include "support/RecordingHelpPort.h"
#include "support/ScriptedPrompts.h"
#include "platform/WinDefs.h"
#include "support/TestEnv.h"
#include "support/WriteFault.h"

namespace ORV_UNITY_ID {

namespace {

// Member order matters here: C++ constructs in declaration order and destroys in reverse, so the
// recorders and their scopes are in place before app is built and outlive it. Moving app up would
// let its constructor or destructor run without them.
class AppTest : public testing::Test {
protected:
    void SetUp() override
    {
        app.InitMainWindow();
        app.Frame()->show();
    }
    RecordingHelpPort help;
    HelpScope helpScope{help};
    ScriptedPrompts prompts;
    PromptsScope promptsScope{prompts};
    QuelmoApp app{{"orvanex"}};
};

// What fn writes to standard output.
template <class Fn>
std::string CaptureStdout(Fn fn)
{
    std::string path = TestTempPath("stdout.txt");
    // Text still buffered from earlier output must leave before descriptor 1 is redirected, or it
    // would land in the capture file. The flush after fn is needed for the same reason: without it
    // the captured text could go to the restored output.
    std::fflush(stdout);
    // The duplicate keeps the real standard output reachable while descriptor 1 points at the
    // file; it is put back and closed afterwards. An exception from fn would skip that step.
    int saved = dup(1);
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(fd, 1);
    close(fd);
    fn();
    std::fflush(stdout);
    dup2(saved, 1);
    close(saved);
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

} // namespace

TEST_F(AppTest, IsNamedAfterTheProductAndInstallsTheOutputHook)
{
    EXPECT_EQ(QApplication::applicationName(), "Orvanex");
    EXPECT_EQ(Arry::GetPrintFn(), &AppPrint);
    EXPECT_EQ(AppMainWindow(), app.Frame());
}

// A data file destroyed with its final write failed (an operation that
// ended early) shows the file error box over the frame.
TEST_F(AppTest, LostFailuresOfDataFilesAreShown)
{
    class TrailerFile : public DataFile {
    public:
        // The closing call sits in this destructor because by the time the base destructor runs,
        // virtual calls no longer reach the Finish override below.
        ~TrailerFile() override { CloseOnDestruction(); }
        int32_t Finish() override { return WriteCode("END", 3); }
    };
    const std::string path = TestTempPath("app-lost.dat");
    {
        TrailerFile file;
        ASSERT_EQ(file.OpenWrite(path.c_str(), 1), nullptr);
        file.SetModified(true);
        // Armed only after the file has been opened, so that the opening succeeds and the failure
        // falls into the destructor at the end of the block.
        SetWriteFault(1);  // for the finish in the destructor
    }
    QApplication::processEvents();
    ASSERT_EQ(prompts.Boxes().size(), 1u);
    EXPECT_EQ(prompts.Boxes()[0].owner, app.Frame());
    EXPECT_EQ(prompts.Boxes()[0].text, path + " :\n\nDiskette/Platte voll");
}

// The program's start-up installs the resampler of any scaling factor: a
// master of another size scales by 3/4 instead of failing.
TEST_F(AppTest, StartUpInstallsTheScalingResampler)
{
    Arry src, dst;
    const int32_t ext[2] = {8, 8};
    src.InitN(ArryElemType::Double, 2, ext);
    EXPECT_EQ(ScaleImageArray(src, dst, 0.75), nullptr);
    // 8 x 0.75 = 6 in both dimensions.
    EXPECT_EQ(dst.GetDimSize(0), 6u);
    EXPECT_EQ(dst.GetDimSize(1), 6u);
}

TEST(AppPrint, WritesFormattedTextCutTo207Characters)
{
    int n = 0;
    EXPECT_EQ(CaptureStdout([&] { n = AppPrint("%d-%s", 5, "x"); }), "5-x");
    EXPECT_EQ(n, 3);
    std::string longText(300, 'y');
    // The return value counts the characters after the cut, 207 of the 300, where printf would
    // report the uncut length.
    EXPECT_EQ(CaptureStdout([&] { n = AppPrint("%s", longText.c_str()); }), std::string(207, 'y'));
    EXPECT_EQ(n, 207);
}

TEST_F(AppTest, HelpModeShowsTheTopicOfTheNextCommandInsteadOfRunningIt)
{
    QTest::keyClick(app.Frame(), Qt::Key_F1, Qt::ShiftModifier);
    EXPECT_TRUE(app.InHelpMode());
    // Help mode lasts for one command: this call is turned into a help request and ends the mode,
    // so the same command sent again below opens its box and adds no request.
    app.Frame()->HandleCommand(7498, 0, nullptr);
    EXPECT_FALSE(app.InHelpMode());
    ASSERT_EQ(help.requests.size(), 1u);
    EXPECT_EQ(help.requests[0].topic, 7498);
    EXPECT_TRUE(prompts.Boxes().empty());  // the command itself did not run
    // The next command runs normally.
    app.Frame()->HandleCommand(7498, 0, nullptr);
    EXPECT_EQ(prompts.Boxes().size(), 1u);
    EXPECT_EQ(help.requests.size(), 1u);
}

TEST_F(AppTest, EscLeavesHelpModeAndF1OpensTheContents)
{
    app.Frame()->HandleCommand(11707, 0, nullptr);
    EXPECT_TRUE(app.InHelpMode());
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WhatsThisCursor);
    QTest::keyClick(app.Frame(), Qt::Key_Escape);
    EXPECT_FALSE(app.InHelpMode());
    // Qt returns null once no override cursor is left, so the cursor set on entry was also taken
    // back.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    QTest::keyClick(app.Frame(), Qt::Key_F1);
    ASSERT_EQ(help.requests.size(), 1u);
    EXPECT_EQ(help.requests[0].command, HH_DISPLAY_TOC);
    app.Frame()->HandleCommand(11703, 0, nullptr);
    EXPECT_EQ(help.requests.back().topic, 7692);
}

TEST_F(AppTest, F1InAnOpenMenuShowsTheHighlightedItemsTopic)
{
    // The menu is picked by position, the seventh in the bar, so adding or moving a menu before it
    // breaks this test; the entry itself is found by its command id.
    QMenu* data = app.Frame()->menuBar()->actions()[6]->menu();
    data->popup(QPoint(10, 10));
    QAction* item = nullptr;
    for (QAction* a : data->actions())
        if (ActionCommandId(a) == 7491)
            item = a;
    ASSERT_TRUE(item);
    data->setActiveAction(item);
    QTest::keyClick(data, Qt::Key_F1);
    ASSERT_EQ(help.requests.size(), 1u);
    EXPECT_EQ(help.requests[0].topic, 7491);
    EXPECT_FALSE(data->isVisible());
}

TEST_F(AppTest, AnAnyErrorEndingTheRunIsShownOthersLeaveARescue)
{
    app.HandleCrash(std::make_exception_ptr(AnyError("Kein Speicher")));
    ASSERT_EQ(prompts.Boxes().size(), 1u);
    EXPECT_EQ(prompts.Boxes()[0].caption, "Unbehandelte Exception:");
    EXPECT_EQ(prompts.Boxes()[0].text, "Kein Speicher");
    EXPECT_EQ(prompts.Boxes()[0].style, unsigned(MB_OK | MB_ICONERROR));
    // Any other exception rescues the project; with nothing unsaved its box
    // says so.
    app.HandleCrash(std::make_exception_ptr(std::runtime_error("anders")));
    ASSERT_EQ(prompts.Boxes().size(), 2u);
    EXPECT_EQ(prompts.Boxes()[1].caption, "Unbehandelte Exception!");
    EXPECT_NE(prompts.Boxes()[1].text.find("keine ungesicherten Daten"), std::string::npos);
}

TEST(QuelmoAppRun, AnExceptionCaughtDuringAnEventEndsTheRunWithItsBox)
{
    ScriptedPrompts prompts;
    PromptsScope scope(prompts);
    QuelmoApp app({"orvanex"});
    // The zero timer fires only once Run is processing events, so the exception is noted in the
    // middle of the run.
    QTimer::singleShot(0, [] { QuelmoApp::NoteEscapedException(std::make_exception_ptr(AnyError("Absturz"))); });
    EXPECT_EQ(app.Run(), 0);
    ASSERT_EQ(prompts.Boxes().size(), 1u);
    EXPECT_EQ(prompts.Boxes()[0].caption, "Unbehandelte Exception:");
    EXPECT_EQ(prompts.Boxes()[0].text, "Absturz");
}

TEST_F(AppTest, AboutCommandShowsTheInfoBoxOverTheFrame)
{
    ModalDriver driver;
    std::string caption;
    bool hiddenLine = true;
    // The step is queued before the command because the dialog is answered while it is open. As
    // hiddenLine starts out true, the check that the driver acted once is what proves the step
    // ran.
    driver.Then([&](QWidget* w) {
        caption = FromQ(w->windowTitle());
        QWidget* line = FindCtrl(w, IDC_ABOUT_HIDDEN);
        hiddenLine = line && !line->isVisible();
        ModalDriver::ClickCtrl(w, IDOK);
    });
    app.Frame()->HandleCommand(11705, 0, nullptr);
    QTest::qWait(50);  // the about box is posted to the frame
    EXPECT_FALSE(driver.TimedOut());
    EXPECT_EQ(driver.Acted(), 1);
    EXPECT_EQ(caption, "Orvanex - Info");
    EXPECT_TRUE(hiddenLine);
}

TEST_F(AppTest, ClosingAsksTheDocumentWindows)
{
    // Ignoring the close event makes QWidget::close return false, which stands for a document
    // window that refuses to close.
    class Stubborn : public QWidget {
    protected:
        void closeEvent(QCloseEvent* e) override { e->ignore(); }
    };
    auto* child = new DMDIChild(app.Client(), "Bild", app.Client()->IdCounter(WK_IMAGE), new Stubborn);
    child->show();
    // Nothing unsaved: no project question, the window itself refuses.
    app.Client()->WindowsRequest(4, -1);
    app.Client()->Sets().SetModified(false);
    EXPECT_FALSE(app.Frame()->close());
    EXPECT_TRUE(app.Frame()->isVisible());
    EXPECT_FALSE(child->close());
    // Once marked as forced, the child no longer holds up the frame, although its content still
    // ignores the close event.
    child->StateRequest(STATE_MARK_FORCED);
    EXPECT_TRUE(app.Frame()->close());
    QPointer<DMDIChild> gone = child;
    EXPECT_TRUE(child->close());
    // Deferred deletions are not carried out by themselves outside an event loop, so they are
    // delivered here by hand; the QPointer then turns null, showing that the closed child was
    // really deleted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(gone.isNull());
}

}  // namespace ORV_UNITY_ID
