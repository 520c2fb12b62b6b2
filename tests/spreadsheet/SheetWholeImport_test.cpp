/*
 * Imports whole sheets from a workbook held in memory and checks the arrays, texts, sheet name and
 * error text that come out. The workbook turns a grid of strings into cells and hands them over
 * either as nested arrays or packed, so the main cases run once for each form. It gives no cells
 * before the used range is bound, and it records the start flags, the cell limit and the closing
 * for the tests to check. A request can also pass the workbook by and go to a callback for ranges,
 * and failures come back as -1 with a text.
 */
#include "spreadsheet/SheetWholeImport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "data/d2DSet.h"
#include "spreadsheet/CellValue.h"
#include "spreadsheet/SheetAutomationError.h"
#include "spreadsheet/SheetCells.h"
#include "spreadsheet/SheetImport.h"
#include "spreadsheet/SheetRequest.h"
#include "spreadsheet/SpreadSheetApp.h"
#include "support/NullSheetApp.h"

namespace ORV_UNITY_ID {

namespace {

using Grid = std::vector<std::vector<std::string>>;

// A workbook of one sheet "Messung" whose used range is the grid: numbers
// where a cell reads as one, "" empty, texts otherwise.
class GridWorkbook : public NullSheetApp {
public:
    void SheetByName(const std::string& name) override
    {
        if (name != "Messung")
            throw SheetAutomationError("getByName", "no such element");
    }
    void SheetByIndex(int i) override
    {
        if (i != 0)
            throw SheetAutomationError("getByIndex", "index out of bounds");
    }
    std::string SheetName() override { return "Messung"; }
    void BindUsedRange(const SheetRequest&) override { bound = true; }
    int ReadRange(CellValue& out, int limit) override
    {
        // The limit is recorded but not applied, so the tests can check which one the import asked
        // for.
        cellLimit = limit;
        if (!bound)
            return 0;
        std::vector<CellValue> rows;
        for (const auto& row : grid) {
            std::vector<CellValue> cells;
            for (const auto& s : row) {
                // A cell is a number when strtod uses up the whole string: "2.5" is one, "L1" is a
                // text. An empty string also leaves end at a nul, which is why emptiness is tested
                // first.
                char* end = nullptr;
                const double v = std::strtod(s.c_str(), &end);
                // A leading ' keeps a number as a text, as the office keeps
                // one it cannot read.
                cells.push_back(s.empty()                        ? CellValue()
                                : s[0] == '\''                   ? CellValue::Text(s.substr(1))
                                : *end == 0                      ? CellValue::Double(v)
                                                                 : CellValue::Text(s));
            }
            // The sheet is an array cell whose elements are array cells again, one for each row.
            rows.push_back(CellValue::Array(CellArray::Row(std::move(cells))));
        }
        out = CellValue::Array(CellArray::Row(std::move(rows)));
        return 1;
    }
    // Packed as the office's cells are packed while they are read.
    int ReadCells(SheetCells& out, int limit) override
    {
        if (!packed)
            return NullSheetApp::ReadCells(out, limit);
        // Reading through ReadRange gives both forms the same cells and records the limit here as
        // well.
        CellValue whole;
        const int result = ReadRange(whole, limit);
        if (result == 0)
            return 0;
        const auto& rows = whole.array->cells;
        // The width comes from the first row, so the rows of a grid have to be equally long. An
        // empty grid gets width 1, because it has no first row to measure.
        auto cells = std::make_shared<PackedCells>(rows.empty() ? 1 : rows[0].array->cells.size(), rows.size());
        for (const auto& row : rows)
            for (const auto& cell : row.array->cells)
                cells->Append(CellValue(cell));
        // The nested form is cleared, so the import has just the packed cells to work from.
        out.value = CellValue();
        out.packed = std::move(cells);
        return result;
    }
    void Close() override { closed = true; }
    bool Start(const std::string&, int, int flags) override
    {
        startFlags = flags;
        // The reason travels as an argument of its own, apart from the method and the message; the
        // error text of a failed load shows the reason alone.
        if (!loadFailure.empty())
            throw SheetAutomationError("LoadComponentFromURL", "at ./framework/source/loadenv/loadenv.cxx:189", 0,
                                       loadFailure);
        // False means the application did not start, which gives another error text than an
        // exception does.
        return startable;
    }

