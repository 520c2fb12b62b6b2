// A marked workbook range into data sets: split by rows or columns with the
// first line as X (shared or each set's own), titled by the range's texts or
// "Zeile %d", kept as a field or as a line in space, and nothing stored after
// a cancel; and a program's sheet read into set n or its array.
#include "spreadsheet/SheetSetImport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "base/NewStr.h"
#include "data/DataLoader.h"
#include "data/DataSetStore.h"
#include "data/ImportFakes.h"
#include "data/QuelmoData.h"
#include "data/TextImportFakes.h"
#include "data/d2DSet.h"
#include "spreadsheet/SheetImport.h"
#include "spreadsheet/SheetRangeImport.h"
#include "spreadsheet/SheetRequest.h"
#include "support/NullSheetApp.h"

namespace ORV_UNITY_ID {

namespace {

// A field of rows x cols (first size the columns) with 10 * row + col.
void FillField(Arry& z, uint32_t rows, uint32_t cols)
{
    const int32_t extents[2] = {static_cast<int32_t>(cols), static_cast<int32_t>(rows)};
    z.InitN(ArryElemType::Double, 2, extents);
    for (uint32_t r = 0; r < rows; ++r)
        for (uint32_t c = 0; c < cols; ++c) {
            const uint32_t at[2] = {c, r};
            *reinterpret_cast<double*>(z.ElemAddress(at, 1)) = 10.0 * r + c;
        }
}

// The range the user "marked" and the answer of the field dialog.
class RangeUi : public SheetSetImportUi {
public:
    int ImportRange(const std::string& path, SheetImport& sheet, int mode, std::string& error) override
    {
        paths.push_back(path);
        modes.push_back(mode);
        if (result < 0) {
            error = failure;
            return result;
        }
        FillField(sheet.target->Z, rows, cols);
        sheet.headerDirection = textDirection;
        for (const std::string& t : texts)
            sheet.AppendText(t);
        sheet.SetSourceName("Messung");
        sheet.notice = notice;
        return result;
    }
    int AskField(SheetFieldOptions& o, int r, bool line3D) override
    {
        ++asked;
        seenResult = r;
        line3DEnabled = line3D;
        o = options;
        return answer;
    }

    int result = 1, rows = 3, cols = 3, textDirection = 0;
    std::vector<std::string> texts;
    std::string notice;
    std::string failure;
    SheetFieldOptions options{true, false, true, true};
    int answer = SFA_COLUMNS;
    int asked = 0, seenResult = -1;
    bool line3DEnabled = false;
    std::vector<std::string> paths;
    std::vector<int> modes;
};

struct SetsFixture {
    SetsFixture() : importer(store, host) { request.fileName = "/tmp/mappe.xlsx"; request.target = 0; }
    void Run() { ImportSheetIntoSets(importer, request, ui); }
    const QuelmoData& Set(uint32_t n) { return *store.GetSet(n); }
    std::string Title(uint32_t n) { return Set(n).Title() ? Set(n).Title() : ""; }

