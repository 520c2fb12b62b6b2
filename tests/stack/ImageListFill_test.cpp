// Filling the image list: every new entry is reset and numbered, multi-frame
// files become one entry per frame (all, key frames, or key frames without
// the first, as the window answers), and long runs of single-frame files
// stop being probed.
#include "stack/ImageList.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "stack/ImageListFrames.h"

namespace ORV_UNITY_ID {

namespace {

// Frame counts by file name; records which files were probed.
class FakeFrames : public ImageListFrames {
public:
    struct Answer {
        int32_t r;
        std::vector<uint32_t> usable;
    };
    std::map<std::string, Answer> files;
    std::vector<std::string> probed;
    int32_t choice = 0;
    int32_t asked = 0;

    int32_t FrameCount(const std::string& name, std::vector<uint32_t>& usable) override
    {
        probed.push_back(name);
        auto it = files.find(name);
        if (it == files.end())
            return -1;
        usable = it->second.usable;
        return it->second.r;
    }
    int32_t AskVideoFrames(bool) override
    {
        ++asked;
        return choice;
    }
};

std::string Frames(const ImageList& list)
{
    std::string text;
    for (int32_t p = 0; p < list.Count(); ++p) {
        ImageListEntry e = list.GetEntry(p);
        text += (p ? " " : "") + list.Name(p) + ":" + std::to_string(e.Frameindex) + "#" + std::to_string(e.Number);
    }
    return text;
}

struct FillCase {
    const char* name;
    FakeFrames::Answer answer;
    int32_t choice;
    std::string expected;
    int32_t asked;
};

class ImageListFill : public testing::TestWithParam<FillCase> {};

void PrintTo(const FillCase& c, std::ostream* os)
{
    *os << c.name;
}

}  // namespace

TEST_P(ImageListFill, MultiFrameFilesBecomeEntries)
{
    const FillCase& c = GetParam();
    FakeFrames frames;
    frames.files["v.avi"] = c.answer;
    frames.choice = c.choice;
    ImageList list(&frames);
    const char names[] = "a.png\0v.avi\0b.fit\0";
    EXPECT_EQ(list.AddStrings(names, 3), static_cast<int32_t>(std::count(c.expected.begin(), c.expected.end(), '#')));
    EXPECT_EQ(Frames(list), c.expected);
    EXPECT_EQ(frames.asked, c.asked);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ImageListFill,
    testing::Values(FillCase{"NotMultiFrame", {0, {}}, 0, "a.png:0#0 v.avi:0#1 b.fit:0#2", 0},
                    FillCase{"OneFrame", {-1, {}}, 0, "a.png:0#0 v.avi:0#1 b.fit:0#2", 0},
                    FillCase{"ConsecutiveFrames", {-3, {}}, 0, "a.png:0#0 v.avi:0#1 v.avi:1#2 v.avi:2#3 b.fit:0#4", 0},
                    FillCase{"ListedFrames", {2, {4, 9}}, 0, "a.png:0#0 v.avi:4#1 v.avi:9#2 b.fit:0#3", 0},
                    FillCase{"AllFramesFromFirstKey", {5, {2, 4}}, 0, "a.png:0#0 v.avi:2#1 v.avi:3#2 v.avi:4#3 b.fit:0#4", 1},
                    FillCase{"NoKeyFramesTakesAllWithoutAsking", {3, {}}, 0,
                             "a.png:0#0 v.avi:0#1 v.avi:1#2 v.avi:2#3 b.fit:0#4", 0},
                    FillCase{"KeyFrames", {5, {1, 4}}, 1, "a.png:0#0 v.avi:1#1 v.avi:4#2 b.fit:0#3", 1},
                    FillCase{"KeyFramesWithoutFirst", {5, {1, 4}}, 2, "a.png:0#0 v.avi:4#1 b.fit:0#2", 1},
                    FillCase{"CancelTakesAllFrames", {9, {7}}, -1, "a.png:0#0 v.avi:7#1 v.avi:8#2 b.fit:0#3", 1}),
    [](const testing::TestParamInfo<FillCase>& info) { return std::string(info.param.name); });

TEST(ImageListFillRun, LongSingleFrameRunsStopProbingUntilAMultiFrameFile)
{
    FakeFrames frames;
    ImageList list(&frames);
    for (int i = 0; i < 120; ++i) {
        list.Clear();  // the run is the list's, not its entries'
        list.AddStrings(("r" + std::to_string(i) + ".nef").c_str(), 1);
    }
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(frames.probed.size(), 101u);
    // A video is probed in any case, and a multi-frame file ends the run.
    frames.files["v.mov"] = {-2, {}};
    list.AddStrings("v.mov", 1);
    EXPECT_EQ(frames.probed.size(), 102u);
    EXPECT_EQ(list.SingleFrameRun, 0);
    list.AddStrings("s.nef", 1);
    EXPECT_EQ(frames.probed.size(), 103u);
    // Known single-frame extensions are never probed but count to the run.
    list.AddStrings("x.TIFF", 1);
    EXPECT_EQ(frames.probed.size(), 103u);
    EXPECT_EQ(list.SingleFrameRun, 2);
    // Without a window nothing is probed and every file is one entry.
    ImageList job;
    job.AddStrings("v.avi", 1);
    EXPECT_EQ(job.Count(), 1);
    EXPECT_EQ(job.GetEntry(0).Scaling, 1.0f);
}

}  // namespace ORV_UNITY_ID
