#include "platform/Prompts.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <algorithm>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include "platform/Controls.h"
#include "support/ModalDriver.h"
#include "platform/QtPrompts.h"
#include "support/RecordingHelpPort.h"
#include "support/ScriptedPrompts.h"
#include "platform/WinDefs.h"

namespace ORV_UNITY_ID {

TEST(ScriptedPrompts, RecordsBoxesAndAnswersFromTheScript)
{
    ScriptedPrompts sp;
    PromptsScope scope(sp);
    // A single answer is queued, so only the first box below gets it; the others fall back to the
    // first button of their style.
    sp.QueueAnswer(IDNO);
    EXPECT_EQ(AppPrompts().MessageBox(nullptr, "Speichern?", "Achtung:", MB_YESNO), IDNO);
    // Without a script the first button answers.
    EXPECT_EQ(AppPrompts().MessageBox(nullptr, "Weiter?", "", MB_YESNOCANCEL), IDYES);
    EXPECT_EQ(AppPrompts().MessageBox(nullptr, "x", "", MB_ABORTRETRYIGNORE), IDABORT);
    EXPECT_EQ(AppPrompts().MessageBox(nullptr, "x", "", MB_OK), IDOK);
    // Boxes answered by default are recorded like the scripted one.
    ASSERT_EQ(sp.Boxes().size(), 4u);
    EXPECT_EQ(sp.Boxes()[0].caption, "Achtung:");
    EXPECT_EQ(sp.Boxes()[0].text, "Speichern?");
    EXPECT_EQ(sp.Boxes()[0].style, MB_YESNO);
}

TEST(ScriptedPrompts, NestedLoopKeepsTimersRunning)
{
    ScriptedPrompts sp;
    // MessageBox now runs an event loop for about 30 ms before it answers, long enough for the 1
    // ms timer. No other loop runs in this test, so the timer can fire only there.
    sp.SetNestedLoopMs(30);
    int fired = 0;
    QTimer::singleShot(1, [&] { ++fired; });
    QElapsedTimer clock;
    clock.start();
    sp.MessageBox(nullptr, "t", "c", MB_OK);
    // The bound lies below 30 to leave room for the accuracy of timers.
    EXPECT_GE(clock.elapsed(), 25);
    EXPECT_EQ(fired, 1);
}

TEST(QtPrompts, ButtonsCarryTheirAnswersAndGermanLabels)
{
    // labels is the full set of buttons expected, in any order, and click is the button pressed,
    // whose id must also be the answer.
    struct Case { unsigned style; int click; std::vector<const char*> labels; };
    const Case cases[] = {
        {MB_OK, IDOK, {"OK"}},
        {MB_YESNOCANCEL | MB_ICONQUESTION, IDNO, {"&Ja", "&Nein", "Abbrechen"}},
        {MB_ABORTRETRYIGNORE | MB_ICONWARNING, IDIGNORE, {"&Abbrechen", "&Wiederholen", "&Ignorieren"}},
        {MB_YESNO | MB_ICONERROR, IDYES, {"&Ja", "&Nein"}},
    };
    for (const Case& c : cases) {
        ModalDriver driver;
        std::vector<std::string> seen;
        driver.Then([&](QWidget* box) {
            // All known ids are tried, not just the expected ones, so a button too many fails the
            // comparison as well. FindCtrl gives null for an id the box lacks.
            for (int id : {IDOK, IDCANCEL, IDABORT, IDRETRY, IDIGNORE, IDYES, IDNO})
                if (QWidget* b = FindCtrl(box, id))
                    seen.push_back(CtrlText(b));
            // The click comes last, as it closes the box whose labels were just read.
            ModalDriver::ClickCtrl(box, c.click);
        });
        QtPrompts qp;
        EXPECT_EQ(qp.MessageBox(nullptr, "Text", "Titel", c.style), c.click);
        EXPECT_FALSE(driver.TimedOut());
        // Turned into strings first: sorting the const char pointers would order them by address,
        // not by text.
        std::vector<std::string> expected(c.labels.begin(), c.labels.end());
        std::sort(seen.begin(), seen.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(seen, expected);
    }
}

TEST(QtPrompts, HelpButtonOpensTheStoredTopicAndKeepsTheBoxOpen)
{
    RecordingHelpPort help;
    HelpScope scope(help);
    // The topic is not passed to MessageBox, so it has to be stored before the box opens.
    SetMessageBoxHelpTopic(4711);
    ModalDriver driver;
    bool stillOpen = false;
    driver.Then([&](QWidget* box) {
        ModalDriver::ClickCtrl(box, IDHELP);
        // Read between the two clicks: after IDOK the box is closed in any case.
        stillOpen = box->isVisible();
        ModalDriver::ClickCtrl(box, IDOK);
    });
    QtPrompts qp;
    EXPECT_EQ(qp.MessageBox(nullptr, "Fehler", "Fehler:", MB_OK | MB_HELP | MB_ICONERROR), IDOK);
    EXPECT_TRUE(stillOpen);
    ASSERT_EQ(help.requests.size(), 1u);
    EXPECT_EQ(help.requests[0].topic, 4711);
    // Back to 0, so that a later box does not inherit this topic.
    SetMessageBoxHelpTopic(0);
}

TEST(QtPrompts, EscapeAnswersCancelOnlyWhereTheBoxHasOne)
{
    std::unique_ptr<QDialog> yesNo(MakeMessageBoxDialog(nullptr, "a", "b", MB_YESNO));
    // A mark that no button gives. A plain QDialog::reject() would set the result to 0, so finding
    // -5 again shows that a box with only Yes and No ignored Escape.
    yesNo->setResult(-5);
    yesNo->reject();
    EXPECT_EQ(yesNo->result(), -5);
    std::unique_ptr<QDialog> ok(MakeMessageBoxDialog(nullptr, "a", "b", MB_OK));
    // With OK as the only button, Escape counts as pressing it.
    ok->reject();
    EXPECT_EQ(ok->result(), IDOK);
    std::unique_ptr<QDialog> ync(MakeMessageBoxDialog(nullptr, "a", "b", MB_YESNOCANCEL));
    ync->reject();
    EXPECT_EQ(ync->result(), IDCANCEL);
}

TEST(QtPrompts, PaddingBlanksSurvive)
{
    // Different lengths in front and behind, 21 and 42, so that trimming or swapping either side
    // would show.
    std::string padded = std::string(21, ' ') + "kurz" + std::string(42, ' ');
    std::unique_ptr<QDialog> box(MakeMessageBoxDialog(nullptr, padded, "c", MB_OK));
    auto* label = box->findChild<QLabel*>("messageText");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(FromQ(label->text()), padded);
}

TEST(QtPrompts, OwnerDestroyedWhileTheBoxIsOpenDeclinesTheQuestion)
{
    // A message handled in the box's loop destroys the box's owner (and with
    // it the box): no double deletion, and the answer is the declining one.
    struct Case { unsigned style; int answer; };
    // Cancel where the box has it, No for a yes/no question, Abort for the three-way box, and OK
    // where there is no other button.
    const Case cases[] = {{MB_YESNOCANCEL, IDCANCEL}, {MB_YESNO, IDNO},
                          {MB_ABORTRETRYIGNORE, IDABORT}, {MB_OK, IDOK}};
    for (const Case& c : cases) {
        auto* owner = new QWidget;
        owner->show();
        ModalDriver driver;
        // The step presses no button, so deleting the owner alone has to end the box's loop.
        driver.Then([&](QWidget*) { delete owner; });
        QtPrompts qp;
        EXPECT_EQ(qp.MessageBox(owner, "Speichern?", "Achtung:", c.style), c.answer) << c.style;
        EXPECT_FALSE(driver.TimedOut());
    }
}

// The prompt of a range import waits while the user marks cells in the
// workbook's window of another program, the program's own main window
// minimised: the box comes up active, above every other window, and keeps
// that place and the input when the other window is clicked. An ordinary
// box stays an ordinary window of its owner.
TEST(QtPrompts, ASystemModalBoxStaysAboveTheWindowsOfOtherPrograms)
{
    QWidget main;
    // The box is asked for with this child as its owner, not with the main window itself. main
    // deletes it.
    auto* view = new QWidget(&main);
    main.resize(400, 300);
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main, 30000));
    // Minimising waits until the window has really been shown; the flag is added to the state it
    // has.
    main.setWindowState(main.windowState() | Qt::WindowMinimized);
    QWidget workbook;  // the office's window
    workbook.resize(500, 400);
    workbook.show();
    workbook.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&workbook, 30000));
    struct Case {
        unsigned style;
        bool onTop;
    };
    // The two styles differ only in MB_SYSTEMMODAL, so every difference checked in the step comes
    // from that flag.
    for (const Case c : {Case{MB_OKCANCEL | MB_ICONINFORMATION | MB_HELP | MB_SYSTEMMODAL, true},
                         Case{MB_OKCANCEL | MB_ICONINFORMATION | MB_HELP, false}}) {
        SCOPED_TRACE(c.onTop ? "system-modal" : "ordinary");
        ModalDriver driver;
        bool checked = false;
        driver.Then([&](QWidget* box) {
            EXPECT_EQ(box->windowFlags().testFlag(Qt::WindowStaysOnTopHint), c.onTop);
            // Window modality blocks only the owner's windows. The workbook is not one of them, so
            // just application modality keeps input from it.
            EXPECT_EQ(box->windowModality(), c.onTop ? Qt::ApplicationModal : Qt::WindowModal);
            if (c.onTop) {
                EXPECT_TRUE(QTest::qWaitForWindowActive(box, 30000)) << "in front of the workbook";
                // The user clicks into the workbook: the box keeps its place
                // above it and stays the one that waits for an answer.
                QApplication::setActiveWindow(&workbook);
                workbook.raise();
                QApplication::processEvents();
                EXPECT_TRUE(box->isVisible());
                EXPECT_TRUE(box->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
                // The flag is checked on the native window too, since that is the one the window
                // system stacks.
                EXPECT_TRUE(box->windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
                EXPECT_EQ(QApplication::activeModalWidget(), box);
            }
            // Shows that the step ran at all; without it, the checks inside could be skipped
            // unnoticed.
            checked = true;
            ModalDriver::ClickCtrl(box, IDOK);
        });
        QtPrompts qp;
        EXPECT_EQ(qp.MessageBox(view, "Bitte den gewünschten Datenbereich markieren.", "Excel Arbeitsmappe einlesen",
                                c.style),
                  IDOK);
        EXPECT_TRUE(checked);
        EXPECT_FALSE(driver.TimedOut());
    }
}

}  // namespace ORV_UNITY_ID