    DataSetStore store;
    ScriptedImportHost host;
    DataImporter importer;
    ImportRequest request;
    RangeUi ui;
};

}  // namespace

TEST(SheetSetImport, ColumnsUnderNamesBecomeSetsTitledAgainstTheFirstColumn)
{
    // A 4 x 3 range whose first row names the columns: the range import
    // collects the names and reads the 3 x 3 numbers below.
    SetsFixture f;
    f.ui.texts = {"Zeit", "Strom", "Spannung"};
    f.ui.result = 3;
    f.Run();
    EXPECT_FALSE(f.request.Failed());
    EXPECT_EQ(f.ui.modes, (std::vector<int>{0}));
    EXPECT_EQ(f.host.recent, (std::vector<std::string>{"/tmp/mappe.xlsx"}));
    ASSERT_EQ(f.store.SetCount(), 2u);
    EXPECT_EQ(f.Title(0), "Strom vs. Zeit (mappe.xlsx, Messung)");
    EXPECT_EQ(f.Title(1), "Spannung vs. Zeit (mappe.xlsx, Messung)");
    EXPECT_EQ(ImportedValues(f.Set(0).X), (std::vector<double>{0, 10, 20}));
    EXPECT_EQ(ImportedValues(f.Set(0).Y), (std::vector<double>{1, 11, 21}));
    EXPECT_EQ(ImportedValues(f.Set(1).Y), (std::vector<double>{2, 12, 22}));
    EXPECT_EQ(f.request.setsRead, 2);
}

TEST(SheetSetImport, LaterSetsShareTheFirstAbscissaUnlessEachGetsItsOwn)
{
    for (bool own : {false, true}) {
        SetsFixture f;
        f.ui.options.ownX = own;
        f.Run();
        ASSERT_EQ(f.store.SetCount(), 2u) << own;
        EXPECT_EQ(ImportedValues(f.Set(1).X), (std::vector<double>{0, 10, 20})) << own;
        const bool shared = f.Set(0).X.Elem1D(0) == f.Set(1).X.Elem1D(0);
        EXPECT_EQ(shared, !own);
    }
}

TEST(SheetSetImport, TitlesAndAbscissaFollowTheSplitAndTheChecks)
{
    struct Case {
        const char* name;
        int result;
        int answer;
        bool firstAsX;
        bool sheetComment, fileComment;
        std::vector<std::string> texts;
        int textDirection;
        std::vector<std::string> titles;
        std::vector<double> firstX;
    } cases[] = {
        // rows without a numeric first row and without texts: no X
        {"rows", 2, SFA_ROWS, true, false, false, {}, 0, {"Zeile 1", "Zeile 2", "Zeile 3"}, {}},
        // the first column not taken: X counts the rows, no X name
        {"index", 1, SFA_COLUMNS, false, false, false, {"a", "b"}, 0, {"a", "b", "Spalte 3"}, {0, 1, 2}},
        // names down the first column name rows, not columns
        {"dropped", 1, SFA_COLUMNS, true, false, false, {"a", "b"}, 1, {"Spalte 2", "Spalte 3"}, {0, 10, 20}},
        // row names with the first row as X
        {"row names", 1, SFA_ROWS, true, true, false, {"t", "u"}, 1, {"u vs. t (Messung)", "Zeile 3 vs. t (Messung)"},
         {0, 1, 2}},
    };
    for (const Case& c : cases) {
        SetsFixture f;
        f.ui.result = c.result;
        f.ui.answer = c.answer;
        f.ui.options = {c.firstAsX, false, c.sheetComment, c.fileComment};
        f.ui.texts = c.texts;
        f.ui.textDirection = c.textDirection;
        f.Run();
        std::vector<std::string> titles;
        for (uint32_t n = 0; n < f.store.SetCount(); ++n)
            titles.push_back(f.Title(n));
        EXPECT_EQ(titles, c.titles) << c.name;
        ASSERT_GT(f.store.SetCount(), 0u) << c.name;
        EXPECT_EQ(ImportedValues(f.Set(0).X), c.firstX) << c.name;
    }
}

TEST(SheetSetImport, ThreeRowsMakeOneLineInSpace)
{
    SetsFixture f;
    f.ui.rows = 3;
    f.ui.cols = 4;
    f.ui.result = 1;
    f.ui.answer = SFA_LINE3D;
    f.Run();
    EXPECT_TRUE(f.ui.line3DEnabled);
    ASSERT_EQ(f.store.SetCount(), 1u);
    EXPECT_EQ(ImportedValues(f.Set(0).X), (std::vector<double>{0, 1, 2, 3}));
    EXPECT_EQ(ImportedValues(f.Set(0).Y), (std::vector<double>{10, 11, 12, 13}));
    EXPECT_EQ(ImportedValues(f.Set(0).Z), (std::vector<double>{20, 21, 22, 23}));
    EXPECT_EQ(f.Title(0), "Excel-Import (mappe.xlsx, Messung)");

    // Four rows of three columns need both result bits.
    SetsFixture g;
    g.ui.rows = 4;
    g.ui.answer = SFA_CANCEL;
    g.Run();
    EXPECT_FALSE(g.ui.line3DEnabled);
}

TEST(SheetSetImport, ARangeWithoutChoicesIsKeptWithItsTexts)
{
    SetsFixture f;
    f.ui.result = 0;
    f.ui.texts = {"x", "y"};
    f.Run();
    EXPECT_EQ(f.ui.asked, 0);
    ASSERT_EQ(f.store.SetCount(), 1u);
    EXPECT_EQ(f.Set(0).Z.GetDimSize(0), 3u);
    EXPECT_EQ(f.Title(0), "y vs. x (mappe.xlsx, Messung)");
}

// How the marked file was read, where the office was handed a reading
// the file allows besides another, is told under "Excel-Import"; the sets
// are read all the same.
TEST(SheetSetImport, TheNoticeOfTheReadingIsShownAndTheSetsRead)
{
    SetsFixture f;
    f.request.fileName = "/tmp/paare.csv";
    f.ui.result = 0;
    f.ui.notice = "Die Kommas der Datei trennen die Spalten.";
    f.Run();
    ASSERT_EQ(f.store.SetCount(), 1u);
    ASSERT_EQ(f.host.log.size(), 1u);
    EXPECT_EQ(f.host.log[0], "file|Excel-Import|/tmp/paare.csv :\n\nDie Kommas der Datei trennen die Spalten.");

    SetsFixture plain;
    plain.ui.result = 0;
    plain.Run();
    EXPECT_TRUE(plain.host.log.empty());
}

TEST(SheetSetImport, CancelAndFailureStoreNothing)
{
    SetsFixture cancelled;
    cancelled.ui.answer = SFA_CANCEL;
    cancelled.Run();
    EXPECT_EQ(cancelled.store.SetCount(), 0u);
    EXPECT_FALSE(cancelled.request.Failed());
    EXPECT_TRUE(cancelled.host.log.empty());

    for (const char* failure : {"", "Keine Daten gefunden!"}) {
        SetsFixture f;
        f.ui.result = -1;
        f.ui.failure = failure;
        f.Run();
        EXPECT_EQ(f.store.SetCount(), 0u);
        EXPECT_EQ(f.request.target, -2);
        ASSERT_TRUE(f.request.Failed());
        EXPECT_EQ(*f.request.result, failure);
        EXPECT_TRUE(f.host.recent.empty());
    }
}

namespace {

// A sheet "Messung" of 3 rows x 4 columns of numbers under a header row.
class HeaderSheet : public NullSheetApp {
public:
    bool Start(const std::string& path, int, int) override
    {
        started.push_back(path);
        return true;
    }
    std::string SheetName() override { return "Messung"; }
    int ReadRange(CellValue& out, int) override
    {
        std::vector<std::vector<CellValue>> rows(1);
        for (const char* t : {"a", "b", "c", "d"})
            rows[0].push_back(CellValue::Text(t));
        for (int r = 0; r < 3; ++r) {
            rows.emplace_back();
            for (int c = 0; c < 4; ++c)
                rows.back().push_back(CellValue::Double(10.0 * r + c));
        }
        out = SheetRows(rows);
        return 1;
    }
    std::vector<std::string> started;
};

struct SheetFixture {
    SheetFixture() : loader(store, host, text)
    {
        (void)store.InsertSets(0, 2);
        path = ImportTestPath("sheetset", "mappe.xlsx");
        std::ofstream(path) << "x";
    }
    bool Read(SheetRequest& r, SpreadSheetApp* app, const char* name)
    {
        return ImportSheetIntoSet(loader, app, ui, name, 1, r);
    }

