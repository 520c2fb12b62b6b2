/*
 * Runs ExportToSpreadsheet against an in-memory workbook, so the whole export path can be tested
 * without a spreadsheet application. A test fills a d3DSet with values, wraps it in a SheetImport
 * with its text entries, exports it to a temporary path and then compares the recorded cells, the
 * call log, the error text and the files left on disk. The log tells refusals apart: an empty log
 * means the export stopped before Start, and a single entry with startable off means it got that
 * far and no further. Cell writes go to the sheet last bound by SheetByIndex, which has to come
 * first.
 */
#include "spreadsheet/SheetExport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "base/TextEncoding.h"
#include "data/d2DSet.h"
#include "spreadsheet/CellValue.h"
#include "spreadsheet/SheetAutomationError.h"
#include "spreadsheet/SheetImport.h"
#include "spreadsheet/SpreadSheetApp.h"
#include "support/NullSheetApp.h"
#include "support/TestEnv.h"
#include "support/ZipArchive.h"

namespace ORV_UNITY_ID {

namespace {

namespace fs = std::filesystem;

// A workbook of named sheets whose cells hold texts or printed numbers, and
// that stores itself as those cells, one "sheet!column,row=value" a line.
class FakeWorkbook : public NullSheetApp {
public:
    // The cells are sparse: a position that was never written has no map entry. Keys order by
    // column first and row second, which also fixes the line order in Contents.
    struct Sheet {
        std::string name;
        std::map<std::pair<int, int>, std::string> cells;  // (column, row)
    };

    int BindSheets() override { return SheetCount(); }
    void SheetByIndex(int i) override
    {
        // An index out of range throws as an application error instead of being clamped, so an
        // export that binds a sheet it has not inserted yet fails visibly.
        if (i < 0 || i >= SheetCount())
            throw SheetAutomationError("getByIndex", "index out of bounds");
        bound = i;
    }
    std::string SheetName() override { return sheets.at(size_t(bound)).name; }
    void DeleteSurplusSheets(int n) override
    {
        // Sheets are cut from the end, so with three sheets and n = 1 the first one stays with its
        // cells. With n or fewer sheets nothing changes.
        if (SheetCount() > n)
            sheets.resize(size_t(n));
    }
    int SheetCount() override { return static_cast<int>(sheets.size()); }
    void Save() override { log.push_back("save"); }
    void SaveAs(const std::string& path, int code) override
    {
        // Path and code are recorded before anything can fail, so a test can still ask where a
        // failed save was headed. SaveAs leaves no log entry; savedAs is its trace.
        savedAs = path;
        savedCode = code;
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        // A failing save first leaves a truncated file on disk, as an interrupted write would, and
        // then throws. The stream closes while the exception unwinds, so the partial file really
        // exists when the export has to clean up.
        if (failSaveAfter >= 0) {
            out << Contents().substr(0, size_t(failSaveAfter));
            throw SheetAutomationError("storeAsURL", "Schreibfehler beim Speichern");
        }
        out << Contents();
    }
    void Close() override { log.push_back("close"); }
    bool Start(const std::string& path, int code, int flags) override
    {
        // The call is logged before the result is returned, so a refused start leaves one entry
        // too. A new .xlsx workbook logs "start '' 51 0": empty path, format code, flags.
        log.push_back("start '" + path + "' " + std::to_string(code) + " " + std::to_string(flags));
        return startable;
    }
    // After this no sheet is bound, and a cell write throws until SheetByIndex is called again.
    void Release() override { bound = -1; }
    void InsertSheet(int n, const std::string& name) override
    {
        // A taken name throws, so the export has to find a free name itself when it appends to a
        // workbook that already uses it.
        for (const Sheet& s : sheets)
            if (s.name == name)
                throw SheetAutomationError("insertNewByName", "name taken");
        // The new sheet takes position n and later sheets move up by one, while bound keeps its
        // number. With an empty name the position supplies one: n = 4 gives "Sheet5".
        sheets.insert(sheets.begin() + n, Sheet{name.empty() ? "Sheet" + std::to_string(n + 1) : name, {}});
    }
    void RenameSheet(const std::string& name) override
    {
        // The address comparison leaves out the bound sheet itself, so giving a sheet the name it
        // already has is no conflict.
        for (const Sheet& s : sheets)
            if (s.name == name && &s != &sheets[size_t(bound)])
                throw SheetAutomationError("setName", "name taken");
        sheets.at(size_t(bound)).name = name;
    }
    void SetCellText(int column, int row, const std::string& text) override { Put(column, row, text); }
    void WriteLine(const Arry& values, int column, int row, bool asColumn) override
    {
        // Only one coordinate advances with i: the row when asColumn is set, the column otherwise.
        // A line of three values from (0, 2) as a column fills rows 2, 3 and 4 of column 0.
        for (uint32_t i = 0; i < values.GetSize1D(); ++i)
            Put(column + (asColumn ? 0 : int(i)), row + (asColumn ? int(i) : 0), Number(values.GetDouble1D(i)));
    }
    int WriteMatrix(const Arry& values, int column, int row) override
    {
        // Anything but a two-dimensional array is refused, because the loops below read exactly
        // two extents.
        if (values.Rank() != 2)
            throw SheetAutomationError("setDataArray", "Das Feld ist nicht zweidimensional.", 1);
        // The first array index runs across the columns and the second down the rows, so element
        // {2, 1} written at (1, 3) lands in column 3, row 4. The result is the number of columns
        // filled.
        for (uint32_t i = 0; i < values.GetDimSize(0); ++i)
            for (uint32_t j = 0; j < values.GetDimSize(1); ++j) {
                const uint32_t at[2] = {i, j};
                Put(column + int(i), row + int(j), Number(*reinterpret_cast<const double*>(values.ElemAddress(at, 1))));
            }
        return static_cast<int>(values.GetDimSize(0));
    }

