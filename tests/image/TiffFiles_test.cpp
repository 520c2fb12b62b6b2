/*
 * Checks reading TIFF files into an ImageFrame and writing them from an array. TiffFixture builds
 * unusual layouts with libtiff directly, while WriteTiffImage supplies the files for the round
 * trip and crop tests. Read() then fills an ImageFrame, whose pixels, depth, error text and target
 * are compared with values worked out by hand or taken from the source image. Damaged files are
 * made by changing or cutting the bytes of a good one, and a failed read must leave the frame
 * without a target. File row 0 is the top of the picture but array row 0 is the bottom, so file
 * row r of h is found at array row h - 1 - r.
 */
#include "image/TiffReader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "image/ImageFileTestUtil.h"
#include "image/BadPixelMap.h"
#include "image/ImageFrame.h"
#include "image/TiffWriter.h"
#include "support/CaseNames.h"

namespace ORV_UNITY_ID {

namespace {

using namespace imagetest;

// A TIFF written with libtiff's own calls; samples are given per row (top
// row first, host byte order) or, for separate planes, per plane and row.
struct TiffFixture {
    // Width, height and rows must be filled in before Write(). The other defaults describe
    // uncompressed 16-bit grey with one row per strip.
    uint32_t width = 0;
    uint32_t height = 0;
    uint16_t samples = 1;
    uint16_t bits = 16;
    uint16_t format = SAMPLEFORMAT_UINT;
    uint16_t photometric = PHOTOMETRIC_MINISBLACK;
    uint16_t planar = PLANARCONFIG_CONTIG;
    uint16_t compression = COMPRESSION_NONE;
    uint32_t rowsPerStrip = 1;
    // 0 writes strips. Any other value must be a multiple of 16, as TIFF demands of tile sides,
    // and the samples of a pixel must then lie together, since tiles are written for plane 0 only.
    uint32_t tile = 0; // tile edge when tiled
    // libtiff takes a full scanline from each row, so a row must hold width x samples x bits / 8
    // bytes, rounded up; with separate planes the samples factor falls away.
    std::vector<std::vector<uint8_t>> rows; // contiguous: height rows; planar: planes x height rows

    // Returns void because the ASSERT macros leave the function with a plain return. A failure in
    // here ends Write() but not the test that called it.
    void Write(const std::string& path) const
    {
        TIFF* tif = TIFFOpen(path.c_str(), "w");
        ASSERT_NE(tif, nullptr);
        // The tags have to be set before the first strip or tile is written, as libtiff fixes the
        // layout at that point.
        TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, width);
        TIFFSetField(tif, TIFFTAG_IMAGELENGTH, height);
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, samples);
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, bits);
        TIFFSetField(tif, TIFFTAG_SAMPLEFORMAT, format);
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, photometric);
        TIFFSetField(tif, TIFFTAG_PLANARCONFIG, planar);
        TIFFSetField(tif, TIFFTAG_COMPRESSION, compression);
        // Samples beyond those the colour model needs must be declared: the second of a grey image
        // and the fourth of an RGB image. CMYK uses all four itself and gets no such tag.
        if (samples == 2 || (samples == 4 && photometric == PHOTOMETRIC_RGB)) {
            uint16_t extra = EXTRASAMPLE_UNASSALPHA;
            TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, &extra);
        }
        if (tile) {
            TIFFSetField(tif, TIFFTAG_TILEWIDTH, tile);
            TIFFSetField(tif, TIFFTAG_TILELENGTH, tile);
            // Right only for samples of whole bytes, so a packed layout such as 12 bits has to be
            // written as strips.
            const size_t pixelBytes = samples * bits / 8;
            std::vector<uint8_t> buffer(TIFFTileSize(tif));
            for (uint32_t ty = 0; ty < height; ty += tile)
                for (uint32_t tx = 0; tx < width; tx += tile) {
                    // Cleared for each tile, so the part of an edge tile outside the image holds
                    // zeros and not pixels of the tile before. At 20 x 18 with tiles of 16 the
                    // last tile has only 4 x 2 image pixels.
                    std::fill(buffer.begin(), buffer.end(), 0);
                    for (uint32_t y = ty; y < std::min(height, ty + tile); ++y)
                        for (uint32_t x = tx; x < std::min(width, tx + tile); ++x)
                            std::memcpy(&buffer[((y - ty) * tile + (x - tx)) * pixelBytes], &rows[y][x * pixelBytes],
                                        pixelBytes);
                    TIFFWriteTile(tif, buffer.data(), tx, ty, 0, 0);
                }
        } else {
            TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, rowsPerStrip);
            // With separate planes each sample has its own set of scanlines; otherwise one set
            // carries them all.
            const uint16_t planes = planar == PLANARCONFIG_SEPARATE ? samples : 1;
            for (uint16_t p = 0; p < planes; ++p)
                for (uint32_t y = 0; y < height; ++y) {
                    // libtiff takes a non-const buffer and may change it while writing, so it gets
                    // a copy and the fixture can be written again.
                    std::vector<uint8_t> row = rows[p * height + y];
                    ASSERT_EQ(TIFFWriteScanline(tif, row.data(), y, p), 1);
                }
        }
        TIFFClose(tif);
    }
};

