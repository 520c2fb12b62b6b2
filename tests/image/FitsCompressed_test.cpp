// Tile-compressed FITS images read as their plain twins do, and files whose
// data the header promises but the file does not hold are refused.
#include "image/FitsFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>
#include <zlib.h>

#include "image/FitsPlaneReader.h"
#include "image/FitsRiceCheck.h"
#include "image/ImageFileTestUtil.h"
#include "image/ImageFrame.h"
#include "image/dRGB16Pixel.h"
#include "support/BoundedChild.h"
#include "support/CaseNames.h"

namespace ORV_UNITY_ID {

namespace {

using namespace imagetest;

// One image HDU written by CFITSIO in its own sample type, compressed with
// compression (0: plain).
void WriteImage(const std::string& path, int imageType, std::vector<long> axes, const std::vector<double>& data,
                int compression, double bzero = 0.0, double bscale = 1.0)
{
    ::unlink(path.c_str());
    // The path was unlinked above because fits_create_diskfile reports an error when the file
    // already exists, so a leftover of an earlier run would fail the test here. The diskfile
    // variant takes the path literally, without CFITSIO's extended file name syntax.
    fitsfile* f = nullptr;
    // CFITSIO calls hand this status on: once it is nonzero, the calls that follow return without
    // doing their work. That is why the calls below go unchecked and one check after the close
    // covers them.
    int status = 0;
    ASSERT_EQ(fits_create_diskfile(&f, path.c_str(), &status), 0);
    if (compression) {
        // The compression has to be chosen before fits_create_img, which then lays the image out
        // as a binary table of tiles. Such a table cannot be the primary HDU, so a compressed
        // image lands in HDU 2 and a plain one in HDU 1; the tests below that open the file with
        // CFITSIO depend on this.
        fits_set_compression_type(f, compression, &status);
        // By default CFITSIO turns float samples into scaled integers before it packs them, and a
        // packed copy would no longer equal its plain one. Level 0 switches that off; integer
        // images need no such call.
        if (compression == GZIP_1 && (imageType == FLOAT_IMG || imageType == DOUBLE_IMG))
            fits_set_quantize_level(f, 0.0f, &status); // lossless
    }
    // The first axis varies fastest, so {w, h, planes} stores row after row and then plane after
    // plane, the order in which the callers fill data.
    fits_create_img(f, imageType, static_cast<int>(axes.size()), axes.data(), &status);
    // USHORT_IMG with the default arguments skips this branch and keeps the BZERO of 32768 that
    // CFITSIO writes for that type, by which 0 to 65535 fit into signed 16-bit storage.
    if (bzero != 0.0 || bscale != 1.0) {
        fits_update_key(f, TDOUBLE, "BZERO", &bzero, nullptr, &status);
        fits_update_key(f, TDOUBLE, "BSCALE", &bscale, nullptr, &status);
        fits_set_bscale(f, 1.0, 0.0, &status); // the samples are written as stored
    }
    const LONGLONG n = static_cast<LONGLONG>(data.size());
    // The sample argument carries nothing but its type: the doubles are converted to that type and
    // written under the matching CFITSIO type code. The callers must keep their values within the
    // range of the type, since converting a double that does not fit an integer type is undefined.
    const auto write = [&](int type, auto sample) {
        std::vector<decltype(sample)> native(data.begin(), data.end());
        fits_write_img(f, type, 1, n, native.data(), &status);
    };
    switch (imageType) {
    case BYTE_IMG: write(TBYTE, uint8_t()); break;
    case SHORT_IMG: write(TSHORT, int16_t()); break;
    case USHORT_IMG: write(TUSHORT, uint16_t()); break;
    // LONG_IMG means 32-bit samples whatever the platform's long is, so the buffer is int32_t
    // under TINT and not TLONG.
    case LONG_IMG: write(TINT, int32_t()); break;
    case FLOAT_IMG: write(TFLOAT, float()); break;
    default: write(TDOUBLE, double()); break;
    }
    // Closing flushes what CFITSIO still holds in memory, so the file may be read back or copied
    // only after this. A failed assertion here leaves this helper and not the test that called it.
    fits_close_file(f, &status);
    ASSERT_EQ(status, 0);
}

// Opens the file and reads its frame 0. The options a caller has set in frame.raw beforehand apply
// to this read, and on a failed open the frame gets the open error text, so a test can print
// errorText after either kind of failure.
bool ReadFrame(const std::string& path, ImageFrame& frame, bool want16 = true)
{
    FitsFile file;
    if (file.Open(path.c_str()) < 1) {
        frame.SetError(kFitsOpenErrorText);
        return false;
    }
    return file.ReadFrame(0, want16, frame);
}

TEST(FitsCompressed, NegativeValuesInTheFirstTileLeaveLaterTilesWhole)
{
    const int w = 40, h = 30;
    std::vector<int16_t> data(static_cast<size_t>(w) * h);
    std::mt19937 random(15);
    // These samples run from 100 to 20099, so the two set below are the only negative ones in the
    // image.
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<int16_t>(100 + random() % 20000);
    data[3] = -7;      // first tile (row 0)
    data[w + 5] = -20; // second tile
    const std::string path = TestTempPath("rice-signed.fits");
    WriteImage(path, SHORT_IMG, {w, h}, std::vector<double>(data.begin(), data.end()), RICE_1);
    ImageFrame frame;
    ASSERT_TRUE(ReadFrame(path, frame)) << frame.errorText;
    // The read succeeds and still leaves a text and code 1: negative samples are a warning here,
    // not a refusal.
    EXPECT_EQ(frame.errorText, kFitsNegativeText);
    EXPECT_EQ(frame.errorCode, 1);
    int wrong = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int16_t v = data[static_cast<size_t>(y) * w + x];
            // A negative sample must come out as 0 and each other one unchanged. Counting the
            // mismatches gives one failure line instead of up to 1200.
            wrong += PixelAt(frame.array, x, y).Red() != (v < 0 ? 0 : v);
        }
    EXPECT_EQ(wrong, 0);
}

// The same samples stored plain and compressed (lossless) read alike with
// every option, so the program's conversion of compressed data is CFITSIO's.
struct TwinCase {
    const char* name;
    int imageType;
    int compression;
    // This flag word, whiteScale and blackOffset are options of the reader, copied into the raw
    // settings of both frames. By contrast bzero and bscale are written into the headers of both
    // files.
    uint16_t rawFlags;
    double whiteScale;
    double blackOffset;
    double bzero;
    double bscale;
    bool want16;
};

// GoogleTest finds this overload through the type's namespace and prints a failing case by its
// name instead of dumping its bytes.
void PrintTo(const TwinCase& c, std::ostream* os) { *os << c.name; }

class FitsTwins : public ::testing::TestWithParam<TwinCase> {};

// Writes the same samples twice, plain and compressed, reads both with the same options and takes
// the plain result as the reference. No expected pixel values are spelled out, so a change that
// alters both roads alike passes here.
TEST_P(FitsTwins, CompressedReadsLikePlain)
{
    const TwinCase& c = GetParam();
    const int w = 23, h = 17, planes = 3;
    const size_t n = static_cast<size_t>(w) * h * planes;
    // A fixed seed makes the samples the same in each run, so a failing case can be repeated.
    std::mt19937 random(7);
    std::vector<double> data(n);
    for (size_t i = 0; i < n; ++i) {
        switch (c.imageType) {
        case BYTE_IMG: data[i] = random() % 256; break;
        // The cast keeps the low 16 bits of the random number, which covers the whole signed range
        // from -32768 to 32767.
        case SHORT_IMG: data[i] = static_cast<int16_t>(random()); break;
        case USHORT_IMG: data[i] = random() % 65536; break;
        // From -1000 to 398999: some samples lie below zero and many above what 16 bits hold.
        case LONG_IMG: data[i] = static_cast<int32_t>(random() % 400000) - 1000; break;
        // From about -0.023 to 1.503. The divisor is 2^17 and the numerators stay below 2^18, so
        // each quotient is exact in a float and nothing is lost when WriteImage narrows the
        // doubles.
        default: data[i] = (static_cast<int>(random() % 200000) - 3000) / 131072.0; break;
        }
    }
    const std::string plain = TestTempPath(std::string("twin-plain-") + c.name + ".fits");
    const std::string packed = TestTempPath(std::string("twin-packed-") + c.name + ".fits");
    WriteImage(plain, c.imageType, {w, h, planes}, data, 0, c.bzero, c.bscale);
    WriteImage(packed, c.imageType, {w, h, planes}, data, c.compression, c.bzero, c.bscale);
    ImageFrame a, b;
    for (ImageFrame* f : {&a, &b}) {
        f->raw.rawFlags = c.rawFlags;
        f->raw.whiteScale = c.whiteScale;
        f->raw.blackOffset = c.blackOffset;
    }
    const bool readPlain = ReadFrame(plain, a, c.want16);
    // The plain file may also be refused under some option; the compressed one must then be
    // refused too, and the comparisons below still hold the two frames to the same text and
    // target.
    ASSERT_EQ(ReadFrame(packed, b, c.want16), readPlain) << b.errorText;
    EXPECT_EQ(b.errorText, a.errorText);
    EXPECT_EQ(b.signedOffset, a.signedOffset);
    ASSERT_EQ(b.target, a.target);
    // The target tells which of the two stores the read filled, the 16-bit array or the bitmap,
    // and it was just found equal in both frames. Only that store is compared.
    if (a.target == ImageFrame::kArray) {
        int differ = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                differ += PixelBits(a.array, x, y) != PixelBits(b.array, x, y);
        EXPECT_EQ(differ, 0);
    } else {
        EXPECT_EQ(a.bitmap.bytes, b.bitmap.bytes);
    }
}

// Rice is paired with integer types only and the floating types use GZIP_1, which WriteImage makes
// lossless; equality with the plain twin rests on that. ShortWithHeaderScale is the one case with
// scaling keys in the header: a stored 1000 stands for 100 + 0.37 * 1000 = 470.
INSTANTIATE_TEST_SUITE_P(
    Layouts, FitsTwins,
    ::testing::Values(
        TwinCase{"SignedRice", SHORT_IMG, RICE_1, 0, 1.0, 0.0, 0.0, 1.0, true},
        TwinCase{"SignedRiceOption", SHORT_IMG, RICE_1, kRawSigned, 1.0, 0.0, 0.0, 1.0, true},
        TwinCase{"SignedRiceAcceptOverflow", SHORT_IMG, RICE_1, kRawAcceptOverflow, 1.0, 0.0, 0.0, 1.0, true},
        TwinCase{"SignedRiceScaled", SHORT_IMG, RICE_1, 0, 0.7, 123.0, 0.0, 1.0, true},
        TwinCase{"SignedRiceEightBit", SHORT_IMG, RICE_1, 0, 1.0, 0.0, 0.0, 1.0, false},
        TwinCase{"UnsignedRice", USHORT_IMG, RICE_1, 0, 1.0, 0.0, 0.0, 1.0, true},
        TwinCase{"UnsignedRiceScaled", USHORT_IMG, RICE_1, 0, 1.3, -20.0, 0.0, 1.0, true},
        TwinCase{"ShortWithHeaderScale", SHORT_IMG, RICE_1, 0, 1.0, 0.0, 100.0, 0.37, true},
        TwinCase{"ByteGzip", BYTE_IMG, GZIP_1, 0, 1.0, 0.0, 0.0, 1.0, true},
        TwinCase{"ByteGzipEightBit", BYTE_IMG, GZIP_1, 0, 1.0, 0.0, 0.0, 1.0, false},
        TwinCase{"LongRice", LONG_IMG, RICE_1, 0, 1.0, 0.0, 0.0, 1.0, true},
        TwinCase{"LongRiceSigned", LONG_IMG, RICE_1, kRawSigned, 1.0, 0.0, 0.0, 1.0, true},
        TwinCase{"FloatGzip", FLOAT_IMG, GZIP_1, 0, 1.0, 0.0, 0.0, 1.0, true},
        TwinCase{"FloatGzipScaled", FLOAT_IMG, GZIP_1, 0, 20000.0, 0.0, 0.0, 1.0, true},
        TwinCase{"DoubleGzip", DOUBLE_IMG, GZIP_1, 0, 1.0, 0.0, 0.0, 1.0, true}),
    NamedCaseName());

TEST(FitsCompressed, QuantisedFloatImageOpens)
{
    const int w = 64, h = 48;
    std::vector<float> data(static_cast<size_t>(w) * h);
    std::mt19937 random(3);
    std::normal_distribution<float> noise(0.0f, 0.01f);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = 0.2f + 0.5f * static_cast<float>(i % w) / w + noise(random);
    const std::string path = TestTempPath("quantised.fits");
    const std::string plain = TestTempPath("quantised-plain.fits");
    WriteImage(path, FLOAT_IMG, {w, h}, std::vector<double>(data.begin(), data.end()), GZIP_1);
    WriteImage(plain, FLOAT_IMG, {w, h}, std::vector<double>(data.begin(), data.end()), 0);
    ImageFrame frame, exact;
    ASSERT_TRUE(ReadFrame(path, frame)) << frame.errorText;
    // No warning is expected: the darkest column has a mean of 0.2, twenty standard deviations of
    // the noise above zero, so no negative samples arise.
    EXPECT_EQ(frame.errorText, "");
    ASSERT_TRUE(ReadFrame(plain, exact)) << exact.errorText;
    // Quantisation keeps each value within a fraction of the noise.
    int far = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            far += std::abs(PixelAt(frame.array, x, y).Red() - PixelAt(exact.array, x, y).Red()) > 300;
    EXPECT_EQ(far, 0);
}

struct CutCase {
    // The name also becomes part of the file names, which keeps the files of different cases
    // apart.
    const char* name;
    int imageType;
    int compression;
};

void PrintTo(const CutCase& c, std::ostream* os) { *os << c.name; }

class FitsCut : public ::testing::TestWithParam<CutCase> {};

// Writes a good file, works out where its data begin and end, and then tries prefixes of it that
// stop inside the data. Each must be refused at the open or at the read, and a refused read must
// leave no image behind.
TEST_P(FitsCut, FileCutAnywhereInTheDataIsRefused)
{
    const CutCase& c = GetParam();
    const int w = 60, h = 50;
    std::vector<double> data(static_cast<size_t>(w) * h);
    std::mt19937 random(11);
    for (double& v : data)
        v = c.imageType == FLOAT_IMG ? (static_cast<int>(random() % 4000) - 1000) / 3000.0
            : c.imageType == BYTE_IMG ? random() % 256
            : c.imageType == USHORT_IMG ? random() % 65536
                                        : static_cast<double>(static_cast<int>(random() % 30000) - 2000);
    const std::string good = TestTempPath(std::string("cut-source-") + c.name + ".fits");
    WriteImage(good, c.imageType, {w, h}, data, c.compression);
    const std::vector<uint8_t> bytes = ReadBytes(good);
    ImageFrame whole;
    // The uncut file has to read first, or the refusals below would say nothing about the cut.
    ASSERT_TRUE(ReadFrame(good, whole)) << whole.errorText;
    // Where the image's data begin and end (a compressed image's end is
    // that of its table's heap); the padding behind them is not data.
    LONGLONG dataStart = 0, dataEnd = 0;
    {
        fitsfile* f = nullptr;
        int status = 0;
        ASSERT_EQ(fits_open_diskfile(&f, good.c_str(), READONLY, &status), 0);
        fits_movabs_hdu(f, c.compression ? 2 : 1, nullptr, &status);
        LONGLONG head = 0, padded = 0, rowBytes = 0, rows = 0, heap = 0;
        // The end that CFITSIO reports here includes the fill up to a whole 2880-byte block. A cut
        // inside that fill loses no data, so the true end is computed below instead.
        fits_get_hduaddrll(f, &head, &dataStart, &padded, &status);
        if (c.compression) {
            fits_read_key(f, TLONGLONG, "NAXIS1", &rowBytes, nullptr, &status);
            // PCOUNT counts the bytes behind the table's rows, where the compressed tiles lie.
            // Rows times row length plus PCOUNT is therefore the size of the data without the
            // padding.
            fits_read_key(f, TLONGLONG, "NAXIS2", &rows, nullptr, &status);
            fits_read_key(f, TLONGLONG, "PCOUNT", &heap, nullptr, &status);
            dataEnd = dataStart + rowBytes * rows + heap;
        } else {
            // USHORT_IMG (20) is a type code; its samples have 16 bits.
            const int bits = c.imageType == USHORT_IMG ? 16 : std::abs(c.imageType);
            // For example 60 * 50 samples of 16 bits are 6000 bytes. Float images have the
            // negative type code -32, hence the absolute value above.
            dataEnd = dataStart + LONGLONG(w) * h * bits / 8;
        }
        fits_close_file(f, &status);
        ASSERT_EQ(status, 0);
    }
    const std::string cut = TestTempPath(std::string("cut-") + c.name + ".fits");
    // The lengths count from the start of the file. With data from byte 2880 to 8880 they are
    // 8879, 8803, 5880 and 2881: the last byte gone, a short tail gone, half the data, and a
    // single byte of data.
    for (LONGLONG keep : {dataEnd - 1, dataEnd - 77, (dataStart + dataEnd) / 2, dataStart + 1}) {
        SCOPED_TRACE(keep);
        WriteBytes(cut, std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<long>(keep)));
        // ReadFrame above is not used here because a failed open would give its own error text,
        // and this loop accepts a file that is refused that early.
        FitsFile file;
        if (file.Open(cut.c_str()) < 1)
            continue; // a cut header: not even counted
        ImageFrame frame;
        EXPECT_FALSE(file.ReadFrame(0, true, frame));
        EXPECT_EQ(frame.errorText, kFitsReadErrorText);
        // Without a target, a caller cannot take a partly filled image for a result.
        EXPECT_EQ(frame.target, ImageFrame::kNone);
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, FitsCut,
                         ::testing::Values(CutCase{"Signed16", SHORT_IMG, 0}, CutCase{"Unsigned16", USHORT_IMG, 0},
                                           CutCase{"Int32", LONG_IMG, 0}, CutCase{"Float", FLOAT_IMG, 0},
                                           CutCase{"Byte", BYTE_IMG, 0}, CutCase{"RiceSigned", SHORT_IMG, RICE_1},
                                           CutCase{"GzipInt32", LONG_IMG, GZIP_1}),
                         NamedCaseName());

TEST(FitsCompressed, TileClaimingGigabytesIsRefusedBeforeAllocation)
{
    const int w = 50, h = 40;
    std::vector<uint16_t> data(static_cast<size_t>(w) * h);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<uint16_t>(i * 37);
    const std::string path = TestTempPath("rice-descriptor.fits");
    WriteImage(path, USHORT_IMG, {w, h}, std::vector<double>(data.begin(), data.end()), RICE_1);
    const std::vector<uint8_t> original = ReadBytes(path);
    // Length, then offset in the heap, claimed far beyond it.
    for (int damage = 0; damage < 3; ++damage) {
        SCOPED_TRACE(damage);
        // Each round starts from the undamaged bytes, since the damage is written into the file
        // itself.
        WriteBytes(path, original);
        fitsfile* f = nullptr;
        int status = 0;
        ASSERT_EQ(fits_open_diskfile(&f, path.c_str(), READWRITE, &status), 0);
        fits_movabs_hdu(f, 2, nullptr, &status);
        int column = 0;
        fits_get_colnum(f, CASEINSEN, const_cast<char*>("COMPRESSED_DATA"), &column, &status);
        LONGLONG repeat = 0, offset = 0;
        // The tiles are rows of the image, one to a table row, so this is the descriptor of the
        // third. It holds the length of the compressed bytes and their offset in the heap.
        fits_read_descriptll(f, column, 3, &repeat, &offset, &status);
        // The first length, 2147483632, still fits a signed 32-bit number; the second, 2^31, is
        // one more than such a number can hold. The last round leaves the length alone and moves
        // the start instead.
        if (damage == 0)
            repeat = 0x7FFFFFF0;
        else if (damage == 1)
            repeat = LONGLONG(1) << 31;
        else
            offset = 0x7FFFFF00;
        // Only the descriptor changes and the heap stays as it was, so the file remains small
        // while it claims gigabytes.
        fits_write_descript(f, column, 3, repeat, offset, &status);
        fits_close_file(f, &status);
        ASSERT_EQ(status, 0);

        // Closed and opened anew, so that the checks see the table as it is stored in the file.
        ASSERT_EQ(fits_open_diskfile(&f, path.c_str(), READONLY, &status), 0);
        fits_movabs_hdu(f, 2, nullptr, &status);
        // Both checks must notice the damage, each by itself, before the same file goes through
        // the whole read below.
        EXPECT_FALSE(FitsHduDataIsWhole(f));
        EXPECT_FALSE(RiceTilesAreWhole(f));
        fits_close_file(f, &status);
        ImageFrame frame;
        EXPECT_FALSE(ReadFrame(path, frame));
        EXPECT_EQ(frame.errorText, kFitsReadErrorText);
    }
}


struct GzipClaimCase {
    const char* name;
    long width; // ZNAXIS1 and ZTILE1 claimed: row tiles of this width
    bool holds;
};

// Row tiles of a flat 64 x 64 image compress to a few dozen bytes each; a
// header that widens them to 60,000 or 2^30 pixels claims more than deflate
// can produce from those bytes (1032 : 1) and is refused before CFITSIO
// inflates a single tile. The same header at the true width passes; widened
// to what the bytes could still hold, the tiles pass the claims but inflate
// to fewer bytes than their pixels need, which CFITSIO cannot convert.
TEST(FitsCompressed, GzipTilesClaimingMoreThanTheirBytesHoldAreRefused)
{
    const int w = 64, h = 64;
    const std::string path = TestTempPath("gzip-claim.fits");
    // A constant image makes each row the same run of bytes, which packs very small and leaves a
    // wide gap between stored and claimed size.
    WriteImage(path, USHORT_IMG, {w, h}, std::vector<double>(size_t(w) * h, 1234.0), GZIP_1);
    const std::vector<uint8_t> original = ReadBytes(path);
    fitsfile* f = nullptr;
    int status = 0;
    ASSERT_EQ(fits_open_diskfile(&f, path.c_str(), READONLY, &status), 0);
    fits_movabs_hdu(f, 2, nullptr, &status);
    int column = 0;
    fits_get_colnum(f, CASEINSEN, const_cast<char*>("COMPRESSED_DATA"), &column, &status);
    LONGLONG repeat = 0, offset = 0;
    fits_read_descriptll(f, column, 1, &repeat, &offset, &status);
    fits_close_file(f, &status);
    ASSERT_EQ(status, 0);
    ASSERT_GT(repeat, 0);
    // The widest row tile the first tile's bytes can hold, 2 bytes a pixel.
    const long most = long((repeat + 1) * 1032 / 2);
    const GzipClaimCase cases[] = {
        {"TrueWidth", w, true},
        {"AtTheBound", most, false},
        {"BeyondTheBound", most + 1, false},
        {"SixtyThousand", 60000, false},
        {"TwoToTheThirty", 1L << 30, false},
    };
    for (const GzipClaimCase& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(path, original);
        ASSERT_EQ(fits_open_diskfile(&f, path.c_str(), READWRITE, &status), 0);
        fits_movabs_hdu(f, 2, nullptr, &status);
        long width = c.width;
        // Both keys change together so that a tile stays one full row. There are then still 64
        // tiles for the 64 table rows, and the claimed width is the one thing that differs from
        // the original.
        fits_update_key(f, TLONG, "ZNAXIS1", &width, nullptr, &status);
        fits_update_key(f, TLONG, "ZTILE1", &width, nullptr, &status);
        fits_close_file(f, &status);
        ASSERT_EQ(status, 0);
        // The claim lives in two header keys, so even the widest case is a file of less than 20000
        // bytes.
        ASSERT_LT(ReadBytes(path).size(), 20000u);

        ASSERT_EQ(fits_open_diskfile(&f, path.c_str(), READONLY, &status), 0);
        fits_movabs_hdu(f, 2, nullptr, &status);
        EXPECT_EQ(GzipTilesCanHoldTheirPixels(f), c.holds);
        // The Rice check must pass this gzip table at each width, so it is not what refuses the
        // file.
        EXPECT_TRUE(RiceTilesAreWhole(f));
        fits_close_file(f, &status);
        // The loop shares one status, and a leftover error would turn the next fits_open_diskfile
        // into a call that does nothing.
        status = 0;
        if (!c.holds) {
            ImageFrame frame;
            EXPECT_FALSE(ReadFrame(path, frame));
            EXPECT_EQ(frame.errorText, kFitsReadErrorText);
        } else if (c.width == w) {
            ImageFrame frame;
            EXPECT_TRUE(ReadFrame(path, frame)) << frame.errorText;
        }
    }
}


// Many row tiles: a cut stream is found wherever it lies among them, and the
// whole file still reads.
TEST(FitsCompressed, CutTileAmongManyIsFound)
{
    // One tile a row gives 700 tiles. Their samples are uniform noise over 16 bits, which Rice can
    // hardly shorten, so half of a tile's bytes cannot hold its 24 pixels.
    const int w = 24, h = 700;
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> sample(0, 65535);
    std::vector<double> data(static_cast<size_t>(w) * h);
    for (double& v : data)
        v = sample(rng);
    const std::string path = TestTempPath("rice-many-tiles.fits");
    WriteImage(path, USHORT_IMG, {w, h}, data, RICE_1);
    const std::vector<uint8_t> original = ReadBytes(path);
    {
        fitsfile* f = nullptr;
        int status = 0;
        ASSERT_EQ(fits_open_diskfile(&f, path.c_str(), READONLY, &status), 0);
        fits_movabs_hdu(f, 2, nullptr, &status);
        // The undamaged file must pass first, which ties the failures below to the shortened tile.
        EXPECT_TRUE(RiceTilesAreWhole(f));
        fits_close_file(f, &status);
        ImageFrame frame;
        EXPECT_TRUE(ReadFrame(path, frame));
    }
    // The first and the last tile, and tiles next to multiples of 256: 256 and 257 on either side
    // of one, and 513 = 2 * 256 + 1.
    for (LONGLONG row : {LONGLONG(1), LONGLONG(256), LONGLONG(257), LONGLONG(513), LONGLONG(h)}) {
        SCOPED_TRACE(row);
        WriteBytes(path, original);
        fitsfile* f = nullptr;
        int status = 0;
        ASSERT_EQ(fits_open_diskfile(&f, path.c_str(), READWRITE, &status), 0);
        fits_movabs_hdu(f, 2, nullptr, &status);
        int column = 0;
        fits_get_colnum(f, CASEINSEN, const_cast<char*>("COMPRESSED_DATA"), &column, &status);
        LONGLONG repeat = 0, offset = 0;
        fits_read_descriptll(f, column, row, &repeat, &offset, &status);
        // Halves the length and keeps the offset, so a tile of 50 bytes would claim 25. The other
        // bytes are still in the heap and the file keeps its size, so the damage shows only when
        // the tile's own stream is followed.
        fits_write_descript(f, column, row, repeat / 2, offset, &status);
        fits_close_file(f, &status);
        ASSERT_EQ(status, 0);

        ASSERT_EQ(fits_open_diskfile(&f, path.c_str(), READONLY, &status), 0);
        fits_movabs_hdu(f, 2, nullptr, &status);
        EXPECT_FALSE(RiceTilesAreWhole(f));
        fits_close_file(f, &status);
        ImageFrame frame;
        EXPECT_FALSE(ReadFrame(path, frame));
        EXPECT_EQ(frame.errorText, kFitsReadErrorText);
    }
}


// Frames taller than one band of rows: every pixel as the plane rules give
// it (1 plane grey with the tag, 2 grey and alpha, 3 colour with the tag,
// 4 colour and alpha), plain and compressed, narrow and wider than the
// columns packed together.
struct BandCase {
    const char* name;
    int planes;
    int compression;
    // With the default height this makes 5 * 230001 = 1150005 samples a plane; the wide cases have
    // 37 * 60000 = 2220000. A smaller size could fit into one read and would no longer cross a
    // band.
    int width = 5;
    int height = 230001; // more rows than one read of a million samples
};

void PrintTo(const BandCase& c, std::ostream* os) { *os << c.name; }

class FitsBands : public ::testing::TestWithParam<BandCase> {};

TEST_P(FitsBands, EveryPixelFollowsThePlaneRules)
{
    const BandCase& c = GetParam();
    const int w = c.width, h = c.height;
    const size_t n = static_cast<size_t>(w) * h;
    std::vector<double> data(n * static_cast<size_t>(c.planes));
    // Seeded by the number of planes, so Grey and GreyRice hold the same samples, as do Colour and
    // ColourRice. If only the Rice case of a pair fails, the samples are not the cause.
    std::mt19937 random(static_cast<uint32_t>(c.planes));
    for (double& v : data)
        v = random() % 65536;
    const std::string path = TestTempPath(std::string("bands-") + c.name + ".fits");
    std::vector<long> axes = {w, h};
    // A single plane is written with two axes and no third one of length 1.
    if (c.planes > 1)
        axes.push_back(c.planes);
    WriteImage(path, USHORT_IMG, axes, data, c.compression);
    ImageFrame frame;
    ASSERT_TRUE(ReadFrame(path, frame)) << frame.errorText;
    int wrong = 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Index within one plane; plane p begins p * n samples later. At width 5 the pixel x =
            // 2, y = 3 has i = 17, and its sample in plane 1 is number 1150005 + 17 = 1150022.
            const size_t i = static_cast<size_t>(y) * w + static_cast<size_t>(x);
            const auto plane = [&](int p) { return static_cast<uint16_t>(data[static_cast<size_t>(p) * n + i]); };
            const dRGB16Pixel want = c.planes <= 2 ? dRGB16Pixel(plane(0), plane(0), plane(0),
                                                                  c.planes == 2 ? plane(1) : dRGB16Pixel::kTag)
                                                   : dRGB16Pixel(plane(0), plane(1), plane(2),
                                                                  c.planes == 4 ? plane(3) : dRGB16Pixel::kTag);
            // Compares the whole pixel word, so a wrong tag or alpha counts as much as a wrong
            // colour.
            wrong += PixelBits(frame.array, x, y) != want.Bits();
        }
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(frame.hasAlpha, c.planes == 2 || c.planes == 4);
}

