/*
 * Puts the PNG, JPEG, TIFF and FITS writers through the same tests by way of one table of
 * functions. A writer returns null on success and a text on failure. What is tested is the
 * handling of files: a success replaces the old file and keeps its mode, a failure leaves the old
 * content alone and no temporary file behind, and an unsuitable image or path creates nothing.
 */
#include "image/PngWriter.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "image/FitsWriter.h"
#include "image/ImageFileTestUtil.h"
#include "image/JpegWriter.h"
#include "image/TiffWriter.h"
#include "support/FileSizeLimit.h"

namespace ORV_UNITY_ID {

namespace {

using namespace imagetest;
using file_size_fixture::FileSizeLimit;

// The name serves as file extension, folder name and trace label, and one test picks the expected
// error text by it. The function hides the different options of the four writers behind path and
// image.
struct WriterCase {
    const char* name;
    std::function<const char*(const char*, const Arry&)> write;
};

// Built at the first call and shared by all tests. A writer added here runs through all of them,
// but needs its own branch in the choice of error texts below.
const std::vector<WriterCase>& Writers()
{
    static const std::vector<WriterCase> writers = {
        {"png", [](const char* p, const Arry& a) { return WritePngImage(p, a, true, false, false); }},
        {"jpg", [](const char* p, const Arry& a) { return WriteJpegImage(p, a, 85); }},
        {"tif", [](const char* p, const Arry& a) { return WriteTiffImage(p, a, true, false, false, nullptr); }},
        {"fits", [](const char* p, const Arry& a) { return WriteFitsImage(p, a, false, false, nullptr); }},
    };
    return writers;
}

// Each writer in a folder of its own, so leftovers are easy to see.
std::string WriterFolder(const char* name)
{
    // The result of mkdir is not looked at, so a folder that exists already is used again.
    const std::string folder = TestTempPath(std::string("writer-") + name);
    ::mkdir(folder.c_str(), 0755);
    return folder;
}

TEST(ImageWriters, ReplaceAnExistingFileAndKeepItsMode)
{
    Arry image;
    MakeNoiseImage(image, 9, 7, 1, [](int32_t, int32_t) { return dRGB16Pixel::kTag; });
    for (const WriterCase& w : Writers()) {
        SCOPED_TRACE(w.name);
        const std::string folder = WriterFolder(w.name);
        const std::string path = folder + "/image." + w.name;
        // The mode is set in a second step because the one given at creation is filtered by the
        // umask. 0604 is unusual enough that a newly created file would hardly get it by chance.
        WriteBytes(path, {'o', 'l', 'd'});
        ::chmod(path.c_str(), 0604);
        ASSERT_EQ(w.write(path.c_str(), image), nullptr);
        // The old file held 3 bytes, so more than 100 prove that it was replaced.
        EXPECT_GT(ReadBytes(path).size(), 100u);
        struct stat st;
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0604u);
        EXPECT_TRUE(FolderEntries(folder, ".").empty());
    }
}

TEST(ImageWriters, FailedReplacementLeavesTheTargetAndNoTemporaryFile)
{
    Arry image;
    MakeNoiseImage(image, 9, 7, 1, [](int32_t, int32_t) { return dRGB16Pixel::kTag; });
    for (const WriterCase& w : Writers()) {
        SCOPED_TRACE(w.name);
        const std::string folder = WriterFolder(w.name);
        // A folder in the way: the whole file is written, the rename fails.
        const std::string path = folder + "/blocked";
        ::mkdir(path.c_str(), 0755);
        // A file inside makes the folder non-empty. A rename cannot put a plain file over a
        // folder, and the byte inside shows that the folder was not cleared away either.
        WriteBytes(path + "/inside", {'x'});
        EXPECT_NE(w.write(path.c_str(), image), nullptr);
        EXPECT_EQ(ReadBytes(path + "/inside").size(), 1u);
        EXPECT_TRUE(FolderEntries(folder, ".").empty());
    }
}

TEST(ImageWriters, WriteFailureInTheMiddleKeepsTheOldFile)
{
    // Noise does not compress: every format needs far more than the limit.
    Arry image;
    // 300 * 200 gives 60000 pixels, while the limit of 16384 bytes leaves about a quarter of a
    // byte for each.
    MakeNoiseImage(image, 300, 200, 5, [](int32_t x, int32_t) { return static_cast<uint16_t>(x); });
    for (const WriterCase& w : Writers()) {
        SCOPED_TRACE(w.name);
        const std::string folder = WriterFolder((std::string("full-") + w.name).c_str());
        const std::string path = folder + "/image." + w.name;
        WriteBytes(path, {'o', 'l', 'd'});
        const char* message = nullptr;
        {
            // The limit holds for this block alone; the message is declared outside so that it can
            // be compared once the limit is gone.
            FileSizeLimit limit(16 * 1024);
            message = w.write(path.c_str(), image);
        }
        // Each writer's text for a failure while writing.
        const std::string name = w.name;
        const char* expected = name == "png"   ? kImageWriteErrorText
                               : name == "jpg" ? kJpegWriteErrorText
                               : name == "tif" ? kTiffWriteErrorText
                                               : kFitsWriteErrorText;
        ASSERT_NE(message, nullptr);
        EXPECT_STREQ(message, expected);
        // The three old bytes are still there, so the writer did not write into the target itself.
        EXPECT_EQ(ReadBytes(path), (std::vector<uint8_t>{'o', 'l', 'd'}));
        EXPECT_TRUE(FolderEntries(folder, ".").empty());
    }
}

TEST(ImageWriters, EmptyImageIsRefusedAndCreatesNothing)
{
    Arry empty;
    for (const WriterCase& w : Writers()) {
        SCOPED_TRACE(w.name);
        const std::string path = TestTempPath(std::string("empty.") + w.name);
        EXPECT_NE(w.write(path.c_str(), empty), nullptr);
        EXPECT_FALSE(Exists(path));
    }
}

TEST(ImageWriters, ArrayOfOtherElementsIsRefusedAndCreatesNothing)
{
    // Pixels are doubles of 8 bytes; narrower elements must not be read as such.
    const int32_t extents[2] = {9, 7};
    Arry bytes;
    // 9 * 7 elements of one byte are 63 bytes; read as doubles they would be 504, far past the end
    // of the array. The extents themselves are valid, so the element type is the only ground for
    // refusal.
    bytes.InitN(ArryElemType::Char, 2, extents);
    for (const WriterCase& w : Writers()) {
        SCOPED_TRACE(w.name);
        const std::string path = TestTempPath(std::string("chars.") + w.name);
        EXPECT_NE(w.write(path.c_str(), bytes), nullptr);
        EXPECT_FALSE(Exists(path));
    }
}

TEST(ImageWriters, UnwritablePathCreatesNothing)
{
    Arry image;
    MakeNoiseImage(image, 3, 3, 1, [](int32_t, int32_t) { return dRGB16Pixel::kTag; });
    for (const WriterCase& w : Writers()) {
        SCOPED_TRACE(w.name);
        // The folder "missing" is not created here, so the file cannot be opened in it.
        const std::string path = TestTempPath("missing") + "/image." + w.name;
        EXPECT_NE(w.write(path.c_str(), image), nullptr);
        EXPECT_FALSE(Exists(path));
    }
}

}  // namespace

}  // namespace ORV_UNITY_ID
