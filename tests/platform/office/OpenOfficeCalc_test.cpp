/*
 * Drives OpenOfficeCalc against a real office process: the tests write, save and export workbooks,
 * then read them back through the same connection and compare cells, names and messages. A global
 * environment prepares the profile folder and creates the shared UnoOffice, which Office() starts
 * at its first use. The helpers build matrices whose values tell their own position, open a sheet
 * and return its cells by row, and wrap data sets as export items. Because the tests share one
 * process, each closes its document before it ends. The last tests deal with the start itself: a
 * killed office, a slow one and a missing one.
 */
#include "platform/office/OpenOfficeCalc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iterator>
#include <limits>
#include <memory>
#include <random>
#include <vector>

#include "app/Quelmo.h"
#include "app/QuelmoApp.h"
#include "base/Arry.h"
#include "data/DataSetStore.h"
#include "data/QuelmoData.h"
#include "data/d2DSet.h"
#include "platform/QtOfficeProcess.h"
#include "platform/office/UnoOffice.h"
#include "spreadsheet/CellValue.h"
#include "spreadsheet/SheetApplication.h"
#include "spreadsheet/SheetAutomationError.h"
#include "spreadsheet/SheetExport.h"
#include "spreadsheet/SheetImport.h"
#include "spreadsheet/SheetWholeImport.h"
#include "spreadsheet/SheetRequest.h"
#include "spreadsheet/pSA.h"
#include "support/ScriptedPrompts.h"
#include "support/TestEnv.h"

