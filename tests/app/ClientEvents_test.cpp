// The client's user buttons and event handlers at work: a program defines a
// button and an event link, the button shows in the general toolbar and runs
// its text or the command file it names (one that is gone is looked for in
// the dialog and kept), saved buttons run as before, window events and data
// changes run their handlers in the command window, a failing handler
// leaves one line there, no box, and Esc that stops a running handler drops
// the runs waiting behind it.
#include "app/ClientEvents.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QLayout>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/ClientProjects.h"
#include "app/DecMDIFrame.h"
#include "app/Quelmo.h"
#include "app/QuelmoApp.h"
#include "app/Toolbars.h"
#include "data/WindowSetPort.h"
#include "platform/PWindow.h"
#include "platform/MessagePayload.h"
#include "platform/WinDefs.h"
#include "script/CmdSymbolTable.h"
#include "script/win/CmdEdit.h"
#include "script/win/CmdFrame.h"
#include "shell/PrivateMessages.h"
#include "support/ArtefactShot.h"
#include "support/ScriptedPrompts.h"
#include "support/TestEnv.h"
#include "ui/ClientServices.h"

namespace ORV_UNITY_ID {

namespace {

size_t Count(const std::string& text, const std::string& part)
{
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// Answers as ScriptedPrompts does; a file question first runs whileAsking,
// as a user who presses something while the dialog is open.
class HookedPrompts : public ScriptedPrompts {
public:
    FileAnswer OpenFiles(QWidget* owner, const FileQuestion& question) override
    {
        // Once: what it does may ask again.
        if (const std::function<void()> hook = std::exchange(whileAsking, nullptr))
            hook();
        return ScriptedPrompts::OpenFiles(owner, question);
    }
    std::function<void()> whileAsking;
};

void WriteFile(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::trunc) << text;
}

class ClientEventsTest : public testing::Test {
protected:
    void SetUp() override
    {
        app_.InitMainWindow();
        app_.Client()->SetStartupStage(2);  // the start-up sequence has run
        app_.Frame()->show();
        events_ = ClientEvents::Of(app_.Client());
        ASSERT_NE(events_, nullptr);
    }

    std::string Run(const std::string& program)
    {
        CmdFrame* frame = CmdFrame::OpenOrCreate(app_.Client(), app_.Client()->ScriptSets());
        frame->Run(program, false, true);
        QTest::qWait(20);
        return Text();
    }
    std::string Text() const
    {
        CmdFrame* frame = CmdFrame::Find(app_.Client());
        return frame ? frame->Edit()->toPlainText().toStdString() : std::string();
    }
    // A window event as the windows report it: {4, id, code, 0, value}.
    void SendWindowEvent(int32_t id, int32_t code, double value)
    {
        ClientServices* services = TheClientServices();
        ASSERT_NE(services, nullptr);
        services->WindowEvent({4, static_cast<double>(id), static_cast<double>(code), 0, value});
    }