    // A cell that was never written and one holding an empty text both read as "". An expected ""
    // therefore shows that nothing visible is there, not that no write took place.
    std::string Cell(size_t sheet, int column, int row) const
    {
        const auto& cells = sheets.at(sheet).cells;
        auto it = cells.find({column, row});
        return it == cells.end() ? std::string() : it->second;
    }
    // Sheets come in workbook order and cells by column, then row, for example
    // "Tabelle1!0,1=Titel". The order depends on the cells alone, so a saved file can be compared
    // with this text byte for byte.
    std::string Contents() const
    {
        std::ostringstream out;
        for (const Sheet& s : sheets)
            for (const auto& [at, v] : s.cells)
                out << s.name << "!" << at.first << "," << at.second << "=" << v << "\n";
        return out.str();
    }
    std::vector<std::string> Names() const
    {
        std::vector<std::string> out;
        for (const Sheet& s : sheets)
            out.push_back(s.name);
        return out;
    }

    std::vector<Sheet> sheets = {{"Tabelle1", {}}};
    // Holds Start, Save and Close in call order. Cell writes and SaveAs are not logged, so "close"
    // as the last entry does not by itself say that a save took place.
    std::vector<std::string> log;
    std::string savedAs;
    int savedCode = -1;
    int failSaveAfter = -1;  // >= 0: SaveAs writes that many bytes and fails
    bool startable = true;
    // -1 means no sheet is bound. Converted to size_t it is a huge index, so sheets.at throws
    // std::out_of_range instead of writing to some sheet.
    int bound = -1;

private:
    // A stream prints six significant digits by default: 81.5 stays "81.5" and 3 becomes "3", but
    // 1234567 would turn into "1.23457e+06". Test values have to stay short enough to compare as
    // text.
    static std::string Number(double v)
    {
        std::ostringstream s;
        s << v;
        return s.str();
    }
    void Put(int column, int row, const std::string& v) { sheets.at(size_t(bound)).cells[{column, row}] = v; }
};

// Builds a one-dimensional array of doubles; the extent goes in as a one-element list because
// InitN takes a rank and a pointer to that many extents.
Arry Line(std::vector<double> v)
{
    Arry a;
    const int32_t n = static_cast<int32_t>(v.size());
    a.InitN(ArryElemType::Double, 1, &n);
    for (uint32_t i = 0; i < v.size(); ++i)
        *reinterpret_cast<double*>(a.Elem1D(i)) = v[i];
    return a;
}

// An item named by its entries, writing set.
SheetImport Item(d3DSet& set, std::vector<std::string> entries)
{
    // The item is given the address of the set, so the tests declare the set first and keep it
    // alive until the export has returned.
    SheetImport item(&set);
    for (const auto& e : entries)
        item.AppendText(e);
    return item;
}

// x is i and y is i * i + 0.5, so for n = 10 the last pair is 9 and 81.5. The half keeps every y
// from being a whole number, so swapped columns would show. Set2D(true) makes the set a plain X
// and Y pair.
void PairSet(d3DSet& set, int n)
{
    std::vector<double> x, y;
    for (int i = 0; i < n; ++i) {
        x.push_back(i);
        y.push_back(i * i + 0.5);
    }
    set.X = Line(x);
    set.Y = Line(y);
    set.Set2D(true);
}

// A file that cannot be opened reads as an empty string, without an error. Where a missing file
// and an empty one must be told apart, the tests also ask fs::exists.
std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The order of a directory listing is unspecified, so the callers compare it only with lists of a
// single name. A leftover temporary file would show up as a second one.
std::vector<std::string> FolderFiles(const std::string& dir)
{
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir))
        out.push_back(e.path().filename().string());
    return out;
}

