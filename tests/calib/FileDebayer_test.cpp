// A Bayer mosaic interpolated straight from its file: a PNG that is not
// interlaced and a JPEG give their rows as the interpolation asks for them,
// holding one row of the file where the whole frame has hundreds, and the
// result is the interpolation of the whole frame read first; an interlaced
// PNG is read whole and gives the same. The mosaics are sky frames with a
// gradient, blended stars and hot pixels, written by libpng and libjpeg.
#include "calib/FileDebayer.h"

#include <gtest/gtest.h>

#include <jpeglib.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "base/Arr2DIter.h"
#include "base/Arry.h"
#include "calib/DebayerIter.h"
#include "image/ImageFileIter.h"
#include "image/ImageViewParams.h"
#include "support/TestEnv.h"

namespace ORV_UNITY_ID {

namespace {

// A mosaic of w x h samples (top row first) on a scale of 0..top: a sky that
// brightens towards the lower left, red and blue cells weaker than green,
// two stars that overlap and three hot pixels.
std::vector<uint16_t> SkyMosaic(int w, int h, uint16_t top)
{
    std::vector<uint16_t> s(size_t(w) * h);
    std::mt19937 rng(42);
    std::normal_distribution<double> noise(0.0, 0.004);
    const double stars[3][3] = {{0.3 * w, 0.4 * h, 0.9}, {0.3 * w + 3, 0.4 * h + 2, 0.6}, {0.75 * w, 0.7 * h, 0.8}};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            double v = 0.08 + 0.12 * (double(y) / h) + 0.05 * (1.0 - double(x) / w) + noise(rng);
            for (const auto& st : stars) {
                const double d2 = (x - st[0]) * (x - st[0]) + (y - st[1]) * (y - st[1]);
                v += st[2] * std::exp(-d2 / 4.5);
            }
            // RGGB: red on even rows and columns, blue on odd ones.
            if ((x & 1) == 0 && (y & 1) == 0)
                v *= 0.7;
            else if ((x & 1) == 1 && (y & 1) == 1)
                v *= 0.5;
            s[size_t(y) * w + x] = uint16_t(std::lround(std::clamp(v, 0.0, 1.0) * top));
        }
    for (int k = 0; k < 3; ++k)
        s[size_t((k * 37 + 11) % h) * w + size_t((k * 53 + 7) % w)] = top;
    return s;
}

bool WriteGreyPng(const std::string& path, const std::vector<uint16_t>& s, int w, int h, int bits, bool interlaced)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, uint32_t(w), uint32_t(h), bits, PNG_COLOR_TYPE_GRAY,
                 interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    const int passes = interlaced ? png_set_interlace_handling(png) : 1;
    std::vector<uint8_t> row(size_t(w) * (bits / 8));
    for (int pass = 0; pass < passes; ++pass)
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const uint16_t v = s[size_t(y) * w + x];
                if (bits == 16) {
                    row[2 * size_t(x)] = uint8_t(v >> 8);
                    row[2 * size_t(x) + 1] = uint8_t(v);
                } else {
                    row[size_t(x)] = uint8_t(v);
                }
            }
            png_write_row(png, row.data());
        }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(f) == 0;
}

bool WriteGreyJpeg(const std::string& path, const std::vector<uint16_t>& s, int w, int h)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    jpeg_stdio_dest(&c, f);
    c.image_width = JDIMENSION(w);
    c.image_height = JDIMENSION(h);
    c.input_components = 1;
    c.in_color_space = JCS_GRAYSCALE;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 92, TRUE);
    jpeg_start_compress(&c, TRUE);
    std::vector<JSAMPLE> row(static_cast<size_t>(w));
    while (c.next_scanline < c.image_height) {
        for (int x = 0; x < w; ++x)
            row[size_t(x)] = JSAMPLE(s[size_t(c.next_scanline) * w + x]);
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&c, rows, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    return std::fclose(f) == 0;
}