    Grid grid;
    bool packed = false;
    bool bound = false;
    bool closed = false;
    bool startable = true;
    std::string loadFailure;  // the reason a load fails for, when it does
    // Stays -1 until Start is called, which shows whether the workbook was used at all.
    int startFlags = -1;
    int cellLimit = 0;
};

// Lists the values in the order a sheet is read, so the expectations can be written like the grid.
// An array whose rank is neither 1 nor 2 gives an empty list, which stands for an array not
// filled.
std::vector<double> Values(const Arry& a)
{
    std::vector<double> out;
    if (a.Rank() == 1) {
        for (uint32_t i = 0; i < a.GetSize1D(); ++i)
            out.push_back(a.GetDouble1D(i));
    } else if (a.Rank() == 2) {
        // Dimension 0 counts columns and dimension 1 rows, so the row loop has to be the outer
        // one.
        for (uint32_t j = 0; j < a.GetDimSize(1); ++j)
            for (uint32_t i = 0; i < a.GetDimSize(0); ++i) {
                // The element is read as a double without asking for its type, so this holds for
                // arrays of doubles.
                const uint32_t at[2] = {i, j};
                out.push_back(*reinterpret_cast<const double*>(a.ElemAddress(at, 1)));
            }
    }
    return out;
}

std::vector<std::string> Texts(const SheetImport& s)
{
    std::vector<std::string> out;
    for (size_t i = 0; i < s.Count(); ++i) {
        std::string t;
        s.GetText(i, t);
        out.push_back(t);
    }
    return out;
}

// The range test changes targetSet and sets sheetNumber to 0 to leave the whole-sheet path; the
// other tests keep targetSet at 0.
SheetRequest Request(uint32_t flags)
{
    SheetRequest r;
    r.flags = flags;
    r.targetSet = 0;
    return r;
}

const Grid kNumbers = {{"1", "2", "3", "4"}, {"5", "6", "7", "8"}, {"9", "10", "11", "12"}};
const Grid kLabelled = {{"Name", "a", "b", "c"}, {"L1", "1", "2", "3"}, {"L2", "4", "5", "6"}, {"L3", "7", "8", "9"}};

}  // namespace

TEST(SheetWholeImport, FlagsChooseTheArraysTheirLayoutAndTheTexts)
{
    // In the flags, 0x1, 0x2 and 0x4 ask for X, Y and Z. With 0x8 the first columns become X and
    // Y, and with 0x10 added X is the first row instead.
    struct Case {
        const char* name;
        Grid grid;
        uint32_t flags;
        // Flags 0x7 on the labelled grid first drop the header row and the label column, leaving 1
        // to 9. The top row then gives X {2, 3}, the first column Y {4, 7} and the rest Z {5, 6,
        // 8, 9}; the corner 1 goes to none of them.
        std::vector<double> x, y, z;
        std::vector<uint32_t> zDims;  // columns, rows
        uint8_t twoD;
        // Texts are expected row by row. Empty cells among headers are left out, as with "Zeit"
        // and "Strom", but the case that takes every cell as text keeps its empty one.
        std::vector<std::string> texts;
    } cases[] = {
        {"Z only", kNumbers, 0x4, {}, {}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, {4, 3}, 0, {}},
        {"header row and label column", kLabelled, 0x7, {2, 3}, {4, 7}, {5, 6, 8, 9}, {2, 2}, 0,
         {"Name", "a", "b", "c", "L1", "L2", "L3"}},
        {"X and Y as columns", kNumbers, 0x8 | 0x3, {1, 5, 9}, {2, 6, 10}, {}, {}, 1, {}},
        {"X as the first row", kNumbers, 0x8 | 0x10 | 0x1, {1, 2, 3, 4}, {}, {}, {}, 1, {}},
        {"X above Z", kNumbers, 0x5, {1, 2, 3, 4}, {}, {5, 6, 7, 8, 9, 10, 11, 12}, {4, 2}, 0, {}},
        {"Y beside Z", kNumbers, 0x6, {}, {1, 5, 9}, {2, 3, 4, 6, 7, 8, 10, 11, 12}, {3, 3}, 0, {}},
        {"headers kept in the data", kLabelled, 0x2000 | 0x4, {}, {}, {}, {}, 0,
         {"Name", "a", "b", "c", "L1", "L2", "L3"}},
        {"first row only scanned", {{"t", "u"}, {"v", "2"}}, 0x400 | 0x4, {}, {}, {}, {}, 0, {"t", "u"}},
        {"header in the first row", {{"t", "u"}, {"1", "2"}}, 0x400 | 0x4, {}, {}, {1, 2}, {2, 1}, 0, {"t", "u"}},
        {"no header scan", {{"1", "2"}, {"3", "4"}}, 0x600 | 0x4, {}, {}, {1, 2, 3, 4}, {2, 2}, 0, {}},
        {"every cell as text", {{"a", "1"}, {"", "2.5"}}, 0x800 | 0x1000, {}, {}, {}, {}, 0, {"a", "1", "", "2.5"}},
        // The program's own layout: entries down the first column, the cells
        // beside them empty, the values below.
        {"own export as lines", {{"Datensatz1", ""}, {"Titel", ""}, {"1.5", "2"}, {"2.25", "3"}}, 0x8 | 0x3,
         {1.5, 2.25}, {2, 3}, {}, {}, 1, {"Datensatz1", "Titel"}},
        {"own export without a title", {{"Datensatz1", ""}, {"", ""}, {"Kommentar", ""}, {"1.5", "2"}, {"2.25", "3"}},
         0x8 | 0x3, {1.5, 2.25}, {2, 3}, {}, {}, 1, {"Datensatz1", "Kommentar"}},
        {"header with a merged cell", {{"Zeit", "", "Strom"}, {"1", "2", "3"}}, 0x4, {}, {}, {1, 2, 3}, {3, 1}, 0,
         {"Zeit", "Strom"}},
        {"no array wanted", kLabelled, 0, {}, {}, {}, {}, 0, {"Name", "a", "b", "c", "L1", "L2", "L3"}},
    };
    for (const bool packed : {false, true})
        for (const auto& c : cases) {
            SCOPED_TRACE(packed ? "packed" : "as handed over");
            GridWorkbook app;
            app.packed = packed;
            app.grid = c.grid;
            d3DSet set;
            SheetImport import(&set);
            // Starts with old content, because a successful import has to clear it.
            std::string error = "old";
            const int result = ImportWholeSheet(app, "a.xls", import, error, Request(c.flags), nullptr);
            // Texts in every cell count as invalid values and read as NaN.
            const bool numbersOnly = std::string(c.name) != "headers kept in the data" &&
                                     std::string(c.name) != "first row only scanned" &&
                                     std::string(c.name) != "every cell as text";
            // The excluded cases are recognised by name, so renaming one of them changes which
            // checks run. For them the result and the arrays are not compared, just the texts and
            // the checks after this block.
            if (numbersOnly) {
                EXPECT_EQ(result, 0) << c.name << ": " << error;
                EXPECT_EQ(error, "") << c.name;
                EXPECT_EQ(Values(set.X), c.x) << c.name;
                EXPECT_EQ(Values(set.Y), c.y) << c.name;
                EXPECT_EQ(Values(set.Z), c.z) << c.name;
                if (!c.zDims.empty()) {
                    EXPECT_EQ(set.Z.GetDimSize(0), c.zDims[0]) << c.name;
                    EXPECT_EQ(set.Z.GetDimSize(1), c.zDims[1]) << c.name;
                }
                // Without a requested array the layout mark is not compared.
                if (c.flags & 7) {
                    EXPECT_EQ(set.twoD, c.twoD) << c.name;
                }
            }
            EXPECT_EQ(Texts(import), c.texts) << c.name;
            EXPECT_EQ(import.SourceName(), "Messung");
            EXPECT_EQ(app.startFlags, 2);
            EXPECT_EQ(app.cellLimit, 1000000);
            EXPECT_TRUE(app.closed) << c.name;
        }
}

// Rows of empty cells above the first text or number are skipped as a
// leading empty column is; numbers the office keeps as texts (below the
// smallest normal double) are numbers, not header texts; a sheet without a
// number gives nothing and says so.
TEST(SheetWholeImport, EmptyRowsOnTopTinyNumbersAndSheetsWithoutNumbers)
{
    const double nan = std::nan("");
    // In "tiny numbers as texts" the workbook strips the apostrophe and hands over the text
    // 4.9E-324. It has to arrive as the first X value and not among the header texts.
    const struct {
        const char* name;
        Grid grid;
        uint32_t flags;
        int result;
        // There is no list for Y, so the case asking for X and Y is checked by its X column.
        std::vector<double> x, z;
        std::vector<std::string> texts;
    } cases[] = {
        {"empty rows on top", {{"", ""}, {"", ""}, {"1", "2"}, {"3", "4"}}, 0x4, 0, {}, {1, 2, 3, 4}, {}},
        {"empty rows and column on top", {{"", "", ""}, {"", "1", "2"}}, 0x4, 0, {}, {1, 2}, {}},
        {"empty rows above a header", {{"", ""}, {"Zeit", "Strom"}, {"1", "2"}}, 0x4, 0, {}, {1, 2}, {"Zeit", "Strom"}},
        {"empty row below the texts is data", {{"Datensatz1", ""}, {"", ""}, {"1", "2"}}, 0x4, 0, {}, {nan, nan, 1, 2},
         {"Datensatz1"}},
        {"tiny numbers as texts", {{"Datensatz1", ""}, {"'4.9E-324", "'1e-310"}, {"1.5", "2"}}, 0x8 | 0x3, 0,
         {4.9e-324, 1.5}, {}, {"Datensatz1"}},
        {"texts only", {{"Zeit", "Strom"}, {"a", "b"}}, 0x4, -1, {}, {}, {"Zeit", "Strom", "a", "b"}},
        {"empty texts only", {{"Datensatz1", ""}, {"", ""}}, 0x8 | 0x3, -1, {}, {}, {"Datensatz1"}},
    };
    // Vector equality would fail on the NaN values that empty cells in the data turn into, so two
    // NaN count as equal here.
    const auto same = [](const std::vector<double>& a, const std::vector<double>& b) {
        if (a.size() != b.size())
            return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (!(a[i] == b[i] || (std::isnan(a[i]) && std::isnan(b[i]))))
                return false;
        return true;
    };
    for (const bool packed : {false, true})
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (packed ? ", packed" : ""));
            GridWorkbook app;
            app.packed = packed;
            app.grid = c.grid;
            d3DSet set;
            SheetImport import(&set);
            std::string error;
            EXPECT_EQ(ImportWholeSheet(app, "a.xls", import, error, Request(c.flags), nullptr), c.result) << error;
            EXPECT_EQ(error, c.result == 0 ? "" : kSheetNoSuitableData);
            // Checked after failures too: the texts are collected even when the sheet has no
            // number to import.
            EXPECT_EQ(Texts(import), c.texts);
            if (c.result == 0) {
                EXPECT_TRUE(same(Values(set.X), c.x));
                EXPECT_TRUE(same(Values(set.Z), c.z)) << Values(set.Z).size();
            }
            EXPECT_TRUE(app.closed);
        }
}

