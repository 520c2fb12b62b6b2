// The office's start as the user sees it: the first transfer shows the
// start in the program's progress dialog, which closes by itself once the
// office answers; the user can cancel it, which ends the started office.
#include "app/OfficeStartProgress.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QProgressBar>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "spreadsheet/OfficeProcess.h"
#include "platform/Controls.h"
#include "platform/WinDefs.h"
#include "spreadsheet/OfficeStartJob.h"
#include "support/ArtefactShot.h"
#include "support/ModalDriver.h"
#include "ui/SimpleProgressDialog.h"

namespace ORV_UNITY_ID {

namespace {

class StartingOffice : public OfficeProcess {
public:
    bool Start(const std::string&, const std::vector<std::string>&) override
    {
        ++starts;
        running = true;
        return true;
    }
    bool IsRunning() override { return running; }
    bool WaitForExit(int) override { return !running; }
    void Kill() override
    {
        ++kills;
        running = false;
    }
    bool running = false;
    int starts = 0;
    int kills = 0;
};

// The office answers on the pipe from the given attempt on (never when 0).
class SlowPipe : public OfficeLink {
public:
    bool Connect(const std::string&) override
    {
        ++attempts;
        connected = answersAt > 0 && attempts >= answersAt;
        return connected;
    }
    bool IsConnected() override { return connected; }
    void Terminate() override { connected = false; }
    void Drop() override { connected = false; }
    int answersAt = 0;
    int attempts = 0;
    bool connected = false;
};

}  // namespace

TEST(OfficeStartProgress, TheStartShowsInAProgressDialogThatCanBeCancelled)
{
    for (const bool cancel : {false, true}) {
        SCOPED_TRACE(cancel ? "cancelled" : "answered");
        StartingOffice process;
        SlowPipe pipe;
        pipe.answersAt = cancel ? 0 : 6;
        OfficeStartOptions options;
        options.program = "/bin/true";
        options.retryMs = 20;
        options.connectTimeoutMs = 8000;
        OfficeConnection office(process, pipe, options);
        office.runStart = [](OfficeConnection& c) { return RunOfficeStartInProgress(c); };
        // The user looks at the dialog once it shows and, in one case,
        // cancels after a few attempts.
        std::string caption, text;
        bool cancelShown = false;
        int position = -1;
        int seen = 0;
        QTimer look;
        look.setInterval(5);
        QObject::connect(&look, &QTimer::timeout, [&] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* dialog = dynamic_cast<SimpleProgressDialog*>(w);
                if (!dialog || !dialog->isVisible() || !dialog->IsCreated() || pipe.attempts < 3)
                    continue;
                ++seen;
                caption = dialog->windowTitle().toStdString();
                text = CtrlText(dialog->Item(IDC_PROGRESS_TEXT));
                cancelShown = dialog->Item(IDCANCEL) && dialog->Item(IDCANCEL)->isVisible();
                position = dialog->Bar()->value();
                if (cancel && seen == 1) {
                    SaveArtefactShot(dialog, "office_start_progress");
                    ModalDriver::ClickCtrl(dialog, IDCANCEL);
                }
            }
        });
        look.start();
        EXPECT_EQ(office.Ensure(), !cancel);
        look.stop();
        EXPECT_GE(seen, 1) << "the start showed no progress";
        EXPECT_EQ(process.starts, 1);
        EXPECT_EQ(process.running, !cancel) << "a cancelled start ends the office it started";
        EXPECT_EQ(process.kills, cancel ? 1 : 0);
        if (cancel) {
            EXPECT_LE(pipe.attempts, 4) << "cancelled at once";
        }
        EXPECT_EQ(caption, kOfficeStartCaption);
        EXPECT_EQ(text, kOfficeStartCaption);
        EXPECT_TRUE(cancelShown);
        EXPECT_GT(position, 0);
        EXPECT_LT(position, 100);
        if (!cancel) {
            EXPECT_EQ(pipe.attempts, 6);
            EXPECT_TRUE(office.Ensure()) << "kept for the next transfer, without a second start";
            EXPECT_EQ(process.starts, 1);
        }
    }
}

namespace {

// An office that ends after its first connection attempt, as a first start
// does to restart with its new profile; the restarted one keeps the next
// attempt waiting until it answers after answerMs, or until it is killed.
class RestartingOffice : public OfficeProcess, public OfficeLink {
public:
    bool Start(const std::string&, const std::vector<std::string>&) override
    {
        ++starts;
        running = true;
        return true;
    }
    bool IsRunning() override { return running; }
    bool WaitForExit(int) override { return !running; }
    void Kill() override
    {
        ++kills;
        running = false;
    }
    bool Connect(const std::string&) override
    {
        if (++attempts == 1) {
            running = false;  // the restart
            return false;
        }
        waiting = true;
        for (int waited = 0; running && waited < answerMs; waited += 5)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        waiting = false;
        connected = running.load();
        return connected;
    }
    bool IsConnected() override { return connected; }
    void Terminate() override { connected = false; }
    void Drop() override { connected = false; }

    std::atomic<bool> running{false};
    std::atomic<bool> waiting{false};
    std::atomic<int> attempts{0};
    bool connected = false;
    int starts = 0;
    int kills = 0;
    int answerMs = 0;
};

}  // namespace

// "Abbrechen" while the restarted office keeps a connection attempt
// waiting ends the office then and there: the start fails as cancelled and
// no office is left, though the office would have answered later.
TEST(OfficeStartProgress, CancellingAfterTheOfficesRestartEndsItWhileAnAttemptWaits)
{
    RestartingOffice office;
    office.answerMs = 15000;
    OfficeStartOptions options;
    options.program = "/bin/true";
    options.retryMs = 20;
    options.connectTimeoutMs = 60000;
    OfficeConnection connection(office, office, options);
    connection.runStart = [](OfficeConnection& c) { return RunOfficeStartInProgress(c); };
    int clicks = 0;
    QTimer look;
    look.setInterval(5);
    QObject::connect(&look, &QTimer::timeout, [&] {
        if (!office.waiting)
            return;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* dialog = dynamic_cast<SimpleProgressDialog*>(w);
            if (dialog && dialog->isVisible() && dialog->IsCreated() && !dialog->IsAborted() &&
                ModalDriver::ClickCtrl(dialog, IDCANCEL))
                ++clicks;
        }
    });
    look.start();
    EXPECT_FALSE(connection.Ensure()) << "the office came up after the user cancelled";
    look.stop();
    EXPECT_EQ(clicks, 1) << "the dialog showed again after the click";
    EXPECT_TRUE(connection.StartCancelled());
    EXPECT_EQ(office.starts, 2) << "the office restarted once";
    EXPECT_FALSE(office.running) << "an office is left";
    EXPECT_EQ(office.kills, 1);
    EXPECT_FALSE(office.connected);
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* dialog = dynamic_cast<SimpleProgressDialog*>(w)) {
            EXPECT_FALSE(dialog->isVisible()) << "the dialog stayed";
        }
    }
}

}  // namespace ORV_UNITY_ID