// The interpolation of the frame read whole: its array, bottom row first.
bool DebayerWholeFrame(const std::string& path, const ImageViewParams& params, Arry& out)
{
    ImageFileIter file;
    if (!file.Open(path.c_str(), 0, true, 1))
        return false;
    Arr2DIter src;
    if (!file.InitArrayIter(src))
        return false;
    const int32_t ext[2] = {int32_t(src.Lane(0).count), int32_t(src.Lane(1).count)};
    out.InitN(ArryElemType::Double, 2, ext);
    Arr2DIter dst;
    dst.Init(&out);
    DebayerIter it;
    it.Init();
    it.colPhase = uint8_t((params.format >> 5) & 1);
    it.rowPhase = uint8_t((params.format >> 6) & 1);
    it.SetBalance(params);
    it.flags |= DebayerIter::kSourceWord16;
    it.SetBayerInput(true);
    it.Begin(src, nullptr);
    do
        it.WriteRowClamped(dst);
    while (it.NextRow(src, nullptr));
    return true;
}

uint64_t BitsAt(const Arry& a, uint32_t x, uint32_t y)
{
    Arr2DIter it;
    it.Init(&a);
    uint64_t v = 0;
    std::memcpy(&v, it.SetPos(x, y), sizeof v);
    return v;
}

enum class FileForm { Png16, Png8Interlaced, Jpeg };

struct StreamCase {
    const char* name;
    FileForm form;
    int w, h;
    bool streamed;
};

void PrintTo(const StreamCase& c, std::ostream* os)
{
    *os << c.name;
}

class FileDebayerCases : public testing::TestWithParam<StreamCase> {};

}  // namespace

TEST_P(FileDebayerCases, SameColoursAsTheWholeFrameWithFewRowsHeld)
{
    const StreamCase& c = GetParam();
    std::string path = TestTempPath(std::string(c.name) + (c.form == FileForm::Jpeg ? ".jpg" : ".png"));
    bool written = false;
    switch (c.form) {
    case FileForm::Png16: written = WriteGreyPng(path, SkyMosaic(c.w, c.h, 65535), c.w, c.h, 16, false); break;
    case FileForm::Png8Interlaced: written = WriteGreyPng(path, SkyMosaic(c.w, c.h, 255), c.w, c.h, 8, true); break;
    case FileForm::Jpeg: written = WriteGreyJpeg(path, SkyMosaic(c.w, c.h, 255), c.w, c.h); break;
    }
    ASSERT_TRUE(written);
    // RGGB from the top row: in array order (bottom row first) the phase
    // of the frame's height.
    ImageViewParams params;
    params.format = uint16_t(0x0011 | ((uint32_t(c.h - 1) & 1) << 6));

    ImageFileIter file;
    Arry streamed;
    FileDebayerReport report;
    ASSERT_TRUE(DebayerFile(file, path.c_str(), params, streamed, &report)) << file.ErrorText();
    EXPECT_EQ(report.streamed, c.streamed);
    if (c.streamed)
        EXPECT_EQ(report.rowsHeld, 1u);
    else
        EXPECT_EQ(report.rowsHeld, uint32_t(c.h));

    Arry whole;
    ASSERT_TRUE(DebayerWholeFrame(path, params, whole));
    Arr2DIter size;
    size.Init(&streamed);
    ASSERT_EQ(size.Lane(0).count, uint32_t(c.w));
    ASSERT_EQ(size.Lane(1).count, uint32_t(c.h));
    for (uint32_t y = 0; y < uint32_t(c.h); ++y)
        for (uint32_t x = 0; x < uint32_t(c.w); ++x)
            ASSERT_EQ(BitsAt(streamed, x, y), BitsAt(whole, x, y)) << x << "," << y;
}

