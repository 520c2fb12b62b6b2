// FITS keys spelled as CFITSIO reads them and not as the plain card shows
// them: structure and tile keys in the HIERARCH form (and in lower case,
// and with a word before the "="), a dither seed outside CFITSIO's table of
// random numbers, and headers beyond the bounds the walk keeps (a gzip
// header that never ends, a column count no file holds). Each file is made
// here, opened as the program opens an image in a child process (a crash
// inside CFITSIO fails the case, not the test program), plain and
// gzip-compressed, and must be refused with its text within a small memory
// bound, or read with the values of its plain spelling.
#include "image/FitsHeaderScan.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cinttypes>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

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
const std::string kRead = "gelesen";

// An 80-byte card: key and value as a standard card writes them, or the
// text itself (a HIERARCH card, a card of another spelling).
std::string Card(const std::string& key, const std::string& value)
{
    std::string card = key;
    card.resize(8, ' ');
    card += "= " + std::string(value.size() < 20 ? 20 - value.size() : 0, ' ') + value;
    card.resize(80, ' ');
    return card;
}

std::string Raw(std::string text)
{
    text.resize(80, ' ');
    return text;
}

// A header of the cards and END, padded with blanks to whole blocks.
std::vector<uint8_t> Header(const std::vector<std::string>& cards)
{
    std::string text;
    for (const std::string& c : cards)
        text += c;
    text += Raw("END");
    text.resize((text.size() + kBlock - 1) / kBlock * kBlock, ' ');
    return std::vector<uint8_t>(text.begin(), text.end());
}

void Append(std::vector<uint8_t>& to, const std::vector<uint8_t>& bytes)
{
    to.insert(to.end(), bytes.begin(), bytes.end());
}

// The 8 x 8 bytes of a small image (a gradient with a star and a hot
// pixel) in one data block.
std::vector<uint8_t> SmallData()
{
    std::vector<uint8_t> data(kBlock, 0);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            data[static_cast<size_t>(y * 8 + x)] = static_cast<uint8_t>(20 + 3 * x + 2 * y);
    data[3 * 8 + 4] = 180;
    data[3 * 8 + 5] = 120;
    data[6 * 8 + 1] = 255;
    return data;
}

// A primary header whose third card is naxisCard, the axes of length 8
// (and 1 beyond the second), and the image's data.
std::vector<uint8_t> PrimaryImage(const std::string& naxisCard, int axes, const std::string& bitpixCard)
{
    std::vector<std::string> cards = {Card("SIMPLE", "T"), bitpixCard, naxisCard};
    for (int k = 1; k <= axes; ++k)
        cards.push_back(Card("NAXIS" + std::to_string(k), k <= 2 ? "8" : "1"));
    std::vector<uint8_t> bytes = Header(cards);
    Append(bytes, SmallData());
    return bytes;
}

// A good 8 x 8 image, then an image extension whose third card is
// naxisCard (with axes axes) and whose first card is xtensionCard.
std::vector<uint8_t> ImageThenExtension(const std::string& xtensionCard, const std::string& naxisCard, int axes)
{
    std::vector<uint8_t> bytes = PrimaryImage(Card("NAXIS", "2"), 2, Card("BITPIX", "8"));
    std::vector<std::string> cards = {xtensionCard, Card("BITPIX", "8"), naxisCard};
    for (int k = 1; k <= axes; ++k)
        cards.push_back(Card("NAXIS" + std::to_string(k), k <= 2 ? "8" : "1"));
    cards.push_back(Card("PCOUNT", "0"));
    cards.push_back(Card("GCOUNT", "1"));
    Append(bytes, Header(cards));
    Append(bytes, SmallData());
    return bytes;
}

// An empty primary HDU whose header ends with the card end, and a good
// image extension behind it (whose END a walk that missed the first would
// take for the primary header's).
std::vector<uint8_t> EmptyPrimaryThenImage(const std::string& end)
{
    std::string text;
    for (const std::string& c : {Card("SIMPLE", "T"), Card("BITPIX", "8"), Card("NAXIS", "0"), Card("EXTEND", "T"),
                                 Raw(end)})
        text += c;
    text.resize(kBlock, ' ');
    std::vector<uint8_t> bytes(text.begin(), text.end());
    Append(bytes, Header({Card("XTENSION", "'IMAGE   '"), Card("BITPIX", "8"), Card("NAXIS", "2"),
                          Card("NAXIS1", "8"), Card("NAXIS2", "8"), Card("PCOUNT", "0"), Card("GCOUNT", "1")}));
    Append(bytes, SmallData());
    return bytes;
}

