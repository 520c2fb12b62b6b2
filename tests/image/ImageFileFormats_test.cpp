/*
 * Writes small image files, reads them back through ImageFileIter and compares sizes, format
 * codes, pixels and error texts. The parameterised test takes one picture through PNG, JPEG, TIFF
 * and FITS, first for its information alone, then as an array and as a bitmap. The other tests
 * cover a FITS cube with several frames, cropping by a bad-pixel map, and damaged files. Error
 * texts are compared word for word in German, so rewording a message breaks these tests.
 */
#include "image/ImageFileIter.h"

#include <gtest/gtest.h>

#include <string>

#include "base/NewStr.h"
#include "data/UnknownFile.h"
#include "image/BadPixelMap.h"
#include "image/FitsWriter.h"
#include "image/ImageFileTestUtil.h"
#include "image/JpegWriter.h"
#include "image/PngWriter.h"
#include "image/TiffWriter.h"

namespace ORV_UNITY_ID {

namespace {

using namespace imagetest;

struct FormatCase {
    // Selects the writer in WriteAs, ends the file name and names the test case, so it must be
    // unique and valid in a test name.
    const char* extension;
    uint32_t formatCode;
    // True when the pixels must come back bit for bit; JPEG is lossy and gets a tolerance instead.
    bool exact;
};

void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.extension; }

class IterFileFormats : public ::testing::TestWithParam<FormatCase> {};

// Returns the writer's result, where null means success. An extension other than png, jpg or tif
// is written as FITS.
const char* WriteAs(const std::string& path, const char* extension, const Arry& image)
{
    const std::string e = extension;
    if (e == "png")
        return WritePngImage(path.c_str(), image, true, false, false);
    if (e == "jpg")
        return WriteJpegImage(path.c_str(), image, 100);
    if (e == "tif")
        return WriteTiffImage(path.c_str(), image, true, false, false, nullptr);
    return WriteFitsImage(path.c_str(), image, false, false, nullptr);
}

TEST_P(IterFileFormats, OpensTheFrameAsArrayAndBitmapAndReadsItsInfo)
{
    const FormatCase& c = GetParam();
    Arry image;
    // Flat patches so JPEG keeps the colours within a level or two.
    MakeImage(image, 24, 16, [](int32_t x, int32_t y) {
        return dRGB16Pixel(static_cast<uint16_t>(x < 12 ? 0x2000 : 0xC000), static_cast<uint16_t>(y < 8 ? 0x4000 : 0x9000),
                           0x6000);
    });
    const std::string path = TestTempPath(std::string("iter.") + c.extension);
    ASSERT_EQ(WriteAs(path, c.extension, image), nullptr);

    // A separate iterator, so the size and format found here cannot be left over from an Open.
    ImageFileIter info;
    ASSERT_TRUE(info.ReadInfo(path.c_str(), 0, FileKindUnknown)) << info.ErrorText();
    EXPECT_EQ(info.formatCode, c.formatCode);
    EXPECT_EQ(info.width, 24);
    EXPECT_EQ(info.height, 16);

    ImageFileIter it;
    // The third argument asks for an array when true and for a bitmap when false.
    ASSERT_TRUE(it.Open(path.c_str(), 0, true, FileKindUnknown)) << it.ErrorText();
    EXPECT_EQ(it.formatCode, c.formatCode);
    EXPECT_EQ(it.Columns(), 24u);
    EXPECT_EQ(it.Rows(), 16u);
    const Arry* frame = it.GetArray();
    ASSERT_NE(frame, nullptr);
    // Inside the patches, away from the edges JPEG blurs.
    for (int32_t x : {1, 4, 20})
        for (int32_t y : {1, 3, 13}) {
            const dRGB16Pixel in = PixelAt(image, x, y), out = PixelAt(*frame, x, y);
            if (c.exact) {
                EXPECT_EQ(out.Bits(), in.Bits()) << x << "," << y;
            } else {
                // The shift reduces 16-bit channels to 8-bit levels, so 0x2000 is compared as 0x20
                // and may be off by 2.
                EXPECT_NEAR(out.Red() >> 8, in.Red() >> 8, 2);
                EXPECT_NEAR(out.Green() >> 8, in.Green() >> 8, 2);
            }
        }

    ImageFileIter bitmap;
    ASSERT_TRUE(bitmap.Open(path.c_str(), 0, false, FileKindUnknown)) << bitmap.ErrorText();
    // 16-bit FITS and TIFF data stay 16-bit whatever the caller asks.
    const bool sixteen = c.formatCode == kFormatFits || c.formatCode == kFormatTiff;
    EXPECT_EQ(bitmap.SourceKind(), sixteen ? kSourceOwnedArray : kSourceBitmap);
    dRGB16Pixel p;
    // Red depends on the column alone, so the first pixel has 0x20 whichever row the cursor starts
    // in.
    bitmap.ResetCursor();
    bitmap.GetPixel(p);
    EXPECT_NEAR(p.Red() >> 8, 0x20, 2);
}

INSTANTIATE_TEST_SUITE_P(Formats, IterFileFormats,
                         ::testing::Values(FormatCase{"png", kFormatPng, true}, FormatCase{"jpg", kFormatJpeg, false},
                                           FormatCase{"tif", kFormatTiff, true}, FormatCase{"fits", kFormatFits, true}),
                         [](const auto& info) { return std::string(info.param.extension); });

TEST(IterFileFormats, FitsFramesAreCountedAndTheFileStaysOpen)
{
    std::vector<int16_t> data(3 * 2 * 6);
    // Each plane of 3 x 2 values holds ten times its number: plane 0 is all 0 and plane 5 all 50.
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<int16_t>(10 * (i / 6));
    const std::string path = TestTempPath("cube.fits");
    fitsfile* f = nullptr;
    // CFITSIO calls do nothing once status holds an error, so the one check after closing covers
    // them all.
    int status = 0;
    long axes[3] = {3, 2, 6};
    fits_create_diskfile(&f, path.c_str(), &status);
    fits_create_img(f, SHORT_IMG, 3, axes, &status);
    fits_write_img(f, TSHORT, 1, static_cast<LONGLONG>(data.size()), data.data(), &status);
    fits_close_file(f, &status);
    ASSERT_EQ(status, 0);

    // Six planes make two colour frames of three planes each, and the count comes back negative.
    EXPECT_EQ(GetImageFileFrameCount(path.c_str(), FileKindUnknown, nullptr), -2);
    ImageFileIter it;
    ASSERT_TRUE(it.Open(path.c_str(), 1, true, FileKindUnknown)) << it.ErrorText();
    // Frame 1 takes planes 3, 4 and 5, so its red is 30; frame 0 takes planes 0 to 2, so its blue
    // below is 20.
    EXPECT_EQ(PixelAt(*it.GetArray(), 0, 0).Red(), 30);
    EXPECT_STREQ(it.openFileName.Text(), path.c_str());
    ASSERT_TRUE(it.Open(path.c_str(), 0, true, FileKindUnknown));
    EXPECT_EQ(PixelAt(*it.GetArray(), 0, 0).Blue(), 20);
    // Frames count from 0, so 2 is one past the last.
    EXPECT_FALSE(it.Open(path.c_str(), 2, true, FileKindUnknown));
    EXPECT_STREQ(it.ErrorText(), "Die FITS-Datei enthält kein geeignetes Bild!");
}

TEST(IterFileFormats, PngRowsAreCroppedByTheMapWithTheSizeText)
{
    Arry image;
    MakeNoiseImage(image, 100, 80, 3, [](int32_t, int32_t) { return dRGB16Pixel::kTag; });
    const std::string path = TestTempPath("crop.png");
    ASSERT_EQ(WritePngImage(path.c_str(), image, true, false, false), nullptr);
    Arry map;
    // Left and right take 2 + 3 of 100 columns, leaving 95; the other two take 4 + 5 of 80 rows,
    // leaving 71.
    const CropMargins margins{2, 3, 4, 5};
    ASSERT_TRUE(SetBadPixelCrop(&margins, map));
    ImageFileIter it;
    NewStr info;
    // The text target and the map are set before Open because the crop and its text are expected
    // as soon as Open returns.
    it.infoText = &info;
    it.SetBadPixelMap(&map);
    ASSERT_TRUE(it.Open(path.c_str(), 0, true, FileKindUnknown)) << it.ErrorText();
    EXPECT_EQ(it.Columns(), 95u);
    EXPECT_EQ(it.Rows(), 71u);
    EXPECT_STREQ(info.Text(), "[95 x 71], Crop(2, 3, 4, 5) aus [100 x 80]");
    // The fourth margin lies on the side of array row 0, so the first pixel kept comes from column
    // 2, row 5.
    EXPECT_EQ(PixelBits(*it.GetArray(), 0, 0), PixelBits(image, 2, 5));
}

TEST(IterFileFormats, DamagedFilesGiveTheReadersTexts)
{
    const std::string tif = TestTempPath("bad.tif");
    // A bare little-endian TIFF header whose directory offset, 8, points just past the end of the
    // file.
    WriteBytes(tif, {'I', 'I', 42, 0, 8, 0, 0, 0});
    ImageFileIter it;
    EXPECT_FALSE(it.Open(tif.c_str(), 0, true, FileKindTiff));
    // Not a TIFF for libtiff: left to the camera RAW decoder, which cannot
    // read it either: no image file the program knows.
    EXPECT_STREQ(it.ErrorText(), "Die Bilddatei konnte nicht geöffnet werden!");
    const std::string fits = TestTempPath("bad.fits");
    // Starts like a FITS header but ends long before the first 80-byte card is complete.
    WriteBytes(fits, {'S', 'I', 'M', 'P', 'L', 'E', ' ', ' ', '='});
    EXPECT_FALSE(it.Open(fits.c_str(), 0, true, FileKindFits));
    EXPECT_STREQ(it.ErrorText(), "Die FITS-Datei konnte nicht geöffnet werden!");
}


// A file whose signature is destroyed keeps the dispatch: what the content
// and the name no longer tell goes to the camera-RAW step, whose text is
// passed through; nothing crashes and every failure has its text.
TEST(IterFileFormats, DestroyedSignatureKeepsTheDispatch)
{
    Arry image;
    MakeNoiseImage(image, 12, 9, 21, [](int32_t, int32_t) { return uint16_t(0xBF8D); });
    for (const char* extension : {"png", "jpg", "tif", "fits"}) {
        SCOPED_TRACE(extension);
        const std::string path = TestTempPath(std::string("nosig.") + extension);
        ASSERT_EQ(WriteAs(path, extension, image), nullptr);
        std::vector<uint8_t> bytes = ReadBytes(path);
        // Eight bytes cover the whole PNG signature and the opening marks of the other formats.
        // The new values 0x20 to 0x27 match none of them.
        for (size_t i = 0; i < 8; ++i)
            bytes[i] = static_cast<uint8_t>(0x20 + i);
        WriteBytes(path, bytes);
        // Taken from the damaged file, since the kind decides below how strictly the texts are
        // compared.
        const uint16_t kind = GetFileKind(path.c_str(), nullptr);
        ImageFileIter it;
        EXPECT_FALSE(it.Open(path.c_str(), 0, true, FileKindUnknown));
        EXPECT_STRNE(it.ErrorText(), "");
        EXPECT_EQ(it.errorCode, -1);
        EXPECT_FALSE(it.HasSource());
        // Copied because ReadInfo runs on the same iterator and may replace its text.
        const std::string openText = it.ErrorText();
        EXPECT_FALSE(it.ReadInfo(path.c_str(), 0, FileKindUnknown));
        EXPECT_STRNE(it.ErrorText(), "");
        // When a kind is still recognised, that format's reader may word the failure itself, so
        // only a non-empty text is required.
        if (kind == FileKindUnknown) {
            EXPECT_EQ(openText, "Die Bilddatei konnte nicht geöffnet werden!");
            EXPECT_STREQ(it.ErrorText(), openText.c_str());
        }
        // Zero and negative results both pass; only a positive count fails.
        EXPECT_LE(GetImageFileFrameCount(path.c_str(), FileKindUnknown, nullptr), 0);
    }
}
}  // namespace

}  // namespace ORV_UNITY_ID