// Workbooks and other files as other programs leave them: the header of a
// compound document (the binary workbook format), the packages of the XML
// formats, a picture, a page.
constexpr char kCompoundHeaderBytes[] =
    "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\x3E\0\x03\0\xFE\xFF";
// The length is passed explicitly because the bytes contain zeros, at which a string built from
// the bare pointer would end. The 1 taken off is the terminator of the literal.
const std::string kCompoundHeader(kCompoundHeaderBytes, sizeof kCompoundHeaderBytes - 1);
constexpr char kPngHeaderBytes[] = "\x89PNG\r\n\x1A\n\0\0\0\rIHDR\0\0\x02\x80\0\0\x01\xE0\x08\x02\0\0\0";
const std::string kPngHeader(kPngHeaderBytes, sizeof kPngHeaderBytes - 1);

// The stream is a temporary that closes at the end of the statement, so the bytes are in the file
// when the function returns. Earlier content is dropped.
void WriteBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The parts are stubs without cells, just enough for the package to be taken as a workbook. A
// package with the same content types entry but a word part is refused in the append test, so that
// entry alone does not decide.
void WriteXlsx(const std::string& path)
{
    WriteZipArchive(path, {{"[Content_Types].xml", "<?xml version=\"1.0\"?><Types/>"},
                           {"_rels/.rels", "<Relationships/>"},
                           {"xl/workbook.xml", "<workbook><sheets><sheet name=\"Tabelle1\"/></sheets></workbook>"},
                           {"xl/worksheets/sheet1.xml", "<worksheet><sheetData/></worksheet>"}});
}

// The type completes the media type in the mimetype entry, and nothing else differs. "spreadsheet"
// is accepted for appending and "text" refused on the strength of that one entry.
void WriteOpenDocument(const std::string& path, const char* type)
{
    WriteZipArchive(path, {{"mimetype", std::string("application/vnd.oasis.opendocument.") + type},
                           {"content.xml", "<office:document-content/>"},
                           {"META-INF/manifest.xml", "<manifest:manifest/>"}});
}

}  // namespace

TEST(SheetExport, FormatCodeFollowsTheExtension)
{
    // Case does not matter and only the last extension counts, so "a.csv.xlsx" gives 51. A name
    // without an extension gets 39, the same as .xls.
    const std::pair<const char*, int> cases[] = {{"a.csv", 6},  {"a.CSV", 6},   {"a.txt", 20}, {"a.asc", 20},
                                                 {"a.xlsx", 51}, {"a.ods", 60}, {"a.html", 44}, {"a.HTM", 44},
                                                 {"a.xls", 39},  {"a", 39},     {"a.csv.xlsx", 51}};
    for (const auto& [path, code] : cases)
        EXPECT_EQ(SheetFormatCode(path), code) << path;
}

