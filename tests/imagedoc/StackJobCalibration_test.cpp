// The stack job with the document's dark and flat masters equals a stack of
// the frames calibrated by hand, and a drizzled Bayer stack that mixes
// mosaic and RGB frames gives the colour scene back once the RGB frames
// come in after the colour factors.
#include "imagedoc/StackJob.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "DocTestSupport.h"
#include "calib/CorrIter.h"
#include "calib/MasterSet.h"
#include "data/UnknownFile.h"
#include "image/FitsWriter.h"
#include "image/ImageFileIter.h"
#include "image/ImageViewParams.h"
#include "imagedoc/ImageDocument.h"
#include "stack/StackOptions.h"
#include "support/TestEnv.h"
#include "support/ListEntries.h"
#include "support/PlainFrame.h"

namespace ORV_UNITY_ID {

namespace {

constexpr int kW = 40, kH = 30;

// A FITS frame of one plane (grey or mosaic) or three (RGB) whose sample of
// plane p at (x, y) is value(p, x, y).
template <class F>
std::string WriteFrame(const std::string& name, int planes, F value, int h = kH)
{
    const std::string path = TestTempPath(name);
    const char* error = WriteFitsPlanes(path.c_str(), kW, h, planes, false, false, [&](int p, void* samples) {
        auto* s = static_cast<uint16_t*>(samples);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < kW; ++x)
                s[y * kW + x] = uint16_t(value(p, x, y));
    }, nullptr);
    EXPECT_EQ(error, nullptr);
    return path;
}

void AddEntry(ImageList& list, int f, const std::string& path, double dx, double dy, int32_t format)
{
    list.SetEntry(f, path);
    ImageListEntry e = MarkedEntry(f);
    e.X = float(dx * 256.0);
    e.Y = float(dy * 256.0);
    e.Format = format;
    list.PutEntry(f, e);
}

std::vector<uint64_t> Bits(const Arry& a)
{
    std::vector<uint64_t> out;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const dRGB16Pixel p = DocPixel(a, x, y);
            out.push_back(uint64_t(p.word[0]) | uint64_t(p.word[1]) << 16 | uint64_t(p.word[2]) << 32 |
                          uint64_t(p.word[3]) << 48);
        }
    return out;
}

// Six frames of random levels, written as FITS files and listed with their
// shifts, and a document on the first one whose dark and flat are random
// too, both switched on at full weight.
struct CalibratedFrames {
    CalibratedFrames(std::mt19937& rng, const double (&shifts)[6][2], const std::string& prefix, uint16_t stackOptions,
                     uint16_t format)
    {
        std::uniform_int_distribution<int> level(5000, 50000), darkLevel(100, 900), flatLevel(20000, 40000);
        for (int f = 0; f < 6; ++f) {
            std::vector<int> v(kW * kH);
            for (int& e : v)
                e = level(rng);
            paths.push_back(WriteFrame(prefix + std::to_string(f) + ".fits", 1,
                                       [&](int, int x, int y) { return v[y * kW + x]; }));
            AddEntry(list, f, paths.back(), shifts[f][0], shifts[f][1], 0);
        }
        list.Master_Index = 0;
        list.StackOptions = stackOptions;
        master = ReadPlainFrame(paths[0]);
        Arry local;
        local.InitCopy(master, master.ElemType(), 0);
        doc.SetLocalImage(std::move(local), false);
        doc.View().ownParams.format = format;
        doc.View().ownParams.correctionFlags = MasterSet::kDarkOn | MasterSet::kFlatOn;
        doc.View().ownParams.darkWeight = 1.0;
        doc.Masters().dark.image = DocImage(kW, kH, [&](int, int) {
            const auto d = uint16_t(darkLevel(rng));
            return dRGB16Pixel(d, d, d);
        });
        doc.Masters().flat.image = DocImage(kW, kH, [&](int, int) {
            const auto f = uint16_t(flatLevel(rng));
            return dRGB16Pixel(f, f, f);
        });
    }

