// The pass ends of a stack driven headless with a recording host: a plain
// stack finishes at its only pass end, sigma clipping runs exactly two
// passes, the sigma interpolation shows its progress, mixed RGB and Bayer
// frames refuse clipping, a skipped spread pass keeps the last complete
// mean, and the combination with the master.
#include "imagedoc/StackPassDecisions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <deque>
#include <new>
#include <ostream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "DocTestSupport.h"
#include "base/Errors.h"
#include "base/ProgressInfo.h"
#include "data/UnknownFile.h"
#include "image/FitsWriter.h"
#include "image/ImageFileIter.h"
#include "image/ImageViewParams.h"
#include "imagedoc/ImageDocument.h"
#include "imagedoc/StackSetup.h"
#include "stack/StackOptions.h"
#include "support/CaseNames.h"
#include "support/TestEnv.h"
#include "support/ListEntries.h"
#include "support/PlainFrame.h"

namespace ORV_UNITY_ID {

namespace {

// Drives a stack job without windows and checks what its pass ends decide. Frames are written to
// temporary FITS files, a job is built on their list and stepped until it ends, and the decisions
// object answers through a host that records each box, window and result. Dialog answers come from
// queues that a test fills before it steps the job or calls Finish. Run covers the passes; Finish
// is a separate call that installs or discards the result. The sigma settings are static and
// shared by the tests, so a test that changes them puts them back.
constexpr int kW = 32, kH = 24;

// Frames of a seeded texture around 3000, unshifted; the master (frame 0)
// brighter by a factor where asked.
ImageList TextureList(int frames, const std::string& tag)
{
    ImageList list;
    for (int f = 0; f < frames; ++f) {
        const std::string path = TestTempPath("passend_" + tag + std::to_string(f) + ".fits");
        // Each frame has its own fixed start value (101, 108, 115 and so on), so frames differ in
        // their noise but a repeated call with the same tag writes the same pixels again. The
        // comparison of two jobs in the skipped-pass test relies on this.
        uint32_t seed = 101u + 7u * static_cast<uint32_t>(f);
        const char* error = WriteFitsPlanes(path.c_str(), kW, kH, 1, false, false, [&](int, void* samples) {
            auto* s = static_cast<uint16_t*>(samples);
            for (int k = 0; k < kW * kH; ++k) {
                seed = seed * 1664525u + 1013904223u;
                // The top seven bits of the seed add 0 to 127 to a ramp of 0 to 240, so samples
                // lie between 2800 and 3167, well inside 16 bits. All frames share this level,
                // which is why the mix ratio later comes out near 1.
                s[k] = static_cast<uint16_t>(2800 + (k % 7) * 40 + (seed >> 25));
            }
        }, nullptr);
        EXPECT_EQ(error, nullptr);
        list.SetEntry(f, path);
        ImageListEntry e = MarkedEntry(f);
        e.Mismatch = 256;
        list.PutEntry(f, e);
    }
    list.Master_Index = 0;
    return list;
}

// A progress dialog that is always open and remembers its ranges.
class RecordingProgress : public ProgressInfo {
public:
    // Holds a reference to the host's vector, not a copy: the dialog object is handed out as a
    // unique_ptr and may be gone when the test looks, while the recorded ranges stay with the
    // host. The host must therefore outlive the dialog.
    explicit RecordingProgress(std::vector<int>& ranges) : ranges_(ranges) {}
    int EnsureWindow() override { return 1; }
    bool IsAborted() override { return false; }
    void SetRange(int, int high) override { ranges_.push_back(high); }
    void SetPos(int) override {}
    bool SetPosRel(int) override { return false; }

private:
    std::vector<int>& ranges_;
};

// Plays the user: each Ask method counts or records the question and takes its answer from the
// front of a queue, and the remaining methods note what they were given. The sigma question
// answers false once its queue is empty, but the spread and mix questions read the front
// unchecked, so a test must queue a result for each of those dialogs it provokes.
class RecordingHost : public StackResultHost {
public:
    std::vector<std::string> progressCaptions;
    std::vector<int> progressRanges;
    std::vector<std::string> errors, infos, shownTexts;
    std::vector<Arry> shown;
    std::deque<bool> sigmaAnswers;          // true: OK, false: Abbrechen
    std::deque<SpreadClipValues> spreadAnswers;
    std::deque<int> spreadResults;
    std::deque<MixDialogValues> mixAnswers;
    std::deque<int> mixResults;
    std::vector<double> mixWeightsSeen;
    int sigmaAsked = 0, spreadAsked = 0;
    uint32_t exportedCount = 0;
    std::string exportedText;
    bool installed = false, discarded = false, mixKept = false;
    Arry result;