namespace ORV_UNITY_ID {

namespace {

// Stays null in a run that makes the profile, because SetUp returns before creating it. Office()
// dereferences it unchecked, so tests meant for that run must not call Office().
std::unique_ptr<UnoOffice> g_office;

namespace fs = std::filesystem;

// The profile the setup test makes once per build folder (the test programs
// sit in its tests/ folder), and the file that says it is whole.
fs::path MadeProfile()
{
    // The link leads to the running test program, so the folder is found whatever the working
    // directory is.
    return fs::read_symlink("/proc/self/exe").parent_path() / "office-profile";
}

fs::path MadeMarker()
{
    // The marker lies beside the profile folder, not in it. Copying the profile therefore does not
    // take the marker along, and removing the folder does not remove it.
    return MadeProfile().string() + ".ready";
}

long long StartMs(UnoOffice& office, bool& up)
{
    // The steady clock is used because a change of the system time during the start would falsify
    // the duration.
    const auto start = std::chrono::steady_clock::now();
    up = office.Ensure();
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
}

// One office per test process, on a copy of the made profile, started
// before the first test and ended after the last. With
// ORV_OFFICE_MAKE_PROFILE=1 (the setup test) the profile is made instead:
// an office started on an empty profile fills it and is ended.
class OfficeEnvironment : public ::testing::Environment {
public:
    // Has two modes. With the variable set it starts and ends an office of its own and leaves
    // g_office null; otherwise it fills the profile folder and creates g_office, leaving the call
    // of Ensure to Office().
    void SetUp() override
    {
        ::setenv("ORV_OFFICE_HEADLESS", "1", 1);
        OfficeStartOptions options = UnoOffice::DefaultOptions();
        std::error_code ec;
        bool up = false;
        if (const char* make = std::getenv("ORV_OFFICE_MAKE_PROFILE"); make && std::string(make) == "1") {
            // A marker means an earlier run finished the profile, so nothing is started again.
            if (fs::exists(MadeMarker()))
                return;
            // Without the marker, a folder found here comes from an attempt that did not finish.
            // It is removed so that the office fills an empty profile.
            fs::remove_all(MadeProfile(), ec);
            options.profileDir = MadeProfile().string();
            UnoOffice office(options);
            const long long ms = StartMs(office, up);
            std::printf("Office started on a new profile in %lld ms (%s)\n", ms,
                        up ? "connected" : office.LastError().c_str());
            // The office is ended before the marker is written, and the marker is written only
            // after a successful connection. A failed start leaves no marker, and the next run
            // begins again.
            office.Shutdown();
            if (up)
                std::ofstream(MadeMarker()) << ms << "\n";
            return;
        }
        fs::create_directories(options.profileDir, ec);
        // Without a made profile nothing is copied, and the office starts on whatever the folder
        // holds.
        if (fs::exists(MadeMarker()))
            fs::copy(MadeProfile(), options.profileDir, fs::copy_options::recursive | fs::copy_options::overwrite_existing,
                     ec);
        g_office = std::make_unique<UnoOffice>(options);
    }
    void TearDown() override
    {
        // The pointer is null after a run that made the profile. Resetting it here destroys the
        // object before the static objects of the program are destroyed.
        if (g_office)
            g_office->Shutdown();
        g_office.reset();
    }
};

// The variable exists for its initializer, which registers the environment before main runs.
// GoogleTest takes ownership of the object, so it is not deleted here.
const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new OfficeEnvironment);

// The process's office, started at the first use (suites that need none
// start none).
UnoOffice& Office()
{
    // The lambda runs once per process and its result is kept. A failed first start is not tried
    // again here, and a later loss of the office does not change the value.
    static const bool started = [] {
        bool up = false;
        const long long ms = StartMs(*g_office, up);
        std::printf("Office started on a copied profile in %lld ms (%s)\n", ms,
                    up ? "connected" : g_office->LastError().c_str());
        return up;
    }();
    // Checked at every call, so each test that needs the office fails when the start failed. An
    // ASSERT cannot be used in a function that returns a value.
    EXPECT_TRUE(started);
    return *g_office;
}

// Values 10 * row + column in columns x rows cells from A1.
Arry Matrix(int columns, int rows)
{
    // Dimension 0 is the column and dimension 1 the row. Matrix(2, 3) has the extents {2, 3}, and
    // its element {1, 2} holds 10 * 2 + 1 = 21, so a value read back tells which cell it came
    // from.
    Arry m;
    const int32_t extents[2] = {columns, rows};
    m.InitN(ArryElemType::Double, 2, extents);
    for (uint32_t c = 0; c < uint32_t(columns); ++c)
        for (uint32_t r = 0; r < uint32_t(rows); ++r) {
            const uint32_t at[2] = {c, r};
            *reinterpret_cast<double*>(m.ElemAddress(at, 1)) = 10.0 * r + c;
        }
    return m;
}

// Reads the bound range, converts the cells to a two-dimensional array of doubles and flattens it.
// The caller must have bound a range first; result receives the return value of ReadRange.
std::vector<double> Read(OpenOfficeCalc& calc, int limit, int* result = nullptr)
{
    CellValue cells;
    const int r = calc.ReadRange(cells, limit);
    if (result)
        *result = r;
    pSA cursor(cells);
    Arry values;
    // Read2D returns null on success.
    EXPECT_EQ(cursor.Read2D(values), nullptr);
    std::vector<double> out;
    // Rows form the outer loop although columns are dimension 0, so the numbers come out line by
    // line: a 2 x 2 matrix gives 0, 1, 10, 11.
    for (uint32_t row = 0; row < values.GetDimSize(1); ++row)
        for (uint32_t c = 0; c < values.GetDimSize(0); ++c) {
            const uint32_t at[2] = {c, row};
            out.push_back(*reinterpret_cast<const double*>(values.ElemAddress(at, 1)));
        }
    return out;
}

// A new workbook with one sheet holding the matrix.
void NewBook(OpenOfficeCalc& calc, int columns, int rows)
{
    // A failed ASSERT leaves only this helper; the calling test goes on with its next statement.
    ASSERT_TRUE(calc.Start("", 0, 0));
    ASSERT_GE(calc.BindSheets(), 1);
    calc.SheetByIndex(0);
    // The matrix starts in column 0, row 0, and the call is expected to return the number of
    // columns.
    EXPECT_EQ(calc.WriteMatrix(Matrix(columns, rows), 0, 0), columns);
}

// The cells of sheet i of the workbook at path, read through the office.
std::vector<std::vector<CellValue>> SheetCells(OpenOfficeCalc& calc, const std::string& path, int i,
                                              std::string* name = nullptr)
{
    // The result is indexed [row][column], counted from the first used cell. The rows are copied
    // out before the document is closed.
    std::vector<std::vector<CellValue>> out;
    EXPECT_TRUE(calc.Start(path, SheetFormatCode(path.c_str()), SheetStartReadOnly));
    calc.BindSheets();
    calc.SheetByIndex(i);
    if (name)
        *name = calc.SheetName();
    // A default request narrows nothing, so the whole used area is bound.
    calc.BindUsedRange(SheetRequest());
    CellValue cells;
    // The result 1 stands for the range as it was bound; a range replaced by the used area gives
    // 2.
    EXPECT_EQ(calc.ReadRange(cells, 0), 1);
    for (const auto& row : cells.array->cells)
        out.push_back(row.array->cells);
    calc.Close();
    return out;
}

// Opens the workbook read-only and lists its sheets in workbook order, so that comparing the list
// also checks where new sheets were inserted.
std::vector<std::string> SheetNames(OpenOfficeCalc& calc, const std::string& path)
{
    std::vector<std::string> out;
    EXPECT_TRUE(calc.Start(path, SheetFormatCode(path.c_str()), SheetStartReadOnly));
    const int n = calc.BindSheets();
    for (int i = 0; i < n; ++i) {
        calc.SheetByIndex(i);
        out.push_back(calc.SheetName());
    }
    calc.Close();
    return out;
}

Arry Values(std::vector<double> v)
{
    Arry a;
    a.Init1D(ArryElemType::Double, static_cast<uint32_t>(v.size()));
    // The elements lie one after another from the address of element 0, so one base pointer serves
    // the whole loop.
    for (uint32_t i = 0; i < v.size(); ++i)
        reinterpret_cast<double*>(a.Elem1D(0))[i] = v[i];
    return a;
}

// The item refers to the set and does not copy its data: a change made to the set afterwards
// appears in the next export. The set must therefore outlive the item. The first text serves as
// sheet name and as the first cell.
SheetImport ExportItem(d3DSet& set, const std::string& name)
{
    SheetImport item(&set);
    item.AppendText(name);
    return item;
}

}  // namespace

