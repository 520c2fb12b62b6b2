// Damaged tile-compressed FITS files and headers CFITSIO cannot take are
// refused with the read error before CFITSIO decodes or opens them: each
// file is opened as the program opens an image, in a child process, so a
// crash inside CFITSIO fails the case instead of the test program.
#include "image/FitsRiceCheck.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "image/FitsFile.h"
#include "image/FitsHeaderScan.h"
#include "data/UnknownFile.h"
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

constexpr int kW = 64, kH = 48;
constexpr size_t kSecondHeader = 2880; // behind the empty primary HDU

// A compressed sky image of the given type in tiles of 32 x 16, written to
// path (TestTempPath names a new file each time: callers keep the name).
std::vector<uint8_t> CompressedSky(const std::string& path, int imageType, int compression)
{
    const bool integral = imageType != FLOAT_IMG;
    EXPECT_TRUE(WriteTiledImage(path, imageType, kW, kH, SkyImage(kW, kH, 5, 20000.0, integral), compression, 32,
                                16));
    return ReadBytes(path);
}

// The first tile's descriptor of the file at path rewritten by CFITSIO
// with count elements.
std::vector<uint8_t> WithFirstTileCount(const std::string& path, long count)
{
    fitsfile* f = nullptr;
    int status = 0;
    fits_open_diskfile(&f, path.c_str(), READWRITE, &status);
    fits_movabs_hdu(f, 2, nullptr, &status);
    int column = 0;
    fits_get_colnum(f, CASEINSEN, const_cast<char*>("COMPRESSED_DATA"), &column, &status);
    LONGLONG repeat = 0, offset = 0;
    fits_read_descriptll(f, column, 1, &repeat, &offset, &status);
    fits_write_descript(f, column, 1, count, offset, &status);
    fits_close_file(f, &status);
    EXPECT_EQ(status, 0);
    return ReadBytes(path);
}

struct DamageCase {
    const char* name;
    std::function<std::vector<uint8_t>()> make;
};

void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }

std::vector<uint8_t> HcompressNamingMorePixels()
{
    const std::string path = TestTempPath("hc-more.fits");
    std::vector<uint8_t> b = CompressedSky(path, SHORT_IMG, HCOMPRESS_1);
    const TileSpot spot = FirstTile(path);
    EXPECT_GT(spot.offset, 0);
    // nx and ny of the first tile's stream: 200 x 200 pixels for a tile of
    // 32 x 16 (CFITSIO fills all of them into the tile's buffer).
    const uint8_t big[8] = {0, 0, 0, 200, 0, 0, 0, 200};
    std::memcpy(&b[size_t(spot.offset) + 2], big, 8);
    return b;
}

std::vector<uint8_t> HcompressCut()
{
    const std::string path = TestTempPath("hc-cut.fits");
    CompressedSky(path, SHORT_IMG, HCOMPRESS_1);
    const TileSpot spot = FirstTile(path);
    EXPECT_GT(spot.count, 30);
    return WithFirstTileCount(path, spot.count / 3);
}

std::vector<uint8_t> HcompressPlanesGarbage()
{
    const std::string path = TestTempPath("hc-planes.fits");
    std::vector<uint8_t> b = CompressedSky(path, LONG_IMG, HCOMPRESS_1);
    const TileSpot spot = FirstTile(path);
    EXPECT_GT(spot.offset, 0);
    for (int k = 22; k < 25; ++k)
        b[size_t(spot.offset) + size_t(k)] = 0xFF;
    return b;
}

std::vector<uint8_t> PlioListLongerThanItsWords()
{
    const std::string path = TestTempPath("plio-long.fits");
    std::vector<uint8_t> b = CompressedSky(path, LONG_IMG, PLIO_1);
    const TileSpot spot = FirstTile(path);
    EXPECT_GT(spot.offset, 0);
    // Word 3 (big-endian in the file) is the list's length; zero words
    // after it move no pixel, so the decoder reads all 30000.
    const size_t at = size_t(spot.offset);
    b[at + 4] = 0x75;
    b[at + 5] = 0x30;
    for (long k = 3; k < spot.count; ++k)
        b[at + 2 * size_t(k)] = b[at + 2 * size_t(k) + 1] = 0;
    return b;
}

std::vector<uint8_t> PlioCut()
{
    const std::string path = TestTempPath("plio-cut.fits");
    CompressedSky(path, LONG_IMG, PLIO_1);
    const TileSpot spot = FirstTile(path);
    EXPECT_GT(spot.count, 8);
    return WithFirstTileCount(path, spot.count / 4);
}

