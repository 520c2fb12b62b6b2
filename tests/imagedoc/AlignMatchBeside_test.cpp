// The alignment matches each frame beside the search for the next frame's
// stars: on fields like users have (a sky gradient, blended pairs, hot pixels
// of the sensor, a frame of another field that fails to match, a frame
// another program cut short) the entries, the log, the questions and where a
// run ends are the same on several threads, where the search runs ahead, as
// on one, where each frame is searched and matched in its own step; also
// when the user stops the run or answers the question about an entry that
// moved. Each frame's stars are its own, and each frame is matched and
// stored in its own step.
#include "imagedoc/AlignJob.h"

#include <gtest/gtest.h>
#include <omp.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <deque>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "DocTestSupport.h"
#include "align/StarField.h"
#include "align/Trans.h"
#include "data/UnknownFile.h"
#include "image/ColourPlaneIter.h"
#include "image/FitsWriter.h"
#include "image/GreyBlock.h"
#include "image/ImageDataFormat.h"
#include "image/ImageFileIter.h"
#include "imagedoc/ImageDocument.h"
#include "imagedoc/JobQuestions.h"
#include "support/AlignGridError.h"
#include "support/TestEnv.h"

namespace ORV_UNITY_ID {

namespace {

// Above the size whose stars are searched on one thread.
constexpr int32_t kWidth = 640, kHeight = 480;
constexpr int kFrames = 8;
constexpr double kSky = 900.0, kNoise = 6.0;
constexpr int kOtherField = 4; // a frame of another part of the sky

struct Field {
    ImageList list;
    std::vector<TRANS> truths;
};

std::string WritePlane(const StarPlane& plane, const std::string& name)
{
    const std::string path = TestTempPath(name);
    const char* error = WriteFitsPlanes(path.c_str(), kWidth, kHeight, 1, false, false, [&](int, void* samples) {
        std::memcpy(samples, plane.pixels, sizeof(uint16_t) * kWidth * kHeight);
    }, nullptr);
    EXPECT_EQ(error, nullptr);
    return path;
}

// A master and kFrames shifted, slightly turned frames of one field with
// blended pairs, on a sky that rises across the frame, with the sensor's
// hot pixels in the same places in every frame; frame kOtherField shows
// another field.
Field WriteField(const std::string& tag)
{
    const std::vector<FieldStar> catalogue =
        RealisticCatalogue(41, 220, kWidth / 2.0 + 20, kHeight / 2.0 + 20, kNoise, 8.0, 600.0, 0.2);
    const std::vector<FieldStar> elsewhere =
        RealisticCatalogue(97, 220, kWidth / 2.0 + 20, kHeight / 2.0 + 20, kNoise, 8.0, 600.0, 0.2);
    const std::vector<std::pair<int32_t, int32_t>> hot =
        HotPixelsBeside(catalogue, 12, kWidth / 2.0, kHeight / 2.0, 3);
    std::mt19937_64 rng(11);
    std::uniform_real_distribution<double> shift(-9.0, 9.0), turn(-0.6, 0.6);
    Field out;
    for (int f = 0; f <= kFrames; ++f) {
        TRANS truth;
        truth.SetRotScale(f ? shift(rng) : 0.0, f ? shift(rng) : 0.0, f ? turn(rng) * M_PI / 180.0 : 0.0, 1.0);
        StarField field(kWidth, kHeight, kSky, kNoise, 500 + f);
        field.AddSkyGradient(0.3, 0.4 + 0.1 * f);
        for (const FieldStar& s : f == kOtherField ? elsewhere : catalogue) {
            FieldStar i = s;
            TransApply(truth, i.x, i.y, 1);
            i.x += kWidth / 2.0, i.y += kHeight / 2.0;
            if (i.x > 6 && i.y > 6 && i.x < kWidth - 7 && i.y < kHeight - 7)
                field.AddStar(i);
        }
        for (const auto& [x, y] : hot)
            if (x >= 0 && y >= 0 && x < kWidth && y < kHeight)
                field.AddHotPixel(x, y, 20000.0);
        const std::string path = WritePlane(field.Render(), "align_beside_" + tag + "_" + std::to_string(f) + ".fits");
        out.list.SetEntry(f, path);
        ImageListEntry e = GetDefaultEntry();
        e.Number = f;
        out.list.PutEntry(f, e);
        out.truths.push_back(truth);
    }
    out.list.Master_Index = 0;
    return out;
}

// Mean distance over a grid of the frame between the entry's transform and
// the truth.
double GridError(const TRANS& got, const TRANS& truth)
{
    return align_grid::GridError(got, truth, kWidth, kHeight);
}

class ScriptedReadErrors : public JobQuestions {
public:
    std::deque<ReadChoice> choices;
    std::vector<std::string> texts;

