// The client's exports with their file names: the text-export dialog's
// choices, the mode-index tables, the set check before any dialog, the
// prompts and their save conflicts, the single-set xdf saves, and the marks
// an exported set takes.
#include "data/SetExports.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "base/IndexList.h"
#include "data/AsystDataFile.h"
#include "data/DataLoader.h"
#include "data/DataSetStore.h"
#include "data/ExportMarks.h"
#include "data/FileIo.h"
#include "data/XFileData.h"
#include "data/XdfSave.h"
#include "data/xdfile.h"
#include "ExportTestUtil.h"
#include "ImportFakes.h"
#include "ScriptedFileQuestions.h"
#include "XdfTestUtil.h"

namespace ORV_UNITY_ID {

namespace {

std::string PathOf(const std::string& name)
{
    return ImportTestPath("setexports", name);
}

std::string FileText(const std::string& path)
{
    const std::vector<uint8_t> bytes = FileBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

void WriteText(const std::string& path, const std::string& text)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
}

struct Host : SetExportHost {
    void ShowError(const char* text, const char* caption) override
    {
        errors.push_back(std::string(caption ? caption : "(default)") + "|" + text);
    }
    bool EditComments(const char* caption, std::string lines[4], bool*) override
    {
        captions.push_back(caption);
        return true;
    }
    int EditSetComment(const char* caption, std::string&, bool&, bool) override
    {
        captions.push_back(caption);
        return XdfSaveHost::kOk;
    }
    void AddRecentDataFile(const char* path) override { recent.push_back(path); }
    bool EditExportComment(const char* caption, std::string& line, const char* note) override
    {
        captions.push_back(std::string(caption) + "|" + line + "|" + note);
        if (comment.empty())
            return false;
        line = comment;
        return true;
    }
    std::vector<std::string> errors, captions, recent;
    std::string comment = "Messreihe";
};

struct Fixture {
    Fixture()
    {
        (void)store.InsertSets(0, 4);
        for (int n = 0; n < 4; ++n) {
            FillValues(Set(n).X, {1.5, 2, 3});
            FillValues(Set(n).Y, {2, 4, 8});
            Set(n).flags |= CSF_Modified;
        }
        setFile.SetOwner(&questions);
        importFile.SetOwner(&questions);
        setFile.SetDefaultExtension("xdf");
        setFile.SetFilter(ImportFileFilter(0));
        importFile.SetFilter(ImportFileFilter(2));
    }
    QuelmoData& Set(int n) { return *store.GetSet(uint32_t(n)); }
    DataSetStore store;
    XFileData setFile, importFile;
    ScriptedFileQuestions questions;
    Host host;
    SetExports exports{store, setFile, importFile, host};
};

// Sets with an empty Z cannot be bitmaps; the files written are recorded,
// and the write number failAt fails.
struct FakeBitmaps : SetBitmapWriter {
    bool Make(const d2DSet& set) override
    {
        made = !set.Z.IsEmpty();
        return made;
    }
    const char* Write(const char* path) override
    {
        if (++writes == failAt)
            return "voll";
        written.push_back(path);
        return nullptr;
    }
    bool made = false;
    int writes = 0, failAt = 0;
    std::vector<std::string> written;
};

IndexList List(std::vector<int> items)
{
    IndexList l;
    for (int n : items)
        l.Add(n);
    return l;
}

}  // namespace

// The four check boxes of the dialog in all their combinations: decimal
// comma, comma (or with decimal comma semicolon), tab, file name line.
TEST(SetExports, DialogChecksGiveSeparatorAndFlags)
{
    for (uint32_t bits = 0; bits < 16; ++bits) {
        const TextExportChoice c = TextExportFromDialog(1, bits);
        std::string separator = (bits & 2) ? ((bits & 1) ? ";" : ",") : "";
        separator += (bits & 4) ? "\t" : " ";
        uint32_t flags = kTextExportEditComments | kTextExportNoCommentPreset;
        if (bits & 1)
            flags |= kTextExportDecimalComma;
        if (bits & 8)
            flags |= kTextExportComment;
        EXPECT_EQ(c.separator, separator) << bits;
        EXPECT_EQ(c.flags, flags) << bits;
        EXPECT_EQ(c.arrangement, TextArrangeColumns) << bits;
    }
    const int32_t arrangements[5] = {TextArrangeRows, TextArrangeColumns, TextArrangeMatrixXY, TextArrangeMatrix,
                                     TextArrangeList};
    for (int radio = 0; radio < 5; ++radio)
        EXPECT_EQ(TextExportFromDialog(radio, 0).arrangement, arrangements[radio]) << radio;
    EXPECT_EQ(TextExportFromDialog(-1, 0).arrangement, TextArrangeColumns);
    EXPECT_EQ(TextExportFromDialog(5, 0).arrangement, TextArrangeColumns);
}

TEST(SetExports, ModeIndexTables)
{
    const struct {
        int32_t index;
        uint32_t plain, numbered;
    } cases[] = {{-1, 3, 5}, {0, 3, 6}, {1, 1, 1}, {2, 4, 7}, {3, 3, 5}, {9, 3, 5}};
    for (const auto& c : cases) {
        EXPECT_EQ(SaveModeOfIndex(c.index, false), c.plain) << c.index;
        EXPECT_EQ(SaveModeOfIndex(c.index, true), c.numbered) << c.index;
    }
}

// A set without comment or with unsaved changes takes the file; one saved
// in a file of its own keeps it. Every mark of unsaved changes goes.
TEST(SetExports, ExportedSetsTakeTheFileWhereTheyHadNoneOrWereChanged)
{
    Fixture f;
    f.Set(1).SetComment("alt.xdf");
    f.Set(2).SetComment("alt.xdf");
    f.Set(2).flags &= ~uint32_t(CSF_Modified);
    std::vector<std::string> recent;
    MarkSetsExported(f.store, List({0, 1, 2}), "neu.txt", [&](const char* p) { recent.push_back(p); });
    EXPECT_STREQ(f.Set(0).Comment(), "neu.txt");
    EXPECT_STREQ(f.Set(1).Comment(), "neu.txt");
    EXPECT_STREQ(f.Set(2).Comment(), "alt.xdf");
    EXPECT_EQ(recent.size(), 2u);
    for (int n : {0, 1, 2})
        EXPECT_FALSE(f.Set(n).flags & CSF_Modified) << n;
    EXPECT_TRUE(f.Set(3).flags & CSF_Modified);
}

// One exported set: the file replaces the comment of a changed set (saved
// before in another file) and joins the recent files, the set counts as
// saved; an unchanged set in a file of its own keeps its file.
TEST(SetExports, AnExportedSetTakesTheFileWhereItWasChanged)
{
    Fixture f;
    f.Set(0).SetComment("a.xdf");
    f.Set(0).flags |= CSF_Modified;
    f.Set(0).flags &= ~uint32_t(CSF_InSavedFile);
    f.Set(1).SetComment("b.xdf");
    f.Set(1).flags &= ~uint32_t(CSF_Modified);
    std::vector<std::string> recent;
    const auto sink = [&](const char* p) { recent.push_back(p); };
    MarkSetExported(f.store, 0, "c.txt", sink);
    MarkSetExported(f.store, 1, "d.txt", sink);
    EXPECT_STREQ(f.Set(0).Comment(), "c.txt");
    EXPECT_FALSE(f.Set(0).flags & CSF_InSavedFile) << "a text export is no saved data file";
    EXPECT_FALSE(f.Set(0).flags & CSF_Modified);
    EXPECT_STREQ(f.Set(1).Comment(), "b.xdf");
    EXPECT_EQ(recent, std::vector<std::string>{"c.txt"});
}

// An unsuitable set is said before the file dialog, as are triples that a
// matrix arrangement cannot hold.
TEST(SetExports, RefusedSetsComeBeforeTheFileDialog)
{
    Fixture f;
    FillValues(f.Set(1).Y, {1, 2});
    EXPECT_FALSE(f.exports.ExportText(3, List({0, 1}), TextArrangeColumns, 0, TextFrame{" ", nullptr, nullptr}));
    ASSERT_EQ(f.host.errors.size(), 1u);
    EXPECT_EQ(f.host.errors[0], "(default)|Datensatz 2 ist für den Export nicht geeignet initialisiert!");
    FillValues(f.Set(2).Z, {1, 2, 3});
    EXPECT_FALSE(f.exports.ExportText(3, List({2}), TextArrangeMatrix, 0, TextFrame{" ", nullptr, nullptr}));
    EXPECT_EQ(f.host.errors.back(), "(default)|Daten nicht geeignet zum Schreiben als Matrix!");
    EXPECT_EQ(f.questions.dialogs, 0);
}

TEST(SetExports, TextExportAsksForTheFileAndMarksTheSets)
{
    Fixture f;
    const std::string path = PathOf("dialog.txt");
    std::remove(path.c_str());
    f.questions.fileAnswers.push_back({});  // cancelled
    EXPECT_FALSE(f.exports.ExportText(3, List({0}), TextArrangeColumns, 0, TextFrame{"; ", nullptr, nullptr}));
    EXPECT_FALSE(PathExists(path.c_str()));
    EXPECT_TRUE(f.Set(0).flags & CSF_Modified);
    f.questions.fileAnswers.push_back({path});
    EXPECT_TRUE(f.exports.ExportText(3, List({0}), TextArrangeColumns, kTextExportDecimalComma,
                                     TextFrame{"; ", nullptr, nullptr}));
    ASSERT_EQ(f.questions.dialogsAsked.size(), 2u);
    EXPECT_EQ(f.questions.dialogsAsked[1].caption, "Datensatz im Textformat exportieren (*.txt)");
    EXPECT_EQ(FileText(path), "1,5; 2\r\n2; 4\r\n3; 8\r\n");
    EXPECT_STREQ(f.Set(0).Comment(), path.c_str());
    EXPECT_EQ(f.host.recent, std::vector<std::string>{path});
    EXPECT_FALSE(f.Set(0).flags & CSF_Modified);
}

// A request names its file: no dialog unless the file exists and the mode
// asks; adding extends the file, replacing writes it anew.
TEST(SetExports, SingleSetTextExportFollowsTheModeIndex)
{
    Fixture f;
    const std::string path = PathOf("request.txt");
    WriteText(path, "alt\n");
    const TextFrame frame{" ", nullptr, nullptr};
    // Index 0 asks: cancel keeps the file.
    EXPECT_FALSE(f.exports.ExportSetText(0, path.c_str(), TextArrangeRows, 0, 0, frame));
    ASSERT_EQ(f.questions.asked.size(), 1u);
    EXPECT_EQ(f.questions.asked[0], std::to_string(FileQuestions::kAppendOrOverwrite) + ":" + path);
    EXPECT_EQ(FileText(path), "alt\n");
    f.questions.conflictAnswers.push_back(FileQuestions::kFirstButton);
    EXPECT_TRUE(f.exports.ExportSetText(0, path.c_str(), TextArrangeRows, 0, 0, frame));
    EXPECT_EQ(FileText(path), "alt\n1.5 2 3\r\n2 4 8\r\n");
    // Index 2 adds without asking, 1 replaces.
    EXPECT_TRUE(f.exports.ExportSetText(1, path.c_str(), TextArrangeRows, 0, 2, frame));
    EXPECT_EQ(FileText(path), "alt\n1.5 2 3\r\n2 4 8\r\n1.5 2 3\r\n2 4 8\r\n");
    EXPECT_TRUE(f.exports.ExportSetText(1, path.c_str(), TextArrangeColumns, 0, 1, frame));
    EXPECT_EQ(FileText(path), "1.5 2\r\n2 4\r\n3 8\r\n");
    EXPECT_EQ(f.questions.dialogs, 0);
    EXPECT_EQ(f.questions.asked.size(), 2u);
    EXPECT_FALSE(f.exports.ExportSetText(4, path.c_str(), TextArrangeRows, 0, 1, frame));
    EXPECT_FALSE(f.exports.ExportSetText(-1, path.c_str(), TextArrangeRows, 0, 1, frame));
}

TEST(SetExports, XdfSaveOfOneSet)
{
    Fixture f;
    const std::string own = PathOf("eigen.xdf");
    std::remove(own.c_str());
    // Mode index 3 only clears the mark.
    EXPECT_TRUE(f.exports.SaveSetXdf(0, false, nullptr, 3, false));
    EXPECT_FALSE(f.Set(0).flags & CSF_Modified);
    EXPECT_FALSE(PathExists(own.c_str()));
    EXPECT_FALSE(f.exports.SaveSetXdf(4, false, nullptr, 1, false));
    // The set's own xdf file needs no dialog.
    f.Set(1).SetComment(own.c_str());
    EXPECT_TRUE(f.exports.SaveSetXdf(1, false, nullptr, 1, true));
    EXPECT_EQ(f.questions.dialogs, 0);
    EXPECT_EQ(f.host.captions, std::vector<std::string>{"Kommentar zu Datensatz 2"});
    EXPECT_TRUE(PathExists(own.c_str()));
    EXPECT_FALSE(f.Set(1).flags & CSF_Modified);
    EXPECT_EQ(f.host.recent, std::vector<std::string>{own});
    // Adding puts a second record into the file.
    EXPECT_TRUE(f.exports.SaveSetXdf(2, true, own.c_str(), 2, false));
    xdfile file;
    ASSERT_EQ(file.Open(own.c_str(), 0), nullptr);
    EXPECT_EQ(file.CountEntries(XdfDataSet), 2u);
}

// Without a usable name the dialog proposes the set's file as xdf file; a
// file of another kind is never written over by an xdf save.
TEST(SetExports, XdfSaveAsksWithoutAnXdfFile)
{
    Fixture f;
    const std::string text = PathOf("messung.txt");
    WriteText(text, "1 2\n");
    f.Set(0).SetComment(text.c_str());
    EXPECT_FALSE(f.exports.SaveSetXdf(0, false, nullptr, 1, false));
    ASSERT_EQ(f.questions.dialogsAsked.size(), 1u);
    EXPECT_EQ(f.questions.dialogsAsked[0].caption, "Datensatz speichern (*.xdf)");
    EXPECT_EQ(FileText(text), "1 2\n");
    EXPECT_EQ(f.setFile.Buffer(), text.substr(0, text.size() - 4));
    // An empty name asks too.
    const std::string chosen = PathOf("gewaehlt.xdf");
    f.questions.fileAnswers.push_back({chosen});
    EXPECT_TRUE(f.exports.SaveSetXdf(0, true, "", 1, false));
    EXPECT_EQ(f.questions.dialogs, 2);
    EXPECT_STREQ(f.Set(0).Comment(), chosen.c_str());
    EXPECT_EQ(f.setFile.Filters().size(), 6u);  // the data-set filters again
}

// The chosen sets go into one file after the dialog, which proposes the
// first set's file; each set has its comment dialog.
TEST(SetExports, ChosenSetsIntoOneXdfFile)
{
    Fixture f;
    EXPECT_FALSE(f.exports.SaveSets(IndexList{}));
    EXPECT_EQ(f.questions.dialogs, 0);
    const std::string source = PathOf("quelle.txt");
    f.Set(0).SetComment(source.c_str());
    const std::string path = PathOf("gemeinsam.xdf");
    std::remove(path.c_str());
    f.questions.fileAnswers.push_back({path});
    EXPECT_TRUE(f.exports.SaveSets(List({0, 2})));
    EXPECT_EQ(f.setFile.Buffer(), path);
    ASSERT_EQ(f.questions.dialogsAsked.size(), 1u);
    EXPECT_EQ(f.questions.dialogsAsked[0].caption, "Datensatz speichern (*.xdf)");
    EXPECT_EQ(f.host.captions, (std::vector<std::string>{"Kommentar zu Datensatz 1", "Kommentar zu Datensatz 3"}));
    EXPECT_EQ(f.host.recent, std::vector<std::string>{path});
    xdfile file;
    ASSERT_EQ(file.Open(path.c_str(), 0), nullptr);
    EXPECT_EQ(file.CountEntries(XdfDataSet), 2u);
    EXPECT_STREQ(f.Set(2).Comment(), path.c_str());
    EXPECT_TRUE(f.Set(1).flags & CSF_Modified);
}

// Three sets whose second cannot be a bitmap: two numbered files, the
// message once, and only the written sets marked.
TEST(SetExports, BitmapsGetNumberedNamesAndUnconvertibleSetsAreSaid)
{
    Fixture f;
    FakeBitmaps bitmaps;
    f.exports.SetBitmaps(&bitmaps);
    for (int n : {0, 2, 3})
        FillValues(f.Set(n).Z, {1, 2, 3});
    const std::string name = PathOf("bild.bmp");
    const std::string dir = name.substr(0, name.size() - 8);
    EXPECT_FALSE(f.exports.ExportImages(name.c_str(), 6, List({0, 1, 2})));
    EXPECT_EQ(bitmaps.written, (std::vector<std::string>{dir + "bild.bmp", dir + "bild001.bmp"}));
    ASSERT_EQ(f.questions.errors.size(), 1u);
    EXPECT_EQ(f.questions.errors[0], "(default)|Ein Datensatz konnte nicht in eine Bitmap umgewandelt werden!|" +
                                         dir + "bild001.bmp");
    EXPECT_FALSE(f.Set(0).flags & CSF_Modified);
    EXPECT_TRUE(f.Set(1).flags & CSF_Modified);
    EXPECT_STREQ(f.Set(2).Comment(), (dir + "bild001.bmp").c_str());
    EXPECT_EQ(f.questions.dialogs, 0);

    // A failing write ends the export; the set before it is written.
    Fixture g;
    FakeBitmaps failing;
    failing.failAt = 2;
    g.exports.SetBitmaps(&failing);
    for (int n : {0, 1, 2})
        FillValues(g.Set(n).Z, {1});
    g.questions.fileAnswers.push_back({PathOf("reihe.bmp")});
    EXPECT_FALSE(g.exports.ExportImages(nullptr, 5, List({0, 1, 2})));
    EXPECT_EQ(g.questions.dialogsAsked.at(0).caption, "Datensätze als Bitmap-Grafik exportieren (*.bmp)");
    EXPECT_EQ(failing.written.size(), 1u);
    EXPECT_EQ(failing.writes, 2);
    ASSERT_EQ(g.questions.errors.size(), 1u);
    EXPECT_EQ(g.questions.errors[0].substr(0, 44), "(default)|Fehler beim Schreiben der Bitmap!|");
    EXPECT_FALSE(g.Set(0).flags & CSF_Modified);
    EXPECT_TRUE(g.Set(1).flags & CSF_Modified);

    // A single set that cannot be one.
    Fixture h;
    FakeBitmaps single;
    h.exports.SetBitmaps(&single);
    EXPECT_FALSE(h.exports.ExportSetImage(0, PathOf("einzeln.bmp").c_str(), 1));
    ASSERT_EQ(h.questions.errors.size(), 1u);
    EXPECT_NE(h.questions.errors[0].find("|Der Datensatz kann nicht in eine Bitmap umgewandelt werden!|"),
              std::string::npos);
    EXPECT_FALSE(h.exports.ExportImages(PathOf("zwei.bmp").c_str(), 1, List({0, 1})));
    ASSERT_EQ(h.questions.errors.size(), 2u);
    EXPECT_NE(h.questions.errors[1].find("|Mehrere Datensätze konnten nicht in Bitmaps umgewandelt werden!|"),
              std::string::npos);
    EXPECT_TRUE(single.written.empty());
}

TEST(SetExports, WorkbooksAndBitmapsAnswerFalseWithTheirText)
{
    Fixture f;
    EXPECT_FALSE(f.exports.ExportSetSpreadsheet(0, "a.xls", 0));
    EXPECT_FALSE(f.exports.ExportSetImage(0, "a.bmp", 0));
    EXPECT_FALSE(f.exports.ExportSetImage(7, "a.bmp", 0));
    EXPECT_EQ(f.host.errors, (std::vector<std::string>{std::string("(default)|") + kNoSpreadsheetExport,
                                                       std::string("(default)|") + kNoImageExport}));
}

// The sets go to the workbook writer with their sheet name, title and
// comment; adding is what mode index 2 asks for; a failure is shown with the
// file's name and leaves the sets marked modified.
TEST(SetExports, WorkbooksGetOneItemPerSet)
{
    struct Sheets : SetSheetWriter {
        bool Write(const std::string& path, bool append, const std::vector<SheetSetItem>& items,
                   std::string& error) override
        {
            calls.push_back(path + (append ? " +" : " new"));
            for (const SheetSetItem& item : items)
                calls.push_back(item.texts[0] + "|" + item.texts[1] + "|" + item.texts[2] + "|" +
                                std::to_string(item.set->X.GetSize1D()));
            error = failure;
            return failure.empty();
        }
        std::vector<std::string> calls;
        std::string failure;
    };
    Fixture f;
    Sheets sheets;
    f.exports.SetSheets(&sheets);
    (void)f.store.SetSetName(1, "Zweite");
    const std::string path = PathOf("mappe.xlsx");
    WriteText(path, "old");
    struct Case {
        int32_t modeIndex;
        const char* failure;
        const char* mode;
        bool commented;  // the set took the workbook as its file
    } cases[] = {{1, "", " new", false}, {2, "", " +", true}, {1, "Kaputt", " new", true}};
    for (const auto& c : cases) {
        sheets.calls.clear();
        sheets.failure = c.failure;
        f.Set(1).flags |= CSF_Modified;
        const size_t errors = f.questions.errors.size();
        EXPECT_EQ(f.exports.ExportSetSpreadsheet(1, path.c_str(), c.modeIndex), *c.failure == 0) << c.modeIndex;
        const std::string item = "Datensatz2|Zweite|" + (c.commented ? path : std::string()) + "|3";
        EXPECT_EQ(sheets.calls, (std::vector<std::string>{path + c.mode, item})) << c.modeIndex;
        EXPECT_EQ((f.Set(1).flags & CSF_Modified) != 0, *c.failure != 0) << c.modeIndex;
        EXPECT_EQ(f.questions.errors.size(), errors + (*c.failure ? 1 : 0));
    }
    EXPECT_NE(f.questions.errors.back().find("Kaputt"), std::string::npos);
    EXPECT_FALSE(f.exports.ExportSetSpreadsheet(9, path.c_str(), 1));
}

// The ASYST export asks for the file, then for the comment that proposes
// the first set's title; a cancelled comment writes nothing.
TEST(SetExports, AsystExportAsksForFileAndComment)
{
    Fixture f;
    (void)f.store.SetSetName(0, "Erste Reihe");
    f.Set(1).Y = Arry();
    const std::string path = PathOf("asyst.dat");
    std::remove(path.c_str());
    f.host.comment.clear();
    f.questions.fileAnswers.push_back({path});
    EXPECT_FALSE(f.exports.ExportAsyst(List({0, 1})));
    EXPECT_FALSE(PathExists(path.c_str()));
    ASSERT_EQ(f.questions.dialogsAsked.size(), 1u);
    EXPECT_EQ(f.questions.dialogsAsked[0].caption, "Datensatz nach Asyst exportieren (*.DAT)");
    EXPECT_EQ(f.host.captions, std::vector<std::string>{
                                   path + "|Erste Reihe|Hinweis: Nur der aktuelle Datenausschnitt wird gespeichert!"});

    f.host.comment = "Messreihe";
    f.questions.fileAnswers.push_back({path});
    EXPECT_TRUE(f.exports.ExportAsyst(List({0, 1})));
    EXPECT_EQ(f.host.errors, std::vector<std::string>{
                                 "Fehler beim Schreiben der Datei|Nicht alle Datensätze konnten geschrieben werden!"});
    EXPECT_FALSE(f.Set(0).flags & CSF_Modified);
    EXPECT_TRUE(f.Set(1).flags & CSF_Modified);
    AsystDataFile r;
    ASSERT_EQ(r.Open(path.c_str(), 0), nullptr);
    EXPECT_EQ(r.DataSetCount(), 2u);
    std::string comment;
    ASSERT_EQ(r.ReadComment(0, comment), nullptr);
    EXPECT_EQ(comment, "Messreihe");
}

}  // namespace ORV_UNITY_ID