// An empty primary HDU, a table of no rows whose column count is given by
// tfieldsCard in the eighth card, where CFITSIO reads it (a plain TFIELDS
// card of no columns further down), and a good image behind it.
std::vector<uint8_t> TableThenImage(const std::string& tfieldsCard)
{
    std::vector<uint8_t> bytes = Header({Card("SIMPLE", "T"), Card("BITPIX", "8"), Card("NAXIS", "0"),
                                         Card("EXTEND", "T")});
    Append(bytes, Header({Card("XTENSION", "'BINTABLE'"), Card("BITPIX", "8"), Card("NAXIS", "2"),
                          Card("NAXIS1", "0"), Card("NAXIS2", "0"), Card("PCOUNT", "0"), Card("GCOUNT", "1"),
                          tfieldsCard, Card("TFIELDS", "0")}));
    Append(bytes, Header({Card("XTENSION", "'IMAGE   '"), Card("BITPIX", "8"), Card("NAXIS", "2"),
                          Card("NAXIS1", "8"), Card("NAXIS2", "8"), Card("PCOUNT", "0"), Card("GCOUNT", "1")}));
    Append(bytes, SmallData());
    return bytes;
}

std::vector<uint8_t> Gzip(const std::vector<uint8_t>& bytes)
{
    z_stream z{};
    EXPECT_EQ(deflateInit2(&z, 6, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY), Z_OK);
    std::vector<uint8_t> out(deflateBound(&z, static_cast<uLong>(bytes.size())) + 64);
    z.next_in = const_cast<Bytef*>(bytes.data());
    z.avail_in = static_cast<uInt>(bytes.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// A hash of every pixel word of the first frame as the program reads it.
std::string FrameHash(ImageFileIter& it)
{
    uint64_t hash = 1469598103934665603ull;
    it.ResetCursor();
    uint32_t n = 0;
    do {
        dRGB16Pixel p;
        it.GetPixel(p);
        hash = (hash ^ p.Bits()) * 1099511628211ull;
    } while (it.NextPixel() && ++n < (1u << 22));
    char text[64];
    std::snprintf(text, sizeof text, "%d x %d %016" PRIx64, it.width, it.height, hash);
    return text;
}

// What opening the file as an image gives, in a child process: "gelesen"
// and the frame, or the error text.
boundedchild::Outcome OpenInChild(const std::string& path)
{
    return boundedchild::Run([&] {
        ImageFileIter it;
        if (!it.Open(path.c_str(), 0, true, FileKindUnknown))
            return std::string(it.ErrorText());
        return kRead + " " + FrameHash(it);
    });
}

// The same in this process, for files known to be harmless.
std::string OpenHere(const std::string& path)
{
    ImageFileIter it;
    if (!it.Open(path.c_str(), 0, true, FileKindUnknown))
        return it.ErrorText();
    return kRead + " " + FrameHash(it);
}

std::string SizeText(const char* format, uint64_t size)
{
    char text[200];
    std::snprintf(text, sizeof text, format, size);
    return text;
}

// A 16-bit sky compressed with Rice in tiles of 32 x 16, and the same with
// its tile card of key replaced.
constexpr int kW = 96, kH = 64;
constexpr size_t kSecondHeader = kBlock;

std::vector<uint8_t> RiceSky()
{
    const std::string path = TestTempPath("spelling-rice-sky.fits");
    EXPECT_TRUE(WriteTiledImage(path, SHORT_IMG, kW, kH, SkyImage(kW, kH, 17, 20000.0, true), RICE_1, 32, 16));
    return ReadBytes(path);
}

std::vector<uint8_t> RiceSkyWith(std::vector<std::pair<std::string, std::string>> replaced)
{
    std::vector<uint8_t> bytes = RiceSky();
    for (const auto& [key, card] : replaced)
        EXPECT_TRUE(ReplaceCard(bytes, kSecondHeader, key, Raw(card))) << key;
    return bytes;
}

struct SpellingCase {
    const char* name;
    std::vector<uint8_t> (*make)();
    // For a file that reads: the same file in its plain spelling (null for
    // a file that must be refused).
    std::vector<uint8_t> (*plain)();
};

void PrintTo(const SpellingCase& c, std::ostream* os) { *os << c.name; }

std::vector<uint8_t> PlainImage() { return PrimaryImage(Card("NAXIS", "2"), 2, Card("BITPIX", "8")); }
std::vector<uint8_t> PlainExtension()
{
    return ImageThenExtension(Card("XTENSION", "'IMAGE   '"), Card("NAXIS", "2"), 2);
}

const SpellingCase kSpellings[] = {
    // Structure keys.
    {"PrimaryHierarchNaxis104", [] { return PrimaryImage(Raw("HIERARCH NAXIS = 104"), 104, Card("BITPIX", "8")); },
     nullptr},
    {"PrimaryHierarchNaxis110", [] { return PrimaryImage(Raw("HIERARCH NAXIS = 110"), 110, Card("BITPIX", "8")); },
     nullptr},
    {"PrimaryHierarchNaxis100", [] { return PrimaryImage(Raw("HIERARCH NAXIS = 100"), 100, Card("BITPIX", "8")); },
     nullptr},
    {"PrimaryHierarchNaxisInLowerCase",
     [] { return PrimaryImage(Raw("HIERARCH   naxis   =104"), 104, Card("BITPIX", "8")); }, nullptr},
    {"PrimaryNaxisWithAWordBeforeTheEquals",
     [] { return PrimaryImage(Raw("NAXIS X = 104"), 104, Card("BITPIX", "8")); }, nullptr},
    {"ExtensionHierarchNaxis104",
     [] { return ImageThenExtension(Card("XTENSION", "'IMAGE   '"), Raw("HIERARCH NAXIS = 104"), 104); }, nullptr},
    {"ExtensionHierarchNaxis100",
     [] { return ImageThenExtension(Card("XTENSION", "'IMAGE   '"), Raw("HIERARCH NAXIS = 100"), 100); }, nullptr},
    {"HierarchExtensionOf104Axes",
     [] { return ImageThenExtension(Raw("HIERARCH XTENSION = 'IMAGE'"), Card("NAXIS", "104"), 104); }, nullptr},
    {"PrimaryHierarchNaxis2", [] { return PrimaryImage(Raw("HIERARCH NAXIS = 2"), 2, Card("BITPIX", "8")); },
     PlainImage},
    {"PrimaryHierarchBitpix8", [] { return PrimaryImage(Card("NAXIS", "2"), 2, Raw("HIERARCH BITPIX = 8")); },
     PlainImage},
    {"ExtensionHierarchNaxis2",
     [] { return ImageThenExtension(Card("XTENSION", "'IMAGE   '"), Raw("HIERARCH NAXIS = 2"), 2); },
     PlainExtension},
    {"PrimaryEndWithAWordAfterIt", [] { return EmptyPrimaryThenImage("END  OF PRIMARY HEADER"); },
     [] { return EmptyPrimaryThenImage("END"); }},
    {"PrimaryEndInHierarchForm", [] { return EmptyPrimaryThenImage("HIERARCH END = T"); },
     [] { return EmptyPrimaryThenImage("END"); }},
    // Column counts.
    {"TableOfHierarchTfields5000000", [] { return TableThenImage(Raw("HIERARCH TFIELDS = 5000000")); }, nullptr},
    {"TableOfHierarchTfields100000000", [] { return TableThenImage(Raw("HIERARCH TFIELDS = 100000000")); },
     nullptr},
    // Tile keys.
    {"HierarchZtile1Zero", [] { return RiceSkyWith({{"ZTILE1", "HIERARCH ZTILE1 = 0"}}); }, nullptr},
    {"HierarchZtile2Zero", [] { return RiceSkyWith({{"ZTILE2", "HIERARCH ZTILE2 = 0"}}); }, nullptr},
    {"HierarchZval1Zero", [] { return RiceSkyWith({{"ZVAL1", "HIERARCH ZVAL1 = 0"}}); }, nullptr},
    {"Ztile2ZeroInLowerCase", [] { return RiceSkyWith({{"ZTILE2", "ztile2  =                    0"}}); }, nullptr},
    {"HierarchZimageBeforeZtile2Zero",
     [] { return RiceSkyWith({{"ZIMAGE", "HIERARCH ZIMAGE = T"}, {"ZTILE2", "ZTILE2  =                    0"}}); },
     nullptr},
    {"HierarchZimageBeforeHierarchZtile2Zero",
     [] { return RiceSkyWith({{"ZIMAGE", "HIERARCH ZIMAGE = T"}, {"ZTILE2", "HIERARCH ZTILE2 = 0"}}); }, nullptr},
    {"HierarchZimageWithGoodTiles", [] { return RiceSkyWith({{"ZIMAGE", "HIERARCH ZIMAGE = T"}}); }, RiceSky},
    {"HierarchTileKeysAsWritten",
     [] {
         return RiceSkyWith({{"ZIMAGE", "HIERARCH ZIMAGE = T"},
                             {"ZTILE1", "HIERARCH ZTILE1 = 32"},
                             {"ZTILE2", "HIERARCH  ztile2 =16 / rows"},
                             {"ZVAL1", "HIERARCH ZVAL1 = 32"}});
     },
     RiceSky},
};

class FitsKeySpelling : public ::testing::TestWithParam<SpellingCase> {};

// Refused with the read error, or read as its plain spelling, plain and
// gzip-compressed.
TEST_P(FitsKeySpelling, IsRefusedOrReadAsItsPlainSpelling)
{
    const SpellingCase& c = GetParam();
    const std::vector<uint8_t> bytes = c.make();
    std::string expected = kFitsReadErrorText;
    if (c.plain) {
        const std::string plainPath = TestTempPath(std::string("spelling-plain-") + c.name + ".fits");
        WriteBytes(plainPath, c.plain());
        expected = OpenHere(plainPath);
        ASSERT_EQ(expected.compare(0, kRead.size(), kRead), 0) << expected;
    }
    for (bool gzip : {false, true}) {
        SCOPED_TRACE(gzip ? "gzip" : "plain");
        const std::string path = TestTempPath(std::string("spelling-") + c.name + (gzip ? "-gz.fits" : ".fits"));
        WriteBytes(path, gzip ? Gzip(bytes) : bytes);
        const boundedchild::Outcome out = OpenInChild(path);
        ASSERT_TRUE(out.finished) << "the open ended the process";
        EXPECT_EQ(out.text, expected);
        EXPECT_LT(out.peakGrowthKb, kMemoryBoundKb);
        if (!c.plain) {
            EXPECT_EQ(ScanFitsHeaders(path.c_str()), FitsHeaderVerdict::kUnsafe);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Spellings, FitsKeySpelling, ::testing::ValuesIn(kSpellings), NamedCaseName());

// A gzip stream of head, unit count times and tail: the unit is deflated
// once and repeated, so that hundreds of megabytes are made in a moment.
std::vector<uint8_t> GzipRepeated(const std::vector<uint8_t>& head, const std::vector<uint8_t>& unit, size_t count,
                                  const std::vector<uint8_t>& tail)
{
    std::vector<uint8_t> out = {0x1F, 0x8B, 8, 0, 0, 0, 0, 0, 0, 3};
    z_stream z{};
    EXPECT_EQ(deflateInit2(&z, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY), Z_OK);
    const auto deflated = [&z](const std::vector<uint8_t>& in, int flush) {
        std::vector<uint8_t> result;
        z.next_in = const_cast<Bytef*>(in.data());
        z.avail_in = static_cast<uInt>(in.size());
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
    Append(out, deflated(head, Z_FULL_FLUSH));
    uLong crc = crc32(0, head.data(), static_cast<uInt>(head.size()));
    const std::vector<uint8_t> packed = deflated(unit, Z_FULL_FLUSH);
    const uLong unitCrc = crc32(0, unit.data(), static_cast<uInt>(unit.size()));
    for (size_t k = 0; k < count; ++k) {
        Append(out, packed);
        crc = crc32_combine(crc, unitCrc, static_cast<z_off_t>(unit.size()));
    }
    Append(out, deflated(tail, Z_FINISH));
    crc = crc32(crc, tail.data(), static_cast<uInt>(tail.size()));
    deflateEnd(&z);
    const uint64_t size = head.size() + uint64_t(unit.size()) * count + tail.size();
    for (uint32_t v : {static_cast<uint32_t>(crc), static_cast<uint32_t>(size)})
        for (int k = 0; k < 4; ++k)
            out.push_back(static_cast<uint8_t>(v >> (8 * k)));
    return out;
}

// A gzip stream of the primary header's first cards followed by blank cards
// up to inflated bytes (and END at its end when ended), and a block of
// data: blank blocks are deflated once and repeated, so that a stream of
// hundreds of megabytes is made in a moment.
std::vector<uint8_t> GzipLongHeader(uint64_t inflated, bool ended)
{
    std::string first;
    for (const std::string& c : {Card("SIMPLE", "T"), Card("BITPIX", "8"), Card("NAXIS", "2"), Card("NAXIS1", "8"),
                                 Card("NAXIS2", "8")})
        first += c;
    first.resize(kBlock, ' '); // no END in the first block
    const std::vector<uint8_t> head(first.begin(), first.end());
    std::vector<uint8_t> tail;
    if (ended) {
        tail = Header({});
        Append(tail, SmallData());
    }
    const std::vector<uint8_t> blanks(kBlock * 364, ' ');
    const uint64_t left = inflated - head.size() - (ended ? kBlock : 0);
    std::vector<uint8_t> last(static_cast<size_t>(left % blanks.size()), ' ');
    Append(last, tail);
    return GzipRepeated(head, blanks, static_cast<size_t>(left / blanks.size()), last);
}

// A gzip header that never ends is refused, naming the bound, once it
// passes 1000 blocks, without the blocks kept; so is one that ends a block
// past the bound. A header of exactly 1000 blocks still reads.
TEST(FitsHeaderBound, InflatedHeadersPastTheirBoundAreRefusedNamingIt)
{
    const std::string bound = SizeText(kFitsHeaderTooLong, kFitsInflatedHeaderMax);
    const std::string plainPath = TestTempPath("header-bound-plain.fits");
    WriteBytes(plainPath, PlainImage());
    const std::string plainRead = OpenHere(plainPath);
    const struct {
        const char* name;
        uint64_t headerBytes;
        bool ended;
        std::string expected;
    } cases[] = {
        {"header-without-end-300MB", uint64_t(300) << 20, false, bound},
        {"header-without-end-3MB", uint64_t(3) << 20, false, bound},
        {"header-of-1001-blocks", 1001 * kBlock, true, bound},
        {"header-of-1000-blocks", 1000 * kBlock, true, plainRead},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = TestTempPath(std::string(c.name) + "-gz.fits");
        WriteBytes(path, GzipLongHeader(c.headerBytes, c.ended));
        const boundedchild::Outcome out = OpenInChild(path);
        ASSERT_TRUE(out.finished) << "the open ended the process";
        EXPECT_EQ(out.text, c.expected);
        EXPECT_LT(out.peakGrowthKb, 64 * 1024);
    }
}

// ---------------------------------------------------------------------------
// The dither seed.

struct Packing {
    const char* name;
    int compression;
};

// A float sky quantised with subtractive dithering from seed written, in
// 12 tiles of 32 x 16 (a PLIO image is of integers, which CFITSIO never
// quantises; its header is given the dithering keys by hand, by which
// CFITSIO dithers the values it reads of it as floats all the same).
std::vector<uint8_t> DitheredSky(const Packing& p, int written, const std::string& path)
{
    ::unlink(path.c_str());
    fitsfile* f = nullptr;
    int status = 0;
    fits_create_diskfile(&f, path.c_str(), &status);
    fits_set_compression_type(f, p.compression, &status);
    long tile[2] = {32, 16};
    fits_set_tile_dim(f, 2, tile, &status);
    const bool plio = p.compression == PLIO_1;
    if (!plio) {
        fits_set_quantize_method(f, SUBTRACTIVE_DITHER_1, &status);
        fits_set_dither_seed(f, written, &status);
    }
    long axes[2] = {kW, kH};
    fits_create_img(f, plio ? LONG_IMG : FLOAT_IMG, 2, axes, &status);
    if (plio) {
        char method[] = "SUBTRACTIVE_DITHER_1";
        fits_write_key(f, TSTRING, "ZQUANTIZ", method, nullptr, &status);
        fits_write_key(f, TINT, "ZDITHER0", &written, nullptr, &status);
    }
    const std::vector<double> sky = SkyImage(kW, kH, 23, plio ? 3000.0 : 5000.0, plio);
    std::vector<float> v(sky.begin(), sky.end());
    fits_write_img(f, TFLOAT, 1, LONGLONG(v.size()), v.data(), &status);
    fits_close_file(f, &status);
    EXPECT_EQ(status, 0) << p.name;
    return ReadBytes(path);
}

// The largest quantisation step of the file's tiles (0 without ZSCALE).
double LargestStep(const std::string& path)
{
    fitsfile* f = nullptr;
    int status = 0;
    double largest = 0.0;
    if (fits_open_diskfile(&f, path.c_str(), READONLY, &status))
        return largest;
    fits_movabs_hdu(f, 2, nullptr, &status);
    int column = 0;
    long rows = 0;
    fits_get_num_rows(f, &rows, &status);
    if (fits_get_colnum(f, CASEINSEN, const_cast<char*>("ZSCALE"), &column, &status) == 0) {
        std::vector<double> steps(static_cast<size_t>(rows));
        int anyNull = 0;
        fits_read_col(f, TDOUBLE, column, 1, 1, rows, nullptr, steps.data(), &anyNull, &status);
        for (double s : steps)
            largest = std::max(largest, s);
    }
    status = 0;
    fits_close_file(f, &status);
    return largest;
}

enum class Seeded { kRefused, kRead, kReadAsDithered };

struct SeedCase {
    const char* name;
    int64_t value;   // ZDITHER0 as the card gives it
    int written;     // the seed the tiles were dithered with
    Seeded expected; // kReadAsDithered: every value within half a step of the sky
};

const Packing kPackings[] = {{"Rice", RICE_1}, {"Gzip1", GZIP_1}, {"Gzip2", GZIP_2}, {"Hcompress", HCOMPRESS_1},
                             {"Plio", PLIO_1}};

// The seeds CFITSIO starts the dither of tile n at (entry n + seed - 2 of
// its table of 10000, the sign of a negative one kept): negative ones read
// before the table, 2^31 - 1 with the tile count passes its int; 10001
// dithers as 1 does, and a seed whose sum with the 12 tiles is 2^31 - 1
// still reads as the seed it comes to.
const SeedCase kSeeds[] = {
    {"MinusTwoTo31", INT32_MIN, 1, Seeded::kRefused},
    {"Minus100", -100, 1, Seeded::kRefused},
    {"Minus5", -5, 1, Seeded::kRefused},
    {"Minus1", -1, 1, Seeded::kRefused},
    {"Zero", 0, 10000, Seeded::kRead},
    {"One", 1, 1, Seeded::kReadAsDithered},
    {"TenThousand", 10000, 10000, Seeded::kReadAsDithered},
    {"TenThousandAndOne", 10001, 1, Seeded::kReadAsDithered},
    {"TwoTo31Minus13", INT32_MAX - 12, (INT32_MAX - 13) % 10000 + 1, Seeded::kReadAsDithered},
    {"TwoTo31Minus1", INT32_MAX, 1, Seeded::kRefused},
};

struct DitherCase {
    std::string name;
    Packing packing;
    SeedCase seed;
};

void PrintTo(const DitherCase& c, std::ostream* os) { *os << c.name; }

std::vector<DitherCase> DitherCases()
{
    std::vector<DitherCase> cases;
    for (const Packing& p : kPackings)
        for (const SeedCase& s : kSeeds)
            cases.push_back({std::string(p.name) + s.name, p, s});
    return cases;
}

class FitsDitherSeed : public ::testing::TestWithParam<DitherCase> {};

// Each seed in the card of each compression: refused before a tile is read,
// or read as CFITSIO reads the file itself, the seeds of the table within
// half a quantisation step of the sky they were dithered from.
TEST_P(FitsDitherSeed, IsRefusedOrReadAsCfitsioDithersIt)
{
    const DitherCase& c = GetParam();
    const std::string path = TestTempPath("dither-" + c.name + ".fits");
    std::vector<uint8_t> bytes = DitheredSky(c.packing, c.seed.written, TestTempPath("dither-written.fits"));
    ASSERT_TRUE(ReplaceCard(bytes, kSecondHeader, "ZDITHER0", Card("ZDITHER0", std::to_string(c.seed.value))));
    WriteBytes(path, bytes);
    std::string expected = kFitsReadErrorText;
    if (c.seed.expected != Seeded::kRefused) {
        // What CFITSIO reads from the file, written again as a plain image
        // (the integers of a PLIO image, which the program reads as such).
        const bool plio = c.packing.compression == PLIO_1;
        const int type = plio ? LONG_IMG : FLOAT_IMG;
        const std::vector<double> stored = StoredValues(path, type, size_t(kW) * kH);
        ASSERT_EQ(stored.size(), size_t(kW) * kH);
        const std::string plain = TestTempPath("dither-plain-" + c.name + ".fits");
        ASSERT_TRUE(WriteTiledImage(plain, type, kW, kH, stored, 0, 0, 0));
        expected = OpenHere(plain);
        if (c.seed.expected == Seeded::kReadAsDithered && !plio) {
            const std::vector<double> sky = SkyImage(kW, kH, 23, 5000.0, false);
            const double step = LargestStep(path);
            ASSERT_GT(step, 0.0);
            double worst = 0.0;
            for (size_t i = 0; i < sky.size(); ++i)
                worst = std::max(worst, std::fabs(stored[i] - static_cast<float>(sky[i])));
            EXPECT_LE(worst, 0.5 * step * (1 + 1e-6) + 1e-3) << "the dither of another seed";
        }
    }
    for (bool gzip : {false, true}) {
        SCOPED_TRACE(gzip ? "gzip" : "plain");
        const std::string read = gzip ? path + "-gz.fits" : path;
        if (gzip)
            WriteBytes(read, Gzip(bytes));
        const boundedchild::Outcome out = OpenInChild(read);
        ASSERT_TRUE(out.finished) << "the read ended the process";
        EXPECT_EQ(out.text, expected);
        EXPECT_LT(out.peakGrowthKb, kMemoryBoundKb);
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, FitsDitherSeed, ::testing::ValuesIn(DitherCases()), NamedCaseName());

// ---------------------------------------------------------------------------
// Values as CFITSIO reads them: logical words, defaults of missing keys.

// What the open of bytes gives in a child process (written to a file of
// name), and the same for the gzip-compressed bytes: the two must agree.
std::string OpenBytesInChild(const std::string& name, const std::vector<uint8_t>& bytes)
{
    std::string text;
    for (bool gzip : {false, true}) {
        const std::string path = TestTempPath(name + (gzip ? "-gz.fits" : ".fits"));
        WriteBytes(path, gzip ? Gzip(bytes) : bytes);
        const boundedchild::Outcome out = OpenInChild(path);
        EXPECT_TRUE(out.finished) << name << (gzip ? " gzip" : "") << ": the open ended the process";
        EXPECT_LT(out.peakGrowthKb, kMemoryBoundKb) << name;
        if (!gzip)
            text = out.text;
        else
            EXPECT_EQ(out.text, text) << name << ": gzip-compressed";
    }
    return text;
}

// ZIMAGE spelled as CFITSIO takes a true logical: by its first letter.
const char* const kTrueSpellings[] = {"ZIMAGE  =                 TRUE", "ZIMAGE  =                   Tx",
                                      "ZIMAGE  =                   T1", "ZIMAGE  =                   TT",
                                      "HIERARCH ZIMAGE = TRUE"};

// Each spelling of a true ZIMAGE: a good Rice image reads as it does with
// the plain "T", and a tile size or block size of 0 (which CFITSIO divides
// by when it opens the HDU) is refused.
TEST(FitsLogicalValues, TrueInEveryFormIsACompressedImageChecked)
{
    const std::string plainPath = TestTempPath("logical-rice-sky.fits");
    WriteBytes(plainPath, RiceSky());
    const std::string good = OpenHere(plainPath);
    ASSERT_EQ(good.compare(0, kRead.size(), kRead), 0) << good;
    for (const char* zimage : kTrueSpellings) {
        SCOPED_TRACE(zimage);
        EXPECT_EQ(OpenBytesInChild("logical-good", RiceSkyWith({{"ZIMAGE", zimage}})), good);
        EXPECT_EQ(OpenBytesInChild("logical-ztile2", RiceSkyWith({{"ZIMAGE", zimage}, {"ZTILE2", "ZTILE2  = 0"}})),
                  kFitsReadErrorText);
        EXPECT_EQ(OpenBytesInChild("logical-zval1", RiceSkyWith({{"ZIMAGE", zimage}, {"ZVAL1", "ZVAL1   = 0"}})),
                  kFitsReadErrorText);
    }
}

// A negative dither seed under each spelling of a true ZIMAGE is refused;
// the seed the tiles were dithered with reads as under the plain "T".
TEST(FitsLogicalValues, NegativeSeedUnderEveryTrueFormIsRefused)
{
    const Packing rice = {"Rice", RICE_1};
    const std::vector<uint8_t> dithered = DitheredSky(rice, 1, TestTempPath("logical-dither-written.fits"));
    const std::string plainPath = TestTempPath("logical-dither.fits");
    WriteBytes(plainPath, dithered);
    const std::string good = OpenHere(plainPath);
    ASSERT_EQ(good.compare(0, kRead.size(), kRead), 0) << good;
    for (const char* zimage : kTrueSpellings) {
        SCOPED_TRACE(zimage);
        std::vector<uint8_t> bytes = dithered;
        ASSERT_TRUE(ReplaceCard(bytes, kSecondHeader, "ZIMAGE", Raw(zimage)));
        EXPECT_EQ(OpenBytesInChild("logical-seed-good", bytes), good);
        ASSERT_TRUE(ReplaceCard(bytes, kSecondHeader, "ZDITHER0", Card("ZDITHER0", "-5")));
        EXPECT_EQ(OpenBytesInChild("logical-seed-negative", bytes), kFitsReadErrorText);
    }
}

struct TiledKind {
    const char* name;
    int compression;
    int imageType;
};

void PrintTo(const TiledKind& k, std::ostream* os) { *os << k.name; }

const TiledKind kTiledKinds[] = {
    {"RiceInt", RICE_1, LONG_IMG},          {"RiceFloat", RICE_1, FLOAT_IMG},
    {"Gzip1Int", GZIP_1, LONG_IMG},         {"Gzip1Float", GZIP_1, FLOAT_IMG},
    {"HcompressInt", HCOMPRESS_1, LONG_IMG}, {"HcompressFloat", HCOMPRESS_1, FLOAT_IMG},
    {"PlioInt", PLIO_1, LONG_IMG},
};

// A sky in tiles of whole rows (16 at a time), as the kind writes it.
std::vector<uint8_t> RowTiledSky(const TiledKind& k)
{
    const std::string path = TestTempPath(std::string("row-tiled-") + k.name + ".fits");
    const bool integral = k.imageType != FLOAT_IMG;
    EXPECT_TRUE(WriteTiledImage(path, k.imageType, kW, kH, SkyImage(kW, kH, 29, integral ? 3000.0 : 5000.0, integral),
                                k.compression, kW, 16));
    return ReadBytes(path);
}

class FitsMissingTileWidth : public ::testing::TestWithParam<TiledKind> {};

// Without ZTILE1 CFITSIO takes the image's width as the tile's: a file of
// whole-row tiles reads as it does with the card, and a width of zero in
// any spelling CFITSIO reads as zero is refused.
TEST_P(FitsMissingTileWidth, TakesTheWidthAndRefusesAZeroOne)
{
    const TiledKind& k = GetParam();
    const std::vector<uint8_t> written = RowTiledSky(k);
    const std::string withCard = TestTempPath(std::string("row-tiled-with-card-") + k.name + ".fits");
    WriteBytes(withCard, written);
    const std::string good = OpenHere(withCard);
    ASSERT_EQ(good.compare(0, kRead.size(), kRead), 0) << good;
    std::vector<uint8_t> without = written;
    ASSERT_TRUE(ReplaceCard(without, kSecondHeader, "ZTILE1", Raw("COMMENT tile width as the image's")));
    EXPECT_EQ(OpenBytesInChild("without-ztile1", without), good);
    for (const char* zero : {"ZNAXIS1 =                    0", "ZNAXIS1 =                  0.9",
                             "ZNAXIS1 =                 0.D0", "ZNAXIS1 =                   -0",
                             "ZNAXIS1 = '0'", "HIERARCH ZNAXIS1 = 0"}) {
        SCOPED_TRACE(zero);
        std::vector<uint8_t> bytes = without;
        ASSERT_TRUE(ReplaceCard(bytes, kSecondHeader, "ZNAXIS1", Raw(zero)));
        EXPECT_EQ(OpenBytesInChild("without-ztile1-zero-width", bytes), kFitsReadErrorText);
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, FitsMissingTileWidth, ::testing::ValuesIn(kTiledKinds), NamedCaseName());

// ---------------------------------------------------------------------------
// ZBITPIX against the words of the heap.

class FitsZbitpixAgainstHeap : public ::testing::TestWithParam<TiledKind> {};

// Integer tiles (without ZSCALE and ZZERO) whose ZBITPIX is made a float
// type are refused: CFITSIO would take the decoded integers for floats of
// ZBITPIX's size. The same file with its own ZBITPIX reads.
TEST_P(FitsZbitpixAgainstHeap, IntegerTilesCalledFloatAreRefused)
{
    const TiledKind& k = GetParam();
    for (int imageType : {SHORT_IMG, LONG_IMG}) {
        SCOPED_TRACE(imageType);
        const std::string path = TestTempPath(std::string("heap-words-") + k.name + ".fits");
        ASSERT_TRUE(WriteTiledImage(path, imageType, kW, kH, SkyImage(kW, kH, 31, 3000.0, true), k.compression, 32,
                                    16));
        const std::vector<uint8_t> written = ReadBytes(path);
        const std::string good = OpenHere(path);
        ASSERT_EQ(good.compare(0, kRead.size(), kRead), 0) << good;
        EXPECT_EQ(OpenBytesInChild("heap-words-own", written), good);
        for (const char* zbitpix : {"-32", "-64"}) {
            SCOPED_TRACE(zbitpix);
            std::vector<uint8_t> bytes = written;
            ASSERT_TRUE(ReplaceCard(bytes, kSecondHeader, "ZBITPIX", Card("ZBITPIX", zbitpix)));
            EXPECT_EQ(OpenBytesInChild("heap-words-float", bytes), kFitsReadErrorText);
        }
    }
}

// The compressions that decode to integers (a gzip tile is bytes, which may
// be floats as well: its inflated length is held to ZBITPIX elsewhere).
const TiledKind kIntegerHeaps[] = {
    {"Rice", RICE_1, SHORT_IMG}, {"Hcompress", HCOMPRESS_1, SHORT_IMG}, {"Plio", PLIO_1, SHORT_IMG}};

INSTANTIATE_TEST_SUITE_P(Compressions, FitsZbitpixAgainstHeap, ::testing::ValuesIn(kIntegerHeaps), NamedCaseName());

// ---------------------------------------------------------------------------
// The headers of a file together.

// An empty image extension whose header takes blocks blocks (blank cards
// before its END).
std::vector<uint8_t> EmptyExtension(size_t blocks)
{
    std::string text;
    for (const std::string& c : {Card("XTENSION", "'IMAGE   '"), Card("BITPIX", "8"), Card("NAXIS", "0"),
                                 Card("PCOUNT", "0"), Card("GCOUNT", "1")})
        text += c;
    text.resize(kBlock * blocks - 80, ' ');
    text += Raw("END");
    return std::vector<uint8_t>(text.begin(), text.end());
}

// An empty primary HDU, count empty extensions of blocks blocks each, and
// the small image as the last extension.
std::vector<uint8_t> ManyHeaders(size_t count, size_t blocks)
{
    const size_t perUnit = std::max<size_t>(1, 64 / blocks);
    std::vector<uint8_t> unit;
    for (size_t k = 0; k < perUnit; ++k)
        Append(unit, EmptyExtension(blocks));
    std::vector<uint8_t> head = Header({Card("SIMPLE", "T"), Card("BITPIX", "8"), Card("NAXIS", "0"),
                                        Card("EXTEND", "T")});
    for (size_t k = 0; k < count % perUnit; ++k)
        Append(head, EmptyExtension(blocks));
    std::vector<uint8_t> tail = Header({Card("XTENSION", "'IMAGE   '"), Card("BITPIX", "8"), Card("NAXIS", "2"),
                                        Card("NAXIS1", "8"), Card("NAXIS2", "8"), Card("PCOUNT", "0"),
                                        Card("GCOUNT", "1")});
    Append(tail, SmallData());
    return GzipRepeated(head, unit, count / perUnit, tail);
}

// A small gzip file of many headers is refused, naming the bound, before
// it inflates to hundreds of megabytes; a file of some hundred headers
// reads its image as a file of one.
TEST(FitsHeadersTogether, ManyHeadersAreRefusedNamingTheBound)
{
    // The picture behind an empty primary HDU.
    std::vector<uint8_t> single = Header({Card("SIMPLE", "T"), Card("BITPIX", "8"), Card("NAXIS", "0"),
                                          Card("EXTEND", "T")});
    Append(single, Header({Card("XTENSION", "'IMAGE   '"), Card("BITPIX", "8"), Card("NAXIS", "2"),
                           Card("NAXIS1", "8"), Card("NAXIS2", "8"), Card("PCOUNT", "0"), Card("GCOUNT", "1")}));
    Append(single, SmallData());
    const std::string singlePath = TestTempPath("headers-single.fits");
    WriteBytes(singlePath, single);
    const std::string good = OpenHere(singlePath);
    ASSERT_EQ(good.compare(0, kRead.size(), kRead), 0) << good;
    const std::string tooMany = SizeText(kFitsTooManyHeaders, kFitsMostHdus);
    const std::string tooLong = SizeText(kFitsHeadersTooLong, kFitsMostHeaderBytes);
    const struct {
        const char* name;
        size_t count, blocks;
        std::string expected;
    } cases[] = {
        {"100000-empty-extensions", 100000, 1, tooMany},
        {"5000-empty-extensions", 5000, 1, tooMany},
        {"700-extensions-of-999-blocks", 700, 999, tooLong},
        {"300-empty-extensions", 300, 1, good},
        {"4-extensions-of-999-blocks", 4, 999, good},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> bytes = ManyHeaders(c.count, c.blocks);
        EXPECT_LT(bytes.size(), size_t(3) << 20);
        const std::string path = TestTempPath(std::string("headers-") + c.name + "-gz.fits");
        WriteBytes(path, bytes);
        const boundedchild::Outcome out = OpenInChild(path);
        ASSERT_TRUE(out.finished) << "the open ended the process";
        EXPECT_EQ(out.text, c.expected);
        EXPECT_LT(out.peakGrowthKb, kMemoryBoundKb);
    }
}

}  // namespace

}  // namespace ORV_UNITY_ID
