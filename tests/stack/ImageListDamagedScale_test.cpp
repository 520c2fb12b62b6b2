// Image-list text files with a master whose scale is 0, below 0, tiny or
// huge, whose angle is more than a turn or whose shift is more than ten
// frames: an entry of such a scale, angle or shift is damaged and not taken,
// shifting the others by a master they could not hold is given up, and no
// list ever holds or writes a field that is not a finite number, a scale
// outside 1e-6 ... 1e6 or a turn or shift beyond those bounds.
#include "stack/ImageListFile.h"

#include "data/FileIo.h"
#include "stack/ImageList.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>

namespace ORV_UNITY_ID {

namespace {

class AlwaysYes : public ImageListFileQuestions {
public:
    bool AskYesNo(const std::string&, const std::string&) override
    {
        ++asked;
        return true;
    }
    void Notify(const std::string&, const std::string&) override {}
    int asked = 0;
};

bool AllFinite(const ImageListEntry& e)
{
    for (const double v : {double(e.X), double(e.Y), double(e.Angle), double(e.Scaling), double(e.Aspect),
                           double(e.Preamp)})
        if (!std::isfinite(v))
            return false;
    return true;
}

struct DamagedCase {
    const char* name;
    const char* masterLine;
    int32_t entries;   // entries taken
    bool masterTaken;  // the master line is one of them
};

class ImageListDamagedScale : public ::testing::TestWithParam<DamagedCase> {};

TEST_P(ImageListDamagedScale, NoFieldIsEverNanOrInfinite)
{
    const DamagedCase& c = GetParam();
    const std::string text = std::string("#Master_Index=0\r\n") + c.masterLine +
                             "\"a.fit\", 0, 1.5, -2.25, 0.5, 1.0\r\n\"b.fit\", 0, -3, 4, 1, 1.02\r\n";
    ImageList list;
    ImageListFileSettings settings;
    AlwaysYes yes;
    EXPECT_EQ(ParseImageListText(text, false, list, settings, yes), c.entries);
    ASSERT_EQ(list.Count(), c.entries);
    EXPECT_EQ(list.Name(0), c.masterTaken ? "m.fit" : "a.fit");
    for (int32_t q = 0; q < list.Count(); ++q) {
        EXPECT_TRUE(AllFinite(list.GetEntry(q))) << q;
        // No entry's scale leaves 1e-6 ... 1e6, whatever the master's was.
        EXPECT_GE(list.GetEntry(q).Scaling, 1e-6f) << q;
        EXPECT_LE(list.GetEntry(q).Scaling, 1e6f) << q;
        EXPECT_LE(std::fabs(list.GetEntry(q).Angle), 13.0f) << q;   // two turns at most once rebased
    }
    // The master's own correction is gone, whatever became of the others.
    EXPECT_TRUE(list.GetEntry(0).IsIdentity());

    const std::string path = TestTempPath(std::string(c.name) + ".txt");
    ASSERT_EQ(ExportImageList(path, list, settings), nullptr);
    std::ifstream in(path, std::ios::binary);
    std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (const char* bad : {"nan", "NAN", "inf", "INF"})
        EXPECT_EQ(written.find(bad), std::string::npos) << bad << "\n" << written;
}

const DamagedCase kDamaged[] = {
    {"ScaleZero", "\"m.fit\", 0, 2, 3, 10, 0\r\n", 2, false},
    {"ScaleNegative", "\"m.fit\", 0, 2, 3, 10, -1\r\n", 2, false},
    {"ScaleTiny", "\"m.fit\", 0, 2, 3, 10, 1e-40\r\n", 2, false},
    {"ScaleFarBelow", "\"m.fit\", 0, 2, 3, 10, 1e-30\r\n", 2, false},
    {"ScaleJustBelow", "\"m.fit\", 0, 2, 3, 10, 9e-7\r\n", 2, false},
    {"ScaleFarAbove", "\"m.fit\", 0, 2, 3, 10, 1e30\r\n", 2, false},
    {"ScaleInfinite", "\"m.fit\", 0, 2, 3, 10, inf\r\n", 2, false},
    {"AngleInfinite", "\"m.fit\", 0, 2, 3, inf, 2\r\n", 2, false},
    {"AngleBeyondFloat", "\"m.fit\", 0, 2, 3, -1e45, 2\r\n", 2, false},
    {"ScaleAtLowerBound", "\"m.fit\", 0, 2, 3, 10, 1e-6\r\n", 3, true},
    {"ScaleAtUpperBound", "\"m.fit\", 0, 2, 3, 10, 1e6\r\n", 3, true},
    {"ScaleSound", "\"m.fit\", 0, 2, 3, 10, 2\r\n", 3, true},
    {"AngleFarBeyondATurn", "\"m.fit\", 0, 2, 3, 1e30, 2\r\n", 2, false},
    {"AngleJustBeyondATurn", "\"m.fit\", 0, 2, 3, -360.5, 2\r\n", 2, false},
    {"AngleAFullTurn", "\"m.fit\", 0, 2, 3, 360, 2\r\n", 3, true},
    {"ShiftFarBeyondTheFrame", "\"m.fit\", 0, 1e38, 3, 10, 2\r\n", 2, false},
    {"ShiftInfinite", "\"m.fit\", 0, 2, -inf, 10, 2\r\n", 2, false},
    {"ShiftJustBeyondTenFrames", "\"m.fit\", 0, 2, 655351, 10, 2\r\n", 2, false},
    {"ShiftWithinTenFrames", "\"m.fit\", 0, 4000, -2500, 10, 2\r\n", 3, true},
};

INSTANTIATE_TEST_SUITE_P(Table, ImageListDamagedScale, ::testing::ValuesIn(kDamaged),
                         [](const auto& info) { return std::string(info.param.name); });

// A master whose scale is too small to divide out, or which is turned or
// shifted beyond what an entry holds (as alignment or a project may leave
// one), is not divided out: the list stays as it was.
TEST(ImageListDamagedScale, AMasterBeyondWhatAnEntryHoldsIsNotDividedOut)
{
    struct MasterCase {
        float scale, angle, x;
        uint16_t width;
    };
    const MasterCase cases[] = {
        {1e-40f, 0, 256, 0},                           // a tiny scale
        {1, 1e30f, 256, 0},                            // far beyond a turn
        {1, -6.3f, 256, 0},                            // just beyond a turn
        {1, 0.1f, 3.4e38f, 0},                         // far beyond any frame
        {1, 0.1f, 10 * 4000 * 256.0f + 256, 4000},     // beyond ten frames of its own width
    };
    for (const MasterCase& c : cases) {
        SCOPED_TRACE(c.angle);
        ImageList list;
        ImageListEntry m = GetDefaultEntry();
        m.Scaling = c.scale;
        m.Angle = c.angle;
        m.X = c.x;
        m.Width = c.width;
        m.Height = c.width;
        list.SetEntry(0, "m.fit");
        list.PutEntry(0, m);
        ImageListEntry a = GetDefaultEntry();
        a.X = 512;
        a.Angle = 0.02f;
        a.Scaling = 1.5f;
        list.SetEntry(1, "a.fit");
        list.PutEntry(1, a);
        list.Master_Index = 1;
        EXPECT_FALSE(list.MakeMaster(0));
        EXPECT_EQ(list.Master_Index, 1);
        EXPECT_EQ(list.GetEntry(1).X, 512.0f);
        EXPECT_EQ(list.GetEntry(1).Angle, 0.02f);
        EXPECT_EQ(list.GetEntry(1).Scaling, 1.5f);
    }
}

// A master scale that would carry another entry's scale beyond 1e6 is not
// divided out either: the list stays as it was.
TEST(ImageListDamagedScale, MasterScaleThatWouldCarryOthersOutOfRangeIsNotDividedOut)
{
    ImageList list;
    ImageListEntry m = GetDefaultEntry();
    m.Scaling = 2e-6f;
    list.SetEntry(0, "m.fit");
    list.PutEntry(0, m);
    ImageListEntry a = GetDefaultEntry();
    a.Scaling = 4.0f;
    list.SetEntry(1, "a.fit");
    list.PutEntry(1, a);
    list.Master_Index = 1;
    EXPECT_FALSE(list.MakeMaster(0));
    EXPECT_EQ(list.GetEntry(1).Scaling, 4.0f);
    m.Scaling = 0.5f;
    list.PutEntry(0, m);
    EXPECT_TRUE(list.MakeMaster(0));
    EXPECT_EQ(list.GetEntry(1).Scaling, 8.0f);
}

} // namespace

}  // namespace ORV_UNITY_ID