    // The user button with that caption as the general toolbar shows it,
    // looked for afresh until the row is laid out; null when it never shows.
    QWidget* ToolbarButton(const std::string& caption)
    {
        // The row is made again for every change of the buttons posted
        // so far: those come first.
        QCoreApplication::processEvents();
        QToolBar* general = app_.Frame()->Bars()->General();
        QWidget* shown = nullptr;
        (void)QTest::qWaitFor([&] {
            for (QAction* a : general->actions())
                if (a->text().toStdString() == caption)
                    if (QWidget* w = general->widgetForAction(a); w && w->isVisible())
                        shown = w;
            return shown != nullptr;
        }, 30000);
        return shown;
    }
    // Clicks the button in the toolbar.
    void Press(const std::string& caption)
    {
        QWidget* button = ToolbarButton(caption);
        ASSERT_NE(button, nullptr) << "the general toolbar shows " << caption;
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // Runs the command file as one handed over to the client.
    void RunCommandFile(const std::string& name, const std::string& program)
    {
        const std::string path = TestTempPath(name);
        WriteFile(path, program);
        EXPECT_EQ(SendTextMessageTo(app_.Client(), UM_RUNCMDFILE, 0, path.c_str()), 1);
    }
    const UserButtonSet::Entry* Button(int32_t number) const
    {
        return events_->Buttons().Find(UserButtonSet::kClientBase + number);
    }

    HookedPrompts prompts_;
    PromptsScope scope_{prompts_};
    QuelmoApp app_{{"orvanex"}};
    ClientEvents* events_ = nullptr;
};

}  // namespace

TEST_F(ClientEventsTest, AProgramsButtonShowsInTheToolbarAndRunsItsText)
{
    Run("TOOLBUTTON(4, \"Knopf\", \"PRINT(4711)\", 2)");
    QToolBar* general = app_.Frame()->Bars()->General();
    QAction* button = nullptr;
    (void)QTest::qWaitFor([&] {
        for (QAction* a : general->actions())
            if (a->text() == "Knopf")
                button = a;
        return button != nullptr;
    }, 30000);
    ASSERT_NE(button, nullptr) << "the general toolbar shows the button";
    EXPECT_EQ(button->toolTip().toStdString(), "ToolButton 4: PRINT(4711)");
    CommandEnabler on(kUserButtonFirst + 3);
    app_.Frame()->EnableCommand(on);
    EXPECT_TRUE(on.enabled);
    CommandEnabler off(kUserButtonFirst + 2);
    app_.Frame()->EnableCommand(off);
    EXPECT_FALSE(off.enabled);

    app_.Frame()->HandleCommand(kUserButtonFirst + 3, 0, nullptr);
    EXPECT_EQ(Count(Text(), "4711"), 1u) << Text();
    // The button's text runs unseen; what it printed ends at a prompt.
    const std::string shown = Text();
    EXPECT_EQ(shown.substr(shown.size() - std::min<size_t>(shown.size(), 7)), ">4711\n>") << shown;
    EXPECT_TRUE(prompts_.Boxes().empty());
}

TEST_F(ClientEventsTest, ACommandFileGivesTheToolbarAButtonAndAnEventLink)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string file = dir.filePath("knoepfe.txt").toStdString();
    std::ofstream(file) << "TOOLBUTTON(3, \"Datenansicht\", \"PRINT(4242)\", 2)\n"
                           "SETEVENTLINK(, 1, \"PRINT(3131)\", 1)\n";
    EXPECT_EQ(SendTextMessageTo(app_.Client(), UM_RUNCMDFILE, 0, file.c_str()), 1);
    // The row is made again after each change of the buttons: the button
    // is looked for afresh until it is laid out.
    QToolBar* general = app_.Frame()->Bars()->General();
    const auto shownButton = [&]() -> QWidget* {
        for (QAction* a : general->actions())
            if (a->text() == "Datenansicht")
                if (QWidget* w = general->widgetForAction(a); w && w->isVisible())
                    return w;
        return nullptr;
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return shownButton() != nullptr; }, 30000)) << "the general toolbar shows the button";
    ASSERT_EQ(events_->Buttons().Entries().size(), 2u) << "the button and the handler";
    // The whole row, however wide the frame happens to be.
    general->resize(general->sizeHint());
    SaveArtefactImage(general->grab().toImage(), "UserButtonsToolbar.png");

    // Button 3 is the third command of the row.
    app_.Frame()->HandleCommand(kUserButtonFirst + 2, 0, nullptr);
    EXPECT_EQ(Count(Text(), "4242"), 1u) << Text();
    SendWindowEvent(101, 0x21, 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return Count(Text(), "3131") > 0; }, 30000));
    QTest::qWait(30);
    EXPECT_EQ(Count(Text(), "3131"), 1u) << Text();
    EXPECT_TRUE(prompts_.Boxes().empty());
}