TEST(SheetExport, TextFilesTakeOneSetAndNoAppendBeforeAnyStart)
{
    // One set into a text file is written by the program itself, without
    // the application.
    struct Case {
        const char* name;
        size_t sets;
        bool append;
        const char* error;
    } cases[] = {{"a.csv", 2, false, kSheetTextFileOneSet}, {"a.txt", 1, true, kSheetTextFileOneSet},
                 {"a.asc", 1, true, kSheetTextFileOneSet},  {"a.csv", 1, false, ""},
                 {"a.xlsx", 2, false, kSheetAppNotStarted}};
    for (const auto& c : cases) {
        FakeWorkbook app;
        // With the start refused, a case that needs the application ends in kSheetAppNotStarted,
        // while the single-set a.csv case must still succeed.
        app.startable = false;
        d3DSet set;
        PairSet(set, 3);
        std::vector<SheetImport> items;
        for (size_t i = 0; i < c.sets; ++i)
            items.push_back(Item(set, {"Datensatz" + std::to_string(i + 1)}));
        std::string error;
        EXPECT_EQ(ExportToSpreadsheet(app, TestTempPath(c.name), c.append, items.data(), items.size(), error),
                  std::string(c.error).empty())
            << c.name;
        EXPECT_EQ(error, c.error) << c.name;
        // This compares pointers, not text, so a row that expects a start has to name the constant
        // itself rather than repeat its wording.
        EXPECT_EQ(app.log.empty(), c.error != kSheetAppNotStarted) << c.name;
    }
}

// The three cases cover too few sheets (two inserted), too many (two deleted) and a matching count
// (renamed only). The result is one sheet per set, in the order of the items.
TEST(SheetExport, SheetsAreTrimmedInsertedAndNamedPerSet)
{
    struct Case {
        int defaultSheets;
        size_t sets;
        std::vector<std::string> names;
    } cases[] = {{1, 3, {"Datensatz1", "Datensatz2", "Datensatz3"}},
                 {3, 1, {"Datensatz1"}},
                 {3, 3, {"Datensatz1", "Datensatz2", "Datensatz3"}}};
    for (const auto& c : cases) {
        FakeWorkbook app;
        app.sheets.clear();
        for (int i = 0; i < c.defaultSheets; ++i)
            app.sheets.push_back({"Tabelle" + std::to_string(i + 1), {}});
        d3DSet set;
        PairSet(set, 2);
        std::vector<SheetImport> items;
        for (size_t i = 0; i < c.sets; ++i)
            items.push_back(Item(set, {"Datensatz" + std::to_string(i + 1)}));
        const std::string target = TestTempPath("sheets.xlsx");
        std::string error;
        EXPECT_TRUE(ExportToSpreadsheet(app, target, false, items.data(), items.size(), error)) << error;
        EXPECT_EQ(app.Names(), c.names);
        // Without append the application starts with an empty path, not with the target, so the
        // export works on a new workbook.
        EXPECT_EQ(app.log.front(), "start '' 51 0");
        EXPECT_EQ(app.log.back(), "close");
    }
}

TEST(SheetExport, AppendingFillsNewSheetsAfterTheOldOnes)
{
    FakeWorkbook app;
    app.sheets = {{"A", {{{0, 0}, "a"}}}, {"B", {{{0, 0}, "b"}}}, {"C", {}}, {"D", {}}};
    const std::string target = TestTempPath("append.xls");
    // The file only has to pass the format check for .xls; the old sheets come from the fake and
    // are not read from these bytes.
    WriteBytes(target, kCompoundHeader + std::string(488, '\0'));
    d3DSet set;
    PairSet(set, 2);
    std::vector<SheetImport> items = {Item(set, {"Datensatz1", "Titel"}), Item(set, {"A"})};
    std::string error;
    EXPECT_TRUE(ExportToSpreadsheet(app, target, true, items.data(), items.size(), error)) << error;
    EXPECT_EQ(app.log.front(), "start '" + target + "' 39 0");
    // A name an old sheet has gets the first free number.
    EXPECT_EQ(app.Names(), (std::vector<std::string>{"A", "B", "C", "D", "Datensatz1", "A (2)"}));
    EXPECT_EQ(app.Cell(0, 0, 0), "a");
    EXPECT_EQ(app.Cell(1, 0, 0), "b");
    // Sheet 4 is the first new one. Its two entries fill rows 0 and 1, so the values begin in row
    // 2, where column 1 holds the first y, 0.5.
    EXPECT_EQ(app.Cell(4, 0, 1), "Titel");
    EXPECT_EQ(app.Cell(4, 1, 2), "0.5");
    EXPECT_EQ(ReadAll(target), app.Contents());
}

