// The stack dialog offscreen: the same sums as the plain loop bit for bit,
// the pause at an unreadable frame that "&Fortsetzen" ends, cancel, the pass
// captions, "&Überspringen" in a deviation-clipping pass, and what the
// windows are told when the dialog closes.
#include "imagewin/StackProgressDialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "JobFixtures.h"
#include "platform/Controls.h"
#include "platform/Prompts.h"
#include "platform/WinDefs.h"
#include "support/ModalDriver.h"
#include "support/ScriptedPrompts.h"

namespace ORV_UNITY_ID {

namespace {

// Deviation clipping: one more pass after the first, then the end.
class TwoPassDeviation : public PlainPassEnds {
public:
    int PassDone(StackJob& job) override
    {
        if (job.combine.passIndex == 0) {
            job.combine.Finish();
            job.combine.NextPass();
            return PassAgain;
        }
        return PassFinish;
    }
};

class StackProgressDialogTest : public testing::Test {
protected:
    ScriptedPrompts prompts;
    PromptsScope scope{prompts};
    ModalDriver driver;
    MessageRecordingWindow result;
    void TearDown() override { EXPECT_FALSE(driver.TimedOut()); }
};

} // namespace

TEST_F(StackProgressDialogTest, RunEqualsTheLoopBitForBitAndContinuePassesAnUnreadableFrame)
{
    ImageList list = TextureList("spd_same", 9, 4);
    const Arry master = TextureMaster(list);
    ImageViewParams view;

    const std::vector<uint32_t> loopSums = PlainLoopSums(list, view, master);
    ASSERT_FALSE(loopSums.empty());

    StackJob job(list, view);
    PlainPassEnds ends;
    job.passEnds = &ends;
    PrepareStack(job);
    job.PrepareMaster(master);
    StackProgressDialog dlg(&result, &job, false);
    EXPECT_EQ(dlg.windowTitle().toStdString(), "Bildaddition wird ausgeführt:");
    EXPECT_EQ(dlg.FormatText(), "%d von 9 Bildern verarbeitet");
    driver.Then([&](QWidget*) {
        EXPECT_TRUE(QTest::qWaitFor([&] { return !ends.lastFileError.empty() && dlg.RunState() == 0; }, 30000));
        EXPECT_EQ(CtrlText(dlg.Item(IDOK)), "&Fortsetzen");
        EXPECT_TRUE(dlg.Item(IDC_PROGRESS_END)->isEnabled());
        ModalDriver::ClickCtrl(&dlg, IDOK);
    });
    EXPECT_EQ(dlg.Execute(), IDOK);
    EXPECT_EQ(job.accumulator.frameCount, 8u);
    EXPECT_EQ(AccumulatorSums(job.accumulator), loopSums);
    // The close code reaches the result window after the dialog has gone.
    EXPECT_TRUE(result.Codes(UM_STACKPASSDONE).empty());
    QApplication::processEvents();
    EXPECT_EQ(result.Codes(UM_STACKPASSDONE), std::vector<intptr_t>{IDOK});
}

TEST_F(StackProgressDialogTest, CancelInThePauseEndsTheStackAndTellsTheResultWindow)
{
    ImageList list = TextureList("spd_cancel", 5, 2);
    ImageViewParams view;
    StackJob job(list, view);
    PlainPassEnds ends;
    job.passEnds = &ends;
    PrepareStack(job);
    job.PrepareMaster(TextureMaster(list));
    StackProgressDialog dlg(&result, &job, false);
    driver.Then([&](QWidget*) {
        EXPECT_TRUE(QTest::qWaitFor([&] { return !ends.lastFileError.empty() && dlg.RunState() == 0; }, 30000));
        ModalDriver::ClickCtrl(&dlg, IDCANCEL);
    });
    EXPECT_EQ(dlg.Execute(), IDCANCEL);
    // The master and frame 1 are in, nothing after the unreadable frame.
    EXPECT_EQ(job.accumulator.frameCount, 2u);
    QApplication::processEvents();
    EXPECT_EQ(result.Codes(UM_STACKPASSDONE), std::vector<intptr_t>{IDCANCEL});
}

TEST_F(StackProgressDialogTest, ASigmaStackShowsItsSecondPassInTheCaption)
{
    ImageList list = TextureList("spd_sigma", 6, -1);
    ImageViewParams view;
    StackJob job(list, view);
    PlainPassEnds ends;
    job.passEnds = &ends;
    PrepareStack(job);
    job.combine.Begin(2, job.accumulator);
    job.combine.SetKappa(3.0f);
    job.PrepareMaster(TextureMaster(list));
    StackProgressDialog dlg(&result, &job, false);
    EXPECT_EQ(dlg.windowTitle().toStdString(), "Bildaddition wird ausgeführt (Durchgang 1 von 2):");
    EXPECT_EQ(dlg.Execute(), IDOK);
    EXPECT_EQ(job.combine.passIndex, 1);
    EXPECT_EQ(dlg.windowTitle().toStdString(), "Bildaddition wird ausgeführt (Durchgang 2 von 2):");
    // Sigma clipping has nothing to skip: "&Beenden" keeps its text.
    EXPECT_EQ(CtrlText(dlg.Item(IDC_PROGRESS_END)), "&Beenden");
}

TEST_F(StackProgressDialogTest, SkippingTheRestOfADeviationPassAsksTheResultWindow)
{
    // The unreadable last frame pauses the second pass.
    ImageList list = TextureList("spd_skip", 6, 5);
    ImageViewParams view;
    StackJob job(list, view);
    TwoPassDeviation ends;
    job.passEnds = &ends;
    PrepareStack(job);
    job.combine.Begin(0, job.accumulator);
    job.combine.SetDeviationLimits(0.1, -1.0);
    job.PrepareMaster(TextureMaster(list));
    StackProgressDialog dlg(&result, &job, false);
    // The first pass pauses at the unreadable frame too: go on there.
    driver.Then([&](QWidget*) {
        EXPECT_TRUE(QTest::qWaitFor([&] { return !ends.lastFileError.empty() && dlg.RunState() == 0; }, 30000));
        EXPECT_EQ(job.combine.passIndex, 0);
        EXPECT_EQ(CtrlText(dlg.Item(IDC_PROGRESS_END)), "&Beenden");
        ends.lastFileError.clear();
        ModalDriver::ClickCtrl(&dlg, IDOK);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !ends.lastFileError.empty() && dlg.RunState() == 0; }, 30000));
        EXPECT_EQ(job.combine.passIndex, 1);
        EXPECT_EQ(CtrlText(dlg.Item(IDC_PROGRESS_END)), "&Überspringen");
        // The result window answers 0: the stack finishes.
        ModalDriver::ClickCtrl(&dlg, IDC_PROGRESS_END);
    });
    EXPECT_EQ(dlg.Execute(), IDOK);
    EXPECT_EQ(result.Codes(UM_STACKPASSDONE), std::vector<intptr_t>{-6});
}