// A button made in mode 0 runs the command file it names as the file stands
// when it is pressed; one made in mode 1 runs the text the file had when the
// button was made.
TEST_F(ClientEventsTest, AButtonRunsItsFileAsItStandsAndAModeOneButtonTheTextReadBefore)
{
    const std::string first = TestTempPath("erster.qcm");
    const std::string second = TestTempPath("zweiter.qcm");
    WriteFile(first, "@PRINT(\"erster vorher\")\n");
    WriteFile(second, "@PRINT(\"zweiter vorher\")\n");
    RunCommandFile("knoepfe.qcm", "TOOLBUTTON(1, \"Erster\", \"" + first + "\")\n"
                                  "TOOLBUTTON(2, \"Zweiter\", \"" + second + "\", 1)\n");
    ASSERT_NE(Button(0), nullptr);
    ASSERT_NE(Button(1), nullptr);
    EXPECT_EQ(Button(0)->flags & 1, 0) << "a command-file name";
    EXPECT_EQ(Button(1)->flags & 1, 1) << "a command text";
    EXPECT_EQ(Button(1)->command, "@PRINT(\"zweiter vorher\")\n");

    WriteFile(first, "@PRINT(\"erster danach\")\n");
    WriteFile(second, "@PRINT(\"zweiter danach\")\n");
    Press("Erster");
    Press("Zweiter");
    const std::string shown = Text();
    EXPECT_EQ(Count(shown, "erster danach"), 1u) << shown;
    EXPECT_EQ(Count(shown, "erster vorher"), 0u) << shown;
    EXPECT_EQ(Count(shown, "zweiter vorher"), 1u) << shown;
    EXPECT_EQ(Count(shown, "zweiter danach"), 0u) << shown;
    EXPECT_TRUE(prompts_.FileQuestions().empty());
    EXPECT_TRUE(prompts_.Boxes().empty());
}

// A button whose file is gone asks for it in the run dialog, runs the file
// chosen and keeps it: pressed again it runs that file without asking. While
// the dialog asks, pressing another button does nothing.
TEST_F(ClientEventsTest, AButtonWhoseFileIsGoneAsksForItAndKeepsTheFileChosen)
{
    const std::string gone = TestTempPath("verschoben.qcm");
    const std::string moved = TestTempPath("neuer_ort.qcm");
    WriteFile(moved, "@PRINT(\"am neuen Ort\")\n");
    RunCommandFile("knopf.qcm", "TOOLBUTTON(1, \"Messung\", \"" + gone + "\")\n"
                                "TOOLBUTTON(2, \"Text\", \"PRINT(31415)\", 2)\n");
    ASSERT_NE(ToolbarButton("Text"), nullptr);
    int pressedMeanwhile = 0;
    prompts_.whileAsking = [&] {
        ++pressedMeanwhile;
        Press("Text");
        Press("Messung");
    };
    prompts_.QueueFiles({moved});
    Press("Messung");
    ASSERT_EQ(prompts_.FileQuestions().size(), 1u);
    EXPECT_EQ(prompts_.FileQuestions()[0].question.caption, "Befehldatei ausführen (*.qcm)");
    EXPECT_EQ(pressedMeanwhile, 1);
    EXPECT_EQ(Count(Text(), "am neuen Ort"), 1u) << Text();
    EXPECT_EQ(Count(Text(), "31415"), 0u) << "a button pressed while the one before starts is ignored";
    ASSERT_NE(Button(0), nullptr);
    EXPECT_EQ(Button(0)->command, moved);
    EXPECT_EQ(Button(0)->flags & 1, 0);

    Press("Messung");
    EXPECT_EQ(prompts_.FileQuestions().size(), 1u) << "the button runs the file chosen without asking";
    EXPECT_EQ(Count(Text(), "am neuen Ort"), 2u) << Text();
    // Once the button has started, the others run again.
    Press("Text");
    EXPECT_EQ(Count(Text(), "31415"), 1u) << Text();
    EXPECT_TRUE(prompts_.Boxes().empty());
}