// Row and column counts read the cells asked for up to the read bound;
// without them the import's limit cuts a range at its data.
TEST(SheetWholeImport, CountsReadUpToTheReadBound)
{
    // Counts of -1 and 0 both mean that no count is given, so just the 3 raises the limit from
    // 1000000 to 4000000.
    for (const int rows : {-1, 0, 3}) {
        GridWorkbook app;
        app.grid = kNumbers;
        d3DSet set;
        SheetImport import(&set);
        SheetRequest request = Request(0x4);
        request.rowCount = rows;
        std::string error;
        EXPECT_EQ(ImportWholeSheet(app, "a.xls", import, error, request, nullptr), 0) << error;
        EXPECT_EQ(app.cellLimit, rows > 0 ? 4000000 : 1000000) << rows;
    }
}

TEST(SheetWholeImport, ARequestWithoutASheetGoesToTheRangeImport)
{
    for (const int target : {-1, 3}) {
        GridWorkbook app;
        SheetImport import;
        SheetRequest request = Request(0x4);
        request.sheetNumber = 0;
        request.targetSet = target;
        // The callback is expected to get 0 or 1, so -5 would show that it was not called.
        int mode = -5;
        std::string error;
        // Result 7 and the error "range" are arbitrary marks that have to come back unchanged.
        const int result = ImportWholeSheet(app, "a.xls", import, error, request, [&](int m, std::string& e) {
            mode = m;
            e = "range";
            return 7;
        });
        EXPECT_EQ(result, 7);
        // A negative target gives mode 1, the target 3 gives mode 0.
        EXPECT_EQ(mode, target < 0 ? 1 : 0);
        EXPECT_EQ(error, "range");
        EXPECT_EQ(app.startFlags, -1);
    }
}