// Low byte first, which is host order on a little-endian machine. The cast wraps negative values
// to two's complement: -32768 becomes 0x8000 and is stored as 00 80.
std::vector<uint8_t> Words16(std::initializer_list<int> values)
{
    std::vector<uint8_t> bytes;
    for (int v : values) {
        const uint16_t w = static_cast<uint16_t>(v);
        bytes.push_back(static_cast<uint8_t>(w));
        bytes.push_back(static_cast<uint8_t>(w >> 8));
    }
    return bytes;
}

// The bytes are copied as they lie in memory, which is the host order Write() expects.
std::vector<uint8_t> Floats(std::initializer_list<float> values)
{
    std::vector<uint8_t> bytes(values.size() * 4);
    std::memcpy(bytes.data(), values.begin(), bytes.size());
    return bytes;
}

// With want16 false the pixels go into a bitmap instead of the 16-bit array. The last argument
// asks for the pixels as well as the facts.
bool Read(const std::string& path, ImageFrame& frame, bool want16 = true)
{
    return ReadTiffFrame(path.c_str(), want16, frame, false);
}

// A noise image of w x h written as a grey TIFF and read through a bad-pixel
// map that crops the margins: the frame of width x height holds the image
// without them, bit for bit (rows counted from the bottom).
void ExpectCroppedRead(const std::string& name, int32_t w, int32_t h, uint32_t seed, const CropMargins& margins,
                       int32_t width, int32_t height)
{
    Arry image;
    MakeNoiseImage(image, w, h, seed, [](int32_t, int32_t) { return dRGB16Pixel::kTag; });
    const std::string path = TestTempPath(name);
    ASSERT_EQ(WriteTiffImage(path.c_str(), image, true, false, false, nullptr), nullptr);
    Arry map;
    ASSERT_TRUE(SetBadPixelCrop(&margins, map));
    ImageFrame frame;
    // The frame holds only a pointer to the map, which therefore has to stay alive until the read
    // is done.
    frame.crop.badPixelMap = &map;
    ASSERT_TRUE(Read(path, frame)) << frame.errorText;
    ASSERT_EQ(frame.TargetWidth(), width);
    ASSERT_EQ(frame.TargetHeight(), height);
    // Counted and compared once at the end, so a wrong offset gives one message and not one for
    // each pixel.
    int mismatches = 0;
    // Rows count from the bottom in both arrays, so the bottom margin shifts y and the top margin
    // only shortens the frame.
    for (int32_t x = 0; x < width; ++x)
        for (int32_t y = 0; y < height; ++y)
            mismatches += PixelBits(frame.array, x, y) != PixelBits(image, x + margins.left, y + margins.bottom);
    EXPECT_EQ(mismatches, 0);
}

// A second opinion on the written file from libtiff's own tool. The -D option makes it read the
// image data too, not just the tags. Where the tool is not installed the check is passed over.
void ExpectTiffinfoReads(const std::string& path)
{
    const ToolRun run = RunTool("tiffinfo", "-D " + Quoted(path));
    if (!run.present)
        return;
    EXPECT_EQ(run.exitCode, 0) << run.output;
    // The first letter is left off so that both "Error" and "error" are found.
    EXPECT_EQ(run.output.find("rror"), std::string::npos) << run.output;
}

struct RoundTripCase {
    const char* name;
    bool grey;
};

// googletest finds this function through the argument's type and uses it to show the parameter;
// otherwise it would print the raw bytes of the struct.
void PrintTo(const RoundTripCase& c, std::ostream* os) { *os << c.name; }


class TiffRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(TiffRoundTrip, SixteenBitComesBackBitExact)
{
    Arry image;
    MakeNoiseImage(image, 257, 131, 21, [](int32_t, int32_t) { return dRGB16Pixel::kTag; });
    const std::string path = TestTempPath(std::string(GetParam().name) + ".tif");
    ASSERT_EQ(WriteTiffImage(path.c_str(), image, true, false, GetParam().grey, "M 42"), nullptr);
    ExpectTiffinfoReads(path);
    ImageFrame frame;
    std::string info;
    frame.infoText = &info;
    ASSERT_TRUE(Read(path, frame)) << frame.errorText;
    // Checked apart from the return value, because a successful read can still leave a note here.
    EXPECT_EQ(frame.errorText, "");
    EXPECT_EQ(frame.channels, GetParam().grey ? 1 : 3);
    EXPECT_EQ(frame.bits, 16);
    int mismatches = 0;
    for (int32_t x = 0; x < 257; ++x)
        for (int32_t y = 0; y < 131; ++y) {
            const dRGB16Pixel in = PixelAt(image, x, y);
            // A grey file keeps only the red channel, and reading puts that value into all three
            // colours.
            const dRGB16Pixel expected = GetParam().grey ? dRGB16Pixel(in.Red(), in.Red(), in.Red()) : in;
            mismatches += PixelBits(frame.array, x, y) != expected.Bits();
        }
    EXPECT_EQ(mismatches, 0);
    EXPECT_NE(info.find(std::string("Software: ") + kTiffSoftwareText + "\r\n"), std::string::npos) << info;
    EXPECT_NE(info.find("Description: M 42\r\n"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Layouts, TiffRoundTrip, ::testing::Values(RoundTripCase{"grey", true}, RoundTripCase{"rgb", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TiffFiles, MapMarginsCropTheStripDecoder)
{
    // Along the width 1 + 4 are cut from 40 and leave 35; along the height 6 + 2 are cut from 30
    // and leave 22.
    ExpectCroppedRead("crop.tif", 40, 30, 12, CropMargins{1, 4, 6, 2}, 35, 22);
}

TEST(TiffFiles, WrittenFileIsBigEndianOneRowPerStripWithTheLayoutTags)
{
    // The first three fields are passed to the writer; the others are the tag values its file must
    // show.
    struct Layout {
        bool sixteenBit, alpha, grey;
        uint16_t samples, bits, photometric;
    };
    for (const Layout& l : {Layout{true, false, true, 1, 16, PHOTOMETRIC_MINISBLACK},
                            Layout{true, true, true, 2, 16, PHOTOMETRIC_MINISBLACK},
                            Layout{false, true, false, 4, 8, PHOTOMETRIC_RGB},
                            Layout{false, false, false, 3, 8, PHOTOMETRIC_RGB}}) {
        // The number tells the layouts apart in a failure message: 116, 216, 408 and 308.
        SCOPED_TRACE(l.samples * 100 + l.bits);
        Arry image;
        MakeNoiseImage(image, 7, 5, 3, [](int32_t, int32_t) { return uint16_t(0x1234); });
        const std::string path = TestTempPath("layout.tif");
        ASSERT_EQ(WriteTiffImage(path.c_str(), image, l.sixteenBit, l.alpha, l.grey, nullptr), nullptr);
        ExpectTiffinfoReads(path);
        const std::vector<uint8_t> bytes = ReadBytes(path);
        ASSERT_GE(bytes.size(), 4u);
        // "MM" at the start of a TIFF marks big-endian order.
        EXPECT_EQ(bytes[0], 'M');
        EXPECT_EQ(bytes[1], 'M');
        TIFF* tif = TIFFOpen(path.c_str(), "r");
        ASSERT_NE(tif, nullptr);
        // TIFFGetField leaves its target untouched when a tag is absent, so the zeros make a
        // missing tag fail the comparison.
        uint16_t samples = 0, bits = 0, photometric = 0, orientation = 0, compression = 0;
        uint32_t rowsPerStrip = 0;
        TIFFGetField(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
        TIFFGetField(tif, TIFFTAG_BITSPERSAMPLE, &bits);
        TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric);
        TIFFGetField(tif, TIFFTAG_ORIENTATION, &orientation);
        TIFFGetField(tif, TIFFTAG_COMPRESSION, &compression);
        TIFFGetField(tif, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
        EXPECT_EQ(samples, l.samples);
        EXPECT_EQ(bits, l.bits);
        EXPECT_EQ(photometric, l.photometric);
        EXPECT_EQ(orientation, ORIENTATION_TOPLEFT);
        EXPECT_EQ(compression, COMPRESSION_NONE);
        EXPECT_EQ(rowsPerStrip, 1u);
        EXPECT_EQ(TIFFNumberOfDirectories(tif), 1);
        // The first strip is the top row of the picture: array row 4.
        std::vector<uint8_t> strip(TIFFStripSize(tif));
        ASSERT_GT(TIFFReadEncodedStrip(tif, 0, strip.data(), -1), 0);
        // Red is the first sample in grey and in RGB files, so the strip begins with it. libtiff
        // has turned 16-bit samples into host order by now, low byte first, while an 8-bit file
        // holds only the high byte: 0xABCD is stored as 0xAB.
        const uint16_t top = PixelAt(image, 0, 4).Red();
        if (l.sixteenBit)
            EXPECT_EQ(strip[0] | strip[1] << 8, top);
        else
            EXPECT_EQ(strip[0], top >> 8);
        TIFFClose(tif);
    }
}

struct CodeCase {
    int bits, samples;
    uint16_t format;
    int code;
};

void PrintTo(const CodeCase& c, std::ostream* os)
{
    *os << c.bits << " bits " << c.samples << " samples format " << c.format;
}

class TiffSampleCodes : public ::testing::TestWithParam<CodeCase> {};

TEST_P(TiffSampleCodes, FollowTheLayoutTable)
{
    const CodeCase& c = GetParam();
    const std::string path = TestTempPath("codes.tif");
    // Opened for writing only to get a handle on which the sample format can be set. Bits and
    // samples go to the function as arguments, and no image is written.
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    ASSERT_NE(tif, nullptr);
    TIFFSetField(tif, TIFFTAG_SAMPLEFORMAT, c.format);
    EXPECT_EQ(GetTiffSampleCode(tif, c.bits, c.samples), c.code);
    TIFFClose(tif);
}

// Among the 16, 24 and 32-bit unsigned cases, the depth gives 1, 2 or 3, and three or four samples
// add 8 or 24: 24 bits with four samples is 2 + 24 = 26. Signed samples (format 2) add 0x20, so
// 16-bit grey goes from 1 to 0x21. Depths from 9 to 14 bits have codes of their own from 0x101 on.
// A 0 means the layout has no code, as for 8-bit RGB, five samples or 16-bit floats.
INSTANTIATE_TEST_SUITE_P(
    Table, TiffSampleCodes,
    ::testing::Values(CodeCase{12, 1, 1, 0x101}, CodeCase{10, 3, 1, 0x109}, CodeCase{14, 2, 3, 0x111},
                      CodeCase{9, 4, 1, 0x119}, CodeCase{12, 5, 1, 0}, CodeCase{16, 1, 1, 1}, CodeCase{16, 1, 2, 0x21},
                      CodeCase{24, 1, 1, 2}, CodeCase{32, 1, 1, 3}, CodeCase{16, 3, 1, 9}, CodeCase{24, 2, 1, 18},
                      CodeCase{16, 4, 1, 25}, CodeCase{32, 2, 1, 19}, CodeCase{24, 3, 1, 10}, CodeCase{24, 4, 1, 26},
                      CodeCase{32, 3, 1, 11}, CodeCase{32, 4, 1, 27}, CodeCase{16, 4, 2, 25 + 0x20},
                      CodeCase{8, 3, 1, 0}, CodeCase{16, 2, 1, 0}, CodeCase{32, 1, 3, 0x43}, CodeCase{64, 1, 3, 0x47},
                      CodeCase{32, 2, 3, 0x43}, CodeCase{32, 3, 3, 0x4B}, CodeCase{64, 3, 3, 0x4F},
                      CodeCase{32, 2, 6, 0xC3}, CodeCase{64, 2, 6, 0xC7}, CodeCase{16, 1, 3, 0}),
    PrintedCaseName());

TEST(TiffFiles, TwelveBitPackedGreyIsShiftedLeftByFour)
{
    // Samples 0xABC, 0x123, 0xFFF, 0x001 packed big-endian in 12 bits.
    TiffFixture f;
    f.width = 4;
    f.height = 1;
    f.bits = 12;
    // Two samples share three bytes: 0xABC and 0x123 become AB C1 23, with the middle byte split
    // between them.
    f.rows = {{0xAB, 0xC1, 0x23, 0xFF, 0xF0, 0x01}};
    const std::string path = TestTempPath("packed12.tif");
    f.Write(path);
    ImageFrame frame;
    ASSERT_TRUE(Read(path, frame)) << frame.errorText;
    // The low four bits stay zero, so full scale 0xFFF ends at 0xFFF0 and not at 0xFFFF.
    const uint16_t expected[4] = {0xABC0, 0x1230, 0xFFF0, 0x0010};
    for (int x = 0; x < 4; ++x) {
        const dRGB16Pixel p = PixelAt(frame.array, x, 0);
        EXPECT_EQ(p.Red(), expected[x]);
        EXPECT_EQ(p.Blue(), expected[x]);
        EXPECT_EQ(p.Fourth(), dRGB16Pixel::kTag);
    }
}

TEST(TiffFiles, FloatGreyReadsInOneOrTwoPasses)
{
    TiffFixture f;
    f.width = 3;
    f.height = 2;
    f.bits = 32;
    f.format = SAMPLEFORMAT_IEEEFP;
    f.rowsPerStrip = 1;
    // The first list is the top row of the picture and so array row 1.
    f.rows = {Floats({0.0f, 0.5f, 0.999f}), Floats({-1.0f, 0.25f, 0.75f})};
    const std::string unit = TestTempPath("float-unit.tif");
    f.Write(unit);
    ImageFrame frame;
    ASSERT_TRUE(Read(unit, frame)) << frame.errorText;
    EXPECT_EQ(frame.bits, -32);
    EXPECT_EQ(PixelAt(frame.array, 1, 1).Red(), 32768); // top row: 0.5 x 65536
    // 0.999 x 65536 is 65470.46, and the fraction is cut off.
    EXPECT_EQ(PixelAt(frame.array, 2, 1).Red(), 65470);
    EXPECT_EQ(PixelAt(frame.array, 0, 0).Red(), 0);     // negative -> 0

    // A value of 1.0 or more: the whole image is read again without 65536.
    f.rows = {Floats({0.5f, 300.0f, 70000.0f}), Floats({2.0f, 0.25f, 1000.5f})};
    const std::string wide = TestTempPath("float-wide.tif");
    f.Write(wide);
    ImageFrame second;
    ASSERT_TRUE(Read(wide, second));
    // 0.5 stands before 300.0 in the file and still comes out as 0. Values read before the first
    // large one must lose the factor too, or the image would mix two scales.
    EXPECT_EQ(PixelAt(second.array, 0, 1).Red(), 0);
    EXPECT_EQ(PixelAt(second.array, 1, 1).Red(), 300);
    // 70000 does not fit into 16 bits and stops at the maximum.
    EXPECT_EQ(PixelAt(second.array, 2, 1).Red(), 65535);
    EXPECT_EQ(PixelAt(second.array, 2, 0).Red(), 1000);
}

TEST(TiffFiles, SeparatePlanesGiveColourAndAlpha)
{
    TiffFixture f;
    f.width = 2;
    f.height = 3;
    f.samples = 4;
    f.photometric = PHOTOMETRIC_RGB;
    f.planar = PLANARCONFIG_SEPARATE;
    // Three rows in strips of two leave the last strip of each plane with a single row.
    f.rowsPerStrip = 2;
    // The planes follow one another, each with its three rows, as Write() expects. A value is
    // 0x1000 x (plane + 1) + 0x10 x row + column, so each digit shows where a misplaced sample
    // came from: 0x3021 is plane 2, row 2, column 1.
    for (int p = 0; p < 4; ++p)
        for (int y = 0; y < 3; ++y)
            f.rows.push_back(Words16({0x1000 * (p + 1) + 0x10 * y, 0x1000 * (p + 1) + 0x10 * y + 1}));
    const std::string path = TestTempPath("planar.tif");
    f.Write(path);
    ImageFrame frame;
    ASSERT_TRUE(Read(path, frame)) << frame.errorText;
    // File row 2 (bottom) is array row 0.
    const dRGB16Pixel p = PixelAt(frame.array, 1, 0);
    EXPECT_EQ(p.Red(), 0x1021);
    EXPECT_EQ(p.Green(), 0x2021);
    EXPECT_EQ(p.Blue(), 0x3021);
    EXPECT_EQ(p.Fourth(), 0x4021);
    EXPECT_EQ(PixelAt(frame.array, 0, 2).Red(), 0x1000);
}

TEST(TiffFiles, SignedSamplesAreOffsetByHalfTheRange)
{
    TiffFixture f;
    f.width = 4;
    f.height = 1;
    f.format = SAMPLEFORMAT_INT;
    f.rows = {Words16({-32768, -1, 0, 32767})};
    const std::string path = TestTempPath("signed.tif");
    f.Write(path);
    ImageFrame frame;
    ASSERT_TRUE(Read(path, frame)) << frame.errorText;
    // 32768 is added to each sample, which keeps the order of the values: -32768 becomes 0, -1
    // becomes 32767 and 32767 becomes 65535.
    const uint16_t expected[4] = {0, 32767, 32768, 65535};
    for (int x = 0; x < 4; ++x)
        EXPECT_EQ(PixelAt(frame.array, x, 0).Red(), expected[x]);
}

TEST(TiffFiles, ThirtyTwoBitGreyKeepsTheHighWord)
{
    TiffFixture f;
    f.width = 2;
    f.height = 1;
    f.bits = 32;
    // Little-endian 0x12345678 and the largest 32-bit value. The low word is dropped, which leaves
    // 0x1234 and 0xFFFF.
    f.rows = {{0x78, 0x56, 0x34, 0x12, 0xFF, 0xFF, 0xFF, 0xFF}};
    const std::string path = TestTempPath("int32.tif");
    f.Write(path);
    ImageFrame frame;
    ASSERT_TRUE(Read(path, frame)) << frame.errorText;
    EXPECT_EQ(PixelAt(frame.array, 0, 0).Red(), 0x1234);
    EXPECT_EQ(PixelAt(frame.array, 1, 0).Red(), 0xFFFF);
}

TEST(TiffFiles, SixteenBitCmykIsTakenAsRgbWithNote)
{
    TiffFixture f;
    f.width = 1;
    f.height = 1;
    f.samples = 4;
    f.photometric = PHOTOMETRIC_SEPARATED;
    f.rows = {Words16({100, 200, 300, 400})};
    const std::string path = TestTempPath("cmyk.tif");
    f.Write(path);
    ImageFrame frame;
    ASSERT_TRUE(Read(path, frame));
    EXPECT_EQ(frame.errorText, kTiffCmykText);
    // The read succeeded, so the text is only a note and the code stays 0.
    EXPECT_EQ(frame.errorCode, 0);
    // The third sample lands in blue unchanged; no conversion from ink to light takes place.
    EXPECT_EQ(PixelAt(frame.array, 0, 0).Blue(), 300);
}

TEST(TiffFiles, EightBitRgbGoesThroughTheRgbaInterface)
{
    TiffFixture f;
    f.width = 2;
    f.height = 2;
    f.samples = 3;
    f.bits = 8;
    f.photometric = PHOTOMETRIC_RGB;
    f.rows = {{10, 20, 30, 40, 50, 60}, {70, 80, 90, 100, 110, 120}};
    const std::string path = TestTempPath("rgb8.tif");
    f.Write(path);
    ImageFrame frame;
    ASSERT_TRUE(Read(path, frame)) << frame.errorText;
    EXPECT_EQ(frame.errorText, "");
    const dRGB16Pixel top = PixelAt(frame.array, 1, 1);
    // An 8-bit value moves to the high byte, so 40 becomes 10240. Array pixel (1, 1) is the second
    // pixel of the top file row.
    EXPECT_EQ(top.Red(), 40 << 8);
    EXPECT_EQ(top.Blue(), 60 << 8);
    EXPECT_EQ(top.Fourth(), dRGB16Pixel::kTag);
    ImageFrame bitmap;
    ASSERT_TRUE(Read(path, bitmap, false));
    ASSERT_EQ(bitmap.target, ImageFrame::kBitmap);
    // The first pixel of the lower file row is 70, 80, 90, so its blue value comes first.
    EXPECT_EQ(bitmap.BitmapPixel(0, 0)[0], 90); // bottom row, B first
}

TEST(TiffFiles, TiledSixteenBitIsReadWithEightBitsAndSaysSo)
{
    TiffFixture f;
    f.width = 20;
    // The sides are no multiples of the tile edge, so the image takes four tiles, three of them
    // only partly filled.
    f.height = 18;
    f.samples = 3;
    f.photometric = PHOTOMETRIC_RGB;
    f.tile = 16;
    for (uint32_t y = 0; y < f.height; ++y) {
        std::vector<uint8_t> row;
        for (uint32_t x = 0; x < f.width; ++x) {
            // The low byte of each sample is zero, so the exact value survives a read with 8 bits
            // and can be compared.
            const auto w = Words16({static_cast<int>(0x100 * x), 0x8000, static_cast<int>(0x100 * y)});
            row.insert(row.end(), w.begin(), w.end());
        }
        f.rows.push_back(row);
    }
    const std::string path = TestTempPath("tiled.tif");
    f.Write(path);
    ImageFrame frame;
    ASSERT_TRUE(Read(path, frame));
    EXPECT_EQ(frame.errorText, kTiffOnly8BitText);
    // The read returns true and yet sets -1, unlike the CMYK note with its 0: the picture is
    // usable but has lost depth.
    EXPECT_EQ(frame.errorCode, -1);
    // Column 19 and file row 17 lie in the last tile, so a tile put at the wrong place would show
    // here.
    const dRGB16Pixel p = PixelAt(frame.array, 19, 0); // file row 17
    EXPECT_EQ(p.Red(), 19 << 8);
    EXPECT_EQ(p.Blue(), 17 << 8);
}

TEST(TiffFiles, CorruptStripIsAnErrorNotZeros)
{
    TiffFixture f;
    f.width = 64;
    f.height = 64;
    // Compression is what lets the damage be noticed: changed bytes in an uncompressed strip would
    // simply read as other pixel values.
    f.compression = COMPRESSION_ADOBE_DEFLATE;
    f.rowsPerStrip = 64;
    for (uint32_t y = 0; y < f.height; ++y) {
        std::vector<uint8_t> row;
        for (uint32_t x = 0; x < f.width; ++x) {
            const auto w = Words16({static_cast<int>(x * 977 + y * 131)});
            row.insert(row.end(), w.begin(), w.end());
        }
        f.rows.push_back(row);
    }
    const std::string path = TestTempPath("deflate.tif");
    f.Write(path);
    ImageFrame good;
    // Read once while intact, so that the failure below can only come from the changed bytes.
    ASSERT_TRUE(Read(path, good)) << good.errorText;
    std::vector<uint8_t> bytes = ReadBytes(path);
    for (size_t i = 20; i < 200; ++i)
        bytes[i] ^= 0xA5; // the strip data follow the 8-byte header
    WriteBytes(path, bytes);
    ImageFrame frame;
    EXPECT_FALSE(Read(path, frame));
    // rfind with position 0 tests for a prefix. The fixed text is followed by a new line and a
    // detail in brackets, whose wording is left open.
    EXPECT_EQ(frame.errorText.rfind(std::string(kTiffReadErrorText) + "\n(", 0), 0u) << frame.errorText;
    EXPECT_EQ(frame.errorCode, -1);
    // The rows decoded before the error are not handed out as a partial picture.
    EXPECT_EQ(frame.target, ImageFrame::kNone);
}

TEST(TiffFiles, StripBeyondTheEndOfTheFileIsAnError)
{
    // An uncompressed file whose directory survives but whose last strip
    // lies past the end, as when the strips were cut off.
    TiffFixture f;
    f.width = 8;
    f.height = 4;
    for (uint32_t y = 0; y < f.height; ++y)
        f.rows.push_back(Words16({1, 2, 3, 4, 5, 6, 7, static_cast<int>(y)}));
    const std::string path = TestTempPath("strip-past-end.tif");
    f.Write(path);
    std::vector<uint8_t> bytes = ReadBytes(path);
    ASSERT_EQ(bytes[0], 'I'); // written in the machine's little-endian order
    const auto u16 = [&bytes](size_t at) { return static_cast<uint32_t>(bytes[at] | bytes[at + 1] << 8); };
    // u16 returns uint32_t, so the shift by 16 is done unsigned and cannot overflow an int.
    const auto u32 = [&bytes, &u16](size_t at) { return u16(at) | u16(at + 2) << 16; };
    // The header keeps the position of the directory at byte 4. The directory starts with a 2-byte
    // count, followed by entries of 12 bytes: tag at 0, type at 2, number of values at 4, value or
    // position at 8.
    const size_t ifd = u32(4);
    size_t offsets = 0;
    for (uint32_t i = 0; i < u16(ifd); ++i) {
        const size_t entry = ifd + 2 + 12 * i;
        // One row per strip gives four offsets of 4 bytes. They do not fit into the entry's 4-byte
        // value field, so the entry holds the position of the list instead.
        if (u16(entry) == TIFFTAG_STRIPOFFSETS && u16(entry + 2) == TIFF_LONG && u32(entry + 4) == f.height)
            offsets = u32(entry + 8);
    }
    // Stops the test if no entry matched, since the writes below would otherwise overwrite the
    // file header.
    ASSERT_NE(offsets, 0u);
    const size_t last = offsets + 4 * (f.height - 1);
    // 4096 bytes behind the end, so no part of the strip lies inside the file.
    const uint32_t past = static_cast<uint32_t>(bytes.size()) + 4096;
    for (int k = 0; k < 4; ++k)
        bytes[last + k] = static_cast<uint8_t>(past >> (8 * k));
    WriteBytes(path, bytes);
    ImageFrame frame;
    EXPECT_FALSE(Read(path, frame));
    EXPECT_EQ(frame.errorText.rfind(std::string(kTiffReadErrorText) + "\n(", 0), 0u) << frame.errorText;
    EXPECT_EQ(frame.target, ImageFrame::kNone);
}

TEST(TiffFiles, TruncatedAndForeignFilesGiveTheReadNote)
{
    Arry image;
    MakeNoiseImage(image, 30, 20, 8, [](int32_t, int32_t) { return dRGB16Pixel::kTag; });
    const std::string path = TestTempPath("whole.tif");
    ASSERT_EQ(WriteTiffImage(path.c_str(), image, true, false, false, nullptr), nullptr);
    const std::vector<uint8_t> bytes = ReadBytes(path);
    // Half the file, a piece shorter than the 8-byte header, and a file that lacks only its last
    // 40 bytes.
    for (size_t cut : {bytes.size() / 2, size_t(6), bytes.size() - 40}) {
        SCOPED_TRACE(cut);
        const std::string damaged = TestTempPath("cut.tif");
        WriteBytes(damaged, std::vector<uint8_t>(bytes.begin(), bytes.begin() + cut));
        ImageFrame frame;
        EXPECT_FALSE(Read(damaged, frame));
        // Only the prefix is fixed here, because the cuts may fail at different stages and a
        // detail need not follow.
        EXPECT_EQ(frame.errorText.rfind(kTiffReadErrorText, 0), 0u) << frame.errorText;
        EXPECT_EQ(frame.target, ImageFrame::kNone);
    }
    const std::string text = TestTempPath("text.tif");
    WriteBytes(text, {'n', 'o', ' ', 't', 'i', 'f', 'f'});
    EXPECT_FALSE(IsTiffFile(text.c_str()));
    EXPECT_TRUE(IsTiffFile(path.c_str()));
}

TEST(TiffFiles, InfoOnlyGivesTheFactsWithoutPixels)
{
    TiffFixture f;
    f.width = 3;
    f.height = 2;
    f.bits = 32;
    f.format = SAMPLEFORMAT_IEEEFP;
    f.rows = {Floats({0, 0, 0}), Floats({0, 0, 0})};
    const std::string path = TestTempPath("info.tif");
    f.Write(path);
    ImageFrame frame;
    // Returns false although nothing went wrong, as no pixels were read. The empty error text
    // tells this apart from a failure.
    EXPECT_FALSE(ReadTiffFrame(path.c_str(), true, frame, true));
    EXPECT_EQ(frame.errorText, "");
    EXPECT_EQ(frame.width, 3);
    EXPECT_EQ(frame.height, 2);
    EXPECT_EQ(frame.bits, -32);
    EXPECT_EQ(frame.channels, 1);
    EXPECT_EQ(frame.target, ImageFrame::kNone);
}

// Frames taller than the band of rows the decoder collects before storing
// them column by column: a crop window over several bands, and a float
// image whose first value of 1.0 or more comes only after whole bands.
TEST(TiffFiles, TallFramesAreStoredBandByBand)
{
    // An ASSERT inside the helper leaves only the helper; this wrapper makes the test stop as
    // well. The margins leave 31 - 5 = 26 columns and 300 - 75 = 225 rows.
    ASSERT_NO_FATAL_FAILURE(ExpectCroppedRead("tall.tif", 31, 300, 14, CropMargins{2, 3, 70, 5}, 26, 225));

    TiffFixture f;
    f.width = 3;
    f.height = 200;
    f.bits = 32;
    f.format = SAMPLEFORMAT_IEEEFP;
    f.rowsPerStrip = 1;
    // A fixed seed gives the same rows in each run. The values drawn stay between 0 and 0.899, so
    // nothing but the row put in later reaches 1.0.
    std::mt19937 random(5);
    for (uint32_t r = 0; r < f.height; ++r)
        f.rows.push_back(Floats({static_cast<float>(random() % 900) / 1000.0f, 0.5f, 0.25f}));
    // Works on a copy of f, so the two images differ only in the rows given 2.5. It uses
    // EXPECT_TRUE because ASSERT macros need a function that returns void, and this one returns
    // the frame.
    const auto readWithLarge = [&](uint32_t row) {
        TiffFixture g = f;
        g.rows[row] = Floats({2.5f, 0.5f, 0.25f});
        const std::string name = TestTempPath("tall-float.tif");
        g.Write(name);
        ImageFrame out;
        EXPECT_TRUE(Read(name, out)) << out.errorText;
        return out;
    };
    // The value found late or at once: the same second pass either way.
    const ImageFrame late = readWithLarge(190);
    const ImageFrame early = readWithLarge(0);
    int differ = 0;
    for (int32_t x = 0; x < 3; ++x)
        for (int32_t y = 0; y < 200; ++y) {
            // The rows holding 2.5 differ; every other row must not.
            if (y == 200 - 1 - 190 || y == 200 - 1)
                continue;
            differ += PixelBits(late.array, x, y) != PixelBits(early.array, x, y);
        }
    EXPECT_EQ(differ, 0);
    // 2.5 taken without the factor and cut to a whole number.
    EXPECT_EQ(PixelAt(late.array, 0, 9).Red(), 2);
    EXPECT_EQ(PixelAt(late.array, 1, 100).Red(), 0); // 0.5 x 1, no factor 65536
}

}  // namespace

}  // namespace ORV_UNITY_ID
