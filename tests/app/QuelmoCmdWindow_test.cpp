// The client's side of the command-line window: a command file named on the
// command line or handed over by an image window runs there, a file run from
// the main menu shows its statements as they run, one dropped on the main
// window runs in a window that joins the layer shown (Strg+B in the focused
// window sends it out of that layer again), the window's menu item is
// checked while it exists, the program-wide text output reaches it, and the
// programs reach the client's sets directly.
#include "app/QuelmoApp.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QTest>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <fstream>
#include <string>

#include "CommandPrograms.h"
#include "RoadFixtures.h"
#include "app/ClientCommands.h"
#include "app/DecMDIFrame.h"
#include "app/Quelmo.h"
#include "base/Arry.h"
#include "data/DataSetStore.h"
#include "data/QuelmoData.h"
#include "platform/MessagePayload.h"
#include "platform/PWindow.h"
#include "script/CmdHost.h"
#include "script/win/CmdEdit.h"
#include "script/win/CmdFrame.h"
#include "settings/Edition.h"
#include "settings/ProfileSection.h"
#include "shell/PrivateMessages.h"
#include "support/ScriptedPrompts.h"
#include "support/TestEnv.h"

namespace ORV_UNITY_ID {

namespace {

std::string WriteJob(const char* name, const char* body)
{
    const std::string path = TestTempPath(name);
    std::ofstream(path) << body;
    return path;
}

}  // namespace

TEST(QuelmoCmdWindow, ACommandFileOnTheCommandLineRunsInTheCommandWindow)
{
    ScriptedPrompts prompts;
    PromptsScope scope(prompts);
    const std::string job = WriteJob("start.qcm", "@PRINT(\"vom Start\")\n");
    QuelmoApp app{{"orvanex", job}};
    app.InitMainWindow();
    app.Frame()->show();
    app.ProcessStartFiles();
    ASSERT_NE(CmdFrame::Find(app.Client()), nullptr);
    EXPECT_NE(CmdWindowText(*app.Client()).find("vom Start"), std::string::npos) << CmdWindowText(*app.Client());
    CommandEnabler ce(CM_CMDLINEWINDOW);
    app.Client()->EnableCommand(ce);
    EXPECT_EQ(ce.checked, 1);
}

TEST(QuelmoCmdWindow, AFileHandedOverRunsSilentlyInAMinimisedWindow)
{
    ScriptedPrompts prompts;
    PromptsScope scope(prompts);
    const std::string job = WriteJob("bild.qcm", "@PRINT(\"aus dem Bild\")\n");
    QuelmoApp app{{"orvanex"}};
    app.InitMainWindow();
    app.Frame()->show();
    CommandEnabler before(CM_CMDLINEWINDOW);
    app.Client()->EnableCommand(before);
    EXPECT_EQ(before.checked, 0);
    {
        std::string name = job;
        ASSERT_TRUE(PostTextMessageTo(app.Client(), UM_RUNCMDFILE, 0, name.c_str()));
    }
    QTest::qWait(30);
    CmdFrame* frame = CmdFrame::Find(app.Client());
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->isMinimized());
    EXPECT_NE(CmdWindowText(*app.Client()).find("aus dem Bild"), std::string::npos);
    // The program-wide text output writes into the same window.
    Arry::GetPrintFn()("%s", "Ausgabe über den Haken\n");
    EXPECT_NE(CmdWindowText(*app.Client()).find("Ausgabe über den Haken"), std::string::npos);
}

// A file handed over (the image window's macros and drops) writes its output
// and ends with a line break and the prompt: the command typed next runs on
// its own.
TEST(QuelmoCmdWindow, AFileHandedOverEndsWithThePromptOnALineOfItsOwn)
{
    ScriptedPrompts prompts;
    PromptsScope scope(prompts);
    const std::string job = WriteJob("summe.qcm", "@PRINT(FORMAT(\"Summe %g, Rest %g;\", 49.5, 0.5))\n");
    QuelmoApp app{{"orvanex"}};
    app.InitMainWindow();
    app.Frame()->show();
    ASSERT_EQ(app.Client()->RunCmdFileMessage(job.c_str()), 1);
    CmdFrame* frame = CmdFrame::Find(app.Client());
    ASSERT_NE(frame, nullptr);
    const std::string after = CmdWindowText(*app.Client());
    EXPECT_NE(after.find("Summe 49.5, Rest 0.5;\n>"), std::string::npos) << after;
    QTest::keyClicks(frame->Edit(), "PRINT(1)");
    QTest::keyClick(frame->Edit(), Qt::Key_Return);
    QApplication::processEvents();
    const std::string typed = CmdWindowText(*app.Client());
    EXPECT_NE(typed.find("\n>PRINT(1)\n1"), std::string::npos) << typed;
    EXPECT_EQ(typed.find("Syntaxfehler"), std::string::npos) << typed;
}

