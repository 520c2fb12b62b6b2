// The transformation and the Bayer decoding as stepped jobs: a run ended
// after any number of steps leaves the document as it was, byte for byte,
// and opens no window; a whole run gives what the one-call use case gives,
// and the progress counts one position per step.
#include "imagedoc/TransformCommand.h"

#include <gtest/gtest.h>

#include "base/ProgressInfo.h"
#include "image/BayerPhase.h"
#include "image/ImageDataFormat.h"
#include "imagedoc/BayerCommands.h"
#include "imagedoc/ImageDocument.h"

#include "DocTestSupport.h"

#include <cctype>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace ORV_UNITY_ID {

namespace {

// The 2 in the bits from 5 up is the pattern number that Noisy hands to BayerPhase, so the format
// and the pixels describe the same mosaic.
constexpr uint16_t kMosaicFormat = int(kKindRGB16) | int(kFormatBayer) | (2 << 5);

// What a document shows: the image's bytes and extents, format, text.
struct Snapshot {
    // Raw bytes of the pixels, so even a difference that a comparison of doubles would miss
    // counts.
    std::vector<uint8_t> bytes;
    uint32_t w = 0, h = 0;
    uint16_t format = 0;
    std::string description;

    // Defaulted, so a member added later is compared without further work.
    bool operator==(const Snapshot&) const = default;
};

// The text without its time stamps "(dd/mm/yyyy hh:mm:ss)": two runs of one
// command may end in different seconds.
std::string WithoutTimes(std::string text)
{
    // A 0 stands for any digit, and every other character must match itself.
    const std::string shape = "(00/00/0000 00:00:00)";
    for (size_t at = text.find('('); at != std::string::npos; at = text.find('(', at + 1)) {
        // Checked first, so that the loop below never reads past the end of the text.
        bool stamp = text.size() - at >= shape.size();
        for (size_t i = 0; stamp && i < shape.size(); ++i)
            stamp = shape[i] == '0' ? std::isdigit(static_cast<unsigned char>(text[at + i])) != 0 : text[at + i] == shape[i];
        if (stamp)
            text.erase(at, shape.size());
    }
    return text;
}

// Needs a local image of two dimensions with 8 bytes per pixel, since the byte count is width
// times height times the size of a double.
Snapshot Take(const ImageDocument& doc)
{
    Snapshot s;
    const Arry& a = doc.LocalImage();
    s.w = a.GetDimSize(0);
    s.h = a.GetDimSize(1);
    const auto* p = reinterpret_cast<const uint8_t*>(a.Data());
    s.bytes.assign(p, p + size_t(s.w) * s.h * sizeof(double));
    s.format = doc.View().ownParams.format;
    s.description = WithoutTimes(doc.CurrentDescription());
    return s;
}

// Records the range and the positions a job reports.
class CountingProgress : public ProgressInfo {
public:
    // Stays -1 if a job never sets its range.
    int high = -1;
    std::vector<int> positions;