// Needs no office connection, so it can run in the process that made the profile, where g_office
// is null.
TEST(CalcOfficeProfile, IsMadeOncePerBuildFolder)
{
    EXPECT_TRUE(fs::exists(MadeMarker()));
    EXPECT_TRUE(fs::exists(MadeProfile() / "user"));
}

TEST(CalcOffice, OpensANamedWorkbookReadOnlyAndHidden)
{
    OpenOfficeCalc calc(Office());
    NewBook(calc, 2, 3);
    // Column 0, row 3 is the first row below the three matrix rows, which makes the used area four
    // rows high.
    calc.SetCellText(0, 3, "Zeit");
    // The blank and the # force the URL to be encoded, as %20 and %23. An unencoded # would begin
    // a fragment and cut the file name short.
    const std::string path = TestTempDir() + "/a b#1.xls";
    calc.SaveAs(path, 39);
    calc.Close();
    ASSERT_TRUE(std::filesystem::exists(path));

    ASSERT_TRUE(calc.Start(path, 39, SheetStartReadOnly));
    EXPECT_EQ(calc.LastProperties(), "ReadOnly=true;Hidden=true");
    // The folder is inserted as it stands, so the comparison holds as long as its path has no
    // characters that need encoding.
    EXPECT_EQ(calc.LastUrl(), "file://" + TestTempDir() + "/a%20b%231.xls");
    EXPECT_EQ(calc.DocumentUrl(), calc.LastUrl());
    SheetRequest request;
    ASSERT_TRUE(calc.SelectSheet(request));
    calc.BindUsedRange(request);
    CellValue cells;
    ASSERT_EQ(calc.ReadRange(cells, 0), 1);
    ASSERT_EQ(cells.array->cells.size(), 4u);
    EXPECT_EQ(cells.array->cells[3].array->cells[0].text, "Zeit");
    // Row 2, column 1 of the matrix: 10 * 2 + 1 = 21.
    EXPECT_EQ(cells.array->cells[2].array->cells[1].real, 21.0);
    calc.Close();
}

TEST(CalcOffice, ANewWorkbookTakesTheFilterOfItsFormat)
{
    // The flags decide on the properties besides the filter: 0 gives Hidden, 1 leaves it out, and
    // 3 leaves it out and adds ReadOnly. Format 39 adds no filter name.
    const struct {
        int code;
        int flags;
        const char* properties;
    } cases[] = {
        {44, 0, "FilterName=HTML (StarCalc);Hidden=true"},
        {6, 3, "FilterName=Text - txt - csv (StarCalc);ReadOnly=true"},
        {39, 1, ""},
    };
    OpenOfficeCalc calc(Office());
    for (const auto& c : cases) {
        ASSERT_TRUE(calc.Start("", c.code, c.flags));
        EXPECT_EQ(calc.LastUrl(), "private:factory/scalc");
        EXPECT_EQ(calc.LastProperties(), c.properties);
        calc.Close();
    }
    EXPECT_STREQ(CalcFilterName(51), "Calc Office Open XML");
    // A format without a filter gives an empty string and not null.
    EXPECT_STREQ(CalcFilterName(60), "");
}