    ReadChoice AskReadError(const std::string& text, const std::string&) override
    {
        texts.push_back(text);
        if (choices.empty())
            return ReadAbort;
        const ReadChoice c = choices.front();
        choices.pop_front();
        return c;
    }
};

struct LogObserver : RecordingObserver {
    std::string result;
    void AlignResultReady(const std::string& text) override { result = text; }
};

// How a run goes.
struct Scenario {
    const char* name;
    int cutShort = -1;     // a frame cut short after its header, as a copy stopped half way leaves it
    std::vector<JobQuestions::ReadChoice> readChoices;
    int stopAfter = -1;    // the user stops the run after this many steps
    int movedTwice = -1;   // a frame whose entry moved in the window's list and is there twice
    std::vector<ImageQuestions::Answer> answers;
    int matched;           // frames matched and stored
};

std::ostream& operator<<(std::ostream& os, const Scenario& s) { return os << s.name; }

struct AlignRun {
    std::vector<std::vector<uint8_t>> entries; // each entry's fields, byte for byte
    std::vector<ImageListEntry> raw;
    std::string log;
    std::vector<std::string> readQuestions, entryQuestions;
    std::vector<StepResult> steps;
    int32_t aligned = 0, foundAhead = 0;
};

std::vector<uint8_t> EntryBytes(const ImageListEntry& e)
{
    std::vector<uint8_t> bytes;
    auto put = [&](const auto& v) {
        const auto* b = reinterpret_cast<const uint8_t*>(&v);
        bytes.insert(bytes.end(), b, b + sizeof v);
    };
    put(e.X), put(e.Y), put(e.Angle), put(e.Scaling), put(e.Mismatch), put(e.Select), put(e.Number), put(e.Trans.A),
        put(e.Trans.B), put(e.Trans.C), put(e.Trans.I), put(e.Trans.J), put(e.Trans.K), put(e.Trans.L),
        put(e.Trans.order), put(e.FWHM), put(e.N), put(e.Nsub), put(e.Ex), put(e.phi), put(e.Chi2), put(e.Drift);
    return bytes;
}

AlignRun Align(const Field& field, const Scenario& s, int threads)
{
    const int kept = omp_get_max_threads();
    omp_set_num_threads(threads);
    ImageList list = field.list;
    ScriptedImageQuestions questions;
    questions.answers.assign(s.answers.begin(), s.answers.end());
    LogObserver observer;
    ImageDocument doc(questions, &observer);
    doc.LendList(&list);
    ImageFileIter iter;
    EXPECT_TRUE(iter.Open(list.Name(0).c_str(), 0, true, FileKindUnknown)) << iter.ErrorText();
    doc.Alignment().masterStars.settings = doc.Alignment().matchSettings.detection;
    EXPECT_GE(doc.Alignment().masterStars.DetectInImage(*iter.GetArray(), 0, nullptr, false), 100);
    AlignJob job(doc.View().ownParams, list);
    job.settings = doc.Alignment().matchSettings;
    job.masterStars = doc.Alignment().masterStars;
    job.window = &doc;
    ScriptedReadErrors readErrors;
    readErrors.choices.assign(s.readChoices.begin(), s.readChoices.end());
    job.questions = &readErrors;
    if (s.movedTwice > 0) {
        // Meanwhile the window's list holds the frame twice under other
        // numbers.
        const ImageListEntry e = list.GetEntry(s.movedTwice);
        for (int copy = 0; copy < 2; ++copy) {
            ImageListEntry moved = e;
            moved.Number = 40 + copy;
            const int32_t p = copy == 0 ? s.movedTwice : list.Count();
            list.SetEntry(p, field.list.Name(s.movedTwice));
            list.PutEntry(p, moved);
        }
    }
    AlignRun run;
    job.Prepare();
    // Step by step, as the progress dialog drives it; the user's stop ends
    // the run between two steps.
    StepResult r;
    int steps = 0;
    while ((r = job.Step()) >= 0) {
        run.steps.push_back(r);
        if (++steps == s.stopAfter)
            break;
    }
    run.steps.push_back(r);
    job.Finish(r >= 0 || r == StepFailed ? StepFailed : StepFinished);
    EXPECT_FALSE(job.Frame().HasSource());
    run.aligned = job.Aligned();
    run.foundAhead = job.FoundAhead();
    run.log = observer.result;
    run.readQuestions = readErrors.texts;
    run.entryQuestions = questions.texts;
    EXPECT_TRUE(questions.answers.empty()) << s.name;
    for (int32_t p = 0; p < list.Count(); ++p) {
        run.raw.push_back(list.GetEntry(p));
        run.entries.push_back(EntryBytes(list.GetEntry(p)));
    }
    omp_set_num_threads(kept);
    return run;
}

class AlignMatchBeside : public testing::TestWithParam<Scenario> {};

} // namespace

TEST_P(AlignMatchBeside, RunsAsOnOneThread)
{
    const Scenario& s = GetParam();
    Field field = WriteField(s.name);
    if (s.cutShort > 0) {
        // Another program stopped writing the file after its header.
        const std::string path = field.list.Name(s.cutShort);
        std::ifstream in(path, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        in.close();
        std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), 2880 + 4000);
    }
    const AlignRun one = Align(field, s, 1);
    EXPECT_EQ(one.foundAhead, 0);
    // Each matched frame's entry holds its own frame's transform; the frame
    // of another field is not matched.
    int matched = 0;
    for (int f = 1; f <= kFrames; ++f) {
        const ImageListEntry& e = one.raw[static_cast<size_t>(f)];
        if (!(e.Select & ImageListEntry::kMatched))
            continue;
        ++matched;
        EXPECT_NE(f, kOtherField);
        EXPECT_LT(GridError(e.Trans, field.truths[static_cast<size_t>(f)]), 0.05) << s.name << " frame " << f;
    }
    EXPECT_EQ(matched, s.matched) << one.log;
    for (const int threads : {2, 4}) {
        const AlignRun several = Align(field, s, threads);
        EXPECT_GT(several.foundAhead, 0) << threads;
        EXPECT_EQ(several.log, one.log) << threads;
        EXPECT_EQ(several.steps, one.steps) << threads;
        EXPECT_EQ(several.aligned, one.aligned) << threads;
        EXPECT_EQ(several.readQuestions, one.readQuestions) << threads;
        EXPECT_EQ(several.entryQuestions, one.entryQuestions) << threads;
        ASSERT_EQ(several.entries.size(), one.entries.size());
        for (size_t p = 0; p < one.entries.size(); ++p)
            EXPECT_TRUE(several.entries[p] == one.entries[p]) << s.name << " on " << threads << ", entry " << p;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Runs, AlignMatchBeside,
    testing::Values(Scenario{"whole", -1, {}, -1, -1, {}, kFrames - 1},
                    Scenario{"cut_short", 5, {JobQuestions::ReadRetry, JobQuestions::ReadIgnore}, -1, -1, {}, kFrames - 2},
                    Scenario{"cut_short_abort", 3, {JobQuestions::ReadAbort}, -1, -1, {}, 2},
                    Scenario{"stop", -1, {}, 3, -1, {}, 3},
                    Scenario{"stop_at_other", -1, {}, kOtherField, -1, {}, kOtherField - 1},
                    Scenario{"moved_yes", -1, {}, -1, 3, {ImageQuestions::Yes}, kFrames - 1},
                    Scenario{"moved_no", -1, {}, -1, 3, {ImageQuestions::No}, kFrames - 2},
                    Scenario{"moved_cancel", -1, {}, -1, 3, {ImageQuestions::Cancel}, 2}),
    [](const testing::TestParamInfo<Scenario>& info) { return std::string(info.param.name); });

namespace {

// A window that takes each frame's stars from the job and matches beside
// the next search, recording what it got.
class StarRecorder : public AlignReceiver {
public:
    std::vector<int32_t> frames;          // the frame of each step
    std::vector<int32_t> matchedFrames;   // the frame in hand when its match ran
    std::vector<std::vector<StarRecord>> stars;
    std::vector<int32_t> counts;

