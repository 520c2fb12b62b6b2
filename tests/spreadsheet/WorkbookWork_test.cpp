// The work a workbook declares, read before the office loads it: small
// files that fill millions of cells by repeats or shared strings are
// refused naming what is too large; workbooks as the office and Excel write
// them, up to the bound, are taken.
#include "spreadsheet/WorkbookWork.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "spreadsheet/CompoundFileFixture.h"
#include "spreadsheet/WorkbookSignature.h"
#include "support/TestEnv.h"
#include "support/ZipArchive.h"

namespace ORV_UNITY_ID {

namespace {

const char kOdsType[] = "application/vnd.oasis.opendocument.spreadsheet";

PackedZipEntry Repeated(const std::string& name, const std::string& head, const std::string& chunk, uint32_t count,
                        const std::string& tail)
{
    PackedZipEntry e;
    e.name = name;
    uint32_t crc = 0;
    uint64_t size = 0;
    e.body = DeflateRepeated(head, chunk, count, tail, crc, size);
    e.crc = crc;
    e.size = static_cast<uint32_t>(size);
    return e;
}

// An Office workbook: the sheet's rows of cells, its shared strings.
void WriteXlsx(const std::string& path, const PackedZipEntry& sheet, const std::string& shared)
{
    std::vector<PackedZipEntry> entries = {
        PackedEntry("[Content_Types].xml", "<Types/>"),
        PackedEntry("xl/workbook.xml", "<workbook><sheets><sheet name=\"Messung\" sheetId=\"1\"/></sheets></workbook>"),
        sheet};
    if (!shared.empty())
        entries.push_back(PackedEntry("xl/sharedStrings.xml", shared));
    WritePackedZipArchive(path, entries);
}

// A spreadsheet whose table holds the rows given.
void WriteOds(const std::string& path, const std::string& rows)
{
    WritePackedZipArchive(
        path, {PackedEntry("mimetype", kOdsType),
               PackedEntry("content.xml",
                           "<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-content><office:body>"
                           "<office:spreadsheet><table:table table:name=\"Tabelle1\">"
                           "<table:table-column table:number-columns-repeated=\"1024\"/>" +
                               rows + "</table:table></office:spreadsheet></office:body></office:document-content>")});
}

std::string Cells(uint64_t n)
{
    return "Die Arbeitsmappe ist mit " + std::to_string(n) +
           " Zellen zu groß; eingelesen werden höchstens 4000000 Zellen.";
}

std::string Text(uint64_t n)
{
    return "Die Arbeitsmappe ist mit " + std::to_string(n) +
           " Bytes Zelltext zu groß; eingelesen werden höchstens 67108864 Bytes.";
}

}  // namespace

// A 9 KB xlsx whose 300 cells all refer to one shared string of 10^6
// characters gives 300 MB of cell text: refused, naming it; 60 references
// are taken.
TEST(WorkbookWork, CellsReferringToOneLongSharedStringCountItEachTime)
{
    const std::string path = TestTempPath("geteilt.xlsx");
    const std::string shared = "<?xml version=\"1.0\"?><sst count=\"1\" uniqueCount=\"1\"><si><t>" +
                               std::string(1000000, 'x') + "</t></si></sst>";
    for (const uint32_t references : {300u, 60u}) {
        WriteXlsx(path,
                  Repeated("xl/worksheets/sheet1.xml", "<worksheet><sheetData><row r=\"1\">",
                           "<c t=\"s\"><v>0</v></c>", references, "</row></sheetData></worksheet>"),
                  shared);
        const WorkbookWork work = DeclaredWorkbookWork(path);
        EXPECT_EQ(work.cells, references);
        EXPECT_EQ(work.textBytes, uint64_t(references) * 1000000);
        EXPECT_EQ(WorkbookTooLarge(path), references == 300 ? Text(300000000) : "") << references;
    }
}

// An xls whose one shared string of 32767 characters (in its table and
// three continuations) 60000 cells use gives 1.97 GB of cell text: refused
// before the office loads it; 2000 cells give 65.5 MB, under the bound.
TEST(WorkbookWork, AnXlsCountsItsSharedStringForEachCellUsingIt)
{
    const std::string path = TestTempPath("geteilt.xls");
    for (const uint32_t cells : {60000u, 2000u}) {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << compound_fixture::SharedStringWorkbook(32767, cells);
        const WorkbookWork work = DeclaredWorkbookWork(path);
        EXPECT_EQ(work.textBytes, uint64_t(cells) * 32767) << cells;
        EXPECT_EQ(WorkbookTooLarge(path), cells == 60000 ? Text(uint64_t(cells) * 32767) : "") << cells;
    }
}

// A 1 KB ods that repeats one value over 1,048,576 rows and 400 (or 100)
// columns is refused naming its cells; empty rows repeated to the sheet's
// end, as the office writes them, and formatted empty cells count nothing;
// a repeated long text counts as often as it repeats.
TEST(WorkbookWork, RepeatedRowsAndCellsCountAsOftenAsTheyRepeat)
{
    const std::string path = TestTempPath("wiederholt.ods");
    const auto repeated = [](int columns) {
        return "<table:table-row table:number-rows-repeated=\"1048576\"><table:table-cell "
               "table:number-columns-repeated=\"" +
               std::to_string(columns) +
               "\" office:value-type=\"float\" office:value=\"18.25\"><text:p>18,25</text:p></table:table-cell>"
               "</table:table-row>";
    };
    const std::string data = "<table:table-row><table:table-cell office:value-type=\"string\"><text:p>Zeit</text:p>"
                             "</table:table-cell><table:table-cell office:value-type=\"float\" office:value=\"1.5\">"
                             "<text:p>1,5</text:p></table:table-cell></table:table-row>";
    const std::string emptyEnd = "<table:table-row table:number-rows-repeated=\"1048575\" table:style-name=\"ro1\">"
                                 "<table:table-cell table:number-columns-repeated=\"1024\" table:style-name=\"ce1\"/>"
                                 "</table:table-row>";
    const std::string longText = "<table:table-row table:number-rows-repeated=\"300000\"><table:table-cell "
                                 "office:value-type=\"string\"><text:p>" +
                                 std::string(1000, 'a') + "</text:p></table:table-cell></table:table-row>";
    const struct {
        const char* name;
        std::string rows;
        uint64_t cells;
        std::string refusal;
    } cases[] = {
        {"400 columns", repeated(400), 419430400, Cells(419430400)},
        {"100 columns", repeated(100), 104857600, Cells(104857600)},
        {"as the office writes it", data + emptyEnd, 2, ""},
        {"a long text repeated", longText, 300000, Text(300000000)},
        {"at the bound", "<table:table-row table:number-rows-repeated=\"1000000\"><table:table-cell "
                         "table:number-columns-repeated=\"4\" office:value-type=\"float\" office:value=\"2\"/>"
                         "</table:table-row>",
         4000000, ""},
    };
    for (const auto& c : cases) {
        WriteOds(path, c.rows);
        EXPECT_EQ(DeclaredWorkbookWork(path).cells, c.cells) << c.name;
        EXPECT_EQ(WorkbookTooLarge(path), c.refusal) << c.name;
    }
}

// An xlsx of 4,000,002 cells (made without holding its 40 MB of XML) is
// refused; one of 4,000,000 cells is taken. Files
// that are no zip workbook declare nothing.
TEST(WorkbookWork, AnOfficeWorkbookCountsItsCells)
{
    const std::string path = TestTempPath("zellen.xlsx");
    const struct {
        uint32_t rows;
        const char* tail;
        uint64_t cells;
    } cases[] = {{1000000, "<row><c t=\"inlineStr\"><is><t>Ende</t></is></c><c><v>1</v></c></row>", 4000002},
                 {999999, "<row><c t=\"inlineStr\"><is><t>Ende</t></is></c><c t=\"str\"><f>A1</f><v>x</v></c>"
                          "<c/><c/></row>",
                  4000000}};
    for (const auto& c : cases) {
        WriteXlsx(path,
                  Repeated("xl/worksheets/sheet1.xml", "<worksheet xmlns=\"m\"><sheetData>",
                           "<row><c><v>18.25</v></c><c/><c/><c/></row>",
                           c.rows, std::string(c.tail) + "</sheetData></worksheet>"),
                  "");
        const WorkbookWork work = DeclaredWorkbookWork(path);
        EXPECT_EQ(work.cells, c.cells);
        EXPECT_EQ(WorkbookTooLarge(path), c.cells > 4000000 ? Cells(c.cells) : "");
    }
    WriteXlsx(path, PackedEntry("xl/worksheets/sheet1.xml", "<worksheet><sheetData><row><c><v>1</v></c></row>"), "");
    EXPECT_EQ(DeclaredWorkbookWork(path).cells, 1u) << "a sheet cut short counts what it holds";
    EXPECT_EQ(DeclaredWorkbookWork(TestTempPath("fehlt.xlsx")).cells, 0u);
}

}  // namespace ORV_UNITY_ID