TEST(SheetWholeImport, FailuresGiveTheirTextsAndMinusOne)
{
    {
        GridWorkbook app;
        app.grid = kNumbers;
        SheetImport import;
        SheetRequest request = Request(0x4);
        request.sheetName.Assign("Fehlt");
        std::string error;
        EXPECT_EQ(ImportWholeSheet(app, "a.xls", import, error, request, nullptr), -1);
        // The fixed sentence is followed by the exception's own text in parentheses, made of the
        // method and the message.
        EXPECT_EQ(error, "Kann Excel nicht zum Dateiimport aktivieren!\n\r(getByName: no such element)");
        // The sheet is looked up after the start, so the workbook is open when the lookup fails
        // and still has to be closed.
        EXPECT_TRUE(app.closed);
    }
    {
        GridWorkbook app;
        app.startable = false;
        SheetImport import;
        std::string error;
        EXPECT_EQ(ImportWholeSheet(app, "a.xls", import, error, Request(0x4), nullptr), -1);
        EXPECT_EQ(error, kSheetAppNotStarted);
    }
    {
        // The office runs but cannot load the file as a workbook.
        GridWorkbook app;
        app.loadFailure = "Die Datei ist kein Tabellendokument.";
        SheetImport import;
        std::string error;
        EXPECT_EQ(ImportWholeSheet(app, "brief.xls", import, error, Request(0x4), nullptr), -1);
        // The method name and source position of the exception stay out of the text once it
        // carries a reason.
        EXPECT_EQ(error, "Kann Excel nicht zum Dateiimport aktivieren!\n\r(Die Datei ist kein Tabellendokument.)");
    }
    {
        // One column cannot give X and Y as lines.
        GridWorkbook app;
        app.grid = {{"1"}, {"2"}};
        d3DSet set;
        SheetImport import(&set);
        std::string error;
        EXPECT_EQ(ImportWholeSheet(app, "a.xls", import, error, Request(0x8 | 0x3), nullptr), -1);
        EXPECT_EQ(error, kSheetNoSuitableData);
    }
    {
        // No texts wanted: neither the headers nor the sheet's name.
        GridWorkbook app;
        app.grid = kNumbers;
        d3DSet set;
        // With -1 the import takes no texts, so the sheet name that other imports report stays
        // empty here.
        SheetImport import(&set, -1);
        std::string error;
        EXPECT_EQ(ImportWholeSheet(app, "a.xls", import, error, Request(0x4), nullptr), 0);
        EXPECT_EQ(import.SourceName(), "");
        EXPECT_EQ(import.Count(), 0u);
    }
}

TEST(SheetWholeImport, AReasonIsCutSoThatItsParenthesisFits)
{
    const std::string text(500, 't');
    const std::string reason(500, 'r');
    const std::string s = SheetReasonText(text, reason.c_str());
    // Both parts are cut: 349 characters of text, 3 for the line break and opening parenthesis, 46
    // left for the reason and 1 for the closing parenthesis make 399.
    EXPECT_EQ(s.size(), 399u);
    EXPECT_EQ(s.substr(0, 352), std::string(349, 't') + "\n\r(");
    EXPECT_EQ(s.back(), ')');
    EXPECT_EQ(SheetReasonText("Kurz", "Grund"), "Kurz\n\r(Grund)");
}

}  // namespace ORV_UNITY_ID
