// Master builds of the image document from seeded FITS series: the
// master-sum job's choice of frames, darks equal to the per-pixel mean,
// merging by weight, and lights calibrated by built masters and stacked
// coming out flat and free of hot pixels.
#include "imagedoc/MasterCreation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "DocTestSupport.h"
#include "base/ProgressInfo.h"
#include "calib/CorrIterCopy.h"
#include "calib/MasterText.h"
#include "data/UnknownFile.h"
#include "data/XtdDataFile.h"
#include "image/FitsWriter.h"
#include "image/ImageFileIter.h"
#include "image/dRGB16Pixel.h"
#include "imagedoc/ImageDocument.h"
#include "imagedoc/MasterSumJob.h"
#include "stack/ImageList.h"
#include "stack/StackAccumulator.h"
#include "support/CaseNames.h"
#include "support/TestEnv.h"

namespace ORV_UNITY_ID {

namespace {

constexpr int kW = 128, kH = 96;

using PixelFn = std::function<double(int x, int y)>;

// Evaluates fn once per pixel, row by row, and writes the frame to a temporary FITS file. Values
// are rounded and then clamped to 0..65535, because a negative or too large value would not
// survive the cast to 16 bits. A write error fails the test but does not end it, so the path is
// returned in either case.
std::string WriteFrame(const std::string& name, const PixelFn& fn)
{
    const std::string path = TestTempPath(name);
    const char* error = WriteFitsPlanes(path.c_str(), kW, kH, 1, false, false, [&](int, void* samples) {
        auto* s = static_cast<uint16_t*>(samples);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                s[y * kW + x] = static_cast<uint16_t>(std::clamp(std::lround(fn(x, y)), 0L, 65535L));
    }, nullptr);
    EXPECT_EQ(error, nullptr);
    return path;
}

// Keeps each reported error as "name: text", so a test can check both which file failed and why.
class RecordingSumHost : public MasterSumHost {
public:
    std::vector<std::string> errors;
    void FileError(const std::string& fileName, const std::string& text) override
    {
        errors.push_back(fileName + ": " + text);
    }
    int32_t AskVideoFrames(bool) override { return 0; }
};

// The sensor of the fixtures: a dark current rising to the right, hot
// pixels, vignetting falling off from the centre, and per-frame noise.
struct Sensor {
    // Pairs of column and row. The same table plants the hot pixels and later tells the tests
    // where to look for them.
    static constexpr int kHot[][2] = {{10, 12}, {57, 33}, {100, 80}, {3, 90}, {120, 5}, {64, 48}};

    // Rises from 300 at the top left to 300 + 101.6 + 28.5 = 430.1 at the last pixel, x = 127 and
    // y = 95.
    static double DarkCurrent(int x, int y) { return 300.0 + 0.8 * x + 0.3 * y; }
    static bool Hot(int x, int y)
    {
        for (const auto& h : kHot)
            if (h[0] == x && h[1] == y)
                return true;
        return false;
    }
    static double Vignetting(int x, int y)
    {
        // Both distances are divided by the width, which makes the falloff circular although the
        // frame is not square. The factor is 1 at the centre; at pixel (0, 0) dx = -0.5 and dy =
        // -0.375, giving 1 - 1.2 * 0.390625 = 0.53125.
        const double dx = (x - kW / 2.0) / kW, dy = (y - kH / 2.0) / kW;
        return 1.0 - 1.2 * (dx * dx + dy * dy);
    }
    // Each call draws new noise, so asking twice for the same pixel gives two different values. A
    // test that needs the written value again has to keep it.
    double Dark(int x, int y) { return DarkCurrent(x, y) + (Hot(x, y) ? 15000.0 : 0.0) + noise(rng); }