    DataSetStore store;
    ScriptedImportHost host;
    ScriptedTextImportUi text;
    DataLoader loader;
    RangeUi ui;
    HeaderSheet sheet;
    std::string path;
};

}  // namespace

TEST(SheetSetImportRequest, TheStoreFlagFillsSetNAndNamesIt)
{
    SheetFixture f;
    SheetRequest r;
    r.targetSet = 1;
    r.flags = SheetFillZ;
    NewStr texts;
    r.textOutput = &texts;
    ASSERT_TRUE(f.Read(r, &f.sheet, f.path.c_str()));
    EXPECT_EQ(f.sheet.started, (std::vector<std::string>{f.path}));
    EXPECT_EQ(f.store.SetCount(), 2u);
    const QuelmoData& set = *f.store.GetSet(1);
    EXPECT_EQ(set.Z.GetDimSize(0), 4u);
    EXPECT_EQ(set.Z.GetDimSize(1), 3u);
    EXPECT_STREQ(set.Title(), " (mappe.xlsx, Messung)");
    EXPECT_EQ(std::string(set.Comment()), f.path);
    EXPECT_EQ(MultiStrCount(texts.Text()), 5);
    EXPECT_STREQ(MultiStrEntry(texts, 0), "Messung");
    EXPECT_STREQ(MultiStrEntry(texts, 1), "a");
    EXPECT_TRUE(f.host.log.empty());
}

TEST(SheetSetImportRequest, WithoutTheStoreFlagTheArrayTakesTheValues)
{
    SheetFixture f;
    SheetRequest r;
    Arry target;
    r.targetArray = &target;
    r.flags = SheetFillZ | SheetOmitSheetName;
    NewStr texts;
    r.textOutput = &texts;
    ASSERT_TRUE(f.Read(r, &f.sheet, f.path.c_str()));
    EXPECT_EQ(target.GetDimSize(0), 4u);
    EXPECT_TRUE(f.store.GetSet(1)->Z.IsEmpty());
    EXPECT_STREQ(MultiStrEntry(texts, 0), "a");
}

TEST(SheetSetImportRequest, RefusalsAndFailuresAnswerFalse)
{
    SheetFixture f;
    SheetRequest r;
    r.targetSet = 1;
    // No such set: nothing is asked or started.
    EXPECT_FALSE(ImportSheetIntoSet(f.loader, &f.sheet, f.ui, f.path.c_str(), 2, r));
    EXPECT_TRUE(f.sheet.started.empty());
    // No application: the error under "Excel-Import".
    EXPECT_FALSE(f.Read(r, nullptr, f.path.c_str()));
    ASSERT_EQ(f.host.log.size(), 1u);
    EXPECT_EQ(f.host.log[0], "file|Excel-Import|" + f.path + " :\n\n" + kSheetAppNotStarted);
    // Sheet 0 without a name: the user marks the range (mode 0 with a set).
    r.sheetNumber = 0;
    f.ui.result = -1;
    EXPECT_FALSE(f.Read(r, &f.sheet, f.path.c_str()));
    EXPECT_EQ(f.ui.modes, (std::vector<int>{0}));
}

// Counts beyond the read bound, read up to the data: the set is stored and
// the user is told under "Excel-Import" how many cells were read.
TEST(SheetSetImportRequest, AReadOfFewerCellsThanAskedIsToldBesideTheStoredSet)
{
    struct CutSheet : HeaderSheet {
        int ReadRange(CellValue& out, int limit) override
        {
            HeaderSheet::ReadRange(out, limit);
            return 2;
        }
    } sheet;
    SheetFixture f;
    SheetRequest r;
    r.targetSet = 1;
    r.flags = SheetFillZ;
    r.rowCount = 1000006;
    r.columnCount = 4;
    ASSERT_TRUE(f.Read(r, &sheet, f.path.c_str()));
    EXPECT_EQ(f.store.GetSet(1)->Z.GetDimSize(1), 3u);
    ASSERT_EQ(f.host.log.size(), 1u);
    EXPECT_EQ(f.host.log[0], "file|Excel-Import|" + f.path + " :\n\n" +
                                 "Eingelesen wurden nur 4 x 4 Zellen, bis zu den letzten Daten des angefragten "
                                 "Bereichs; er ist größer als die höchstens 4000000 Zellen eines Imports.");
}

TEST(SheetSetImportRequest, AWorkbookCommentIsNoProposal)
{
    // Set n's file names the workbook unless it is one already (then the
    // dialog asks, which the test's file data cannot answer).
    for (bool workbook : {false, true}) {
        SheetFixture f;
        const std::string other = ImportTestPath("sheetset", workbook ? "alt.xls" : "alt.dat");
        std::ofstream(other) << "x";
        f.store.GetSet(1)->SetComment(other.c_str());
        SheetRequest r;
        r.targetSet = 1;
        const bool read = f.Read(r, &f.sheet, nullptr);
        EXPECT_EQ(read, !workbook);
        EXPECT_EQ(f.sheet.started.size(), workbook ? 0u : 1u);
    }
}

}  // namespace ORV_UNITY_ID