    void ErrorBox(const std::string&, const std::string& text) override { errors.push_back(text); }
    void InfoBox(const std::string&, const std::string& text) override { infos.push_back(text); }
    bool AskYesNo(const std::string&, const std::string&) override { return true; }
    void ShowIntermediate(const std::string& text, Arry&& image, const ImageList&) override
    {
        shownTexts.push_back(text);
        shown.push_back(std::move(image));
    }
    bool AskSigmaExport(SigmaExportSettings&) override
    {
        ++sigmaAsked;
        // An empty queue means cancel, which ends the repeated asking after each OK. A test thus
        // queues just the OKs it wants and sees one more question than answers.
        if (sigmaAnswers.empty())
            return false;
        const bool ok = sigmaAnswers.front();
        sigmaAnswers.pop_front();
        return ok;
    }
    std::unique_ptr<ProgressInfo> OpenProgress(const char* caption) override
    {
        progressCaptions.push_back(caption);
        return std::make_unique<RecordingProgress>(progressRanges);
    }
    int AskSpreadClipping(bool, SpreadClipValues& values) override
    {
        ++spreadAsked;
        // Takes over the flags alone; the other two fields of a queued answer are ignored and the
        // caller's limits stay as passed in.
        values.flags = spreadAnswers.front().flags;
        spreadAnswers.pop_front();
        const int r = spreadResults.front();
        spreadResults.pop_front();
        return r;
    }
    int AskMixLimits(MixDialogValues& values) override
    {
        // Noted before the answer is applied, so the list shows the weight the dialog opened with,
        // including one estimated by the round before.
        mixWeightsSeen.push_back(values.weight);
        const int r = mixResults.front();
        mixResults.pop_front();
        if (!mixAnswers.empty()) {
            // A queued answer replaces the limits but must not touch the weight: its own weight
            // field is a filler 0.0, and copying it would wipe out the ratio that the estimate has
            // just put there.
            const double weight = values.weight;
            values = mixAnswers.front();
            values.weight = weight;
            mixAnswers.pop_front();
        }
        return r;
    }
    void KeepMixValues(const ImageList&) override { mixKept = true; }
    void ExportStack(const StackAccumulator& stack, int32_t, double, const std::string& text) override
    {
        // The accumulator is passed by reference, so the count is copied out here instead of
        // keeping a pointer to sums that belong to the job.
        exportedCount = stack.frameCount;
        exportedText = text;
    }
    void InstallResult(const std::string&, Arry&& image, const ImageList&) override
    {
        installed = true;
        result = std::move(image);
    }
    void Discard() override { discarded = true; }
    void FileError(const std::string&, const std::string& text) override { errors.push_back(text); }
    bool AskConstantWeight(const std::string&, int32_t&) override { return true; }
    void FrameAligned(const ImageListEntry&, const std::string&) override {}
};

// A complete stack ready to step: frames on disk, document, host, decisions and a started job. The
// order of the members matters, since they are constructed as declared: questions must exist
// before doc, and host and doc before decisions, which is built from both.
struct PassFixture {
    ImageList list;
    ImageViewParams view;
    ScriptedImageQuestions questions;
    ImageDocument doc{questions};
    RecordingHost host;
    StackPassDecisions decisions{host, doc};
    std::unique_ptr<StackJob> job;
    std::vector<std::string> captions;