INSTANTIATE_TEST_SUITE_P(Planes, FitsBands,
                         ::testing::Values(BandCase{"Grey", 1, 0}, BandCase{"GreyAlpha", 2, 0},
                                           BandCase{"Colour", 3, 0}, BandCase{"ColourAlpha", 4, 0},
                                           BandCase{"GreyRice", 1, RICE_1}, BandCase{"ColourRice", 3, RICE_1},
                                           BandCase{"GreyWide", 1, 0, 37, 60000},
                                           BandCase{"ColourAlphaWide", 4, 0, 37, 60000}),
                         NamedCaseName());

}  // namespace

}  // namespace ORV_UNITY_ID

namespace ORV_UNITY_ID {

namespace {

// The gzip member of bytes, as CFITSIO writes a tile.
std::vector<uint8_t> GzipOf(const std::vector<uint8_t>& bytes)
{
    z_stream z{};
    // Adding 16 to the window bits makes zlib write a gzip header and trailer instead of its own.
    // The checks in this function are EXPECT because ASSERT needs a function that returns nothing.
    EXPECT_EQ(deflateInit2(&z, 9, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY), Z_OK);
    // deflateBound gives the largest size the output can reach in one pass, so the single deflate
    // call with Z_FINISH below has room to end the stream.
    std::vector<uint8_t> out(deflateBound(&z, bytes.size()) + 32);
    z.next_in = const_cast<Bytef*>(bytes.data());
    z.avail_in = static_cast<uInt>(bytes.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// A gzip header and a stored block that is not the last one and claims
// 65535 bytes of which only a few follow: the stream never ends.
std::vector<uint8_t> EndlessGzip()
{
    return {0x1F, 0x8B, 8, 0, 0, 0, 0, 0, 0, 3, 0x00, 0xFF, 0xFF, 0x00, 0x00, 1, 2, 3, 4, 5, 6, 7, 8};
}

struct StreamCase {
    const char* name;
    std::vector<uint8_t> stream;
    // The number of bytes the stream may inflate to, itself included: with 64, a stream of 64
    // bytes is accepted and one of 65 is not.
    uint64_t most;
    bool ends;
};

void PrintTo(const StreamCase& c, std::ostream* os) { *os << c.name; }

// A fixed pattern, cut to 8 bits: at i = 40 it gives 280 + 3 = 283, stored as 27. It starts with
// 0, which is not how a gzip stream begins, so the table also uses it as input that is no gzip at
// all.
std::vector<uint8_t> Ramp(size_t n)
{
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i)
        v[i] = static_cast<uint8_t>(i * 7 + i / 13);
    return v;
}

// Takes the vector by value and so leaves the caller's bytes alone. n must be below the length,
// because resize would otherwise append zeros instead of cutting.
std::vector<uint8_t> Cut(std::vector<uint8_t> v, size_t n)
{
    v.resize(n);
    return v;
}

// The megabyte of zeros packs to about a kilobyte, since deflate reaches at most about 1032 : 1.
// Its stored size thus gives little hint of what it inflates to, and the bound has to be kept
// while inflating.
const StreamCase kStreams[] = {
    {"WholeStreamAtItsSize", GzipOf(Ramp(64)), 64, true},
    {"WholeStreamBelowItsBound", GzipOf(Ramp(40)), 64, true},
    {"OneByteBeyondTheBound", GzipOf(Ramp(65)), 64, false},
    {"LongStreamStopsAtTheBound", GzipOf(std::vector<uint8_t>(1 << 20, 0)), 64, false},
    {"CutStream", Cut(GzipOf(Ramp(4000)), 200), 4000, false},
    {"StoredBlockWithoutEnd", EndlessGzip(), 64, false},
    {"NoGzipAtAll", Ramp(30), 64, false},
    {"Empty", {}, 64, false},
};

class GzipTileStreams : public ::testing::TestWithParam<StreamCase> {};

}  // namespace

TEST_P(GzipTileStreams, EndWithinTheirTilesBytesOrAreRefused)
{
    const StreamCase& c = GetParam();
    // For the empty stream the pointer may be null, with a size of 0; the function must answer
    // false for it.
    EXPECT_EQ(GzipStreamEndsWithin(c.stream.data(), c.stream.size(), c.most), c.ends);
}

INSTANTIATE_TEST_SUITE_P(Table, GzipTileStreams, ::testing::ValuesIn(kStreams), PrintedCaseName());

// A GZIP-tiled float image of 16 x 1 tiles (8.6 KB as found damaged) whose
// one tile holds a stream that does not end, or one that inflates beyond the
// tile: refused with the read error before CFITSIO inflates it, in a child
// process with no limit the verdict depends on (the address-space limit of
// the child is only a safety net, far above the bound), within 256 MB.
TEST(FitsCompressed, GzipTileThatDoesNotEndWithinItsPixelsIsRefused)
{
    // A tile is one row of 16 floats, so its pixels need 64 bytes.
    const int w = 16, h = 128;
    std::vector<double> data(static_cast<size_t>(w) * h);
    std::mt19937 random(11);
    std::normal_distribution<double> noise(0.0, 3.0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            data[size_t(y) * w + x] = 200.0 + 0.5 * x + 0.25 * y + noise(random) + (x == 9 && y == 40 ? 5e4 : 0.0);
    const std::string clean = TestTempPath("gzip-float-tiles.fits");
    WriteImage(clean, FLOAT_IMG, {w, h}, data, GZIP_1);
    // The second stream is well formed and does end, but after 16 * 4 * 50 = 3200 bytes, fifty
    // times what the tile's pixels take.
    const struct {
        const char* name;
        std::vector<uint8_t> stream;
    } damages[] = {
        {"NeverEnds", EndlessGzip()},
        {"EndsBeyondItsPixels", GzipOf(Ramp(16 * 4 * 50))},
    };
    for (const auto& d : damages) {
        SCOPED_TRACE(d.name);
        const std::string path = TestTempPath(std::string("gzip-tile-") + d.name + ".fits");
        WriteBytes(path, ReadBytes(clean));
        fitsfile* f = nullptr;
        int status = 0;
        ASSERT_EQ(fits_open_diskfile(&f, path.c_str(), READWRITE, &status), 0);
        fits_movabs_hdu(f, 2, nullptr, &status);
        // Lossless float tiles are stored in a column of their own.
        int column = 0;
        LONGLONG repeat = 0, offset = 0;
        for (const char* name : {"COMPRESSED_DATA", "GZIP_COMPRESSED_DATA"}) {
            // The search has a status of its own, because a column that the table lacks is no
            // error here and must not stop the calls that use the outer status.
            int c = 0, s = 0;
            // The descriptor is read only if the column exists, and a length above zero marks the
            // column that really holds the bytes of row 37.
            if (fits_get_colnum(f, CASEINSEN, const_cast<char*>(name), &c, &s) == 0 &&
                fits_read_descriptll(f, c, 37, &repeat, &offset, &s) == 0 && repeat > 0)
                column = c;
        }
        ASSERT_GT(column, 0);
        std::vector<uint8_t> stream = d.stream;
        // Writing to a variable-length column stores the bytes in the heap and sets the row's
        // descriptor to their length. The table stays consistent, so the fault lies in the stream
        // alone and not in its length or place.
        fits_write_col(f, TBYTE, column, 37, 1, LONGLONG(stream.size()), stream.data(), &status);
        fits_close_file(f, &status);
        ASSERT_EQ(status, 0);
        ASSERT_LT(ReadBytes(path).size(), 64000u);

        // Just the text comes back from the child, so an unexpected success has to show as a word
        // that differs from the error text. A crash or an endless read would end the child and
        // leave the other tests running.
        const boundedchild::Outcome out = boundedchild::Run([&] {
            ImageFrame frame;
            return ReadFrame(path, frame) ? std::string("gelesen") : frame.errorText;
        });
        ASSERT_TRUE(out.finished);
        EXPECT_EQ(out.text, kFitsReadErrorText);
        // The growth is in kilobytes, so this is the 256 MB bound.
        EXPECT_LT(out.peakGrowthKb, 256 * 1024);
    }
    // The undamaged file reads.
    ImageFrame frame;
    EXPECT_TRUE(ReadFrame(clean, frame)) << frame.errorText;
}

}  // namespace ORV_UNITY_ID
