// Camera RAW files through LibRaw: small DNG files written here with
// libtiff open as mosaics, superpixels, binned and interpolated frames, with
// their levels, pattern and description as written; bad files give the
// reader's text.
#include "image/DCLibRaw.h"

#include "DngFixture.h"
#include "ImageFileTestUtil.h"
#include "base/Arr2DIter.h"
#include "base/Arry.h"
#include "image/ImageDataFormat.h"
#include "image/ImageFileIter.h"
#include "image/RawDark.h"
#include "image/dRGB16Pixel.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>
#include <tiffio.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace ORV_UNITY_ID {

namespace {

using namespace imagetest;
using namespace dngtest;

// The scale of a sample (or a block's mean) from black to white onto
// 0..65535.
int32_t Scaled(const Dng& d, double v)
{
    const double f = (v - double(d.black)) * (65535.0 / double(d.white - d.black));
    return f <= 0 ? 0 : (f >= 65535 ? 65535 : int32_t(f));
}

struct PatternCase {
    const char* name;
    const uint8_t* cfa;
    int pattern; // the reader's pattern code
    const char* rows;
};

void PrintTo(const PatternCase& c, std::ostream* os)
{
    *os << c.name;
}

class CameraRawMosaic : public ::testing::TestWithParam<PatternCase> {};

// The kept mosaic is every sample scaled from the file's black to its white
// level, the bottom row first, with the file's pattern.
TEST_P(CameraRawMosaic, SamplesLevelsAndPattern)
{
    const PatternCase& c = GetParam();
    OpenedDng f(c.name, c.cfa, 0);
    ASSERT_TRUE(f.Open()) << f.it.ErrorText();
    EXPECT_EQ(f.it.width, 24);
    EXPECT_EQ(f.it.height, 22);
    EXPECT_EQ(f.it.Columns(), 24u);
    EXPECT_EQ(f.it.Rows(), 22u);
    EXPECT_EQ(f.it.pattern, c.pattern);
    EXPECT_EQ(f.it.bits, 14);
    EXPECT_EQ(f.it.rawBlack[0], 512.0f);
    EXPECT_EQ(f.it.wbMul[0], float(65535.0 / double(16383 - 512)));
    for (int y = 0; y < 22; ++y)
        for (int x = 0; x < 24; ++x)
            ASSERT_EQ(Pixel(f.it, x, 21 - y).Red(), Scaled(f.dng, f.dng.At(x, y))) << x << "," << y;
    const std::string text = f.text.Text() ? f.text.Text() : "";
    EXPECT_NE(text.find(std::string("Filter pattern: ") + c.rows + "\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Raw Black level: 512, Raw White level: 16383\r\n"), std::string::npos) << text;
}

INSTANTIATE_TEST_SUITE_P(Table, CameraRawMosaic,
                         ::testing::Values(PatternCase{"Rggb", kRggb, 2, "RG/GB"},
                                           PatternCase{"Gbrg", kGbrg, 0, "GB/RG"}));

// Black-level mode 1 leaves the file's black in the samples: the range
// runs from 0 to white, and the description says so.
TEST(CameraRaw, BlackModeOneIgnoresTheFileBlack)
{
    OpenedDng f("mode1", kRggb, 0, 0x20);
    ASSERT_TRUE(f.Open()) << f.it.ErrorText();
    const double scale = 65535.0 / 16383.0;
    for (int y = 0; y < 22; ++y)
        for (int x = 0; x < 24; ++x) {
            const double v = double(f.dng.At(x, y)) * scale;
            ASSERT_EQ(Pixel(f.it, x, 21 - y).Red(), v >= 65535 ? 65535 : int32_t(v)) << x << "," << y;
        }
    EXPECT_NE(std::string(f.text.Text()).find("Raw Black level: 512 (not applied), Raw White level: 16383"),
              std::string::npos)
        << f.text.Text();
}

// Blacks per cell of the pattern: each sample loses its own cell's black,
// the range runs from the lowest of them to white.
TEST(CameraRaw, CellBlacksPerSample)
{
    OpenedDng f("cells", kRggb, 0);
    const float cells[4] = {530, 500, 520, 510};
    std::copy(cells, cells + 4, f.dng.cellBlack);
    WriteDng(f.path, f.dng);
    ASSERT_TRUE(f.Open()) << f.it.ErrorText();
    const double scale = 65535.0 / double(16383 - 500);
    for (int y = 0; y < 22; ++y)
        for (int x = 0; x < 24; ++x) {
            const double v = double(int(f.dng.At(x, y)) - int(cells[(y & 1) * 2 + (x & 1)])) * scale;
            const int32_t want = v <= 0 ? 0 : (v >= 65535 ? 65535 : int32_t(v));
            ASSERT_EQ(Pixel(f.it, x, 21 - y).Red(), want) << x << "," << y;
        }
    EXPECT_NE(std::string(f.text.Text()).find("Raw Black level: 500,"), std::string::npos) << f.text.Text();
}

class CameraRawSuperpixel : public ::testing::TestWithParam<PatternCase> {};

// 2 x 2 superpixel: red and blue as they are, green the mean of both greens,
// whatever the cell order of the pattern.
TEST_P(CameraRawSuperpixel, AveragesGreens)
{
    const PatternCase& c = GetParam();
    OpenedDng f(c.name, c.cfa, 1);
    ASSERT_TRUE(f.Open()) << f.it.ErrorText();
    ASSERT_EQ(f.it.Columns(), 12u);
    ASSERT_EQ(f.it.Rows(), 11u);
    for (int j = 0; j < 11; ++j)
        for (int i = 0; i < 12; ++i) {
            const int x = 2 * i, y = 20 - 2 * j;
            int32_t red = 0, blue = 0, greens = 0;
            for (int cell = 0; cell < 4; ++cell) {
                const int v = f.dng.At(x + (cell & 1), y + cell / 2);
                const int32_t a = int32_t(std::floor((double(v) - 512.0) * (65535.0 / double(16383 - 512))));
                if (c.cfa[cell] == 0)
                    red = a;
                else if (c.cfa[cell] == 2)
                    blue = a;
                else
                    greens += a;
            }
            const dRGB16Pixel p = Pixel(f.it, i, j);
            EXPECT_EQ(p.Red(), std::clamp(red, 0, 65535));
            EXPECT_EQ(p.Green(), std::clamp(greens >> 1, 0, 65535));
            EXPECT_EQ(p.Blue(), std::clamp(blue, 0, 65535));
        }
}

INSTANTIATE_TEST_SUITE_P(Table, CameraRawSuperpixel,
                         ::testing::Values(PatternCase{"SuperRggb", kRggb, 2, "RG/GB"},
                                           PatternCase{"SuperGbrg", kGbrg, 0, "GB/RG"}));

// Monochrome 3 x 3 binning with max-filter divisor 1 leaves out the
// brightest of the nine samples and averages the other eight.
TEST(CameraRaw, MonoBinningDropsBrightest)
{
    OpenedDng f("bin", kRggb, uint16_t(6 | (1 << 7)), kRawMonochrome);
    f.dng.At(1, 20) = 16000; // a hot pixel in the bottom-left block
    WriteDng(f.path, f.dng);
    ASSERT_TRUE(f.Open()) << f.it.ErrorText();
    ASSERT_EQ(f.it.Columns(), 8u);
    ASSERT_EQ(f.it.Rows(), 7u);
    std::vector<int> block;
    for (int y = 19; y < 22; ++y)
        for (int x = 0; x < 3; ++x)
            block.push_back(f.dng.At(x, y));
    std::sort(block.begin(), block.end());
    int sum = 0;
    for (int k = 0; k < 8; ++k)
        sum += block[k];
    EXPECT_EQ(Pixel(f.it, 0, 0).Red(), Scaled(f.dng, sum / 8.0));
    const std::string text = f.text.Text();
    EXPECT_NE(text.find("Decoding: 3x3 Binning, Max-Filter 1"), std::string::npos) << text;
    EXPECT_NE(text.find("Filter pattern: \r\nNone"), std::string::npos) << text;
}

struct InterpCase {
    const char* name;
    uint16_t choice;
    const char* decoding;
};

void PrintTo(const InterpCase& c, std::ostream* os)
{
    *os << c.name;
}

class CameraRawInterpolation : public ::testing::TestWithParam<InterpCase> {};

// Every interpolation gives a colour frame of the full size; a flat grey
// field stays grey.
TEST_P(CameraRawInterpolation, FullSizeColour)
{
    const InterpCase& c = GetParam();
    OpenedDng f(c.name, kRggb, c.choice);
    std::fill(f.dng.s.begin(), f.dng.s.end(), uint16_t(8000));
    WriteDng(f.path, f.dng);
    ASSERT_TRUE(f.Open()) << f.it.ErrorText();
    EXPECT_EQ(f.it.Columns(), 24u);
    EXPECT_EQ(f.it.Rows(), 22u);
    EXPECT_EQ(f.it.pattern, 2 | 0x100);
    const dRGB16Pixel p = Pixel(f.it, 12, 11);
    EXPECT_GT(p.Red(), 0);
    EXPECT_EQ(p.Red(), p.Green());
    EXPECT_EQ(p.Blue(), p.Green());
    EXPECT_NE(std::string(f.text.Text()).find(c.decoding), std::string::npos) << f.text.Text();
    // As a 24-bit bitmap: the high bytes of the same pixels.
    ImageFileIter bitmap;
    bitmap.raw.decodeChoice = c.choice;
    ASSERT_TRUE(bitmap.Open(f.path.c_str(), 0, false, 1)) << bitmap.ErrorText();
    EXPECT_EQ(bitmap.SourceKind(), uint32_t(kSourceBitmap));
    EXPECT_EQ(bitmap.Columns(), 24u);
    EXPECT_EQ(bitmap.Rows(), 22u);
    int32_t rgb[3];
    bitmap.ResetCursor();
    bitmap.GetPixelInts(rgb);
    EXPECT_EQ(rgb[0] >> 8, Pixel(f.it, 0, 0).Red() >> 8);
}

INSTANTIATE_TEST_SUITE_P(Table, CameraRawInterpolation,
                         ::testing::Values(InterpCase{"Bilinear", 2, "Decoding: Bilinear Interpolation"},
                                           InterpCase{"Vng", 3, "Decoding: VNG-Interpolation"},
                                           InterpCase{"Ppg", 4, "Decoding: PPG-Interpolation"},
                                           InterpCase{"Ahd", 5, "Decoding: AHD-Interpolation"}));

// A raw dark of the frame's size in word 0 of every pixel.
class ConstantDark : public RawDarkSource {
public:
    ConstantDark(int w, int h, uint16_t value)
    {
        const int32_t ext[2] = {w, h};
        image.InitN(ArryElemType::Double, 2, ext);
        Arr2DIter it;
        it.Init(&image);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                dRGB16Pixel(value, 0, 0).StoreTo(reinterpret_cast<double*>(it.SetPos(x, y)));
    }
    const Arry* RawDarkImage() const override { return &image; }
    void AdjustToBlack(int32_t black) override { adjusted = black; }