TEST(SheetExport, EntriesGoDownTheFirstColumnAndValuesFollow)
{
    FakeWorkbook app;
    d3DSet set;
    PairSet(set, 10);
    SheetImport item = Item(set, {"Datensatz1", "Titel", "Kommentar"});
    std::string error;
    ASSERT_TRUE(ExportToSpreadsheet(app, TestTempPath("pairs.ods"), false, &item, 1, error)) << error;
    EXPECT_EQ(app.savedCode, 60);
    EXPECT_EQ(app.Cell(0, 0, 0), "Datensatz1");
    EXPECT_EQ(app.Cell(0, 0, 1), "Titel");
    EXPECT_EQ(app.Cell(0, 0, 2), "Kommentar");
    // Three entries take rows 0 to 2, so pair i stands in row 3 + i. The tenth pair ends in row
    // 12, and row 13 must be empty.
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(app.Cell(0, 0, 3 + i), std::to_string(i));
        std::ostringstream y;
        y << i * i + 0.5;
        EXPECT_EQ(app.Cell(0, 1, 3 + i), y.str());
    }
    EXPECT_EQ(app.Cell(0, 1, 12), "81.5");
    EXPECT_EQ(app.Cell(0, 0, 13), "");
    // One entry names the sheet and stands above the values too, and empty
    // entries at the end are left out: no row of empty cells lies between
    // the texts and the values, where a reader would take it for values.
    FakeWorkbook one;
    SheetImport named = Item(set, {"Nur"});
    ASSERT_TRUE(ExportToSpreadsheet(one, TestTempPath("one.ods"), false, &named, 1, error)) << error;
    EXPECT_EQ(one.Cell(0, 0, 0), "Nur");
    EXPECT_EQ(one.Cell(0, 0, 1), "0");
    FakeWorkbook untitled;
    SheetImport plain = Item(set, {"Datensatz1", "", ""});
    ASSERT_TRUE(ExportToSpreadsheet(untitled, TestTempPath("plain.ods"), false, &plain, 1, error)) << error;
    EXPECT_EQ(untitled.Cell(0, 0, 0), "Datensatz1");
    EXPECT_EQ(untitled.Cell(0, 0, 1), "0");
    FakeWorkbook commented;
    // An empty entry between two others keeps its row, since dropping it would move the comment up
    // into the title's place. The values therefore start in row 3, not 2.
    SheetImport noTitle = Item(set, {"Datensatz1", "", "Kommentar"});
    ASSERT_TRUE(ExportToSpreadsheet(commented, TestTempPath("comment.ods"), false, &noTitle, 1, error)) << error;
    EXPECT_EQ(commented.Cell(0, 0, 1), "");
    EXPECT_EQ(commented.Cell(0, 0, 2), "Kommentar");
    EXPECT_EQ(commented.Cell(0, 0, 3), "0");
}