// A button pressed while the client has no command window makes one
// minimised: the window the user works in stays active.
TEST_F(ClientEventsTest, AButtonPressedWithoutACommandWindowLeavesTheActiveWindowActive)
{
    const std::string file = TestTempPath("leise.qcm");
    WriteFile(file, "@PRINT(\"im Hintergrund\")\n");
    Run("TOOLBUTTON(1, \"Datei\", \"" + file + "\"); TOOLBUTTON(2, \"Text\", \"PRINT(27182)\", 2)");
    ASSERT_NE(ToolbarButton("Text"), nullptr);
    struct Route {
        const char* caption;
        const char* printed;
    };
    for (const Route& r : {Route{"Datei", "im Hintergrund"}, Route{"Text", "27182"}}) {
        SCOPED_TRACE(r.caption);
        if (CmdFrame* old = CmdFrame::Find(app_.Client()))
            old->close();
        ASSERT_TRUE(QTest::qWaitFor([&] { return CmdFrame::Find(app_.Client()) == nullptr; }, 30000));
        app_.Client()->ShowProjectDescription();
        DMDIChild* active = app_.Client()->ActiveChild();
        ASSERT_NE(active, nullptr);
        Press(r.caption);
        CmdFrame* frame = CmdFrame::Find(app_.Client());
        ASSERT_NE(frame, nullptr);
        EXPECT_TRUE(frame->isMinimized());
        EXPECT_EQ(app_.Client()->ActiveChild(), active) << "the command window took the activation";
        EXPECT_EQ(Count(Text(), r.printed), 1u) << Text();
    }
    EXPECT_TRUE(prompts_.Boxes().empty());
}

// Buttons saved with the project keep what their flags say: opened again, the
// file button runs its file as it stands, the text button its text.
TEST_F(ClientEventsTest, ButtonsOfASavedProjectRunAsBeforeWhenItIsOpenedAgain)
{
    const std::string file = TestTempPath("auswertung.qcm");
    WriteFile(file, "@PRINT(\"erste Fassung\")\n");
    RunCommandFile("knoepfe.qcm", "TOOLBUTTON(1, \"Auswertung\", \"" + file + "\")\n"
                                  "TOOLBUTTON(2, \"Formel\", \"PRINT(16180)\", 2)\n");
    ASSERT_EQ(events_->Buttons().Entries().size(), 2u);
    const std::vector<UserButtonSet::Entry> saved = events_->Buttons().Entries();
    const std::string project = TestTempPath("knoepfe.qpr");
    ClientProjects& projects = ClientProjects::Of(*app_.Client());
    ASSERT_TRUE(projects.SaveProject(project.c_str(), ClientProjects::kSave));
    events_->Buttons().Clear(3);
    WriteFile(file, "@PRINT(\"zweite Fassung\")\n");
    ASSERT_TRUE(projects.OpenProject(project.c_str(), false));
    const std::vector<UserButtonSet::Entry>& loaded = events_->Buttons().Entries();
    ASSERT_EQ(loaded.size(), saved.size());
    for (size_t i = 0; i < saved.size(); ++i) {
        EXPECT_EQ(loaded[i].key, saved[i].key);
        EXPECT_EQ(loaded[i].flags, saved[i].flags);
        EXPECT_EQ(loaded[i].command, saved[i].command);
    }
    Press("Auswertung");
    Press("Formel");
    EXPECT_EQ(Count(Text(), "zweite Fassung"), 1u) << Text();
    EXPECT_EQ(Count(Text(), "16180"), 1u) << Text();
    EXPECT_TRUE(prompts_.FileQuestions().empty());
    EXPECT_TRUE(prompts_.Boxes().empty());
}

TEST_F(ClientEventsTest, SavingTheSettingsDropsTheWaitingRuns)
{
    Run("SETEVENTLINK(, 1, \"PRINT(815)\", 1)");
    const size_t before = Count(Text(), "815");
    SendWindowEvent(101, 0x21, 1);
    SendWindowEvent(102, 0x21, 1);
    EXPECT_FALSE(events_->Queue().Empty()) << "the runs wait for the event loop";
    SendMessageTo(app_.Client(), UM_SAVESETTINGS, 0, 0);
    EXPECT_TRUE(events_->Queue().Empty());
    QTest::qWait(50);
    EXPECT_EQ(Count(Text(), "815"), before) << Text();
}

TEST_F(ClientEventsTest, AWindowEventRunsItsHandlerOnce)
{
    // Sources of category 1: every data view (window kind 0).
    Run("SETEVENTLINK(, 1, \"PRINT(815)\", 1)");
    ASSERT_EQ(events_->Buttons().Entries().size(), 1u);
    const size_t before = Count(Text(), "815");
    SendWindowEvent(101, 0x21, 1);
    SendWindowEvent(101, 0x21, 2);   // coalesces with the first
    EXPECT_TRUE(QTest::qWaitFor([&] { return Count(Text(), "815") > before; }, 30000));
    QTest::qWait(30);
    EXPECT_EQ(Count(Text(), "815"), before + 1) << Text();
    SendWindowEvent(20303, 0x21, 1);   // an image window: not watched
    QTest::qWait(30);
    EXPECT_EQ(Count(Text(), "815"), before + 1);
}

