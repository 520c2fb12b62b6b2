// The stack job driven by the job dialog offscreen, against the same job
// run in a plain loop: bit for bit the same sums, a pause at an unreadable
// frame that the dialog's continue button ends, and cancel.
#include "ui/ProgressDialog.h"

#include <gtest/gtest.h>

#include <QTest>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "image/ImageViewParams.h"
#include "platform/Controls.h"
#include "platform/Prompts.h"
#include "platform/WinDefs.h"
#include "support/ModalDriver.h"
#include "support/ScriptedPrompts.h"
#include "support/StackJobFixtures.h"

namespace ORV_UNITY_ID {

namespace {

// A job over the list, prepared as the result window starts it.
void Prepare(StackJob& job)
{
    PrepareStack(job);
    const Arry master = TextureMaster(*job.list);
    ASSERT_FALSE(master.IsEmpty());
    job.PrepareMaster(master);
}

class StackJobDialogTest : public testing::Test {
protected:
    ScriptedPrompts prompts;
    PromptsScope scope{prompts};
    ModalDriver driver;
    void TearDown() override { EXPECT_FALSE(driver.TimedOut()); }
};

} // namespace

TEST_F(StackJobDialogTest, DialogRunEqualsTheLoopAndContinuePassesAnUnreadableFrame)
{
    ImageList list = TextureList("dialog_stack", 8, 5);
    ImageViewParams view;

    const Arry master = TextureMaster(list);
    ASSERT_FALSE(master.IsEmpty());
    const std::vector<uint32_t> loopSums = PlainLoopSums(list, view, master);
    ASSERT_FALSE(loopSums.empty());

    StackJob job(list, view);
    PlainPassEnds ends;
    job.passEnds = &ends;
    Prepare(job);
    ProgressDialog dlg(nullptr, 0, job.PassCaption().c_str(), &job);
    job.Prepare();
    driver.Then([&](QWidget*) {
        EXPECT_TRUE(QTest::qWaitFor([&] { return !ends.lastFileError.empty() && dlg.RunState() == 0; }, 30000));
        EXPECT_EQ(CtrlText(dlg.Item(IDOK)), "&Fortsetzen");
        ModalDriver::ClickCtrl(&dlg, IDOK);
    });
    EXPECT_EQ(dlg.Execute(), IDOK);
    EXPECT_EQ(job.accumulator.frameCount, 7u);
    EXPECT_EQ(AccumulatorSums(job.accumulator), loopSums);
}

TEST_F(StackJobDialogTest, CancelInThePauseEndsTheStack)
{
    ImageList list = TextureList("dialog_stack", 4, 2);
    ImageViewParams view;
    StackJob job(list, view);
    PlainPassEnds ends;
    job.passEnds = &ends;
    Prepare(job);
    ProgressDialog dlg(nullptr, 0, job.PassCaption().c_str(), &job);
    job.Prepare();
    driver.Then([&](QWidget*) {
        EXPECT_TRUE(QTest::qWaitFor([&] { return !ends.lastFileError.empty() && dlg.RunState() == 0; }, 30000));
        ModalDriver::ClickCtrl(&dlg, IDCANCEL);
    });
    EXPECT_EQ(dlg.Execute(), IDCANCEL);
    // The frames before the unreadable one are in, none after it.
    EXPECT_EQ(job.accumulator.frameCount, 2u);
}

}  // namespace ORV_UNITY_ID