    // The fixed seed gives each Sensor the same random sequence. The values still depend on the
    // order of the calls, so adding or reordering a series changes the noise of those written
    // after it.
    std::mt19937 rng{20261213};
    std::normal_distribution<double> noise{0.0, 4.0};
};

// A file list of n frames made by fn (frame number, x, y).
DroppedFiles Series(const std::string& stem, int n, const std::function<double(int, int, int)>& fn)
{
    DroppedFiles files;
    // The files are written before the function returns, so fn may capture the caller's locals by
    // reference. Numbering starts at 0, and a stem used twice would name the same files.
    for (int f = 0; f < n; ++f)
        files.SetEntry(f, WriteFrame(stem + std::to_string(f) + ".fits", [&](int x, int y) { return fn(f, x, y); }));
    return files;
}

class MasterDocument : public ::testing::Test {
protected:
    MasterDocument() : doc(questions, &observer)
    {
        // The flags start at zero, so a correction bit seen after a build was set by that build
        // and not by a default.
        doc.View().ownParams.correctionFlags = 0;
        doc.View().ownParams.rawFlags = 0;
        doc.View().ownParams.format = 0;
    }
    ScriptedImageQuestions questions;
    RecordingObserver observer;
    ImageDocument doc;
};

// Runs a creation over its frames to the end of the summing.
void Sum(MasterCreation& c, RecordingSumHost& host)
{
    // Prepare comes before the job is made. A paused job is run again until it ends otherwise,
    // which means a file error does not stop the summing here; callers that care must look at
    // host.errors themselves.
    c.Prepare();
    auto job = c.MakeSumJob(&host);
    job->Prepare();
    int end = RunJobLoop(*job);
    while (end == StepPaused)
        end = RunJobLoop(*job);
    EXPECT_EQ(end, StepFinished);
}

} // namespace

// --- The master-sum job's choice of frames. ---

struct SumCase {
    const char* name;
    int32_t first, last;        // block, 1-based; 0 0 none
    // Marked, master and expected are 0-based positions, unlike the block: block 2 to 5 covers
    // positions 1 to 4.
    std::vector<int> marked;
    int32_t master;
    int32_t frames;             // selection count, -1 all
    std::vector<int> expected;  // positions that are summed
};

// In the third row the block covers positions 1 to 4, so the marked entries 0 and 5 drop out and
// 1, 3 and the master 4 remain. In the first row the count of -1 makes the mark on entry 1
// irrelevant, and all six are summed.
const SumCase kSumCases[] = {
    {"AllFramesWithoutSelection", 0, 0, {1}, 2, -1, {0, 1, 2, 3, 4, 5}},
    {"MarkedAndMasterOnly", 0, 0, {1, 4}, 2, 3, {1, 2, 4}},
    {"MarkedAndMasterInsideTheBlock", 2, 5, {0, 1, 3, 5}, 4, 3, {1, 3, 4}},
    {"MasterOutsideTheBlockLeftOut", 3, 6, {2, 5}, 0, 2, {2, 5}},
};

// GoogleTest finds this overload by argument lookup and prints the case name instead of the raw
// bytes of the struct.
void PrintTo(const SumCase& c, std::ostream* os) { *os << c.name; }

class MasterSumSelection : public ::testing::TestWithParam<SumCase> {};

TEST_P(MasterSumSelection, TakesTheEntriesTheSelectionNames)
{
    const SumCase& c = GetParam();
    ImageList list;
    for (int p = 0; p < 6; ++p) {
        // Each frame has its own level, 300 * (p + 1), with the column added, so the sum depends
        // on which frames were taken.
        list.SetEntry(p, WriteFrame("sum_" + std::to_string(p) + ".fits", [&](int x, int) { return 300.0 * (p + 1) + x; }));
        ImageListEntry e = GetDefaultEntry();
        e.Number = p;
        e.Select = std::find(c.marked.begin(), c.marked.end(), p) != c.marked.end() ? ImageListEntry::kMarked : 0;
        list.PutEntry(p, e);
    }
    list.Master_Index = c.master;
    list.Is_Active = true;
    if (c.first > 0)
        list.SetBlock(c.first, c.last);

    FrameAccumulator acc;
    ImageViewParams view;
    RecordingSumHost host;
    MasterSumJob job(list, acc, c.frames, view, &host);
    job.Prepare();
    EXPECT_EQ(RunJobLoop(job), StepFinished);
    EXPECT_TRUE(host.errors.empty());
    // The cell read below is at column 5. For positions 1, 2 and 4 the sum is 605 + 905 + 1505 =
    // 3015.
    uint32_t expectedSum = 0;
    for (int p : c.expected)
        expectedSum += 300u * (p + 1) + 5u;
    EXPECT_EQ(job.Added(), int32_t(c.expected.size()));
    EXPECT_EQ(acc.frameCount, c.expected.size());
    ASSERT_TRUE(acc.HasBuffer());
    EXPECT_EQ(acc.Cell(5, 7)[0], expectedSum);
}

INSTANTIATE_TEST_SUITE_P(Lists, MasterSumSelection, ::testing::ValuesIn(kSumCases), PrintedCaseName());

TEST(MasterSumFiles, UnreadableFilePausesWithItsNameAndTheRestIsAdded)
{
    DroppedFiles files = Series("sum_file_", 3, [](int f, int x, int) { return 1000.0 + f + x; });
    const std::string missing = TestTempPath("sum_missing.fits");
    std::remove(missing.c_str());
    // The third file is moved to the end before its place is given to the missing one; the other
    // order would lose its name.
    files.SetEntry(3, files.Name(2));
    files.SetEntry(2, missing);
    FrameAccumulator acc;
    ImageViewParams view;
    RecordingSumHost host;
    MasterSumJob job(files, acc, -1, view, &host);
    job.Prepare();
    // The first run stops at the missing file, and the second goes on behind it instead of trying
    // it again.
    EXPECT_EQ(RunJobLoop(job), StepPaused);
    ASSERT_EQ(host.errors.size(), 1u);
    EXPECT_EQ(host.errors[0].rfind(missing + ": ", 0), 0u) << host.errors[0];
    EXPECT_EQ(RunJobLoop(job), StepFinished);
    EXPECT_EQ(acc.frameCount, 3u);
    // Column 2 of frame f holds 1000 + f + 2.
    EXPECT_EQ(acc.Cell(2, 0)[0], 1002u + 1003u + 1004u);
}

TEST(MasterSumFiles, FrameOfAnotherSizePausesWithTheAccumulatorsText)
{
    DroppedFiles files = Series("sum_size_", 1, [](int, int, int) { return 500.0; });
    FrameAccumulator acc;
    // The buffer is made two columns wider than the frames beforehand, so the first frame cannot
    // fit.
    acc.Allocate(kW + 2, kH);
    acc.Clear();
    ImageViewParams view;
    RecordingSumHost host;
    MasterSumJob job(files, acc, -1, view, &host);
    job.Prepare();
    EXPECT_EQ(RunJobLoop(job), StepPaused);
    ASSERT_EQ(host.errors.size(), 1u);
    EXPECT_NE(host.errors[0].find(kAccSizeMismatch), std::string::npos) << host.errors[0];
    // The refused frame is passed over when the job resumes, so it finishes with nothing added.
    EXPECT_EQ(RunJobLoop(job), StepFinished);
    EXPECT_EQ(job.Added(), 0);
}

TEST(MasterSumFiles, ImagesOfAContainerAreAddedByTheirRecords)
{
    // Two images with a float array between them: records 0 and 2.
    const std::string path = TestTempPath("sum_frames.xdf");
    std::remove(path.c_str());
    XtdDataFile file;
    ASSERT_EQ(file.Create(path.c_str(), 0, "Bilder"), nullptr);
    const int32_t ext[2] = {kW, kH};
    // Level 0 selects the array in the middle: it is created as Float, filled with zeros and
    // skipped by the pixel loop, whose condition tests level first.
    for (uint16_t level : {400, 0, 700}) {
        Arry a;
        a.InitN(level ? ArryElemType::Double : ArryElemType::Float, 2, ext);
        a.FillZero();
        for (uint32_t y = 0; level && y < kH; ++y)
            for (uint32_t x = 0; x < kW; ++x) {
                const uint32_t idx[2] = {x, y};
                dRGB16Pixel(level, level, level).StoreTo(reinterpret_cast<double*>(a.ElemAddress(idx, 1)));
            }
        ASSERT_EQ(file.WriteArray(a, 0, kXdfImageKey), nullptr);
    }
    // The container is closed before the job opens it by name.
    ASSERT_EQ(file.Close(true), nullptr);
    DroppedFiles files;
    files.SetEntry(0, path);
    FrameAccumulator acc;
    ImageViewParams view;
    RecordingSumHost host;
    MasterSumJob job(files, acc, -1, view, &host);
    job.Prepare();
    EXPECT_EQ(RunJobLoop(job), StepFinished);
    EXPECT_TRUE(host.errors.empty()) << host.errors.front();
    // The frame count is what shows that the float array was left out: its zeros would not change
    // the sum of 1100.
    EXPECT_EQ(acc.frameCount, 2u);
    EXPECT_EQ(acc.Cell(3, 5)[0], 400u + 700u);
}

// --- Darks and merging. ---

TEST_F(MasterDocument, DarkFromSixteenFramesIsTheirPerPixelMean)
{
    Sensor sensor;
    std::vector<std::vector<double>> frames(16, std::vector<double>(kW * kH));
    DroppedFiles files = Series("dark_mean_", 16, [&](int f, int x, int y) {
        // Rounded and clamped as WriteFrame does it, so the kept value equals the one in the file.
        // Storing it also avoids a second draw of noise.
        const double v = std::clamp(std::round(sensor.Dark(x, y)), 0.0, 65535.0);
        frames[f][y * kW + x] = v;
        return v;
    });
    MasterCreation c(doc, MasterKind::Dark, false, &files);
    RecordingSumHost host;
    Sum(c, host);
    ASSERT_EQ(c.FrameCount(), 16u);
    c.Finish(0.0, nullptr);
    ASSERT_TRUE(doc.Masters().dark.HasImage());
    // Each pixel is its sum divided by the frames, the remainder dropped.
    int wrong = 0;
    // Differences are counted and checked once; a check per pixel could report up to 128 * 96 =
    // 12288 failures.
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            uint32_t sum = 0;
            for (const auto& f : frames)
                sum += uint32_t(f[y * kW + x]);
            // Integer division gives the expected value: a sum of 6415 over 16 frames is 400.9375
            // and must come out as 400.
            wrong += DocPixel(doc.Masters().dark.image, x, y).Red() != sum / 16u;
        }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(doc.Masters().dark.weight, 16);
    EXPECT_EQ(doc.Masters().dark.description, PathFileName(files.Name(0)) + ", Stack(16)");
    EXPECT_TRUE(doc.View().ownParams.correctionFlags & MasterSet::kDarkOn);
}