TEST(SheetExport, AGridPutsXAcrossYDownAndZBesideWithAnEmptyCorner)
{
    d3DSet set;
    set.X = Line({1, 2, 3});
    set.Y = Line({10, 20});
    const int32_t extents[2] = {3, 2};
    set.Z.InitN(ArryElemType::Double, 2, extents);
    for (uint32_t i = 0; i < 3; ++i)
        for (uint32_t j = 0; j < 2; ++j) {
            // Z[i][j] is 100 * i + j, so each value names its own indices: 201 is i = 2, j = 1.
            // With the X row and Y column in front it belongs in column 3, row 2 of the grid.
            const uint32_t at[2] = {i, j};
            *reinterpret_cast<double*>(set.Z.ElemAddress(at, 1)) = 100.0 * i + j;
        }
    struct Case {
        bool twoD;
        std::vector<std::tuple<int, int, std::string>> cells;  // column, row (from t), value
    } cases[] = {
        {false, {{0, 0, ""}, {1, 0, "1"}, {3, 0, "3"}, {0, 1, "10"}, {0, 2, "20"}, {1, 1, "0"}, {3, 2, "201"}}},
        // The same arrays without Z: X and Y side by side.
        {true, {{0, 0, "1"}, {0, 2, "3"}, {1, 0, "10"}, {1, 1, "20"}, {2, 0, ""}}},
    };
    for (const auto& c : cases) {
        set.Set2D(c.twoD);
        FakeWorkbook app;
        SheetImport item = Item(set, {"Datensatz1", "Feld"});
        std::string error;
        ASSERT_TRUE(ExportToSpreadsheet(app, TestTempPath("grid.xlsx"), false, &item, 1, error)) << error;
        // The two entries above push the block down, so the rows in the table are offset by 2.
        for (const auto& [column, row, value] : c.cells)
            EXPECT_EQ(app.Cell(0, column, 2 + row), value) << column << "," << row << " twoD " << c.twoD;
    }
}

TEST(SheetExport, AFailedSaveKeepsTheOldFileAndLeavesNoTemporaryFile)
{
    const std::string dir = TestTempPath("safe");
    fs::create_directories(dir);
    const std::string target = dir + "/book.xlsx";
    WriteXlsx(target);
    const std::string old = ReadAll(target);
    d3DSet set;
    PairSet(set, 5);
    SheetImport item = Item(set, {"Datensatz1"});

    for (const bool append : {false, true}) {
        // The old content is restored for each round, so the append case does not depend on what
        // the round before left behind.
        WriteBytes(target, old);
        FakeWorkbook app;
        app.failSaveAfter = 7;
        std::string error;
        EXPECT_FALSE(ExportToSpreadsheet(app, target, append, &item, 1, error));
        EXPECT_EQ(error, "storeAsURL: Schreibfehler beim Speichern") << "append " << append;
        EXPECT_EQ(ReadAll(target), old);
        // The partial file of the failed save must be gone again, leaving the target alone in its
        // folder.
        EXPECT_EQ(FolderFiles(dir), std::vector<std::string>{"book.xlsx"});
        EXPECT_EQ(app.log.back(), "close");
        // The document went to a file beside the target with its extension.
        EXPECT_EQ(fs::path(app.savedAs).parent_path(), fs::path(target).parent_path());
        EXPECT_EQ(fs::path(app.savedAs).extension(), ".xlsx");
        EXPECT_NE(app.savedAs, target);
    }

    // The same target with a working save: now the old file is replaced by the new contents, and
    // again no temporary file remains.
    FakeWorkbook app;
    std::string error;
    EXPECT_TRUE(ExportToSpreadsheet(app, target, false, &item, 1, error)) << error;
    EXPECT_EQ(ReadAll(target), app.Contents());
    EXPECT_EQ(FolderFiles(dir), std::vector<std::string>{"book.xlsx"});

}

TEST(SheetExport, ATargetThatIsAFolderOrInAMissingFolderIsRefusedBeforeAnyStart)
{
    const std::string dir = TestTempPath("folders");
    // The folder carries a workbook's name, so the extension alone cannot tell it from a file.
    fs::create_directories(dir + "/Messung.xlsx");
    d3DSet set;
    PairSet(set, 5);
    SheetImport item = Item(set, {"Datensatz1"});
    const std::pair<std::string, std::string> cases[] = {
        {dir + "/fehlt/book.xlsx", std::string(kSheetFolderNotWritable) + "\n(Pfad/Datei nicht gefunden)"},
        {dir + "/Messung.xlsx", kSheetTargetIsFolder},
    };
    for (const auto& [target, message] : cases) {
        FakeWorkbook app;
        std::string error;
        EXPECT_FALSE(ExportToSpreadsheet(app, target, false, &item, 1, error));
        EXPECT_EQ(error, message) << target;
        EXPECT_TRUE(app.log.empty()) << target;
    }
    // The listing also proves that the missing folder "fehlt" was not created on the way to the
    // refusal.
    EXPECT_EQ(FolderFiles(dir), std::vector<std::string>{"Messung.xlsx"});
    EXPECT_TRUE(fs::is_directory(dir + "/Messung.xlsx"));
}

