// Camera RAW files whose visible area starts at an odd row or column of the
// sensor (a DNG's ActiveArea): by default the frame loses that row or column
// and its pattern shifts; with the odd-size compatibility the frame keeps the
// file's margins, its full size and the pattern the file states. Files
// without a Bayer mosaic are decoded alike either way.
#include "image/RawOddCompatibility.h"

#include "DngFixture.h"
#include "ImageFileTestUtil.h"
#include "image/ImageFileIter.h"
#include "image/dRGB16Pixel.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>
#include <tiffio.h>

#include <string>

namespace ORV_UNITY_ID {

namespace {

using namespace dngtest;

// A written DNG gets the sensor area that saw light: rows top..bottom-1,
// columns left..right-1 of its samples.
bool SetActiveArea(const std::string& path, uint32_t top, uint32_t left, uint32_t bottom, uint32_t right)
{
    TIFF* t = TIFFOpen(path.c_str(), "r+");
    if (!t)
        return false;
    const uint32_t area[4] = {top, left, bottom, right};
    const bool ok = TIFFSetField(t, TIFFTAG_ACTIVEAREA, area) == 1 && TIFFRewriteDirectory(t) == 1;
    TIFFClose(t);
    return ok;
}

// A sample scaled from black 512 to white 16383 onto 0..65535.
int32_t OddScaled(int v)
{
    const double f = (double(v) - 512.0) * (65535.0 / double(16383 - 512));
    return f <= 0 ? 0 : (f >= 65535 ? 65535 : int32_t(f));
}

struct OddCase {
    const char* name;
    uint32_t top, left; // margins in the file
    int32_t compatibility;
    // The frame: its first sensor row and column, its size and pattern.
    int firstRow, firstColumn, width, height, pattern;
};

void PrintTo(const OddCase& c, std::ostream* os)
{
    *os << c.name;
}

class CameraRawOddMargins : public testing::TestWithParam<OddCase> {
protected:
    void TearDown() override { SetRawOddCompatibility(0); }
};

}  // namespace

// The sensor has 27 x 25 samples and an RGGB mosaic from the first visible
// pixel on; the visible area ends at the sensor's last row and column.
TEST_P(CameraRawOddMargins, FrameSizeSamplesAndPattern)
{
    const OddCase& c = GetParam();
    OpenedDng f(c.name, kRggb, 0, 0, 27, 25);
    ASSERT_TRUE(SetActiveArea(f.path, c.top, c.left, 25, 27));
    SetRawOddCompatibility(c.compatibility);
    ASSERT_TRUE(f.Open()) << f.it.ErrorText();
    ASSERT_EQ(int(f.it.Columns()), c.width);
    ASSERT_EQ(int(f.it.Rows()), c.height);
    EXPECT_EQ(f.it.pattern, c.pattern);
    // The kept mosaic, bottom row first: array row j is sensor row
    // firstRow + height - 1 - j.
    for (int j = 0; j < c.height; ++j)
        for (int i = 0; i < c.width; ++i)
            ASSERT_EQ(Pixel(f.it, i, j).Red(), OddScaled(f.dng.At(c.firstColumn + i, c.firstRow + c.height - 1 - j)))
                << i << "," << j;
}

INSTANTIATE_TEST_SUITE_P(
    Table, CameraRawOddMargins,
    testing::Values(OddCase{"BothOddByDefault", 1, 1, 0, 2, 2, 25, 23, 1},
                    OddCase{"BothOddKept", 1, 1, 1, 1, 1, 26, 24, 2},
                    OddCase{"TopOddByDefault", 1, 0, 0, 2, 0, 27, 23, 0},
                    OddCase{"TopOddKept", 1, 0, 1, 1, 0, 27, 24, 2},
                    OddCase{"LeftOddKept", 0, 3, 1, 0, 3, 24, 25, 2},
                    OddCase{"EvenMarginsAlike", 2, 2, 1, 2, 2, 25, 23, 2}),
    [](const testing::TestParamInfo<OddCase>& info) { return std::string(info.param.name); });

// The library's interpolation works on the kept margins too: a mosaic of
// bright red, mid green and dark blue cells (RGGB from the first visible
// pixel) comes out red over the whole frame, at its full size.
TEST(CameraRawOddMarginsInterpolated, ColoursFollowTheFilesPattern)
{
    for (int32_t compatibility : {0, 1}) {
        OpenedDng f(compatibility ? "interpKept" : "interpDefault", kRggb, 2, 0, 27, 25);
        for (int y = 0; y < 25; ++y)
            for (int x = 0; x < 27; ++x) {
                // Visible pixel (x - 1, y - 1): red on even rows and columns.
                const int vx = x - 1, vy = y - 1;
                const bool red = (vx & 1) == 0 && (vy & 1) == 0, blue = (vx & 1) == 1 && (vy & 1) == 1;
                f.dng.At(x, y) = uint16_t(red ? 12000 : blue ? 2000 : 6000);
            }
        WriteDng(f.path, f.dng);
        ASSERT_TRUE(SetActiveArea(f.path, 1, 1, 25, 27));
        SetRawOddCompatibility(compatibility);
        ASSERT_TRUE(f.Open()) << f.it.ErrorText();
        SetRawOddCompatibility(0);
        EXPECT_EQ(f.it.Columns(), compatibility ? 26u : 25u);
        EXPECT_EQ(f.it.Rows(), compatibility ? 24u : 23u);
        for (int j = 3; j < int(f.it.Rows()) - 3; j += 5)
            for (int i = 3; i < int(f.it.Columns()) - 3; i += 5) {
                const dRGB16Pixel p = Pixel(f.it, i, j);
                ASSERT_GT(p.Red(), p.Green()) << compatibility << ": " << i << "," << j;
                ASSERT_GT(p.Green(), p.Blue()) << compatibility << ": " << i << "," << j;
            }
    }
}

}  // namespace ORV_UNITY_ID
