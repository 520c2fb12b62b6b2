// The steps after the summing show their progress windows under their
// captions (pixel interpolation of flats and darks, the polynomial fit),
// and a fit stopped from its window ends the build without a message.
#include "calib/MasterBuild.h"

#include "MasterImages.h"
#include "base/Arry.h"
#include "base/ProgressInfo.h"
#include "calib/FrameAccumulator.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace ORV_UNITY_ID {

namespace {

// IsAborted() and SetPosRel() give the same fixed answer, so a step that polls either one is
// stopped at its first poll or not at all.
class StubWindow : public ProgressInfo {
public:
    explicit StubWindow(bool stop) : stop_(stop) {}
    int EnsureWindow() override { return 1; }
    bool IsAborted() override { return stop_; }
    void SetRange(int, int) override {}
    void SetPos(int) override {}
    bool SetPosRel(int) override { return stop_; }

private:
    bool stop_;
};

// Captions are kept here and not in the windows, because each window belongs to the caller and may
// be gone when the test looks. Their order is the order of opening, so comparing the list also
// checks the sequence of the steps.
class RecordingProgress : public BuildProgress {
public:
    explicit RecordingProgress(bool stop = false) : stop_(stop) {}
    std::unique_ptr<ProgressInfo> Open(const char* caption) override
    {
        captions.push_back(caption);
        return std::make_unique<StubWindow>(stop_);
    }
    std::vector<std::string> captions;

private:
    bool stop_;
};

// Three flats of 30000 with one dead pixel (100) at (5, 4).
void SumFlats(FrameAccumulator& acc)
{
    for (int f = 0; f < 3; ++f) {
        Arry a = GreyImage(40, 30, 30000);
        PutPixel(a, 5, 4, dRGB16Pixel(100, 100, 100));
        ASSERT_EQ(acc.AddArray(a), nullptr);
    }
}

TEST(MasterBuildProgress, FlatStepsShowTheirWindows)
{
    FrameAccumulator acc;
    MasterBuild build(acc, -1);
    SumFlats(acc);
    FlatBuildOptions o;
    o.order = 2;
    o.tileWidth = 16;
    RecordingProgress progress;
    build.FinishFlat(o, &progress);
    // pixelCut keeps its default here, so the dead pixel is filled first and the polynomial is
    // fitted afterwards.
    EXPECT_EQ(progress.captions, (std::vector<std::string>{"Flat Pixel-Interpolation:", "Polynom anpassen"}));
    EXPECT_EQ(build.params.find(" - FEHLERHAFT"), std::string::npos) << build.params;
}

TEST(MasterBuildProgress, StoppedFitEndsWithoutAMessage)
{
    FrameAccumulator acc;
    MasterBuild build(acc, -1);
    SumFlats(acc);
    FlatBuildOptions o;
    // Without the cut no interpolation window opens, so the stop meets the fit itself.
    o.pixelCut = false;
    o.order = 2;
    o.tileWidth = 16;
    RecordingProgress progress(true);
    build.FinishFlat(o, &progress);
    EXPECT_EQ(progress.captions, (std::vector<std::string>{"Polynom anpassen"}));
    // The stop leaves its trace in the parameter text only.
    EXPECT_NE(build.params.find(" - FEHLERHAFT"), std::string::npos) << build.params;
    EXPECT_TRUE(build.messages.empty());
}

TEST(MasterBuildProgress, DarkGapsShowTheirWindow)
{
    FrameAccumulator acc;
    MasterBuild build(acc, -1);
    DarkBuildOptions o;
    o.cutBright = true;
    // Limits count in steps of 256, so 100 means 25600: the level of 1000 passes and the pixel of
    // 60000 does not.
    o.limit[0] = o.limit[1] = o.limit[2] = 100.0;
    // The limits act while frames are added, so this has to come before the first AddArray().
    build.PrepareDark(o);
    for (int f = 0; f < 3; ++f) {
        Arry a = GreyImage(12, 10, 1000);
        PutPixel(a, 6, 5, dRGB16Pixel(60000, 60000, 60000));
        ASSERT_EQ(acc.AddArray(a), nullptr);
    }
    RecordingProgress progress;
    build.FinishDark(o, &progress);
    EXPECT_EQ(progress.captions, (std::vector<std::string>{"Dark Pixel-Interpolation:"}));
    // The bright pixel is rejected in all three frames, which leaves it without a value and makes
    // it the one gap to fill.
    EXPECT_NE(build.params.find(", 1 Pixel interpoliert"), std::string::npos) << build.params;
}

} // namespace

}  // namespace ORV_UNITY_ID