    // Runs the job over the frames through the document's calibration; the
    // stack in `stacked`.
    void Stack(StackJob& job, Arry& stacked)
    {
        doc.SetupCorrIter(job.calibration, 0);
        ASSERT_EQ(job.calibration.mode, 3);
        PlainPassEnds ends;
        job.passEnds = &ends;
        ASSERT_EQ(job.BuildFrameList(), 6);
        job.SetReference(job.list->GetEntry(0), false);
        job.accumulator.SetSizeUnit(kW, kH);
        job.PrepareMaster(master);
        job.Prepare();
        const int end = RunJobLoop(job);
        job.passEnds = nullptr;
        ASSERT_EQ(end, StepFinished);
        ASSERT_EQ(job.accumulator.frameCount, 6u);
        job.accumulator.GetResult(0, 1.0, stacked);
    }

    ImageList list;
    std::vector<std::string> paths;
    ScriptedImageQuestions questions;
    RecordingObserver observer;
    ImageDocument doc{questions, &observer};
    Arry master;
};

} // namespace

TEST(StackJobCalibration, StackWithDarkAndFlatEqualsFramesCalibratedByHand)
{
    std::mt19937 rng(31);
    // Whole-pixel shifts (copied directly) and sub-pixel ones (resampled).
    const double shifts[6][2] = {{0, 0}, {1, -2}, {0.25, 0.5}, {-1.75, 1.0}, {3, 0}, {-0.5, -2.25}};
    CalibratedFrames frames(rng, shifts, "calib_frame_", kStackOptionsDefault, 0x0001);
    ImageDocument& doc = frames.doc;
    StackJob job(frames.list, doc.View().ownParams);
    Arry stacked;
    ASSERT_NO_FATAL_FAILURE(frames.Stack(job, stacked));

    // By hand: r = trunc((v - dark) x flat factor), the factor m / flat in
    // single precision with m the flat's smallest value.
    std::vector<float> table;
    BuildFlatFactorTable(doc.Masters().flat.image, table);
    StackAccumulator hand;
    hand.SetSizeUnit(kW, kH);
    hand.Clear(false);
    for (int f = 0; f < 6; ++f) {
        Arry frame = ReadPlainFrame(frames.paths[f]);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const int v = DocPixel(frame, x, y).Red();
                const int d = DocPixel(doc.Masters().dark.image, x, y).Red();
                const float t = table[DocPixel(doc.Masters().flat.image, x, y).Red()];
                const auto r = uint16_t(std::trunc(float(v - d) * t));
                PutDocPixel(frame, x, y, dRGB16Pixel(r, r, r));
            }
        ImageFileIter it;
        ASSERT_TRUE(it.SetArray(&frame));
        if (f == 0) {
            ASSERT_TRUE(hand.SetFromFrame(it, nullptr));
        } else {
            ASSERT_TRUE(hand.AddFrame(it, job.list->GetEntry(f), nullptr, 0, nullptr));
        }
    }
    Arry expected;
    hand.GetResult(0, 1.0, expected);
    EXPECT_TRUE(Bits(stacked) == Bits(expected));
    // The masters did change the values.
    EXPECT_NE(DocPixel(stacked, 20, 15).Red(), DocPixel(frames.master, 20, 15).Red());
}