TEST(CalcOffice, FirstRowAndCountsCountFromTheFirstCell)
{
    OpenOfficeCalc calc(Office());
    NewBook(calc, 3, 8);
    SheetRequest request;
    // Rows and columns count from 0. Rows 2 to 4 and the columns from 1 on give 21, 22, 31, 32,
    // 41, 42; the column count left at its default reaches to the last used column.
    request.firstRow = 2;
    request.rowCount = 3;
    request.firstColumn = 1;
    calc.BindUsedRange(request);
    EXPECT_EQ(Read(calc, 0), (std::vector<double>{21, 22, 31, 32, 41, 42}));
    // Only rows 2 to 7 hold numbers, but an explicit count is not cut to the used area: 20 rows of
    // one column give 20 values.
    request.rowCount = 20;  // beyond the used area
    request.columnCount = 1;
    calc.BindUsedRange(request);
    EXPECT_EQ(Read(calc, 0).size(), 20u);
    calc.Close();
}

TEST(CalcOffice, ARangeBeyondTheCellLimitReadsTheUsedArea)
{
    OpenOfficeCalc calc(Office());
    NewBook(calc, 4, 4);
    calc.BindSelection(0);  // the whole sheet
    int result = 0;
    // The whole sheet exceeds 1000 cells, so ReadRange takes the used area instead and says so
    // with the result 2. That leaves 4 * 4 = 16 values, the last being 10 * 3 + 3 = 33.
    const auto values = Read(calc, 1000, &result);
    EXPECT_EQ(result, 2);
    EXPECT_EQ(values.size(), 16u);
    EXPECT_EQ(values.back(), 33);
    calc.Close();
}

TEST(CalcOffice, SheetsAreNamedInsertedAndDeleted)
{
    OpenOfficeCalc calc(Office());
    NewBook(calc, 1, 1);
    // The position -1 puts the sheet behind the existing one, so it is found at index 1.
    calc.InsertSheet(-1, "Messung");
    EXPECT_EQ(calc.SheetCount(), 2);
    calc.SheetByIndex(1);
    EXPECT_EQ(calc.SheetName(), "Messung");
    SheetRequest request;
    // Selecting a missing sheet throws, and the exception names the failed call. The workbook
    // stays usable, as the deletion afterwards shows.
    request.sheetName.Assign("Fehlt");
    try {
        calc.SelectSheet(request);
        ADD_FAILURE() << "no exception";
    } catch (const SheetAutomationError& e) {
        EXPECT_EQ(e.Call(), "GetByName");
        EXPECT_FALSE(e.Message().empty());
    }
    // The argument is the number of sheets to keep: of two sheets one remains.
    calc.DeleteSurplusSheets(1);
    EXPECT_EQ(calc.SheetCount(), 1);
    calc.Close();
}

TEST(CalcOffice, LinesAreWrittenDownAColumnOrAlongARow)
{
    OpenOfficeCalc calc(Office());
    NewBook(calc, 1, 1);
    Arry line;
    line.Init1D(ArryElemType::Double, 3);
    double* v = reinterpret_cast<double*>(line.Elem1D(0));
    // The three elements cover an ordinary number, a NaN, which leaves its cell empty, and an
    // infinity, which is written as 1e308.
    v[0] = 1.5;
    v[1] = std::numeric_limits<double>::quiet_NaN();
    v[2] = std::numeric_limits<double>::infinity();
    // Starts in column 2, row 0 and goes down through rows 0 to 2. The next call starts in column
    // 3 and goes right through columns 3 to 5, so the two lines do not overlap.
    calc.WriteLine(line, 2, 0, true);
    calc.WriteLine(line, 3, 0, false);
    // Binds columns 2 to 5 and rows 0 to 2. Indexes below count from this corner, so cell 3 of row
    // 0 is sheet column 5, the infinity at the end of the horizontal line.
    calc.BindCellRange(2, 0, 5, 2);
    CellValue cells;
    ASSERT_EQ(calc.ReadRange(cells, 0), 1);
    const auto& rows = cells.array->cells;
    EXPECT_EQ(rows[0].array->cells[0].real, 1.5);
    EXPECT_EQ(rows[1].array->cells[0].kind, CellKind::Empty);
    EXPECT_EQ(rows[2].array->cells[0].real, 1e308);
    EXPECT_EQ(rows[0].array->cells[3].real, 1e308);
    calc.Close();
}

