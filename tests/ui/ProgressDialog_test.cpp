/*
 * Runs the progress dialog modally over jobs whose step results are scripted in advance. Execute()
 * blocks while the dialog calls the job's Step() from its event loop; each result moves the bar,
 * pauses the job or ends the dialog with IDOK or IDCANCEL. What has to happen in the meantime
 * comes either from the job's onStep hook, inside a step, or from a ModalDriver callback, between
 * steps. The callbacks use the dialog and the job by reference, so both must outlive Execute().
 * Message boxes go to the scripted prompts and the closing notice to the owner, where the tests
 * count them.
 */
#include "ui/ProgressDialog.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QProgressBar>
#include <QTest>
#include <functional>
#include <new>
#include <stdexcept>
#include <vector>

#include "base/Errors.h"
#include "platform/Controls.h"
#include "support/ModalDriver.h"
#include "platform/Prompts.h"
#include "support/ScriptedPrompts.h"
#include "platform/WinDefs.h"
#include "ui/MessageBoxes.h"

namespace ORV_UNITY_ID {

namespace {

// A parent window that counts the dialog-closed notices it gets.
class Owner : public QWidget, public PWindow {
public:
    Owner() : PWindow(this) {}
    intptr_t HandleMessage(unsigned msg, uintptr_t wp, intptr_t lp) override
    {
        if (msg == UM_DIALOGCLOSED)
            closedNotices.push_back(wp);
        return 0;
    }
    std::vector<uintptr_t> closedNotices;
};

// A job run by a script of step results; 99 throws, 98 throws bad_alloc,
// 97 throws an AnyError. onStep runs inside each step.
class ScriptJob : public SteppedJob {
public:
    explicit ScriptJob(std::vector<int> r) : results(std::move(r)) {}
    // The order matters: the entry is counted and checked for re-entry first, then the bar is read
    // as the previous step left it, then onStep runs, and only after that is the result taken.
    // onStep therefore gets the step's number counted from 1.
    StepResult Step() override
    {
        ++entries;
        if (depth > 0)
            reentered = true;
        ++depth;
        // The destructor lowers depth on every way out. The scripted exceptions leave this
        // function too, and a plain decrement at the end would be skipped by them.
        struct Leave { int& d; ~Leave() { --d; } } leave{depth};
        if (bar)
            barSeen.push_back(bar->value());
        if (onStep)
            onStep(entries);
        // A used-up script finishes the job, so a dialog that steps too often still ends and shows
        // up in the entry count.
        int r = next < results.size() ? results[next++] : StepFinished;
        if (r == 99)
            throw std::runtime_error("Datei kaputt");
        if (r == 98)
            throw std::bad_alloc();
        if (r == 97)
            throw AnyError("Sterne nicht gefunden");
        return r;
    }
    std::vector<int> results;
    size_t next = 0;
    int entries = 0;
    int depth = 0;
    bool reentered = false;
    QProgressBar* bar = nullptr;
    std::vector<int> barSeen;
    std::function<void(int)> onStep;
};

class ProgressDialogTest : public testing::Test {
protected:
    ScriptedPrompts prompts;
    PromptsScope scope{prompts};
    Owner owner;
    ModalDriver driver;
    // A test also fails when its driver timed out, even if its own checks passed.
    void TearDown() override { EXPECT_FALSE(driver.TimedOut()); }
};

} // namespace

TEST_F(ProgressDialogTest, StepsMoveTheBarAndTheJobEndsWithOkOnce)
{
    ScriptJob job({5, 0, 7, StepFinished});
    ProgressDialog dlg(&owner, 0, "Ausrichten", &job);
    // The bar belongs to the dialog and the dialog needs the job, so the job gets its bar only
    // here, before the first step.
    job.bar = dlg.Bar();
    dlg.SetRange(0, 10);
    EXPECT_EQ(dlg.Execute(), IDOK);
    EXPECT_EQ(job.entries, 4);
    // Each value is the bar before a step: 0 at the start, 5 after the first result, still 5
    // because the result 0 does not move it, then 7.
    EXPECT_EQ(job.barSeen, (std::vector<int>{0, 5, 5, 7}));
    EXPECT_EQ(owner.closedNotices, std::vector<uintptr_t>{1});
    EXPECT_EQ(dlg.ResultCode(), IDOK);
    EXPECT_FALSE(job.reentered);
    EXPECT_TRUE(prompts.Boxes().empty());
}

TEST_F(ProgressDialogTest, FailedAndThrowingStepsEndWithCancel)
{
    struct Case { int result; const char* text; };
    const Case cases[] = {
        {StepFailed, nullptr},
        {-7, nullptr},
        {99, "Datei kaputt"},
        {98, "Nicht genügend Speicher verfügbar!"},
        {97, "Sterne nicht gefunden"},
    };
    for (const Case& c : cases) {
        // The prompts belong to the fixture and keep boxes from earlier cases, which would spoil
        // the count.
        prompts.Clear();
        // The 4 must not be reached: two entries show that the job stopped at the second result.
        // Negative results end the dialog silently, exceptions end it with one error box.
        ScriptJob job({3, c.result, 4});
        ProgressDialog dlg(nullptr, 0, "Job", &job);
        EXPECT_EQ(dlg.Execute(), IDCANCEL) << c.result;
        EXPECT_EQ(job.entries, 2);
        if (!c.text) {
            EXPECT_TRUE(prompts.Boxes().empty());
            continue;
        }
        ASSERT_EQ(prompts.Boxes().size(), 1u) << c.result;
        EXPECT_EQ(prompts.Boxes()[0].caption, "Fehler bei der Berechnung:");
        EXPECT_EQ(prompts.Boxes()[0].text, PadMessageText(c.text));
        // The mask leaves only the icon bits, so the kind of buttons does not matter here.
        EXPECT_EQ(prompts.Boxes()[0].style & MB_ICONMASK, MB_ICONERROR);
    }
}

TEST_F(ProgressDialogTest, PauseClickedInAStepStopsBeforeTheNextStep)
{
    ScriptJob job({1, 2, 3, StepFinished});
    ProgressDialog dlg(nullptr, 0, "Job", &job);
    job.onStep = [&](int n) {
        // The command is queued, not run at once: the step returns normally and the dialog handles
        // the pause before it steps again.
        if (n == 1)
            PostCommand(&dlg, IDOK);  // the user pressed "&Pause"
    };
    std::string pauseText;
    bool cancelEnabled = false, endEnabled = false;
    int entriesWhenPaused = -1;
    driver.Then([&](QWidget*) {
        // RunState() alone would not do, as it may also be 0 before the job has started; the entry
        // count shows that a step has run.
        EXPECT_TRUE(QTest::qWaitFor([&] { return job.entries >= 1 && dlg.RunState() == 0; }, 30000));
        QTest::qWait(20);  // no further tick may come
        // The values are stored here, inside the modal loop, and compared after Execute() has
        // returned.
        entriesWhenPaused = job.entries;
        pauseText = CtrlText(dlg.Item(IDOK));
        cancelEnabled = dlg.Item(IDCANCEL)->isEnabled();
        endEnabled = dlg.Item(IDC_PROGRESS_END)->isEnabled();
        ModalDriver::ClickCtrl(&dlg, IDCANCEL);
    });
    EXPECT_EQ(dlg.Execute(), IDCANCEL);
    EXPECT_EQ(entriesWhenPaused, 1);
    EXPECT_EQ(pauseText, "&Fortsetzen");
    EXPECT_TRUE(cancelEnabled);
    EXPECT_TRUE(endEnabled);
}

TEST_F(ProgressDialogTest, ResumeAfterPauseAndEndWithBeenden)
{
    // The first StepPaused stops the job after entry 1. Resuming takes the result 1 and then the
    // second StepPaused, which makes 3 entries. The last two results stay unused because the End
    // button closes the paused dialog with IDOK.
    ScriptJob job({StepPaused, 1, StepPaused, 2, StepFinished});
    ProgressDialog dlg(nullptr, 0, "Job", &job);
    driver.Then([&](QWidget*) {
        EXPECT_TRUE(QTest::qWaitFor([&] { return job.entries == 1; }, 30000));
        EXPECT_EQ(CtrlText(dlg.Item(IDOK)), "&Fortsetzen");
        ModalDriver::ClickCtrl(&dlg, IDOK);  // resume
        EXPECT_TRUE(QTest::qWaitFor([&] { return job.entries == 3 && dlg.RunState() == 0; }, 30000));
        ModalDriver::ClickCtrl(&dlg, IDC_PROGRESS_END);  // end as done while paused
    });
    EXPECT_EQ(dlg.Execute(), IDOK);
    EXPECT_EQ(job.entries, 3);
}

TEST_F(ProgressDialogTest, AStepShowingABoxIsNeverReentered)
{
    // A scripted box now keeps an event loop running for 25 ms, so the dialog's next tick can
    // arrive while steps 2 and 3 are still on the stack.
    prompts.SetNestedLoopMs(25);
    ScriptJob job({1, 2, 3, 4, StepFinished});
    job.onStep = [&](int n) {
        if (n == 2 || n == 3)
            AppPrompts().MessageBox(nullptr, "Weiter?", "Frage", MB_YESNO);
    };
    ProgressDialog dlg(nullptr, 0, "Job", &job);
    EXPECT_EQ(dlg.Execute(), IDOK);
    EXPECT_EQ(job.entries, 5);
    EXPECT_FALSE(job.reentered);
    EXPECT_EQ(prompts.Boxes().size(), 2u);
}

TEST_F(ProgressDialogTest, RangeUsesA16BitDivisorAndTheTextFollowsThePosition)
{
    ProgressDialog dlg(nullptr, 0, "Job", nullptr);
    dlg.SetRange(0, 200000);
    // The bar's range has to fit into 16 bits: 200000 / 3 is 66666 and still too large, 200000 / 4
    // is 50000. Positions are divided likewise, so 100000 sets the bar to 25000. A range of 65535
    // just fits undivided.
    EXPECT_EQ(dlg.Divisor(), 4);
    EXPECT_EQ(dlg.Bar()->minimum(), 0);
    EXPECT_EQ(dlg.Bar()->maximum(), 50000);
    // The text is formatted twice. This call fills in 12 and turns %%d into %d, which each SetPos
    // then fills with the undivided position.
    dlg.SetTextFormat("%%d von %d Bildern ausgerichtet", 12);
    dlg.SetPos(100000);
    EXPECT_EQ(dlg.Bar()->value(), 25000);
    dlg.SetPos(3);
    EXPECT_EQ(CtrlText(dlg.Item(IDC_PROGRESS_TEXT)), "3 von 12 Bildern ausgerichtet");
    dlg.SetRange(0, 65535);
    EXPECT_EQ(dlg.Divisor(), 1);
    dlg.SetRange(7, 7);  // an empty range still has a bar of one unit
    EXPECT_EQ(dlg.Bar()->maximum(), 8);
    // A reversed range is treated like an empty one. The maximum cannot go one above INT32_MAX, so
    // the minimum has to give way to keep the bar one unit long.
    dlg.SetRange(INT32_MAX, 0);  // reversed at the top of the int range
    EXPECT_EQ(dlg.Bar()->maximum() - dlg.Bar()->minimum(), 1);
    EXPECT_EQ(dlg.Bar()->maximum(), INT32_MAX);
    dlg.Destroy(IDCANCEL);
}

TEST_F(ProgressDialogTest, HideButtonAndGermanLabels)
{
    ProgressDialog dlg(nullptr, 0, "Job", nullptr);
    EXPECT_EQ(CtrlText(dlg.Item(IDC_PROGRESS_END)), "&Beenden");
    EXPECT_EQ(CtrlText(dlg.Item(IDOK)), "&Pause");
    EXPECT_EQ(CtrlText(dlg.Item(IDCANCEL)), "&Abbrechen");
    dlg.HideButton(0);
    // There is no button with this index; the call must change nothing.
    dlg.HideButton(5);
    // The dialog has not been shown, so isVisible() would be false for all its buttons. isHidden()
    // tells an explicitly hidden one apart.
    EXPECT_TRUE(dlg.Item(IDC_PROGRESS_END)->isHidden());
    EXPECT_FALSE(dlg.Item(IDCANCEL)->isHidden());
}

TEST_F(ProgressDialogTest, APauseClickQueuedBehindTheLastStepDoesNotRestartTheJob)
{
    // The click on "&Pause" waits in the queue ahead of the end the last step
    // posts: the job must neither step again nor be paused instead of ended.
    struct Case { int last; int closeCode; };
    const Case cases[] = {{StepFinished, IDOK}, {StepFailed, IDCANCEL}};
    for (const Case& c : cases) {
        // The results behind the last step are there to be taken if the queued click should
        // restart the job; the entry count would then exceed 2.
        ScriptJob job({1, c.last, 3, 4, 5});
        ProgressDialog dlg(&owner, 0, "Job", &job);
        job.onStep = [&](int n) {
            if (n == 2)
                PostCommand(&dlg, IDOK);
        };
        // The owner is shared by both cases, so the notices of the previous one are dropped.
        owner.closedNotices.clear();
        EXPECT_EQ(dlg.Execute(), c.closeCode) << c.last;
        QTest::qWait(10);
        EXPECT_EQ(job.entries, 2) << c.last;
        EXPECT_EQ(owner.closedNotices, std::vector<uintptr_t>{1}) << c.last;
    }
}

TEST_F(ProgressDialogTest, ClosingTheWindowDuringARunningJobStopsItsSteps)
{
    // The owner closes the dialog while the job runs: from inside a step, or
    // between two steps. No step may follow and no window may come back.
    for (bool insideStep : {true, false}) {
        // With 1000 steps the job does not come to its own end before the dialog is closed, so
        // IDCANCEL can only stem from Destroy().
        ScriptJob job(std::vector<int>(1000, 1));
        ProgressDialog dlg(&owner, 0, "Job", &job);
        job.onStep = [&](int n) {
            // Destroy() closes the window while Step() is still on the stack. The dialog object
            // itself lives on to the end of the loop body, so the state checks below are valid.
            if (insideStep && n == 3)
                dlg.Destroy(IDCANCEL);
        };
        if (!insideStep)
            driver.Then([&](QWidget*) {
                EXPECT_TRUE(QTest::qWaitFor([&] { return job.entries >= 3; }, 30000));
                dlg.Destroy(IDCANCEL);
            });
        owner.closedNotices.clear();
        EXPECT_EQ(dlg.Execute(), IDCANCEL) << insideStep;
        int entries = job.entries;
        // Gives a tick that is still pending the time to arrive and raise the entry count.
        QTest::qWait(20);
        EXPECT_EQ(job.entries, entries) << insideStep;
        EXPECT_TRUE(dlg.IsAborted()) << insideStep;
        EXPECT_FALSE(dlg.isVisible()) << insideStep;
        EXPECT_EQ(owner.closedNotices, std::vector<uintptr_t>{1}) << insideStep;
    }
}

TEST_F(ProgressDialogTest, TheJobsFinishCodeDecidesHowTheDialogCloses)
{
    // A job maps its last step result: e.g. "finished, but nothing was
    // produced" fails, an abort it expected counts as done.
    class MappingJob : public ScriptJob {
    public:
        MappingJob(std::vector<int> r, int mapped) : ScriptJob(std::move(r)), mapped_(mapped) {}
        // The dialog hands over the last step result and closes by the returned code instead:
        // StepFinished gives IDOK, StepFailed gives IDCANCEL.
        int FinishCode(int last) override
        {
            lastSeen = last;
            return mapped_;
        }
        int lastSeen = 0;

    private:
        int mapped_;
    };
    struct Case { int last; int mapped; int closeCode; };
    const Case cases[] = {{StepFinished, StepFailed, IDCANCEL}, {StepFailed, StepFinished, IDOK},
                          {-9, StepFinished, IDOK}, {StepFinished, StepFinished, IDOK}};
    for (const Case& c : cases) {
        MappingJob job({2, c.last}, c.mapped);
        ProgressDialog dlg(nullptr, 0, "Job", &job);
        EXPECT_EQ(dlg.Execute(), c.closeCode) << c.last << " -> " << c.mapped;
        // The job gets the raw result, so -9 arrives as -9 and not as StepFailed.
        EXPECT_EQ(job.lastSeen, c.last);
    }
}

}  // namespace ORV_UNITY_ID