    void SetRange(int, int h) override { high = h; }
    void SetPos(int p) override { positions.push_back(p); }
    // Not recorded, so a job that moved by relative steps would fail the comparison of positions.
    bool SetPosRel(int) override { return true; }
    bool IsAborted() override { return false; }
    int EnsureWindow() override { return 1; }
};

// The fixed seed gives the same pixels in each run. A mosaic pixel has three equal channels and a
// base that depends on its colour in the pattern; otherwise the channels differ, so v = 3000 gives
// 3000, 1500, 1000.
Arry Noisy(int w, int h, unsigned seed, bool mosaic)
{
    std::mt19937 rng(seed);
    const BayerPhase phase = BayerPhase::FromPattern(2);
    return DocImage(w, h, [&](int x, int y) {
        const uint16_t base = uint16_t(2000 + 500 * (mosaic ? phase.ColourAt(x, y) : 0));
        const uint16_t v = uint16_t(base + rng() % 4000);
        return mosaic ? dRGB16Pixel(v, v, v) : dRGB16Pixel(v, uint16_t(v / 2), uint16_t(v / 3));
    });
}

// Both functions must use the same settings, or the two results cannot be compared. The step count
// includes the last step, the one that no longer returns a positive value.
struct JobCase {
    const char* name;
    bool mosaic;
    // Makes the job on the document and runs the one-call use case.
    std::function<std::unique_ptr<SteppedJob>(ImageDocument&)> make;
    std::function<ImageDocument*(ImageDocument&)> once;
    int steps;
};

void PrintTo(const JobCase& c, std::ostream* os) { *os << c.name; }

TransformSettings Transform(double angle, int median, int mean, double scale)
{
    TransformSettings s;
    // Without this flag the result replaces the image of the document itself, which is where the
    // tests look for it.
    s.flags &= ~TransformSettings::kNewWindow;
    s.angle = angle;
    s.medianRadius = median;
    s.meanRadius = mean;
    s.scale = scale;
    return s;
}

// The step counts are written out by hand, so a change in how a job divides its work has to be
// followed here.
std::vector<JobCase> Cases()
{
    // The settings are captured by value because the cases outlive this function. The name stays
    // empty until the line after each push_back fills it in.
    auto transform = [](TransformSettings s, int steps) {
        return JobCase{"", false,
                       [s](ImageDocument& d) { return std::make_unique<TransformJob>(d, s); },
                       [s](ImageDocument& d) {
                           const char* error = nullptr;
                           return TransformImage(d, s, &error);
                       },
                       steps};
    };
    auto debayer = [](int method) {
        DebayerParams p;
        p.method = method;
        // Keeps the decoded image in the same document, as for the transformation.
        p.newWindow = false;
        return JobCase{"", true, [p](ImageDocument& d) { return std::make_unique<DebayerJob>(d, p); },
                       [p](ImageDocument& d) {
                           const char* error = nullptr;
                           return DecodeBayerImage(d, p, &error);
                       },
                       2};
    };
    std::vector<JobCase> v;
    v.push_back(transform(Transform(90, 0, 0, 1.0), 3));
    v.back().name = "QuarterTurn";
    v.push_back(transform(Transform(10, 1, 2, 0.8), 9));
    v.back().name = "RotateMedianMean";
    v.push_back(transform(Transform(0, 0, 1, 0.5), 6));
    v.back().name = "HalfMean";
    v.push_back(debayer(5));
    v.back().name = "Ahd";
    v.push_back(debayer(2));
    v.back().name = "Bilinear";
    return v;
}

// Each test gets a fresh document of 40 by 30 pixels, with a mosaic or a colour image as the case
// asks.
class SteppedPostJobs : public ::testing::TestWithParam<JobCase> {
protected:
    SteppedPostJobs() : doc(questions, &windows)
    {
        doc.View().ownParams.correctionFlags = 0;
        doc.View().ownParams.rawFlags = 0;
        doc.SetLocalImage(Noisy(40, 30, 53, GetParam().mosaic), false);
        doc.View().ownParams.format = GetParam().mosaic ? kMosaicFormat : uint16_t(kKindRGB16);
        doc.SetDescription("Vorher");
    }

    // Declared before the document, which is built with references to both and is destroyed first.
    ScriptedImageQuestions questions;
    NewWindows windows;
    ImageDocument doc;
};

}  // namespace

// Goes through every early end: with 3 steps the job is ended after 0, 1 and 2 of them, the first
// right after Prepare. One document serves all rounds, because each must leave it unchanged for
// the next.
TEST_P(SteppedPostJobs, EndedAfterAnyStepLeavesTheDocumentAsItWas)
{
    const JobCase& c = GetParam();
    const Snapshot before = Take(doc);
    for (int done = 0; done < c.steps; ++done) {
        std::unique_ptr<SteppedJob> job = c.make(doc);
        job->Prepare();
        // A positive result means there is more to do, which must hold for each step before the
        // last.
        for (int k = 0; k < done; ++k)
            ASSERT_GT(job->Step(), 0) << "step " << k;
        // Ending as failed has to drop the partial work instead of handing it to the document.
        job->Finish(StepFailed);
        EXPECT_TRUE(Take(doc) == before) << "after " << done << " steps";
        EXPECT_EQ(windows.made, nullptr);
    }
}

// Runs the one-call use case on a twin document and the stepped job on the fixture's own, then
// compares the two.
TEST_P(SteppedPostJobs, AWholeRunGivesTheOneCallResultStepByStep)
{
    const JobCase& c = GetParam();
    ImageDocument other(questions);
    other.View().ownParams.correctionFlags = 0;
    other.View().ownParams.rawFlags = 0;
    other.View().ownParams.format = doc.View().ownParams.format;
    Arry copy;
    // The twin needs pixels of its own, since its run comes first and must not alter the input of
    // the job.
    copy.AssignCopy(doc.LocalImage(), 0);
    other.SetLocalImage(std::move(copy), false);
    other.SetDescription("Vorher");
    ASSERT_NE(c.once(other), nullptr);

    std::unique_ptr<SteppedJob> job = c.make(doc);
    CountingProgress progress;
    job->Attach(&progress, nullptr);
    EXPECT_EQ(RunJobLoop(*job, &progress), StepFinished);
    EXPECT_EQ(progress.high, c.steps);
    // The last step ends the run without reporting a position, so 3 steps give 1 and 2.
    std::vector<int> expected;
    for (int p = 1; p < c.steps; ++p)
        expected.push_back(p);
    EXPECT_EQ(progress.positions, expected);
    EXPECT_TRUE(Take(doc) == Take(other));
    // Two untouched documents would also be equal; the changed description shows that the command
    // did its work.
    EXPECT_NE(Take(doc).description, "Vorher");
}

// The case names become part of the test names, so they have to be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(Jobs, SteppedPostJobs, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<JobCase>& i) { return std::string(i.param.name); });

}  // namespace ORV_UNITY_ID
