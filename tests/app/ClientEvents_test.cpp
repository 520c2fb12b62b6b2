// The client's user buttons and event handlers at work: a program defines a
// button and an event link, the button shows in the general toolbar and runs
// its text, window events and data changes run their handlers in the
// command window, a failing handler leaves one line there, no box, and Esc
// that stops a running handler drops the runs waiting behind it.
#include "app/ClientEvents.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QLayout>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <fstream>
#include <string>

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

    ScriptedPrompts prompts_;
    PromptsScope scope_{prompts_};
    QuelmoApp app_{{"orvanex"}};
    ClientEvents* events_ = nullptr;
};

}  // namespace

TEST_F(ClientEventsTest, AProgramsButtonShowsInTheToolbarAndRunsItsText)
{
    Run("TOOLBUTTON(4, \"Knopf\", \"PRINT(4711)\")");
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
    std::ofstream(file) << "TOOLBUTTON(3, \"Datenansicht\", \"PRINT(4242)\")\n"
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