// A command file run from the main menu shows each statement before it runs,
// except those that start with '@'; the same file handed over (a tool
// button, a macro) runs unseen, and a line the user types shows once.
TEST(QuelmoCmdWindow, ACommandFileRunFromTheMenuShowsItsStatements)
{
    ScriptedPrompts prompts;
    PromptsScope scope(prompts);
    RoadProgram program;
    const std::string job = WriteJob("kalibrierung.qcm",
                                     "@VAR ANZAHL\n"
                                     "ANZAHL = 6 * 7\n"
                                     "@PRINT(FORMAT(\"ANZAHL = %g;\", ANZAHL))\n"
                                     "ANZAHL += 1; @PRINT(FORMAT(\"%g;\", ANZAHL))\n");
    prompts.QueueFiles({job});
    ASSERT_TRUE(ClickRoadMenu(program.Menus(), {"&Datei  ", "Befehlsdatei &ausführen..."}));
    const std::string shown = CmdWindowText(program.Client());
    EXPECT_NE(shown.find(">ANZAHL = 6 * 7\nANZAHL = 42;ANZAHL += 1;43;\n\n>"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("VAR"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("PRINT"), std::string::npos) << shown;
    // Handed over, a file runs unseen.
    const std::string more = WriteJob("weiter.qcm", "ANZAHL += 1; @PRINT(FORMAT(\"%g;\", ANZAHL))\n");
    ASSERT_EQ(program.Client().RunCmdFileMessage(more.c_str()), 1);
    const std::string unseen = CmdWindowText(program.Client());
    EXPECT_NE(unseen.find("43;\n\n>44;\n>"), std::string::npos) << unseen;
    // Typed, the line shows as the user typed it, once.
    CmdFrame* frame = CmdFrame::Find(&program.Client());
    ASSERT_NE(frame, nullptr);
    program.Client().ActivateChild(frame);
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), frame->Edit()) << "the activated command window has no caret";
    QTest::keyClicks(QApplication::focusWidget(), "ANZAHL += 1; PRINT(ANZAHL)");
    PressRoadKey(program.app.Frame(), Qt::Key_Return);
    QApplication::processEvents();
    const std::string typed = CmdWindowText(program.Client());
    EXPECT_NE(typed.find("44;\n>ANZAHL += 1; PRINT(ANZAHL)\n45\n>"), std::string::npos) << typed;
    EXPECT_EQ(typed.find("ANZAHL += 1; PRINT"), typed.rfind("ANZAHL += 1; PRINT")) << typed;
}

// A loop whose statements start with '@' runs unseen on every pass, not only
// on the first: run from the menu (the statements shown) and handed over
// with the showing turned on by ECHO(1).
TEST(QuelmoCmdWindow, ALoopMarkedUnseenShowsNothingOnAnyPass)
{
    const char* const kLoops = "@VAR KK\n"
                               "@KK = 0\n"
                               "@WHILE (KK < 3){\n"
                               "  @KK += 1; @PRINT(FORMAT(\"%g;\", KK))\n"
                               "@}\n"
                               "@DO {\n"
                               "  @KK -= 1; @PRINT(FORMAT(\"%g;\", KK))\n"
                               "@} @WHILE (KK > 0)\n";
    const struct {
        const char* road;
        bool fromMenu;
        const char* before;  // the file's first lines
        const char* shown;   // what the file writes
    } cases[] = {
        {"the menu", true, "", "1;2;3;2;1;0;"},
        {"handed over with ECHO(1)", false, "ECHO(1)\n", "1;2;3;2;1;0;"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.road);
        ScriptedPrompts prompts;
        PromptsScope scope(prompts);
        RoadProgram program;
        const std::string job = WriteJob("schleife.qcm", (std::string(c.before) + kLoops).c_str());
        if (c.fromMenu) {
            prompts.QueueFiles({job});
            ASSERT_TRUE(ClickRoadMenu(program.Menus(), {"&Datei  ", "Befehlsdatei &ausführen..."}));
        } else {
            ASSERT_EQ(program.Client().RunCmdFileMessage(job.c_str()), 1);
        }
        const std::string shown = CmdWindowText(program.Client());
        EXPECT_NE(shown.find(c.shown), std::string::npos) << shown;
        for (const char* unseen : {"WHILE", "DO", "KK", "{", "}"})
            EXPECT_EQ(shown.find(unseen), std::string::npos) << unseen << " in\n" << shown;
    }
}