TEST_F(ClientEventsTest, AFailingHandlerLeavesOneLineAndTheQueueGoesOn)
{
    Run("SETEVENTLINK(1, 1, \"PRINT(UNBEKANNT(1))\", 1)\nSETEVENTLINK(2, 1, \"PRINT(815)\", 1)");
    ASSERT_EQ(events_->Buttons().Entries().size(), 2u);
    const std::string before = Text();
    SendWindowEvent(101, 0x21, 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return Count(Text().substr(before.size()), "815") > 0; }, 30000));
    QTest::qWait(30);
    const std::string after = Text().substr(before.size());
    EXPECT_EQ(Count(after, "815"), 1u) << after;
    EXPECT_NE(after.find("UNBEKANNT"), std::string::npos) << after;
    EXPECT_TRUE(prompts_.Boxes().empty());
    EXPECT_FALSE(events_->Queue().Running());
}

TEST_F(ClientEventsTest, ChangedSetsRunTheirHandlersAndRemovedSetsDropThem)
{
    Quelmo& client = *app_.Client();
    Run("SETEVENTLINK(3, DS(2), \"PRINT(815)\", 1)");
    ASSERT_EQ(events_->Buttons().Entries().size(), 1u) << Text();
    const size_t before = Count(Text(), "815");
    // The notice of changed sets with -1 marks every set changed and notifies.
    client.WindowSets()->ShowSetsChanged(-1);
    for (uint32_t n = 0; n < client.Sets().SetCount(); ++n)
        EXPECT_NE(client.Sets().GetSet(n)->flags & CSF_Changed, 0u) << n;
    EXPECT_TRUE(QTest::qWaitFor([&] { return Count(Text(), "815") > before; }, 30000));
    QTest::qWait(30);
    EXPECT_EQ(Count(Text(), "815"), before + 1) << Text();
    ASSERT_TRUE(client.Sets().DeleteSets(1, 1));
    EXPECT_TRUE(events_->Buttons().Entries().empty());
}

TEST_F(ClientEventsTest, EscStopsTheRunningHandlerAndDropsTheRunsWaitingBehindIt)
{
    // A data view's event starts a long handler; a plot window's event then
    // queues a second one behind it. Esc in the command window, answered
    // with yes, stops the first, and the client empties its queue: the
    // second never runs.
    Run("VAR QZ\n"
        "SETEVENTLINK(1, 1, \"QZ = 0; WHILE(QZ < 1000000) { QZ = QZ + 1 }\", 1)\n"
        "SETEVENTLINK(2, 2, \"PRINT(4711)\", 1)");
    ASSERT_EQ(events_->Buttons().Entries().size(), 2u) << Text();
    CmdFrame* frame = CmdFrame::Find(app_.Client());
    ASSERT_NE(frame, nullptr);
    const size_t asked = prompts_.Boxes().size();
    bool runningAtEsc = false;
    bool pressed = false;
    QTimer::singleShot(200, frame, [&] {
        runningAtEsc = events_->Queue().Running();
        SendWindowEvent(15303, 0x21, 1);
        prompts_.QueueAnswer(IDYES);
        QTest::keyClick(frame->Edit(), Qt::Key_Escape);
        pressed = true;
    });
    SendWindowEvent(101, 0x21, 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return pressed && !events_->Queue().Running(); }, 30000));
    QTest::qWait(50);
    EXPECT_TRUE(runningAtEsc);
    ASSERT_EQ(prompts_.Boxes().size(), asked + 1);
    EXPECT_NE(prompts_.Boxes().back().text.find("Programmausführung beenden?"), std::string::npos);
    EXPECT_TRUE(events_->Queue().Empty());
    EXPECT_EQ(Count(Text(), "4711"), 0u) << Text();
    CmdClearAll();
}

}  // namespace ORV_UNITY_ID