struct MergeCase {
    const char* name;
    // With the five new frames of the test, the first two rows fit old + 5 * old / weight: 10 + 5
    // * 10 / 10 = 15 and 10 + 5 * 10 / 5 = 20. A smaller weight for the old master thus raises the
    // count. Weight 0 drops the old master and leaves the 5 new frames.
    int32_t oldCount;
    double weight;
    int32_t expectedCount;
};

const MergeCase kMergeCases[] = {
    {"WeightEqualToTheCount", 10, 10.0, 15},
    {"WeightBelowTheCount", 10, 5.0, 20},
    {"WeightZeroReplaces", 10, 0.0, 5},
};

void PrintTo(const MergeCase& c, std::ostream* os) { *os << c.name; }

class DarkMerge : public MasterDocument, public ::testing::WithParamInterface<MergeCase> {};

TEST_P(DarkMerge, CountFollowsTheWeight)
{
    const MergeCase& m = GetParam();
    doc.Masters().dark.image = GreyDocImage(kW, kH, 400);
    doc.Masters().dark.weight = m.oldCount;
    doc.Masters().dark.description = "alt (10 Bilder)";
    // The new frames have the same level as the old master, so the merged pixel must stay 400
    // under each weight, and only the count tells the cases apart.
    DroppedFiles files = Series("dark_merge_", 5, [](int, int, int) { return 400.0; });
    MasterCreation c(doc, MasterKind::Dark, true, &files);
    EXPECT_EQ(c.ExistingWeight(), m.oldCount);
    RecordingSumHost host;
    Sum(c, host);
    c.Finish(m.weight, nullptr);
    EXPECT_EQ(doc.Masters().dark.weight, m.expectedCount);
    EXPECT_EQ(DocPixel(doc.Masters().dark.image, 3, 3).Red(), 400);
}