// Mosaic frames (format code with their pattern) drizzled whole-pixel over
// all four phases, RGB frames of the same scene deferred to a second round:
// every channel is the scene's value.
TEST(StackJobCalibration, MixedBayerAndRgbDrizzleGivesTheSceneBack)
{
    const int pattern = 2;
    auto truth = [](int c, double x, double y) { return (c == 0 ? 21000.0 : c == 1 ? 33000.0 : 9000.0) + 7 * x - 5 * y; };
    auto colourAt = [&](int x, int y) {
        const int parity = (y + (pattern >> 1)) & 1;
        return ((pattern & 1) + x + parity) % 2 == 0 ? 1 : parity ? 0 : 2;
    };
    const int bayerCode = 0x1 | 0x2 | ((pattern & 1) ? 0x4 : 0) | ((pattern & 2) ? 0x8 : 0);
    struct Frame {
        int dx, dy;
        bool rgb;
    };
    const Frame frames[] = {{0, 0, false}, {1, 0, false}, {0, 0, true},  {0, 1, false}, {1, 1, false},
                            {2, 1, true},  {2, 1, false}, {1, 2, false}, {-1, -1, false}, {-1, 2, true},
                            {2, 2, false}};
    ImageList list;
    int rgbFrames = 0;
    for (int f = 0; f < int(std::size(frames)); ++f) {
        const Frame& fr = frames[f];
        const std::string name = "mixed_drizzle_" + std::to_string(f) + ".fits";
        std::string path;
        if (fr.rgb) {
            ++rgbFrames;
            path = WriteFrame(name, 3, [&](int p, int x, int y) { return std::lround(truth(p, x - fr.dx, y - fr.dy)); });
        } else {
            path = WriteFrame(name, 1, [&](int, int x, int y) {
                return std::lround(truth(colourAt(x, y), x - fr.dx, y - fr.dy));
            });
        }
        AddEntry(list, f, path, fr.dx, fr.dy, f == 0 ? 0 : fr.rgb ? 0x1 : bayerCode);
    }
    list.Master_Index = 0;
    list.StackOptions = static_cast<uint16_t>(kStackOptionsDefault | StackOptBayerDrizzle);
    ImageViewParams view;
    view.format = uint16_t(0x10 | 0x1 | (pattern << 5));
    view.correctionFlags &= uint16_t(~kCorrBayerBalance);
    StackJob job(list, view);
    job.accumulator.debayer.sizeMode = 0;
    ASSERT_TRUE(job.accumulator.IsBayerDrizzle());
    PlainPassEnds ends;
    job.passEnds = &ends;
    job.BuildFrameList();
    job.SetReference(job.list->GetEntry(0), false);
    job.accumulator.SetSizeUnit(kW, kH);
    job.PrepareMaster(ReadPlainFrame(list.Name(0)));
    job.Prepare();
    ASSERT_EQ(RunJobLoop(job), StepFinished);
    EXPECT_EQ(job.phase, 2);
    EXPECT_EQ(job.Discarded(), 0);
    EXPECT_EQ(job.accumulator.frameCount, uint32_t(std::size(frames)));
    Arry result;
    job.accumulator.GetResult(0, 1.0, result);
    double worst = 0.0;
    for (int y = 3; y < kH - 3; ++y)
        for (int x = 3; x < kW - 3; ++x) {
            const dRGB16Pixel p = DocPixel(result, x, y);
            for (int c = 0; c < 3; ++c)
                worst = std::max(worst, std::fabs(p.word[c] - truth(c, x, y)));
        }
    EXPECT_LE(worst, 2.0);
    EXPECT_EQ(rgbFrames, 3);
}