std::vector<uint8_t> WithCard(const char* file, int imageType, int compression, const char* key, std::string card)
{
    std::vector<uint8_t> b = CompressedSky(TestTempPath(file), imageType, compression);
    EXPECT_TRUE(ReplaceCard(b, kSecondHeader, key, card)) << key;
    return b;
}

const DamageCase kDamages[] = {
    {"HcompressStreamNamingMorePixels", HcompressNamingMorePixels},
    {"HcompressStreamCut", HcompressCut},
    {"HcompressBitPlaneCountsGarbage", HcompressPlanesGarbage},
    {"PlioListLongerThanItsWords", PlioListLongerThanItsWords},
    {"PlioListCut", PlioCut},
    {"ZTile2Zero",
     [] { return WithCard("ztile0.fits", SHORT_IMG, RICE_1, "ZTILE2", "ZTILE2  =                    0"); }},
    {"ZTile1Negative",
     [] { return WithCard("ztile-neg.fits", SHORT_IMG, GZIP_1, "ZTILE1", "ZTILE1  =                  -32"); }},
    {"ZBitpixNoSampleType",
     [] { return WithCard("zbitpix.fits", SHORT_IMG, RICE_1, "ZBITPIX", "ZBITPIX =                   -1"); }},
    {"LosslessFloatTilesReadAsDoubles",
     [] {
         // Found by fuzzing: a float HCOMPRESS image whose ZBITPIX says
         // 64-bit while its lossless tiles hold 32-bit floats.
         return ReadBytes(TestSourcePath(__FILE__, "fuzz/corpus/fits/found-float-tiles-read-as-double.fits"));
     }},
    {"PrimaryWithoutNaxisBeforeALongColumnName",
     [] {
         // Found by fuzzing: CFITSIO moves on past a primary header whose
         // NAXIS card lost its value, to a 71-byte unquoted TTYPE1.
         return ReadBytes(TestSourcePath(__FILE__, "fuzz/corpus/fits/found-primary-without-naxis.fits"));
     }},
    {"TwoBillionColumns",
     [] { return WithCard("tfields.fits", SHORT_IMG, RICE_1, "TFIELDS", "TFIELDS =           2147483648"); }},
    {"GzipShortTilesReadAsFloats",
     [] { return WithCard("gzip-zbitpix.fits", SHORT_IMG, GZIP_2, "ZBITPIX", "ZBITPIX =                  -32"); }},
    {"RiceBlockSizeZero",
     [] { return WithCard("rice-block0.fits", SHORT_IMG, RICE_1, "ZVAL1", "ZVAL1   =                    0"); }},
    {"CardOfFFBytes",
     [] { return WithCard("card-ff.fits", SHORT_IMG, RICE_1, "ZNAME2", std::string(80, '\xFF')); }},
    {"UnquotedColumnNameOf71Bytes",
     [] { return WithCard("ttype71.fits", SHORT_IMG, RICE_1, "TTYPE1", "TTYPE1  =" + std::string(71, 'A')); }},
    {"ColumnNameWithoutClosingQuote",
     [] {
         return WithCard("ttype-quote.fits", SHORT_IMG, RICE_1, "TTYPE1", "TTYPE1  = 'COMPRESSED_DATA" +
                                                                               std::string(54, ' '));
     }},
};

class FitsDamaged : public ::testing::TestWithParam<DamageCase> {};

TEST_P(FitsDamaged, IsRefusedWithTheReadErrorWithoutACrash)
{
    const std::vector<uint8_t> bytes = GetParam().make();
    ASSERT_GT(bytes.size(), 2880u);
    const std::string path = TestTempPath(std::string("damaged-") + GetParam().name + ".fits");
    WriteBytes(path, bytes);
    const boundedchild::Outcome out = boundedchild::Run([&] {
        ImageFileIter it;
        const bool opened = it.Open(path.c_str(), 0, true, FileKindUnknown);
        return opened ? std::string("gelesen") : std::string(it.ErrorText());
    });
    ASSERT_TRUE(out.finished) << "the read ended the process";
    EXPECT_EQ(out.text, kFitsReadErrorText);
    EXPECT_LT(out.peakGrowthKb, 64 * 1024);
}

INSTANTIATE_TEST_SUITE_P(Reproducers, FitsDamaged, ::testing::ValuesIn(kDamages), NamedCaseName());