INSTANTIATE_TEST_SUITE_P(Weights, DarkMerge, ::testing::ValuesIn(kMergeCases), PrintedCaseName());

TEST_F(MasterDocument, WeightEqualToMinusTheNewFramesIsRefused)
{
    doc.Masters().dark.image = GreyDocImage(kW, kH, 400);
    doc.Masters().dark.weight = 10;
    DroppedFiles files = Series("dark_neg_", 5, [](int, int, int) { return 400.0; });
    MasterCreation c(doc, MasterKind::Dark, true, &files);
    RecordingSumHost host;
    Sum(c, host);
    // The limit depends on the frames just summed: -5 + 5 leaves a total weight of zero, while -4
    // + 5 leaves 1, so a negative weight as such is accepted.
    EXPECT_FALSE(c.WeightUsable(-5.0));
    EXPECT_TRUE(c.WeightUsable(-4.0));
}

TEST_F(MasterDocument, CurrentImageWithoutListIsTheSingleSource)
{
    doc.SetLocalImage(GreyDocImage(kW, kH, 777), false);
    doc.SetDescription("Mein Dunkelbild");
    // With no file list given, the creation falls back to the document's current image.
    MasterCreation c(doc, MasterKind::Dark, false, nullptr);
    ASSERT_TRUE(c.FromCurrentImage());
    c.Prepare();
    // Takes the place of the sum job, as there are no files to run through.
    ASSERT_TRUE(c.SumCurrentImage());
    c.Finish(0.0, nullptr);
    EXPECT_EQ(DocPixel(doc.Masters().dark.image, 0, 0).Red(), 777);
    // The image's own description is carried over, without the ", Stack(n)" that a series of files
    // adds.
    EXPECT_EQ(doc.Masters().dark.description, "Mein Dunkelbild");
    EXPECT_EQ(doc.Masters().dark.path, "");
}