    PassFixture(int frames, uint16_t options, const std::string& tag) : list(TextureList(frames, tag))
    {
        list.StackOptions = options;
        // Kappa is kept in hundredths, so 250 stands for 2.5.
        list.SigmaKappa = 250;
        job = std::make_unique<StackJob>(list, view);
        job->BuildFrameList();
        job->SetReference(job->list->GetEntry(job->list->Master_Index), false);
        job->accumulator.SetSizeUnit(kW, kH);
        // The master is read from entry 0, which TextureList also sets as Master_Index; the two
        // must name the same frame. StartStack comes last, once the frame list, the reference and
        // the size are set.
        const Arry master = ReadPlainFrame(list.Name(0));
        StartStack(*job, master, decisions);
    }

    // Steps to the end, counting the pass captions.
    int Run()
    {
        // Entered before the loop so that captions.back() is valid from the first comparison on.
        captions.push_back(job->PassCaption());
        for (;;) {
            const int r = job->Step();
            // Positive results count as going on, like StepContinue; whatever else Step returns
            // ends the loop and is handed to the test, for instance StepFinished or StepFailed.
            if (r == StepContinue || r > 0) {
                // A caption is added when it differs from the last one, so the many steps of one
                // pass leave a single entry: four plain frames give one caption, a sigma stack of
                // six gives two.
                if (job->index < 0 || captions.back() != job->PassCaption())
                    if (captions.back() != job->PassCaption())
                        captions.push_back(job->PassCaption());
                continue;
            }
            return r;
        }
    }
};

} // namespace

TEST(StackPassDecisions, PlainStackFinishesAtItsOnlyPassEnd)
{
    PassFixture f(4, kStackOptionsDefault, "plain");
    EXPECT_EQ(f.Run(), StepFinished);
    EXPECT_EQ(f.captions.size(), 1u);
    Arry expected;
    // Taken from the sums before Finish runs, so the expected image cannot be affected by anything
    // Finish does to the job.
    f.job->accumulator.GetResult(f.list.ZeroOffset, f.list.NormalGain, expected);
    EXPECT_EQ(f.decisions.Finish(*f.job, 1), StackPassDecisions::FinishDone);
    EXPECT_TRUE(f.host.installed);
    ASSERT_FALSE(f.host.result.IsEmpty());
    EXPECT_EQ(f.host.result.GetElemCount(), expected.GetElemCount());
    // Each element is a pixel of four 16-bit words, hence 8 bytes; the installed result must match
    // bit for bit, not just closely.
    EXPECT_EQ(std::memcmp(f.host.result.Data(), expected.Data(), 8 * expected.GetElemCount()), 0);
}

// A Bayer drizzle of mosaic frames shifted by whole pixels: the finish
// warns when the frames covered the Bayer phases unevenly (the least
// frequent phase at most 49 % of the most frequent one).
struct DrizzleFinishCase {
    const char* name;
    std::vector<std::pair<int, int>> shifts;  // the master first
    std::vector<std::string> infos;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in failure
// messages instead of the raw bytes of the struct.
void PrintTo(const DrizzleFinishCase& c, std::ostream* os) { *os << c.name; }

class DrizzleFinish : public testing::TestWithParam<DrizzleFinishCase> {};

TEST_P(DrizzleFinish, WarnsOfUnevenPhasesWithTheFrameCount)
{
    const DrizzleFinishCase& c = GetParam();
    const int pattern = 2;
    const int bayerCode = 0x1 | 0x2 | 0x8;  // pattern 2: bit 3
    // A sky gradient with a star, sampled by colour under the shift.
    auto sky = [](int colour, double x, double y) {
        // A Gaussian star centred at (14, 11) on a slope. With the shifts used here the values
        // stay between about 1300 and 12700, so the cast to 16 bits below neither wraps nor clips.
        const double star = 9000.0 * std::exp(-((x - 14) * (x - 14) + (y - 11) * (y - 11)) / 6.0);
        return (colour == 0 ? 2100.0 : colour == 1 ? 3300.0 : 1500.0) + 11 * x - 7 * y + star;
    };
    auto colourAt = [&](int x, int y) {
        // For pattern 2 the parity is 1 on even rows, which gives the colours 0, 1, 0, 1 there and
        // 1, 2, 1, 2 on odd rows. Colour 1 thus fills half of the mosaic and colours 0 and 2 a
        // quarter each.
        const int parity = (y + (pattern >> 1)) & 1;
        return ((pattern & 1) + x + parity) % 2 == 0 ? 1 : parity ? 0 : 2;
    };
    ImageList list;
    for (size_t f = 0; f < c.shifts.size(); ++f) {
        const auto [dx, dy] = c.shifts[f];
        const std::string path = TestTempPath(std::string("drizzle_finish_") + c.name + std::to_string(f) + ".fits");
        const char* error = WriteFitsPlanes(path.c_str(), kW, kH, 1, false, false, [&](int, void* samples) {
            auto* s = static_cast<uint16_t*>(samples);
            for (int y = 0; y < kH; ++y)
                for (int x = 0; x < kW; ++x)
                    s[y * kW + x] = static_cast<uint16_t>(std::lround(sky(colourAt(x, y), x - dx, y - dy)));
        }, nullptr);
        ASSERT_EQ(error, nullptr);
        list.SetEntry(static_cast<int32_t>(f), path);
        ImageListEntry e = MarkedEntry(static_cast<int32_t>(f));
        // Offsets are stored in 1/256 pixel: a shift of 2 becomes 512. The frame was sampled at x
        // - dx, so its content sits dx to the right, and sign and size here must agree with that.
        e.X = float(dx * 256.0);
        e.Y = float(dy * 256.0);
        e.Format = f == 0 ? 0 : bayerCode;
        list.PutEntry(static_cast<int32_t>(f), e);
    }
    list.Master_Index = 0;
    list.StackOptions = static_cast<uint16_t>(kStackOptionsDefault | StackOptBayerDrizzle);
    ImageViewParams view;
    // Carries the same pattern number as the mosaic written above, from bit 5 up: 0x10 | 0x1 | (2
    // << 5) is 0x51.
    view.format = uint16_t(0x10 | 0x1 | (pattern << 5));
    ScriptedImageQuestions questions;
    ImageDocument doc{questions};
    RecordingHost host;
    StackPassDecisions decisions{host, doc};
    StackJob job(list, view);
    job.accumulator.debayer.sizeMode = 0;  // sampled by colour: drizzled
    // Stops the case if the options and the format do not lead to drizzling; the checks on the
    // warning would otherwise say nothing about it.
    ASSERT_TRUE(job.accumulator.IsBayerDrizzle());
    job.BuildFrameList();
    job.SetReference(job.list->GetEntry(0), false);
    job.accumulator.SetSizeUnit(kW, kH);
    ASSERT_TRUE(StartStack(job, ReadPlainFrame(list.Name(0)), decisions));
    int r = 0;
    do
        r = job.Step();
    while (r == StepContinue || r > 0);
    ASSERT_EQ(r, StepFinished);
    EXPECT_EQ(job.accumulator.frameCount, c.shifts.size());
    EXPECT_EQ(decisions.Finish(job, 1), StackPassDecisions::FinishDone);
    EXPECT_TRUE(host.installed);
    EXPECT_EQ(host.infos, c.infos);
    EXPECT_TRUE(host.errors.empty());
}

// The phase of a frame is the parity of its shift in x and y, so (2, 0), (0, 2) and (0, 0) share
// one phase, and (2, -1) falls together with (0, 1). In HalfAsOften the ratio is 1 of 2, or 50 %,
// just above the 49 % limit; 1 of 3 gives the 33 % in the expected texts, whose frame count
// includes the master.
INSTANTIATE_TEST_SUITE_P(
    Cases, DrizzleFinish,
    testing::Values(DrizzleFinishCase{"AllPhasesOnce", {{0, 0}, {1, 0}, {0, 1}, {1, 1}}, {}},
                    // Phase counts 2, 2, 1, 1: half as often is enough.
                    DrizzleFinishCase{"HalfAsOften", {{0, 0}, {2, 0}, {1, 0}, {3, 0}, {0, 1}, {1, 1}}, {}},
                    // A phase never covered gives no measure (and no box).
                    DrizzleFinishCase{"OnePhaseMissing", {{0, 0}, {2, 0}, {0, 2}, {1, 0}}, {}},
                    // Counts 3, 1, 1, 1: 33 %.
                    DrizzleFinishCase{"ThreeOfOnePhase",
                                      {{0, 0}, {2, 0}, {0, 2}, {1, 0}, {0, 1}, {1, 1}},
                                      {"Achtung: Die Drizzle-Korrektur der 6 Bilder ohne Interpolation\n"
                                       "    ist von eingeschränkter Qualität (33%)!"}},
                    // Counts 3, 1, 2, 2 over the four phases: 33 %.
                    DrizzleFinishCase{"UnevenFourPhases",
                                      {{0, 0}, {2, 0}, {0, 2}, {1, 0}, {0, 1}, {2, -1}, {1, 1}, {-1, -1}},
                                      {"Achtung: Die Drizzle-Korrektur der 8 Bilder ohne Interpolation\n"
                                       "    ist von eingeschränkter Qualität (33%)!"}}),
    NamedCaseName());

TEST(StackPassDecisions, SigmaRunsExactlyTwoPassesWithTheDialogBetween)
{
    PassFixture f(6, kStackOptionsDefault | StackOptSigmaClip, "sigma");
    EXPECT_EQ(f.Run(), StepFinished);
    EXPECT_EQ(f.captions, (std::vector<std::string>{"Bildaddition wird ausgeführt (Durchgang 1 von 2):",
                                                    "Bildaddition wird ausgeführt (Durchgang 2 von 2):"}));
    // No answer is queued, so the single question is cancelled; the run still ends with
    // StepFinished, which shows that cancelling this dialog does not give up the stack.
    EXPECT_EQ(f.host.sigmaAsked, 1);
    EXPECT_EQ(f.job->combine.passIndex, 1);
    EXPECT_EQ(f.decisions.Finish(*f.job, 1), StackPassDecisions::FinishDone);
    EXPECT_TRUE(f.host.installed);
}

TEST(StackPassDecisions, SigmaDisplayOpensASpreadWindowAndTheLoopGoesOn)
{
    PassFixture f(5, kStackOptionsDefault | StackOptSigmaClip, "sigmashow");
    StackPassDecisions::sigmaSettings.showSigma = 1;
    f.host.sigmaAnswers = {true, true};
    EXPECT_EQ(f.Run(), StepFinished);
    // Put back right after the run and before the checks, because the settings are static and a
    // failed ASSERT would leave the test with the display still switched on for the next one.
    StackPassDecisions::sigmaSettings.showSigma = 0;
    // Two queued OKs each show a window and bring the dialog back; the third question meets the
    // empty queue and ends it.
    EXPECT_EQ(f.host.sigmaAsked, 3);
    ASSERT_EQ(f.host.shownTexts.size(), 2u);
    // Searching backwards from position 0 can match at the start alone, so this tests for a
    // prefix.
    EXPECT_EQ(f.host.shownTexts[0].rfind("Sigma {\n\r", 0), 0u);
}

// The interpolation of the pixels beyond the sigma limit shows its progress
// over the pixels whose colour values the window's text counts.
TEST(StackPassDecisions, SigmaInterpolationShowsItsProgressOverTheMarkedPixels)
{
    PassFixture f(5, kStackOptionsDefault | StackOptSigmaClip, "sigmainterp");
    // The whole struct is saved because three of its fields change below.
    const SigmaExportSettings saved = StackPassDecisions::sigmaSettings;
    StackPassDecisions::sigmaSettings.interpolate = 1;
    StackPassDecisions::sigmaSettings.threshold = 30.0;
    StackPassDecisions::sigmaSettings.brightLimit = 256.0;
    f.host.sigmaAnswers = {true};
    EXPECT_EQ(f.Run(), StepFinished);
    StackPassDecisions::sigmaSettings = saved;
    ASSERT_EQ(f.host.shownTexts.size(), 1u);
    const std::string& text = f.host.shownTexts[0];
    const size_t at = text.find("Interpolation Sigma (30: ");
    ASSERT_NE(at, std::string::npos) << text;
    // 25 is the length of the search text "Interpolation Sigma (30: ", so the number is read from
    // the character right behind it. The 30 in that text is the threshold set above; changing one
    // means changing the other.
    const int marked = std::atoi(text.c_str() + at + 25);
    EXPECT_GT(marked, 0);
    EXPECT_EQ(f.host.progressCaptions, std::vector<std::string>{"Sigma-Interpolation:"});
    ASSERT_FALSE(f.host.progressRanges.empty());
    // The text counts colour values, the progress the pixels that hold them.
    EXPECT_LE(f.host.progressRanges[0], marked);
    // A pixel holds one to three marked colour values: 10 pixels may account for 10 to 30 of them,
    // so the range times three must reach the count in the text.
    EXPECT_GE(f.host.progressRanges[0] * 3, marked);
}

TEST(StackPassDecisions, MixedRgbAndBayerRefusesClipping)
{
    PassFixture f(3, kStackOptionsDefault | StackOptSigmaClip, "mixed");
    // Set by hand, as the fixture writes single-plane frames. PassDone is then called directly
    // without any step, and it must refuse before the sigma dialog is asked.
    f.job->phase = 2; // a second round of RGB frames ran in this pass
    EXPECT_EQ(f.decisions.PassDone(*f.job), StackPassEnds::PassFinish);
    ASSERT_EQ(f.host.errors.size(), 1u);
    EXPECT_EQ(f.host.errors[0], kMixedClippingText);
    EXPECT_EQ(f.host.sigmaAsked, 0);
}

TEST(StackPassDecisions, SkippedSpreadPassThenOkKeepsTheLastCompleteMean)
{
    PassFixture f(5, kStackOptionsDefault | StackOptVarianceClip, "skip");
    f.job->flags = 1; // another iteration on, not shown automatically
    // Pass 0 runs whole; its end keeps the mean and starts pass 1.
    int r = 0;
    // Leaves the loop either when pass 1 begins or when a step ends the job early; the assertion
    // below tells the two apart.
    do {
        r = f.job->Step();
    } while (f.job->combine.passIndex == 0 && (r == StepContinue || r > 0));
    ASSERT_EQ(f.job->combine.passIndex, 1);
    // Two frames into pass 1, the user skips the rest; OK without another
    // iteration.
    f.job->Step();
    f.job->Step();
    f.host.spreadAnswers = {SpreadClipValues{0, 0, 0}};
    f.host.spreadResults = {1};
    // The mean reaches the user through ShowIntermediate, so the job itself ends by being
    // discarded although the dialog was answered with OK.
    EXPECT_EQ(f.decisions.PassSkipped(*f.job), StackPassEnds::PassDiscard);
    EXPECT_EQ(f.host.spreadAsked, 1);
    ASSERT_EQ(f.host.shown.size(), 1u);
    EXPECT_FALSE(f.host.shown[0].IsEmpty());
    // It is the mean of the complete pass 0, as a job that shows its first
    // intermediate result shows it at the end of pass 0.
    PassFixture shown(5, kStackOptionsDefault | StackOptVarianceClip, "skip");
    shown.job->flags = 1 | 4;
    // This fixture has no spread answers queued. The loop must stop as soon as pass 1 begins,
    // because the end of that pass asks the dialog.
    do {
        r = shown.job->Step();
    } while (shown.job->combine.passIndex == 0 && (r == StepContinue || r > 0));
    ASSERT_EQ(shown.host.shown.size(), 1u);
    const Arry& expected = shown.host.shown[0];
    ASSERT_EQ(f.host.shown[0].GetElemCount(), expected.GetElemCount());
    EXPECT_EQ(std::memcmp(f.host.shown[0].Data(), expected.Data(), 8 * expected.GetElemCount()), 0);
    // Its text counts the five frames of that pass.
    EXPECT_NE(f.host.shownTexts[0].find(" : Stack(5)"), std::string::npos) << f.host.shownTexts[0];
}

TEST(StackPassDecisions, CombinationCancelledDiscardsAndOkMixesWithAnEstimatedRatio)
{
    {
        PassFixture f(3, kStackOptionsDefault | StackOptCombineMaster, "mixcancel");
        ASSERT_EQ(f.Run(), StepFinished);
        // Result 0 is the dialog's cancel; 1 is OK and 2 asks for an estimate.
        f.host.mixResults = {0};
        EXPECT_EQ(f.decisions.Finish(*f.job, 1), StackPassDecisions::FinishDiscarded);
        EXPECT_TRUE(f.host.discarded);
        EXPECT_FALSE(f.host.installed);
    }
    PassFixture f(3, kStackOptionsDefault | StackOptCombineMaster, "mixok");
    ASSERT_EQ(f.Run(), StepFinished);
    // Estimate, then limits in the wrong order (refused), then OK.
    MixDialogValues limits{1.0, 250.0, 0.0, false};
    MixDialogValues wrong{100.0, 50.0, 0.0, false};
    // Round one opens with weight 5.0 and asks for an estimate between 1 and 250. Round two opens
    // with about 1.0, gets the limits 100 and 50 and is refused with an error. Round three opens
    // again and is accepted, so three weights are seen but one error.
    f.host.mixAnswers = {limits, wrong, limits};
    f.host.mixResults = {2, 1, 1};
    EXPECT_EQ(f.decisions.Finish(*f.job, 1), StackPassDecisions::FinishDone);
    ASSERT_EQ(f.host.mixWeightsSeen.size(), 3u);
    EXPECT_EQ(f.host.mixWeightsSeen[0], 5.0);
    // The stack (frames 1, 2) and the master have the same level: ratio 1.
    EXPECT_NEAR(f.host.mixWeightsSeen[1], 1.0, 0.02);
    ASSERT_EQ(f.host.errors.size(), 1u);
    EXPECT_EQ(f.host.errors[0], kMixLimitsOrderText);
    EXPECT_TRUE(f.host.mixKept);
    EXPECT_TRUE(f.host.installed);
    // The accepted weight must also end up in the job's list, not just in the dialog.
    EXPECT_NEAR(f.job->list->MixWeight, 1.0, 0.02);
}

TEST(StackPassDecisions, CloseOtherThanFinishDiscards)
{
    PassFixture f(3, kStackOptionsDefault, "close");
    ASSERT_EQ(f.Run(), StepFinished);
    // Finish takes how the window was closed: 1 accepts the stack, and 2 discards it even though
    // all passes ran through.
    EXPECT_EQ(f.decisions.Finish(*f.job, 2), StackPassDecisions::FinishDiscarded);
    EXPECT_TRUE(f.host.discarded);
    EXPECT_FALSE(f.host.installed);
}

TEST(StackPassDecisions, SpreadShownAutomaticallyThenOkDiscardsWithoutShowingAgain)
{
    PassFixture f(4, kStackOptionsDefault | StackOptVarianceClip, "auto");
    // Bit 0 asks for another iteration and bit 1 shows each mean automatically. The first answer,
    // 3, keeps both; the second, 2, drops bit 0 and so ends the iterations.
    f.job->flags = 1 | 2;
    // After pass 1: OK with another iteration; after pass 2: show
    // automatically stays on, another iteration off.
    f.host.spreadAnswers = {SpreadClipValues{0, 0, 3}, SpreadClipValues{0, 0, 2}};
    f.host.spreadResults = {1, 1};
    // StepFailed is the expected end here, not an error: the mean is already on display, so the
    // job is discarded after the final OK instead of installing a second copy.
    EXPECT_EQ(f.Run(), StepFailed);
    EXPECT_EQ(f.host.spreadAsked, 2);
    // One mean before each dialog, none after the final OK.
    EXPECT_EQ(f.host.shown.size(), 2u);
    // Pass 0 ends without a dialog, pass 1 asks and goes on, pass 2 asks and stops, which gives
    // two questions and a last index of 2.
    EXPECT_EQ(f.job->combine.passIndex, 2);
}

TEST(StackPassDecisions, SpreadDialogCancelDiscardsTheStack)
{
    PassFixture f(3, kStackOptionsDefault | StackOptVarianceClip, "cancel");
    f.job->flags = 1; // not shown automatically
    f.host.spreadAnswers = {SpreadClipValues{0, 0, 0}};
    f.host.spreadResults = {0};
    // Cancel ends the job with the same StepFailed as a final OK without iteration; the difference
    // is that no mean has been shown.
    EXPECT_EQ(f.Run(), StepFailed);
    EXPECT_EQ(f.host.spreadAsked, 1);
    EXPECT_TRUE(f.host.shown.empty());
}

// A stack whose sums hold no pixel is reported and given up, never shown
// as an empty result window.
TEST(StackPassDecisions, AResultWithoutPixelsIsReportedAndDiscarded)
{
    ImageList list = TextureList(2, "nodata");
    ImageViewParams view;
    ScriptedImageQuestions questions;
    ImageDocument doc{questions};
    RecordingHost host;
    StackPassDecisions decisions{host, doc};
    StackJob job(list, view);
    // No size is set and StartStack is not called, so the accumulator has received no frame when
    // Finish asks it for a result.
    job.BuildFrameList();
    EXPECT_EQ(decisions.Finish(job, 1), StackPassDecisions::FinishDiscarded);
    EXPECT_EQ(host.errors, std::vector<std::string>{"Das Bild enthält keine Daten!"});
    EXPECT_FALSE(host.installed);
    EXPECT_TRUE(host.discarded);
}

TEST(StackPassDecisions, FailuresReportTheirOwnTextAndMemoryOnlyForAllocation)
{
    // Taking the error by value with its concrete type matters: make_exception_ptr copies the
    // static type, so a std::exception parameter would slice it and lose the type that the text is
    // chosen by.
    const auto text = [](auto error) { return StackFailureText(std::make_exception_ptr(error)); };
    EXPECT_EQ(text(std::bad_alloc()), "Bildaddition abgebrochen: Nicht genug Speicher verfügbar!");
    EXPECT_EQ(text(AnyError("Bildgröße passt nicht!")), "Bildaddition abgebrochen: Bildgröße passt nicht!");
    EXPECT_EQ(text(std::runtime_error("")), "Bildaddition abgebrochen: Nicht genug Speicher verfügbar!");
}

TEST(StackPassDecisions, ExportOptionHandsTheSumsOverBeforeTheResultIsInstalled)
{
    PassFixture f(3, kStackOptionsDefault | StackOptExportSum, "export");
    ASSERT_EQ(f.Run(), StepFinished);
    EXPECT_EQ(f.decisions.Finish(*f.job, 1), StackPassDecisions::FinishDone);
    // The count includes the master: one master and two further frames make 3.
    EXPECT_EQ(f.host.exportedCount, 3u);
    EXPECT_NE(f.host.exportedText.find(" : Stack(3)"), std::string::npos);
    EXPECT_TRUE(f.host.installed);

    PassFixture plain(3, kStackOptionsDefault, "noexport");
    ASSERT_EQ(plain.Run(), StepFinished);
    plain.decisions.Finish(*plain.job, 1);
    // The count starts at 0 and is written by ExportStack alone, so 0 after a stack of three
    // frames means that the export was not called.
    EXPECT_EQ(plain.host.exportedCount, 0u);
}

}  // namespace ORV_UNITY_ID
