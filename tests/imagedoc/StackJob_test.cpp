// The stack job driven headless: shifted FITS frames of a ramp stack to the
// known mean, an unreadable frame pauses the job with a file error and
// continuing goes on, the frame list and the pass captions.
#include "imagedoc/StackJob.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <deque>
#include <random>
#include <string>
#include <vector>

#include "DocTestSupport.h"
#include "align/StarField.h"
#include "data/UnknownFile.h"
#include "image/FitsWriter.h"
#include "image/ImageFileIter.h"
#include "image/ImageViewParams.h"
#include "stack/StackOptions.h"
#include "support/TestEnv.h"
#include "support/ListEntries.h"
#include "support/PlainFrame.h"

namespace ORV_UNITY_ID {

namespace {

constexpr int kW = 64, kH = 48;
constexpr int kHotX = 30, kHotY = 20; // a hot pixel of the master, when asked

// The ramp seen through a frame shifted by (dx, dy), plus an offset: whole
// numbers for shifts in quarter pixels (x) and half pixels (y).
double Ramp(double x, double y) { return 1000.0 + 20.0 * x + 10.0 * y; }

std::string WriteRampFrame(const std::string& name, double dx, double dy, int offset, bool hot = false)
{
    const std::string path = TestTempPath(name);
    const char* error = WriteFitsPlanes(path.c_str(), kW, kH, 1, false, false, [&](int, void* samples) {
        auto* s = static_cast<uint16_t*>(samples);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                s[y * kW + x] = static_cast<uint16_t>(Ramp(x - dx, y - dy) + offset);
        if (hot)
            s[kHotY * kW + kHotX] = 60000;
    }, nullptr);
    EXPECT_EQ(error, nullptr);
    return path;
}

struct RampStack {
    ImageList list;
    std::vector<int> offsets;
    double meanOffset = 0.0;
    int maxShift = 0;

    // The master (unshifted) and frames with quarter-pixel shifts; a name
    // given in missing replaces that frame by a file that does not exist.
    explicit RampStack(int frames, int missingFrame = -1, bool hotMaster = false)
    {
        // Their mean is not zero, so a shift taken the wrong way moves the
        // mean ramp by whole values.
        const double shifts[][2] = {{0, 0},      {2.25, -1.5}, {-1.75, 0.5}, {1.5, 1.0},   {0.0, -3.5},
                                    {3.25, -0.5}, {0.75, 0.0},  {2.75, -2.5}, {-1.5, -2.0}, {1.75, 1.5},
                                    {-0.5, -1.0}};
        for (int f = 0; f < frames; ++f) {
            const int offset = 37 * f % 23;
            std::string path;
            if (f == missingFrame) {
                path = TestTempPath("stack_missing.fits");
                std::remove(path.c_str());
            } else {
                path = WriteRampFrame("stack_ramp_" + std::to_string(f) + ".fits", shifts[f][0], shifts[f][1], offset,
                                      hotMaster && f == 0);
                offsets.push_back(offset);
            }
            list.SetEntry(f, path);
            ImageListEntry e = MarkedEntry(f);
            e.X = static_cast<float>(shifts[f][0] * 256.0);
            e.Y = static_cast<float>(shifts[f][1] * 256.0);
            list.PutEntry(f, e);
        }
        list.Master_Index = 0;
        list.StackOptions = kStackOptionsDefault;
        for (int o : offsets)
            meanOffset += o;
        meanOffset /= static_cast<double>(offsets.size());
        maxShift = 5;
    }