    int AlignFrame(AlignJob& job) override
    {
        const std::optional<PlaneSource> image = PlaneSource::OfFrame(job.Frame());
        if (!image)
            return AlignGoOn;
        frames.push_back(job.index);
        int32_t found = 0;
        const int32_t format = GetImageDataFormat(job.params, job.list->GetEntry(job.index).Format);
        StarList& list = job.FindStars(*image, format, found);
        counts.push_back(found);
        std::vector<StarRecord> records;
        for (int32_t i = 0; i < list.Count(); ++i)
            records.push_back(list.Star(i));
        stars.push_back(records);
        const int32_t index = job.index;
        job.MatchBeside([&, index] { matchedFrames.push_back(index); });
        return AlignGoOn;
    }
    void TakeMasterStars(const ImageListEntry&, const std::string&) override {}
    void ShowAlignResult(const std::string&) override {}
};

} // namespace

TEST(AlignMatchBesideStars, EachFrameGetsItsOwnStarsAndIsMatchedInItsOwnStep)
{
    const Field field = WriteField("own");
    const int kept = omp_get_max_threads();
    omp_set_num_threads(4);
    AlignJob job(ImageViewParams(), field.list);
    StarRecorder window;
    job.window = &window;
    job.Prepare();
    int steps = 0;
    while (job.Step() >= 0) {
        ++steps;
        // The match of the step's frame ran within the step.
        ASSERT_EQ(window.matchedFrames.size(), static_cast<size_t>(steps));
        EXPECT_EQ(window.matchedFrames.back(), window.frames.back());
    }
    job.Finish(StepFinished);
    omp_set_num_threads(kept);
    EXPECT_EQ(job.FoundAhead(), kFrames - 1);
    ASSERT_EQ(window.frames.size(), static_cast<size_t>(kFrames));
    for (int f = 1; f <= kFrames; ++f) {
        const size_t k = static_cast<size_t>(f - 1);
        EXPECT_EQ(window.frames[k], f);
        // The frame's stars searched on their own.
        ImageFileIter iter;
        iter.greyFrames = kGreyRows;
        ASSERT_TRUE(iter.Open(field.list.Name(f).c_str(), 0, true, FileKindUnknown));
        const std::optional<PlaneSource> image = PlaneSource::OfFrame(iter);
        ASSERT_TRUE(image.has_value());
        StarList own;
        own.settings = job.settings.detection;
        const int32_t found =
            own.DetectInImage(*image, GetImageDataFormat(job.params, field.list.GetEntry(f).Format), nullptr, false);
        EXPECT_GT(found, 50) << f;
        EXPECT_EQ(window.counts[k], found) << f;
        ASSERT_EQ(window.stars[k].size(), static_cast<size_t>(own.Count())) << f;
        for (int32_t i = 0; i < own.Count(); ++i)
            ASSERT_EQ(std::memcmp(&window.stars[k][static_cast<size_t>(i)], &own.Star(i), sizeof(StarRecord)), 0)
                << "frame " << f << ", star " << i;
    }
}

}  // namespace ORV_UNITY_ID
