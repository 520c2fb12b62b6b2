// A stack of grey 16-bit frames holds each frame one sample a pixel while it
// is added (a quarter of the memory of packed pixels), the master included;
// where the frames are calibrated, weighted or in colour the readers keep
// packed pixels as before.
#include "imagedoc/StackJob.h"

#include <gtest/gtest.h>
#include <omp.h>

#include <string>
#include <vector>

#include "DocTestSupport.h"
#include "base/SteppedJob.h"
#include "calib/MasterSet.h"
#include "data/UnknownFile.h"
#include "image/FitsWriter.h"
#include "image/ImageFileIter.h"
#include "imagedoc/ImageDocument.h"
#include "stack/StackOptions.h"
#include "support/ListEntries.h"
#include "support/TestEnv.h"

namespace ORV_UNITY_ID {

namespace {

constexpr int kW = 40, kH = 30, kFrames = 4;

// The last three cases each change one condition of the first, so a wrong greyHeld points to
// calibration, weighting or colour alone.
struct ReaderCase {
    const char* name;
    int planes;
    bool calibrate;
    bool weighted;
    bool greyHeld; // the frames being added are grey samples
};

class StackGreyFrames : public ::testing::TestWithParam<ReaderCase> {};

TEST_P(StackGreyFrames, ReadersHoldGreyFramesAsSamplesOnlyWhereTheSumsReadThem)
{
    const ReaderCase& c = GetParam();
    ImageList list;
    std::vector<std::string> paths;
    for (int f = 0; f < kFrames; ++f) {
        const std::string path = TestTempPath(std::string("grey_frames_") + c.name + std::to_string(f) + ".fits");
        const char* error = WriteFitsPlanes(path.c_str(), kW, kH, c.planes, false, false, [&](int p, void* samples) {
            auto* s = static_cast<uint16_t*>(samples);
            // The largest sample, at k = 1199, p = 2 and f = 3, is 1000 + 44363 + 1000 + 270 =
            // 46633, so the ramp stays within 16 bits and does not wrap.
            for (int k = 0; k < kW * kH; ++k)
                s[k] = uint16_t(1000 + 37 * k + 500 * p + 90 * f);
        }, nullptr);
        ASSERT_EQ(error, nullptr);
        paths.push_back(path);
        list.SetEntry(f, path);
        ImageListEntry e = MarkedEntry(f);
        // Offsets are stored in 256ths of a pixel: frame 1 moves by 0.4 and -0.3, held as 102.4
        // and -76.8. Frame 0, the master, stays at zero.
        e.X = float(f * 0.4 * 256.0);
        e.Y = float(-f * 0.3 * 256.0);
        list.PutEntry(f, e);
    }
    list.Master_Index = 0;
    list.StackOptions = c.weighted ? uint32_t(kStackOptionsDefault | StackOptAlphaWeights)
                                   : uint32_t(StackOptSigmaClip);
    list.SigmaKappa = 200;
    Arry master;
    {
        ImageFileIter it;
        ASSERT_TRUE(it.Open(paths[0].c_str(), 0, true, FileKindUnknown)) << it.ErrorText();
        ASSERT_TRUE(it.ReadInto(master));
    }
    ScriptedImageQuestions questions;
    ImageDocument doc(questions);
    if (c.calibrate) {
        doc.View().ownParams.correctionFlags = MasterSet::kDarkOn;
        doc.View().ownParams.darkWeight = 1.0;
        doc.Masters().dark.image = GreyDocImage(kW, kH, 200);
    }

    StackJob job(list, doc.View().ownParams);
    PlainPassEnds ends;
    if (c.calibrate)
        doc.SetupCorrIter(job.calibration, 0);
    job.passEnds = &ends;
    // The accumulator gets its size before combine.Begin takes it, and the master is prepared only
    // once the reference and the frame list are set.
    job.SetReference(list.GetEntry(list.Master_Index), false);
    job.BuildFrameList();
    job.accumulator.SetSize(kW, kH, 1.0);
    // The weighted case leaves the clipping unset, in line with the options chosen above, as
    // clipping and weighted addition exclude each other.
    if (!c.weighted) {
        job.combine.Begin(2, job.accumulator);
        job.combine.SetKappa(2.0f);
    }
    job.PrepareMaster(master);
    // The master waits in the reader as the first frame of the sums.
    EXPECT_EQ(job.Frame().GreySamples() != nullptr, c.greyHeld);
    job.Prepare();
    int steps = 0, greySteps = 0;
    // Finish is called inside the loop, which has no break: Prepared() turning false or the cap of
    // 40 steps ends it.
    for (StepResult r = StepContinue; job.Prepared() && steps < 40; ++steps) {
        r = job.Step();
        // HasSource is asked first, so steps that leave the reader without a frame are not
        // counted.
        if (job.Frame().HasSource())
            greySteps += job.Frame().GreySamples() != nullptr;
        if (r == StepFinished || r == StepFailed || r == StepPaused) {
            job.Finish(r);
            EXPECT_EQ(r, StepFinished) << ends.lastFileError;
        }
    }
    EXPECT_GE(steps, kFrames);
    // The grey set needs samples in at least kFrames steps, a lower bound because the number of
    // steps is left open; the other sets allow not a single one.
    if (c.greyHeld)
        EXPECT_GE(greySteps, kFrames);
    else
        EXPECT_EQ(greySteps, 0);
    EXPECT_GT(job.accumulator.frameCount, 0u);
}

// The name becomes part of the file name and of the test name, and GoogleTest accepts only
// letters, digits and underscores in the latter.
INSTANTIATE_TEST_SUITE_P(Sets, StackGreyFrames,
                         ::testing::Values(ReaderCase{"grey", 1, false, false, true},
                                           ReaderCase{"greyDark", 1, true, false, false},
                                           ReaderCase{"greyWeighted", 1, false, true, false},
                                           ReaderCase{"rgb", 3, false, false, false}),
                         [](const ::testing::TestParamInfo<ReaderCase>& i) { return std::string(i.param.name); });

}  // namespace

}  // namespace ORV_UNITY_ID
