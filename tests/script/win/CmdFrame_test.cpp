// The command-line window driven as the user drives it: Enter runs the caret
// line, output keeps the newest 50,000 characters, Esc ends or stops a pause,
// a close is refused while a program's box without owner waits, dropped
// files run or become the selection, EXIT closes the window after the run,
// and a close during a running loop ends the run first.
#include "script/win/CmdFrame.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMdiArea>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "base/Arry.h"
#include "platform/WinDefs.h"
#include "platform/MessagePayload.h"
#include "script/CmdRun.h"
#include "script/CmdSymbolTable.h"
#include "script/win/CmdEdit.h"
#include "settings/Edition.h"
#include "shell/ChildCommands.h"
#include "settings/ProfileSection.h"
#include "shell/PrivateMessages.h"
#include "script/win/WinArtefacts.h"
#include "support/RecordingWindowSets.h"
#include "support/ScriptedPrompts.h"

namespace ORV_UNITY_ID {

namespace {

// Drives one command-line window per test inside a shown main window and reads the outcome from
// the edit control's text, the returned run codes and the boxes collected in prompts. The
// constructor leaves a first prompt, so expected texts that start with ">" include it. Run blocks
// until the program has ended, so whatever has to happen meanwhile (Esc, a close, a second run) is
// queued as a timer before Run is called. Some tests let the window close and delete itself, which
// the guarded pointer to it makes visible.
class CmdWindow : public testing::Test {
protected:
    CmdWindow() : scope(prompts)
    {
        main.setCentralWidget(area);
        main.resize(800, 600);
        main.show();
        frame = CmdFrame::Create(area, CmdFrame::kTitle);
        frame->Prompt();
        // The process id keeps test processes that run side by side out of each other's directory.
        dir = std::filesystem::temp_directory_path() / ("orv_cmdframe_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
    }
    ~CmdWindow() override
    {
        // The pointer is already null in the tests where the window closed itself, and deleting
        // null does nothing. In the others the frame goes here, while area and main still exist.
        delete frame.data();
        std::filesystem::remove_all(dir);
        CmdClearAll();
    }

    std::string Text() const { return frame->Edit()->toPlainText().toStdString(); }
    // The temporary stream is closed at the end of its statement, so the body is on disk before
    // the path is handed out.
    std::string File(const std::string& name, const std::string& body)
    {
        const std::string path = (dir / name).string();
        std::ofstream(path) << body;
        return path;
    }
    // Sends Esc to the edit control once the event loop runs again.
    void EscapeLater(int ms)
    {
        // The call returns at once, and the key arrives while a later Run spins the event loop.
        // With the edit control as context object, a timer still pending when the control dies is
        // dropped.
        QTimer::singleShot(ms, frame->Edit(), [this] { QTest::keyClick(frame->Edit(), Qt::Key_Escape); });
    }

    ScriptedPrompts prompts;
    // Must stay declared after prompts: members are built in this order and destroyed in reverse,
    // so prompts exists before the scope is made from it and outlasts it.
    PromptsScope scope;
    QMainWindow main;
    // Belongs to main once setCentralWidget has taken it over, so the fixture never deletes it.
    QMdiArea* area = new QMdiArea;
    QPointer<CmdFrame> frame;
    std::filesystem::path dir;
};

}  // namespace

TEST_F(CmdWindow, EnterOnAPromptLineRunsTheTextAfterThePrompt)
{
    frame->Edit()->setFocus();
    QTest::keyClicks(frame->Edit(), "VAR QE; QE = 1+1; PRINT(QE * 21)");
    EXPECT_EQ(frame->Edit()->CaretLine(), ">VAR QE; QE = 1+1; PRINT(QE * 21)");
    QTest::keyClick(frame->Edit(), Qt::Key_Return);
    // QE is 2, and 2 * 21 gives 42. The newline in the search text ties the result to the start of
    // an output line, apart from the line typed.
    EXPECT_NE(Text().find("\n42"), std::string::npos) << Text();
    // The window is ready for the next line.
    EXPECT_EQ(Text().back(), '>');
    frame->WriteText("\n?QE\n");
    SaveWindowArtefact(main, "cmd_window_output");
}

TEST_F(CmdWindow, LongOutputKeepsTheNewestFiftyThousandCharacters)
{
    std::string last;
    for (int i = 0; i < 600; ++i) {
        char line[120];
        // Five digits, a blank, 93 letters and the newline make 100 characters, so 600 lines write
        // 60,000, which is 10,000 over the limit.
        std::snprintf(line, sizeof line, "%05d %s\n", i, std::string(93, 'x').c_str());
        last = line;
        frame->WriteText(line);
    }
    const std::string text = Text();
    EXPECT_LE(text.size(), 50000u);
    // Trimming may drop more than the excess, but no more than 10,000 characters below the limit.
    EXPECT_GE(text.size(), 40000u);
    last.pop_back();
    // After pop_back the last line has 99 characters. The start at size - 100 takes exactly these
    // and leaves out the newline that ends the text.
    EXPECT_EQ(text.substr(text.size() - last.size() - 1, last.size()), last);
    // One write longer than the limit keeps its own end.
    frame->WriteText(std::string(70000, 'y') + "ENDE");
    EXPECT_LE(Text().size(), 50000u);
    // The write has 70,004 characters, so the cut falls inside the new text itself, and dropping
    // older text would not be enough.
    EXPECT_EQ(Text().substr(Text().size() - 4), "ENDE");
}

TEST_F(CmdWindow, EscapeInAPauseAsksWhatToDo)
{
    struct Case {
        std::vector<int> answers;
        bool goesOn;
    };
    // Yes ends the pause and the program goes on to its PRINT, Cancel ends the program, and No
    // goes on waiting, so that case needs a second Esc, answered with Yes.
    const Case cases[] = {{{IDYES}, true}, {{IDCANCEL}, false}, {{IDNO, IDYES}, true}};
    for (const Case& c : cases) {
        prompts.Clear();
        for (int a : c.answers)
            prompts.QueueAnswer(a);
        // One Esc per answer, at 30 ms and 90 ms: the second has to come after the first box has
        // been answered and the pause has resumed.
        for (size_t k = 0; k < c.answers.size(); ++k)
            EscapeLater(30 + int(k) * 60);
        frame->ClearText();
        const int32_t code = frame->Run("@PAUSE(600000)\n@PRINT(\"weiter\")\n", false, false);
        EXPECT_EQ(Text().find("weiter") != std::string::npos, c.goesOn) << Text();
        // The code is the same whether the program went on or was cancelled, so the printed text
        // alone tells the two apart.
        EXPECT_EQ(code, kCmdRunEnded);
        ASSERT_EQ(prompts.Boxes().size(), c.answers.size());
        EXPECT_EQ(prompts.Boxes()[0].caption, "Befehlszeile:");
        EXPECT_EQ(prompts.Boxes()[0].text, "Pause beenden?\n<Abbrechen>, um die Programmausführung zu beenden?");
        // A wait state left over from the pause would carry into the next case, which uses the
        // same window.
        EXPECT_EQ(frame->Edit()->WaitState(), 0);
    }
}

TEST_F(CmdWindow, RefusesToCloseWhileABoxWithoutOwnerWaits)
{
    prompts.SetNestedLoopMs(80);
    // Timed to fall into the 80 ms during which the scripted box keeps the event loop running, so
    // the close meets a program that still waits for its answer.
    QTimer::singleShot(20, frame, [this] { frame->close(); });
    frame->Run("@MSGBOX(\"Frage\", \"Titel\", 4, 0, 0, 0)\n", false, false);
    ASSERT_TRUE(frame);
    // The program's own box is recorded first, because it is open when the close arrives. The
    // refusal comes second.
    ASSERT_EQ(prompts.Boxes().size(), 2u);
    EXPECT_EQ(prompts.Boxes()[0].owner, nullptr);
    EXPECT_EQ(prompts.Boxes()[1].caption, "Befehldatei schließen:");
    EXPECT_EQ(prompts.Boxes()[1].text,
              "Die Kommandozeile befindet sich in einer Befehlsausführung und erwartet eine Eingabe.\n"
              "Bis zu dieser Eingabe kann sie nicht geschlossen werden!");
}

TEST_F(CmdWindow, RefusesANewRunDuringAPause)
{
    prompts.QueueAnswer(IDCANCEL);
    // At 20 ms this second Run meets the pause and is turned away with a box. The Esc at 60 ms
    // then lets the outer Run return, which is why the refusal is the first box recorded.
    QTimer::singleShot(20, frame, [this] { frame->Run("1", false, false); });
    EscapeLater(60);
    frame->Run("@PAUSE(600000)\n", false, false);
    ASSERT_GE(prompts.Boxes().size(), 1u);
    EXPECT_EQ(prompts.Boxes()[0].caption, "Befehldatei ausführen:");
    EXPECT_EQ(prompts.Boxes()[0].text,
              "Die Kommandozeile befindet sich in einer Warteschleife. Bitte zuerst mit 'Escape' beenden!");
}

TEST_F(CmdWindow, ADroppedCommandFileRunsAndOtherDropsBecomeTheSelection)
{
    const std::string job = File("job.qcm", "@PRINT(\"gelaufen\")\n");
    frame->DropFiles({job}, false);
    EXPECT_NE(Text().find("gelaufen"), std::string::npos) << Text();

    struct Case {
        std::vector<std::string> files;
        bool ctrl;
        const char* message;
        int32_t count;
    };
    // The order of the cases matters, since ClearText leaves the selection alone. With Ctrl a drop
    // adds to it, 1 + 3 = 4, and without Ctrl it starts anew with 3. The first case also shows
    // that Ctrl keeps a command file from being run.
    const Case cases[] = {
        {{job}, true, "1 Dateiname bereit zur Bearbeitung.\n", 1},
        {{"/a.fit", "/b.fit", "/c.fit"}, true, "4 Dateinamen bereit zur Bearbeitung.\n", 4},
        {{"/a.fit", "/b.fit", "/c.fit"}, false, "3 Dateinamen bereit zur Bearbeitung.\n", 3},
    };
    for (const Case& c : cases) {
        frame->ClearText();
        frame->DropFiles(c.files, c.ctrl);
        EXPECT_EQ(Text(), std::string(c.message).substr(0, std::string(c.message).size() - 1) + "\n") << Text();
        EXPECT_EQ(frame->Document().Selection().Count(), c.count);
    }
}

TEST_F(CmdWindow, ExitClosesTheWindowAfterTheRun)
{
    frame->RunInput("PRINT(\"vorher\"); EXIT; PRINT(\"nachher\")");
    ASSERT_TRUE(frame);
    EXPECT_NE(Text().find("vorher"), std::string::npos);
    EXPECT_EQ(Text().find("nachher"), std::string::npos);
    // The window is deleted from the event loop and not inside RunInput, so the text could still
    // be read above. This wait lets the deletion happen.
    QTest::qWait(20);
    EXPECT_FALSE(frame);
}

TEST_F(CmdWindow, ACloseDuringARunningLoopEndsTheRunFirst)
{
    // The WHILE loop has no end of its own. Run returns because it lets events through while the
    // program runs, so the close can stop it. The frame itself must survive until Run has
    // returned.
    QTimer::singleShot(30, frame, [this] { frame->close(); });
    const int32_t code = frame->Run("@VAR QL; QL = 0\n@WHILE (1) {\n@QL = QL + 1\n}\n", false, false);
    EXPECT_EQ(code, kCmdRunEnded);
    QTest::qWait(20);
    EXPECT_FALSE(frame);
}

TEST_F(CmdWindow, ExecMessageRunsAFileOrAnswersItsAbsence)
{
    const std::string job = File("exec.qcm", "@PRINT(\"ausgeführt\")\n");
    EXPECT_EQ(SendTextMessageTo(frame, UM_EXECCMDFILE, kCmdExecFile, job.c_str()),
              kCmdRunEnded);
    EXPECT_NE(Text().find("ausgeführt"), std::string::npos);
    const std::string missing = (dir / "fehlt.qcm").string();
    EXPECT_EQ(SendTextMessageTo(frame, UM_EXECCMDFILE, kCmdExecFile, missing.c_str()),
              kCmdFileNotOpened);
    // With 3 in place of kCmdExecFile the answer is 0, even though the file exists.
    EXPECT_EQ(SendTextMessageTo(frame, UM_EXECCMDFILE, 3, job.c_str()), 0);
}

TEST_F(CmdWindow, TextMessagesAreDroppedWhileStopped)
{
    EXPECT_EQ(SendTextMessageTo(frame, UM_CMDTEXT, 0, "Zeile\r\nzwei"), 0);
    // The CR LF pair becomes a single line break, and the text lands directly behind the prompt.
    EXPECT_EQ(Text(), ">Zeile\nzwei");
    frame->Document().Stop();
    // A stopped document answers -1 and leaves the text as it was, so a sender can tell a dropped
    // text from a shown one.
    EXPECT_EQ(SendTextMessageTo(frame, UM_CMDTEXT, 0, "weg"), -1);
    EXPECT_EQ(Text(), ">Zeile\nzwei");
}

TEST_F(CmdWindow, RunCommandAsksWithItsTitleAndRemembersTheFile)
{
    const std::string job = File("menu.qcm", "@PRINT(\"menü\")\n");
    prompts.QueueFiles({job});
    frame->HandleCommand(CM_CMDRUNFILE, 0, nullptr);
    ASSERT_EQ(prompts.FileQuestions().size(), 1u);
    EXPECT_EQ(prompts.FileQuestions()[0].question.caption, "Befehldatei ausführen (*.qcm)");
    EXPECT_NE(Text().find("menü"), std::string::npos);
    ProfileSection cmd(GetProductKey(), "Cmd");
    std::vector<std::string> files;
    // Trying the numbers 0 to 10 and skipping empty values keeps the test independent of the
    // number at which the list starts.
    for (int i = 0; i <= 10; ++i) {
        char value[1100] = "";
        if (cmd.ReadStringIndexed("MRU%dFile", i, value, sizeof value, "") && *value)
            files.push_back(value);
    }
    ASSERT_FALSE(files.empty());
    EXPECT_EQ(files.front(), job);
    // The folder of the file just run is read back from the profile after this message, stored
    // with a trailing slash.
    frame->HandleMessage(UM_SAVESETTINGS, 0, 0);
    std::string recent;
    EXPECT_TRUE(ProfileSection(GetProductKey(), "Cmd").ReadFileName("RcntDir", recent));
    EXPECT_EQ(recent, dir.string() + "/");
}

TEST_F(CmdWindow, RecentFilesRunAndRecentDirectoriesAskWithTheirTitle)
{
    const std::string job = File("zuletzt.qcm", "@PRINT(\"wieder\")\n");
    frame->AddRecentCommandFile(job);
    frame->OpenRecent(CM_RECENTFILE_FIRST);
    EXPECT_NE(Text().find("wieder"), std::string::npos) << Text();
    // An empty answer stands for a cancelled dialog. The question is still recorded, and its
    // caption and folder are what the test looks at.
    prompts.QueueFiles({});
    frame->OpenRecentDir(CM_RECENTDIR_FIRST);
    ASSERT_FALSE(prompts.FileQuestions().empty());
    EXPECT_EQ(prompts.FileQuestions().back().question.caption, "Befehlsdatei ausführen (*.qcm)");
    // Adding the recent file was enough to make its folder the first recent directory.
    EXPECT_EQ(prompts.FileQuestions().back().question.folder, dir.string() + "/");
}

TEST_F(CmdWindow, TheContextMenuCarriesItsTextsAndHints)
{
    struct Expected {
        int id;
        const char* text;
        const char* hint;
    };
    const Expected expected[] = {
        {7181, "&Datei ausführen...\tStrg+A", "Datei im Befehlszeilenfenster ausführen lassen"},
        {7182, "&Block ausführen\tEnter", nullptr},
        {7183, "&Zeilenumbruch einfügen\tStrg+Enter", nullptr},
        {11702, "&Hilfe\tStrg+F1", nullptr},
        {7266, "Datenansichten &neu zeichnen", "Alle Datenansichtsfenster neu zeichnen"},
        {7267, "Fensterinhalt &löschen", "Löscht den Inhalt des Befehlszeilenfensters"},
        {1140, "&Schriftart wählen\t(Strg+ +/-)", nullptr},
    };
    for (const Expected& e : expected) {
        const auto items = CmdEdit::ContextMenu();
        const auto it = std::find_if(items.begin(), items.end(), [&e](const EditMenuItem& m) { return m.id == e.id; });
        ASSERT_NE(it, items.end()) << e.id;
        EXPECT_STREQ(it->text, e.text);
        // Building a std::string from a null pointer is undefined, so null becomes "" on both
        // sides. A null hint and an empty one therefore count as equal.
        EXPECT_EQ(std::string(it->hint ? it->hint : ""), std::string(e.hint ? e.hint : ""));
    }
}

TEST_F(CmdWindow, AWindowAttachesItsArgumentsAndDetachesAgain)
{
    QWidget plot;
    Arry x, y;
    x.Init1D(ArryElemType::Double, 4);
    x.FillLinear(1, 1);
    y.Init1D(ArryElemType::Double, 4);
    CmdArgSet set;
    // The set holds plain pointers to the local arrays, and the request in turn points to the set,
    // so these locals have to live as long as the window is attached. The last Attach below
    // detaches before they go out of scope.
    set.column[0] = &x;
    set.column[1] = &y;
    CmdArgSet* sets[1] = {&set};
    const std::string job = File("attach.qcm", "@PRINT(\"angehängt\")\n");
    CmdAttachRequest request;
    request.window = &plot;
    request.title = "Befehle für Plot";
    request.argCount = 1;
    request.args = sets;
    request.columns = 2;
    request.toolbarId = 15302;
    request.commandFile = job.c_str();
    // The window already open in the area is reused, titled and made to run the command file. No
    // second one is created.
    ASSERT_EQ(CmdFrame::Attach(area, nullptr, request), frame.data());
    EXPECT_EQ(frame->windowTitle().toStdString(), "Befehle für Plot");
    EXPECT_NE(Text().find("angehängt"), std::string::npos);
    EXPECT_EQ(frame->Context().ArgCount(), 1);
    EXPECT_EQ(frame->AttachedWindow(), &plot);
    EXPECT_EQ(frame->ToolbarContext(), 15302);
    // Another window's request without title attaches that window.
    QWidget other;
    CmdAttachRequest foreign;
    foreign.window = &other;
    CmdFrame::Attach(area, nullptr, foreign);
    EXPECT_EQ(frame->AttachedWindow(), &other);
    EXPECT_EQ(frame->windowTitle().toStdString(), "Befehle für Plot");
    CmdAttachRequest detach;
    detach.window = &other;
    // The request looks like the one before it, with a window and no title. It detaches because
    // that window is the one already attached, and then title, arguments and window all fall back.
    CmdFrame::Attach(area, nullptr, detach);
    EXPECT_EQ(frame->windowTitle().toStdString(), "Befehlszeile");
    EXPECT_EQ(frame->Context().ArgCount(), 0);
    EXPECT_EQ(frame->AttachedWindow(), nullptr);
}

TEST(CmdWindowSets, RedrawingTheViewsAndAProgramsChangesTellTheClientsSetsAfterwards)
{
    ScriptedPrompts prompts;
    PromptsScope scope(prompts);
    WindowSetsFrame main;
    main.resize(800, 600);
    main.show();
    QPointer<CmdFrame> frame = CmdFrame::OpenOrCreate(main.client, nullptr, true);
    ASSERT_NE(frame, nullptr);
    RecordingWindowSets& sets = main.client->sets;
    // "Datenansichten neu zeichnen": every set marked changed, once the
    // command is done.
    frame->HandleCommand(CM_CMDREDRAWVIEWS, 0, nullptr);
    // The notice is posted and not sent directly, so nothing has arrived until sendPostedEvents
    // delivers it.
    EXPECT_TRUE(sets.calls.empty());
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(sets.calls, (std::vector<std::string>{"ShowSetsChanged -1"}));
    // A run that changed sets: only the notice.
    frame->PostViewUpdates(true, {});
    frame->PostViewUpdates(false, {});
    QCoreApplication::sendPostedEvents();
    // The list keeps growing across both parts: -1 comes from the redraw command and -2 from the
    // call with true. The call with false adds nothing.
    EXPECT_EQ(sets.calls, (std::vector<std::string>{"ShowSetsChanged -1", "ShowSetsChanged -2"}));
    EXPECT_TRUE(main.client->messages.empty());
    delete frame.data();
}

TEST_F(CmdWindow, TheTextRoundTripsThroughItsStoredBlock)
{
    frame->WriteText("Erste Zeile äß€\nzweite");
    const std::string block = frame->SaveText();
    frame->ClearText();
    ASSERT_TRUE(frame->RestoreText(block));
    // The prompt comes back as well, so the block holds the whole text and not just what was
    // written. The umlaut, ß and € check that characters outside ASCII survive.
    EXPECT_EQ(Text(), ">Erste Zeile äß€\nzweite");
}

}  // namespace ORV_UNITY_ID
