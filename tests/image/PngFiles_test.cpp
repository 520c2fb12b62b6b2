/*
 * Tests PNG writing and reading against each other and against libpng used directly. Images built
 * in memory go through WritePngImage to a temporary file and come back through ReadPngFrame or
 * ReadPngInfo, while layouts with palettes, low depths or interlacing are written by
 * PngFixture::Write. Array row 0 is the bottom of the picture and the first file row is its top,
 * so y is flipped wherever file rows are compared with frame rows. Colours of 8 bits or less come
 * back in the high byte of a 16-bit word, but their alpha comes back as a plain 0 to 255 value.
 */
#include "image/PngReader.h"

#include <gtest/gtest.h>

#include <array>
#include <csetjmp>
#include <cstdio>
#include <vector>

#include <zlib.h>

#include "image/ImageFileTestUtil.h"
#include "image/BadPixelMap.h"
#include "image/ImageFrame.h"
#include "image/PngWriter.h"
#include "support/CaseNames.h"

namespace ORV_UNITY_ID {

namespace {

using namespace imagetest;

// A PNG written with libpng's own API in settings the program's writer never
// uses (palettes, low depths, transparency, interlacing). rows hold the
// packed file rows, top row first.
struct PngFixture {
    uint32_t width = 0;
    uint32_t height = 0;
    int depth = 8;
    int colourType = PNG_COLOR_TYPE_RGB;
    int interlace = PNG_INTERLACE_NONE;
    std::vector<png_color> palette;
    std::vector<png_byte> paletteAlpha; // tRNS of a palette image
    // -1 writes no tRNS chunk. Zero cannot mean "none" because it is a real grey level that may be
    // the transparent one.
    int transparentGrey = -1;           // tRNS of a grey image
    // Needs height entries, each long enough for one packed row: 3 pixels of 4 bits take 2 bytes.
    // Write hands over bare pointers, so libpng cannot notice a short row or a missing one.
    std::vector<std::vector<png_byte>> rows;

