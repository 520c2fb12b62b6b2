// The alignment reads its next frame while the current one is aligned: the
// entries it finds and its log are the same on one thread, where nothing is
// read ahead, and on several, also when a frame of the list cannot be read.
// Grey frames, whose stars are found in their samples (kept in the file's
// row order), align as the same frames stored as three equal colour planes
// (read as packed pixels).
#include "imagedoc/AlignJob.h"

#include <gtest/gtest.h>
#include <omp.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "DocTestSupport.h"
#include "align/StarField.h"
#include "align/Trans.h"
#include "data/UnknownFile.h"
#include "image/FitsWriter.h"
#include "image/ImageFileIter.h"
#include "imagedoc/ImageDocument.h"
#include "support/TestEnv.h"

namespace ORV_UNITY_ID {

namespace {

constexpr int32_t kSize = 256;
constexpr int kFrames = 6;

std::string WriteField(StarField& field, const std::string& name, int planes)
{
    const StarPlane plane = field.Render();
    const std::string path = TestTempPath(name);
    const char* error = WriteFitsPlanes(path.c_str(), kSize, kSize, planes, false, false, [&](int, void* samples) {
        std::memcpy(samples, plane.pixels, sizeof(uint16_t) * kSize * kSize);
    }, nullptr);
    EXPECT_EQ(error, nullptr);
    return path;
}

// The list of a master and shifted, slightly turned frames of one field,
// each frame of the given planes (all equal).
ImageList FieldList(const std::string& tag, int planes = 1)
{
    const std::vector<FieldStar> catalogue = StarCatalogue(77, 60, 110.0, 1000.0, 5.0);
    std::mt19937_64 rng(5);
    std::uniform_real_distribution<double> shift(-6.0, 6.0), turn(-0.5, 0.5);
    ImageList list;
    for (int f = 0; f <= kFrames; ++f) {
        TRANS truth;
        truth.SetRotScale(f ? shift(rng) : 0.0, f ? shift(rng) : 0.0, f ? turn(rng) * M_PI / 180.0 : 0.0, 1.0);
        StarField field(kSize, kSize, 1000.0, 5.0, 300 + f);
        for (const FieldStar& s : catalogue) {
            FieldStar i = s;
            TransApply(truth, i.x, i.y, 1);
            if (std::fabs(i.x) < kSize / 2 - 8 && std::fabs(i.y) < kSize / 2 - 8) {
                i.x += kSize / 2, i.y += kSize / 2;
                field.AddStar(i);
            }
        }
        list.SetEntry(f, WriteField(field, "align_ahead_" + tag + "_" + std::to_string(f) + ".fits", planes));
        ImageListEntry e = GetDefaultEntry();
        e.Number = f;
        list.PutEntry(f, e);
    }
    list.Master_Index = 0;
    return list;
}

struct LogObserver : RecordingObserver {
    std::string result;
    void AlignResultReady(const std::string& text) override { result = text; }
};

struct AlignRun {
    std::vector<std::vector<uint8_t>> entries; // each entry's fields, byte for byte
    std::string log;
    int32_t aligned = 0;
};

// The alignment of a copy of list on the given threads; rowFrames (when
// given) counts the frames the job held in their file's row order.
AlignRun Align(const ImageList& source, int threads, int* rowFrames = nullptr)
{
    const int kept = omp_get_max_threads();
    omp_set_num_threads(threads);
    ImageList list = source;
    ScriptedImageQuestions questions;
    LogObserver observer;
    ImageDocument doc(questions, &observer);
    doc.LendList(&list);
    doc.Alignment().matchSettings.detection.threshold = 3.0;
    ImageFileIter iter;
    EXPECT_TRUE(iter.Open(list.Name(0).c_str(), 0, true, FileKindUnknown)) << iter.ErrorText();
    doc.Alignment().masterStars.settings = doc.Alignment().matchSettings.detection;
    EXPECT_GE(doc.Alignment().masterStars.DetectInImage(*iter.GetArray(), 0, nullptr, false), 20);
    AlignJob job(doc.View().ownParams, list);
    job.settings = doc.Alignment().matchSettings;
    job.masterStars = doc.Alignment().masterStars;
    job.window = &doc;
    job.Prepare();
    if (rowFrames) {
        // Step by step, as the progress dialog drives it.
        StepResult r;
        while ((r = job.Step()) >= 0)
            *rowFrames += job.Frame().SourceKind() == kSourceGreyRows ? 1 : 0;
        EXPECT_EQ(r, StepFinished);
    } else {
        EXPECT_EQ(RunJobLoop(job), StepFinished);
    }
    job.Finish(StepFinished);
    EXPECT_FALSE(job.Frame().HasSource());
    AlignRun run;
    run.aligned = job.Aligned();
    run.log = observer.result;
    for (int32_t p = 0; p < list.Count(); ++p) {
        const ImageListEntry e = list.GetEntry(p);
        std::vector<uint8_t> bytes;
        auto put = [&](const auto& v) {
            const auto* b = reinterpret_cast<const uint8_t*>(&v);
            bytes.insert(bytes.end(), b, b + sizeof v);
        };
        put(e.X), put(e.Y), put(e.Angle), put(e.Scaling), put(e.Mismatch), put(e.Select), put(e.Trans.A),
            put(e.Trans.B), put(e.Trans.C), put(e.Trans.I), put(e.Trans.J), put(e.Trans.K), put(e.Trans.L), put(e.FWHM);
        run.entries.push_back(bytes);
    }
    omp_set_num_threads(kept);
    return run;
}

} // namespace

TEST(AlignReadAhead, EntriesAndLogAreTheSameOnOneAndSeveralThreads)
{
    const ImageList list = FieldList("plain");
    const AlignRun one = Align(list, 1);
    EXPECT_EQ(one.aligned, kFrames);
    EXPECT_NE(one.log.find("align_ahead_plain_6.fits"), std::string::npos) << one.log;
    for (const int threads : {2, 4}) {
        const AlignRun several = Align(list, threads);
        EXPECT_EQ(several.aligned, one.aligned) << threads;
        EXPECT_TRUE(several.entries == one.entries) << threads;
        EXPECT_EQ(several.log, one.log) << threads;
    }
}

// A frame removed after the list was made: its line of the log carries the
// reader's error on every thread count, and the frames after it align.
TEST(AlignReadAhead, UnreadableFrameGivesItsErrorInItsOwnLine)
{
    const ImageList list = FieldList("broken");
    std::remove(list.Name(3).c_str());
    const AlignRun one = Align(list, 1);
    EXPECT_EQ(one.aligned, kFrames - 1);
    EXPECT_NE(one.log.find("align_ahead_broken_3.fits"), std::string::npos) << one.log;
    const AlignRun four = Align(list, 4);
    EXPECT_EQ(four.aligned, one.aligned);
    EXPECT_TRUE(four.entries == one.entries);
    EXPECT_EQ(four.log, one.log);
}

TEST(AlignReadAhead, GreyFramesAlignAsTheirPackedPixels)
{
    // The grey frames are searched in their file's rows, never turned into
    // columns; the colour ones as packed pixels.
    int greyRows = 0, colourRows = 0;
    const AlignRun grey = Align(FieldList("gray"), 4, &greyRows);
    const AlignRun colour = Align(FieldList("rgb3", 3), 4, &colourRows);
    EXPECT_EQ(greyRows, kFrames);
    EXPECT_EQ(colourRows, 0);
    EXPECT_TRUE(Align(FieldList("gray"), 1).entries == grey.entries);
    EXPECT_EQ(grey.aligned, kFrames);
    EXPECT_EQ(colour.aligned, grey.aligned);
    EXPECT_TRUE(colour.entries == grey.entries);
    // The lines differ only in the files' names.
    const std::regex name(R"([0-9]+_align_ahead_[a-z0-9]+_([0-9])\.fits)");
    const std::string log = std::regex_replace(grey.log, name, "frame $1");
    EXPECT_NE(log.find("7: frame 6: *****"), std::string::npos) << log;
    EXPECT_EQ(std::regex_replace(colour.log, name, "frame $1"), log);
}

}  // namespace ORV_UNITY_ID