// Mosaic frames drizzled with the document's dark and flat (the flat's
// factor taken by each pixel's Bayer colour from its fourth word) equal the
// mosaics calibrated by hand and drizzled without masters.
TEST(StackJobCalibration, MosaicDrizzleWithDarkAndFlatEqualsFramesCalibratedByHand)
{
    std::mt19937 rng(47);
    const double shifts[6][2] = {{0, 0}, {1, 0}, {0.5, -1.25}, {-1, 1}, {2.75, 0.5}, {1, 1}};
    CalibratedFrames frames(rng, shifts, "calib_mosaic_",
                            static_cast<uint16_t>(kStackOptionsDefault | StackOptBayerDrizzle), 0x10 | 0x1 | (1 << 5));
    ImageDocument& doc = frames.doc;
    StackJob job(frames.list, doc.View().ownParams);
    job.accumulator.debayer.sizeMode = 0;
    ASSERT_TRUE(job.accumulator.IsBayerDrizzle());
    Arry stacked;
    ASSERT_NO_FATAL_FAILURE(frames.Stack(job, stacked));

    // By hand: r = K + trunc((v - dark - K) x factor), 0 when negative, the
    // factor of the flat's fourth word (its value in the pixel's colour).
    const std::vector<float>& table = job.calibration.tableCopy;
    ASSERT_EQ(table.size(), 65536u);
    const int32_t k = job.calibration.offset[3];
    StackAccumulator hand(&doc.View().ownParams);
    hand.debayer.sizeMode = 0;
    hand.SetSizeUnit(kW, kH);
    hand.Clear(false);
    for (int f = 0; f < 6; ++f) {
        Arry frame = ReadPlainFrame(frames.paths[f]);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const int v = DocPixel(frame, x, y).Red();
                const int d = DocPixel(doc.Masters().dark.image, x, y).Red();
                const float t = table[DocPixel(doc.Masters().flat.image, x, y).word[3]];
                const int r = std::max(0, k + int(std::trunc(float(v - d - k) * t)));
                PutDocPixel(frame, x, y, dRGB16Pixel(uint16_t(r), uint16_t(r), uint16_t(r)));
            }
        ImageFileIter it;
        ASSERT_TRUE(it.SetArray(&frame));
        if (f == 0) {
            ASSERT_TRUE(hand.SetFromFrame(it, nullptr));
            hand.debayer.AddCoverage(0.0, 0.0);
        } else {
            ASSERT_TRUE(hand.AddFrame(it, job.list->GetEntry(f), nullptr, 0, nullptr));
        }
    }
    Arry expected;
    hand.GetResult(0, 1.0, expected);
    EXPECT_TRUE(Bits(stacked) == Bits(expected));
    EXPECT_NE(DocPixel(stacked, 20, 15).word[0], DocPixel(frames.master, 20, 15).Red());
}

// The view's pattern is named for an image of even height; frames of odd
// height without a format code see it with the row phase turned over.
TEST(StackJobCalibration, FramesOfOddHeightTurnTheRowPhase)
{
    const int pattern = 1, h = kH + 1;
    auto truth = [](int c) { return c == 0 ? 24000 : c == 1 ? 36000 : 12000; };
    auto colourAt = [&](int p, int x, int y) {
        const int parity = (y + (p >> 1)) & 1;
        return ((p & 1) + x + parity) % 2 == 0 ? 1 : parity ? 0 : 2;
    };
    // Entry 0 is the master, only a template here.
    const int shifts[][2] = {{0, 0}, {0, 0}, {1, 0}, {0, 1}, {1, 1}};
    ImageList list;
    for (int f = 0; f < 5; ++f)
        AddEntry(list, f,
                 WriteFrame("odd_height_" + std::to_string(f) + ".fits", 1,
                            [&](int, int x, int y) { return truth(colourAt(pattern ^ 2, x, y)); }, h),
                 shifts[f][0], shifts[f][1], 0);
    list.Master_Index = 0;
    list.StackOptions = static_cast<uint16_t>(kStackOptionsDefault | StackOptBayerDrizzle | StackOptMasterTemplate);
    ImageViewParams view;
    view.format = uint16_t(0x10 | 0x1 | (pattern << 5));
    view.correctionFlags &= uint16_t(~kCorrBayerBalance);
    StackJob job(list, view);
    ASSERT_EQ(job.viewFormat & 0x100, 0);
    job.accumulator.debayer.sizeMode = 0;
    PlainPassEnds ends;
    job.passEnds = &ends;
    job.BuildFrameList();
    job.SetReference(GetDefaultEntry(), true);
    job.accumulator.SetSizeUnit(kW, uint32_t(h));
    job.PrepareMaster(Arry());
    job.Prepare();
    ASSERT_EQ(RunJobLoop(job), StepFinished);
    ASSERT_EQ(job.accumulator.frameCount, 4u);
    Arry result;
    job.accumulator.GetResult(0, 1.0, result);
    int wrong = 0;
    for (int y = 2; y < h - 2; ++y)
        for (int x = 2; x < kW - 2; ++x)
            for (int c = 0; c < 3; ++c)
                wrong += std::abs(int(DocPixel(result, x, y).word[c]) - truth(c)) > 1;
    EXPECT_EQ(wrong, 0);
}

}  // namespace ORV_UNITY_ID
