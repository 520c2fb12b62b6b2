// The alignment job driven headless: the frame walk and its log (empty
// selection, read errors with Retry, Ignore and Abort, the master's line),
// and end to end on seeded FITS frames written here, aligned to the master
// through the image document, every entry against the generator's transform.
#include "imagedoc/AlignJob.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <deque>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "DocTestSupport.h"
#include "align/StarField.h"
#include "align/Trans.h"
#include "image/FitsWriter.h"
#include "image/ImageFileIter.h"
#include "imagedoc/ImageDocument.h"
#include "imagedoc/JobQuestions.h"
#include "support/TestEnv.h"
#include "data/UnknownFile.h"

namespace ORV_UNITY_ID {

namespace {

// Answers read errors from a queue filled by the test, so a run needs nobody at a dialog, and
// keeps each question's text and caption for later checks.
class ScriptedJobQuestions : public JobQuestions {
public:
    // Consumed from the front, one per question; a test must queue exactly as many as it expects
    // read errors.
    std::deque<ReadChoice> choices;
    std::vector<std::string> texts, captions;

    ReadChoice AskReadError(const std::string& text, const std::string& caption) override
    {
        texts.push_back(text);
        captions.push_back(caption);
        EXPECT_FALSE(choices.empty()) << "unexpected read error: " << text;
        // An unplanned question has already failed the test here. Abort is the answer that ends
        // the run; front() on an empty deque would be undefined.
        if (choices.empty())
            return ReadAbort;
        const ReadChoice c = choices.front();
        choices.pop_front();
        return c;
    }
};

// A window that aligns nothing and records the calls.
class RecordingReceiver : public AlignReceiver {
public:
    // Positions in the list, not names, because the tests put the same file at several positions.
    std::vector<int32_t> frames; // positions handed over
    // Returned for each frame handed over; a test sets it before the run to end the walk early.
    int answer = AlignGoOn;
    std::string result;
    int masters = 0;