TEST(CalcOffice, ExportedNumbersReadBackInEveryFormat)
{
    const double inf = std::numeric_limits<double>::infinity();
    // Contains a tiny number, a long fraction and a NaN. Together with the infinities in y they
    // cover the values that a cell cannot hold as they are.
    const std::vector<double> x = {0.1, 1.0 / 3, -2.5e-300, 123456.789012345, std::nan(""), 7};
    const std::vector<double> y = {1, inf, -inf, 4e20, 5, 6};
    d3DSet set;
    set.X = Values(x);
    set.Y = Values(y);
    set.Set2D(true);
    SheetImport item = ExportItem(set, "Datensatz1");
    item.AppendText("Titel");
    OpenOfficeCalc calc(Office());
    for (const char* ext : {"xlsx", "xls", "ods", "csv", "html"}) {
        const std::string path = TestTempDir() + "/round." + ext;
        std::string error;
        ASSERT_TRUE(ExportToSpreadsheet(calc, path, false, &item, 1, error)) << ext << ": " << error;
        // The office writes numbers into the workbook formats with 15
        // significant digits, into the text formats with the printed ones.
        const std::string e = ext;
        // The tolerance is relative to the expected value, so -2.5e-300 has to keep its digits and
        // may not come back as 0.
        const double tolerance = e == "csv" || e == "html" ? 1e-9 : 1e-14;
        const auto cells = SheetCells(calc, path, 0);
        // Two text rows and six data rows.
        ASSERT_GE(cells.size(), 8u) << ext;
        EXPECT_EQ(cells[0][0].text, "Datensatz1") << ext;
        EXPECT_EQ(cells[1][0].text, "Titel") << ext;
        for (size_t i = 0; i < x.size(); ++i)
            for (size_t c = 0; c < 2; ++c) {
                // Infinities are expected as 1e308 with their sign. The 0 for a NaN is not
                // compared, since that case is handled below as an empty cell.
                const double want = std::isnan((c ? y : x)[i]) ? 0 : std::max(-1e308, std::min(1e308, (c ? y : x)[i]));
                // The two texts of the item fill rows 0 and 1, so value i stands in row 2 + i;
                // column 0 holds X and column 1 holds Y.
                const CellValue& got = cells[2 + i][c];
                if (std::isnan((c ? y : x)[i])) {
                    EXPECT_TRUE(got.IsEmpty()) << ext << " row " << i;
                    continue;
                }
                ASSERT_EQ(got.kind, CellKind::R8) << ext << " row " << i << " " << got.text;
                if (tolerance == 0)
                    EXPECT_EQ(got.real, want) << ext << " row " << i;
                else
                    EXPECT_NEAR(got.real, want, std::abs(want) * tolerance) << ext << " row " << i;
            }
    }
}

// Numbers of every magnitude from 1e-300 to 1e300, densely between 1e-14
// and 1e-7 where the office's ods writer keeps too few digits, come back
// from an ods with at least 15 significant digits, in a new workbook, and
// in a sheet appended to it beside the old one the office writes again.
TEST(CalcOffice, AnOdsKeepsFifteenDigitsOfEveryNumber)
{
    // The fixed seed makes each run use the same numbers, so a failure can be repeated.
    std::mt19937_64 random(172);
    std::uniform_real_distribution<double> mantissa(1, 10);
    std::vector<double> x, y;
    // Steps of 3 from -300 to 300 give 201 numbers. The exponent alternates between even and odd,
    // and the sign changes with it.
    for (int e = -300; e <= 300; e += 3)
        x.push_back((e % 2 ? -1 : 1) * mantissa(random) * std::pow(10.0, e));
    // Ten exponents with 20 numbers each add 200, which makes 401 rows in all.
    for (int e = -15; e <= -6; ++e)
        for (int k = 0; k < 20; ++k)
            x.push_back((k % 2 ? -1 : 1) * mantissa(random) * std::pow(10.0, e));
    // The division by 7 gives the second column different digits at similar magnitudes.
    for (const double v : x)
        y.push_back(v / 7);
    d3DSet set;
    set.X = Values(x);
    set.Y = Values(y);
    set.Set2D(true);
    SheetImport item = ExportItem(set, "Kleinstwerte");
    OpenOfficeCalc calc(Office());
    const std::string path = TestTempDir() + "/digits.ods";
    // The order matters: the first pass creates the file to which the second one appends.
    for (const bool append : {false, true}) {
        SCOPED_TRACE(append ? "appended" : "new");
        std::string error;
        ASSERT_TRUE(ExportToSpreadsheet(calc, path, append, &item, 1, error)) << error;
        // Appending writes the old sheet again, too.
        for (int sheet = 0; sheet <= (append ? 1 : 0); ++sheet) {
            const auto cells = SheetCells(calc, path, sheet);
            // The item has one text, so there is one row above the data and value i stands in row
            // 1 + i.
            ASSERT_EQ(cells.size(), x.size() + 1);
            int lost = 0;
            for (size_t i = 0; i < x.size(); ++i)
                for (size_t c = 0; c < 2; ++c) {
                    const double want = (c ? y : x)[i];
                    const CellValue& got = cells[1 + i][c];
                    ASSERT_EQ(got.kind, CellKind::R8) << i;
                    // Rounding to 15 significant digits changes a number by at most half a unit of
                    // the last digit, which is 5e-15 relative to a mantissa of 1. The counter goes
                    // up for each number beyond that, but only the first five are printed.
                    if (std::abs(got.real - want) > std::abs(want) * 5e-15 && ++lost <= 5)
                        ADD_FAILURE() << "sheet " << sheet << " row " << i << ": " << std::setprecision(17) << want
                                      << " came back as " << got.real;
                }
            EXPECT_EQ(lost, 0) << "sheet " << sheet;
        }
    }
}

