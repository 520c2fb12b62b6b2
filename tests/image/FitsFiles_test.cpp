/*
 * Checks FITS reading and writing on files made at run time under the test's temporary paths.
 * Input arises in two ways: WriteFixture writes HDUs directly through CFITSIO, so the reader is
 * tested apart from the program's own writer, while WriteFitsImage supplies the Rice-compressed
 * files whose pixels must come back unchanged. The tests then open the file with FitsFile, often
 * through the ReadFrame helper, and compare pixels, warnings and info text in an ImageFrame with
 * values worked out in advance. That frame carries data both ways: options such as infoText and
 * rawFlags must be set before the read. Frame indexes count from 0 across the image HDUs, whereas
 * CFITSIO numbers HDUs from 1.
 */
#include "image/FitsFile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include <unistd.h>

#include "image/FitsWriter.h"
#include "image/ImageFileTestUtil.h"
#include "image/ImageFrame.h"

namespace ORV_UNITY_ID {

namespace {

using namespace imagetest;

// One HDU of a fixture file written with CFITSIO's own calls.
struct FixtureHdu {
    int imageType = SHORT_IMG;
    // Lengths in FITS order, the fastest axis first: width, height, planes. An empty list makes an
    // HDU without pixels, as used for an empty primary.
    std::vector<long> axes;
    int dataType = TSHORT;
    // Borrowed, so the caller's buffer must outlive WriteFixture. With null the HDU gets its
    // header but no pixel values are written.
    const void* data = nullptr; // product of the axes elements of dataType
    std::vector<std::pair<std::string, std::string>> textKeys;
    std::vector<std::pair<std::string, double>> numberKeys;
};

// Writes the HDUs in order, replacing an old file of that name, since CFITSIO will not create over
// an existing one. A failing ASSERT leaves only this helper; the calling test carries on and fails
// at its own checks.
void WriteFixture(const std::string& path, const std::vector<FixtureHdu>& hdus)
{
    ::unlink(path.c_str());
    fitsfile* f = nullptr;
    // CFITSIO calls do nothing once status is positive, so the first failure in the chain is kept
    // and the single check after the close catches it.
    int status = 0;
    ASSERT_EQ(fits_create_diskfile(&f, path.c_str(), &status), 0);
    for (const FixtureHdu& h : hdus) {
        // A copy, because fits_create_img takes a pointer to non-const axes.
        std::vector<long> axes = h.axes;
        fits_create_img(f, h.imageType, static_cast<int>(axes.size()), axes.data(), &status);
        for (const auto& k : h.textKeys)
            fits_update_key_str(f, k.first.c_str(), k.second.c_str(), nullptr, &status);
        for (const auto& k : h.numberKeys) {
            double v = k.second;
            fits_update_key(f, TDOUBLE, k.first.c_str(), &v, nullptr, &status);
        }
        // The element count is the product of the axes: {4, 3, 12} gives 144. For an empty list it
        // stays 1, so it is the null data pointer, not n, that keeps an axisless HDU from being
        // written to.
        LONGLONG n = 1;
        for (long a : axes)
            n *= a;
        if (h.data && n > 0)
            fits_write_img(f, h.dataType, 1, n, const_cast<void*>(h.data), &status);
    }
    fits_close_file(f, &status);
    ASSERT_EQ(status, 0);
}

void ExpectFitsverifyPasses(const std::string& path)
{
    // Errors only: the colour keywords CTYPE3/CTYPE4 name axes beyond NAXIS
    // of a grey image and of the compressed table, which is a warning.
    const ToolRun run = RunTool("fitsverify", "-e " + Quoted(path));
    // On a machine without fitsverify the check is skipped and the test goes on.
    if (!run.present)
        return;
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find(" and 0 error(s)"), std::string::npos) << run.output;
}

// Opens the file anew and reads one frame. Open returns the frame count or a failure code, so an
// index at or past the count gives false before the frame is touched; its errorText is then
// whatever the caller left there.
bool ReadFrame(const std::string& path, int index, ImageFrame& frame, bool want16 = true)
{
    FitsFile file;
    if (file.Open(path.c_str()) <= index)
        return false;
    return file.ReadFrame(index, want16, frame);
}

struct RoundTripCase {
    const char* name;
    bool alpha;
    bool grey;
    // Channels expected after reading: 1 for grey or 3 for colour, plus 1 with alpha.
    int planes;
    // Unequal sides let a swap of x and y show up.
    int32_t width = 257, height = 131; // the large case fills its rows on several cores
};

// GoogleTest finds this by argument lookup and prints the name in failure messages instead of the
// raw bytes of the struct.
void PrintTo(const RoundTripCase& c, std::ostream* os) { *os << c.name; }


class FitsRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

// Writes noise in one layout, reads it back and compares whole pixel words, so the fourth word
// counts as well as the colours.
TEST_P(FitsRoundTrip, SixteenBitPlanesComeBackBitExact)
{
    const RoundTripCase& c = GetParam();
    Arry image;
    // At the default height of 131 the formula x * 131 + y differs for each pixel, from 0 to 256 *
    // 131 + 130 = 33666, so shifted rows or columns cannot pass unseen. In the large case values
    // repeat and wrap at 16 bits.
    MakeNoiseImage(image, c.width, c.height, 7, [](int32_t x, int32_t y) { return static_cast<uint16_t>(x * 131 + y); });
    const std::string path = TestTempPath(std::string(c.name) + ".fits");
    // The writer returns null on success and an error text otherwise.
    ASSERT_EQ(WriteFitsImage(path.c_str(), image, c.alpha, c.grey, "Stapel aus 12 Bildern"), nullptr);
    ExpectFitsverifyPasses(path);

    ImageFrame frame;
    ASSERT_TRUE(ReadFrame(path, 0, frame)) << frame.errorText;
    EXPECT_EQ(frame.channels, c.planes);
    EXPECT_EQ(frame.bits, 16);
    EXPECT_EQ(frame.hasAlpha, c.alpha);
    int mismatches = 0;
    for (int32_t x = 0; x < c.width; ++x)
        for (int32_t y = 0; y < c.height; ++y) {
            const dRGB16Pixel in = PixelAt(image, x, y), out = PixelAt(frame.array, x, y);
            // A grey file keeps only the red plane, which comes back in all three colours. Without
            // alpha the fourth word is not the input's but the constant kTag.
            const dRGB16Pixel expected = c.grey ? dRGB16Pixel(in.Red(), in.Red(), in.Red(), c.alpha ? in.Fourth() : dRGB16Pixel::kTag)
                                                : dRGB16Pixel(in.Red(), in.Green(), in.Blue(), c.alpha ? in.Fourth() : dRGB16Pixel::kTag);
            // Counted rather than asserted per pixel: a wrong plane would otherwise print up to
            // 33667 failures at the default size.
            mismatches += out.Bits() != expected.Bits();
        }
    EXPECT_EQ(mismatches, 0);
}

// The name becomes both the test's suffix and its file name, so it must be unique and hold only
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Layouts, FitsRoundTrip,
                         ::testing::Values(RoundTripCase{"grey", false, true, 1}, RoundTripCase{"rgb", false, false, 3},
                                           RoundTripCase{"greyalpha", true, true, 2},
                                           RoundTripCase{"rgba", true, false, 4},
                                           RoundTripCase{"rgbalarge", true, false, 4, 601, 229}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FitsFiles, WrittenFileIsRiceCompressedWithColourKeysAndComments)
{
    Arry image;
    MakeNoiseImage(image, 20, 10, 2, [](int32_t, int32_t) { return uint16_t(7); });
    const std::string path = TestTempPath("keys.fits");
    // The text exercises the conversion to plain ASCII: umlauts become two letters, the é without
    // a substitute becomes a question mark, the tab a blank, and the line break starts a new card.
    ASSERT_EQ(WriteFitsImage(path.c_str(), image, true, true, "Größe: äöü ÄÖÜ ß é\r\n\r\nZeile\t2"), nullptr);
    ExpectFitsverifyPasses(path);

    fitsfile* f = nullptr;
    int status = 0;
    ASSERT_EQ(fits_open_diskfile(&f, path.c_str(), READONLY, &status), 0);
    int hdus = 0;
    fits_get_num_hdus(f, &hdus, &status);
    EXPECT_EQ(hdus, 2); // empty primary, compressed image
    fits_movabs_hdu(f, 2, nullptr, &status);
    int compressed = fits_is_compressed_image(f, &status);
    EXPECT_TRUE(compressed);
    char value[FLEN_VALUE] = "";
    char comment[FLEN_COMMENT] = "";
    fits_read_key(f, TSTRING, "ZCMPTYPE", value, nullptr, &status);
    EXPECT_STREQ(value, "RICE_1");
    int naxis = 0;
    long axes[3] = {0, 0, 0};
    int bitpix = 0;
    // For a compressed HDU CFITSIO reports the image inside, not the table that holds it. Grey
    // with alpha makes two planes, hence a third axis of 2.
    fits_get_img_param(f, 3, &bitpix, &naxis, axes, &status);
    EXPECT_EQ(naxis, 3);
    EXPECT_EQ(axes[2], 2);
    EXPECT_EQ(bitpix, SHORT_IMG);
    // FITS has no unsigned 16-bit type: the values are stored as signed with an offset of 32768.
    // BITPIX therefore says SHORT_IMG, and only the equivalent type, which takes the offset into
    // account, says USHORT_IMG.
    int equivalent = 0;
    fits_get_img_equivtype(f, &equivalent, &status);
    EXPECT_EQ(equivalent, USHORT_IMG);
    fits_read_key(f, TSTRING, "CTYPE3", value, comment, &status);
    EXPECT_STREQ(value, "RGB");
    EXPECT_STREQ(comment, "Color modell");
    fits_read_key(f, TSTRING, "CTYPE4", value, nullptr, &status);
    EXPECT_STREQ(value, "RGBA");
    // Covers the whole chain of calls since the open; a missing key would show up here.
    ASSERT_EQ(status, 0);
    int cards = 0;
    fits_get_hdrspace(f, &cards, nullptr, &status);
    std::vector<std::string> comments;
    char record[FLEN_CARD];
    for (int i = 1; i <= cards; ++i) {
        fits_read_record(f, i, record, &status);
        // Skips cards that mention FITS, such as the standard remark CFITSIO puts into headers,
        // and cuts the eight characters of the keyword off the rest.
        if (std::string(record).rfind("COMMENT ", 0) == 0 && std::string(record).find("FITS") == std::string::npos)
            comments.push_back(std::string(record).substr(8));
    }
    fits_close_file(f, &status);
    // Only the last two entries are compared, so other comments ahead of them do no harm. That
    // they are neighbours shows that the empty line between them adds no entry.
    ASSERT_GE(comments.size(), 2u);
    EXPECT_EQ(comments[comments.size() - 2], "Groesse: aeoeue AeOeUe ss ?");
    EXPECT_EQ(comments.back(), "Zeile 2");
}

TEST(FitsFiles, EmptyCommentWritesNoCard)
{
    fitsfile* f = nullptr;
    int status = 0;
    const std::string path = TestTempPath("nocomment.fits");
    fits_create_diskfile(&f, path.c_str(), &status);
    // Judged by the return value: false for an empty text, true as soon as there is a character to
    // write.
    EXPECT_FALSE(WriteFitsComments(f, ""));
    EXPECT_TRUE(WriteFitsComments(f, "x"));
    fits_close_file(f, &status);
}

// Shows how NAXIS3 is split into frames. 12 planes could be threes or fours and are taken as 4
// frames of 3; 8 become 2 of 4, 10 become 5 of 2. 7 give 2 frames of 3 with one plane left over.
TEST(FitsFiles, CubeFrameTable)
{
    struct Cube {
        long naxis3;
        int frames;
        int planes;
    };
    for (const Cube& c : {Cube{12, 4, 3}, Cube{8, 2, 4}, Cube{10, 5, 2}, Cube{7, 2, 3}, Cube{3, 1, 3}, Cube{1, 1, 1}}) {
        SCOPED_TRACE(c.naxis3);
        std::vector<int16_t> data(static_cast<size_t>(4 * 3 * c.naxis3));
        // A plane has 4 * 3 = 12 pixels, so each pixel holds its plane's number. The last frame of
        // the 10-plane cube must start at plane (5 - 1) * 2 = 8.
        for (size_t i = 0; i < data.size(); ++i)
            data[i] = static_cast<int16_t>(i / 12); // plane number
        const std::string path = TestTempPath("cube.fits");
        WriteFixture(path, {{SHORT_IMG, {4, 3, c.naxis3}, TSHORT, data.data(), {}, {}}});
        EXPECT_EQ(GetFitsFrameCount(path.c_str()), c.frames);
        FitsFile file;
        ASSERT_EQ(file.Open(path.c_str()), c.frames);
        ImageFrame frame;
        ASSERT_TRUE(file.ReadFrame(c.frames - 1, true, frame)) << frame.errorText;
        EXPECT_EQ(file.planes, c.planes);
        EXPECT_EQ(frame.channels, c.planes);
        // The last frame's first plane.
        EXPECT_EQ(PixelAt(frame.array, 0, 0).Red(), (c.frames - 1) * c.planes);
    }
}

// Two cubes of 9 planes give 3 frames each, numbered 0 to 5 through both HDUs. The reads run 4, 1,
// 5, 6 on one open file: forward into the second cube, back to the first, forward again, then past
// the end.
TEST(FitsFiles, SeeksAcrossHdusAndRestartsForEarlierFrames)
{
    std::vector<int16_t> first(2 * 2 * 9), second(2 * 2 * 9);
    for (size_t i = 0; i < first.size(); ++i) {
        // Four pixels per plane, so the value is the plane number plus 100 in the first cube and
        // 200 in the second.
        first[i] = static_cast<int16_t>(100 + i / 4);
        second[i] = static_cast<int16_t>(200 + i / 4);
    }
    const std::string path = TestTempPath("twohdus.fits");
    WriteFixture(path, {{SHORT_IMG, {}, TSHORT, nullptr, {}, {}},
                        {SHORT_IMG, {2, 2, 9}, TSHORT, first.data(), {}, {}},
                        {SHORT_IMG, {2, 2, 9}, TSHORT, second.data(), {}, {}}});
    FitsFile file;
    ASSERT_EQ(file.Open(path.c_str()), 6);
    // The empty primary is HDU 1 and offers no frame.
    EXPECT_EQ(file.firstImageHdu, 2);
    ImageFrame frame;
    ASSERT_TRUE(file.ReadFrame(4, true, frame));
    EXPECT_EQ(PixelAt(frame.array, 0, 0).Red(), 203); // frame 1 of the second HDU: planes 3..5
    EXPECT_EQ(PixelAt(frame.array, 0, 0).Blue(), 205);
    // Frame 1 lies in the first cube at planes 3 to 5, hence 103. Going back must not leave the
    // reader in the second cube, which would give 203.
    ASSERT_TRUE(file.ReadFrame(1, true, frame));
    EXPECT_EQ(PixelAt(frame.array, 0, 0).Red(), 103);
    // Frame 5 is the second cube's frame 5 - 3 = 2, starting at plane 6, hence 206.
    ASSERT_TRUE(file.ReadFrame(5, true, frame));
    EXPECT_EQ(PixelAt(frame.array, 0, 0).Red(), 206);
    EXPECT_FALSE(file.ReadFrame(6, true, frame));
    EXPECT_EQ(frame.errorText, kFitsReadErrorText);
}

TEST(FitsFiles, UnsignedSixteenBitDataReadUnchanged)
{
    // 32767 and 32768 lie on either side of the sign change in the stored form, and 0 is stored as
    // -32768. None of them may raise the warning for negative values.
    std::vector<uint16_t> data = {0, 1, 32767, 32768, 65534, 65535};
    const std::string path = TestTempPath("bzero.fits");
    WriteFixture(path, {{USHORT_IMG, {3, 2}, TUSHORT, data.data(), {}, {}}});
    ImageFrame frame;
    ASSERT_TRUE(ReadFrame(path, 0, frame)) << frame.errorText;
    EXPECT_EQ(frame.errorText, "");
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(PixelAt(frame.array, i % 3, i / 3).Green(), data[static_cast<size_t>(i)]);
}

TEST(FitsFiles, EightBitColourFrameFillsTheBitmap)
{
    std::vector<uint8_t> data = {10, 11, 20, 21, 30, 31}; // 2 x 1 pixels, planes R, G, B
    const std::string path = TestTempPath("byte.fits");
    WriteFixture(path, {{BYTE_IMG, {2, 1, 3}, TBYTE, data.data(), {}, {}}});
    ImageFrame frame;
    // With want16 false an 8-bit file goes to the bitmap instead of the 16-bit array.
    ASSERT_TRUE(ReadFrame(path, 0, frame, false)) << frame.errorText;
    ASSERT_EQ(frame.target, ImageFrame::kBitmap);
    EXPECT_EQ(frame.bits, 8);
    // The bitmap holds blue, green, red in that order. Pixel 1 is the second value of each plane:
    // 31, 21, 11.
    const uint8_t* p = frame.BitmapPixel(1, 0);
    EXPECT_EQ(p[0], 31);
    EXPECT_EQ(p[1], 21);
    EXPECT_EQ(p[2], 11);
}

// A warning is not a failure: ReadFrame returns true and sets errorText and errorCode beside the
// pixels, with -5 cut to 0.
TEST(FitsFiles, NegativeSignedValuesAreCutWithLevelOneWarning)
{
    std::vector<int16_t> data = {-5, 7, -32768, 300};
    const std::string path = TestTempPath("signed.fits");
    WriteFixture(path, {{SHORT_IMG, {2, 2}, TSHORT, data.data(), {}, {}}});
    ImageFrame frame;
    ASSERT_TRUE(ReadFrame(path, 0, frame));
    EXPECT_EQ(frame.errorText, kFitsNegativeText);
    EXPECT_EQ(frame.errorCode, 1);
    EXPECT_EQ(PixelAt(frame.array, 0, 0).Red(), 0);
    EXPECT_EQ(PixelAt(frame.array, 1, 0).Red(), 7);
    EXPECT_EQ(PixelAt(frame.array, 1, 1).Red(), 300);
}

TEST(FitsFiles, SignedOptionReportsTheOffset)
{
    std::vector<int16_t> data = {-5, 7, -1200, 300};
    const std::string path = TestTempPath("signed-option.fits");
    WriteFixture(path, {{SHORT_IMG, {2, 2}, TSHORT, data.data(), {}, {}}});
    ImageFrame frame;
    frame.raw.rawFlags = kRawSigned;
    ASSERT_TRUE(ReadFrame(path, 0, frame));
    EXPECT_EQ(frame.errorText, "");
    // The offset is the size of the most negative value, here -1200. The pixels are not shifted by
    // it: the word still holds the signed bits, 65536 - 1200 = 64336, which the cast turns back
    // into -1200.
    EXPECT_EQ(frame.signedOffset, 1200);
    EXPECT_EQ(static_cast<int16_t>(PixelAt(frame.array, 0, 1).Red()), -1200);
}

TEST(FitsFiles, FloatDataZeroToOneScaleBy65535)
{
    std::vector<float> data = {0.0f, 0.25f, 0.5f, 1.0f};
    const std::string path = TestTempPath("float.fits");
    WriteFixture(path, {{FLOAT_IMG, {2, 2}, TFLOAT, data.data(), {}, {}}});
    ImageFrame frame;
    std::string info;
    frame.infoText = &info;
    ASSERT_TRUE(ReadFrame(path, 0, frame));
    // Bits carries the file's BITPIX, which is negative for floating point.
    EXPECT_EQ(frame.bits, -32);
    EXPECT_EQ(PixelAt(frame.array, 0, 0).Red(), 0);
    // 0.25 * 65535 = 16383.75, so the tolerance of 1 allows for either way of rounding. The ends 0
    // and 1 must come out exactly.
    EXPECT_NEAR(PixelAt(frame.array, 1, 0).Red(), 16384, 1);
    EXPECT_NEAR(PixelAt(frame.array, 0, 1).Red(), 32768, 1);
    EXPECT_EQ(PixelAt(frame.array, 1, 1).Red(), 65535);
    EXPECT_NE(info.find("\r\nApplied: BSCALE=65535, BZERO=0.000000\r\n"), std::string::npos) << info;
}

TEST(FitsFiles, FloatScalingFollowsDataRangeAndOverflowRetries)
{
    struct FloatCase {
        const char* name;
        std::vector<float> data;
        std::vector<std::pair<std::string, double>> keys;
        std::vector<uint16_t> expected;
        // Searched for as a part of the info text, so a scale may be given by its leading digits:
        // 2^-11 = 0.00048828125 is matched by 0.00048828.
        const char* applied;
        const char* warning;
    };
    // In the range case the scale is 65534 / 2 = 32767, so 2.0 becomes (2 - 1) * 32767. In the
    // halved case 1e6 / 8 = 125000 is still too large and 1e6 / 16 = 62500 fits. In the negative
    // case 4096 / 2048 = 2, while -10000 / 2048 stays below zero and is cut to 0.
    const std::vector<FloatCase> cases = {
        // DATAMIN/DATAMAX: scale (65535 - 1) / range, zero at DATAMIN.
        {"range", {1.0f, 2.0f, 3.0f, 1.5f}, {{"DATAMIN", 1.0}, {"DATAMAX", 3.0}}, {0, 32767, 65534, 16383},
         "Applied: BSCALE=32767, BZERO=-32767.000000", ""},
        // Without a range values beyond 16 bits overflow; the scale is halved
        // until they fit: 1e6 x 2^-4.
        {"halved", {1.0e6f, 0.0f, 16.0f, 32.0f}, {}, {62500, 0, 1, 2}, "Applied: BSCALE=0.0625, BZERO=0.000000", ""},
        // Large negative values keep overflowing (CFITSIO rounds values above
        // -0.49 to 0): after 11 halvings the warning.
        {"negative", {-10000.0f, 4096.0f, 0.0f, 2048.0f}, {}, {0, 2, 0, 1}, "Applied: BSCALE=0.00048828", kFitsFloatOverflowAutoText},
    };
    for (const FloatCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = TestTempPath("floatscale.fits");
        WriteFixture(path, {{FLOAT_IMG, {2, 2}, TFLOAT, c.data.data(), {}, c.keys}});
        ImageFrame frame;
        std::string info;
        frame.infoText = &info;
        ASSERT_TRUE(ReadFrame(path, 0, frame));
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(PixelAt(frame.array, i % 2, i / 2).Red(), c.expected[static_cast<size_t>(i)], 1) << i;
        EXPECT_NE(info.find(c.applied), std::string::npos) << info;
        EXPECT_EQ(frame.errorText, c.warning);
        // Code 2 goes with the overflow warning, 0 with a read that needed none.
        EXPECT_EQ(frame.errorCode, *c.warning ? 2 : 0);
    }
}

TEST(FitsFiles, ThirtyTwoBitDataWithoutRangeScaleToSixteenBits)
{
    std::vector<int32_t> data = {0, 131072, 1 << 30, 2147483647};
    const std::string path = TestTempPath("int32.fits");
    WriteFixture(path, {{LONG_IMG, {2, 2}, TINT, data.data(), {}, {}}});
    ImageFrame frame;
    ASSERT_TRUE(ReadFrame(path, 0, frame));
    // 65535 / 2^32 per unit, truncated.
    EXPECT_EQ(PixelAt(frame.array, 0, 0).Red(), 0);
    // 131072 * 65535 / 2^32 is just under 2, so truncation gives 1 where rounding would give 2.
    // The scale spans the full 32-bit range, so the largest signed value reaches only about half
    // of 65535.
    EXPECT_EQ(PixelAt(frame.array, 1, 0).Red(), 1);
    EXPECT_NEAR(PixelAt(frame.array, 0, 1).Red(), 16384, 1);
    EXPECT_NEAR(PixelAt(frame.array, 1, 1).Red(), 32768, 1);
}

TEST(FitsFiles, BayerKeywordsGiveThePattern)
{
    struct KeyCase {
        std::vector<std::pair<std::string, std::string>> text;
        std::vector<std::pair<std::string, double>> numbers;
        int pattern;
    };
    // The offset keys shift RGGB, which is pattern 2 at offsets 0 and 0. One column turns it into
    // GRBG (3), one row into GBRG (0), both into BGGR (1). An unknown name gives -1.
    const std::vector<KeyCase> cases = {
        {{{"BAYERPAT", "RGGB"}}, {}, 2},
        {{{"COLORTYP", "GBRG"}}, {}, 0},
        {{{"BAYERPAT", "BGGR"}}, {}, 1},
        {{{"BAYERPAT", "XYZ"}}, {}, -1},
        {{}, {{"XBAYROFF", 1}, {"YBAYROFF", 0}}, 3},
        {{}, {{"BAYOFFX", 0}, {"BAYOFFY", 1}}, 0},
        {{}, {{"BAYOFFX", 1}, {"BAYOFFY", 1}}, 1},
        {{}, {{"XBAYROFF", 0}, {"YBAYROFF", 0}}, 2},
    };
    std::vector<int16_t> data(4, 1);
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        const std::string path = TestTempPath("bayer.fits");
        WriteFixture(path, {{SHORT_IMG, {2, 2}, TSHORT, data.data(), cases[i].text, cases[i].numbers}});
        ImageFrame frame;
        std::string info;
        frame.infoText = &info;
        ASSERT_TRUE(ReadFrame(path, 0, frame));
        EXPECT_EQ(frame.pattern, cases[i].pattern);
        EXPECT_NE(info.find("NAXIS1  ="), std::string::npos);
    }
}