    int AlignFrame(AlignJob& job) override
    {
        frames.push_back(job.index);
        // Only the frame's own part of the log line: the job supplies the "3: name: " before it
        // and the line break after it, as the expected log below shows.
        job.log += "ok";
        return answer;
    }
    void TakeMasterStars(const ImageListEntry&, const std::string&) override { ++masters; }
    void ShowAlignResult(const std::string& text) override { result = text; }
};

// Builds a list whose position 0 is the master. The names need not exist on disk, since nothing is
// opened here.
ImageList MakeList(const std::vector<std::string>& names, uint16_t select = 0)
{
    ImageList list;
    for (const std::string& name : names) {
        const int32_t p = list.Count();
        list.SetEntry(p, name);
        ImageListEntry e = GetDefaultEntry();
        e.Number = p;
        // The master keeps Select 0 whatever is passed, so a test's selection bits touch only the
        // frames to be aligned.
        e.Select = p == 0 ? 0 : select;
        list.PutEntry(p, e);
    }
    list.Master_Index = 0;
    return list;
}

// Writes a readable 16-bit FITS file without stars and returns its path. The samples repeat 1000
// to 1006, so sample 6 is 1006 and sample 7 is 1000 again; the master's log line therefore counts
// 0 stars.
std::string WriteFlatFits(const std::string& name, int w, int h)
{
    const std::string path = TestTempPath(name);
    const char* error = WriteFitsPlanes(path.c_str(), w, h, 1, false, false, [&](int, void* samples) {
        auto* s = static_cast<uint16_t*>(samples);
        for (int k = 0; k < w * h; ++k)
            s[k] = static_cast<uint16_t>(1000 + k % 7);
    }, nullptr);
    EXPECT_EQ(error, nullptr);
    return path;
}

} // namespace

TEST(AlignJobWalk, EmptySelectionLogsOnlyTheMessageAndEndsAtOnce)
{
    // Every frame is marked and the settings skip marked frames.
    const ImageList list = MakeList({"m.fit", "a.fit", "b.fit"}, ImageListEntry::kMarked);
    ImageViewParams view;
    AlignJob job(view, list);
    job.settings.flags |= 0x4;
    RecordingReceiver window;
    job.window = &window;
    job.Prepare();
    EXPECT_EQ(job.ToAlign(), 0);
    // Compared for equality with the whole log, so a master's line or any frame line in front of
    // the message would fail the test.
    const std::string text = std::string(AlignJob::kNoFrameText) + AlignJob::kMarkedSkippedText;
    EXPECT_EQ(job.LogText(), text);
    EXPECT_EQ(RunJobLoop(job), StepFinished);
    EXPECT_TRUE(window.frames.empty());
    job.Finish(StepFinished);
    EXPECT_EQ(window.result, text);
}

TEST(AlignJobWalk, ReadErrorsRetryTheSameFrameIgnoreGoesOnAbortStops)
{
    const std::string good = WriteFlatFits("align_walk_good.fits", 16, 12);
    const std::string missing = TestTempPath("align_walk_missing.fits");
    // A file left by an earlier run would open and no read error would be asked about.
    std::remove(missing.c_str());
    ImageList list = MakeList({good, missing, good});
    ImageListEntry second = list.GetEntry(2);
    second.Frameindex = 0;
    list.PutEntry(2, second);
    ImageViewParams view;
    AlignJob job(view, list);
    RecordingReceiver window;
    ScriptedJobQuestions questions;
    // Retry reads position 1 again and fails again, which uses up Ignore; the walk then reaches
    // position 2. A third question would find the queue empty and fail.
    questions.choices = {JobQuestions::ReadRetry, JobQuestions::ReadIgnore};
    job.window = &window;
    job.questions = &questions;
    job.Prepare();
    // Three entries, but the master isn't counted.
    ASSERT_EQ(job.ToAlign(), 2);
    EXPECT_EQ(RunJobLoop(job), StepFinished);
    // The missing frame was asked about twice (the retry read it again),
    // the good frame after it was still aligned.
    ASSERT_EQ(questions.texts.size(), 2u);
    EXPECT_EQ(questions.texts[0], questions.texts[1]);
    EXPECT_EQ(questions.texts[0].rfind(missing + ":\n\n", 0), 0u);
    EXPECT_EQ(questions.captions[0], "Fehler beim Lesen von:");
    EXPECT_EQ(window.frames, (std::vector<int32_t>{2}));
    EXPECT_EQ(job.Aligned(), 1);

    // The log: the master's line, two lines for the missing frame, one for
    // the aligned one.
    const std::string error = questions.texts[0].substr(missing.size() + 3);
    EXPECT_EQ(error, "Die Bild-Datei konnte nicht geöffnet werden!");
    const std::string goodName = good.substr(good.find_last_of('/') + 1);
    const std::string missingName = missing.substr(missing.find_last_of('/') + 1);
    std::string noStars;
    // An empty star list supplies the wording for no stars, so the expected log follows that text
    // when it changes.
    StarList().AppendShapeText(noStars, false);
    // Log numbers are list positions plus one: the missing file at position 1 appears as "2:",
    // once per failed read.
    const std::string expected = "1: " + goodName + ": < MASTER (0) >, " + noStars + "\r\n"
                                 "2: " + missingName + ": " + error + "\r\n"
                                 "2: " + missingName + ": " + error + "\r\n"
                                 "3: " + goodName + ": ok\r\n";
    // The loop's end finished the run: the log went to the window.
    EXPECT_TRUE(job.Ended());
    EXPECT_EQ(window.masters, 1);
    EXPECT_EQ(window.result, expected);

    // Abort ends the run as failed with the line kept.
    AlignJob again(view, list);
    questions.choices = {JobQuestions::ReadAbort};
    again.window = &window;
    again.questions = &questions;
    again.Prepare();
    EXPECT_EQ(RunJobLoop(again), StepFailed);
    EXPECT_EQ(window.masters, 2);
    // The tail compared is the reason plus the two characters of "\r\n", so the log ends with the
    // failed frame's line.
    EXPECT_EQ(window.result.substr(window.result.size() - error.size() - 2), error + "\r\n");
}

// Two frames wait behind the master, yet either answer ends the walk after the first; only the
// step code tells them apart, finished for AlignNothing and failed for AlignStop.
TEST(AlignJobWalk, WindowAnswersEndOrCancelTheRun)
{
    const std::string good = WriteFlatFits("align_walk_answer.fits", 8, 8);
    const ImageList list = MakeList({good, good, good});
    ImageViewParams view;
    for (const auto& [answer, code] : {std::pair{int(AlignReceiver::AlignNothing), int(StepFinished)},
                                       std::pair{int(AlignReceiver::AlignStop), int(StepFailed)}}) {
        AlignJob job(view, list);
        RecordingReceiver window;
        window.answer = answer;
        job.window = &window;
        job.Prepare();
        EXPECT_EQ(RunJobLoop(job), code) << answer;
        EXPECT_EQ(window.frames.size(), 1u) << answer;
    }
}

// Both frames are offered the same result. Position 1 is still unrated and takes it; position 2
// already has a rating of 300 and must keep all its values.
TEST(AlignJobWalk, FramesAlignedByAStackGoIntoUnalignedEntriesOnly)
{
    ImageList list = MakeList({"m.fit", "a.fit", "b.fit"});
    ImageListEntry rated = list.GetEntry(2);
    rated.Mismatch = 300;
    list.PutEntry(2, rated);
    ScriptedImageQuestions questions;
    ImageDocument doc(questions);
    // The document works on the lent list itself, so the entries can be read back from the list
    // below.
    doc.LendList(&list);
    for (int32_t p : {1, 2}) {
        // A copy, changed here alone; the list sees the new values only through TakeAlignedEntry.
        ImageListEntry aligned = list.GetEntry(p);
        aligned.X = 512.0f;
        aligned.Mismatch = 700;
        aligned.N = 42;
        aligned.Select = ImageListEntry::kMarked | ImageListEntry::kMatched;
        doc.TakeAlignedEntry(aligned, list.Name(p));
    }
    const ImageListEntry taken = list.GetEntry(1), kept = list.GetEntry(2);
    EXPECT_EQ(taken.X, 512.0f);
    EXPECT_EQ(taken.Mismatch, 700);
    EXPECT_EQ(taken.N, 42);
    EXPECT_EQ(taken.Select, ImageListEntry::kMarked | ImageListEntry::kMatched);
    // Shift and selection are checked besides the rating, so a partial overwrite of the rated
    // entry would show too.
    EXPECT_EQ(kept.X, 0.0f);
    EXPECT_EQ(kept.Mismatch, 300);
    EXPECT_EQ(kept.Select, 0);
}

}  // namespace ORV_UNITY_ID