TEST(CalcOffice, ExportedSetsGetSheetsOfTheirOwnAndAppendKeepsTheOldOnes)
{
    d3DSet set;
    set.X = Values({1, 2});
    set.Y = Values({3, 4});
    set.Set2D(true);
    OpenOfficeCalc calc(Office());
    const std::string path = TestTempDir() + "/sets.xlsx";
    // All three items refer to the same set and differ only in their names.
    std::vector<SheetImport> items = {ExportItem(set, "Datensatz1"), ExportItem(set, "Datensatz2"),
                                      ExportItem(set, "Datensatz3")};
    std::string error;
    ASSERT_TRUE(ExportToSpreadsheet(calc, path, false, items.data(), 3, error)) << error;
    EXPECT_EQ(SheetNames(calc, path), (std::vector<std::string>{"Datensatz1", "Datensatz2", "Datensatz3"}));

    // A fourth sheet, then two sets appended behind the four.
    ASSERT_TRUE(ExportToSpreadsheet(calc, path, true, items.data(), 1, error)) << error;
    // Taken before the next export, so the comparison below shows whether appending changed an old
    // sheet.
    const auto before = SheetCells(calc, path, 1);
    // The items refer to this set, so the next export writes the new values without new items.
    set.Y = Values({30, 40});
    ASSERT_TRUE(ExportToSpreadsheet(calc, path, true, items.data() + 1, 2, error)) << error;
    // A name already present in the workbook gets the suffix " (2)", and appended sheets stand
    // behind the old ones.
    EXPECT_EQ(SheetNames(calc, path), (std::vector<std::string>{"Datensatz1", "Datensatz2", "Datensatz3",
                                                                "Datensatz1 (2)", "Datensatz2 (2)",
                                                                "Datensatz3 (2)"}));
    const auto after = SheetCells(calc, path, 1);
    ASSERT_EQ(after.size(), before.size());
    for (size_t r = 0; r < after.size(); ++r)
        for (size_t c = 0; c < after[r].size(); ++c)
            EXPECT_EQ(after[r][c].real, before[r][c].real);
    // Sheet 5 is the last one appended. Row 0 holds its name and rows 1 and 2 the data, so row 2,
    // column 1 is the second Y value, 40.
    EXPECT_EQ(SheetCells(calc, path, 5)[2][1].real, 40.0);
    // No file whose name begins with ".sets" may remain in the folder after the exports. Calling
    // rfind with position 0 tests just the beginning of the name.
    for (const auto& e : fs::directory_iterator(TestTempDir()))
        EXPECT_EQ(e.path().filename().string().rfind(".sets", 0), std::string::npos) << e.path();
}

