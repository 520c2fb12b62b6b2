// Image-processing files: one record per saved file read back without a
// question, a failed save leaving the old file byte for byte, the choice
// among several records, and files without records.
#include "DocTestSupport.h"
#include "data/XtdDataFile.h"
#include "image/ImageFileType.h"
#include "imagedoc/ImageDocument.h"
#include "support/TestEnv.h"
#include "support/WriteFault.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace ORV_UNITY_ID {

namespace {

// Reads the raw bytes; the stream iterators skip no white space, and binary mode keeps line ends
// as they are. A file that cannot be opened gives an empty vector.
std::vector<uint8_t> BytesOf(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

uint16_t RedAt(const ImageDocument& doc, int x, int y)
{
    return DocPixel(doc.LocalImage(), x, y).Red();
}

// Two records in one container, as a project holds them.
std::string TwoRecordFile()
{
    const std::string path = TestTempPath("zwei.qim");
    ScriptedImageQuestions q;
    XtdDataFile file;
    EXPECT_EQ(file.Create(path.c_str(), 0, "", 1), nullptr);
    // Each pass writes a fresh document into the same open container, so 111 becomes the first
    // record and 222 the second. The file is closed before its path is handed out.
    for (uint16_t v : {111, 222}) {
        ImageDocument doc(q);
        doc.SetLocalImage(GreyDocImage(3, 3, v), false);
        EXPECT_EQ(doc.WriteProcessing(file, false), nullptr);
    }
    EXPECT_EQ(file.Close(true), nullptr);
    return path;
}

} // namespace

TEST(ProcessingFile, SavedFileOpensWithoutAQuestion)
{
    ScriptedImageQuestions q;
    ImageDocument a(q);
    a.SetLocalImage(GreyDocImage(5, 4, 4321), false);
    a.SetDescription("Sitzung");
    const std::string path = TestTempPath("sitzung.qim");
    ASSERT_EQ(a.SaveProcessingFile(path), nullptr);
    EXPECT_TRUE(a.Source().processingFileNamed);
    // A separate look into the container shows exactly one record, which is why the open below
    // with -1 has nothing to ask.
    XtdDataFile check;
    ASSERT_EQ(check.Open(path.c_str(), 0), nullptr);
    EXPECT_EQ(check.CountEntries(XdfImageSession), 1u);
    (void)check.Close(false);

    ImageDocument b(q);
    EXPECT_EQ(b.OpenProcessingFile(path, -1), nullptr);
    EXPECT_TRUE(b.Source().processingFileNamed);
    EXPECT_EQ(b.Source().processingFile, path);
    EXPECT_EQ(RedAt(b, 4, 3), 4321);
    EXPECT_EQ(b.CurrentDescription(), "Sitzung");
    // An empty list of presets shows that no number was asked for.
    EXPECT_TRUE(q.integerPresets.empty());
}

TEST(ProcessingFile, FailedSaveKeepsTheOldFile)
{
    ScriptedImageQuestions q;
    ImageDocument a(q);
    a.SetLocalImage(GreyDocImage(5, 4, 1), false);
    const std::string path = TestTempPath("alt.qim");
    ASSERT_EQ(a.SaveProcessingFile(path), nullptr);
    // The bytes are read after the good save and before the first fault; each failed attempt is
    // compared with them.
    const std::vector<uint8_t> old = BytesOf(path);
    ImageDocument b(q);
    b.SetLocalImage(GreyDocImage(50, 40, 2), false);
    // The larger image of b is saved over the file with the fault set to 1 through 4. Each attempt
    // must return an error, and b must not count as having a named file.
    for (int n = 1; n <= 4; ++n) {
        EXPECT_NE(WithWriteFault(n, [&] { return b.SaveProcessingFile(path); }), nullptr) << n;
        EXPECT_EQ(BytesOf(path), old) << n;
        EXPECT_FALSE(b.Source().processingFileNamed);
    }
}

TEST(ProcessingFile, SeveralRecordsAskWithTheLastPreset)
{
    const std::string path = TwoRecordFile();
    ScriptedImageQuestions q;
    ImageDocument doc(q);
    // The scripted answer 1 picks the first record, 111, although the preset offered is 2, the
    // number of the last one.
    q.integers = {1};
    EXPECT_EQ(doc.OpenProcessingFile(path, -1), nullptr);
    ASSERT_EQ(q.integerPresets.size(), 1u);
    EXPECT_EQ(q.integerPresets[0], 2);
    EXPECT_EQ(q.captions.back(), "Bildbearbeitungs-Auswahl");
    EXPECT_EQ(RedAt(doc, 0, 0), 111);
    // With -2 the last record is loaded, so the pixel changes from 111 to 222.
    EXPECT_EQ(doc.OpenProcessingFile(path, -2), nullptr);
    EXPECT_EQ(RedAt(doc, 0, 0), 222);
    // Cancelled: an empty text and nothing changes.
    const char* cancelled = doc.OpenProcessingFile(path, 7);
    // Null would mean success, so the empty text has to be told apart from it before the
    // comparison. The document keeps the 222 loaded before.
    ASSERT_NE(cancelled, nullptr);
    EXPECT_STREQ(cancelled, "");
    EXPECT_EQ(RedAt(doc, 0, 0), 222);
}

// The file is a valid container with an image but without a processing record. Opening it must
// return the message and leave the document without a named file.
TEST(ProcessingFile, FileWithoutRecordsIsRefused)
{
    const std::string path = TestTempPath("bild.xdf");
    ASSERT_EQ(WriteXdfImage(path.c_str(), GreyDocImage(3, 3, 5), false, "Bild"), nullptr);
    ScriptedImageQuestions q;
    ImageDocument doc(q);
    EXPECT_STREQ(doc.OpenProcessingFile(path, -1), "Die Datei enthält keine Bildbearbeitungsobjekte!");
    EXPECT_FALSE(doc.Source().processingFileNamed);
}

}  // namespace ORV_UNITY_ID