INSTANTIATE_TEST_SUITE_P(Table, FileDebayerCases,
                         testing::Values(StreamCase{"Png16OddSize", FileForm::Png16, 301, 203, true},
                                         StreamCase{"Png16EvenSize", FileForm::Png16, 240, 160, true},
                                         StreamCase{"Png8Interlaced", FileForm::Png8Interlaced, 181, 121, false},
                                         StreamCase{"Jpeg", FileForm::Jpeg, 257, 190, true}),
                         [](const testing::TestParamInfo<StreamCase>& info) { return std::string(info.param.name); });

// The Bayer iterator asks the file for each row as it reads it: after the
// first rows only the row it needed last is in the file's buffer.
TEST(FileDebayer, TheIteratorAsksForEachRowInTurn)
{
    const int w = 64, h = 48;
    const std::string path = TestTempPath("folge.png");
    ASSERT_TRUE(WriteGreyPng(path, SkyMosaic(w, h, 65535), w, h, 16, false));
    ImageFileIter file;
    ASSERT_TRUE(file.OpenStreamed(path.c_str(), 1));
    ASSERT_TRUE(file.StreamsRows());
    Arr2DIter src;
    ASSERT_TRUE(file.InitFileOrderCursor(src));
    DebayerIter it;
    it.Init();
    it.colPhase = 0;
    it.rowPhase = 1;
    it.SetFileSource(file);
    EXPECT_TRUE(it.flags & DebayerIter::kStreamed);
    EXPECT_EQ(it.flags & DebayerIter::kSourceKindMask, DebayerIter::kSourceWord16);
    it.Begin(src, nullptr);
    EXPECT_EQ(file.RowsHeld(), 1u);
    int rows = 1;
    while (it.NextRow(src, nullptr))
        ++rows;
    EXPECT_EQ(rows, h);
    EXPECT_EQ(file.RowsHeld(), 1u);
    EXPECT_STREQ(file.ErrorText(), "");
}

namespace {

// Cuts the file at path to its first half.
void CutInHalf(const std::string& path)
{
    FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    std::vector<uint8_t> bytes(1 << 20);
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), f));
    std::fclose(f);
    bytes.resize(bytes.size() / 2);
    f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

}  // namespace

// A file cut off in the middle gives the reader's text, never a crash.
TEST(FileDebayer, ATruncatedFileReportsTheReadersText)
{
    const int w = 120, h = 90;
    const std::string path = TestTempPath("abgeschnitten.png");
    ASSERT_TRUE(WriteGreyPng(path, SkyMosaic(w, h, 65535), w, h, 16, false));
    CutInHalf(path);
    ImageFileIter file;
    Arry out;
    ImageViewParams params;
    params.format = 0x0011;
    EXPECT_FALSE(DebayerFile(file, path.c_str(), params, out));
    EXPECT_STREQ(file.ErrorText(), "Kann PNG-Datei nicht lesen!");
}

// The pass ends at the first row the file cannot give: no row the header
// claims beyond it is read or interpolated.
TEST(FileDebayer, ThePassEndsAtTheFirstRowTheFileCannotGive)
{
    const int w = 120, h = 90;
    const std::string path = TestTempPath("halb.png");
    ASSERT_TRUE(WriteGreyPng(path, SkyMosaic(w, h, 65535), w, h, 16, false));
    CutInHalf(path);
    ImageFileIter file;
    ASSERT_TRUE(file.OpenStreamed(path.c_str(), 1));
    Arr2DIter src;
    ASSERT_TRUE(file.InitFileOrderCursor(src));
    DebayerIter it;
    it.Init();
    it.colPhase = 0;
    it.SetFileSource(file);
    it.Begin(src, nullptr);
    int rows = 1;
    while (it.NextRow(src, nullptr))
        ++rows;
    EXPECT_GT(rows, 10);
    EXPECT_LT(rows, h / 2 + 2);
    EXPECT_STREQ(file.ErrorText(), "Kann PNG-Datei nicht lesen!");
}

}  // namespace ORV_UNITY_ID