    Arry MasterImage() const { return ReadPlainFrame(list.Name(0)); }
};

// Every pixel that all frames cover: the ramp plus the mean offset.
void ExpectKnownMean(StackAccumulator& acc, const RampStack& stack)
{
    Arry result;
    acc.GetResult(0, 1.0, result);
    double worst = 0.0;
    for (int y = stack.maxShift; y < kH - stack.maxShift; ++y)
        for (int x = stack.maxShift; x < kW - stack.maxShift; ++x) {
            const double v = DocPixel(result, x, y).Red();
            worst = std::max(worst, std::fabs(v - (Ramp(x, y) + stack.meanOffset)));
        }
    EXPECT_LE(worst, 1.0);
}

// Counts the pass ends it hands on to the stand-in.
class CountingPassEnds : public PlainPassEnds {
public:
    std::vector<std::string> captions;
    int PassDone(StackJob& job) override
    {
        captions.push_back(job.PassCaption());
        return PlainPassEnds::PassDone(job);
    }
};

} // namespace

TEST(StackJobRun, ShiftedFramesStackToTheKnownMean)
{
    RampStack stack(10);
    ImageViewParams view;
    StackJob job(stack.list, view);
    PlainPassEnds ends;
    job.passEnds = &ends;
    EXPECT_EQ(job.BuildFrameList(), 10);
    job.SetReference(job.list->GetEntry(job.list->Master_Index), false);
    job.accumulator.SetSizeUnit(kW, kH);
    job.PrepareMaster(stack.MasterImage());
    job.Prepare();
    EXPECT_EQ(job.Total(), 10);
    EXPECT_EQ(job.PassCaption(), "Bildaddition wird ausgeführt:");
    EXPECT_EQ(RunJobLoop(job), StepFinished);
    EXPECT_EQ(job.accumulator.frameCount, 10u);
    EXPECT_EQ(job.Discarded(), 0);
    for (int32_t p = 0; p < job.list->Count(); ++p)
        EXPECT_TRUE(job.list->GetEntry(p).Select & ImageListEntry::kStacked) << p;
    ExpectKnownMean(job.accumulator, stack);
}

// The frames are read as the window reads its image: with the view's RAW
// and FITS decoding settings (here a FITS gain of 2), else a stack of the
// master shown with them and frames read without them would mix two scales,
// and a dark kept as a raw dark would never be subtracted from the frames.
TEST(StackJobRun, FramesAreReadWithTheViewsDecodingSettings)
{
    RampStack stack(4);
    ImageViewParams view;
    view.whiteScale = 2.0;
    StackJob job(stack.list, view);
    EXPECT_EQ(job.reader.raw.rawFlags, view.rawFlags);
    PlainPassEnds ends;
    job.passEnds = &ends;
    job.BuildFrameList();
    job.SetReference(job.list->GetEntry(job.list->Master_Index), false);
    job.accumulator.SetSizeUnit(kW, kH);
    ImageFileIter shown(&view);
    ASSERT_TRUE(shown.Open(stack.list.Name(0).c_str(), 0, true, FileKindUnknown)) << shown.ErrorText();
    Arry master;
    ASSERT_TRUE(shown.ReadInto(master));
    job.PrepareMaster(master);
    job.Prepare();
    ASSERT_EQ(RunJobLoop(job), StepFinished);
    Arry result;
    job.accumulator.GetResult(0, 1.0, result);
    double worst = 0.0;
    for (int y = stack.maxShift; y < kH - stack.maxShift; ++y)
        for (int x = stack.maxShift; x < kW - stack.maxShift; ++x)
            worst = std::max(worst, std::fabs(DocPixel(result, x, y).Red() - 2.0 * (Ramp(x, y) + stack.meanOffset)));
    EXPECT_LE(worst, 2.0);
}

TEST(StackJobRun, UnreadableFramePausesWithAFileErrorAndContinueGoesOn)
{
    RampStack stack(11, 6);
    ImageViewParams view;
    StackJob job(stack.list, view);
    PlainPassEnds ends;
    job.passEnds = &ends;
    job.BuildFrameList();
    job.SetReference(job.list->GetEntry(job.list->Master_Index), false);
    job.accumulator.SetSizeUnit(kW, kH);
    job.PrepareMaster(stack.MasterImage());
    job.Prepare();
    EXPECT_EQ(RunJobLoop(job), StepPaused);
    EXPECT_EQ(ends.lastFileError.rfind(stack.list.Name(6) + " :\n\n", 0), 0u) << ends.lastFileError;
    EXPECT_EQ(RunJobLoop(job), StepFinished);
    EXPECT_EQ(job.accumulator.frameCount, 10u);
    EXPECT_FALSE(job.list->GetEntry(6).Select & ImageListEntry::kStacked);
    ExpectKnownMean(job.accumulator, stack);
}

TEST(StackJobRun, FrameListPutsAMasterOutsideTheBlockLast)
{
    RampStack stack(5);
    stack.list.SetBlock(3, 5); // numbers 2..4, the master is number 0
    ImageViewParams view;
    StackJob job(stack.list, view);
    EXPECT_EQ(job.BuildFrameList(), 4);
    EXPECT_EQ(job.list, &job.frames);
    EXPECT_EQ(job.masterIndex, 3);
    EXPECT_EQ(job.frames.Master_Index, 3);
    EXPECT_EQ(job.frames.Name(3), stack.list.Name(0));
    EXPECT_EQ(job.frames.Name(0), stack.list.Name(2));
    EXPECT_FALSE(job.frames.IsBlockActive());
    for (int32_t p = 0; p < 4; ++p)
        EXPECT_EQ(job.frames.GetEntry(p).Number, p);
}

TEST(StackJobRun, SigmaClippingRunsTwoPassesAndDropsTheHotPixel)
{
    // Ten samples can put a single outlier at most 2.85 sigmas off the mean.
    RampStack stack(10, -1, true);
    stack.list.StackOptions = static_cast<uint16_t>(kStackOptionsDefault | StackOptSigmaClip);
    stack.list.SigmaKappa = 200;
    ImageViewParams view;
    StackJob job(stack.list, view);
    CountingPassEnds ends;
    job.passEnds = &ends;
    job.BuildFrameList();
    job.SetReference(job.list->GetEntry(job.list->Master_Index), false);
    job.accumulator.SetSizeUnit(kW, kH);
    job.combine.Begin(2, job.accumulator);
    job.combine.SetKappa(stack.list.SigmaKappa / 100.0f);
    job.PrepareMaster(stack.MasterImage());
    job.Prepare();
    EXPECT_EQ(job.PassCaption(), "Bildaddition wird ausgeführt (Durchgang 1 von 2):");
    EXPECT_EQ(RunJobLoop(job), StepFinished);
    EXPECT_EQ(ends.captions, (std::vector<std::string>{"Bildaddition wird ausgeführt (Durchgang 1 von 2):",
                                                       "Bildaddition wird ausgeführt (Durchgang 2 von 2):"}));
    ASSERT_NE(job.accumulator.Colour(), nullptr);
    const uint32_t weight = job.accumulator.Colour()->Weight(kHotX, kHotY, 0);
    ASSERT_GT(weight, 0u);
    EXPECT_LE(weight, 9u * 256u); // the hot sample is gone
    const double mean = job.accumulator.Colour()->Sum(kHotX, kHotY, 0) / (weight / 256.0);
    EXPECT_NEAR(mean, Ramp(kHotX, kHotY) + stack.meanOffset, 30.0);
}

TEST(StackJobRun, UnalignedFramesAreAlignedOnTheFlyAndReportedBack)
{
    constexpr int32_t size = 384;
    const double half = size / 2;
    std::mt19937_64 rng(5);
    std::uniform_real_distribution<double> pos(-170.0, 170.0), unit(0.0, 1.0);
    std::vector<FieldStar> catalogue;
    while (catalogue.size() < 80) {
        const double x = pos(rng), y = pos(rng);
        bool clear = true;
        for (const FieldStar& s : catalogue)
            clear = clear && std::hypot(s.x - x, s.y - y) >= 14.0;
        if (clear)
            catalogue.push_back({x, y, 1600.0 * std::pow(8.0, unit(rng)), 2.0});
    }
    const double shifts[][2] = {{0.0, 0.0}, {3.4, -2.2}, {-5.8, 1.3}, {1.1, 4.6}};
    ImageList list;
    for (int f = 0; f < 4; ++f) {
        StarField field(size, size, 1000.0, 5.0, 50 + f);
        for (FieldStar s : catalogue) {
            s.x += half + shifts[f][0];
            s.y += half + shifts[f][1];
            field.AddStar(s);
        }
        const StarPlane plane = field.Render();
        const std::string path = TestTempPath("stack_fly_" + std::to_string(f) + ".fits");
        ASSERT_EQ(WriteFitsPlanes(path.c_str(), size, size, 1, false, false, [&](int, void* samples) {
            std::memcpy(samples, plane.pixels, sizeof(uint16_t) * size * size);
        }, nullptr), nullptr);
        list.SetEntry(f, path);
        ImageListEntry e = MarkedEntry(f);
        list.PutEntry(f, e);
    }
    list.Master_Index = 0;
    list.StackOptions = kStackOptionsDefault;

    ImageViewParams view;
    StackJob job(list, view);
    PlainPassEnds ends;
    job.passEnds = &ends;
    job.BuildFrameList();
    job.SetReference(job.list->GetEntry(0), false);
    job.accumulator.SetSizeUnit(size, size);
    job.alignSettings.detection.threshold = 3.0;
    job.alignSettings.criteria[0] = 100.0; // the rating limit: these stars are 3.3 px wide
    ImageFileIter it;
    ASSERT_TRUE(it.Open(list.Name(0).c_str(), 0, true, FileKindUnknown));
    Arry master;
    ASSERT_TRUE(it.ReadInto(master));
    job.masterStars.settings = job.alignSettings.detection;
    ASSERT_GE(job.masterStars.DetectInImage(master, 0, nullptr, false), 60);
    job.PrepareMaster(master);
    job.Prepare();
    EXPECT_EQ(RunJobLoop(job), StepFinished);
    EXPECT_EQ(job.accumulator.frameCount, 4u) << job.alignLog;
    EXPECT_EQ(ends.alignedFiles, (std::vector<std::string>{list.Name(1), list.Name(2), list.Name(3)}));
    for (int f = 1; f < 4; ++f) {
        const ImageListEntry e = job.list->GetEntry(f);
        EXPECT_TRUE(e.Select & ImageListEntry::kMatched) << f;
        EXPECT_NEAR(e.X / 256.0, shifts[f][0], 0.05) << f;
        EXPECT_NEAR(e.Y / 256.0, shifts[f][1], 0.05) << f;
        const std::string file = list.Name(f).substr(list.Name(f).find_last_of('/') + 1);
        EXPECT_NE(job.alignLog.find(file + ": *"), std::string::npos) << job.alignLog;
        EXPECT_TRUE(e.Select & ImageListEntry::kStacked) << f;
    }
}

TEST(StackJobRun, AFrameThatFailsToAlignIsDiscardedUnlessUnalignedFramesAreTaken)
{
    // Flat frames hold no stars: the alignment fails.
    for (const bool takeUnaligned : {false, true}) {
        SCOPED_TRACE(takeUnaligned ? "unaligned taken" : "discarded");
        RampStack stack(3);
        for (int f = 1; f < 3; ++f) {
            ImageListEntry e = stack.list.GetEntry(f);
            e.X = e.Y = 0.0f;
            stack.list.PutEntry(f, e);
        }
        if (takeUnaligned)
            stack.list.StackOptions = static_cast<uint16_t>(kStackOptionsDefault | StackOptUnmarked | StackOptUnaligned);
        ImageViewParams view;
        StackJob job(stack.list, view);
        PlainPassEnds ends;
        job.passEnds = &ends;
        job.BuildFrameList();
        job.SetReference(job.list->GetEntry(0), false);
        job.accumulator.SetSizeUnit(kW, kH);
        // A master list with stars turns on the alignment of unaligned frames.
        job.masterStars.Allocate(1);
        job.masterStars.Star(0) = StarRecord{};
        ASSERT_TRUE(job.masterStars.HasStars());
        job.alignSettings.flags &= ~0x2u;
        job.PrepareMaster(stack.MasterImage());
        job.Prepare();
        EXPECT_EQ(RunJobLoop(job), StepFinished);
        EXPECT_TRUE(ends.alignedFiles.empty());
        EXPECT_EQ(job.accumulator.frameCount, takeUnaligned ? 3u : 1u);
        EXPECT_EQ(job.Discarded(), takeUnaligned ? 0 : 2);
        EXPECT_NE(job.alignLog.find("\r\n"), std::string::npos);
    }
}

TEST(StackJobRun, WeightedFramesWithoutWeightsAskForAConstantOne)
{
    struct WeightAnswers : PlainPassEnds {
        std::vector<std::string> asked;
        std::vector<int32_t> presets;
        std::deque<int32_t> answers; // empty: cancel
        bool AskConstantWeight(const std::string& fileName, int32_t& weight) override
        {
            asked.push_back(fileName);
            presets.push_back(weight);
            if (answers.empty())
                return false;
            weight = answers.front();
            answers.pop_front();
            return true;
        }
    };
    RampStack stack(4);
    stack.list.StackOptions = static_cast<uint16_t>(kStackOptionsDefault | StackOptAlphaWeights);
    ImageViewParams view;
    StackJob job(stack.list, view);
    WeightAnswers ends;
    ends.answers = {200, 70000};
    job.passEnds = &ends;
    job.BuildFrameList();
    job.SetReference(job.list->GetEntry(0), false);
    job.accumulator.SetSizeUnit(kW, kH);
    job.accumulator.Clear(false);
    StackJob::lastConstantWeight = 1;
    job.Prepare();
    // Two answers, then the third question is cancelled: the job ends.
    EXPECT_EQ(RunJobLoop(job), StepFailed);
    EXPECT_EQ(ends.asked, (std::vector<std::string>{stack.list.Name(1), stack.list.Name(2), stack.list.Name(3)}));
    // Each question offers the last answer, held in 1..65535.
    EXPECT_EQ(ends.presets, (std::vector<int32_t>{1, 200, 65535}));
    EXPECT_EQ(job.accumulator.frameCount, 2u);
}

TEST(StackJobRun, RgbFramesOfABayerDrizzleComeInASecondRound)
{
    // Frames 1 and 3 are Bayer mosaics, 2 and 4 RGB frames (format code
    // present, no mosaic), 5 has no format code.
    RampStack stack(6);
    const int32_t codes[] = {0, 0x3, 0x1, 0x3, 0x1, 0};
    for (int f = 0; f < 6; ++f) {
        ImageListEntry e = stack.list.GetEntry(f);
        e.Format = codes[f];
        stack.list.PutEntry(f, e);
    }
    stack.list.StackOptions = static_cast<uint16_t>(kStackOptionsDefault | StackOptBayerDrizzle);
    ImageViewParams view;
    view.format = 0x10 | 0x1; // a 16-bit Bayer mosaic
    StackJob job(stack.list, view);
    job.accumulator.debayer.sizeMode = 0; // sampled by colour: drizzled
    ASSERT_TRUE(job.accumulator.IsBayerDrizzle());
    PlainPassEnds ends;
    job.passEnds = &ends;
    job.BuildFrameList();
    job.SetReference(job.list->GetEntry(0), false);
    job.accumulator.SetSizeUnit(kW, kH);
    job.accumulator.EnsureColourBuffer();
    job.accumulator.colourMode = true;
    job.PrepareMaster(stack.MasterImage());
    job.Prepare();
    std::vector<int32_t> order;
    for (;;) {
        const int32_t at = job.index;
        const uint32_t before = job.accumulator.frameCount;
        const StepResult r = job.Step();
        if (r < 0)
            break;
        if (job.accumulator.frameCount > before)
            order.push_back(at);
    }
    EXPECT_EQ(order, (std::vector<int32_t>{1, 3, 5, 2, 4}));
    EXPECT_EQ(job.Discarded(), 0); // deferred frames are added later, not discarded
    EXPECT_EQ(job.accumulator.frameCount, 6u);
}

}  // namespace ORV_UNITY_ID