// --- End to end. ---

TEST_F(MasterDocument, LightsCalibratedByBuiltMastersStackFlatWithoutHotPixels)
{
    // One sensor makes all three series: dark current and hot pixels agree between them, while the
    // noise differs from frame to frame.
    Sensor sensor;
    DroppedFiles darks = Series("e2e_dark_", 16, [&](int, int x, int y) { return sensor.Dark(x, y); });
    DroppedFiles flats = Series("e2e_flat_", 16, [&](int, int x, int y) {
        // The dark current is added after the vignetting, so it is not dimmed towards the corners.
        // The flat therefore describes the vignetting correctly only once the dark has been
        // subtracted.
        return 20000.0 * Sensor::Vignetting(x, y) + sensor.Dark(x, y);
    });
    DroppedFiles lights = Series("e2e_light_", 16, [&](int, int x, int y) {
        return 3000.0 * Sensor::Vignetting(x, y) + sensor.Dark(x, y);
    });

    RecordingSumHost host;
    {
        MasterCreation dark(doc, MasterKind::Dark, false, &darks);
        Sum(dark, host);
        dark.Finish(0.0, nullptr);
    }
    {
        MasterCreation flat(doc, MasterKind::Flat, false, &flats);
        // This is a pointer to the document's own dark, not a copy. The dark has to be finished
        // first, and its image must stay in place while the flat is built.
        flat.flat.dark = &doc.Masters().dark.image;
        Sum(flat, host);
        flat.Finish(0.0, nullptr);
        EXPECT_NE(doc.Masters().flat.description.find(" -D"), std::string::npos) << doc.Masters().flat.description;
    }
    EXPECT_TRUE(host.errors.empty());
    ASSERT_TRUE(doc.View().ownParams.correctionFlags & MasterSet::kDarkOn);
    ASSERT_TRUE(doc.View().ownParams.correctionFlags & MasterSet::kFlatOn);

    CorrIterCopy calibration;
    // Set up only now, when both masters exist and their correction bits are on.
    doc.SetupCorrIter(calibration, 0);
    StackAccumulator acc;
    acc.SetSizeUnit(kW, kH);
    acc.Clear(false);
    for (int32_t f = 0; f < lights.Count(); ++f) {
        ImageFileIter reader;
        // The raw correction is handed to the reader before the file is opened, and each frame
        // gets a fresh reader.
        calibration.SetRawCorrection(reader);
        ASSERT_TRUE(reader.Open(lights.Name(f).c_str(), 0, true, FileKindUnknown)) << reader.ErrorText();
        ASSERT_TRUE(acc.AddFrame(reader, GetDefaultEntry(), &calibration, 0, nullptr)) << reader.ErrorText();
    }
    Arry result;
    acc.GetResult(0, 1.0, result);

    std::vector<double> means;
    // The frame divides into 4 by 3 blocks of 32 by 32 pixels. Averaging 1024 pixels makes the
    // noise negligible, so a difference between blocks points to remaining vignetting or dark
    // current.
    for (int by = 0; by + 32 <= kH; by += 32)
        for (int bx = 0; bx + 32 <= kW; bx += 32) {
            double sum = 0.0;
            for (int y = by; y < by + 32; ++y)
                for (int x = bx; x < bx + 32; ++x)
                    sum += DocPixel(result, x, y).Red();
            means.push_back(sum / 1024.0);
        }
    const auto [lo, hi] = std::minmax_element(means.begin(), means.end());
    // The smallest mean is the divisor of the next check, so it has to be positive.
    EXPECT_GT(*lo, 0.0);
    EXPECT_LE((*hi - *lo) / *lo, 0.005) << "block means " << *lo << " .. " << *hi;

    const double level = (*lo + *hi) / 2.0;
    // A hot pixel adds 15000 to a light of at most about 3000, so one left uncorrected would lie
    // far outside the 5 percent allowed.
    for (const auto& h : Sensor::kHot) {
        const double v = DocPixel(result, h[0], h[1]).Red();
        EXPECT_NEAR(v, level, 0.05 * level) << "hot pixel at " << h[0] << "," << h[1];
    }
}