// The same files undamaged read: the checks refuse the damage, not the
// compression.
TEST(FitsDamaged, UndamagedFilesOfEveryCompressionRead)
{
    const struct {
        const char* name;
        int imageType;
        int compression;
    } files[] = {{"rice16", SHORT_IMG, RICE_1},     {"rice32", LONG_IMG, RICE_1},   {"gzip1", LONG_IMG, GZIP_1},
                 {"gzip2", SHORT_IMG, GZIP_2},      {"hc16", SHORT_IMG, HCOMPRESS_1}, {"hc32", LONG_IMG, HCOMPRESS_1},
                 {"plio", LONG_IMG, PLIO_1},        {"hcfloat", FLOAT_IMG, HCOMPRESS_1},
                 {"ricefloat", FLOAT_IMG, RICE_1}};
    for (const auto& f : files) {
        SCOPED_TRACE(f.name);
        const std::string path = TestTempPath(std::string("whole-") + f.name + ".fits");
        CompressedSky(path, f.imageType, f.compression);
        EXPECT_EQ(ScanFitsHeaders(path.c_str()), FitsHeaderVerdict::kSafe);
        fitsfile* fptr = nullptr;
        int status = 0;
        ASSERT_EQ(fits_open_diskfile(&fptr, path.c_str(), READONLY, &status), 0);
        fits_movabs_hdu(fptr, 2, nullptr, &status);
        EXPECT_TRUE(CompressedTilesAreSafe(fptr));
        fits_close_file(fptr, &status);
        ImageFileIter it;
        EXPECT_TRUE(it.Open(path.c_str(), 0, true, FileKindUnknown)) << it.ErrorText();
    }
}

// A 16-bit Rice image whose header lost ZNAME2/ZVAL2: CFITSIO decodes its
// tiles as 4-byte samples, and the check walks them as such (before, it
// walked 2-byte samples and CFITSIO read past the tiles). A 32-bit image
// without them reads as with them, since 4 bytes is what it holds.
TEST(FitsDamaged, RiceWithoutBytePixIsWalkedWithCfitsiosSampleSize)
{
    for (int imageType : {SHORT_IMG, LONG_IMG}) {
        SCOPED_TRACE(imageType);
        const std::string name = "rice-nobytepix-" + std::to_string(imageType) + ".fits";
        std::vector<uint8_t> b = CompressedSky(TestTempPath(name), imageType, RICE_1);
        const std::vector<uint8_t> whole = b;
        ASSERT_TRUE(ReplaceCard(b, kSecondHeader, "ZNAME2", "COMMENT"));
        ASSERT_TRUE(ReplaceCard(b, kSecondHeader, "ZVAL2", "COMMENT"));
        const std::string path = TestTempPath(name);
        WriteBytes(path, b);
        const boundedchild::Outcome out = boundedchild::Run([&] {
            ImageFileIter it;
            return it.Open(path.c_str(), 0, true, FileKindUnknown) ? std::string("gelesen")
                                                                    : std::string(it.ErrorText());
        });
        ASSERT_TRUE(out.finished) << "the read ended the process";
        if (imageType == LONG_IMG) {
            EXPECT_EQ(out.text, "gelesen");
            const std::string wholePath = TestTempPath("whole-" + name);
            WriteBytes(wholePath, whole);
            ImageFileIter a, c;
            ASSERT_TRUE(a.Open(path.c_str(), 0, true, FileKindUnknown));
            ASSERT_TRUE(c.Open(wholePath.c_str(), 0, true, FileKindUnknown));
            int differ = 0;
            for (int y = 0; y < kH; ++y)
                for (int x = 0; x < kW; ++x)
                    differ += PixelBits(*a.GetArray(), x, y) != PixelBits(*c.GetArray(), x, y);
            EXPECT_EQ(differ, 0);
        } else {
            EXPECT_EQ(out.text, kFitsReadErrorText);
        }
    }
}

// Cards one at a time: what CFITSIO takes passes, what ends it does not.
TEST(FitsHeaderScan, CardsCfitsioCannotTakeAreRefused)
{
    const auto card = [](std::string text) {
        text.resize(80, ' ');
        return text;
    };
    const struct {
        std::string text;
        bool safe;
    } cards[] = {
        {card("SIMPLE  =                    T / conforms"), true},
        {card("OBJECT  = 'M 31 ''Andromeda'''           / name"), true},
        {card("COMMENT temperature 20\xC2\xB0" "C, written by a capture program"), true},
        {card("DATE-OBS= 2024-01-01T22:00:00 / unquoted, as some write it"), true},
        {card("TTYPE1  = " + std::string(68, 'A')), true},
        {card("TTYPE1  = " + std::string(69, 'A')), false},
        {card("TTYPE1  =" + std::string(71, 'A')), false},
        {card("TTYPE1  = 'COMPRESSED_DATA"), false},
        {std::string(80, '\xFF'), false},
        {card("BAYER\xFF" "AT= 'RGGB'"), false},
        {card("COMMENT a\x01" "b"), false},
    };
    for (const auto& c : cards) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FitsCardIsSafe(reinterpret_cast<const uint8_t*>(c.text.data())), c.safe);
    }
}

}  // namespace

}  // namespace ORV_UNITY_ID
