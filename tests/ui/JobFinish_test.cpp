// Every kind of stepped job runs its Finish however its run ends: when a
// step throws in the plain loop, and when its dialog is cancelled.
#include "ui/ProgressDialog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "base/ProgressInfo.h"
#include "base/SteppedJob.h"
#include "calib/FrameAccumulator.h"
#include "image/ImageFileType.h"
#include "image/ImageViewParams.h"
#include "imagedoc/AlignJob.h"
#include "imagedoc/ConvertJob.h"
#include "imagedoc/MasterSumJob.h"
#include "imagedoc/StackJob.h"
#include "imagedoc/TotSizeJob.h"
#include "platform/WinDefs.h"
#include "support/StackJobFixtures.h"
#include "support/TestEnv.h"

namespace ORV_UNITY_ID {

namespace {

enum class Kind { Align, Stack, Convert, MasterSum, TotSize };

// A reporter that throws at the first position a step reports.
class ThrowingProgress : public ProgressInfo {
public:
    int EnsureWindow() override { return 1; }
    bool IsAborted() override { return false; }
    void SetRange(int, int) override {}
    void SetPos(int) override { throw std::runtime_error("Schritt fehlgeschlagen"); }
    bool SetPosRel(int) override { return true; }
};

// The hosts throw from inside a step: at the frame to align, or at the
// file error of the unreadable frame.
class Receiver : public AlignReceiver {
public:
    int AlignFrame(AlignJob&) override { throw std::runtime_error("Schritt fehlgeschlagen"); }
    void TakeMasterStars(const ImageListEntry&, const std::string&) override {}
    void ShowAlignResult(const std::string& text) override
    {
        ++results;
        result = text;
    }
    int results = 0;
    std::string result;
};

class ThrowingEnds : public PlainPassEnds {
public:
    void FileError(const std::string&, const std::string&) override
    {
        throw std::runtime_error("Schritt fehlgeschlagen");
    }
};

class SumHost : public MasterSumHost {
public:
    void FileError(const std::string&, const std::string&) override
    {
        throw std::runtime_error("Schritt fehlgeschlagen");
    }
    int32_t AskVideoFrames(bool) override { return 0; }
};

// One job of a kind over four texture frames, the first one unreadable, with
// what it needs.
struct Rig {
    explicit Rig(Kind kind) : list(TextureList("job_finish", 4, 1))
    {
        switch (kind) {
        case Kind::Align: {
            auto job = std::make_unique<AlignJob>(view, list);
            job->window = &receiver;
            job->settings.flags = 0;
            this->job = std::move(job);
            break;
        }
        case Kind::Stack: {
            auto job = std::make_unique<StackJob>(list, view);
            job->passEnds = &ends;
            PrepareStack(*job);
            this->job = std::move(job);
            break;
        }
        case Kind::Convert: {
            auto job = std::make_unique<ConvertJob>(list, view);
            job->fileErrors = &ends;
            // A fresh folder: the job never writes over a file.
            const std::string dir = TestTempPath("job_finish_out");
            std::filesystem::remove_all(dir);
            std::filesystem::create_directories(dir);
            job->target = dir + "/out.fits";
            job->targetKind = ImageFileType::Fits;
            this->job = std::move(job);
            break;
        }
        case Kind::MasterSum:
            job = std::make_unique<MasterSumJob>(list, acc, -1, view, &host);
            break;
        case Kind::TotSize:
            job = std::make_unique<TotSizeJob>(list, geometry);
            break;
        }
    }

    ImageList list;
    ImageViewParams view;
    ThrowingEnds ends;
    Receiver receiver;
    SumHost host;
    FrameAccumulator acc;
    StackGeometry geometry;
    std::unique_ptr<SteppedJob> job;
};

class JobFinish : public ::testing::TestWithParam<Kind> {};

} // namespace

TEST_P(JobFinish, AStepThatThrowsFinishesTheJobInTheLoop)
{
    Rig rig(GetParam());
    // The total-size job asks nobody: its reporter throws.
    ThrowingProgress progress;
    EXPECT_THROW((void)RunJobLoop(*rig.job, GetParam() == Kind::TotSize ? &progress : nullptr),
                 std::runtime_error);
    EXPECT_TRUE(rig.job->Ended());
    EXPECT_FALSE(rig.job->Prepared());
    if (GetParam() == Kind::Align) {
        // The alignment's Finish hands its log to the window.
        EXPECT_EQ(rig.receiver.results, 1);
        EXPECT_NE(rig.receiver.result.find("MASTER"), std::string::npos);
    }
}

TEST_P(JobFinish, ACancelledDialogFinishesTheJobOnce)
{
    Rig rig(GetParam());
    {
        ProgressDialog dlg(nullptr, 0, "Test:", rig.job.get());
        rig.job->Prepare();
        EXPECT_FALSE(rig.job->Ended());
        dlg.Destroy(IDCANCEL);
        EXPECT_TRUE(rig.job->Ended());
        dlg.Destroy(IDCANCEL);
        rig.job->Attach(nullptr, nullptr);
    }
    if (GetParam() == Kind::Align) {
        EXPECT_EQ(rig.receiver.results, 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, JobFinish,
                         ::testing::Values(Kind::Align, Kind::Stack, Kind::Convert, Kind::MasterSum, Kind::TotSize));

}  // namespace ORV_UNITY_ID