    Arry image;
    int32_t adjusted = -1;
};

// Before an interpolation the dark replaces the file's black: a flat field
// of 8000 less a dark of 1000 decodes as a flat field of 7000 whose black
// is 0 and whose range is the same.
TEST(CameraRaw, RawDarkBeforeInterpolation)
{
    OpenedDng withDark("dark", kRggb, 2, kRawDarkIsRaw);
    std::fill(withDark.dng.s.begin(), withDark.dng.s.end(), uint16_t(8000));
    WriteDng(withDark.path, withDark.dng);
    ConstantDark dark(24, 22, 1000);
    withDark.it.rawDark = &dark;
    ASSERT_TRUE(withDark.Open()) << withDark.it.ErrorText();
    EXPECT_EQ(dark.adjusted, 512);
    EXPECT_EQ(withDark.it.formatCode, kFormatCameraRawDark);

    OpenedDng plain("nodark", kRggb, 2);
    plain.dng.black = 0;
    plain.dng.white = 16383 - 512;
    std::fill(plain.dng.s.begin(), plain.dng.s.end(), uint16_t(7000));
    WriteDng(plain.path, plain.dng);
    ASSERT_TRUE(plain.Open()) << plain.it.ErrorText();
    EXPECT_EQ(Pixel(withDark.it, 12, 11).Red(), Pixel(plain.it, 12, 11).Red());
    EXPECT_GT(Pixel(plain.it, 12, 11).Red(), 0);
    EXPECT_NE(std::string(withDark.text.Text()).find("Raw Black level: 512 (not applied)"), std::string::npos)
        << withDark.text.Text();
}

// The description of a file, byte for byte.
TEST(CameraRaw, DescriptionText)
{
    OpenedDng f("info", kRggb, 0);
    f.dng.shutter = 0.004f;
    f.dng.fNumber = 2.8f;
    WriteDng(f.path, f.dng);
    ASSERT_TRUE(f.it.ReadInfo(f.path.c_str(), 0, 1)) << f.it.ErrorText();
    EXPECT_EQ(std::string(f.text.Text()),
              "Camera: Orvanex Testcam\r\n"
              "DNG Version: 1.4.0.0\r\n"
              "Shutter: 1/250.0 sec\r\n"
              "Aperture: f/2.8\r\n"
              "Embedded ICC profile: no\r\n"
              "Number of raw images: 1\r\n"
              "Image size:  24 x 22\r\n"
              "Raw colors: 3\r\n"
              "Filter pattern: RG/GB\r\n"
              "Raw Black level: 512, Raw White level: 16383\r\n"
              "Daylight multipliers: 1.000000 1.000000 1.000000\r\n"
              "RGB-Matrix (not applied):\r\n"
              "   1.0000,  0.0000,  0.0000\r\n"
              "   0.0000,  1.0000,  0.0000\r\n"
              "   0.0000,  0.0000,  1.0000\r\n"
              "Total Color Gain:  1  1  1\r\n");
    EXPECT_EQ(f.it.pattern, 2);
    EXPECT_EQ(f.it.bits, 14);
}

// Files LibRaw cannot read end with the reader's text, without a crash.
TEST(CameraRaw, BadFilesReportTheText)
{
    Dng d = MakeDng(24, 22, kRggb, 3);
    const std::string whole = TestTempPath("whole.dng");
    ASSERT_TRUE(WriteDng(whole, d));
    std::vector<uint8_t> bytes = ReadBytes(whole);
    const std::string cut = TestTempPath("cut.dng");
    WriteBytes(cut, std::vector<uint8_t>(bytes.begin(), bytes.begin() + 200));
    const std::string foreign = TestTempPath("foreign.xyz");
    std::vector<uint8_t> noise(4096);
    std::mt19937 rng(5);
    for (auto& b : noise)
        b = uint8_t(rng());
    WriteBytes(foreign, noise);
    // Cut inside the pixel data: every output mode fails, and the iterator
    // reports the file as one it cannot open.
    const std::string cutPixels = TestTempPath("cutpixels.dng");
    WriteBytes(cutPixels, std::vector<uint8_t>(bytes.begin(), bytes.end() - 300));
    for (uint16_t choice : {uint16_t(0), uint16_t(1), uint16_t(5)}) {
        ImageFileIter it;
        it.raw.decodeChoice = choice;
        EXPECT_FALSE(it.Open(cutPixels.c_str(), 0, true, 1)) << choice;
        EXPECT_STREQ(it.ErrorText(), "Die Bilddatei konnte nicht geöffnet werden!") << choice;
    }
    for (const std::string& path : {cut, foreign}) {
        ImageFileIter it;
        EXPECT_FALSE(it.Open(path.c_str(), 0, true, 1)) << path;
        EXPECT_STREQ(it.ErrorText(), "Die Bilddatei konnte nicht geöffnet werden!") << path;
    }
    EXPECT_EQ(CountCameraRawImages(foreign.c_str(), 0), 0);
    EXPECT_EQ(CountCameraRawImages(whole.c_str(), 0), 1);
}

} // namespace

}  // namespace ORV_UNITY_ID
