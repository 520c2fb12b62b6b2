// FITS files that no header check caught before: more axes than CFITSIO's
// image routines keep (its array of axis lengths overflowed into the
// pointers behind it), a gzip-compressed file that inflates far beyond what
// its headers declare or claims gigabytes in its trailer, and data cut short
// in their last block. Each is opened as the program opens an image, in a
// child process, so a crash inside CFITSIO fails the case and not the test
// program; each must be refused with its text within a small memory bound.
// The files the checks must not touch (fewer axes, whole gzip files, data
// only missing their padding) read as before.
#include "image/FitsHeaderScan.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cinttypes>
#include <cstdio>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <unistd.h>

#include "data/UnknownFile.h"
#include "image/FitsFile.h"
#include "image/FitsTileFixtures.h"
#include "image/ImageFileIter.h"
#include "image/ImageFileTestUtil.h"
#include "support/BoundedChild.h"
#include "support/CaseNames.h"
#include "support/TestEnv.h"

namespace ORV_UNITY_ID {

namespace {

using namespace imagetest;
using namespace fitstiles;

constexpr size_t kBlock = 2880;
constexpr long kMemoryBoundKb = 256 * 1024;

std::string Card(const std::string& key, const std::string& value = {})
{
    std::string card = key;
    card.resize(8, ' ');
    if (!value.empty())
        card += "= " + std::string(value.size() < 20 ? 20 - value.size() : 0, ' ') + value;
    card.resize(80, ' ');
    return card;
}

// A header of the cards and END, padded with blanks to whole blocks.
std::vector<uint8_t> Header(const std::vector<std::string>& cards)
{
    std::string text;
    for (const std::string& c : cards)
        text += c;
    text += Card("END");
    text.resize((text.size() + kBlock - 1) / kBlock * kBlock, ' ');
    return std::vector<uint8_t>(text.begin(), text.end());
}

void Append(std::vector<uint8_t>& to, const std::vector<uint8_t>& bytes)
{
    to.insert(to.end(), bytes.begin(), bytes.end());
}

// An 8-bit image header of axes axes, every one of length 1, and its one
// byte of data in a whole block: as primary header (with SIMPLE = T in
// column 30, which the program takes as FITS whatever the file's name) or
// as an image extension behind an empty primary HDU.
std::vector<uint8_t> ManyAxesFile(int axes, bool extension)
{
    std::vector<uint8_t> bytes;
    std::vector<std::string> cards;
    if (extension) {
        Append(bytes, Header({Card("SIMPLE", "T"), Card("BITPIX", "8"), Card("NAXIS", "0"), Card("EXTEND", "T")}));
        cards = {Card("XTENSION", "'IMAGE   '"), Card("BITPIX", "8"), Card("NAXIS", std::to_string(axes))};
    } else {
        cards = {Card("SIMPLE", "T"), Card("BITPIX", "8"), Card("NAXIS", std::to_string(axes))};
    }
    for (int k = 1; k <= axes; ++k)
        cards.push_back(Card("NAXIS" + std::to_string(k), "1"));
    if (extension) {
        cards.push_back(Card("PCOUNT", "0"));
        cards.push_back(Card("GCOUNT", "1"));
    }
    Append(bytes, Header(cards));
    std::vector<uint8_t> data(kBlock, 0);
    data[0] = 200;
    Append(bytes, data);
    return bytes;
}

// An 8 x 8 image of 8 bits (a gradient) in one header and one data block.
std::vector<uint8_t> SmallImage()
{
    std::vector<uint8_t> bytes =
        Header({Card("SIMPLE", "T"), Card("BITPIX", "8"), Card("NAXIS", "2"), Card("NAXIS1", "8"), Card("NAXIS2", "8")});
    std::vector<uint8_t> data(kBlock, 0);
    for (int i = 0; i < 64; ++i)
        data[static_cast<size_t>(i)] = static_cast<uint8_t>(i * 3);
    Append(bytes, data);
    return bytes;
}

// The bytes head followed by zeros up to inflated bytes, gzip-compressed
// as cheaply as a stream of that size can be made: the zeros are deflated
// once a megabyte at a time (each megabyte flushed on its own) and that
// block is repeated. claimed replaces the size the trailer names.
std::vector<uint8_t> GzipWithZeros(const std::vector<uint8_t>& head, uint64_t inflated,
                                   std::optional<uint32_t> claimed = std::nullopt)
{
    std::vector<uint8_t> out = {0x1F, 0x8B, 8, 0, 0, 0, 0, 0, 0, 3};
    z_stream z{};
    EXPECT_EQ(deflateInit2(&z, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY), Z_OK);
    const auto deflated = [&z](const uint8_t* p, size_t n, int flush) {
        std::vector<uint8_t> result;
        z.next_in = const_cast<Bytef*>(p);
        z.avail_in = static_cast<uInt>(n);
        uint8_t buffer[1 << 16];
        int status = Z_OK;
        do {
            z.next_out = buffer;
            z.avail_out = sizeof buffer;
            status = deflate(&z, flush);
            result.insert(result.end(), buffer, buffer + (sizeof buffer - z.avail_out));
        } while (flush == Z_FINISH ? status != Z_STREAM_END : z.avail_out == 0);
        return result;
    };
    Append(out, deflated(head.data(), head.size(), Z_FULL_FLUSH));
    uLong crc = crc32(0, head.data(), static_cast<uInt>(head.size()));
    const std::vector<uint8_t> zeros(size_t(1) << 20, 0);
    const std::vector<uint8_t> zeroBlock = deflated(zeros.data(), zeros.size(), Z_FULL_FLUSH);
    const uLong zerosCrc = crc32(0, zeros.data(), static_cast<uInt>(zeros.size()));
    uint64_t left = inflated - head.size();
    for (; left >= zeros.size(); left -= zeros.size()) {
        Append(out, zeroBlock);
        crc = crc32_combine(crc, zerosCrc, static_cast<z_off_t>(zeros.size()));
    }
    Append(out, deflated(zeros.data(), static_cast<size_t>(left), Z_FINISH));
    crc = crc32(crc, zeros.data(), static_cast<uInt>(left));
    deflateEnd(&z);
    const uint32_t size = claimed ? *claimed : static_cast<uint32_t>(inflated);
    for (uint32_t v : {static_cast<uint32_t>(crc), size})
        for (int k = 0; k < 4; ++k)
            out.push_back(static_cast<uint8_t>(v >> (8 * k)));
    return out;
}

std::vector<uint8_t> Gzip(const std::vector<uint8_t>& bytes)
{
    return GzipWithZeros(bytes, bytes.size());
}

// What opening the file as an image gives, in a child process: "gelesen"
// or the error text.
boundedchild::Outcome OpenInChild(const std::string& path)
{
    return boundedchild::Run([&] {
        ImageFileIter it;
        return it.Open(path.c_str(), 0, true, FileKindUnknown) ? std::string("gelesen") : std::string(it.ErrorText());
    });
}

std::string SizeText(const char* format, uint64_t size, uint64_t most = 0)
{
    char text[200];
    std::snprintf(text, sizeof text, format, size, most);
    return text;
}

// The headers with more axes than CFITSIO keeps, in the primary header and
// in an image extension, named as FITS and not.
TEST(FitsBounds, MoreAxesThanCfitsioKeepsAreRefusedBeforeItOpensTheFile)
{
    for (int axes : {104, 110})
        for (bool extension : {false, true})
            for (const char* suffix : {".fits", ".dat"}) {
                const std::string name = "axes-" + std::to_string(axes) + (extension ? "-ext" : "-primary") + suffix;
                SCOPED_TRACE(name);
                const std::string path = TestTempPath(name);
                WriteBytes(path, ManyAxesFile(axes, extension));
                const boundedchild::Outcome out = OpenInChild(path);
                ASSERT_TRUE(out.finished) << "the open ended the process";
                EXPECT_EQ(out.text, kFitsReadErrorText);
                EXPECT_LT(out.peakGrowthKb, kMemoryBoundKb);
                EXPECT_EQ(ScanFitsHeaders(path.c_str()), FitsHeaderVerdict::kUnsafe);
            }
}

// As many axes as CFITSIO keeps still open: the bound is its own, not less.
TEST(FitsBounds, AsManyAxesAsCfitsioKeepsStillRead)
{
    for (bool extension : {false, true}) {
        SCOPED_TRACE(extension ? "extension" : "primary");
        const std::string path = TestTempPath(extension ? "axes-99-ext.fits" : "axes-99.fits");
        WriteBytes(path, ManyAxesFile(99, extension));
        ImageFileIter it;
        ASSERT_TRUE(it.Open(path.c_str(), 0, true, FileKindUnknown)) << it.ErrorText();
        EXPECT_EQ(it.width, 1);
        EXPECT_EQ(it.height, 1);
    }
}

struct GzipCase {
    const char* name;
    std::vector<uint8_t> (*make)();
    std::string (*expected)(); // the refusal
};

void PrintTo(const GzipCase& c, std::ostream* os) { *os << c.name; }

std::string TooLongThanSmallImage() { return SizeText(kFitsInflatedTooLong, 2 * kBlock); }

// 3 GB of 8-bit data declared in the primary header.
constexpr uint64_t kDeclared3Gb = uint64_t(65536) * 49152;
uint64_t Declared3GbEnd() { return kBlock + (kDeclared3Gb + kBlock - 1) / kBlock * kBlock; }

const GzipCase kGzipCases[] = {
    {"image_then_96MB_of_zeros", [] { return GzipWithZeros(SmallImage(), uint64_t(96) << 20); },
     TooLongThanSmallImage},
    {"image_then_1GB_of_zeros", [] { return GzipWithZeros(SmallImage(), uint64_t(1) << 30); }, TooLongThanSmallImage},
    {"trailer_claims_3_5GB_for_2MB", [] { return GzipWithZeros(SmallImage(), uint64_t(2) << 20, 3758096384u); },
     TooLongThanSmallImage},
    {"trailer_claims_3_5GB_for_the_image", [] { return GzipWithZeros(SmallImage(), 2 * kBlock, 3758096384u); },
     [] { return std::string(kFitsReadErrorText); }},
    {"header_declares_3GB",
     [] {
         std::vector<uint8_t> head = Header({Card("SIMPLE", "T"), Card("BITPIX", "8"), Card("NAXIS", "2"),
                                             Card("NAXIS1", "65536"), Card("NAXIS2", "49152")});
         return GzipWithZeros(head, head.size() + kBlock);
     },
     [] { return SizeText(kFitsInflatedTooLarge, Declared3GbEnd(), kFitsInflatedMax); }},
};

class FitsGzipBound : public ::testing::TestWithParam<GzipCase> {};

// Inflated as far as the headers size the file and no further: the stream
// that goes on, or headers that declare more than the bound, are refused
// with the size, before anything is inflated beyond it.
TEST_P(FitsGzipBound, IsRefusedWithItsSizeBeforeItIsInflated)
{
    const std::string path = TestTempPath(std::string(GetParam().name) + ".fits");
    WriteBytes(path, GetParam().make());
    const boundedchild::Outcome out = OpenInChild(path);
    ASSERT_TRUE(out.finished) << "the open ended the process";
    EXPECT_EQ(out.text, GetParam().expected());
    EXPECT_LT(out.peakGrowthKb, kMemoryBoundKb);
}

INSTANTIATE_TEST_SUITE_P(Streams, FitsGzipBound, ::testing::ValuesIn(kGzipCases), NamedCaseName());

// Whole gzip files read the values of their plain copies: a 16-bit sky
// plain and tile-compressed, a float sky whose last block lacks its
// padding, and an image in an extension behind an empty primary HDU.
TEST(FitsGzipBound, WholeGzipFilesReadAsTheirPlainCopies)
{
    constexpr int kW = 96, kH = 64;
    const std::vector<double> sky = SkyImage(kW, kH, 7, 30000.0, true);
    const std::vector<double> floatSky = SkyImage(kW, kH, 8, 3000.0, false);
    struct Plain {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    std::vector<Plain> plains;
    const std::string tiled = TestTempPath("sky-rice.fits");
    ASSERT_TRUE(WriteTiledImage(tiled, SHORT_IMG, kW, kH, sky, RICE_1, kW, 8));
    plains.push_back({"rice", ReadBytes(tiled)});
    const std::string plain16 = TestTempPath("sky16.fits");
    ASSERT_TRUE(WriteTiledImage(plain16, SHORT_IMG, kW, kH, sky, 0, 0, 0));
    plains.push_back({"plain16", ReadBytes(plain16)});
    const std::string plainFloat = TestTempPath("skyfloat.fits");
    ASSERT_TRUE(WriteTiledImage(plainFloat, FLOAT_IMG, kW, kH, floatSky, 0, 0, 0));
    std::vector<uint8_t> unpadded = ReadBytes(plainFloat);
    unpadded.resize(kBlock + size_t(kW) * kH * 4);
    plains.push_back({"float-unpadded", unpadded});
    const std::string extension = TestTempPath("sky-extension.fits");
    {
        ::unlink(extension.c_str());
        fitsfile* f = nullptr;
        int status = 0;
        long axes[2] = {kW, kH};
        std::vector<int16_t> v(sky.begin(), sky.end());
        fits_create_diskfile(&f, extension.c_str(), &status);
        fits_create_img(f, BYTE_IMG, 0, nullptr, &status);
        fits_create_img(f, SHORT_IMG, 2, axes, &status);
        fits_write_img(f, TSHORT, 1, LONGLONG(v.size()), v.data(), &status);
        fits_close_file(f, &status);
        ASSERT_EQ(status, 0);
    }
    plains.push_back({"extension", ReadBytes(extension)});
    for (const Plain& p : plains) {
        SCOPED_TRACE(p.name);
        const std::string plainPath = TestTempPath(std::string("plain-") + p.name + ".fits");
        const std::string gzipPath = TestTempPath(std::string("gzip-") + p.name + ".fits");
        WriteBytes(plainPath, p.bytes);
        WriteBytes(gzipPath, Gzip(p.bytes));
        ImageFileIter a, b;
        ASSERT_TRUE(a.Open(plainPath.c_str(), 0, true, FileKindUnknown)) << a.ErrorText();
        ASSERT_TRUE(b.Open(gzipPath.c_str(), 0, true, FileKindUnknown)) << b.ErrorText();
        ASSERT_EQ(a.width, b.width);
        ASSERT_EQ(a.height, b.height);
        int differ = 0;
        for (int32_t y = 0; y < a.height; ++y)
            for (int32_t x = 0; x < a.width; ++x)
                differ += PixelBits(*a.GetArray(), x, y) != PixelBits(*b.GetArray(), x, y);
        EXPECT_EQ(differ, 0);
    }
}

// A float image whose data end inside their last block: refused by the
// file's length before CFITSIO reads, by every road and every time, plain
// and gzip-compressed. Its data whole but the padding missing still read.
TEST(FitsBounds, FloatDataCutInTheirLastBlockAreRefusedEveryTime)
{
    constexpr int kW = 100, kH = 100;
    const std::string whole = TestTempPath("float-whole.fits");
    ASSERT_TRUE(WriteTiledImage(whole, FLOAT_IMG, kW, kH, SkyImage(kW, kH, 9, 5000.0, false), 0, 0, 0));
    std::vector<uint8_t> bytes = ReadBytes(whole);
    const size_t dataEnd = kBlock + size_t(kW) * kH * 4;
    ASSERT_GT(bytes.size(), dataEnd);
    std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<long>(dataEnd - 1000));
    const std::string plainCut = TestTempPath("float-cut.fits");
    const std::string gzipCut = TestTempPath("float-cut-gz.fits");
    WriteBytes(plainCut, cut);
    WriteBytes(gzipCut, Gzip(cut));
    for (const std::string& path : {plainCut, gzipCut}) {
        SCOPED_TRACE(path);
        for (int again = 0; again < 2; ++again) {
            ImageFileIter it;
            EXPECT_FALSE(it.Open(path.c_str(), 0, true, FileKindUnknown));
            EXPECT_STREQ(it.ErrorText(), kFitsReadErrorText);
            ImageFileIter info;
            EXPECT_FALSE(info.ReadInfo(path.c_str(), 0, FileKindUnknown));
            EXPECT_STREQ(info.ErrorText(), kFitsReadErrorText);
            EXPECT_EQ(GetImageFileFrameCount(path.c_str(), FileKindUnknown, nullptr), 0);
        }
    }
    std::vector<uint8_t> unpadded(bytes.begin(), bytes.begin() + static_cast<long>(dataEnd));
    const std::string unpaddedPath = TestTempPath("float-unpadded.fits");
    WriteBytes(unpaddedPath, unpadded);
    ImageFileIter it;
    EXPECT_TRUE(it.Open(unpaddedPath.c_str(), 0, true, FileKindUnknown)) << it.ErrorText();
}

// Found by the fuzz target walking CFITSIO's HDUs: a table header that runs
// to the end of the file without END, and one whose NAXIS2 holds no number
// (CFITSIO went on with a column count it never set, allocating
// 0x2020202020202020 columns of whatever its stack held), and a compressed
// image whose "ZTILE2   = 0" has its "=" past column 9, which CFITSIO still
// reads as ZTILE2 and divides by.
TEST(FitsBounds, HeadersTheFuzzTargetFoundAreRefused)
{
    for (const char* found : {"found-bintable-header-without-end.fits", "found-bintable-naxis2-no-number.fits",
                              "found-ztile2-zero-keyword-past-column-8.fits"}) {
        SCOPED_TRACE(found);
        const std::string path = TestTempPath(found);
        WriteBytes(path, ReadBytes(TestSourcePath(__FILE__, std::string("fuzz/corpus/fits/") + found)));
        EXPECT_EQ(ScanFitsHeaders(path.c_str()), FitsHeaderVerdict::kUnsafe);
        const boundedchild::Outcome out = OpenInChild(path);
        ASSERT_TRUE(out.finished) << "the open ended the process";
        EXPECT_EQ(out.text, kFitsReadErrorText);
    }
}

}  // namespace

}  // namespace ORV_UNITY_ID