TEST(CalcOffice, AnExportedSetComesBackByTheWholeSheetImport)
{
    d3DSet set;
    set.X = Values({1.0 / 3, 2, 3});
    set.Y = Values({-4, 5e-300, 6});
    set.Set2D(true);
    SheetImport item = ExportItem(set, "Datensatz1");
    item.AppendText("Titel");
    OpenOfficeCalc calc(Office());
    const std::string path = TestTempDir() + "/whole.xls";
    std::string error;
    ASSERT_TRUE(ExportToSpreadsheet(calc, path, false, &item, 1, error)) << error;

    d3DSet back;
    SheetImport import(&back);
    SheetRequest request;
    request.sheetName.Assign("Datensatz1");
    // Empty cells count as header cells when kept: the rows of texts are
    // then headers in full.
    request.flags = SheetLinePerArray | SheetFillX | SheetFillY | SheetKeepEmptyCells;
    ASSERT_EQ(ImportWholeSheet(calc, path, import, error, request, nullptr), 0) << error;
    EXPECT_EQ(import.SourceName(), "Datensatz1");
    std::string texts;
    import.JoinTexts(texts, "|", false);
    // Both text rows of the sheet come back as texts of the item, in their order, and not as data.
    EXPECT_EQ(texts, "Datensatz1|Titel");
    ASSERT_EQ(back.X.GetSize1D(), 3u);
    ASSERT_EQ(back.Y.GetSize1D(), 3u);
    for (uint32_t i = 0; i < 3; ++i) {
        // Compared exactly and without a tolerance, including 1/3 and 5e-300.
        EXPECT_EQ(back.X.GetDouble1D(i), set.X.GetDouble1D(i));
        EXPECT_EQ(back.Y.GetDouble1D(i), set.Y.GetDouble1D(i));
    }
    EXPECT_EQ(back.twoD, 1);

    // A missing sheet gives the result -1, and the error text carries the cause with the sheet
    // name in brackets.
    request.sheetName.Assign("Fehlt");
    EXPECT_EQ(ImportWholeSheet(calc, path, import, error, request, nullptr), -1);
    EXPECT_EQ(error, "Kann Excel nicht zum Dateiimport aktivieren!\n\r(Die Arbeitsmappe hat kein Arbeitsblatt \"Fehlt\".)");
}

// A program saves set 1 into a workbook and reads the sheet back into set
// 2, run from a command file in the program's command window.
TEST(CalcOfficeProgram, SavedAndOpenedSetsRoundTripThroughAWorkbook)
{
    ScriptedPrompts prompts;
    PromptsScope scope(prompts);
    const std::string book = TestTempDir() + "/runde.xlsx";
    const std::string job = TestTempDir() + "/runde.qcm";
    // The commands count sets from 1, so DS(1) is GetSet(0) and DS(2) is GetSet(1). The file has
    // to be complete before the program processes its start files.
    std::ofstream(job) << "DS(1).SAVEXLS(\"" << book << "\", 1)\n"
                       << "DS(2).OPENXLS(\"" << book << "\", \"Datensatz1\", " << int(SheetLinePerArray | SheetFillX | SheetFillY | SheetKeepEmptyCells) << ")\n";
    QuelmoApp app{{"orvanex", job}};
    app.InitMainWindow();
    OpenOfficeCalc calc(Office());
    // Makes the program use this test's office. The pointer refers to a local object, so it is
    // taken back after the commands have run.
    SetSheetApplication(&calc);
    ASSERT_TRUE(EnsureInitialDataSets(*app.Client()));
    DataSetStore& sets = app.Client()->Sets();
    ASSERT_GE(sets.SetCount(), 2u);
    QuelmoData& source = *sets.GetSet(0);
    std::vector<double> x, y;
    for (int i = 0; i < 10; ++i) {
        x.push_back(i / 3.0);
        // The fifth value is 5e-300 among numbers from -6 to several thousand, so a loss of small
        // magnitudes would show.
        y.push_back(i == 4 ? 5e-300 : std::exp(i) - 7);
    }
    source.X = Values(x);
    source.Y = Values(y);
    source.SetTitle("Messreihe");
    // The commands run here, after set 1 has been filled; started earlier, they would save the
    // wrong data.
    app.ProcessStartFiles();
    SetSheetApplication(nullptr);

    EXPECT_TRUE(fs::exists(book));
    const QuelmoData& back = *sets.GetSet(1);
    ASSERT_EQ(back.X.GetSize1D(), 10u);
    ASSERT_EQ(back.Y.GetSize1D(), 10u);
    // The office keeps 15 significant digits in xlsx.
    for (uint32_t i = 0; i < 10; ++i) {
        // The tolerance is relative. For x[0] = 0 it is 0 as well, so that value must match
        // exactly.
        EXPECT_NEAR(back.X.GetDouble1D(i), x[i], std::abs(x[i]) * 1e-14) << i;
        EXPECT_NEAR(back.Y.GetDouble1D(i), y[i], std::abs(y[i]) * 1e-14) << i;
    }
    EXPECT_STREQ(back.Comment(), book.c_str());
    EXPECT_NE(std::string(back.Title()).find("Datensatz1"), std::string::npos) << back.Title();
    // The commands are expected to run without a message, so each box shown is reported as a
    // failure with its text.
    for (const auto& box : prompts.Boxes())
        ADD_FAILURE() << box.caption << ": " << box.text;
}

