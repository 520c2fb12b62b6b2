// The total-size job driven headless: the area grown by shifted and turned
// frames (a quarter turn swaps the sides), the sizes read from file headers,
// and the same-size choice that spares the file reads.
#include "imagedoc/TotSizeJob.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "image/FitsWriter.h"
#include "support/TestEnv.h"
#include "support/ListEntries.h"

// Beside the type, where the test macros look for them.
static bool operator==(const StackGeometry& a, const StackGeometry& b)
{
    return a.width == b.width && a.height == b.height && a.referenceWidth == b.referenceWidth &&
           a.referenceHeight == b.referenceHeight && a.left == b.left && a.top == b.top;
}

static std::ostream& operator<<(std::ostream& os, const StackGeometry& g)
{
    return os << g.width << "x" << g.height << " ref " << g.referenceWidth << "x" << g.referenceHeight << " at "
              << g.left << "," << g.top;
}

namespace ORV_UNITY_ID {

namespace {

struct AreaCase {
    const char* name;
    uint16_t width, height;  // the frame's stored size
    float xShift, yShift;    // pixels
    double degrees;
    float scale;
    StackGeometry start, expected;
};

std::ostream& operator<<(std::ostream& os, const AreaCase& c) { return os << c.name; }

// A master and the given frames, all marked for the stack.
ImageList StackList(const std::vector<std::string>& names)
{
    ImageList list;
    for (const std::string& name : names) {
        const int32_t p = list.Count();
        list.SetEntry(p, name);
        ImageListEntry e = MarkedEntry(p);
        list.PutEntry(p, e);
    }
    list.Master_Index = 0;
    return list;
}

class TotSizeArea : public testing::TestWithParam<AreaCase> {};

} // namespace

TEST_P(TotSizeArea, GrowsTheAreaByTheTurnedAndShiftedFrame)
{
    const AreaCase& c = GetParam();
    ImageList list = StackList({"master.fit", "frame.fit"});
    ImageListEntry e = list.GetEntry(1);
    e.Width = c.width;
    e.Height = c.height;
    e.X = c.xShift * 256.0f;
    e.Y = c.yShift * 256.0f;
    e.Angle = static_cast<float>(c.degrees * M_PI / 180.0);
    e.Scaling = c.scale;
    list.PutEntry(1, e);
    StackGeometry g = c.start;
    TotSizeJob job(list, g);
    job.Prepare();
    EXPECT_EQ(RunJobLoop(job), StepFinished);
    EXPECT_EQ(job.LookedAt(), 1); // the master is not looked at
    EXPECT_EQ(job.FilesRead(), 0);
    EXPECT_EQ(g, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Frames, TotSizeArea,
    testing::Values(
        AreaCase{"same_place", 100, 100, 0.0f, 0.0f, 0.0, 1.0f, {100, 100, 100, 100, 0, 0}, {100, 100, 100, 100, 0, 0}},
        // Whole pixels of a negative shift are its floor: -12.5 gives -13.
        AreaCase{"shifted", 100, 100, -12.5f, 7.75f, 0.0, 1.0f, {100, 100, 100, 100, 0, 0}, {113, 100, 100, 100, 0, 7}},
        // A quarter turn swaps width and height exactly (sine and cosine snapped).
        AreaCase{"quarter_turn", 200, 100, 0.0f, 0.0f, 90.0, 1.0f, {200, 100, 200, 100, 0, 0}, {200, 150, 200, 100, 0, 50}},
        AreaCase{"half_turn", 200, 100, 0.0f, 0.0f, 180.0, 1.0f, {200, 100, 200, 100, 0, 0}, {200, 100, 200, 100, 0, 0}},
        // Twice the scale overhangs by half the size on each side: the
        // overhang before the reference's edges, the width beyond them.
        AreaCase{"doubled", 100, 80, 0.0f, 0.0f, 0.0, 2.0f, {100, 80, 100, 80, 0, 0}, {150, 120, 100, 80, 50, 40}}),
    testing::PrintToStringParamName());

TEST(TotSizeFiles, SizesComeFromHeadersOrTheSameSizeChoiceWithoutReading)
{
    const std::string real = TestTempPath("totsize_real.fits");
    ASSERT_EQ(WriteFitsPlanes(real.c_str(), 40, 30, 1, false, false,
                              [](int, void* s) { std::fill_n(static_cast<uint16_t*>(s), 40 * 30, 500); }, nullptr),
              nullptr);
    const std::string missing = TestTempPath("totsize_missing.fits");
    std::remove(missing.c_str());

    for (const bool sameSize : {false, true}) {
        SCOPED_TRACE(sameSize ? "same size" : "headers");
        ImageList list = StackList({"master.fit", real, missing, missing});
        StackGeometry g{40, 30, 40, 30, 0, 0};
        TotSizeJob job(list, g);
        job.Prepare();
        if (sameSize)
            job.SetSameSize();
        // One step per file read, frames of known size in bulk.
        int steps = 0;
        while (job.Step() > 0)
            ++steps;
        EXPECT_EQ(job.LookedAt(), 3);
        EXPECT_EQ(list.GetEntry(1).Width, 40);
        EXPECT_EQ(list.GetEntry(1).Height, 30);
        if (sameSize) {
            EXPECT_EQ(job.FilesRead(), 1);
            EXPECT_EQ(steps, 1);
            EXPECT_EQ(list.GetEntry(3).Width, 40);
            EXPECT_EQ(list.GetEntry(3).Height, 30);
        } else {
            // Unreadable headers keep the size unknown and the job goes on.
            EXPECT_EQ(job.FilesRead(), 3);
            EXPECT_EQ(steps, 3);
            EXPECT_EQ(list.GetEntry(3).Width, 0);
        }
        // A second run knows every size it found and reads only the unknown.
        TotSizeJob again(list, g);
        again.Prepare();
        EXPECT_EQ(RunJobLoop(again), StepFinished);
        EXPECT_EQ(again.FilesRead(), sameSize ? 0 : 2);
    }
}

}  // namespace ORV_UNITY_ID