TEST(FitsFiles, BayerPatternNames)
{
    EXPECT_EQ(BayerPatternFromName("GBRG"), 0);
    EXPECT_EQ(BayerPatternFromName("BGGR"), 1);
    EXPECT_EQ(BayerPatternFromName("RGGB"), 2);
    EXPECT_EQ(BayerPatternFromName("GRBG"), 3);
    // A single letter that begins two of the names is no match; the whole name is needed.
    EXPECT_EQ(BayerPatternFromName("G"), -1);
    EXPECT_EQ(BayerPatternFromName(""), -1);
}

TEST(FitsFiles, NameWithBracketIsTakenLiterally)
{
    Arry image;
    MakeNoiseImage(image, 5, 4, 9, [](int32_t, int32_t) { return uint16_t(0xBF8D); });
    // In CFITSIO's extended file names a bracket selects an HDU or a section, so this name would
    // be cut apart there. Exists checks that the file has the literal name, and the read must find
    // it under the same one.
    const std::string path = TestTempPath("M31[1]!.fits");
    ASSERT_EQ(WriteFitsImage(path.c_str(), image, false, false, nullptr), nullptr);
    EXPECT_TRUE(Exists(path));
    ImageFrame frame;
    ASSERT_TRUE(ReadFrame(path, 0, frame)) << frame.errorText;
    EXPECT_EQ(PixelBits(frame.array, 4, 3), PixelBits(image, 4, 3));
}