TEST(CalcOfficeStart, AKilledOfficeIsStartedAgainAtTheNextCall)
{
    OpenOfficeCalc calc(Office());
    // Uses the connection once before the kill, so that calc has already worked with the process
    // that is about to end.
    ASSERT_TRUE(calc.Start("", 0, 0));
    calc.Close();
    Office().Process().Kill();
    EXPECT_FALSE(Office().Process().IsRunning());
    ASSERT_TRUE(Office().Ensure()) << Office().LastError();
    // The same calc object goes on working with the new process; it does not have to be created
    // again.
    NewBook(calc, 2, 2);
    calc.BindSelection(1);
    EXPECT_EQ(Read(calc, 0), (std::vector<double>{0, 1, 10, 11}));
    calc.Close();
}

// A first start on a busy machine: the start program works for 35 s before
// the office itself starts, longer than the connection time; the start
// waits for it while it works, and the office answers.
TEST(CalcOfficeStart, AnOfficeStillWorkingAfterTheConnectionTimeIsWaitedFor)
{
    // The real program is remembered here because options.program is pointed at the script below.
    const std::string office = UnoOffice::DefaultOptions().program;
    const fs::path folder = TestTempDir() + "/busy-office";
    fs::create_directories(folder);
    const std::string script = (folder / "soffice").string();
    {
        // The block closes the stream, so the script is written in full before it is started.
        std::ofstream out(script);
        // The loop computes instead of sleeping, which makes the start program visibly busy. The
        // exec then replaces the shell, so the office runs under the same process number and
        // receives all arguments.
        out << "#!/bin/bash\n"
            << "while (( SECONDS < 35 )); do :; done\n"
            << "exec " << office << " \"$@\"\n";
    }
    fs::permissions(script, fs::perms::owner_all);
    // The connection reads the office's bootstrap beside the start program:
    // a copy there names the office's own folder where it names its own.
    {
        std::ifstream in(fs::canonical(office).parent_path() / "fundamentalrc");
        std::string rc((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::string own = "${BRAND_BASE_DIR}/program";
        // The two spellings do not contain each other, so each needs its own pass. The search goes
        // on behind the inserted text.
        for (const std::string origin : {"${ORIGIN}", "$ORIGIN"})
            for (size_t at = rc.find(origin); at != std::string::npos; at = rc.find(origin, at + own.size()))
                rc.replace(at, origin.size(), own);
        std::ofstream(folder / "fundamentalrc") << rc;
    }
    OfficeStartOptions options = UnoOffice::DefaultOptions();
    options.program = script;
    // A pipe name of its own keeps this office apart from the one that the other tests share.
    options.pipeName += "-busy";
    std::error_code ec;
    fs::create_directories(options.profileDir, ec);
    if (fs::exists(MadeMarker()))
        fs::copy(MadeProfile(), options.profileDir, fs::copy_options::recursive | fs::copy_options::overwrite_existing,
                 ec);
    UnoOffice busy(options);
    bool up = false;
    const long long ms = StartMs(busy, up);
    EXPECT_TRUE(up) << "after " << ms << " ms: " << busy.LastError();
    // Shows that the wait really went beyond the connection time. This relies on the 35 s of the
    // script being longer than connectTimeoutMs; whoever raises that time has to raise the loop as
    // well.
    EXPECT_GE(ms, options.connectTimeoutMs) << "the start program worked longer than the connection time";
    if (up) {
        OpenOfficeCalc calc(busy);
        NewBook(calc, 2, 2);
        calc.BindSelection(1);
        EXPECT_EQ(Read(calc, 0), (std::vector<double>{0, 1, 10, 11}));
        calc.Close();
    }
    // Outside the inner block, so calc is gone before its office is ended, and the office is also
    // ended when the start failed.
    busy.Shutdown();
}

TEST(CalcOfficeStart, WithoutAnOfficeTheStartFailsAtOnce)
{
    OfficeStartOptions options = UnoOffice::DefaultOptions();
    // A path that does not exist makes the start itself fail, so there is no process to wait for.
    options.program = "/nonexistent/orvanex/soffice";
    UnoOffice none(options);
    OpenOfficeCalc calc(none);
    SpreadSheetSession session(calc);
    const auto start = std::chrono::steady_clock::now();
    // The session turns the failure into a return value and a text; no exception reaches the
    // caller.
    EXPECT_FALSE(session.Start("", 0, 0));
    // The limit of two seconds proves that the start did not wait for a connection that cannot
    // come.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_EQ(session.ErrorText(), "Kann Excel oder OpenOffice/Calc nicht aktivieren!");
    EXPECT_EQ(session.App(), nullptr);
}

}  // namespace ORV_UNITY_ID
