// The file-type choice of the image saves: a table of names and selected
// filters against the code, the completed name and the messages; the
// question for an existing file, numbering, and the stack export through
// the choice, which writes the chosen type, leaves the sums alone and
// keeps an old file whole when its write fails.
#include "imagedoc/ImageFileChoice.h"

#include "data/ScriptedFileQuestions.h"
#include "data/XFileData.h"
#include "image/ImageFileIter.h"
#include "image/ImageFileType.h"
#include "stack/ImageListEntry.h"
#include "stack/StackAccumulator.h"
#include "support/CaseNames.h"
#include "support/TestEnv.h"
#include "support/WriteFault.h"
#include "DocTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace ORV_UNITY_ID {

namespace {

// A file that cannot be opened gives an empty string, so a comparison with known content also
// fails when the file is gone. Binary mode keeps line ends as they are on disk.
std::string Bytes(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// Replaces existing content. The temporary stream is closed at the end of the statement, so the
// bytes are in the file when the function returns.
void Touch(const std::string& path, const std::string& content = "alt")
{
    std::ofstream(path, std::ios::binary) << content;
}

// One run of the choice: answers[i] and filters[i] belong to the same dialog, so the two lists
// need equal lengths.
struct ChoiceCase {
    const char* name;
    std::vector<std::string> answers; // file names typed, in dialog order
    std::vector<int> filters;         // the filter selected with each
    int code;                         // expected code, 0 cancelled
    std::string written;              // expected file name part, "" none
    std::vector<std::string> messages;
};

void PrintTo(const ChoiceCase& c, std::ostream* os)
{
    *os << c.name;
}

class ImageFileChoiceTable : public testing::TestWithParam<ChoiceCase> {};

TEST_P(ImageFileChoiceTable, GivesTheCodeAndTheCompletedName)
{
    const ChoiceCase& c = GetParam();
    // A folder per case keeps the typed names apart from those of other cases.
    const std::string dir = TestTempPath(std::string("choice-") + c.name);
    std::filesystem::create_directories(dir);
    ScriptedFileQuestions q;
    // Each answer is itself a list of selected files, here with a single name, and one is used up
    // per dialog.
    for (const std::string& a : c.answers)
        q.fileAnswers.push_back({dir + "/" + a});
    for (int f : c.filters)
        q.filterAnswers.push_back(f);
    XFileData file;
    file.SetOwner(&q);
    file.SetFilter(kImageSaveFilter);
    const int code = ChooseImageFileType(file, 0, "Bild speichern als ...", kImageSaveExtensions, 8);
    EXPECT_EQ(code, c.code);
    // A cancelled choice promises nothing about the name, so it is compared only for a code other
    // than 0.
    if (code) {
        EXPECT_EQ(file.GetName(), dir + "/" + c.written);
    }
    // The errors are recorded as title and message joined by a bar, so the dialog's title is put
    // in front of the case's messages.
    std::vector<std::string> expected;
    for (const std::string& m : c.messages)
        expected.push_back("Bild speichern als ...|" + m);
    EXPECT_EQ(q.errors, expected);
    // A cancelled choice ends at a dialog with no answer.
    EXPECT_EQ(q.dialogs, static_cast<int>(c.answers.size()) + (c.code == 0 ? 1 : 0));
}

// A known extension decides over the filter: c.jpg is Jpeg although filter 1 is selected. Without
// an extension the filter supplies both, so "bild" with filter 5 becomes bild.tif and Tiff8.
// Filter 9 stands for no single type, so "d" brings a message and a second dialog. For the dialog
// count, e.txt is one answer with code 0, which makes two dialogs: the first ends in a message,
// the second finds no answer and cancels.
const ChoiceCase kChoiceCases[] = {
    {"FitWithAnyFilter", {"a.fit"}, {2}, ImageFileType::Fits, "a.fit", {}},
    {"FtsUpperCase", {"a.FTS"}, {1}, ImageFileType::Fits, "a.FTS", {}},
    {"NoExtensionTakesTheFilter", {"bild"}, {5}, ImageFileType::Tiff8, "bild.tif", {}},
    {"NoExtensionXdfFilter", {"bild"}, {8}, ImageFileType::Xdf, "bild.xdf", {}},
    {"PngByExtension", {"b.png"}, {4}, ImageFileType::Png16, "b.png", {}},
    {"JpegIsNoEntryAndAsksAgain", {"c.jpeg", "c.jpg"}, {1, 1}, ImageFileType::Jpeg, "c.jpg", {kUnknownFileTypeText}},
    {"CollectiveFilterAsksForAType", {"d", "d.bmp"}, {9, 9}, ImageFileType::Bmp, "d.bmp", {kNoFileTypeText}},
    {"CancelledAfterAMessage", {"e.txt"}, {1}, 0, "", {kUnknownFileTypeText}},
    {"Cancelled", {}, {}, 0, "", {}},
};
INSTANTIATE_TEST_SUITE_P(Cases, ImageFileChoiceTable, testing::ValuesIn(kChoiceCases), PrintedCaseName());

// Here the filter does count beside the extension: .png with filter 2 gives Png8, while the save
// table above gets Png16 for .png with filter 4.
TEST(ImageFileChoice, APngNamedWhileItsEightBitFilterIsSelectedConvertsAsEightBit)
{
    ScriptedFileQuestions q;
    q.fileAnswers.push_back({TestTempPath("conv.png")});
    q.filterAnswers.push_back(2);
    XFileData file;
    file.SetOwner(&q);
    EXPECT_EQ(ChooseConversionFileType(file, 0, "Zielformat und -verzeichnis für Konvertierung wählen:"),
              ImageFileType::Png8);
}

// The name completed by the filter's extension is the one asked about.
TEST(ImageFileChoice, AnExistingFileOfTheCompletedNameIsAskedAboutAndCancelEndsTheChoice)
{
    // The name is typed without an extension while the file on disk has one, so the conflict
    // appears only after completion. No conflict answer is prepared, which the scripted questions
    // treat as a cancel.
    const std::string base = TestTempPath("exists");
    Touch(base + ".fits");
    ScriptedFileQuestions q;
    q.fileAnswers.push_back({base});
    q.filterAnswers.push_back(ImageFileType::Fits);
    XFileData file;
    file.SetOwner(&q);
    file.SetFilter(kImageSaveFilter);
    EXPECT_EQ(ChooseImageFileType(file, 0, "Bild speichern als ...", kImageSaveExtensions, 8), 0);
    ASSERT_EQ(q.asked.size(), 1u);
    EXPECT_EQ(q.asked[0], "15450:" + base + ".fits");
    EXPECT_EQ(Bytes(base + ".fits"), "alt");
}

// The plain name and 001 are both taken, so the search has to go on to 002. Without the second
// file a numbering that always gave 001 would pass as well.
TEST(ImageFileChoice, NumberingAnExistingFileGivesTheFirstFreeNumberedName)
{
    const std::string base = TestTempPath("numbered");
    Touch(base + ".png");
    Touch(base + "001.png");
    ScriptedFileQuestions q;
    q.fileAnswers.push_back({base + ".png"});
    q.conflictAnswers.push_back(FileQuestions::kFirstButton);
    XFileData file;
    file.SetOwner(&q);
    file.SetFilter(kImageSaveFilter);
    ASSERT_EQ(ChooseImageFileType(file, 0, "Bild speichern als ...", kImageSaveExtensions, 8),
              ImageFileType::Png16);
    // The numbered name is read only after this call, which has to follow a successful choice.
    ASSERT_TRUE(ConfirmSaveName(file));
    EXPECT_EQ(file.GetName(), base + "002.png");
}

// Width and height differ so that mixed-up axes show in the values or the cell access.
constexpr int kW = 9, kH = 6;

// Adds three frames that differ only in red, by 100 from one to the next. The largest sample is
// blue at x = 8, y = 5, 30000 + 17 * 40 = 30680, so the casts to 16 bits lose nothing. An ASSERT
// here leaves only this function; the calling test goes on.
void Stack(StackAccumulator& acc)
{
    acc.SetSizeUnit(kW, kH);
    for (int i = 0; i < 3; ++i) {
        const Arry frame = DocImage(kW, kH, [i](int x, int y) {
            return dRGB16Pixel(static_cast<uint16_t>(1000 * x + 100 * i), static_cast<uint16_t>(2000 * y + 5),
                               static_cast<uint16_t>(30000 + 17 * x * y));
        });
        // The iterator is given the address of frame, so it is used up within the same pass of the
        // loop, before frame is destroyed.
        ImageFileIter it;
        ASSERT_TRUE(it.SetArray(&frame));
        ImageListEntry e;
        ASSERT_TRUE(acc.AddFrame(it, e, nullptr, 0, nullptr));
    }
}

// Flattens the accumulator into one comparable vector: two counters and four numbers per cell, 2 +
// 9 * 6 * 4 = 218 in all. Cell is read up to index 3.
std::vector<int64_t> Sums(const StackAccumulator& acc)
{
    std::vector<int64_t> s = {acc.frameCount, acc.averaged};
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            for (int i = 0; i < 4; ++i)
                s.push_back(acc.Cell(x, y)[i]);
    return s;
}

TEST(StackExportChoice, WritesTheChosenTypeAndLeavesTheSums)
{
    StackAccumulator acc;
    Stack(acc);
    // Taken once before the loop, so a change made by one export also shows in the rows after it.
    const std::vector<int64_t> before = Sums(acc);
    struct Row {
        const char* name;
        int filter;
        int result;
    } rows[] = {{"s.tif", 1, 4}, {"s.fits", 1, 4}, {"s", 3, 2}, {"s.xdf", 1, 2}};
    for (const Row& r : rows) {
        ScriptedFileQuestions q;
        const std::string path = TestTempPath(std::string("stackchoice-") + r.name);
        q.fileAnswers.push_back({path});
        q.filterAnswers.push_back(r.filter);
        XFileData file;
        file.SetOwner(&q);
        EXPECT_EQ(ExportStackAs(file, 0, 1, acc, 0, 1.0, "Summe"), r.result) << r.name;
        EXPECT_TRUE(q.errors.empty()) << r.name;
        ImageFileIter it;
        // Reads back under the name held by file, not under path, because "s" is completed with an
        // extension during the choice.
        EXPECT_TRUE(it.ReadInfo(file.GetName(), 0, 1)) << r.name;
        EXPECT_EQ(Sums(acc), before) << r.name;
    }
}

// The overwrite is agreed to, so the export gets as far as writing. A failed write returns 0 just
// like a cancel, and only the recorded error, which must name the path, tells the two apart.
TEST(StackExportChoice, AFailedWriteKeepsTheOldFileAndReportsIt)
{
    StackAccumulator acc;
    Stack(acc);
    const std::string path = TestTempPath("stackchoice-old.fits");
    Touch(path, "der alte Inhalt");
    ScriptedFileQuestions q;
    q.fileAnswers.push_back({path});
    q.conflictAnswers.push_back(FileQuestions::kOverwriteButton);
    XFileData file;
    file.SetOwner(&q);
    const int r = WithWriteFault(1, [&] { return ExportStackAs(file, 0, 0, acc, 0, 1.0, "Summe"); });
    EXPECT_EQ(r, 0);
    EXPECT_EQ(Bytes(path), "der alte Inhalt");
    ASSERT_EQ(q.errors.size(), 1u);
    EXPECT_NE(q.errors[0].find(path), std::string::npos);
}

// With no prepared answer the first dialog is a cancel. A count of 1 shows that the export does
// not ask again.
TEST(StackExportChoice, CancelledWritesNothing)
{
    StackAccumulator acc;
    Stack(acc);
    ScriptedFileQuestions q;
    XFileData file;
    file.SetOwner(&q);
    EXPECT_EQ(ExportStackAs(file, 0, 0, acc, 0, 1.0, ""), 0);
    EXPECT_EQ(q.dialogs, 1);
}

} // namespace

}  // namespace ORV_UNITY_ID