    // Returns void because the ASSERT macros require it. A failed assertion leaves only this
    // function, and the calling test carries on.
    void Write(const std::string& path) const
    {
        FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        // With no error handler given above, libpng reports an error by jumping back to this point
        // with a nonzero value, which then fails the assertion.
        ASSERT_EQ(setjmp(png_jmpbuf(png)), 0);
        png_init_io(png, f);
        // The header must be set before PLTE and tRNS, since libpng checks those against the
        // colour type and depth already held in info.
        png_set_IHDR(png, info, width, height, depth, colourType, interlace, PNG_COMPRESSION_TYPE_DEFAULT,
                     PNG_FILTER_TYPE_DEFAULT);
        if (!palette.empty())
            png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
        if (!paletteAlpha.empty())
            png_set_tRNS(png, info, paletteAlpha.data(), static_cast<int>(paletteAlpha.size()), nullptr);
        if (transparentGrey >= 0) {
            png_color_16 grey{};
            grey.gray = static_cast<png_uint_16>(transparentGrey);
            png_set_tRNS(png, info, nullptr, 0, &grey);
        }
        png_write_info(png, info);
        std::vector<png_bytep> pointers;
        // The cast only satisfies libpng's signature, as the rows are just read. png_write_image
        // runs the Adam7 passes itself, so interlaced fixtures also supply full rows in normal
        // order.
        for (const auto& r : rows)
            pointers.push_back(const_cast<png_bytep>(r.data()));
        png_write_image(png, pointers.data());
        png_write_end(png, info);
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
    }
};

// Reads path into a 16-bit array frame; fails the test on error.
void ReadArray(const std::string& path, ImageFrame& frame)
{
    // The last argument selects the target: true gives the 16-bit array, false the 8-bit bitmap.
    ASSERT_TRUE(ReadPngFrame(path.c_str(), frame, true)) << frame.errorText;
    ASSERT_EQ(frame.target, ImageFrame::kArray);
}

// The external tool is optional. Where it is not installed the check is skipped silently, so the
// tests must not rely on it alone.
void ExpectPngcheckPasses(const std::string& path)
{
    const ToolRun run = RunTool("pngcheck", Quoted(path));
    if (run.present) {
        EXPECT_EQ(run.exitCode, 0) << run.output;
    }
}

TEST(PngFiles, OddSized16BitRgbaRoundTripsBitExact)
{
    // Alpha words that make the element subnormal, infinite and NaN.
    const uint16_t alphas[] = {0, 1, 0x7FF0, 0xFFFF, 0x8000};
    Arry image;
    // The index moves by 1 per column and by 3 per row, so neighbouring pixels never share an
    // alpha word: (0, 0) gets 0, (1, 0) gets 1 and (0, 1) gets 0xFFFF.
    MakeNoiseImage(image, 257, 131, 11, [&](int32_t x, int32_t y) { return alphas[(x + 3 * y) % 5]; });
    const std::string path = TestTempPath("rgba16.png");
    // The three flags are 16 bit, alpha and grey, in that order. A null result means success;
    // otherwise the call returns an error text.
    ASSERT_EQ(WritePngImage(path.c_str(), image, true, true, false), nullptr);
    ExpectPngcheckPasses(path);

    ImageFrame frame;
    ReadArray(path, frame);
    EXPECT_TRUE(frame.hasAlpha);
    EXPECT_EQ(frame.bits, 16);
    // The alpha channel is not counted here; it is reported through hasAlpha alone.
    EXPECT_EQ(frame.channels, 3);
    ASSERT_EQ(frame.TargetWidth(), 257);
    ASSERT_EQ(frame.TargetHeight(), 131);
    // Pixels are compared as bit patterns, because a NaN element never equals itself as a double.
    // Counting the differences gives one failure line instead of up to 33667.
    int mismatches = 0;
    for (int32_t x = 0; x < 257; ++x)
        for (int32_t y = 0; y < 131; ++y)
            mismatches += PixelBits(frame.array, x, y) != PixelBits(image, x, y);
    EXPECT_EQ(mismatches, 0);
}

// The first three fields are passed to WritePngImage; the last two are the IHDR bytes the file
// must then contain.
struct WriteCase {
    bool sixteenBit;
    bool alpha;
    bool grey;
    int colourType;
    int depth;
};

// gtest finds this overload by argument type and uses it to print the parameter, for example "16
// bit alpha colour".
void PrintTo(const WriteCase& c, std::ostream* os)
{
    *os << (c.sixteenBit ? "16 bit" : "8 bit") << (c.alpha ? " alpha" : "") << (c.grey ? " grey" : " colour");
}

class PngWriteLayouts : public ::testing::TestWithParam<WriteCase> {};

TEST_P(PngWriteLayouts, WritesHeaderAndReadsBackTopRowFirst)
{
    const WriteCase& c = GetParam();
    Arry image;
    // Row y is brighter towards the top of the picture.
    MakeImage(image, 5, 4, [](int32_t x, int32_t y) {
        // Red, green and blue are equal, so storing the image as grey loses nothing and one
        // expected value serves both grey and colour cases.
        const uint16_t v = static_cast<uint16_t>(0x1100 * (y + 1) + x);
        return dRGB16Pixel(v, v, v, static_cast<uint16_t>(0x4000 + 0x100 * y));
    });
    const std::string path = TestTempPath("layout.png");
    ASSERT_EQ(WritePngImage(path.c_str(), image, c.sixteenBit, c.alpha, c.grey), nullptr);
    ExpectPngcheckPasses(path);
    const std::vector<uint8_t> bytes = ReadBytes(path);
    // The signature takes 8 bytes and the IHDR chunk 25, namely length, type, 13 data bytes and
    // CRC. The data starts at byte 16 with two 4-byte sizes, which puts the depth at 24 and the
    // colour type at 25.
    ASSERT_GT(bytes.size(), 33u);
    EXPECT_EQ(bytes[24], c.depth);      // IHDR bit depth
    EXPECT_EQ(bytes[25], c.colourType); // IHDR colour type

    ImageFrame frame;
    ReadArray(path, frame);
    EXPECT_EQ(frame.hasAlpha, c.alpha);
    for (int32_t y = 0; y < 4; ++y) {
        const dRGB16Pixel p = PixelAt(frame.array, 2, y);
        // For y = 3 the written value is 0x4402. A 16-bit file returns it whole, while an 8-bit
        // file keeps 0x44 and returns 0x4400.
        const uint16_t expected = c.sixteenBit ? static_cast<uint16_t>(0x1100 * (y + 1) + 2)
                                               : static_cast<uint16_t>((0x1100 * (y + 1)) & 0xFF00);
        EXPECT_EQ(p.Red(), expected) << "row " << y;
        EXPECT_EQ(p.Blue(), expected);
        // Alpha of an 8-bit file is not shifted up as the colours are: for y = 3, 0x4300 is stored
        // as 0x43 and read as 0x0043. Without alpha the fourth word is the tag.
        const uint16_t alpha = c.sixteenBit ? static_cast<uint16_t>(0x4000 + 0x100 * y)
                                            : static_cast<uint16_t>((0x4000 + 0x100 * y) >> 8);
        EXPECT_EQ(p.Fourth(), c.alpha ? alpha : dRGB16Pixel::kTag);
    }
}

// In PNG colour types 2 stands for colour and 4 for alpha, so colour with alpha is 6, grey with
// alpha 4, plain colour 2 and plain grey 0.
INSTANTIATE_TEST_SUITE_P(Layouts, PngWriteLayouts,
                         ::testing::Values(WriteCase{true, true, false, 6, 16}, WriteCase{true, true, true, 4, 16},
                                           WriteCase{true, false, true, 0, 16}, WriteCase{false, false, false, 2, 8},
                                           WriteCase{false, true, true, 4, 8}),
                         PrintedCaseName());

TEST(PngFiles, FirstFileRowIsLastArrayRow)
{
    Arry image;
    // Array row 1 is the upper of the two rows. A writer and a reader that both had the order
    // upside down would still round trip, so this test reads the file with libpng itself.
    MakeImage(image, 3, 2, [](int32_t, int32_t y) { return y == 1 ? dRGB16Pixel(0xFF00, 0, 0) : dRGB16Pixel(); });
    const std::string path = TestTempPath("top.png");
    ASSERT_EQ(WritePngImage(path.c_str(), image, false, false, false), nullptr);
    // Decode the file independently: its first row must be the red one.
    FILE* f = std::fopen(path.c_str(), "rb");
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    ASSERT_EQ(setjmp(png_jmpbuf(png)), 0);
    png_init_io(png, f);
    png_read_info(png, info);
    std::vector<png_byte> row(png_get_rowbytes(png, info));
    // One row is enough, and libpng allows the read structure to be destroyed before the rest of
    // the image is read. The row holds 3 pixels of 3 bytes, red first.
    png_read_row(png, row.data(), nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    EXPECT_EQ(row[0], 0xFF);
}

// topRow may list fewer pixels than the image is wide; only the listed ones are compared. alpha is
// the expected hasAlpha.
struct FixtureCase {
    const char* name;
    PngFixture fixture;
    bool alpha;
    // Expected (R, G, B, fourth) of pixel (x, 0) of the file's top row.
    std::vector<std::array<uint16_t, 4>> topRow;
};

// The order is part of the contract: other tests take entry 3 as the palette with tRNS, entry 4 as
// the plain palette and the last entry as the interlaced image. Insert new cases with care.
std::vector<FixtureCase> FixtureCases()
{
    std::vector<FixtureCase> cases;
    {
        // 1-bit grey: 1 0 1 1 -> white black white white.
        PngFixture f;
        f.width = 4;
        f.height = 2;
        f.depth = 1;
        f.colourType = PNG_COLOR_TYPE_GRAY;
        // Pixels are packed from the highest bit down, so 0xB0 is 1011 and four padding bits. The
        // second row is all black, which would expose a top row taken from the wrong end.
        f.rows = {{0xB0}, {0x00}};
        cases.push_back({"grey1", f, false,
                         {{0xFF00, 0xFF00, 0xFF00, 0xBF8D}, {0, 0, 0, 0xBF8D}, {0xFF00, 0xFF00, 0xFF00, 0xBF8D}}});
    }
    {
        // 2-bit grey: 3 2 1 0 -> 255 170 85 0.
        PngFixture f;
        f.width = 4;
        f.height = 1;
        f.depth = 2;
        f.colourType = PNG_COLOR_TYPE_GRAY;
        // 0xE4 is 11 10 01 00 in binary. Each step of a 2-bit level is worth 255 / 3 = 85, so
        // level 2 becomes 170, which is 0xAA00 in the frame.
        f.rows = {{0xE4}};
        cases.push_back({"grey2", f, false,
                         {{0xFF00, 0xFF00, 0xFF00, 0xBF8D}, {0xAA00, 0xAA00, 0xAA00, 0xBF8D},
                          {0x5500, 0x5500, 0x5500, 0xBF8D}, {0, 0, 0, 0xBF8D}}});
    }
    {
        // 4-bit grey with a transparent level 3: 3 -> alpha 0, 15 -> opaque.
        PngFixture f;
        f.width = 2;
        f.height = 1;
        f.depth = 4;
        f.colourType = PNG_COLOR_TYPE_GRAY;
        f.transparentGrey = 3;
        // A 4-bit level is multiplied by 17, so 3 becomes 51 or 0x33. The transparent pixel keeps
        // that colour and only its alpha is 0.
        f.rows = {{0x3F}};
        cases.push_back({"grey4trns", f, true, {{0x3300, 0x3300, 0x3300, 0}, {0xFF00, 0xFF00, 0xFF00, 0xFF}}});
    }
    {
        // 4-bit palette with tRNS: index 1 half transparent, 2 without entry.
        PngFixture f;
        f.width = 3;
        f.height = 1;
        f.depth = 4;
        f.colourType = PNG_COLOR_TYPE_PALETTE;
        f.palette = {{10, 20, 30}, {200, 100, 50}, {1, 2, 3}};
        // Shorter than the palette on purpose: PNG treats entries beyond the tRNS list as opaque,
        // so index 2 must read alpha 0xFF.
        f.paletteAlpha = {255, 128};
        // Two indexes per byte, high half first: 0, 1, 2 and one unused half byte at the end.
        f.rows = {{0x01, 0x20}};
        cases.push_back({"palette4trns", f, true,
                         {{0x0A00, 0x1400, 0x1E00, 0xFF}, {0xC800, 0x6400, 0x3200, 0x80}, {0x0100, 0x0200, 0x0300, 0xFF}}});
    }
    {
        // 8-bit palette without transparency.
        PngFixture f;
        f.width = 2;
        f.height = 1;
        f.depth = 8;
        f.colourType = PNG_COLOR_TYPE_PALETTE;
        f.palette = {{0, 0, 0}, {250, 128, 7}};
        // Index 1 comes first, so a reader that returned indexes or ignored the palette order
        // could not produce the expected 0xFA00.
        f.rows = {{1, 0}};
        cases.push_back({"palette8", f, false, {{0xFA00, 0x8000, 0x0700, 0xBF8D}, {0, 0, 0, 0xBF8D}}});
    }
    {
        // Interlaced 16-bit RGB, 9 x 7 so every Adam7 pass is used.
        PngFixture f;
        f.width = 9;
        f.height = 7;
        f.depth = 16;
        f.interlace = PNG_INTERLACE_ADAM7;
        for (uint32_t y = 0; y < f.height; ++y) {
            std::vector<png_byte> row;
            for (uint32_t x = 0; x < f.width; ++x)
                for (int c = 0; c < 3; ++c) {
                    // Channel, row and column each have their own hex digits and cannot carry into
                    // each other, as y stays below 7 and x below 9. Green at x = 3, y = 2 is
                    // 0x1203.
                    const uint16_t v = static_cast<uint16_t>(0x1000 * c + 0x100 * y + x);
                    // PNG stores 16-bit samples with the high byte first.
                    row.push_back(static_cast<png_byte>(v >> 8));
                    row.push_back(static_cast<png_byte>(v));
                }
            f.rows.push_back(row);
        }
        cases.push_back({"interlaced16", f, false, {{0x0000, 0x1000, 0x2000, 0xBF8D}, {0x0001, 0x1001, 0x2001, 0xBF8D}}});
    }
    return cases;
}

TEST(PngFiles, OtherLayoutsReadToTheRightValues)
{
    for (const FixtureCase& c : FixtureCases()) {
        SCOPED_TRACE(c.name);
        const std::string path = TestTempPath(std::string(c.name) + ".png");
        c.fixture.Write(path);
        ImageFrame frame;
        ReadArray(path, frame);
        EXPECT_EQ(frame.hasAlpha, c.alpha);
        // The top file row lands in the last array row.
        const int32_t top = static_cast<int32_t>(c.fixture.height) - 1;
        for (size_t x = 0; x < c.topRow.size(); ++x) {
            const dRGB16Pixel p = PixelAt(frame.array, static_cast<int32_t>(x), top);
            EXPECT_EQ(p.Red(), c.topRow[x][0]) << "x " << x;
            EXPECT_EQ(p.Green(), c.topRow[x][1]) << "x " << x;
            EXPECT_EQ(p.Blue(), c.topRow[x][2]) << "x " << x;
            EXPECT_EQ(p.Fourth(), c.topRow[x][3]) << "x " << x;
        }
    }
}

TEST(PngFiles, InterlacedImageReadsEveryRow)
{
    // The table compares only two pixels of this image. Here the green word of all 63 is checked,
    // since a wrongly placed Adam7 pass may leave the top row intact.
    const FixtureCase c = FixtureCases().back();
    const std::string path = TestTempPath("interlaced-all.png");
    c.fixture.Write(path);
    ImageFrame frame;
    ReadArray(path, frame);
    for (int32_t y = 0; y < 7; ++y)
        for (int32_t x = 0; x < 9; ++x)
            EXPECT_EQ(PixelAt(frame.array, x, 6 - y).Green(), 0x1000 + 0x100 * y + x);
}

TEST(PngFiles, PaletteImageReportsMinusOneChannel)
{
    const std::string path = TestTempPath("palette-channels.png");
    // Entry 4 is the 8-bit palette. The pixels are expanded to colours, yet the channel count
    // still tells that the file had a palette.
    FixtureCases()[4].fixture.Write(path);
    ImageFrame frame;
    ReadArray(path, frame);
    EXPECT_EQ(frame.channels, -1);
}

TEST(PngFiles, InfoComesFromTheHeaderAlone)
{
    const std::string path = TestTempPath("info.png");
    FixtureCases()[3].fixture.Write(path); // 3 x 1 palette with tRNS
    ImageFrame frame;
    ASSERT_TRUE(ReadPngInfo(path.c_str(), frame));
    EXPECT_EQ(frame.width, 3);
    EXPECT_EQ(frame.height, 1);
    EXPECT_EQ(frame.channels, -1);
    EXPECT_TRUE(frame.hasAlpha);
    // The depth of the file's indexes, not of the expanded colours. The target stays kNone because
    // no pixels are decoded.
    EXPECT_EQ(frame.bits, 4);
    EXPECT_EQ(frame.target, ImageFrame::kNone);
}

TEST(PngFiles, BitmapTargetGetsBgrHighBytes)
{
    Arry image;
    MakeImage(image, 2, 1, [](int32_t x, int32_t) { return dRGB16Pixel(0x1234, 0x5678, static_cast<uint16_t>(0x9A00 + x)); });
    const std::string path = TestTempPath("bitmap.png");
    ASSERT_EQ(WritePngImage(path.c_str(), image, true, false, false), nullptr);
    ImageFrame frame;
    ASSERT_TRUE(ReadPngFrame(path.c_str(), frame, false));
    ASSERT_EQ(frame.target, ImageFrame::kBitmap);
    // Bytes run blue, green, red. Blue of pixel 1 was written as 0x9A01, of which 0x9A is kept.
    const uint8_t* p = frame.BitmapPixel(1, 0);
    EXPECT_EQ(p[0], 0x9A);
    EXPECT_EQ(p[1], 0x56);
    EXPECT_EQ(p[2], 0x12);
}

TEST(PngFiles, MapMarginsCropTheRowsAsTheyAreRead)
{
    Arry image;
    MakeNoiseImage(image, 100, 80, 17, [](int32_t, int32_t) { return dRGB16Pixel::kTag; });
    const std::string path = TestTempPath("crop.png");
    ASSERT_EQ(WritePngImage(path.c_str(), image, true, false, false), nullptr);
    Arry map;
    const CropMargins margins{2, 3, 4, 5}; // left, right, top, bottom as shown
    ASSERT_TRUE(SetBadPixelCrop(&margins, map));
    ImageFrame frame;
    // The frame keeps only a pointer, so map has to outlive the read.
    frame.crop.badPixelMap = &map;
    ASSERT_TRUE(ReadPngFrame(path.c_str(), frame, true)) << frame.errorText;
    // 100 - 2 - 3 columns and 80 - 4 - 5 rows remain. The frame's width still gives the full file
    // width.
    ASSERT_EQ(frame.TargetWidth(), 95);
    ASSERT_EQ(frame.TargetHeight(), 71);
    EXPECT_EQ(frame.width, 100);
    EXPECT_EQ(frame.crop.cropTop, 4);
    EXPECT_EQ(frame.crop.cropBottom, 5);
    // Array rows count from the bottom, so the bottom margin of 5 shifts y and the top margin does
    // not. Frame pixel (0, 0) is image pixel (2, 5).
    int mismatches = 0;
    for (int32_t x = 0; x < 95; ++x)
        for (int32_t y = 0; y < 71; ++y)
            mismatches += PixelBits(frame.array, x, y) != PixelBits(image, x + 2, y + 5);
    EXPECT_EQ(mismatches, 0);
}

TEST(PngFiles, DamagedFilesGiveTheReadError)
{
    Arry image;
    MakeNoiseImage(image, 40, 30, 5, [](int32_t, int32_t) { return uint16_t(0xBF8D); });
    const std::string good = TestTempPath("good.png");
    ASSERT_EQ(WritePngImage(good.c_str(), image, true, false, false), nullptr);
    const std::vector<uint8_t> bytes = ReadBytes(good);

    struct Damage {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* text;
    };
    std::vector<Damage> damages;
    damages.push_back({"truncated in data", std::vector<uint8_t>(bytes.begin(), bytes.begin() + bytes.size() / 2),
                       kPngReadErrorText});
    // Twenty bytes end inside the IHDR data, straight after the width.
    damages.push_back({"truncated in header", std::vector<uint8_t>(bytes.begin(), bytes.begin() + 20),
                       kPngReadErrorText});
    std::vector<uint8_t> badCrc = bytes;
    badCrc[20] ^= 0x01; // IHDR width changes, CRC no longer matches
    damages.push_back({"IHDR CRC", badCrc, kPngReadErrorText});
    std::vector<uint8_t> badData = bytes;
    // The file length and the first 33 bytes stay as they were, so the header still parses and the
    // failure has to come later.
    for (size_t i = 60; i < 90; ++i)
        badData[i] ^= 0x5A;
    damages.push_back({"garbled IDAT", badData, kPngReadErrorText});
    std::vector<uint8_t> huge = bytes;
    // 40000 x 40000 claimed with a fresh CRC: rejected before any allocation.
    for (int k : {16, 20}) {
        huge[k] = 0;
        huge[k + 1] = 0;
        huge[k + 2] = 0x9C;
        huge[k + 3] = 0x40;
    }
    // The CRC covers the chunk type and its 13 data bytes, 17 bytes from offset 12. Without a
    // matching CRC this case would stop at the same error as the IHDR CRC case and never reach the
    // size check.
    const uint32_t crc = static_cast<uint32_t>(::crc32(::crc32(0, nullptr, 0), &huge[12], 17));
    huge[29] = static_cast<uint8_t>(crc >> 24);
    huge[30] = static_cast<uint8_t>(crc >> 16);
    huge[31] = static_cast<uint8_t>(crc >> 8);
    huge[32] = static_cast<uint8_t>(crc);
    damages.push_back({"huge size", huge, kNoImageText});

    for (const Damage& d : damages) {
        SCOPED_TRACE(d.name);
        const std::string path = TestTempPath("damaged.png");
        WriteBytes(path, d.bytes);
        // The info read gets its own frame so that it cannot overwrite the errors checked below.
        // Its result is ignored, since damage behind the header need not make it fail.
        ImageFrame frame, info;
        // libpng's texts reach the reader, never the standard error stream.
        ::testing::internal::CaptureStderr();
        EXPECT_FALSE(ReadPngFrame(path.c_str(), frame, true));
        (void)ReadPngInfo(path.c_str(), info);
        // Ends the capture begun above, covering both reads. It has to run in each round before
        // the next capture starts.
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(frame.errorText, d.text);
        EXPECT_EQ(frame.errorCode, -1);
        // A failed read leaves no target, even when the damage lies past the first rows.
        EXPECT_EQ(frame.target, ImageFrame::kNone);
    }
}

TEST(PngFiles, MissingFileGivesTheOpenError)
{
    ImageFrame frame;
    EXPECT_FALSE(ReadPngFrame(TestTempPath("none.png").c_str(), frame, true));
    EXPECT_EQ(frame.errorText, kImageOpenErrorText);
}

// Rows reach the frame a band at a time: a frame of several bands with a
// crop window comes back bit for bit.
TEST(PngFiles, TallFrameWithCropComesBackBitExact)
{
    Arry image;
    // x * 200 + y differs for every pixel because y stays below 200, so a row or column put in the
    // wrong place cannot match by chance. The largest value is 3399.
    MakeNoiseImage(image, 17, 200, 31, [](int32_t x, int32_t y) { return static_cast<uint16_t>(x * 200 + y); });
    const std::string path = TestTempPath("tall.png");
    ASSERT_EQ(WritePngImage(path.c_str(), image, true, true, false), nullptr);
    Arry map;
    const CropMargins margins{3, 1, 66, 9};
    ASSERT_TRUE(SetBadPixelCrop(&margins, map));
    ImageFrame frame;
    frame.crop.badPixelMap = &map;
    ASSERT_TRUE(ReadPngFrame(path.c_str(), frame, true)) << frame.errorText;
    // 17 - 3 - 1 columns and 200 - 66 - 9 rows remain, and array row 0 is image row 9, just above
    // the bottom margin.
    ASSERT_EQ(frame.TargetWidth(), 13);
    ASSERT_EQ(frame.TargetHeight(), 125);
    int mismatches = 0;
    for (int32_t x = 0; x < 13; ++x)
        for (int32_t y = 0; y < 125; ++y)
            mismatches += PixelBits(frame.array, x, y) != PixelBits(image, x + 3, y + 9);
    EXPECT_EQ(mismatches, 0);
}

}  // namespace

}  // namespace ORV_UNITY_ID
