// The stack job driven by the job dialog offscreen, against the same job
// run in a plain loop: bit for bit the same sums, a pause at an unreadable
// frame that the dialog's continue button ends, and cancel.
#include "ui/ProgressDialog.h"

#include <gtest/gtest.h>

#include <QTest>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "data/UnknownFile.h"
#include "image/FitsWriter.h"
#include "image/ImageFileIter.h"
#include "image/ImageViewParams.h"
#include "imagedoc/StackJob.h"
#include "platform/Controls.h"
#include "platform/Prompts.h"
#include "platform/WinDefs.h"
#include "support/ModalDriver.h"
#include "support/ScriptedPrompts.h"
#include "support/TestEnv.h"

namespace {

constexpr int kW = 40, kH = 32;

// Frames of a seeded texture with quarter-pixel shifts; frame `missing`
// names a file that does not exist.
ImageList TextureList(int frames, int missing)
{
    ImageList list;
    for (int f = 0; f < frames; ++f) {
        std::string path = TestTempPath("dialog_stack_" + std::to_string(f) + ".fits");
        if (f == missing) {
            std::remove(path.c_str());
        } else {
            uint32_t seed = 17u + static_cast<uint32_t>(f);
            const char* error = WriteFitsPlanes(path.c_str(), kW, kH, 1, false, false, [&](int, void* samples) {
                auto* s = static_cast<uint16_t*>(samples);
                for (int k = 0; k < kW * kH; ++k) {
                    seed = seed * 1664525u + 1013904223u;
                    s[k] = static_cast<uint16_t>(1000 + (seed >> 20));
                }
            }, nullptr);
            EXPECT_EQ(error, nullptr);
        }
        list.SetEntry(f, path);
        ImageListEntry e = GetDefaultEntry();
        e.Number = f;
        e.Select = ImageListEntry::kMarked;
        e.X = static_cast<float>(64 * (f % 5) - 128);
        e.Y = static_cast<float>(-32 * (f % 3));
        list.PutEntry(f, e);
    }
    list.Master_Index = 0;
    list.StackOptions = kStackOptionsDefault;
    return list;
}

// A job over the list, prepared as the result window starts it.
void Prepare(StackJob& job)
{
    job.BuildFrameList();
    job.SetReference(job.list->GetEntry(job.list->Master_Index), false);
    job.accumulator.SetSizeUnit(kW, kH);
    ImageFileIter it;
    ASSERT_TRUE(it.Open(job.list->Name(0).c_str(), 0, true, FileKindUnknown));
    Arry master;
    ASSERT_TRUE(it.ReadInto(master));
    job.PrepareMaster(master);
}

std::vector<uint32_t> Sums(const StackAccumulator& acc)
{
    std::vector<uint32_t> out;
    for (uint32_t y = 0; y < acc.Height(); ++y)
        for (uint32_t x = 0; x < acc.Width(); ++x)
            out.insert(out.end(), acc.Cell(x, y), acc.Cell(x, y) + 4);
    return out;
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
    ImageList list = TextureList(8, 5);
    ImageViewParams view;

    StackJob loopJob(list, view);
    PlainPassEnds loopEnds;
    loopJob.passEnds = &loopEnds;
    Prepare(loopJob);
    loopJob.Start();
    ASSERT_EQ(RunJobLoop(loopJob), StepPaused);
    ASSERT_EQ(RunJobLoop(loopJob), StepFinished);

    StackJob job(list, view);
    PlainPassEnds ends;
    job.passEnds = &ends;
    Prepare(job);
    ProgressDialog dlg(nullptr, 0, job.PassCaption().c_str(), &job);
    job.Start();
    driver.Then([&](QWidget*) {
        EXPECT_TRUE(QTest::qWaitFor([&] { return !ends.lastFileError.empty() && dlg.RunState() == 0; }, 5000));
        EXPECT_EQ(CtrlText(dlg.Item(IDOK)), "&Fortsetzen");
        ModalDriver::ClickCtrl(&dlg, IDOK);
    });
    EXPECT_EQ(dlg.Execute(), IDOK);
    EXPECT_EQ(job.accumulator.frameCount, 7u);
    EXPECT_EQ(Sums(job.accumulator), Sums(loopJob.accumulator));
}

TEST_F(StackJobDialogTest, CancelInThePauseEndsTheStack)
{
    ImageList list = TextureList(4, 2);
    ImageViewParams view;
    StackJob job(list, view);
    PlainPassEnds ends;
    job.passEnds = &ends;
    Prepare(job);
    ProgressDialog dlg(nullptr, 0, job.PassCaption().c_str(), &job);
    job.Start();
    driver.Then([&](QWidget*) {
        EXPECT_TRUE(QTest::qWaitFor([&] { return !ends.lastFileError.empty() && dlg.RunState() == 0; }, 5000));
        ModalDriver::ClickCtrl(&dlg, IDCANCEL);
    });
    EXPECT_EQ(dlg.Execute(), IDCANCEL);
    // The frames before the unreadable one are in, none after it.
    EXPECT_EQ(job.accumulator.frameCount, 2u);
}