// A command file whose output is longer than the window is high, run from
// the menu, leaves the window showing its end: the last line it printed and
// the prompt below it are in sight, and the next one as well. A user who
// marked text keeps seeing it.
TEST(QuelmoCmdWindow, TheViewFollowsTheOutputOfAFileRun)
{
    ScriptedPrompts prompts;
    PromptsScope scope(prompts);
    RoadProgram program;
    std::string body = "@VAR ZAHL\n@ZAHL = 0\n@WHILE(ZAHL < 120) { @ZAHL += 1; @PRINT(FORMAT(\"Stern %g;\\n\", ZAHL)) }\n"
                       "@PRINT(\"Fertig: 120 Sterne;\")\n@UNDEF ZAHL\n";
    const std::string job = WriteJob("lang.qcm", body.c_str());
    // The line the view shows at its bottom edge.
    const auto lastShown = [](CmdFrame* frame) {
        QPlainTextEdit* edit = frame->Edit();
        const QTextCursor c = edit->cursorForPosition(QPoint(4, edit->viewport()->height() - 4));
        return c.block().text().toStdString();
    };
    // Whether the place of the cursor shows in the view.
    const auto shows = [](CmdFrame* frame, const QTextCursor& at) {
        const QRect r = frame->Edit()->cursorRect(at);
        return !at.isNull() && r.top() >= 0 && r.bottom() <= frame->Edit()->viewport()->height();
    };
    // Whether the last line of that text shows.
    const auto inSight = [&](CmdFrame* frame, const QString& text) {
        QTextDocument* doc = frame->Edit()->document();
        return shows(frame, doc->find(text, doc->characterCount(), QTextDocument::FindBackward));
    };
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run == 0 ? "in a new command window" : "run again");
        prompts.QueueFiles({job});
        ASSERT_TRUE(ClickRoadMenu(program.Menus(), {"&Datei  ", "Befehlsdatei &ausführen..."}));
        QApplication::processEvents();
        CmdFrame* frame = CmdFrame::Find(&program.Client());
        ASSERT_NE(frame, nullptr);
        ASSERT_GT(frame->Edit()->document()->blockCount(), 100) << CmdWindowText(program.Client());
        ASSERT_LT(frame->Edit()->viewport()->height(), 100 * frame->Edit()->fontMetrics().height());
        EXPECT_EQ(lastShown(frame).rfind(">", 0), 0u) << lastShown(frame);
        EXPECT_TRUE(inSight(frame, QStringLiteral("Fertig: 120 Sterne;"))) << CmdWindowText(program.Client());
        EXPECT_FALSE(inSight(frame, QStringLiteral("Stern 1;")));
    }
    // Marked text stays in sight while a file runs.
    CmdFrame* frame = CmdFrame::Find(&program.Client());
    ASSERT_NE(frame, nullptr);
    QTextCursor marked = frame->Edit()->document()->find(QStringLiteral("Stern 3;"));
    ASSERT_FALSE(marked.isNull());
    frame->Edit()->setTextCursor(marked);
    QApplication::processEvents();
    ASSERT_TRUE(shows(frame, marked));
    prompts.QueueFiles({WriteJob("kurz.qcm", "@PRINT(\"kurz;\")\n")});
    ASSERT_TRUE(ClickRoadMenu(program.Menus(), {"&Datei  ", "Befehlsdatei &ausführen..."}));
    QApplication::processEvents();
    EXPECT_TRUE(shows(frame, marked));
    EXPECT_FALSE(inSight(frame, QStringLiteral("kurz;")));
    EXPECT_EQ(FromQ(frame->Edit()->textCursor().selectedText()), "Stern 3;");
}