TEST_F(MasterDocument, HotPixelImageOfADarkSeriesHoldsExactlyThePlantedPixels)
{
    Sensor sensor;
    DroppedFiles darks = Series("hot_dark_", 16, [&](int, int x, int y) { return sensor.Dark(x, y); });
    MasterCreation c(doc, MasterKind::HotPixel, false, &darks);
    // A hot-pixel image has no record of its own; it is stored in the place of the dark, which is
    // why the result is read from there.
    EXPECT_EQ(c.Record(), MasterKind::Dark);
    // The planted pixels stand 15000 above their surroundings, while the noise of a single frame
    // has a deviation of 4 and the dark current changes by about one count per pixel.
    c.hot.threshold = 20.0;
    c.hot.radius = 2;
    c.hot.options = 0x04; // median reference
    RecordingSumHost host;
    Sum(c, host);
    c.Finish(0.0, nullptr);
    const MasterFrame& dark = doc.Masters().dark;
    ASSERT_TRUE(dark.HasImage());
    EXPECT_EQ(dark.weight, 16);
    std::vector<std::pair<int, int>> found;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            if (DocPixel(dark.image, x, y).Red() != 0)
                found.emplace_back(x, y);
    std::vector<std::pair<int, int>> planted;
    for (const auto& h : Sensor::kHot)
        planted.emplace_back(h[0], h[1]);
    // The scan finds pixels row by row and the table has no particular order, so both lists are
    // sorted before they are compared.
    std::sort(found.begin(), found.end());
    std::sort(planted.begin(), planted.end());
    EXPECT_EQ(found, planted);
    EXPECT_EQ(dark.description.rfind("HotPixel: Schwelle=20, Median, R=2, ", 0), 0u) << dark.description;
}

}  // namespace ORV_UNITY_ID