TEST(FitsFiles, DamagedFilesGiveTheirErrors)
{
    std::vector<int16_t> data(64 * 64, 5);
    const std::string good = TestTempPath("plain.fits");
    WriteFixture(good, {{SHORT_IMG, {64, 64}, TSHORT, data.data(), {}, {}}});
    const std::vector<uint8_t> bytes = ReadBytes(good);

    const std::string cutData = TestTempPath("cut-data.fits");
    // The header fills one block of 2880 bytes and the data need 64 * 64 * 2 = 8192, of which 3000
    // are kept.
    WriteBytes(cutData, std::vector<uint8_t>(bytes.begin(), bytes.begin() + 2880 + 3000));
    FitsFile file;
    // The header is whole, its data are not: the file is refused by its
    // length before CFITSIO reads a byte of the data, every time.
    for (int again = 0; again < 2; ++again) {
        EXPECT_EQ(file.Open(cutData.c_str()), kFitsRefused);
        EXPECT_STREQ(file.RefusalText(), kFitsReadErrorText);
        EXPECT_EQ(GetFitsFrameCount(cutData.c_str()), 0);
    }

    const std::string cutHeader = TestTempPath("cut-header.fits");
    WriteBytes(cutHeader, std::vector<uint8_t>(bytes.begin(), bytes.begin() + 1000));
    // 1000 bytes end inside the header block. Open reports this case as -1, while
    // GetFitsFrameCount gives 0 just as for the cut data.
    EXPECT_EQ(file.Open(cutHeader.c_str()), -1);
    EXPECT_EQ(GetFitsFrameCount(cutHeader.c_str()), 0);

    Arry image;
    MakeNoiseImage(image, 64, 64, 4, [](int32_t, int32_t) { return uint16_t(0xBF8D); });
    const std::string packed = TestTempPath("packed.fits");
    ASSERT_EQ(WriteFitsImage(packed.c_str(), image, false, true, nullptr), nullptr);
    std::vector<uint8_t> packedBytes = ReadBytes(packed);
    const std::string cutPacked = TestTempPath("cut-packed.fits");
    // Takes the last 2880-byte block off the file.
    WriteBytes(cutPacked, std::vector<uint8_t>(packedBytes.begin(), packedBytes.end() - 2880));
    // The compressed table lies in the extension whose header survives;
    // its table and heap end short.
    EXPECT_EQ(file.Open(cutPacked.c_str()), kFitsRefused);
    EXPECT_STREQ(file.RefusalText(), kFitsReadErrorText);
}

}  // namespace

}  // namespace ORV_UNITY_ID
