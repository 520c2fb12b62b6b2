// The image-save list: the type chosen from a name and the dialog's filter,
// the 8-bit twins, the depth result, and every code written through the
// dispatch and read back through the image iterator (bit-exact where the
// format keeps 16 bits), with a failed write keeping the old file.
#include "image/ImageFileType.h"

#include "base/Arr2DIter.h"
#include "base/Arry.h"
#include "data/UnknownFile.h"
#include "image/ImageFileIter.h"
#include "image/dRGB16Pixel.h"
#include "ImageFileTestUtil.h"
#include "ImageFixtures.h"
#include "support/CaseNames.h"
#include "support/WriteFault.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

namespace ORV_UNITY_ID {

namespace {

struct NameCase {
    const char* label;
    const char* name;
    int filterIndex;
    // Goes to EightBitCorrection, not to the choice by name. The rows with 1 and 9 end at an 8-bit
    // code although their filter is 1.
    int depth;
    int code;            // 0: a message
    const char* message;
    const char* finalName;
};

// GoogleTest finds this overload through the argument's namespace and prints the label for a
// failed row instead of the struct's raw bytes.
void PrintTo(const NameCase& c, std::ostream* os) { *os << c.label; }

class FileTypeByName : public ::testing::TestWithParam<NameCase> {};

TEST_P(FileTypeByName, GivesCodeNameOrMessage)
{
    const NameCase& c = GetParam();
    const FileTypeChoice choice = ChooseFileTypeByName(c.name, c.filterIndex, kImageSaveExtensions, 8);
    if (c.code == 0) {
        EXPECT_EQ(choice.code, 0);
        EXPECT_STREQ(choice.message, c.message);
        return;
    }
    EXPECT_EQ(choice.message, nullptr);
    // The final code takes two steps: name and filter choose a format, then the filter or the
    // depth can move PNG and TIFF to their 8-bit codes. So m31.png ends at 2 with filter 2 but at
    // 1 with filter 4.
    EXPECT_EQ(EightBitCorrection(choice, c.filterIndex, c.depth), c.code);
    EXPECT_EQ(choice.name, c.finalName);
}

// An extension in the name beats the filter: m31.fit with filter 1 gives 6. Without one, the
// filter supplies code and extension, so m31 with filter 8 gives 8 and m31.xdf. Filters 0 and 9
// supply neither, and .jpeg is refused even with filter 3.
INSTANTIATE_TEST_SUITE_P(
    SaveList, FileTypeByName,
    ::testing::Values(NameCase{"FitWithAnyFilter", "/b/m31.fit", 1, 0, 6, nullptr, "/b/m31.fit"},
                      NameCase{"FtsUpperCase", "/b/m31.FTS", 3, 0, 6, nullptr, "/b/m31.FTS"},
                      NameCase{"NoExtensionTiff8Filter", "/b/m31", 5, 0, 5, nullptr, "/b/m31.tif"},
                      NameCase{"NoExtensionXdfFilter", "/b/m31", 8, 0, 8, nullptr, "/b/m31.xdf"},
                      NameCase{"PngWithPng8Filter", "/b/m31.png", 2, 0, 2, nullptr, "/b/m31.png"},
                      NameCase{"PngWithOtherFilter", "/b/m31.png", 4, 0, 1, nullptr, "/b/m31.png"},
                      NameCase{"TifWithTiff8Filter", "/b/m31.tif", 5, 0, 5, nullptr, "/b/m31.tif"},
                      NameCase{"TifDepthHint", "/b/m31.tif", 1, 1, 5, nullptr, "/b/m31.tif"},
                      NameCase{"Png16FilterDepthHint", "/b/m31", 1, 9, 2, nullptr, "/b/m31.png"},
                      NameCase{"JpegIsNotInTheList", "/b/m31.jpeg", 3, 0, 0, kUnknownFileTypeText, ""},
                      NameCase{"NoExtensionImageFilter", "/b/m31", 9, 0, 0, kNoFileTypeText, ""},
                      NameCase{"NoExtensionNoFilter", "/b/m31", 0, 0, 0, kNoFileTypeText, ""}),
    NamedCaseName());

TEST(FileTypeResult, OnlyEightBitFormatsGiveOne)
{
    // FITS keeps 16 bits: saving a master as FITS must not warn of 8 bits.
    const int expected[9] = {0, 2, 1, 1, 2, 1, 2, 1, 2};
    // Entry 0 only pads the table, since the codes start at 1. Codes 2, 3, 5 and 7 expect 1; codes
    // 1, 4, 6 and 8 expect 2.
    for (int code = 1; code <= 8; ++code)
        EXPECT_EQ(SavedDepthResult(code), expected[code]) << code;
}

// Each 8-byte element holds the packed bits of one pixel rather than a number, hence the cast for
// StoreTo. Equal seeds give equal images within a build.
Arry Fixture(int w, int h, uint32_t seed)
{
    Arry a;
    const int32_t ext[2] = {w, h};
    a.InitN(ArryElemType::Double, 2, ext);
    Arr2DIter it;
    it.Init(&a);
    std::mt19937 rng(seed);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            dRGB16Pixel(static_cast<uint16_t>(rng()), static_cast<uint16_t>(rng()), static_cast<uint16_t>(rng()))
                .StoreTo(reinterpret_cast<double*>(it.SetPos(x, y)));
    return a;
}

// Builds a fresh iterator per call, so two images can be read at the same x and y without sharing
// a position.
dRGB16Pixel At(const Arry& a, int x, int y)
{
    Arr2DIter it;
    it.Init(&a);
    return dRGB16Pixel::FromElement(reinterpret_cast<const double*>(it.SetPos(x, y)));
}

struct WriteCase {
    const char* label;
    int code;
    const char* ext;
    int keptBits;   // 16 bit-exact, 8 the high bytes, 0 only the size (JPEG)
};

void PrintTo(const WriteCase& c, std::ostream* os) { *os << c.label; }

class DispatchWrite : public ::testing::TestWithParam<WriteCase> {};

TEST_P(DispatchWrite, ReadsBackThroughTheIterator)
{
    const WriteCase& c = GetParam();
    const Arry image = Fixture(13, 6, 7);
    const std::string path = TestTempPath(std::string("dispatch.") + c.ext);
    ASSERT_EQ(WriteImageFile(c.code, path.c_str(), image, false, 95, false, "Test"), nullptr);
    ImageFileIter it;
    ASSERT_TRUE(it.Open(path.c_str(), 0, true, FileKindUnknown)) << it.ErrorText();
    const Arry* back = it.GetArray();
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->GetDimSize(0), 13u);
    ASSERT_EQ(back->GetDimSize(1), 6u);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 13; ++x) {
            const dRGB16Pixel a = At(image, x, y), b = At(*back, x, y);
            // The two 8-bit rules differ. For a red of 0x12FF, 8 demands the high byte 0x12, while
            // 7 starts from the rounded level (4863 + 128) / 257 = 19, or 0x13, and accepts 18 to
            // 20. With 0 no branch applies and the size checks above are the whole test.
            if (c.keptBits == 16) {
                ASSERT_EQ(b.Red(), a.Red()) << x << "," << y;
                ASSERT_EQ(b.Green(), a.Green());
                ASSERT_EQ(b.Blue(), a.Blue());
            } else if (c.keptBits == 7) {
                // Bitmaps round to the nearest 8-bit level.
                ASSERT_LE(std::abs((b.Red() >> 8) - (a.Red() + 128) / 257), 1) << x << "," << y;
            } else if (c.keptBits == 8) {
                ASSERT_EQ(b.Red() >> 8, a.Red() >> 8) << x << "," << y;
                ASSERT_EQ(b.Blue() >> 8, a.Blue() >> 8);
            }
        }
}

