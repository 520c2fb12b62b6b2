// Workbooks through the real office, checked without the program's own
// reader: what the export writes is read from the xlsx package itself, what
// the import reads comes from workbooks written by hand as another program
// writes them. One office for the suite, started at its first use.
#include "platform/office/OpenOfficeCalc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/Quelmo.h"
#include "app/QuelmoApp.h"
#include "base/Arry.h"
#include "data/DataSetStore.h"
#include "data/d2DSet.h"
#include "platform/QtOfficeProcess.h"
#include "platform/office/UnoOffice.h"
#include "spreadsheet/CellValue.h"
#include "spreadsheet/SheetApplication.h"
#include "spreadsheet/SheetAutomationError.h"
#include "spreadsheet/SheetExport.h"
#include "spreadsheet/SheetImport.h"
#include "spreadsheet/SheetRequest.h"
#include "spreadsheet/SheetWholeImport.h"
#include "spreadsheet/pSA.h"
#include "support/ScriptedPrompts.h"
#include "support/TestEnv.h"
#include "support/ZipArchive.h"

namespace ORV_UNITY_ID {

namespace {

namespace fs = std::filesystem;

// The suite's office on a copy of the profile the setup test made (beside
// the test programs), ended after the last test.
std::unique_ptr<UnoOffice> g_filesOffice;

class FilesOfficeEnvironment : public ::testing::Environment {
public:
    void TearDown() override
    {
        if (g_filesOffice)
            g_filesOffice->Shutdown();
        g_filesOffice.reset();
    }
};

const auto* const g_filesEnvironment = ::testing::AddGlobalTestEnvironment(new FilesOfficeEnvironment);

UnoOffice& FilesOffice()
{
    if (!g_filesOffice) {
        ::setenv("ORV_OFFICE_HEADLESS", "1", 1);
        OfficeStartOptions options = UnoOffice::DefaultOptions();
        const fs::path made = fs::read_symlink("/proc/self/exe").parent_path() / "office-profile";
        std::error_code ec;
        fs::create_directories(options.profileDir, ec);
        if (fs::exists(made.string() + ".ready"))
            fs::copy(made, options.profileDir, fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
        g_filesOffice = std::make_unique<UnoOffice>(options);
        EXPECT_TRUE(g_filesOffice->Ensure()) << g_filesOffice->LastError();
    }
    return *g_filesOffice;
}

std::string ColumnName(int c)
{
    std::string s;
    for (++c; c > 0; c = (c - 1) / 26)
        s.insert(s.begin(), char('A' + (c - 1) % 26));
    return s;
}

std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The cells of sheet n (from 1) of an xlsx package by reference ("B7"):
// numbers as written, texts resolved through the shared strings.
std::map<std::string, std::string> XlsxCells(const std::string& path, int n)
{
    const auto parts = ReadZipArchive(path);
    std::vector<std::string> shared;
    if (auto it = parts.find("xl/sharedStrings.xml"); it != parts.end())
        for (size_t p = 0; (p = it->second.find("<si>", p)) != std::string::npos; ++p) {
            const size_t t = it->second.find('>', it->second.find("<t", p)) + 1;
            shared.push_back(it->second.substr(t, it->second.find("</t>", t) - t));
        }
    std::map<std::string, std::string> cells;
    const auto sheet = parts.find("xl/worksheets/sheet" + std::to_string(n) + ".xml");
    if (sheet == parts.end())
        return cells;
    const std::string& x = sheet->second;
    for (size_t p = 0; (p = x.find("<c r=\"", p)) != std::string::npos;) {
        const size_t ref = p + 6;
        const std::string name = x.substr(ref, x.find('"', ref) - ref);
        const size_t close = x.find('>', p);
        const bool isShared = x.substr(p, close - p).find("t=\"s\"") != std::string::npos;
        p = close;
        if (x[close - 1] == '/')
            continue;
        const size_t v = x.find("<v>", close);
        if (v == std::string::npos || v > x.find("</c>", close))
            continue;
        const std::string value = x.substr(v + 3, x.find("</v>", v) - v - 3);
        cells[name] = isShared ? shared.at(std::stoul(value)) : value;
    }
    return cells;
}

// An xlsx workbook as another program writes it: sheets of numbers and
// inline texts ("" leaves a cell out), merged ranges, the first sheet
// active.
struct HandSheet {
    std::string name;
    std::vector<std::vector<std::string>> rows;
    std::string merged;  // e.g. "A1:B1"
};

void WriteHandWorkbook(const std::string& path, const std::vector<HandSheet>& sheets)
{
    const std::string main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
    const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    std::string types = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types "
                        "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                        "<Default Extension=\"rels\" "
                        "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                        "<Override PartName=\"/xl/workbook.xml\" "
                        "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>";
    std::string book = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><workbook xmlns=\"" + main + "\" xmlns:r=\"" + rel +
                       "\"><sheets>";
    std::string links = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
                        "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    std::vector<std::pair<std::string, std::string>> parts;
    for (size_t i = 0; i < sheets.size(); ++i) {
        const std::string n = std::to_string(i + 1);
        types += "<Override PartName=\"/xl/worksheets/sheet" + n +
                 ".xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>";
        book += "<sheet name=\"" + sheets[i].name + "\" sheetId=\"" + n + "\" r:id=\"rId" + n + "\"/>";
        links += "<Relationship Id=\"rId" + n + "\" Type=\"" + rel + "/worksheet\" Target=\"worksheets/sheet" + n +
                 ".xml\"/>";
        std::string x = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet xmlns=\"" + main + "\"><sheetData>";
        for (size_t r = 0; r < sheets[i].rows.size(); ++r) {
            x += "<row r=\"" + std::to_string(r + 1) + "\">";
            for (size_t c = 0; c < sheets[i].rows[r].size(); ++c) {
                const std::string& v = sheets[i].rows[r][c];
                if (v.empty())
                    continue;
                const std::string ref = ColumnName(int(c)) + std::to_string(r + 1);
                char* end = nullptr;
                std::strtod(v.c_str(), &end);
                x += *end == 0 ? "<c r=\"" + ref + "\"><v>" + v + "</v></c>"
                               : "<c r=\"" + ref + "\" t=\"inlineStr\"><is><t>" + v + "</t></is></c>";
            }
            x += "</row>";
        }
        x += "</sheetData>";
        if (!sheets[i].merged.empty())
            x += "<mergeCells count=\"1\"><mergeCell ref=\"" + sheets[i].merged + "\"/></mergeCells>";
        parts.push_back({"xl/worksheets/sheet" + n + ".xml", x + "</worksheet>"});
    }
    parts.insert(parts.begin(),
                 {{"[Content_Types].xml", types + "</Types>"},
                  {"_rels/.rels", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
                                  "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                                  "<Relationship Id=\"rId1\" Type=\"" +
                                      rel + "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"},
                  {"xl/workbook.xml", book + "</sheets></workbook>"},
                  {"xl/_rels/workbook.xml.rels", links + "</Relationships>"}});
    WriteZipArchive(path, parts);
}

Arry Ramp(uint32_t n, double step)
{
    Arry a;
    a.Init1D(ArryElemType::Double, n);
    for (uint32_t i = 0; i < n; ++i)
        reinterpret_cast<double*>(a.Elem1D(0))[i] = step * i;
    return a;
}

SheetImport Entries(d3DSet& set, std::vector<std::string> texts)
{
    SheetImport item(&set);
    for (const auto& t : texts)
        item.AppendText(t);
    return item;
}

std::vector<double> Doubles(const Arry& a)
{
    std::vector<double> out;
    if (a.Rank() == 1)
        for (uint32_t i = 0; i < a.GetSize1D(); ++i)
            out.push_back(a.GetDouble1D(i));
    if (a.Rank() == 2)
        for (uint32_t j = 0; j < a.GetDimSize(1); ++j)
            for (uint32_t i = 0; i < a.GetDimSize(0); ++i) {
                const uint32_t at[2] = {i, j};
                out.push_back(*reinterpret_cast<const double*>(a.ElemAddress(at, 1)));
            }
    return out;
}

SheetRequest SheetNamed(const char* name, uint32_t flags)
{
    SheetRequest request;
    request.sheetName.Assign(name);
    request.flags = flags;
    return request;
}

}  // namespace

TEST(CalcWorkbookFiles, ASetBeyondTheXlsSheetIsRefusedAndAnXlsxKeepsEveryValue)
{
    d3DSet pairs;
    pairs.X = Ramp(70000, 0.5);
    pairs.Y = Ramp(70000, 0.25);
    pairs.Set2D(true);
    d3DSet grid;
    grid.X = Ramp(300, 2);
    grid.Y = Ramp(2, 1);
    const int32_t extents[2] = {300, 2};
    grid.Z.InitN(ArryElemType::Double, 2, extents);
    grid.Set2D(false);
    std::vector<SheetImport> items = {Entries(pairs, {"Datensatz1", "Messreihe"}), Entries(grid, {"Datensatz2"})};
    OpenOfficeCalc calc(FilesOffice());

    const std::string xls = TestTempDir() + "/lang.xls";
    std::string error;
    EXPECT_FALSE(ExportToSpreadsheet(calc, xls, false, items.data(), 1, error));
    EXPECT_EQ(error, "Die installierte Tabellenkalkulation kann kein Feld der Größe 2 x 70002 aufnehmen!");
    EXPECT_FALSE(ExportToSpreadsheet(calc, xls, false, items.data() + 1, 1, error));
    EXPECT_EQ(error, "Die installierte Tabellenkalkulation kann kein Feld der Größe 301 x 4 aufnehmen!");
    EXPECT_FALSE(fs::exists(xls));

    const std::string xlsx = TestTempDir() + "/lang.xlsx";
    ASSERT_TRUE(ExportToSpreadsheet(calc, xlsx, false, items.data(), 2, error)) << error;
    const auto first = XlsxCells(xlsx, 1);
    EXPECT_EQ(first.at("A1"), "Datensatz1");
    EXPECT_EQ(first.at("A2"), "Messreihe");
    EXPECT_EQ(first.at("A3"), "0");
    EXPECT_EQ(first.at("A70002"), "34999.5");
    EXPECT_EQ(first.at("B70002"), "17499.75");
    EXPECT_EQ(first.size(), 2u + 2 * 70000);
    const auto second = XlsxCells(xlsx, 2);
    EXPECT_EQ(second.at("KO2"), "598");  // X across from B2: the 300th value
    EXPECT_EQ(second.at("A4"), "1");     // Y down from A3
}

TEST(CalcWorkbookFiles, AppendingToAPictureNamedXlsLeavesItUntouched)
{
    const std::string path = TestTempDir() + "/bild.xls";
    constexpr char pngBytes[] = "\x89PNG\r\n\x1A\n\0\0\0\rIHDR\0\0\x02\x80\0\0\x01\xE0\x08\x02\0\0\0";
    std::string png(pngBytes, sizeof pngBytes - 1);
    for (int i = 0; i < 20000; ++i)
        png += char((i * 7919) & 0xFF);
    std::ofstream(path, std::ios::binary) << png;
    d3DSet set;
    set.X = Ramp(5, 1);
    set.Y = Ramp(5, 3);
    set.Set2D(true);
    SheetImport item = Entries(set, {"Datensatz1"});
    OpenOfficeCalc calc(FilesOffice());
    std::string error;
    EXPECT_FALSE(ExportToSpreadsheet(calc, path, true, &item, 1, error));
    EXPECT_EQ(error, "Die Zieldatei ist keine Arbeitsmappe im Format Excel 97-2003 (*.xls);\n"
                     "die Datensätze können nicht angehängt werden!");
    EXPECT_TRUE(ReadBytes(path) == png);

    // The office's own workbooks take the appended sets.
    for (const char* ext : {"xls", "ods", "html"}) {
        const std::string book = TestTempDir() + "/mappe." + ext;
        ASSERT_TRUE(ExportToSpreadsheet(calc, book, false, &item, 1, error)) << ext << ": " << error;
        if (std::string(ext) != "html") {
            EXPECT_TRUE(ExportToSpreadsheet(calc, book, true, &item, 1, error)) << ext << ": " << error;
        }
    }
}

TEST(CalcWorkbookFiles, ASheetBeyondTheCellLimitIsReadFromItselfInBlocks)
{
    // The whole sheet is far above the import's cell limit; the first sheet
    // is the active one.
    const std::string path = TestTempDir() + "/zwei.xlsx";
    WriteHandWorkbook(path, {{"Aktiv", {{"1", "2"}, {"3", "4"}}, ""},
                             {"Messung", {{"10", "20", "30"}, {"40", "50", "60"}}, ""}});
    OpenOfficeCalc calc(FilesOffice());
    d3DSet set;
    SheetImport import(&set);
    std::string error;
    ASSERT_EQ(ImportWholeSheet(calc, path, import, error, SheetNamed("Messung", SheetWholeSheet | SheetFillZ), nullptr),
              0)
        << error;
    EXPECT_EQ(import.SourceName(), "Messung");
    EXPECT_EQ(Doubles(set.Z), (std::vector<double>{10, 20, 30, 40, 50, 60}));

    // A range above the limit comes in blocks of at most the limit.
    ASSERT_TRUE(calc.Start("", 0, 0));
    calc.BindSheets();
    calc.SheetByIndex(0);
    Arry m;
    const int32_t extents[2] = {40, 30};
    m.InitN(ArryElemType::Double, 2, extents);
    for (uint32_t i = 0; i < 1200; ++i)
        reinterpret_cast<double*>(m.Data())[i] = i;
    calc.WriteMatrix(m, 0, 0);
    calc.BindSelection(1);
    CellValue cells;
    EXPECT_EQ(calc.ReadRange(cells, 100), 2);
    pSA cursor(cells);
    Arry back;
    EXPECT_EQ(cursor.Read2D(back), nullptr);
    EXPECT_EQ(Doubles(back), Doubles(m));
    calc.Close();
}

TEST(CalcWorkbookFiles, HeaderRowsWithEmptyCellsAreNotReadAsValues)
{
    d3DSet set;
    set.X = Ramp(4, 1.0 / 3);
    set.Y = Ramp(4, -2.5e-300);
    set.Set2D(true);
    SheetImport item = Entries(set, {"Datensatz1", "Titel", "Kommentar"});
    OpenOfficeCalc calc(FilesOffice());
    const std::string own = TestTempDir() + "/eigen.xls";
    std::string error;
    ASSERT_TRUE(ExportToSpreadsheet(calc, own, false, &item, 1, error)) << error;
    d3DSet back;
    SheetImport import(&back);
    ASSERT_EQ(ImportWholeSheet(calc, own, import, error,
                               SheetNamed("Datensatz1", SheetLinePerArray | SheetFillX | SheetFillY), nullptr),
              0)
        << error;
    EXPECT_EQ(Doubles(back.X), Doubles(set.X));
    EXPECT_EQ(Doubles(back.Y), Doubles(set.Y));

    // A header cell merged over two columns.
    const std::string merged = TestTempDir() + "/verbunden.xlsx";
    WriteHandWorkbook(merged, {{"Messung", {{"Zeit", "", "Strom"}, {"1", "2", "3"}, {"4", "5", "6"}}, "A1:B1"}});
    d3DSet grid;
    SheetImport header(&grid);
    ASSERT_EQ(ImportWholeSheet(calc, merged, header, error, SheetNamed("Messung", SheetFillZ), nullptr), 0) << error;
    EXPECT_EQ(Doubles(grid.Z), (std::vector<double>{1, 2, 3, 4, 5, 6}));
    std::string texts;
    header.JoinTexts(texts, "|", false);
    EXPECT_EQ(texts, "Zeit|Strom");
}

TEST(CalcWorkbookFiles, AFileTheOfficeCannotLoadSaysWhyTheImportCannotStart)
{
    const std::string dir = TestTempDir();
    WriteZipArchive(dir + "/brief.xls", {{"mimetype", "application/vnd.oasis.opendocument.text"},
                                         {"content.xml",
                                          "<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-content "
                                          "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
                                          "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
                                          "office:version=\"1.2\"><office:body><office:text><text:p>Liebe "
                                          "Grüße</text:p></office:text></office:body></office:document-content>"},
                                         {"META-INF/manifest.xml",
                                          "<?xml version=\"1.0\" encoding=\"UTF-8\"?><manifest:manifest "
                                          "xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\">"
                                          "<manifest:file-entry manifest:full-path=\"/\" "
                                          "manifest:media-type=\"application/vnd.oasis.opendocument.text\"/>"
                                          "<manifest:file-entry manifest:full-path=\"content.xml\" "
                                          "manifest:media-type=\"text/xml\"/></manifest:manifest>"}});
    std::ofstream(dir + "/notiz.xlsx") << "Messung vom 3. Mai\nZeit;Strom\n1;2\n";
    std::ofstream(dir + "/kaputt.xlsx", std::ios::binary) << std::string("PK\x03\x04\x14\0\0\0\x08\0", 10)
                                                          << std::string(300, '\x5A');
    WriteHandWorkbook(dir + "/gut.xlsx", {{"Messung", {{"1", "2"}}, ""}});
    fs::create_directories(dir + "/ordner.xlsx");
    const struct {
        const char* file;
        const char* sheet;
        const char* reason;
    } cases[] = {
        {"brief.xls", "Tabelle1", "Die Datei ist kein Tabellendokument."},
        {"notiz.xlsx", "Tabelle1", "Die Datei ist kein Tabellendokument."},
        {"kaputt.xlsx", "Tabelle1", "Die Datei ist kein Tabellendokument."},
        {"fehlt.xlsx", "Tabelle1", "Die Datei ist nicht vorhanden."},
        {"ordner.xlsx", "Tabelle1", "Das Office-Programm kann den Dateityp nicht erkennen."},
        {"gut.xlsx", "Fehlt", "Die Arbeitsmappe hat kein Arbeitsblatt \"Fehlt\"."},
    };
    OpenOfficeCalc calc(FilesOffice());
    for (const auto& c : cases) {
        d3DSet set;
        SheetImport import(&set);
        std::string error;
        EXPECT_EQ(ImportWholeSheet(calc, dir + "/" + c.file, import, error, SheetNamed(c.sheet, SheetFillZ), nullptr),
                  -1)
            << c.file;
        EXPECT_EQ(error, std::string("Kann Excel nicht zum Dateiimport aktivieren!\n\r(") + c.reason + ")") << c.file;
    }
}

// A program of the command window opens a text file named as a workbook:
// the user is told why the import cannot start.
TEST(CalcWorkbookFiles, TheProgramTellsWhyAFileCannotBeImported)
{
    ScriptedPrompts prompts;
    PromptsScope scope(prompts);
    const std::string notes = TestTempDir() + "/messung.xlsx";
    std::ofstream(notes) << "Messung vom 3. Mai\nZeit;Strom\n1;2\n";
    const std::string job = TestTempDir() + "/lesen.qcm";
    std::ofstream(job) << "DS(1).OPENXLS(\"" << notes << "\", \"Tabelle1\", 4)\n";
    QuelmoApp app{{"orvanex", job}};
    app.InitMainWindow();
    OpenOfficeCalc calc(FilesOffice());
    SetSheetApplication(&calc);
    ASSERT_TRUE(EnsureInitialDataSets(*app.Client()));
    app.ProcessStartFiles();
    SetSheetApplication(nullptr);
    std::string shown;
    for (const auto& box : prompts.Boxes())
        shown += box.text + "\n";
    EXPECT_NE(shown.find("Kann Excel nicht zum Dateiimport aktivieren!\n\r(Die Datei ist kein Tabellendokument.)"),
              std::string::npos)
        << shown;
    EXPECT_EQ(shown.find("Speicher"), std::string::npos) << shown;
}

// Last in the suite: it ends the office.
TEST(CalcWorkbookFiles, TheOfficesFailuresAreToldInWords)
{
    OpenOfficeCalc calc(FilesOffice());
    const std::string path = TestTempDir() + "/nur-lesen.xls";
    WriteHandWorkbook(TestTempDir() + "/quelle.xlsx", {{"Messung", {{"1", "2"}}, ""}});
    ASSERT_TRUE(calc.Start(TestTempDir() + "/quelle.xlsx", 51, 0));
    calc.SaveAs(path, 39);
    calc.Close();
    ASSERT_TRUE(calc.Start(path, 39, SheetStartReadOnly));
    calc.BindSheets();
    calc.SheetByIndex(0);
    const std::pair<std::function<void()>, const char*> cases[] = {
        {[&] { calc.BindCellRange(0, 0, 20000, 2); }, "Der Bereich liegt außerhalb des Arbeitsblatts."},
        {[&] { calc.SheetByIndex(7); }, "Die Arbeitsmappe hat kein Arbeitsblatt Nr. 8."},
        {[&] { calc.Save(); }, "Das Dokument ist schreibgeschützt."},
        {[&] {
             FilesOffice().Process().Kill();
             calc.SheetCount();
         },
         "Das Office-Programm wurde beendet."},
    };
    for (const auto& [call, reason] : cases) {
        try {
            call();
            ADD_FAILURE() << "no failure for " << reason;
        } catch (const SheetAutomationError& e) {
            EXPECT_STREQ(e.what(), reason);
        }
    }
    calc.Release();
}

}  // namespace ORV_UNITY_ID