TEST_F(StackProgressDialogTest, TheAlignmentLogGoesToTheSourceWindowOnlyWhenItTakesResults)
{
    for (const bool takes : {true, false}) {
        ImageList list = TextureList("spd_log", 3, -1);
        ImageViewParams view;
        StackJob job(list, view);
        PlainPassEnds ends;
        job.passEnds = &ends;
        PrepareStack(job);
        job.PrepareMaster(TextureMaster(list));
        job.alignLog = "2: frame.fits: aligned\r\n";
        MessageRecordingWindow source;
        source.answers = {takes ? 1 : 0};
        StackProgressDialog dlg(&result, &job, false);
        dlg.SetSourceWindow(&source);
        EXPECT_EQ(dlg.Execute(), IDOK);
        QApplication::processEvents();
        const std::vector<intptr_t> codes = source.Codes(UM_ALIGNRESULT);
        if (!takes) {
            EXPECT_EQ(codes, std::vector<intptr_t>{0});
            continue;
        }
        // The question, the master's star values, then the posted log.
        ASSERT_EQ(codes, (std::vector<intptr_t>{0, 1, 0}));
        EXPECT_EQ(source.got[1].text, list.Name(0));
        EXPECT_EQ(source.got[2].text, "2: frame.fits: aligned\r\n");
        EXPECT_TRUE(job.alignLog.empty());
    }
}

}  // namespace ORV_UNITY_ID