TEST_P(DispatchWrite, PassesTheFormatChecker)
{
    const WriteCase& c = GetParam();
    const std::string ext = c.ext;
    const char* tool = ext == "fits" ? "fitsverify" : ext == "png" ? "pngcheck" : ext == "tif" ? "tiffinfo" : nullptr;
    if (!tool)
        return; // no checker for this format
    const std::string path = TestTempPath("checked." + ext);
    // The literal is split because a hex escape takes every hex digit after it: unsplit, the f
    // would be read as part of the escape.
    ASSERT_EQ(WriteImageFile(c.code, path.c_str(), Fixture(17, 9, 3), true, 90, false, "Pr\xc3\xbc" "fung"), nullptr);
    const imagetest::ToolRun run =
        imagetest::RunTool(tool, (ext == "fits" ? "-e " : "") + imagetest::Quoted(path));
    // Without the tool the test passes here, having checked only that the write succeeds.
    if (!run.present)
        return;
    EXPECT_EQ(run.exitCode, 0) << run.output;
    // The words before the number matter: a bare "0 error(s)" would also match "10 error(s)".
    if (ext == "fits") {
        EXPECT_NE(run.output.find(" and 0 error(s)"), std::string::npos) << run.output;
    }
}

// Every writer: those whose bytes pass the program's own file layer fail at
// the write, those a library writes by name at the replacement's commit.
class DispatchFault : public ::testing::TestWithParam<WriteCase> {};