// A command file run while the user has marked text in the command window
// (Strg+A in the window, or the main menu) writes its statements and output
// below the last line: the marked text stays as it was, and stays marked.
TEST(QuelmoCmdWindow, AFileRunWhileTextIsMarkedWritesBelowTheLastLine)
{
    for (const bool byKey : {true, false}) {
        SCOPED_TRACE(byKey ? "Strg+A in the command window" : "the main menu");
        ScriptedPrompts prompts;
        PromptsScope scope(prompts);
        RoadProgram program;
        // Two lines typed in the command window opened from the menu.
        ASSERT_TRUE(ClickRoadMenu(program.Menus(), {"&Fenster", "&Befehlszeile"}));
        CmdFrame* frame = CmdFrame::Find(&program.Client());
        ASSERT_NE(frame, nullptr);
        ASSERT_EQ(QApplication::focusWidget(), frame->Edit()) << "the command window has no caret";
        for (const char* line : {"PRINT(11)", "PRINT(22)"}) {
            QTest::keyClicks(QApplication::focusWidget(), line);
            PressRoadKey(program.app.Frame(), Qt::Key_Return);
        }
        const std::string before = CmdWindowText(program.Client());
        ASSERT_NE(before.find("PRINT(22)\n22"), std::string::npos) << before;
        // The first typed line marked, as with the mouse.
        QTextCursor marked = frame->Edit()->document()->find(QStringLiteral("PRINT(11)"));
        ASSERT_FALSE(marked.isNull());
        frame->Edit()->setTextCursor(marked);
        const std::string job = WriteJob("markiert.qcm", "VAR QQ\n@PRINT(\"aus der Datei;\")\n");
        prompts.QueueFiles({job});
        if (byKey)
            PressRoadKey(program.app.Frame(), Qt::Key_A, Qt::ControlModifier);
        else
            ASSERT_TRUE(ClickRoadMenu(program.Menus(), {"&Datei  ", "Befehlsdatei &ausführen..."}));
        const std::string after = CmdWindowText(program.Client());
        ASSERT_GE(after.size(), before.size()) << after;
        EXPECT_EQ(after.substr(0, before.size()), before) << after;
        EXPECT_NE(after.find("VAR QQ\naus der Datei;", before.size()), std::string::npos) << after;
        EXPECT_EQ(FromQ(frame->Edit()->textCursor().selectedText()), "PRINT(11)");
    }
}

