// Camera RAW frames without a 2 x 2 Bayer mosaic (linear DNG files of three
// colours per pixel or of one grey sample, as converters and monochrome
// cameras write them): superpixel and binning give one pixel per block of
// the frame, the lowest block row first, with the levels worked out by hand.
#include "image/DCLibRaw.h"

#include "ImageFileTestUtil.h"
#include "image/ImageFileIter.h"
#include "image/RawDecodeParams.h"
#include "image/dRGB16Pixel.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>
#include <tiffio.h>

#include <random>
#include <string>
#include <vector>

namespace ORV_UNITY_ID {

namespace {

constexpr uint16_t kLinearBlack = 512, kLinearWhite = 16383;

// A linear DNG (photometric LinearRaw) of 16-bit samples, channels per
// pixel, rows top first; at(x, y, c) gives each sample.
template <class F>
bool WriteLinearDng(const std::string& path, int w, int h, int channels, F at)
{
    TIFF* t = TIFFOpen(path.c_str(), "w");
    if (!t)
        return false;
    const uint8_t version[4] = {1, 4, 0, 0};
    float black = kLinearBlack;
    uint32_t white = kLinearWhite;
    TIFFSetField(t, TIFFTAG_SUBFILETYPE, 0);
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, w);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, h);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 16);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, channels);
    TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, 34892);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, h);
    TIFFSetField(t, TIFFTAG_MAKE, "Orvanex");
    TIFFSetField(t, TIFFTAG_MODEL, channels == 1 ? "Mono" : "Linear");
    TIFFSetField(t, TIFFTAG_DNGVERSION, version);
    TIFFSetField(t, TIFFTAG_UNIQUECAMERAMODEL, channels == 1 ? "Orvanex Mono" : "Orvanex Linear");
    std::vector<float> blacks(size_t(channels), black);
    TIFFSetField(t, TIFFTAG_BLACKLEVEL, channels, blacks.data());
    std::vector<uint32_t> whites(size_t(channels), white);
    TIFFSetField(t, TIFFTAG_WHITELEVEL, channels, whites.data());
    std::vector<uint16_t> row(size_t(w) * channels);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < channels; ++c)
                row[size_t(x) * channels + c] = at(x, y, c);
        TIFFWriteScanline(t, row.data(), y, 0);
    }
    TIFFClose(t);
    return true;
}

// 65535 / (white - black) of the file: the factor of every colour when the
// camera's white balance is not applied.
int32_t LinearLevel(double mean)
{
    return int32_t((mean - kLinearBlack) * 65535.0 / (kLinearWhite - kLinearBlack));
}

struct LinearCase {
    const char* name;
    int channels;
    uint16_t choice;
    uint16_t flags;
    int outW, outH;
    int32_t want[3]; // R, G, B of the bottom-left output pixel
};

void PrintTo(const LinearCase& c, std::ostream* os)
{
    *os << c.name;
}

class CameraRawLinear : public ::testing::TestWithParam<LinearCase> {};

// A 24 x 23 frame: a sky of R 8512, G 4512, B 6512 with noise of a few
// counts that evens out over the blocks, a hot green pixel in the lowest
// block row, and a grey sensor of 1000, 2000, 3000, 4000 in each 2 x 2 cell.
TEST_P(CameraRawLinear, BlocksOfTheWholeFrame)
{
    const LinearCase& k = GetParam();
    const std::string path = TestTempPath(std::string("linear_") + k.name + ".dng");
    const int w = 24, h = 23;
    ASSERT_TRUE(WriteLinearDng(path, w, h, k.channels, [&](int x, int y, int c) -> uint16_t {
        if (k.channels == 1)
            return uint16_t(1000 * (1 + (x & 1) + 2 * (y & 1)));
        if (c == 1 && x == 1 && y == h - 2)
            return 16000;  // hot: dropped by the max filter
        const uint16_t base[3] = {8512, 4512, 6512};
        // +1, -1 in turn along each row: a block of an even number of
        // columns sums to the base.
        return uint16_t(base[c] + ((x & 1) ? -1 : 1));
    }));
    ImageFileIter it;
    it.raw.decodeChoice = k.choice;
    it.raw.rawFlags = k.flags | kRawNoCameraWhiteBalance;
    ASSERT_TRUE(it.Open(path.c_str(), 0, true, 1)) << it.ErrorText();
    ASSERT_NE(it.GetArray(), nullptr);
    EXPECT_EQ(int(it.Columns()), k.outW);
    EXPECT_EQ(int(it.Rows()), k.outH);
    const dRGB16Pixel p = imagetest::PixelAt(*it.GetArray(), 0, 0);
    EXPECT_EQ(p.Red(), k.want[0]);
    EXPECT_EQ(p.Green(), k.want[1]);
    EXPECT_EQ(p.Blue(), k.want[2]);
}

constexpr uint16_t kMaxFilterOne = 1 << 7;

const LinearCase kLinearCases[] = {
    // 2 x 2: the lowest-left block holds rows 21 and 22 (row 0 of 23 is left
    // out) with the hot green: G = the mean of 4513, 4511, 4513 and 16000.
    {"Rgb2x2", 3, 1, 0, 12, 11, {LinearLevel(8512), LinearLevel((4513 + 4511 + 4513 + 16000) / 4.0),
                                  LinearLevel(6512)}},
    // 3 x 3 with the max filter: each colour drops its brightest sample,
    // the hot green among them; columns 0, 1, 2 hold +1, -1, +1.
    {"Rgb3x3MaxFilter", 3, 6 | kMaxFilterOne, 0, 8, 7,
     {LinearLevel((8513 * 5 + 8511 * 3) / 8.0), LinearLevel((4513 * 6 + 4511 * 2) / 8.0),
      LinearLevel((6513 * 5 + 6511 * 3) / 8.0)}},
    // Monochrome binning 2 x 2: each block holds 1000 .. 4000, mean 2500.
    {"Mono2x2", 1, 1, kRawMonochrome, 12, 11, {LinearLevel(2500), LinearLevel(2500), LinearLevel(2500)}},
    // 3 x 3: the lowest block holds rows 20 and 22 of 1000, 2000, 1000 and
    // row 21 of 3000, 4000, 3000.
    {"Mono3x3", 1, 6, kRawMonochrome, 8, 7,
     {LinearLevel(((1000 + 2000 + 1000) * 2 + (3000 + 4000 + 3000)) / 9.0),
      LinearLevel(((1000 + 2000 + 1000) * 2 + (3000 + 4000 + 3000)) / 9.0),
      LinearLevel(((1000 + 2000 + 1000) * 2 + (3000 + 4000 + 3000)) / 9.0)}},
};

INSTANTIATE_TEST_SUITE_P(Table, CameraRawLinear, ::testing::ValuesIn(kLinearCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

}  // namespace ORV_UNITY_ID