TEST(SheetExport, AppendingTakesOnlyAWorkbookOfTheFormatItsNameSays)
{
    const std::string dir = TestTempPath("append");
    fs::create_directories(dir);
    struct Case {
        const char* name;
        std::function<void(const std::string&)> make;
        const char* format;  // null: taken
    } cases[] = {
        {"bild.xls", [](const std::string& p) { WriteBytes(p, kPngHeader + std::string(20000, '\x5A')); },
         "Excel 97-2003 (*.xls)"},
        {"neu.xls", [](const std::string& p) { WriteXlsx(p); }, "Excel 97-2003 (*.xls)"},
        {"leer.xls", [](const std::string& p) { WriteBytes(p, ""); }, "Excel 97-2003 (*.xls)"},
        {"fehlt.xls", [](const std::string&) {}, "Excel 97-2003 (*.xls)"},
        {"text.xlsx", [](const std::string& p) { WriteBytes(p, "Zeit;Strom\n1;2\n"); }, "Excel-Arbeitsmappe (*.xlsx)"},
        {"brief.xlsx",
         [](const std::string& p) {
             // This is a well-formed package of the same family, but its main part is a text
             // document, so being a ZIP archive with content types is not enough.
             WriteZipArchive(p, {{"[Content_Types].xml", "<Types/>"}, {"word/document.xml", "<w:document/>"}});
         },
         "Excel-Arbeitsmappe (*.xlsx)"},
        {"tabelle.xlsx", [](const std::string& p) { WriteOpenDocument(p, "spreadsheet"); },
         "Excel-Arbeitsmappe (*.xlsx)"},
        {"brief.ods", [](const std::string& p) { WriteOpenDocument(p, "text"); }, "OpenDocument-Tabelle (*.ods)"},
        {"alt.xls", [](const std::string& p) { WriteBytes(p, kCompoundHeader + std::string(4072, '\0')); }, nullptr},
        {"mappe.xlsx", [](const std::string& p) { WriteXlsx(p); }, nullptr},
        {"mappe.ods", [](const std::string& p) { WriteOpenDocument(p, "spreadsheet"); }, nullptr},
        {"seite.html", [](const std::string& p) { WriteBytes(p, "\xEF\xBB\xBF\n<html><table></table></html>"); },
         nullptr},
    };
    d3DSet set;
    PairSet(set, 3);
    SheetImport item = Item(set, {"Datensatz1"});
    for (const auto& c : cases) {
        const std::string target = dir + "/" + c.name;
        c.make(target);
        const bool existed = fs::exists(target);
        const std::string before = ReadAll(target);
        FakeWorkbook app;
        // Every case returns false this way. An accepted file is recognised by getting as far as
        // the refused start, a rejected one by the format message and an empty log.
        app.startable = false;
        std::string error;
        EXPECT_FALSE(ExportToSpreadsheet(app, target, true, &item, 1, error));
        if (c.format) {
            EXPECT_EQ(error, "Die Zieldatei ist keine Arbeitsmappe im Format " + std::string(c.format) +
                                 ";\ndie Datensätze können nicht angehängt werden!")
                << c.name;
            EXPECT_TRUE(app.log.empty()) << c.name;
        } else {
            EXPECT_EQ(error, kSheetAppNotStarted) << c.name;
            EXPECT_EQ(app.log.size(), 1u) << c.name;
        }
        // Neither outcome may touch the target: "fehlt.xls" must still be missing afterwards, and
        // the others must keep their bytes.
        EXPECT_EQ(fs::exists(target), existed) << c.name;
        EXPECT_EQ(ReadAll(target), before) << c.name;
    }
}

