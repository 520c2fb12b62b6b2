/*
 * Checks how UnknownFile decides a file's kind from its first bytes, its length and its name. One
 * table of small fixtures feeds two tests: the first hands the bytes straight to ClassifyBytes,
 * the second writes them to a temporary file and calls DetectKind on an open handle, so both ways
 * must give the same kind. A further test looks at what DetectKind leaves behind in the object and
 * in the handle. The last one covers the helpers that judge a name by its extension alone.
 */
#include "data/UnknownFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <unistd.h>

#include "base/LeBytes.h"
#include "data/FileIo.h"
#include "support/TestEnv.h"
#include "XdfTestUtil.h"

namespace ORV_UNITY_ID {

namespace {

// Pads with spaces and never shortens, so the default size of 0 returns the text as it is. Spaces
// let a padded head still count as text, which the filler of Binary would prevent.
std::vector<uint8_t> Bytes(const std::string& text, size_t size = 0)
{
    std::vector<uint8_t> b(text.begin(), text.end());
    if (b.size() < size)
        b.resize(size, ' ');
    return b;
}

// Binary filler: bytes below 32 make any head binary.
std::vector<uint8_t> Binary(const std::string& start, size_t size = 128)
{
    std::vector<uint8_t> b(size, 0x01);
    // The copy is capped at size, so a start longer than the head is cut rather than written past
    // the end. Binary("\xFF\xD8", 2) is exactly those two bytes with no filler behind them.
    std::memcpy(b.data(), start.data(), std::min(start.size(), size));
    return b;
}

// The magic goes to offset 0 and a second word to offset 4, which the handle test expects back
// from ExtraInfo. The full 128 bytes matter: cut to 100, the same head is expected to be unknown
// even under the name a.xdf.
std::vector<uint8_t> Xdf(uint32_t magic)
{
    std::vector<uint8_t> b(128, 0);
    PutU32LE(b.data(), magic);
    PutU32LE(&b[4], 0x50726A01);
    return b;
}

// The words at offsets 0 and 6 have different values so that the test of Word0 and Word6 would
// notice a swap or a wrong offset.
std::vector<uint8_t> Asyst()
{
    std::vector<uint8_t> b(128, 0);
    PutU16LE(&b[0], 0x1234);
    PutU16LE(&b[6], 0x5678);
    PutU16LE(&b[8], 0xA6A6);
    PutU16LE(&b[10], 0xA6A6);
    return b;
}

struct KindCase {
    const char* name;
    std::vector<uint8_t> head;
    const char* path;
    uint16_t kind;
    int64_t length = -1;  // the head's size when -1
};

// One tiny fixture per kind: by content, by extension, and content that
// outranks a misleading extension.
std::vector<KindCase> KindCases()
{
    // This text has F where the "fits text by T" case has T. With F the name decides, FITS for
    // a.FIT but plain text for a.txt; with T the content is enough even under a.txt.
    const std::string fitsText = "SIMPLE  =                    F / x";
    return {
        {"xdf", Xdf(0x17A6BB14), "a.dat", FileKindXdf},
        {"xdf v1", Xdf(0x17A6BB13), "a.dat", FileKindXdf},
        {"xdf short", Slice(Xdf(0x17A6BB14), 0, 100), "a.xdf", FileKindUnknown},
        {"asyst", Asyst(), "a.dat", FileKindAsyst},
        {"one byte", Bytes("x"), "a.txt", FileKindUnknown},
        {"DABE", Binary("\xBE\xDA"), "a", FileKindInstrumentDABE},
        {"0353", Binary("\x53\x03"), "a", FileKindInstrument0353},
        {"png", Binary("\x89PNG\r\n\x1A\n"), "a.dat", FileKindPng},
        {"jpeg", Binary("\xFF\xD8\xFF", 3), "a", FileKindJpeg},
        {"module", Binary("DATA          \xFF\xFF\xFF\xFF"), "a", FileKindModuleData},
        {"mlv", Binary("MLVI"), "a", FileKindMlv},
        {"lock-in", Bytes("#TSG Lock-In data\r\n1 2\r\n"), "a.txt", FileKindLockIn},
        {"sif", Binary("Andor Technology Multi-Channel File"), "a", FileKindAndorSif},
        {"raw frame", Binary(""), "a.raw", FileKindRawFrame, 712320},
        {"raw frame 2", Bytes("text"), "a.raw", FileKindRawFrame, 2888952},
        {"image list", Bytes("##Tavrin_Image_List\r\n"), "a.txt", FileKindImageList},
        {"fits text by extension", Bytes(fitsText, 100), "a.FIT", FileKindFits},
        {"fits text other extension", Bytes(fitsText, 100), "a.txt", FileKindText},
        {"fits text by T", Bytes("SIMPLE  =                    T", 100), "a.txt", FileKindFits},
        {"pe uv", Bytes("PE UV  spectrum\n"), "a.sp", FileKindPeUvText},
        {"text", Bytes("1 2 3\r\n4 5 6\r\n"), "a.dat", FileKindText},
        {"text with umlauts", Bytes("Messung über Nacht\n"), "a.dat", FileKindText},
        {"bm text", Bytes("BM is text here\n"), "a.bmp", FileKindText},
        {"excel", Binary("\xD0\xCF"), "a.XLSX", FileKindExcel},
        {"tiff", Binary("II*"), "a.tif", FileKindTiff},
        {"avi", Binary("RIFF"), "a.avi", FileKindAvi},
        {"mlv by extension", Binary("xx"), "a.mlv", FileKindMlv},
        {"fits binary", Binary("xx"), "a.fts", FileKindFits},
        {"bmp", Binary("BM"), "a.dat", FileKindBmp},
        {"bmp by extension", Binary("xx"), "a.bmp", FileKindBmp},
        {"link", Binary("L\0\0\0"), "a.lnk", FileKindShellLink},
        {"binary", Binary("xx"), "a.dat", FileKindUnknown},
        {"mostly high bytes", Bytes("\xE4\xF6\xFC\xE4\xF6\xFC ab"), "a.dat", FileKindUnknown},
        {"excel xls", Binary("\xD0\xCF"), "a.xls", FileKindExcel},
        {"tiff long extension", Binary("MM"), "a.TIFF", FileKindTiff},
        {"fits binary fits", Binary("xx"), "a.fits", FileKindFits},
        {"fits binary fit", Binary("xx"), "a.fit", FileKindFits},
        {"bmp upper extension", Binary("xx"), "a.BMP", FileKindBmp},
        {"png beats extension", Binary("\x89PNG\r\n\x1A\n"), "a.bmp", FileKindPng},
        {"jpeg beats extension", Binary("\xFF\xD8\xFF"), "a.tif", FileKindJpeg},
        {"xdf beats extension", Xdf(0x17A6BB14), "a.xls", FileKindXdf},
        // Seven bytes of the signature are no PNG; they pass as text.
        {"png too short", Bytes("\x89PNG\r\n\x1A", 7), "a.png", FileKindText},
        {"jpeg too short", Binary("\xFF\xD8", 2), "a.dat", FileKindUnknown},
        {"text beats xls", Bytes("1;2;3\r\n"), "a.xls", FileKindText},
        {"image list beats fits name", Bytes("##Tavrin_Image_List\r\n"), "a.fits", FileKindImageList},
        {"empty", Bytes(""), "a.bmp", FileKindUnknown},
    };
}

}  // namespace

TEST(UnknownFile, ClassifiesByContentLengthAndExtension)
{
    for (const auto& c : KindCases()) {
        UnknownFile f;
        // Raw frames are recognised with a length far beyond their head, so the table states it:
        // 712320 goes with a head of 128 bytes. The other cases pass the head's own size.
        int64_t length = c.length >= 0 ? c.length : int64_t(c.head.size());
        EXPECT_EQ(f.ClassifyBytes(c.head.data(), static_cast<uint32_t>(c.head.size()), length, c.path), c.kind)
            << c.name;
    }
}

// The same fixtures as files on disk: the head is read from the handle and
// the length is the file's own (the raw frames are sparse files).
TEST(UnknownFile, DetectsEveryKindFromAFileOnDisk)
{
    int i = 0;
    for (const auto& c : KindCases()) {
        // The table's paths have no folders, so the last dot can only start the extension. A path
        // such as "a" has none and gives a file without one; the counter keeps the names apart.
        const char* ext = std::strrchr(c.path, '.');
        std::string path = TestTempPath("kind" + std::to_string(i++) + (ext ? ext : ""));
        WriteFileBytes(path, c.head);
        // Growing a file with truncate makes the added part read as zeros. "raw frame 2" therefore
        // has "text" followed by zeros on disk, while the test above passes just the four bytes.
        if (c.length > int64_t(c.head.size())) {
            ASSERT_EQ(::truncate(path.c_str(), c.length), 0) << c.name;
        }
        int fd = -1;
        ASSERT_EQ(OpenFileHandle(path.c_str(), 0, &fd), nullptr) << c.name;
        UnknownFile f;
        EXPECT_EQ(f.DetectKind(fd, path.c_str()), c.kind) << c.name;
        // The read position must be back at the start, so that a caller can go on to read the
        // whole file through the same handle.
        EXPECT_EQ(::lseek(fd, 0, SEEK_CUR), 0) << c.name;
        ::close(fd);
        ::unlink(path.c_str());
    }
}

TEST(UnknownFile, DetectKindReadsTheHeadAndLeavesTheHandle)
{
    std::string path = TestTempPath("m31.dat");
    WriteFileBytes(path, Asyst());
    int fd = -1;
    ASSERT_EQ(OpenFileHandle(path.c_str(), 0, &fd), nullptr);
    UnknownFile f;
    EXPECT_EQ(f.DetectKind(fd, path.c_str()), FileKindAsyst);
    EXPECT_EQ(f.Word0(), 0x1234);
    EXPECT_EQ(f.Word6(), 0x5678);
    // Detection does not make the object the handle's owner, so the test closes the handle itself.
    EXPECT_FALSE(f.IsOpen());
    EXPECT_EQ(::lseek(fd, 0, SEEK_CUR), 0);
    ::close(fd);

    // The same object is used again on purpose: the second detection must replace the results of
    // the first.
    WriteFileBytes(path, Xdf(0x17A6BB14));
    ASSERT_EQ(OpenFileHandle(path.c_str(), 0, &fd), nullptr);
    EXPECT_EQ(f.DetectKind(fd, path.c_str()), FileKindXdf);
    EXPECT_EQ(f.ExtraInfo(), 0x50726A01u);
    ::close(fd);

    // A handle of 0 counts as no file and gives FileKindNone, which differs from FileKindUnknown,
    // the answer for content that was looked at but not recognised. The reason is then kept as
    // text in AttachError.
    EXPECT_EQ(f.DetectKind(0, path.c_str()), FileKindNone);
    EXPECT_STREQ(f.AttachError(), "Pfad/Datei nicht gefunden");
}

// Case is ignored, and the whole extension must match: "fitz" fails although it starts with "fit".
// A .raw name is no image name here, even though the table above has raw frames as a kind of their
// own.
TEST(UnknownFile, NameClasses)
{
    EXPECT_TRUE(IsFitsFileName("m31.Fits"));
    EXPECT_FALSE(IsFitsFileName("m31.fitz"));
    EXPECT_TRUE(IsImageFileName("a.JPEG"));
    EXPECT_TRUE(IsImageFileName("a.avi"));
    EXPECT_FALSE(IsImageFileName("a.raw"));
    EXPECT_TRUE(IsExcelFileName("a.xls"));
    EXPECT_FALSE(IsExcelFileName("a.csv"));
}

}  // namespace ORV_UNITY_ID
