/*
 * Checks how a PWindow receives messages, commands, timers, menu updates and keys. One recording
 * window overrides the handlers and notes what reaches them, and each test drives it from outside.
 * Sends call the handler directly, while posts and timers need the event loop to run before
 * anything is recorded.
 */
#include "platform/PWindow.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QWidget>
#include <memory>
#include <vector>

#include "platform/Commands.h"
#include "platform/WinDefs.h"

namespace ORV_UNITY_ID {

namespace {

struct Msg {
    unsigned msg;
    uintptr_t wp;
    intptr_t lp;
};

class Recorder : public QWidget, public PWindow {
public:
    Recorder() : PWindow(this) {}
    intptr_t HandleMessage(unsigned msg, uintptr_t wp, intptr_t lp) override
    {
        msgs.push_back({msg, wp, lp});
        // Message 1144 gets an answer of its own, so a test can see it come back through the send;
        // the others keep the base class's handling.
        return msg == 1144 ? 1000 : PWindow::HandleMessage(msg, wp, lp);
    }
    void HandleCommand(int id, int code, QObject*) override { commands.push_back({id, code}); }
    void HandleTimer(int id) override
    {
        ticks.push_back(id);
        // Killing the timer from inside its own tick must be possible and must leave exactly one
        // tick.
        if (killOnTick)
            KillTimer(id);
    }
    void EnableCommand(CommandEnabler& ce) override
    {
        // Only ids 7 and 8 are changed, one by disabling it, the other by a check mark and a new
        // text.
        if (ce.id == 7)
            ce.Enable(false);
        if (ce.id == 8)
            ce.SetCheck(true), ce.SetText("Acht");
    }
    bool PreProcessKey(QKeyEvent& e) override
    {
        // Returning true uses up the key, so Ctrl+B never reaches the focused control; other keys
        // return false and go on to it.
        if (e.key() == Qt::Key_B && (e.modifiers() & Qt::ControlModifier)) {
            ++eatenKeys;
            return true;
        }
        return false;
    }
    std::vector<Msg> msgs;
    std::vector<std::pair<int, int>> commands;
    std::vector<int> ticks;
    bool killOnTick = false;
    int eatenKeys = 0;
};

} // namespace

TEST(PWindowMessages, SendIsDirectAndReturnsTheAnswer)
{
    Recorder r;
    EXPECT_EQ(SendMessageTo(&r, 1144, 5, 77), 1000);
    ASSERT_EQ(r.msgs.size(), 1u);
    EXPECT_EQ(r.msgs[0].wp, 5u);
    EXPECT_EQ(r.msgs[0].lp, 77);
    QWidget plain;
    // A plain widget has no handler: a send answers 0 and a post reports false.
    EXPECT_EQ(SendMessageTo(&plain, 1144, 5, 77), 0);
    EXPECT_FALSE(PostMessageTo(&plain, 1144, 5, 77));
}

TEST(PWindowMessages, PostIsQueuedAndCommandsCarryIdAndCode)
{
    Recorder r;
    EXPECT_TRUE(PostCommand(&r, 1400, 9));
    // Nothing may arrive before the event loop runs, or the post would have acted as a send.
    EXPECT_TRUE(r.commands.empty());
    QCoreApplication::processEvents();
    ASSERT_EQ(r.commands.size(), 1u);
    EXPECT_EQ(r.commands[0], std::make_pair(1400, 9));
}

TEST(PWindowMessages, PostToADestroyedWindowIsDropped)
{
    auto r = std::make_unique<Recorder>();
    EXPECT_TRUE(PostMessageTo(r.get(), 1186, 1, 0));
    r.reset();
    QCoreApplication::processEvents();  // must not touch the dead window
    SUCCEED();
}

TEST(PWindowTimers, DeliverTheirIdUntilKilled)
{
    Recorder r;
    r.killOnTick = true;
    r.SetTimer(3, 1);
    EXPECT_TRUE(r.HasTimer(3));
    QElapsedTimer clock;
    clock.start();
    // The loop ends at the first tick; the 30-second limit keeps a timer that never fires from
    // hanging the test.
    while (r.ticks.empty() && clock.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    // The extra wait gives a timer that was not really killed time to tick again, which would show
    // as a second 3.
    QTest::qWait(20);
    EXPECT_EQ(r.ticks, std::vector<int>{3});
    EXPECT_FALSE(r.HasTimer(3));
}

TEST(PWindowCommands, MenuItemsCallTheHandlerAndFollowTheEnabler)
{
    Recorder r;
    QMenu menu;
    QAction* a7 = AddCommandItem(&menu, 7, "Sieben", &r);
    QAction* a8 = AddCommandItem(&menu, 8, "acht", &r);
    // The items take their state from the window only here: "acht" becomes "Acht" through the
    // enabler.
    RunMenuEnablers(&menu, &r);
    EXPECT_FALSE(a7->isEnabled());
    EXPECT_TRUE(a8->isChecked());
    EXPECT_EQ(a8->text(), "Acht");
    a8->trigger();
    ASSERT_EQ(r.commands.size(), 1u);
    EXPECT_EQ(r.commands[0].first, 8);
    EXPECT_EQ(ActionCommandId(a7), 7);
}

TEST(PWindowKeys, WindowSeesKeysBeforeItsControls)
{
    Recorder r;
    auto* edit = new QLineEdit(&r);
    // The key is sent to the edit, yet the window that holds it counts Ctrl+B first. X is not used
    // up and arrives as text.
    QTest::keyClick(edit, Qt::Key_B, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_X);
    EXPECT_EQ(r.eatenKeys, 1);
    EXPECT_EQ(edit->text(), "x");
}

}  // namespace ORV_UNITY_ID
