// Andor SIF files from a writer in the test: the block that holds a frame,
// the version rule for the size lines, the header report, the black and
// white rule, and damaged files that end in the file layer's text.
#include "image/SifFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "data/UnknownFile.h"
#include "image/ImageFileInfo.h"
#include "image/ImageFileIter.h"
#include "image/ImageFileTestUtil.h"

namespace ORV_UNITY_ID {

namespace {

using namespace imagetest;

struct SifSpec {
    int major = 4, minor = 15; // software version tokens 54 and 55
    int blocks = 1;
    int frames = 3;            // per block
    int fullWidth = 6, fullHeight = 4;
    int left = 1, right = 6, bottom = 1, top = 4;
    int hBin = 1, vBin = 1;
    std::string temperature = "-60";
    long long date = 1262304000;
};

int FrameWidth(const SifSpec& s)
{
    const int w = s.right - s.left + 1;
    return s.hBin > 1 ? w / s.hBin : w;
}

int FrameHeight(const SifSpec& s)
{
    const int h = s.top - s.bottom + 1;
    return s.vBin > 1 ? h / s.vBin : h;
}

// Sample of pixel (x, y) (y = 0 the first stored row) of frame f of the file.
float Sample(int f, int x, int y)
{
    return static_cast<float>(f * 1000 + y * 37 + x);
}

std::string InstrumentLine(const SifSpec& s)
{
    std::vector<std::string> t(60, "0");
    t[0] = "65547";
    t[4] = std::to_string(s.date);
    t[5] = s.temperature;
    t[12] = "0.5";
    t[14] = "0.75";
    t[18] = "1e-07";
    t[21] = "200";
    t[41] = "3.3";
    t[43] = "2";
    t[47] = "-61";
    t[54] = std::to_string(s.major);
    t[55] = std::to_string(s.minor);
    t[56] = "30";
    t[57] = "7";
    std::string line;
    for (size_t i = 0; i < t.size(); ++i)
        line += (i ? " " : "") + t[i];
    return line;
}

// A SIF file; each block's header lines other than the ones the reader uses
// hold text that would break the read if taken for a size line.
std::vector<uint8_t> MakeSif(const SifSpec& s)
{
    const int version = s.major * 1000 + s.minor;
    const int e = (version == 0 || version > 4012) ? 4 : 0;
    const int e2 = (version == 0 || version > 4014) ? 1 : 0;
    const int w = FrameWidth(s), h = FrameHeight(s);
    const int perFrame = w * h + 2; // samples per frame may hold more than the frame
    std::string text = "Andor Technology Multi-Channel File\n";
    std::vector<uint8_t> out;
    int frame = 0;
    for (int b = 0; b < s.blocks; ++b) {
        text += b == 0 ? "65538 1\n" : "1\n";
        text += InstrumentLine(s) + "\n";
        for (int n = 3; n <= 25 + e; ++n) {
            if (n == 3)
                text += "DU897_BV\n";
            else if (n == 5)
                text += "C:\\data\\orion.sif\n";
            else if (n == 7)
                text += "Orion\n";
            else if (n == 24 + e)
                text += "Pixel number65538 1 " + std::to_string(s.fullWidth) + " " + std::to_string(s.fullHeight) +
                        " 1 " + std::to_string(s.frames) + " 1 " + std::to_string(perFrame * s.frames) + " " +
                        std::to_string(perFrame) + "\n";
            else if (n == 25 + e)
                text += "65538 " + std::to_string(s.left) + " " + std::to_string(s.top) + " " +
                        std::to_string(s.right) + " " + std::to_string(s.bottom) + " " + std::to_string(s.hBin) +
                        " " + std::to_string(s.vBin) + " 0\n";
            else
                text += "9 99999 99999 99999 99999 99999 99999 99999 99999 99999\n";
        }
        for (int k = 0; k < s.frames + e2; ++k)
            text += "0\n";
        out.insert(out.end(), text.begin(), text.end());
        text.clear();
        for (int f = 0; f < s.frames; ++f, ++frame) {
            for (int i = 0; i < perFrame; ++i) {
                const float v = i < w * h ? Sample(frame, i % w, i / w) : 99999.0f;
                uint8_t bytes[4];
                std::memcpy(bytes, &v, 4);
                out.insert(out.end(), bytes, bytes + 4);
            }
        }
    }
    return out;
}

std::string WriteSif(const SifSpec& s, const char* name)
{
    const std::string path = TestTempPath(name);
    WriteBytes(path, MakeSif(s));
    return path;
}

// Every pixel of frame f as the array holds it: the first stored row at the
// top of the picture (the last array row).
void ExpectFrame(ImageFileIter& it, int f, int w, int h)
{
    const Arry* a = it.GetArray();
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(a->GetDimSize(0), uint32_t(w));
    ASSERT_EQ(a->GetDimSize(1), uint32_t(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const auto v = static_cast<uint16_t>(Sample(f, x, y));
            ASSERT_EQ(PixelBits(*a, x, h - 1 - y), dRGB16Pixel(v, v, v).Bits()) << f << " " << x << " " << y;
        }
}

TEST(SifFile, FrameOfTheSecondBlockAndFrameCounts)
{
    SifSpec s;
    s.blocks = 2;
    s.frames = 10;
    const std::string path = WriteSif(s, "two_blocks.sif");
    EXPECT_EQ(GetFileKind(path.c_str(), nullptr), FileKindAndorSif);
    EXPECT_EQ(GetImageFileFrameCount(path.c_str(), FileKindUnknown, nullptr), 20);
    ImageFileIter it;
    ASSERT_TRUE(it.Open(path.c_str(), 12, true, FileKindUnknown)) << it.ErrorText();
    EXPECT_EQ(it.formatCode, kFormatAndorSif);
    EXPECT_EQ(it.channels, 1);
    EXPECT_EQ(it.bits, -24);
    ExpectFrame(it, 12, 6, 4);
    ASSERT_TRUE(it.Open(path.c_str(), 3, true, FileKindUnknown)) << it.ErrorText();
    ExpectFrame(it, 3, 6, 4);
    // Frames counted up to the block that holds the frame.
    EXPECT_EQ(ReadSifImage(path.c_str(), 0, 3, true, &it, true), 10);
    EXPECT_EQ(ReadSifImage(path.c_str(), 0, 12, true, &it, true), 20);
    EXPECT_FALSE(it.Open(path.c_str(), 20, true, FileKindUnknown));
    EXPECT_STREQ(it.ErrorText(), "Unerwartet Dateiende erreicht");

    // At most three blocks are read.
    s.blocks = 4;
    const std::string four = WriteSif(s, "four_blocks.sif");
    EXPECT_EQ(GetImageFileFrameCount(four.c_str(), FileKindUnknown, nullptr), 30);
    EXPECT_FALSE(it.Open(four.c_str(), 30, true, FileKindUnknown));
}

struct VersionCase {
    const char* name;
    int major, minor;
    const char* versionLine;
};

class SifVersions : public ::testing::TestWithParam<VersionCase> {};

// The size lines move by e = 4 after 4.12, and one more ignored line
// follows after 4.14; version 0 reads as 4.18.
TEST_P(SifVersions, SizeLinesAndIgnoredLinesFollowTheVersion)
{
    const VersionCase& c = GetParam();
    SifSpec s;
    s.major = c.major;
    s.minor = c.minor;
    s.blocks = 2;
    s.frames = 2;
    const std::string path = WriteSif(s, "version.sif");
    NewStr info;
    ImageFileIter it;
    it.infoText = &info;
    ASSERT_TRUE(it.Open(path.c_str(), 3, true, FileKindUnknown)) << it.ErrorText();
    ExpectFrame(it, 3, 6, 4);
    EXPECT_NE(std::string(info.Text()).find(c.versionLine), std::string::npos) << info.Text();
}

INSTANTIATE_TEST_SUITE_P(Table, SifVersions,
                         ::testing::Values(VersionCase{"v4_12", 4, 12, "Software Version\t: 4.12.30.7\r\n"},
                                           VersionCase{"v4_14", 4, 14, "Software Version\t: 4.14.30.7\r\n"},
                                           VersionCase{"v4_15", 4, 15, "Software Version\t: 4.15.30.7\r\n"},
                                           VersionCase{"v0", 0, 0,
                                                       "Software Version\t: 0.0.30.7 (4.18.30005.0 ?)\r\n"}),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(SifFile, ReportOfTheHeaderAndTheWindow)
{
    SifSpec s;
    s.temperature = "-999";
    s.fullWidth = 256;
    s.fullHeight = 128;
    s.left = 1;
    s.right = 256;
    s.bottom = 1;
    s.top = 128;
    s.hBin = s.vBin = 2;
    s.frames = 1;
    const std::string path = WriteSif(s, "report.sif");
    NewStr info;
    ImageFileIter it;
    it.infoText = &info;
    ASSERT_TRUE(it.ReadInfo(path.c_str(), 0, FileKindUnknown)) << it.ErrorText();
    EXPECT_EQ(it.width, 128);
    EXPECT_EQ(it.height, 64);
    const std::string expected = "Andor Technology Multi-Channel File\r\n"
                                 "Date (UTC)\t: 01.01.2010 00:00:00\r\n"
                                 "Temperature (°C)\t: -61 (Unstable)\r\n"
                                 "Exposure Time (s)\t: 0.5\r\n"
                                 "Cycle Time (s)\t: 0.75\r\n"
                                 "Pixel Readout Rate (MHz)\t: 10\r\n"
                                 "EM Gain Level\t: 200\r\n"
                                 "Vertical Shift Speed (s)\t: 3.3\r\n"
                                 "Pre-Amplifier Gain\t: 2\r\n"
                                 "Software Version\t: 4.15.30.7\r\n"
                                 "Camera Model\t: DU897_BV\r\n"
                                 "Original Filename\t: C:\\data\\orion.sif\r\n"
                                 "User Comment\t:Orion\r\n"
                                 "Sub Image\t: Hor.: [1 - 256]   Vert.: [1 - 128]\r\n"
                                 "Binning       \t: Hor.: 2   Vert.: 2\r\n";
    EXPECT_EQ(std::string(info.Text()), expected);
    ASSERT_TRUE(it.Open(path.c_str(), 0, true, FileKindUnknown)) << it.ErrorText();
    ExpectFrame(it, 0, 128, 64);
}

// A file cut anywhere never crashes: the frames before the cut open, the
// cut frame and those after end in the file layer's text.
TEST(SifFile, CutFilesReadTheWholeFramesOnly)
{
    SifSpec s;
    s.frames = 4;
    const std::vector<uint8_t> whole = MakeSif(s);
    const size_t frameBytes = (6 * 4 + 2) * 4;
    const size_t dataStart = whole.size() - 4 * frameBytes;
    const std::string path = TestTempPath("cut.sif");
    for (size_t cut = 0; cut < whole.size(); cut += (cut < dataStart ? 97 : 13)) {
        WriteBytes(path, std::vector<uint8_t>(whole.begin(), whole.begin() + static_cast<long>(cut)));
        const int wholeFrames = cut < dataStart ? 0 : static_cast<int>((cut - dataStart) / frameBytes);
        for (int f = 0; f < 4; ++f) {
            ImageFileIter it;
            const bool opened = it.Open(path.c_str(), f, true, FileKindAndorSif);
            if (f < wholeFrames) {
                ASSERT_TRUE(opened) << cut << " " << f << " " << it.ErrorText();
                ExpectFrame(it, f, 6, 4);
            } else {
                EXPECT_FALSE(opened) << cut << " " << f;
            }
        }
    }
}

// Header sizes beyond the file are refused before anything is allocated or
// skipped; seeded byte changes of the header never crash or hang.
TEST(SifFile, DamagedHeadersNeverCrash)
{
    SifSpec s;
    s.frames = 2;
    const std::vector<uint8_t> whole = MakeSif(s);
    const std::string path = TestTempPath("damaged.sif");
    std::mt19937 random(47);
    const size_t header = whole.size() - 2 * (6 * 4 + 2) * 4;
    const char digits[] = "0123456789 9-\n\r";
    for (int round = 0; round < 300; ++round) {
        std::vector<uint8_t> bytes = whole;
        for (int k = 0; k < 4; ++k)
            bytes[40 + random() % (header - 40)] = static_cast<uint8_t>(digits[random() % (sizeof digits - 1)]);
        WriteBytes(path, bytes);
        ImageFileIter it;
        (void)it.Open(path.c_str(), static_cast<int32_t>(random() % 3), true, FileKindAndorSif);
        (void)GetImageFileFrameCount(path.c_str(), FileKindAndorSif, nullptr);
    }
    // A window of 2,000,000 x 4 pixels claimed by a file of a few bytes.
    const std::vector<uint8_t> small = MakeSif(s);
    std::string text(small.begin(), small.end());
    const size_t p = text.find("65538 1 4 6 1 1 1 0\n");
    ASSERT_NE(p, std::string::npos);
    text.replace(p, 11, "65538 1 4 2000000");
    WriteBytes(path, std::vector<uint8_t>(text.begin(), text.end()));
    ImageFileIter it;
    EXPECT_FALSE(it.Open(path.c_str(), 0, true, FileKindAndorSif));
    EXPECT_FALSE(it.ReadInfo(path.c_str(), 0, FileKindAndorSif));
}

TEST(SifFile, NoSifFileGivesZero)
{
    const std::string path = TestTempPath("plain.sif");
    const std::string text = "Andor Tech\n1\n";
    WriteBytes(path, std::vector<uint8_t>(text.begin(), text.end()));
    EXPECT_EQ(ReadSifImage(path.c_str(), 0, 0, true, nullptr, true), 0);
}

}  // namespace

namespace {

struct HugeNumberCase {
    const char* name;
    const char* from; // text of the default file replaced ...
    const char* to;   // ... by this
    bool opens;       // the frame still opens
};

void PrintTo(const HugeNumberCase& c, std::ostream* os) { *os << c.name; }

// The instrument line ends with the version tokens 54 to 57 and two more;
// the window line is "65538 left top right bottom hBin vBin 0".
const HugeNumberCase kHugeNumbers[] = {
    {"VersionMajorAtTheTop", " 4 15 30 7 0 0\n", " 9223372036854775807 15 30 7 0 0\n", true},
    {"VersionMajorAtTheBottom", " 4 15 30 7 0 0\n", " -9223372036854775808 15 30 7 0 0\n", false},
    {"VersionMinorAtTheTop", " 4 15 30 7 0 0\n", " 4 9223372036854775807 30 7 0 0\n", true},
    {"RightEdgeAtTheTop", "65538 1 4 6 1 1 1 0\n", "65538 0 4 9223372036854775807 1 1 1 0\n", false},
    {"LeftEdgeAtTheBottom", "65538 1 4 6 1 1 1 0\n", "65538 -9223372036854775808 4 6 1 1 1 0\n", false},
    {"TopEdgeAtTheTop", "65538 1 4 6 1 1 1 0\n", "65538 1 9223372036854775807 6 0 1 1 0\n", false},
    {"BottomEdgeAtTheBottom", "65538 1 4 6 1 1 1 0\n", "65538 1 4 6 -9223372036854775807 1 1 0\n", false},
    {"WindowOfTwoToTheEightyPixels", "65538 1 4 6 1 1 1 0\n", "65538 1 1099511627776 1099511627776 1 1 1 0\n",
     false},
};

class SifHugeNumbers : public ::testing::TestWithParam<HugeNumberCase> {};

}  // namespace

// Header numbers at the ends of the 64-bit range are checked before any
// sum, difference or product is formed from them: the sanitizer build
// stops on an overflow, and a window such numbers make is refused while a
// version number far beyond any release still picks the newest layout.
TEST_P(SifHugeNumbers, AreCheckedBeforeArithmetic)
{
    const HugeNumberCase& c = GetParam();
    SifSpec s;
    const std::vector<uint8_t> whole = MakeSif(s);
    std::string text(whole.begin(), whole.end());
    const size_t p = text.find(c.from);
    ASSERT_NE(p, std::string::npos);
    text.replace(p, std::strlen(c.from), c.to);
    const std::string path = TestTempPath(std::string("huge-") + c.name + ".sif");
    WriteBytes(path, std::vector<uint8_t>(text.begin(), text.end()));
    NewStr info;
    ImageFileIter it;
    it.infoText = &info;
    EXPECT_EQ(it.Open(path.c_str(), 0, true, FileKindAndorSif), c.opens) << it.ErrorText();
    if (c.opens) {
        EXPECT_EQ(it.width, 6);
        EXPECT_EQ(it.height, 4);
    } else {
        EXPECT_STRNE(it.ErrorText(), "");
    }
    (void)GetImageFileFrameCount(path.c_str(), FileKindAndorSif, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Table, SifHugeNumbers, ::testing::ValuesIn(kHugeNumbers),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace ORV_UNITY_ID