TEST_P(DispatchFault, FailedWriteKeepsTheOldFile)
{
    const WriteCase& c = GetParam();
    const std::string path = TestTempPath(std::string("kept.") + c.ext);
    const std::vector<uint8_t> old = {'a', 'l', 't', '\n'};
    WriteFileBytes(path, old);
    const Arry image = Fixture(300, 200, 9);
    // WithWriteFault hands back the lambda's result, so a non-null text shows that the failed
    // write was reported and not swallowed.
    const char* error =
        WithWriteFault(1, [&] { return WriteImageFile(c.code, path.c_str(), image, false, 90, false, "Test"); });
    EXPECT_NE(error, nullptr);
    EXPECT_EQ(FileBytesOf(path), old);
    // The same call without the fault must succeed, which ties the earlier failure to the fault
    // and shows that it leaves nothing behind that blocks a later save.
    ASSERT_EQ(WriteImageFile(c.code, path.c_str(), image, false, 90, false, "Test"), nullptr);
    EXPECT_NE(FileBytesOf(path), old);
}

// One code per file extension; the 8-bit codes 2 and 5 run only in DispatchWrite. The last field
// is not read by this test.
INSTANTIATE_TEST_SUITE_P(OwnFileLayer, DispatchFault,
                         ::testing::Values(WriteCase{"Bmp", 7, "bmp", 7}, WriteCase{"Xdf", 8, "xdf", 16},
                                           WriteCase{"Png", 1, "png", 16}, WriteCase{"Tiff", 4, "tif", 16},
                                           WriteCase{"Fits", 6, "fits", 16}, WriteCase{"Jpeg", 3, "jpg", 0}),
                         NamedCaseName());

INSTANTIATE_TEST_SUITE_P(
    EveryCode, DispatchWrite,
    ::testing::Values(WriteCase{"Png16", 1, "png", 16}, WriteCase{"Png8", 2, "png", 8},
                      WriteCase{"Jpeg", 3, "jpg", 0}, WriteCase{"Tiff16", 4, "tif", 16},
                      WriteCase{"Tiff8", 5, "tif", 8}, WriteCase{"Fits", 6, "fits", 16},
                      WriteCase{"Bmp", 7, "bmp", 7}, WriteCase{"Xdf", 8, "xdf", 16}),
    NamedCaseName());

} // namespace

}  // namespace ORV_UNITY_ID