TEST(SheetExport, SetsTheFormatCannotHoldAreRefusedBeforeAnyStart)
{
    struct Case {
        // The size counts the entries and, for a grid, the X row and Y column. With one entry,
        // 65535 points need 65536 rows and still fit .xls, while 65536 need 65537 and do not. A
        // grid of 300 x 2 with one entry needs 301 columns and 1 + 1 + 2 = 4 rows.
        const char* name;
        uint32_t points;      // X and Y; 0: a grid of gridColumns x 2
        uint32_t gridColumns;
        size_t entries;
        const char* refused;  // columns x rows, or null
    } cases[] = {
        {"a.xls", 65535, 0, 1, nullptr},
        {"a.xls", 65536, 0, 1, "2 x 65537"},
        {"a.xls", 100000, 0, 3, "2 x 100003"},
        {"a.xls", 0, 255, 1, nullptr},
        {"a.xls", 0, 300, 1, "301 x 4"},
        {"a", 0, 300, 3, "301 x 6"},
        {"a.xlsx", 100000, 0, 3, nullptr},
        {"a.ods", 0, 300, 3, nullptr},
        {"a.xlsx", 1048576, 0, 1, "2 x 1048577"},
        {"a.ods", 0, 16384, 1, "16385 x 4"},
    };
    for (const auto& c : cases) {
        d3DSet set;
        if (c.points > 0) {
            // Only the extents matter here, so the elements are never given values: each case ends
            // before a cell is written.
            set.X.Init1D(ArryElemType::Double, c.points);
            set.Y.Init1D(ArryElemType::Double, c.points);
            set.Set2D(true);
        } else {
            set.X.Init1D(ArryElemType::Double, c.gridColumns);
            set.Y = Line({1, 2});
            const int32_t extents[2] = {int32_t(c.gridColumns), 2};
            set.Z.InitN(ArryElemType::Double, 2, extents);
            set.Set2D(false);
        }
        std::vector<std::string> entries = {"Datensatz1", "Titel", "Kommentar"};
        // Shortens the list to the first c.entries texts, none of which is empty, so each one
        // counts as a row.
        entries.resize(c.entries);
        d3DSet small;
        PairSet(small, 3);
        // The set that does not fit comes second: nothing is written for the first either.
        std::vector<SheetImport> items = {Item(small, {"Datensatz2"}), Item(set, entries)};
        const std::string target = TestTempPath(c.name);
        FakeWorkbook app;
        app.startable = false;
        std::string error;
        EXPECT_FALSE(ExportToSpreadsheet(app, target, false, items.data(), items.size(), error));
        const std::string label = std::string(c.name) + " " + std::to_string(c.points) + "/" + std::to_string(c.gridColumns);
        if (c.refused) {
            EXPECT_EQ(error, "Die installierte Tabellenkalkulation kann kein Feld der Größe " + std::string(c.refused) +
                                 " aufnehmen!")
                << label;
            EXPECT_TRUE(app.log.empty()) << label;
        } else {
            EXPECT_EQ(error, kSheetAppNotStarted) << label;
        }
        EXPECT_FALSE(fs::exists(target)) << label;
    }
}

TEST(SheetExport, AnApplicationMessageIsCutToTheErrorRoom)
{
    // Fails at the first text cell, after the application has started, so the test also covers
    // clean-up in the middle of writing.
    class Failing : public FakeWorkbook {
    public:
        void SetCellText(int, int, const std::string&) override
        {
            std::string message;
            for (int i = 0; i < 150; ++i)
                message += "\xC3\xA4";  // ä
            throw SheetAutomationError("setString", message);
        }
    } app;
    d3DSet set;
    PairSet(set, 2);
    SheetImport item = Item(set, {"Datensatz1", "Titel"});
    std::string error;
    EXPECT_FALSE(ExportToSpreadsheet(app, TestTempPath("cut.xlsx"), false, &item, 1, error));
    // The full text is "setString: " with 11 bytes plus 150 two-byte characters, 311 bytes in all.
    // 94 whole characters fit into 199 bytes (11 + 188). The lower bound of 198 allows for one
    // byte given up so that no character is split, which the UTF-8 check confirms.
    EXPECT_LE(error.size(), 199u);
    EXPECT_GE(error.size(), 198u);
    EXPECT_TRUE(IsValidUtf8(error));
    EXPECT_EQ(error.rfind("setString", 0), 0u);
    EXPECT_EQ(app.log.back(), "close");
    EXPECT_FALSE(fs::exists(TestTempPath("cut.xlsx")));
}

}  // namespace ORV_UNITY_ID