// A command file dropped on the main window's document area runs in the
// command window, shown and active in the layer the user works in; the window
// stays in that layer when the user leaves it and comes back.
TEST(QuelmoCmdWindow, ACommandFileDroppedOnTheDocumentAreaRunsInTheLayerShown)
{
    ScriptedPrompts prompts;
    PromptsScope scope(prompts);
    RoadProgram program;
    Quelmo& client = program.Client();
    PressRoadKey(program.app.Frame(), Qt::Key_B, Qt::ControlModifier);
    CmdFrame* frame = CmdFrame::Find(&client);
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(ClickRoadMenu(program.Menus(), {"     &Ebene", "&2"}));
    ASSERT_FALSE(frame->isVisible()) << "the command window was opened with every window shown";
    const std::string job = WriteJob("abgelegt.qcm", "@PRINT(\"abgelegt;\")\n");
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(job))});
    const QPoint inside = client.mapTo(program.app.Frame(), QPoint(40, 40));
    QDragEnterEvent enter(inside, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(program.app.Frame(), &enter);
    QDropEvent drop(QPointF(inside), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(program.app.Frame(), &drop);
    QApplication::processEvents();
    EXPECT_NE(CmdWindowText(client).find("abgelegt;"), std::string::npos) << CmdWindowText(client);
    EXPECT_TRUE(frame->isVisible() && !frame->isMinimized());
    EXPECT_EQ(client.ActiveChild(), frame);
    // Layer 3 and back to layer 2: the command window is there again.
    ASSERT_TRUE(ClickRoadMenu(program.Menus(), {"     &Ebene", "&3"}));
    EXPECT_FALSE(frame->isVisible());
    ASSERT_TRUE(ClickRoadMenu(program.Menus(), {"     &Ebene", "&2"}));
    EXPECT_TRUE(frame->isVisible()) << "the command window left the layer it ran the file in";
    // Strg+B in layer 4 brings the window there to stay, too.
    ASSERT_TRUE(ClickRoadMenu(program.Menus(), {"     &Ebene", "&4"}));
    ASSERT_FALSE(frame->isVisible());
    PressRoadKey(program.app.Frame(), Qt::Key_B, Qt::ControlModifier);
    EXPECT_TRUE(frame->isVisible());
    ASSERT_TRUE(ClickRoadMenu(program.Menus(), {"     &Ebene", "&3"}));
    ASSERT_TRUE(ClickRoadMenu(program.Menus(), {"     &Ebene", "&4"}));
    EXPECT_TRUE(frame->isVisible()) << "the command window left the layer Strg+B showed it in";
    // Strg+B where the command window has the focus sends it out of the layer.
    client.ActivateChild(frame);
    frame->Edit()->setFocus();
    QApplication::processEvents();
    PressRoadKey(program.app.Frame(), Qt::Key_B, Qt::ControlModifier);
    EXPECT_FALSE(frame->isVisible()) << "Strg+B in the focused command window left it in layer 4";
    ASSERT_TRUE(ClickRoadMenu(program.Menus(), {"     &Ebene", "&3"}));
    ASSERT_TRUE(ClickRoadMenu(program.Menus(), {"     &Ebene", "&4"}));
    EXPECT_FALSE(frame->isVisible()) << "the command window came back to the layer it left";
    // In layer 0 every window shows: Strg+B there leaves it where it is.
    ASSERT_TRUE(ClickRoadMenu(program.Menus(), {"     &Ebene", "&0 (Alle)"}));
    ASSERT_TRUE(frame->isVisible());
    client.ActivateChild(frame);
    frame->Edit()->setFocus();
    QApplication::processEvents();
    PressRoadKey(program.app.Frame(), Qt::Key_B, Qt::ControlModifier);
    EXPECT_TRUE(frame->isVisible() && !frame->isMinimized());
}

// A program in the command window reaches the client's sets directly: '='
// between sets copies them, SETCMNT renames one, and a set the client cannot
// make shows its box and gives the invalid handle.
TEST(QuelmoCmdWindow, ProgramsReachTheClientsSets)
{
    ScriptedPrompts prompts;
    PromptsScope scope(prompts);
    QuelmoApp app{{"orvanex"}};
    app.InitMainWindow();
    app.Frame()->show();
    ASSERT_TRUE(EnsureInitialDataSets(*app.Client()));
    DataSetStore& sets = app.Client()->Sets();
    Arry& x = sets.GetSet(0)->X;
    x.Init1D(ArryElemType::Double, 2);
    x.FillLinear(3, 4);
    const std::string job = WriteJob(
        "saetze.qcm",
        "DS(3) = DS(1)\nDS(2).SETCMNT(\"Kalibrierung\")\nPRINT(ISVALID(CREATE(2000000)))\n");
    ASSERT_EQ(app.Client()->RunCmdFileMessage(job.c_str()), 1);
    EXPECT_EQ(sets.GetSet(2)->X.GetElemCount(), 2u);
    EXPECT_EQ(sets.GetSet(2)->X.GetDouble1D(1), 4.0);
    EXPECT_STREQ(sets.GetSet(1)->Title(), "Kalibrierung");
    ASSERT_EQ(prompts.Boxes().size(), 1u);
    EXPECT_NE(prompts.Boxes()[0].text.find("Zu viele Datensätze!"), std::string::npos) << prompts.Boxes()[0].text;
    EXPECT_NE(CmdWindowText(*app.Client()).find("0"), std::string::npos) << CmdWindowText(*app.Client());
    EXPECT_EQ(&ClientSetPort(*app.Client()), &ClientSetPort(*app.Client()));
}

}  // namespace ORV_UNITY_ID
