// Workbooks through the real office, checked without the program's own
// reader: what the export writes is read from the xlsx package itself, what
// the import reads comes from workbooks written by hand as another program
// writes them. One office for the suite, started at its first use.
#include "platform/office/OpenOfficeCalc.h"

#include <gtest/gtest.h>

#include <malloc.h>
#include <sys/mount.h>
#include <sys/file.h>
#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/OfficeStartProgress.h"
#include "app/Quelmo.h"
#include "app/QuelmoApp.h"
#include "base/Arry.h"
#include "data/DataSetStore.h"
#include "data/d2DSet.h"
#include "platform/QtOfficeProcess.h"
#include "platform/WinDefs.h"
#include "platform/office/UnoOffice.h"
#include "spreadsheet/CellValue.h"
#include "spreadsheet/OfficeProcess.h"
#include "spreadsheet/SheetApplication.h"
#include "spreadsheet/SheetAutomationError.h"
#include "spreadsheet/SheetExport.h"
#include "spreadsheet/SheetImport.h"
#include "spreadsheet/SheetRequest.h"
#include "spreadsheet/SheetWholeImport.h"
#include "spreadsheet/SpreadSheetApp.h"
#include "spreadsheet/TextSheetLayout.h"
#include "spreadsheet/WorkbookEncryption.h"
#include "spreadsheet/pSA.h"
#include "spreadsheet/CompoundFileFixture.h"
#include "support/ModalDriver.h"
#include "support/ProcFiles.h"
#include "support/ScriptedPrompts.h"
#include "support/TestEnv.h"
#include "support/ZipArchive.h"
#include "ui/SimpleProgressDialog.h"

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

// A cell far below the rows of the first sheet: its row (from 1), its
// reference and its value; without a value the cell is empty and carries a
// note.
struct FarCell {
    int row;
    std::string ref;
    std::string value;
};

void WriteHandWorkbook(const std::string& path, const std::vector<HandSheet>& sheets,
                       const std::vector<FarCell>& far = {})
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
    std::string notes;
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
                               : "<c r=\"" + ref + "\" t=\"inlineStr\"><is><t xml:space=\"preserve\">" + v + "</t></is></c>";
            }
            x += "</row>";
        }
        for (const FarCell& cell : i == 0 ? far : std::vector<FarCell>()) {
            if (cell.value.empty()) {
                notes += "<comment ref=\"" + cell.ref + "\" authorId=\"0\"><text><t>Notiz</t></text></comment>";
                continue;
            }
            char* end = nullptr;
            std::strtod(cell.value.c_str(), &end);
            x += "<row r=\"" + std::to_string(cell.row) + "\">" +
                 (*end == 0 ? "<c r=\"" + cell.ref + "\"><v>" + cell.value + "</v></c>"
                            : "<c r=\"" + cell.ref + "\" t=\"inlineStr\"><is><t xml:space=\"preserve\">" + cell.value + "</t></is></c>") +
                 "</row>";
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
    if (!notes.empty()) {
        parts[0].second.insert(parts[0].second.size() - 8,
                               "<Override PartName=\"/xl/comments1.xml\" ContentType=\"application/"
                               "vnd.openxmlformats-officedocument.spreadsheetml.comments+xml\"/>");
        parts.push_back({"xl/worksheets/_rels/sheet1.xml.rels",
                         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
                         "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship "
                         "Id=\"rIdNotes\" Type=\"" +
                             rel + "/comments\" Target=\"../comments1.xml\"/></Relationships>"});
        parts.push_back({"xl/comments1.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><comments xmlns=\"" + main +
                                                 "\"><authors><author>Greta</author></authors><commentList>" + notes +
                                                 "</commentList></comments>"});
    }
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

// A columns x rows matrix of 0, step, 2 step ... row by row.
Arry Matrix(int32_t columns, int32_t rows, double step)
{
    Arry m;
    const int32_t extents[2] = {columns, rows};
    m.InitN(ArryElemType::Double, 2, extents);
    for (int32_t i = 0; i < columns * rows; ++i)
        reinterpret_cast<double*>(m.Data())[i] = step * i;
    return m;
}

// A new workbook whose first sheet holds the matrix from A1.
bool NewSheetWith(OpenOfficeCalc& calc, const Arry& m)
{
    if (!calc.Start("", 0, 0))
        return false;
    calc.BindSheets();
    calc.SheetByIndex(0);
    calc.WriteMatrix(m, 0, 0);
    return true;
}

SheetImport Entries(d3DSet& set, std::vector<std::string> texts)
{
    SheetImport item(&set);
    for (const auto& t : texts)
        item.AppendText(t);
    return item;
}

// A curve of n points (x 0, 1, 2 ...; y rising by yStep) as the first set
// with one title, as the exports into held and kept workbooks take it.
struct NamedCurve {
    NamedCurve(uint32_t n, double yStep)
    {
        set.X = Ramp(n, 1);
        set.Y = Ramp(n, yStep);
        set.Set2D(true);
    }
    NamedCurve(const NamedCurve&) = delete;
    NamedCurve& operator=(const NamedCurve&) = delete;

    d3DSet set;
    SheetImport item = Entries(set, {"Datensatz1", "Strom"});
};

// The lock file another office keeps beside a workbook it holds
// (folder/name); its path.
std::string PutOtherOfficesLock(const std::string& folder, const std::string& name)
{
    const std::string lock = folder + "/.~lock." + name + "#";
    std::ofstream(lock) << "Greta Jansen,sternwarte-pc,greta,16.12.2026 09:41,file:///home/greta/.config/libreoffice/4;";
    return lock;
}

// An export of the curve into a workbook another office holds, appending to
// it or replacing it, is refused with the lock's reason and leaves the
// workbook as it was.
void ExpectRefusedAsHeld(OpenOfficeCalc& calc, const std::string& path, NamedCurve& curve, bool append)
{
    const std::string old = ReadBytes(path);
    std::string error;
    EXPECT_FALSE(ExportToSpreadsheet(calc, path, append, &curve.item, 1, error));
    EXPECT_EQ(error, "Das Dokument ist schreibgeschützt.");
    EXPECT_TRUE(ReadBytes(path) == old);
}

// Starts the program's window and runs the command files the program was
// started with, the office as its spreadsheet application; false when the
// program could not make its first data sets.
bool RunStartFilesWith(OpenOfficeCalc& calc, QuelmoApp& app)
{
    app.InitMainWindow();
    SetSheetApplication(&calc);
    const bool ready = EnsureInitialDataSets(*app.Client());
    if (ready)
        app.ProcessStartFiles();
    SetSheetApplication(nullptr);
    return ready;
}

// Fills the set with 1000 pairs of the values (x, y, x, y ...), topped up to
// 2000 with values of every magnitude drawn from the seed; the 2000 values.
std::vector<double> FillWithValuesOfEveryMagnitude(d3DSet& set, std::vector<double> values, uint64_t seed)
{
    std::mt19937_64 random(seed);
    std::uniform_real_distribution<double> mantissa(1, 10);
    std::uniform_int_distribution<int> exponent(-307, 307);
    while (values.size() < 2000)
        values.push_back((random() & 1 ? -1 : 1) * mantissa(random) * std::pow(10.0, exponent(random)));
    set.X.Init1D(ArryElemType::Double, 1000);
    set.Y.Init1D(ArryElemType::Double, 1000);
    for (uint32_t i = 0; i < 1000; ++i) {
        reinterpret_cast<double*>(set.X.Elem1D(0))[i] = values[2 * i];
        reinterpret_cast<double*>(set.Y.Elem1D(0))[i] = values[2 * i + 1];
    }
    set.Set2D(true);
    return values;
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

// A line of /proc/self/status in MB ("VmRSS", "VmHWM").
long StatusMb(const char* key)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(std::string(key) + ":", 0) == 0)
            return std::atol(line.c_str() + std::strlen(key) + 1) / 1024;
    return -1;
}

// Starts a new peak of the resident memory (VmHWM) from the current one,
// after the memory freed before went back to the system.
void ResetMemoryPeak()
{
    ::malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
}

// Ends the test program when its resident memory grows by more than the
// limit while the guard lives: a read that takes in billions of empty cells
// would otherwise take the machine with it.
class MemoryGuard {
public:
    explicit MemoryGuard(long limitMb) : base_(StatusMb("VmRSS")), limit_(limitMb)
    {
        watch_ = std::thread([this] {
            while (!done_) {
                if (StatusMb("VmRSS") - base_ > limit_) {
                    std::fprintf(stderr, "memory grew by more than %ld MB: the read is unbounded\n", limit_);
                    std::_Exit(3);
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        });
    }
    ~MemoryGuard()
    {
        done_ = true;
        watch_.join();
    }
    MemoryGuard(const MemoryGuard&) = delete;
    MemoryGuard& operator=(const MemoryGuard&) = delete;

private:
    long base_;
    long limit_;
    std::atomic<bool> done_{false};
    std::thread watch_;
};

// The peak resident memory (VmHWM, MB) of the processes of the office's
// process group, summed.
long OfficePeakMb(UnoOffice& office)
{
    const long long group = office.Process().Group();
    long total = 0;
    // Every process may end while it is looked at: plain reads, and one
    // that has gone counts nothing.
    for (const long pid : procfiles::NumericEntries("/proc")) {
        const std::string folder = "/proc/" + std::to_string(pid);
        std::istringstream fields(procfiles::StatFields(folder + "/stat"));
        std::string state;
        long long parent = 0, grp = 0;
        if (!(fields >> state >> parent >> grp) || grp != group)
            continue;
        std::string text;
        if (!procfiles::ReadAll(folder + "/status", text))
            continue;
        std::istringstream status(text);
        std::string line;
        while (std::getline(status, line))
            if (line.rfind("VmHWM:", 0) == 0)
                total += std::atol(line.c_str() + 6) / 1024;
    }
    return total;
}

std::vector<std::string> FileLines(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

// The names in a folder that start with a dot (temporary files).
std::vector<std::string> HiddenFiles(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
        if (e.path().filename().string()[0] == '.')
            names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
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
    const Arry m = Matrix(40, 30, 1);
    ASSERT_TRUE(NewSheetWith(calc, m));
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
    OpenOfficeCalc calc(FilesOffice());
    ASSERT_TRUE(RunStartFilesWith(calc, app));
    std::string shown;
    for (const auto& box : prompts.Boxes())
        shown += box.text + "\n";
    EXPECT_NE(shown.find("Kann Excel nicht zum Dateiimport aktivieren!\n\r(Die Datei ist kein Tabellendokument.)"),
              std::string::npos)
        << shown;
    EXPECT_EQ(shown.find("Speicher"), std::string::npos) << shown;
}

// A workbook of four values and one stray entry far away, read whole as a
// program reads it: the cells up to the stray one are far more than a read
// takes in, so the import is refused with their size before the program's
// memory grows; row and column counts then read the data.
TEST(CalcWorkbookFiles, AStrayCellFarAwayIsRefusedWithItsSizeBeforeMemoryGrows)
{
    const struct {
        FarCell stray;
        const char* size;
    } cases[] = {
        {{1000000, "Z1000000", "7"}, "A1:Z1000000 ist mit 26 x 1000000"},
        {{1048576, "XFD1048576", "Notiz"}, "A1:XFD1048576 ist mit 16384 x 1048576"},
    };
    OpenOfficeCalc calc(FilesOffice());
    const MemoryGuard guard(1500);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stray.ref);
        const std::string path = TestTempDir() + "/streu.xlsx";
        WriteHandWorkbook(path, {{"Tabelle1", {{"1", "2"}, {"3", "4"}}, ""}}, {c.stray});
        ASSERT_LT(fs::file_size(path), 10000u);
        SheetRequest request;
        request.sheetNumber = 1;
        request.flags = SheetFillZ;
        d3DSet set;
        SheetImport import(&set);
        std::string error;
        ResetMemoryPeak();
        const long before = StatusMb("VmRSS");
        EXPECT_EQ(ImportWholeSheet(calc, path, import, error, request, nullptr), -1);
        EXPECT_LT(StatusMb("VmHWM") - before, 200) << "the program's memory grew";
        EXPECT_EQ(error, std::string("Keine geeigneten Daten gefunden!\n\r(Der Datenbereich ") + c.size +
                             " Zellen zu groß; eingelesen werden höchstens 4000000 Zellen.)");
        EXPECT_TRUE(set.Z.IsEmpty());

        request.rowCount = 2;
        request.columnCount = 2;
        ASSERT_EQ(ImportWholeSheet(calc, path, import, error, request, nullptr), 0) << error;
        EXPECT_EQ(Doubles(set.Z), (std::vector<double>{1, 2, 3, 4}));
    }

    // The program's own import shows the size to the user.
    ScriptedPrompts prompts;
    PromptsScope scope(prompts);
    const std::string job = TestTempDir() + "/streu.qcm";
    std::ofstream(job) << "DS(1).OPENXLS(\"" << TestTempDir() << "/streu.xlsx\", 1, 4)\n";
    QuelmoApp app{{"orvanex", job}};
    app.InitMainWindow();
    SetSheetApplication(&calc);
    ASSERT_TRUE(EnsureInitialDataSets(*app.Client()));
    ResetMemoryPeak();
    const long before = StatusMb("VmRSS");
    app.ProcessStartFiles();
    EXPECT_LT(StatusMb("VmHWM") - before, 200) << "the program's memory grew";
    SetSheetApplication(nullptr);
    std::string shown;
    for (const auto& box : prompts.Boxes())
        shown += box.text + "\n";
    EXPECT_NE(shown.find("A1:XFD1048576 ist mit 16384 x 1048576 Zellen zu groß"), std::string::npos) << shown;
}

// A cell far away holding only blanks holds no data: the read ends with
// the values, and rows of empty cells above them are skipped.
TEST(CalcWorkbookFiles, AFarCellOfBlanksAndEmptyRowsOnTopAreNotRead)
{
    const std::string path = TestTempDir() + "/leerzeichen.xlsx";
    WriteHandWorkbook(path, {{"Tabelle1", {{"", ""}, {"", ""}, {"1", "2"}, {"3", "4"}}, ""}},
                      {{1000000, "Z1000000", "   "}});
    OpenOfficeCalc calc(FilesOffice());
    const MemoryGuard guard(1500);
    SheetRequest request;
    request.flags = SheetFillZ;
    d3DSet set;
    SheetImport import(&set);
    std::string error;
    ASSERT_EQ(ImportWholeSheet(calc, path, import, error, request, nullptr), 0) << error;
    EXPECT_EQ(Doubles(set.Z), (std::vector<double>{1, 2, 3, 4}));
    EXPECT_EQ(set.Z.GetDimSize(0), 2u);
}

// A sheet whose used area reaches beyond its data (a note on an empty cell
// far below), and a marked range of whole columns over a few values: only
// the rows and columns up to the last value are read.
TEST(CalcWorkbookFiles, EmptyRowsAndColumnsAfterTheDataAreNotRead)
{
    OpenOfficeCalc calc(FilesOffice());
    const std::string path = TestTempDir() + "/gelb.xlsx";
    WriteHandWorkbook(path, {{"Messung", {{"Zeit", "Strom"}, {"1", "2.5"}, {"2", "3.5"}, {"3", "4.25"}}, ""}},
                      {{400, "H400", ""}});
    d3DSet sheet;
    SheetImport import(&sheet);
    std::string error;
    ASSERT_EQ(ImportWholeSheet(calc, path, import, error, SheetNamed("Messung", SheetFillZ), nullptr), 0) << error;
    EXPECT_EQ(Doubles(sheet.Z), (std::vector<double>{1, 2.5, 2, 3.5, 3, 4.25}));
    EXPECT_EQ(sheet.Z.GetDimSize(0), 2u);

    const Arry m = Matrix(3, 4, 1.5);
    ASSERT_TRUE(NewSheetWith(calc, m));
    calc.BindCellRange(0, 0, 40, 1048575);
    CellValue cells;
    EXPECT_EQ(calc.ReadRange(cells, 100000), 2);
    pSA cursor(cells);
    EXPECT_EQ(cursor.Remaining(0), 3);
    EXPECT_EQ(cursor.Remaining(1), 4);
    Arry back;
    EXPECT_EQ(cursor.Read2D(back), nullptr);
    EXPECT_EQ(Doubles(back), Doubles(m));
    calc.Close();
}

// The export writes invalid values (NaN) as empty cells; a first row of
// them under the texts is data, not a header row, whichever of the set's
// title and comment are empty.
TEST(CalcWorkbookFiles, ALeadingRowOfEmptyCellsIsReadAsData)
{
    const double nan = std::nan("");
    d3DSet set;
    set.X.Init1D(ArryElemType::Double, 3);
    set.Y.Init1D(ArryElemType::Double, 3);
    const double xs[3] = {nan, 1, 2};
    const double ys[3] = {nan, 10, 20};
    for (uint32_t i = 0; i < 3; ++i) {
        reinterpret_cast<double*>(set.X.Elem1D(0))[i] = xs[i];
        reinterpret_cast<double*>(set.Y.Elem1D(0))[i] = ys[i];
    }
    set.Set2D(true);
    OpenOfficeCalc calc(FilesOffice());
    const struct {
        std::vector<std::string> entries;
        const char* firstValue;  // the cell of the first number
        const char* texts;
    } cases[] = {
        {{"Datensatz1", "Strom", "gemessen am 3. Mai"}, "A5", "Datensatz1|Strom|gemessen am 3. Mai"},
        {{"Datensatz1", "Strom", ""}, "A4", "Datensatz1|Strom"},
        {{"Datensatz1", "", "gemessen am 3. Mai"}, "A5", "Datensatz1|gemessen am 3. Mai"},
        {{"Datensatz1", "", ""}, "A3", "Datensatz1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.texts);
        SheetImport item = Entries(set, c.entries);
        const std::string path = TestTempDir() + "/luecke.xlsx";
        std::string error;
        ASSERT_TRUE(ExportToSpreadsheet(calc, path, false, &item, 1, error)) << error;
        EXPECT_EQ(XlsxCells(path, 1).at(c.firstValue), "1");

        d3DSet back;
        SheetImport import(&back);
        ASSERT_EQ(ImportWholeSheet(calc, path, import, error,
                                   SheetNamed("Datensatz1", SheetLinePerArray | SheetFillX | SheetFillY), nullptr),
                  0)
            << error;
        const std::vector<double> x = Doubles(back.X);
        const std::vector<double> y = Doubles(back.Y);
        ASSERT_EQ(x.size(), 3u);
        ASSERT_EQ(y.size(), 3u);
        EXPECT_TRUE(std::isnan(x[0]));
        EXPECT_TRUE(std::isnan(y[0]));
        EXPECT_EQ(std::vector<double>(x.begin() + 1, x.end()), (std::vector<double>{1, 2}));
        EXPECT_EQ(std::vector<double>(y.begin() + 1, y.end()), (std::vector<double>{10, 20}));
        std::string texts;
        import.JoinTexts(texts, "|", false);
        EXPECT_EQ(texts, c.texts);
    }
}

// 2000 values of every magnitude into csv and txt files, read back by the
// C library: every bit comes back. The layout is the office's own.
TEST(CalcWorkbookFiles, TextFilesKeepEveryBitOfEveryValue)
{
    d3DSet set;
    const std::vector<double> values = FillWithValuesOfEveryMagnitude(
        set, {1.4017004215517971e-14, 0.1, 1.0000000000000002, 123456789012345678.0, 4.9e-324, 1.7976931348623157e308,
              -2.5e-300, 1e21, 3.0, -0.0},
        134);
    SheetImport item = Entries(set, {"Datensatz1", "Strom, Spannung", "Messung \"Mai\""});
    OpenOfficeCalc calc(FilesOffice());
    for (const char* ext : {"csv", "txt"}) {
        SCOPED_TRACE(ext);
        const std::string path = TestTempDir() + "/werte." + ext;
        std::string error;
        ASSERT_TRUE(ExportToSpreadsheet(calc, path, false, &item, 1, error)) << error;
        const std::vector<std::string> lines = FileLines(path);
        ASSERT_EQ(lines.size(), 1003u);
        EXPECT_EQ(lines[0], "Datensatz1,");
        EXPECT_EQ(lines[1], "\"Strom, Spannung\",");
        EXPECT_EQ(lines[2], "\"Messung \"\"Mai\"\"\",");
        EXPECT_EQ(lines[3], "1.4017004215517971E-14,0.1");
        size_t exact = 0;
        for (size_t i = 0; i < 1000; ++i) {
            const std::string& line = lines[3 + i];
            const size_t comma = line.find(',');
            const double x = std::strtod(line.substr(0, comma).c_str(), nullptr);
            const double y = std::strtod(line.substr(comma + 1).c_str(), nullptr);
            exact += std::memcmp(&x, &values[2 * i], sizeof x) == 0 &&
                     std::memcmp(&y, &values[2 * i + 1], sizeof y) == 0;
        }
        EXPECT_EQ(exact, 1000u);
    }

    // A grid lies in the text file where the office puts it in a sheet: the
    // office's own text export of the same workbook gives the same bytes.
    d3DSet grid;
    grid.X = Ramp(3, 2);
    grid.Y = Ramp(2, 5);
    const int32_t extents[2] = {3, 2};
    grid.Z.InitN(ArryElemType::Double, 2, extents);
    for (uint32_t i = 0; i < 6; ++i)
        reinterpret_cast<double*>(grid.Z.Data())[i] = 100 + i;
    grid.Set2D(false);
    SheetImport gridItem = Entries(grid, {"Datensatz2", "Feld"});
    std::string error;
    ASSERT_TRUE(ExportToSpreadsheet(calc, TestTempDir() + "/feld.csv", false, &gridItem, 1, error)) << error;
    ASSERT_TRUE(ExportToSpreadsheet(calc, TestTempDir() + "/feld.ods", false, &gridItem, 1, error)) << error;
    ASSERT_TRUE(calc.Start(TestTempDir() + "/feld.ods", 60, 0));
    calc.SaveAs(TestTempDir() + "/feld-office.csv", 6);
    calc.Close();
    EXPECT_EQ(ReadBytes(TestTempDir() + "/feld.csv"), ReadBytes(TestTempDir() + "/feld-office.csv"));
}

// A title longer than a cell of xls and xlsx holds is refused before
// anything is written; one that fits, and any in ods, is written whole.
TEST(CalcWorkbookFiles, ATextLongerThanACellHoldsIsRefusedOrWrittenWhole)
{
    const auto title = [](size_t n) {
        std::string t;
        while (t.size() < n)
            t += "Messreihe_";
        return t.substr(0, n);
    };
    OpenOfficeCalc calc(FilesOffice());
    d3DSet set;
    set.X = Ramp(3, 1);
    set.Y = Ramp(3, 2);
    set.Set2D(true);
    const struct {
        const char* file;
        size_t length;
        const char* refused;
    } cases[] = {
        {"titel.xlsx", 40000,
         "Ein Text von 40000 Zeichen passt nicht in eine Zelle im Format Excel-Arbeitsmappe (*.xlsx);\n"
         "eine Zelle nimmt höchstens 32767 Zeichen auf!"},
        {"titel.xls", 32768, "Ein Text von 32768 Zeichen passt nicht in eine Zelle im Format Excel 97-2003 (*.xls);\n"
                            "eine Zelle nimmt höchstens 32767 Zeichen auf!"},
        {"rand.xlsx", 32767, nullptr},
        {"titel.ods", 40000, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        SheetImport item = Entries(set, {"Datensatz1", title(c.length)});
        const std::string path = TestTempDir() + "/" + c.file;
        std::string error;
        const bool written = ExportToSpreadsheet(calc, path, false, &item, 1, error);
        if (c.refused) {
            EXPECT_FALSE(written);
            EXPECT_EQ(error, c.refused);
            EXPECT_FALSE(fs::exists(path));
            continue;
        }
        ASSERT_TRUE(written) << error;
        const auto parts = ReadZipArchive(path);
        const bool ods = std::string(c.file).find(".ods") != std::string::npos;
        const std::string& xml = parts.at(ods ? "content.xml" : "xl/sharedStrings.xml");
        const std::string whole = ">" + title(c.length) + "<";
        EXPECT_NE(xml.find(whole), std::string::npos) << "the title was not written whole";
    }
}

// A workbook another office holds (its lock file beside it) opens only
// read-only: sets are not appended to it, it stays as it was, and the user
// is told why.
TEST(CalcWorkbookFiles, AppendingToAWorkbookHeldByAnotherOfficeIsRefused)
{
    OpenOfficeCalc calc(FilesOffice());
    NamedCurve curve(4, 3);
    const std::string folder = TestTempDir() + "/gesperrt";
    fs::create_directories(folder);
    for (const char* name : {"mappe.xls", "mappe.xlsx", "mappe.ods"}) {
        SCOPED_TRACE(name);
        const std::string path = folder + "/" + name;
        std::string error;
        ASSERT_TRUE(ExportToSpreadsheet(calc, path, false, &curve.item, 1, error)) << error;
        PutOtherOfficesLock(folder, name);
        ExpectRefusedAsHeld(calc, path, curve, true);
    }
    EXPECT_EQ(HiddenFiles(folder), (std::vector<std::string>{".~lock.mappe.ods#", ".~lock.mappe.xls#",
                                                             ".~lock.mappe.xlsx#"}));
}

// A program killed during an export leaves its temporary file and its
// marker beside the target: the next export into that target removes both,
// but not one that a running export holds, nor a user's files that merely
// look alike (a hidden copy named like a temporary file, a marker-like file
// of other content), nor other hidden files.
TEST(CalcWorkbookFiles, AnExportRemovesOnlyTheTemporaryFilesItCanTellAsItsOwn)
{
    const std::string folder = TestTempDir() + "/reste";
    fs::create_directories(folder);
    const std::string marker = "Orvanex: temporary file of a workbook export\n";
    const std::string workbook = std::string("PK\x03\x04", 4) + std::string(500, 'x');
    const std::pair<const char*, std::string> files[] = {
        // left by killed exports
        {".mappe.xlsx.orvanex-k7Qz2a.xlsx", workbook},
        {".mappe.xlsx.orvanex-k7Qz2a.xlsx.orvanex", marker},
        {".mappe.csv.orvanex-a1b2c3.csv", "1,2\n"},
        {".mappe.csv.orvanex-a1b2c3.csv.orvanex", marker},
        {".mappe.xlsx.orvanex-q9W8e7.xlsx.orvanex", marker},  // its file already gone
        // held by a running export
        {".mappe.xlsx.orvanex-Hx81pL.xlsx", workbook},
        {".mappe.xlsx.orvanex-Hx81pL.xlsx.orvanex", marker},
        // the user's own
        {".mappe.xlsx.kopie1.xlsx", workbook},
        {".mappe.xlsx.k7Qz2a.xlsx", workbook},
        {".mappe.xlsx.orvanex-zZ0000.xlsx", workbook},
        {".mappe.xlsx.orvanex-yY1111.xlsx", workbook},
        {".mappe.xlsx.orvanex-yY1111.xlsx.orvanex", "meine Notizen\n"},
        {".andere.xlsx.orvanex-k7Qz2a.xlsx", workbook},
        {".andere.xlsx.orvanex-k7Qz2a.xlsx.orvanex", marker},
    };
    for (const auto& [name, bytes] : files)
        std::ofstream(folder + "/" + name, std::ios::binary) << bytes;
    const int held = ::open((folder + "/.mappe.xlsx.orvanex-Hx81pL.xlsx.orvanex").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    NamedCurve curve(4, 3);
    OpenOfficeCalc calc(FilesOffice());
    std::string error;
    ASSERT_TRUE(ExportToSpreadsheet(calc, folder + "/mappe.xlsx", false, &curve.item, 1, error)) << error;
    ASSERT_TRUE(ExportToSpreadsheet(calc, folder + "/mappe.csv", false, &curve.item, 1, error)) << error;
    ::close(held);
    EXPECT_EQ(HiddenFiles(folder),
              (std::vector<std::string>{".andere.xlsx.orvanex-k7Qz2a.xlsx", ".andere.xlsx.orvanex-k7Qz2a.xlsx.orvanex",
                                        ".mappe.xlsx.k7Qz2a.xlsx", ".mappe.xlsx.kopie1.xlsx",
                                        ".mappe.xlsx.orvanex-Hx81pL.xlsx", ".mappe.xlsx.orvanex-Hx81pL.xlsx.orvanex",
                                        ".mappe.xlsx.orvanex-yY1111.xlsx", ".mappe.xlsx.orvanex-yY1111.xlsx.orvanex",
                                        ".mappe.xlsx.orvanex-zZ0000.xlsx"}));
    EXPECT_EQ(ReadBytes(folder + "/.mappe.xlsx.kopie1.xlsx"), workbook);
    EXPECT_EQ(XlsxCells(folder + "/mappe.xlsx", 1).at("B4"), "3");
}

// The user's hidden copy beside the target (".ziel.xlsx.kopie1.xlsx")
// survives every export into the target, new or appended, whatever the
// format.
TEST(CalcWorkbookFiles, AUsersCopyBesideTheTargetIsNeverRemoved)
{
    const std::string folder = TestTempDir() + "/kopie";
    fs::create_directories(folder);
    NamedCurve curve(3, 2);
    OpenOfficeCalc calc(FilesOffice());
    for (const char* ext : {"xlsx", "ods", "csv"}) {
        SCOPED_TRACE(ext);
        const std::string copy = folder + "/.ziel." + ext + ".kopie1." + ext;
        const std::string old = std::string("PK\x03\x04", 4) + "meine Sicherung";
        std::ofstream(copy, std::ios::binary) << old;
        const std::string target = folder + "/ziel." + ext;
        std::string error;
        ASSERT_TRUE(ExportToSpreadsheet(calc, target, false, &curve.item, 1, error)) << error;
        if (std::string(ext) != "csv") {
            ASSERT_TRUE(ExportToSpreadsheet(calc, target, true, &curve.item, 1, error)) << error;
        }
        EXPECT_EQ(ReadBytes(copy), old);
    }
}

// Two programs append to one workbook at once: the one that comes second
// finds the workbook held by the first one's office and is refused with
// that reason; the workbook keeps the first one's sheets.
TEST(CalcWorkbookFiles, TheSecondOfTwoAppendsAtOnceIsRefusedWithTheLocksReason)
{
    OpenOfficeCalc calc(FilesOffice());
    NamedCurve curve(4, 3);
    const std::string folder = TestTempDir() + "/zugleich";
    fs::create_directories(folder);
    const std::string path = folder + "/mappe.xlsx";
    std::string error;
    ASSERT_TRUE(ExportToSpreadsheet(calc, path, false, &curve.item, 1, error)) << error;
    // The first program's append is under way: its office holds the workbook.
    OpenOfficeCalc first(FilesOffice());
    ASSERT_TRUE(first.Start(path, 51, 0));
    ExpectRefusedAsHeld(calc, path, curve, true);
    first.Close();
    ASSERT_TRUE(ExportToSpreadsheet(calc, path, true, &curve.item, 1, error)) << error;
    EXPECT_EQ(XlsxCells(path, 2).at("B4"), "3");
    EXPECT_TRUE(HiddenFiles(folder).empty());
}

// A workbook another office holds is not replaced either (that office
// would write over the export when it saves); it stays as it was.
TEST(CalcWorkbookFiles, ReplacingAWorkbookHeldByAnotherOfficeIsRefused)
{
    OpenOfficeCalc calc(FilesOffice());
    NamedCurve curve(4, 3);
    const std::string folder = TestTempDir() + "/gehalten";
    fs::create_directories(folder);
    for (const char* name : {"mappe.xlsx", "mappe.ods", "mappe.csv"}) {
        SCOPED_TRACE(name);
        const std::string path = folder + "/" + name;
        std::string error;
        ASSERT_TRUE(ExportToSpreadsheet(calc, path, false, &curve.item, 1, error)) << error;
        const std::string lock = PutOtherOfficesLock(folder, name);
        ExpectRefusedAsHeld(calc, path, curve, false);
        fs::remove(lock);
        EXPECT_TRUE(ExportToSpreadsheet(calc, path, false, &curve.item, 1, error)) << error;
    }
    EXPECT_TRUE(HiddenFiles(folder).empty());
}

// A workbook whose structure is protected takes no new sheets: the append
// is refused and the file stays as it was, protection included.
TEST(CalcWorkbookFiles, AppendingToAWorkbookWithAProtectedStructureIsRefused)
{
    const std::string path = TestTempDir() + "/geschuetzt.xlsx";
    NamedCurve curve(3, 2);
    OpenOfficeCalc calc(FilesOffice());
    std::string error;
    // As Excel writes the lock, and in the other spellings XML allows.
    for (const char* lock : {"<workbookProtection lockStructure=\"1\"/>", "<workbookProtection lockStructure = \"1\" />",
                             "<workbookProtection lockStructure=\"&#49;\"/>"}) {
        WriteHandWorkbook(path, {{"Messung", {{"1", "2"}, {"3", "4"}}, ""}});
        auto parts = ReadZipArchive(path);
        std::string& book = parts.at("xl/workbook.xml");
        book.insert(book.find("<sheets>"), lock);
        std::vector<std::pair<std::string, std::string>> entries = {
            {"[Content_Types].xml", parts.at("[Content_Types].xml")}};
        for (const auto& [name, data] : parts)
            if (name != "[Content_Types].xml")
                entries.push_back({name, data});
        WriteZipArchive(path, entries);
        const std::string old = ReadBytes(path);
        EXPECT_FALSE(ExportToSpreadsheet(calc, path, true, &curve.item, 1, error)) << lock;
        EXPECT_EQ(error, "Die Arbeitsmappe ist geschützt.") << lock;
        EXPECT_TRUE(ReadBytes(path) == old) << lock;
        EXPECT_TRUE(HiddenFiles(TestTempDir()).empty() ||
                    std::none_of(HiddenFiles(TestTempDir()).begin(), HiddenFiles(TestTempDir()).end(),
                                 [](const std::string& n) { return n.find("geschuetzt") != std::string::npos; }));
    }

    // An unprotected workbook takes the set.
    WriteHandWorkbook(path, {{"Messung", {{"1", "2"}, {"3", "4"}}, ""}});
    EXPECT_TRUE(ExportToSpreadsheet(calc, path, true, &curve.item, 1, error)) << error;

    // The same for the office's own format.
    const std::string ods = TestTempDir() + "/geschuetzt.ods";
    ASSERT_TRUE(ExportToSpreadsheet(calc, ods, false, &curve.item, 1, error)) << error;
    auto odsParts = ReadZipArchive(ods);
    std::string& content = odsParts.at("content.xml");
    const size_t at = content.find("<office:spreadsheet") + std::strlen("<office:spreadsheet");
    content.insert(at, " table:structure-protected = 'true' table:protection-key=\"\"");
    std::vector<std::pair<std::string, std::string>> odsEntries = {{"mimetype", odsParts.at("mimetype")}};
    for (const auto& [name, data] : odsParts)
        if (name != "mimetype")
            odsEntries.push_back({name, data});
    WriteZipArchive(ods, odsEntries);
    const std::string before = ReadBytes(ods);
    EXPECT_FALSE(ExportToSpreadsheet(calc, ods, true, &curve.item, 1, error));
    EXPECT_EQ(error, "Die Arbeitsmappe ist geschützt.");
    EXPECT_TRUE(ReadBytes(ods) == before);

    // The binary format, its structure protected in the office (which then
    // encrypts the file with the format's default password, so that the
    // record of the protection is read by the office itself).
    const std::string xls = TestTempDir() + "/geschuetzt.xls";
    ASSERT_TRUE(calc.Start("", 0, 0));
    calc.BindSheets();
    calc.SheetByIndex(0);
    calc.WriteLine(Ramp(3, 1), 0, 0, true);
    calc.ProtectStructure("Sternwarte");
    calc.SaveAs(xls, 39);
    calc.Close();
    const std::string bytes = ReadBytes(xls);
    EXPECT_FALSE(ExportToSpreadsheet(calc, xls, true, &curve.item, 1, error));
    EXPECT_EQ(error, "Die Arbeitsmappe ist geschützt.");
    EXPECT_TRUE(ReadBytes(xls) == bytes);
}

// An export to a disk that is full and to a file system that is read-only
// names the cause for every format, the office's as the program's own, and
// leaves the old file as it was. The small file system is mounted for the
// test (it is skipped where mounting is not allowed).
TEST(CalcWorkbookFiles, AFullDiskAndAReadOnlyFileSystemAreNamedForEveryFormat)
{
    const std::string folder = TestTempDir() + "/klein";
    fs::create_directories(folder);
    if (::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=4m") != 0)
        GTEST_SKIP() << "no file system can be mounted here";
    struct Unmount {
        std::string folder;
        ~Unmount() { ::umount2(folder.c_str(), MNT_DETACH); }
    } unmount{folder};
    d3DSet set;
    set.X = Ramp(30000, 0.5);
    set.Y = Ramp(30000, 0.25);
    set.Set2D(true);
    SheetImport item = Entries(set, {"Datensatz1", "Strom"});
    d3DSet small;
    small.X = Ramp(3, 1);
    small.Y = Ramp(3, 2);
    small.Set2D(true);
    SheetImport old = Entries(small, {"Alt", "Strom"});
    OpenOfficeCalc calc(FilesOffice());
    const std::vector<std::string> formats = {"xlsx", "ods", "xls", "csv", "html"};
    std::map<std::string, std::string> kept;
    std::string error;
    for (const std::string& ext : formats) {
        const std::string path = folder + "/messung." + ext;
        ASSERT_TRUE(ExportToSpreadsheet(calc, path, false, &old, 1, error)) << ext << ": " << error;
        kept[ext] = ReadBytes(path);
    }
    // The disk filled up to 64 KB: room for the export's small files, not
    // for the workbook.
    {
        const std::string filler = folder + "/fueller";
        std::ofstream out(filler, std::ios::binary);
        const std::string block(64 * 1024, 'f');
        while (out.write(block.data(), long(block.size())) && out.flush()) {
        }
        out.close();
        ASSERT_EQ(::truncate(filler.c_str(), long(fs::file_size(filler)) - 64 * 1024), 0);
    }
    for (const std::string& ext : formats) {
        const std::string path = folder + "/messung." + ext;
        EXPECT_FALSE(ExportToSpreadsheet(calc, path, false, &item, 1, error)) << ext;
        EXPECT_NE(error.find("(Diskette/Platte voll)"), std::string::npos) << ext << ": " << error;
        EXPECT_TRUE(ReadBytes(path) == kept[ext]) << ext;
    }
    ASSERT_EQ(::mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0);
    for (const std::string& ext : formats) {
        const std::string path = folder + "/messung." + ext;
        EXPECT_FALSE(ExportToSpreadsheet(calc, path, false, &old, 1, error)) << ext;
        EXPECT_NE(error.find("(Dateisystem schreibgeschützt)"), std::string::npos) << ext << ": " << error;
        EXPECT_TRUE(ReadBytes(path) == kept[ext]) << ext;
    }
}

// Counts that ask for 4,000,024 cells, beyond the read bound, read the
// range up to its data (a 2 x 2 block) and say how many cells that was.
TEST(CalcWorkbookFiles, AnImportReadingFewerCellsThanAskedSaysHowManyItRead)
{
    const std::string path = TestTempDir() + "/klein-gefragt.xlsx";
    WriteHandWorkbook(path, {{"Messung", {{"1.5", "2.5"}, {"3.5", "4.5"}}, ""}});
    OpenOfficeCalc calc(FilesOffice());
    for (const int rows : {1000006, 2}) {
        d3DSet set;
        SheetImport import(&set);
        SheetRequest request = SheetNamed("Messung", SheetFillZ);
        request.rowCount = rows;
        request.columnCount = rows == 2 ? 2 : 4;
        std::string error;
        ASSERT_EQ(ImportWholeSheet(calc, path, import, error, request, nullptr), 0) << error;
        EXPECT_EQ(set.Z.GetDimSize(0) * set.Z.GetDimSize(1), 4u);
        EXPECT_EQ(import.notice, rows == 2 ? ""
                                           : "Eingelesen wurden nur 2 x 2 Zellen, bis zu den letzten Daten des "
                                             "angefragten Bereichs; er ist größer als die höchstens 4000000 Zellen "
                                             "eines Imports.");
    }
}

// Workbooks the office stored with a password (ods, xls) are told as
// encrypted by the import and by an append, and stay as they were; the same
// workbooks without one are read, and are not taken for encrypted.
TEST(CalcWorkbookFiles, AnEncryptedWorkbookIsToldAsSuch)
{
    OpenOfficeCalc calc(FilesOffice());
    d3DSet more;
    more.X = Ramp(3, 1);
    more.Y = Ramp(3, 2);
    more.Set2D(true);
    SheetImport item = Entries(more, {"Datensatz1", "Strom"});
    for (const auto& [ext, code] : std::vector<std::pair<std::string, int>>{{"ods", 60}, {"xls", 39}}) {
        for (const bool locked : {true, false}) {
            const std::string path = TestTempDir() + (locked ? "/geheim." : "/offen.") + ext;
            ASSERT_TRUE(calc.Start("", 0, 0)) << FilesOffice().LastError();
            calc.BindSheets();
            calc.SheetByIndex(0);
            calc.RenameSheet("Messung");
            calc.WriteLine(Ramp(4, 18), 0, 0, true);
            calc.SaveAsWithPassword(path, code, locked ? "Sternwarte" : "");
            calc.Close();
            EXPECT_EQ(WorkbookEncrypted(path), locked) << ext;
            const std::string old = ReadBytes(path);
            d3DSet set;
            SheetImport import(&set);
            std::string error;
            const int read = ImportWholeSheet(calc, path, import, error, SheetNamed("Messung", SheetFillZ), nullptr);
            if (!locked) {
                EXPECT_EQ(read, 0) << ext << ": " << error;
                continue;
            }
            EXPECT_EQ(read, -1) << ext;
            EXPECT_NE(error.find("(Die Datei ist kennwortgeschützt.)"), std::string::npos) << ext << ": " << error;
            EXPECT_FALSE(ExportToSpreadsheet(calc, path, true, &item, 1, error)) << ext;
            EXPECT_EQ(error, "Die Datei ist kennwortgeschützt.") << ext;
            EXPECT_TRUE(ReadBytes(path) == old) << ext;
        }
    }
}

// A 1 MB xlsx whose sheet inflates to 1 GB of XML is refused before the
// office loads it, naming its size, by the import and by an append; the
// program's memory stays where it was.
TEST(CalcWorkbookFiles, AWorkbookInflatingBeyondTheBoundIsRefusedBeforeTheOfficeLoadsIt)
{
    const std::string path = TestTempDir() + "/aufgeblaeht.xlsx";
    WriteHandWorkbook(path, {{"Messung", {{"1", "2"}}, ""}});
    const auto parts = ReadZipArchive(path);
    std::vector<PackedZipEntry> entries;
    entries.push_back(PackedEntry("[Content_Types].xml", parts.at("[Content_Types].xml")));
    uint64_t inflated = parts.at("[Content_Types].xml").size();
    for (const auto& [name, data] : parts) {
        if (name == "[Content_Types].xml")
            continue;
        if (name != "xl/worksheets/sheet1.xml") {
            entries.push_back(PackedEntry(name, data));
            inflated += name.size() > 4 && name.compare(name.size() - 4, 4, ".xml") == 0 ? data.size() : 0;
            continue;
        }
        const size_t rows = data.find("</sheetData>");
        PackedZipEntry sheet;
        sheet.name = name;
        uint64_t size = 0;
        sheet.body = DeflateRepeated(data.substr(0, rows), std::string(1 << 20, ' '), 1024, data.substr(rows),
                                     sheet.crc, size);
        sheet.size = static_cast<uint32_t>(size);
        inflated += size;
        entries.push_back(sheet);
    }
    WritePackedZipArchive(path, entries);
    ASSERT_LT(fs::file_size(path), 1200000u);
    const std::string size = "Die Arbeitsmappe ist entpackt mit " + std::to_string(inflated) +
                             " Bytes zu groß; eingelesen werden höchstens 640000000 Bytes.";
    OpenOfficeCalc calc(FilesOffice());
    // The office's peak on a workbook of ten cells.
    const std::string small = TestTempDir() + "/zehn.xlsx";
    WriteHandWorkbook(small, {{"Messung", {{"1", "2", "3", "4", "5"}, {"6", "7", "8", "9", "10"}}, ""}});
    d3DSet ten;
    SheetImport tenImport(&ten);
    std::string error;
    ASSERT_EQ(ImportWholeSheet(calc, small, tenImport, error, SheetNamed("Messung", SheetFillZ), nullptr), 0) << error;
    const long officePeak = OfficePeakMb(FilesOffice());
    ASSERT_GT(officePeak, 0);
    const MemoryGuard guard(200);
    d3DSet set;
    SheetImport import(&set);
    EXPECT_EQ(ImportWholeSheet(calc, path, import, error, SheetNamed("Messung", SheetFillZ), nullptr), -1);
    EXPECT_EQ(error, "Keine geeigneten Daten gefunden!\n\r(" + size + ")");
    EXPECT_TRUE(set.Z.IsEmpty());
    const std::string old = ReadBytes(path);
    d3DSet more;
    more.X = Ramp(3, 1);
    more.Y = Ramp(3, 2);
    more.Set2D(true);
    SheetImport item = Entries(more, {"Datensatz1", "Strom"});
    EXPECT_FALSE(ExportToSpreadsheet(calc, path, true, &item, 1, error));
    EXPECT_EQ(error, size);
    EXPECT_TRUE(ReadBytes(path) == old);
    EXPECT_LE(OfficePeakMb(FilesOffice()) - officePeak, 100) << "the office grew";
}

// Small files that declare far more work than their bytes: 300 cells
// referring to one shared string of 10^6 characters, one value repeated
// over 1,048,576 rows and 400 or 100 columns. Each is refused before the
// office loads it, naming what is too large, by the import and by an
// append; the office does not grow and the file stays as it was.
TEST(CalcWorkbookFiles, AWorkbookDeclaringMoreWorkThanTheBoundIsRefusedBeforeTheOfficeLoadsIt)
{
    const auto repeated = [](const std::string& name, const std::string& head, const std::string& chunk,
                             uint32_t count, const std::string& tail) {
        PackedZipEntry e;
        e.name = name;
        uint64_t size = 0;
        e.body = DeflateRepeated(head, chunk, count, tail, e.crc, size);
        e.size = static_cast<uint32_t>(size);
        return e;
    };
    const std::string shared = TestTempDir() + "/geteilt.xlsx";
    WriteHandWorkbook(shared, {{"Messung", {{"1", "2"}}, ""}});
    const auto parts = ReadZipArchive(shared);
    // The shared strings as Excel writes them: a part of their own, named
    // in the content types and the workbook's relationships.
    std::string types = parts.at("[Content_Types].xml");
    types.insert(types.rfind("</Types>"),
                 "<Override PartName=\"/xl/sharedStrings.xml\" ContentType=\"application/"
                 "vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml\"/>");
    std::string links = parts.at("xl/_rels/workbook.xml.rels");
    links.insert(links.rfind("</Relationships>"),
                 "<Relationship Id=\"rIdS\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                 "relationships/sharedStrings\" Target=\"sharedStrings.xml\"/>");
    std::vector<PackedZipEntry> entries = {PackedEntry("[Content_Types].xml", types)};
    for (const auto& [name, data] : parts) {
        if (name == "xl/worksheets/sheet1.xml")
            entries.push_back(repeated(name, data.substr(0, data.find("<sheetData>")) + "<sheetData><row r=\"1\">",
                                       "<c t=\"s\"><v>0</v></c>", 300, "</row></sheetData></worksheet>"));
        else if (name == "xl/_rels/workbook.xml.rels")
            entries.push_back(PackedEntry(name, links));
        else if (name != "[Content_Types].xml")
            entries.push_back(PackedEntry(name, data));
    }
    entries.push_back(repeated("xl/sharedStrings.xml",
                               "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                               "count=\"300\" uniqueCount=\"1\"><si><t>",
                               std::string(1000, 'x'), 1000, "</t></si></sst>"));
    WritePackedZipArchive(shared, entries);
    const auto ods = [&](int columns) {
        const std::string path = TestTempDir() + "/wiederholt-" + std::to_string(columns) + ".ods";
        WriteZipArchive(path, {{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"},
                               {"content.xml",
                                "<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-content "
                                "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
                                "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
                                "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" office:version=\"1.2\">"
                                "<office:body><office:spreadsheet><table:table table:name=\"Messung\">"
                                "<table:table-column table:number-columns-repeated=\"" +
                                    std::to_string(columns) +
                                    "\"/><table:table-row table:number-rows-repeated=\"1048576\">"
                                    "<table:table-cell table:number-columns-repeated=\"" +
                                    std::to_string(columns) +
                                    "\" office:value-type=\"float\" office:value=\"18.25\"><text:p>18.25</text:p>"
                                    "</table:table-cell></table:table-row></table:table></office:spreadsheet>"
                                    "</office:body></office:document-content>"},
                               {"META-INF/manifest.xml", "<manifest:manifest/>"}});
        return path;
    };
    const auto cells = [](uint64_t n) {
        return "Die Arbeitsmappe ist mit " + std::to_string(n) +
               " Zellen zu groß; eingelesen werden höchstens 4000000 Zellen.";
    };
    const struct {
        std::string path;
        std::string refusal;
    } cases[] = {
        {shared, "Die Arbeitsmappe ist mit 300000000 Bytes Zelltext zu groß; eingelesen werden höchstens 67108864 "
                 "Bytes."},
        {ods(400), cells(1048576ull * 400)},
        {ods(100), cells(1048576ull * 100)},
    };
    OpenOfficeCalc calc(FilesOffice());
    const std::string small = TestTempDir() + "/zehn.xlsx";
    WriteHandWorkbook(small, {{"Messung", {{"1", "2", "3", "4", "5"}, {"6", "7", "8", "9", "10"}}, ""}});
    d3DSet ten;
    SheetImport tenImport(&ten);
    std::string error;
    ASSERT_EQ(ImportWholeSheet(calc, small, tenImport, error, SheetNamed("Messung", SheetFillZ), nullptr), 0) << error;
    const long officePeak = OfficePeakMb(FilesOffice());
    ASSERT_GT(officePeak, 0);
    const MemoryGuard guard(200);
    for (const auto& c : cases) {
        ASSERT_LT(fs::file_size(c.path), 64000u) << c.path;
        d3DSet set;
        SheetImport import(&set);
        EXPECT_EQ(ImportWholeSheet(calc, c.path, import, error, SheetNamed("Messung", SheetFillZ), nullptr), -1);
        EXPECT_EQ(error, "Keine geeigneten Daten gefunden!\n\r(" + c.refusal + ")");
        EXPECT_TRUE(set.Z.IsEmpty());
        const std::string old = ReadBytes(c.path);
        d3DSet more;
        more.X = Ramp(3, 1);
        more.Y = Ramp(3, 2);
        more.Set2D(true);
        SheetImport item = Entries(more, {"Datensatz1", "Strom"});
        EXPECT_FALSE(ExportToSpreadsheet(calc, c.path, true, &item, 1, error));
        EXPECT_EQ(error, c.refusal);
        EXPECT_TRUE(ReadBytes(c.path) == old);
    }
    EXPECT_LE(OfficePeakMb(FilesOffice()) - officePeak, 100) << "the office grew";
}

// Texts beyond the bound: formula results without stored values (an xlsx
// of 9000 cells REPT("y";32000), 98 KB), which only the office counts as it
// hands them over in bounded blocks, so that the read stops at the text
// bound; and one shared string of 32767 characters that 60000 cells of an
// xls use, counted before the load. An xls of 1900 such cells, just under
// the bound, is read (it holds no number). The program's peak resident
// memory stays within 256 MB of its size before each import.
TEST(CalcWorkbookFiles, TextsBeyondTheBoundAreRefusedAndTheProgramStaysWithinItsMemoryBound)
{
    const std::string formulas = TestTempDir() + "/formeln.xlsx";
    WriteHandWorkbook(formulas, {{"Messung", {{"1"}}, ""}});
    std::vector<PackedZipEntry> entries;
    for (const auto& [name, data] : ReadZipArchive(formulas)) {
        if (name != "xl/worksheets/sheet1.xml") {
            entries.push_back(PackedEntry(name, data));
            continue;
        }
        PackedZipEntry e;
        e.name = name;
        uint64_t size = 0;
        e.body = DeflateRepeated(data.substr(0, data.find("<sheetData>")) + "<sheetData>",
                                 "<row><c><f>REPT(\"y\",32000)</f></c><c><v>18.25</v></c></row>", 9000,
                                 "</sheetData></worksheet>", e.crc, size);
        e.size = static_cast<uint32_t>(size);
        entries.push_back(e);
    }
    WritePackedZipArchive(formulas, entries);
    const auto xls = [](uint32_t cells) {
        const std::string path = TestTempDir() + "/geteilt-" + std::to_string(cells) + ".xls";
        std::ofstream(path, std::ios::binary) << compound_fixture::SharedStringWorkbook(32767, cells);
        return path;
    };
    const std::string none = "Keine geeigneten Daten gefunden!";
    const std::string bound = " Bytes Zelltext zu groß; eingelesen werden höchstens 67108864 Bytes.)";
    const struct {
        std::string path;
        std::string head;  // the message, or its start
        std::string tail;
    } cases[] = {
        {formulas, none + "\n\r(Die Arbeitsmappe ist mit mehr als ", bound},
        {xls(60000), none + "\n\r(Die Arbeitsmappe ist mit 1966020000" + bound, ""},
        {xls(1900), none, ""},
    };
    OpenOfficeCalc calc(FilesOffice());
    const MemoryGuard guard(1500);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        ASSERT_LT(fs::file_size(c.path), 1000000u);
        d3DSet set;
        SheetImport import(&set);
        std::string error;
        ResetMemoryPeak();
        const long before = StatusMb("VmRSS");
        EXPECT_EQ(ImportWholeSheet(calc, c.path, import, error, SheetNamed("Messung", SheetFillZ), nullptr), -1);
        EXPECT_LE(StatusMb("VmHWM") - before, 256) << "the program's memory grew";
        if (c.tail.empty()) {
            EXPECT_EQ(error, c.head);
        } else {
            EXPECT_EQ(error.substr(0, c.head.size()), c.head) << error;
            EXPECT_TRUE(error.size() > c.tail.size() && error.substr(error.size() - c.tail.size()) == c.tail)
                << error;
        }
        EXPECT_TRUE(set.Z.IsEmpty());
    }
}

// Numbers at the cell bound: a measurement log of 999000 rows of four
// columns under a header (time, sky background with its gradient, a star's
// flux with hot pixels, the camera's temperature), 3996004 cells, is read
// whole with the program's peak resident memory within 256 MB of its size
// before the import, every number as written.
TEST(CalcWorkbookFiles, NumbersAtTheCellBoundAreReadWithinTheProgramsMemoryBound)
{
    constexpr int kChunkRows = 1000;
    constexpr uint32_t kChunks = 999;
    std::vector<double> expected;  // one chunk's rows, as the file writes them
    std::string chunk;
    for (int k = 0; k < kChunkRows; ++k) {
        const double values[4] = {0.5 * k, 1021.25 + 0.0375 * k + 1e-7 * k * k,
                                  k % 97 == 0 ? 65535.0 : 8000.0 * std::exp(-0.5 * ((k % 40) - 20) * ((k % 40) - 20) / 9.0) +
                                                             1021.0 + (k % 7) * 0.125,
                                  -12.5 + 0.001 * k};
        chunk += "<row>";
        for (const double v : values) {
            char text[40];
            std::snprintf(text, sizeof text, "%.15g", v);
            chunk += std::string("<c><v>") + text + "</v></c>";
            expected.push_back(std::strtod(text, nullptr));
        }
        chunk += "</row>";
    }
    const std::string path = TestTempDir() + "/messreihe.xlsx";
    WriteHandWorkbook(path, {{"Messung", {{"1"}}, ""}});
    std::vector<PackedZipEntry> entries;
    for (const auto& [name, data] : ReadZipArchive(path)) {
        if (name != "xl/worksheets/sheet1.xml") {
            entries.push_back(PackedEntry(name, data));
            continue;
        }
        std::string head = data.substr(0, data.find("<sheetData>")) + "<sheetData><row>";
        for (const char* title : {"Zeit", "Himmel", "Stern", "Temperatur"})
            head += std::string("<c t=\"inlineStr\"><is><t>") + title + "</t></is></c>";
        PackedZipEntry e;
        e.name = name;
        uint64_t size = 0;
        e.body = DeflateRepeated(head + "</row>", chunk, kChunks, "</sheetData></worksheet>", e.crc, size);
        e.size = static_cast<uint32_t>(size);
        entries.push_back(e);
    }
    WritePackedZipArchive(path, entries);
    chunk = std::string();
    entries = {};
    OpenOfficeCalc calc(FilesOffice());
    const MemoryGuard guard(1500);
    d3DSet set;
    SheetImport import(&set);
    std::string error;
    ResetMemoryPeak();
    const long before = StatusMb("VmRSS");
    ASSERT_EQ(ImportWholeSheet(calc, path, import, error, SheetNamed("Messung", SheetFillZ), nullptr), 0) << error;
    EXPECT_LE(StatusMb("VmHWM") - before, 256) << "the program's memory grew";
    EXPECT_EQ(import.notice, "");
    ASSERT_EQ(set.Z.GetDimSize(0), 4u);
    ASSERT_EQ(set.Z.GetDimSize(1), size_t(kChunkRows) * kChunks);
    const std::vector<double> z = Doubles(set.Z);
    size_t wrong = 0;
    for (size_t i = 0; i < size_t(kChunkRows) * kChunks * 4; ++i)
        if (z[i] != expected[i % expected.size()] && wrong++ == 0)
            ADD_FAILURE() << "cell " << i % 4 << ", row " << i / 4 + 2 << ": " << z[i] << " for "
                          << expected[i % expected.size()];
    EXPECT_EQ(wrong, 0u);
}

// The office values of the first table of an ods, in the order they stand.
std::vector<std::string> OdsFirstTableValues(const std::string& path)
{
    const std::string x = ReadZipArchive(path).at("content.xml");
    const size_t end = x.find("</table:table>");
    std::vector<std::string> values;
    for (size_t p = x.find("<table:table "); (p = x.find(" office:value=\"", p)) < end;) {
        p += 15;
        values.push_back(x.substr(p, x.find('"', p) - p));
    }
    return values;
}

// An ods as another program writes it: one sheet of numbers in all their
// digits, a title row above.
void WriteHandOds(const std::string& path, const std::vector<std::vector<double>>& rows)
{
    std::string content =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-content "
        "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
        "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
        "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" office:version=\"1.2\"><office:body>"
        "<office:spreadsheet><table:table table:name=\"Messung\"><table:table-row><table:table-cell "
        "office:value-type=\"string\"><text:p>Werte</text:p></table:table-cell></table:table-row>";
    for (const auto& row : rows) {
        content += "<table:table-row>";
        for (const double v : row) {
            char text[40];
            std::snprintf(text, sizeof text, "%.17g", v);
            content += std::string("<table:table-cell office:value-type=\"float\" office:value=\"") + text +
                       "\"><text:p>" + text + "</text:p></table:table-cell>";
        }
        content += "</table:table-row>";
    }
    content += "</table:table></office:spreadsheet></office:body></office:document-content>";
    WriteZipArchive(path,
                    {{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"},
                     {"META-INF/manifest.xml",
                      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><manifest:manifest "
                      "xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\" manifest:version=\"1.2\">"
                      "<manifest:file-entry manifest:full-path=\"/\" "
                      "manifest:media-type=\"application/vnd.oasis.opendocument.spreadsheet\"/><manifest:file-entry "
                      "manifest:full-path=\"content.xml\" manifest:media-type=\"text/xml\"/></manifest:manifest>"},
                     {"content.xml", content}});
}

// A set appended to an xlsx and an ods that another program wrote leaves
// every bit of the old sheet's numbers, those that need 16 or 17 digits
// too (0.1 + 0.2, thirds, measured values); the appended set is there.
TEST(CalcWorkbookFiles, AppendingKeepsEveryBitOfTheOtherSheetsNumbers)
{
    std::vector<double> values = {0.1 + 0.2, 1 + std::ldexp(1.0, -52), 1.0 / 3, 2.0 / 3, std::acos(-1.0),
                                  std::exp(1.0), 123456789.12345679, -0.1 * 3, 1e-7 / 3, 6.02214076e23 / 7,
                                  1.5, 42, -273.15, 0.001, 1e300 / 3, -1e-300 / 7};
    std::mt19937_64 random(183);
    std::uniform_real_distribution<double> magnitude(-1000, 1000);
    while (values.size() < 64)
        values.push_back(magnitude(random) / 7);
    std::vector<std::vector<double>> rows;
    std::vector<std::vector<std::string>> texts = {{"Werte"}};
    for (size_t i = 0; i < values.size(); i += 4) {
        rows.emplace_back(values.begin() + long(i), values.begin() + long(i + 4));
        texts.emplace_back();
        for (size_t k = i; k < i + 4; ++k) {
            char text[40];
            std::snprintf(text, sizeof text, "%.17g", values[k]);
            texts.back().push_back(text);
        }
    }
    d3DSet set;
    set.X = Ramp(3, 1);
    set.Y = Ramp(3, 0.5);
    set.Set2D(true);
    SheetImport item = Entries(set, {"Datensatz1", "Neu"});
    OpenOfficeCalc calc(FilesOffice());
    const auto same = [&](const std::vector<std::string>& read, const char* format) {
        SCOPED_TRACE(format);
        ASSERT_EQ(read.size(), values.size());
        size_t changed = 0;
        for (size_t i = 0; i < values.size(); ++i) {
            const double back = std::strtod(read[i].c_str(), nullptr);
            if (std::memcmp(&back, &values[i], sizeof back) != 0 && changed++ < 5)
                ADD_FAILURE() << "value " << i << ": " << read[i] << " for " << texts[i / 4 + 1][i % 4];
        }
        EXPECT_EQ(changed, 0u);
    };

    const std::string xlsx = TestTempDir() + "/anhang.xlsx";
    WriteHandWorkbook(xlsx, {{"Messung", texts, ""}});
    std::string error;
    ASSERT_TRUE(ExportToSpreadsheet(calc, xlsx, true, &item, 1, error)) << error;
    const auto cells = XlsxCells(xlsx, 1);
    std::vector<std::string> read;
    for (size_t i = 0; i < values.size(); ++i)
        if (const auto it = cells.find(ColumnName(int(i % 4)) + std::to_string(i / 4 + 2)); it != cells.end())
            read.push_back(it->second);
    same(read, "xlsx");
    const auto appended = XlsxCells(xlsx, 2);
    ASSERT_EQ(appended.count("A1"), 1u);
    EXPECT_EQ(appended.at("A1"), "Datensatz1");
    ASSERT_EQ(appended.count("B4"), 1u);
    EXPECT_EQ(appended.at("B4"), "0.5");

    const std::string ods = TestTempDir() + "/anhang.ods";
    WriteHandOds(ods, rows);
    ASSERT_TRUE(ExportToSpreadsheet(calc, ods, true, &item, 1, error)) << error;
    same(OdsFirstTableValues(ods), "ods");
    const std::string content = ReadZipArchive(ods).at("content.xml");
    EXPECT_NE(content.find("table:name=\"Datensatz1\""), std::string::npos);
}

// Text files as German users, measuring programs and spreadsheets write
// them read their numbers: the separator and the decimal character are
// told as the text import tells them, the character set by the bytes.
TEST(CalcTextFiles, GermanTabAndBlankSeparatedFilesReadTheirNumbers)
{
    const struct {
        const char* file;
        std::string bytes;
        std::vector<double> z;
        const char* texts;
    } cases[] = {
        {"deutsch.csv", "Zeit;Strom\r\n1,5;2,5\r\n3,25;-0,5\r\n", {1.5, 2.5, 3.25, -0.5}, "Zeit|Strom"},
        {"tabs.txt", "Zeit\tStrom\n1.5\t2.5\n3.25\t-0.5\n", {1.5, 2.5, 3.25, -0.5}, "Zeit|Strom"},
        {"tabs-komma.csv", "Zeit\tStrom\n1,5\t2,5\n", {1.5, 2.5}, "Zeit|Strom"},
        {"leer.txt", "1.5  2.5\n3.25  -0.5\n", {1.5, 2.5, 3.25, -0.5}, ""},
        {"ansi.csv", "Gr\xF6\xDF" "e;Spannung\n1,5;2,5\n", {1.5, 2.5}, "Größe|Spannung"},
        {"utf8-bom.csv", "\xEF\xBB\xBFGr\xC3\xB6\xC3\x9F" "e;Spannung\n1,5;2,5\n", {1.5, 2.5}, "Größe|Spannung"},
        {"zitiert.csv", "\"1.5\",\"2.5\"\n\"3.25\",\"-0.5\"\n", {1.5, 2.5, 3.25, -0.5}, ""},
        {"deutsch-zitiert.csv", "\"Zeit\";\"Strom\"\n\"1,5\";\"2,5\"\n", {1.5, 2.5}, "Zeit|Strom"},
    };
    OpenOfficeCalc calc(FilesOffice());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = TestTempDir() + "/" + c.file;
        std::ofstream(path, std::ios::binary) << c.bytes;
        SheetRequest request;
        request.flags = SheetFillZ;
        d3DSet set;
        SheetImport import(&set);
        std::string error;
        ASSERT_EQ(ImportWholeSheet(calc, path, import, error, request, nullptr), 0) << error;
        EXPECT_EQ(Doubles(set.Z), c.z);
        std::string texts;
        import.JoinTexts(texts, "|", false);
        EXPECT_EQ(texts, c.texts);
    }
}

// The program's own csv gives back every text and every bit of every
// number: umlauts stay, titles that look like numbers or formulas stay
// texts, numbers below the smallest normal double are numbers only.
TEST(CalcTextFiles, TheProgramsOwnCsvGivesBackEveryTextAndNumber)
{
    d3DSet set;
    const std::vector<double> values = FillWithValuesOfEveryMagnitude(
        set, {4.9e-324, 1e-310, 1.4017004215517971e-14, 0.1, 1.0000000000000002, 123456789012345678.0,
              1.7976931348623157e308, -2.5e-300, 1e21, 3.0, 2.2250738585072014e-308},
        146);
    const std::vector<std::string> entries = {"Datensatz1", "Größe", "2024", "=1+1", "0042", "TRUE", "Strom, \"Mai\""};
    SheetImport item = Entries(set, entries);
    OpenOfficeCalc calc(FilesOffice());
    for (const char* ext : {"csv", "txt"}) {
        SCOPED_TRACE(ext);
        const std::string path = TestTempDir() + "/eigen." + ext;
        std::string error;
        ASSERT_TRUE(ExportToSpreadsheet(calc, path, false, &item, 1, error)) << error;
        d3DSet back;
        SheetImport import(&back);
        SheetRequest request;
        request.flags = SheetLinePerArray | SheetFillX | SheetFillY;
        ASSERT_EQ(ImportWholeSheet(calc, path, import, error, request, nullptr), 0) << error;
        std::string texts;
        import.JoinTexts(texts, "|", false);
        EXPECT_EQ(texts, "Datensatz1|Größe|2024|=1+1|0042|TRUE|Strom, \"Mai\"");
        ASSERT_EQ(back.X.GetSize1D(), 1000u);
        ASSERT_EQ(back.Y.GetSize1D(), 1000u);
        size_t exact = 0;
        for (uint32_t i = 0; i < 1000; ++i) {
            const double x = back.X.GetDouble1D(i);
            const double y = back.Y.GetDouble1D(i);
            exact += std::memcmp(&x, &values[2 * i], sizeof x) == 0 && std::memcmp(&y, &values[2 * i + 1], sizeof y) == 0;
        }
        EXPECT_EQ(exact, 1000u);
    }
}

// The values of a vector with NaN equal to NaN, for comparing.
std::vector<std::string> Shown(const std::vector<double>& values)
{
    std::vector<std::string> out;
    for (const double v : values) {
        char text[40];
        std::snprintf(text, sizeof text, "%.17g", v);
        out.push_back(std::isnan(v) ? "NaN" : text);
    }
    return out;
}

// The text file of these bytes read whole as Z through the office (its
// first sheet); the import's answer.
int ReadTextFileAsZ(OpenOfficeCalc& calc, const std::string& file, const std::string& bytes, SheetImport& import,
                    std::string& error)
{
    const std::string path = TestTempDir() + "/" + file;
    std::ofstream(path, std::ios::binary) << bytes;
    SheetRequest request;
    request.flags = SheetFillZ;
    request.sheetNumber = 1;
    return ImportWholeSheet(calc, path, import, error, request, nullptr);
}

std::string Utf16Bytes(const std::string& ascii, bool bigEndian)
{
    std::string s = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (const char c : ascii) {
        s += bigEndian ? '\0' : c;
        s += bigEndian ? c : '\0';
    }
    return s;
}

// Files whose first data line alone would decide them wrongly read the
// numbers they hold: integer columns between commas (with the user told
// where the commas read as decimal commas too), a line of tabs among
// blanks, German thousands points, UTF-16 with its mark, a single column
// with a title of several words.
TEST(CalcTextFiles, IntegerColumnsTabsAmongBlanksThousandsPointsAndUtf16ReadTheirNumbers)
{
    const double nan = std::nan("");
    const struct {
        const char* file;
        std::string bytes;
        std::vector<double> z;
        const char* texts;
        bool notice;
    } cases[] = {
        {"xy.csv", "x,y\n1,2\n3,4\n", {1, 2, 3, 4}, "x|y", false},
        {"paare.csv", "1,2\n3,4\n5,6\n", {1, 2, 3, 4, 5, 6}, "", true},
        {"pixel.csv", "512,384\n513,385.5\n514,386\n", {512, 384, 513, 385.5, 514, 386}, "", false},
        {"beides.csv", "1,5,2,5\n3,5,4,5\n", {1, 5, 2, 5, 3, 5, 4, 5}, "", true},
        {"ausgefranst.csv", "Zeit,Strom\n1,2\n3,4,5\n6\n", {1, 2, nan, 3, 4, 5, 6, nan, nan}, "Zeit|Strom", false},
        {"leer-tab.txt", "1.5 2.5\n3.5    4.5\n  5.5\t6.5\n", {1.5, 2.5, 3.5, 4.5, 5.5, 6.5}, "", false},
        {"tausend.csv", "Zeit;Strom\n1.234,5;2,5\n1.000.000,25;-3\n", {1234.5, 2.5, 1000000.25, -3}, "Zeit|Strom", false},
        {"tausend-leer.txt", "1.234,5 2,5\n3,5 1.000.000,25\n", {1234.5, 2.5, 3.5, 1000000.25}, "", false},
        {"utf16le.csv", Utf16Bytes("Zeit;Strom\r\n1,5;2,5\r\n", false), {1.5, 2.5}, "Zeit|Strom", false},
        {"utf16be.csv", Utf16Bytes("Zeit;Strom\r\n1,5;2,5\r\n", true), {1.5, 2.5}, "Zeit|Strom", false},
        {"utf16-leer.txt", Utf16Bytes("1.5 2.5\n  3.5 4.5\n", false), {1.5, 2.5, 3.5, 4.5}, "", false},
        {"spalte.csv", "Zeit in s\n1.5\n2.5\n", {1.5, 2.5}, "Zeit in s", false},
        {"komma-zitiert.csv", "\"Zeit\",\"Strom\"\n\"1,5\",\"2,5\"\n", {1.5, 2.5}, "Zeit|Strom", false},
        {"spalte-komma.csv", "Zeit in s\n1,5\n2,25\n", {1.5, 2.25}, "Zeit in s", false},
    };
    OpenOfficeCalc calc(FilesOffice());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        d3DSet set;
        SheetImport import(&set);
        std::string error;
        ASSERT_EQ(ReadTextFileAsZ(calc, c.file, c.bytes, import, error), 0) << error;
        EXPECT_EQ(Shown(Doubles(set.Z)), Shown(c.z));
        std::string texts;
        import.JoinTexts(texts, "|", false);
        EXPECT_EQ(texts, c.texts);
        EXPECT_EQ(import.notice, c.notice ? kTextSheetCommasSeparate : "");
        EXPECT_EQ(import.SourceName(), fs::path(c.file).stem().string());
    }
    // No copy of a file of blanks is left behind.
    for (const auto& e : fs::directory_iterator(fs::temp_directory_path()))
        EXPECT_EQ(e.path().filename().string().rfind("orvanex-text-", 0), std::string::npos) << e.path();
}

// Numbers as spreadsheets and other locales write them read as written
// through the office: quoted thousands commas between commas, blanks,
// no-break blanks, apostrophes as thousands marks, the minus sign U+2212;
// a file that reads two ways says which reading was taken, naming the other,
// and a field meant as a number that reads as none is named, never a
// silent NaN. Blanks still separate in a file of blanks.
TEST(CalcTextFiles, ThousandsMarksOfEveryLocaleReadAsWrittenOrAreTold)
{
    const double nan = std::nan("");
    const std::string twoWays =
        "Die Zahl 1,234 in Zeile 2 ist mit Tausenderkomma als 1234 gelesen; mit Dezimalkomma gelesen ergäbe sie 1,234 "
        "und die Datei andere Zahlen.";
    const struct {
        const char* file;
        std::string bytes;
        std::vector<double> z;
        std::string notice;
    } cases[] = {
        {"tausender.csv", "id,count\n1,\"1,234\"\n2,\"12,345\"\n", {1, 1234, 2, 12345}, twoWays},
        {"tausender-crlf.csv", "id,count\r\n1,\"1,234\"\r\n2,\"12,345\"\r\n", {1, 1234, 2, 12345}, twoWays},
        {"us-zitiert.csv", "id,count\n1,\"1,234.5\"\n2,2.5\n", {1, 1234.5, 2, 2.5}, ""},
        {"tab-tausend.txt", "1,234\t5\n2,500\t6\n", {1.234, 5, 2.5, 6},
         "Die Zahl 1,234 in Zeile 1 ist mit Dezimalkomma als 1,234 gelesen; mit Tausenderkomma gelesen ergäbe sie 1234 "
         "und die Datei andere Zahlen."},
        {"leer-tausend.csv", "Zeit;Menge\n1;1 234,5\n2;12 345,25\n", {1, 1234.5, 2, 12345.25}, ""},
        {"nbsp.csv", "Zeit;Menge\n1;1\xC2\xA0" "234,5\n", {1, 1234.5}, ""},
        {"nbsp-ansi.csv", "Gr\xF6\xDF" "e;Menge\n1;1\xA0" "234,5\n", {1, 1234.5}, ""},
        {"schmal.csv", "Zeit;Menge\n1;1\xE2\x80\xAF" "234\xE2\x80\xAF" "567,5\n", {1, 1234567.5}, ""},
        {"apostroph.csv", "Zeit,Menge\n1,1'234.5\n", {1, 1234.5}, ""},
        {"apostroph-typo.csv", "Zeit,Menge\n1,1\xE2\x80\x99" "234.5\n", {1, 1234.5}, ""},
        {"minus.csv", "Zeit;Strom\n1;\xE2\x88\x92" "1,5\n2;\xE2\x88\x92" "1 234,5\n", {1, -1.5, 2, -1234.5}, ""},
        {"minus-leer.txt", "1.5 \xE2\x88\x92" "2.5\n3.5 4.5\n", {1.5, -2.5, 3.5, 4.5}, ""},
        {"nbsp-leer.txt", "1\xC2\xA0" "234,5 2,5\n  3,5 4,5\n", {1234.5, 2.5, 3.5, 4.5}, ""},
        {"utf16-leer.csv", Utf16Bytes("x;y\r\n1;1 234,5\r\n", false), {1, 1234.5}, ""},
        {"leer-trennt.txt", "1 234\n5 678\n", {1, 234, 5, 678}, ""},
        {"deutsch.csv", "Zeit;Strom\n1.234,5;2,5\n1.000.000,25;-3\n", {1234.5, 2.5, 1000000.25, -3}, ""},
        {"kein-zahl.csv", "x,y\n1,2\n3,4 5\n", {1, 2, 3, nan},
         "Diese Felder sind wie Zahlen geschrieben, werden aber als Text gelesen: Zeile 3, Feld 2 (4 5)."},
    };
    OpenOfficeCalc calc(FilesOffice());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        d3DSet set;
        SheetImport import(&set);
        std::string error;
        ASSERT_EQ(ReadTextFileAsZ(calc, c.file, c.bytes, import, error), 0) << error;
        EXPECT_EQ(Shown(Doubles(set.Z)), Shown(c.z));
        EXPECT_EQ(import.notice, c.notice);
        EXPECT_EQ(import.SourceName(), fs::path(c.file).stem().string());
    }
    // No copy is left behind.
    for (const auto& e : fs::directory_iterator(fs::temp_directory_path()))
        EXPECT_EQ(e.path().filename().string().rfind("orvanex-text-", 0), std::string::npos) << e.path();
}

// Files as star catalogues, observation logs, bank exports and spreadsheet
// programs write them read the numbers they mean: the separator every line
// shares splits them, coordinates and binnings of blank-separated digits
// stay whole texts, currencies, percents, parentheses and trailing minus
// signs read as the numbers written.
TEST(CalcTextFiles, StarListsLogsAndLedgersReadTheNumbersTheyMean)
{
    const std::string percent = "Die Prozentangaben sind als die geschriebenen Zahlen gelesen, nicht durch 100 geteilt: ";
    const struct {
        const char* file;
        std::string bytes;
        std::vector<double> z;
        std::vector<std::string> texts;  // among the texts read
        std::string notice;              // "" nothing, else its start
    } cases[] = {
        {"katalog.txt",
         "Name\tRA (J2000)\tDec (J2000)\tMag\r\nM1\t05 34 31.9\t+22 00 52\t8.4\r\nM42\t05 35 17.3\t-05 23 28\t4.0\r\n"
         "M45\t03 47 24.0\t+24 07 00\t1.6\r\n",
         {8.4, 4.0, 1.6}, {"05 34 31.9", "+22 00 52", "-05 23 28", "M45"}, "Diese Felder"},
        {"koordinaten.txt", "05 34 31.9\t+22 00 52\t8.4\n05 35 17.3\t-05 23 28\t4.0\n", {8.4, 4.0},
         {"05 34 31.9", "-05 23 28"}, "Diese Felder"},
        {"beobachtung.csv",
         "Objekt;Binning;Belichtung [s];FWHM\r\nM 51;2 2;120;2,85\r\nM 51;1 1;60;3,1\r\nNGC 891;2 2;300;2,4\r\n",
         {120, 2.85, 60, 3.1, 300, 2.4}, {"2 2", "1 1", "NGC 891"}, "Diese Felder"},
        {"konto.csv",
         "Buchungstext;Betrag;Saldo\r\nMiete;1.234,56-;8.765,44\r\nGehalt;2.500,00;11.265,44\r\n"
         "Storno;(15,90);11.249,54\r\n",
         {-1234.56, 8765.44, 2500, 11265.44, -15.9, 11249.54}, {"Miete", "Storno"}, ""},
        {"umsatz.csv",
         "Monat;Umsatz;Anteil\nJanuar;1.234,56 \xE2\x82\xAC;12,5 %\nFebruar;-99,90 \xE2\x82\xAC;-3,25 %\n",
         {1234.56, 12.5, -99.9, -3.25}, {"Januar", "Februar"}, percent + "12,5 % in Zeile 2 als 12,5."},
        {"revenue.csv",
         "Month,Revenue,Share,Balance\r\nJanuary,\"$1,234.56\",12.5%,\"($2,000.00)\"\r\n"
         "February,\"$99.90\",3.25%,\"CHF 1'000.50\"\r\n",
         {1234.56, 12.5, -2000, 99.9, 3.25, 1000.5}, {"January", "February"}, percent + "12.5% in Zeile 2 als 12.5."},
        {"ansi-konto.csv", "Text;Betrag\nZins;\x80 12,50\nGeb\xFC" "hr;4,99-\n", {12.5, -4.99}, {"Gebühr"}, ""},
    };
    OpenOfficeCalc calc(FilesOffice());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        d3DSet set;
        SheetImport import(&set);
        std::string error;
        ASSERT_EQ(ReadTextFileAsZ(calc, c.file, c.bytes, import, error), 0) << error;
        EXPECT_EQ(Shown(Doubles(set.Z)), Shown(c.z));
        std::string texts;
        import.JoinTexts(texts, "|", false);
        for (const std::string& t : c.texts)
            EXPECT_NE(("|" + texts + "|").find("|" + t + "|"), std::string::npos) << t << " in " << texts;
        if (c.notice.empty())
            EXPECT_EQ(import.notice, "");
        else
            EXPECT_EQ(import.notice.rfind(c.notice, 0), 0u) << import.notice;
    }
    for (const auto& e : fs::directory_iterator(fs::temp_directory_path()))
        EXPECT_EQ(e.path().filename().string().rfind("orvanex-text-", 0), std::string::npos) << e.path();
}

// The program's own csv and txt of a set without a title, written and read
// back through the office: X and Y come back as they were, integers too.
TEST(CalcTextFiles, TheProgramsOwnTextFileOfAnUntitledIntegerSetComesBackWhole)
{
    d3DSet set;
    set.X = Ramp(3, 1);
    set.Y = Ramp(3, 1);
    for (uint32_t i = 0; i < 3; ++i) {
        reinterpret_cast<double*>(set.X.Elem1D(0))[i] = 1 + i;
        reinterpret_cast<double*>(set.Y.Elem1D(0))[i] = 4 + i;
    }
    set.Set2D(true);
    SheetImport item(&set);
    OpenOfficeCalc calc(FilesOffice());
    for (const char* ext : {"csv", "txt"}) {
        SCOPED_TRACE(ext);
        const std::string path = TestTempDir() + "/ohne-titel." + ext;
        std::string error;
        ASSERT_TRUE(ExportToSpreadsheet(calc, path, false, &item, 1, error)) << error;
        d3DSet back;
        SheetImport import(&back);
        SheetRequest request;
        request.sheetNumber = 1;
        request.flags = SheetLinePerArray | SheetFillX | SheetFillY;
        ASSERT_EQ(ImportWholeSheet(calc, path, import, error, request, nullptr), 0) << error;
        EXPECT_EQ(Doubles(back.X), (std::vector<double>{1, 2, 3})) << ReadBytes(path);
        EXPECT_EQ(Doubles(back.Y), (std::vector<double>{4, 5, 6})) << ReadBytes(path);
    }
}

// Rows and columns beyond the office's sheet are refused before the office
// loads the file, by the whole-sheet import and by the office's start
// itself (the range import's road), with their counts and the limits.
TEST(CalcTextFiles, RowsAndColumnsBeyondTheSheetAreRefusedBeforeTheOfficeLoadsThem)
{
    const std::string dir = TestTempDir();
    {
        std::ofstream rows(dir + "/zeilen.csv", std::ios::binary);
        rows << "Zeit,Strom\n";
        for (int i = 1; i < 1100000; ++i)
            rows << i << "," << (i % 977) << ".5\n";
        std::ofstream columns(dir + "/spalten.txt", std::ios::binary);
        for (int i = 0; i < 20000; ++i)
            columns << (i ? "\t" : "") << i << ".25";
        columns << "\n";
    }
    const struct {
        const char* file;
        const char* reason;
    } cases[] = {
        {"zeilen.csv", "Die Datei ist mit 1100000 Zeilen zu lang; ein Arbeitsblatt nimmt höchstens 1048576 Zeilen auf."},
        {"spalten.txt", "Die Zeile 1 ist mit 20000 Spalten zu breit; ein Arbeitsblatt nimmt höchstens 16384 Spalten auf."},
    };
    OpenOfficeCalc calc(FilesOffice());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = dir + "/" + c.file;
        SheetRequest request;
        request.sheetNumber = 1;
        request.flags = SheetFillZ;
        d3DSet set;
        SheetImport import(&set);
        std::string error;
        EXPECT_EQ(ImportWholeSheet(calc, path, import, error, request, nullptr), -1);
        EXPECT_EQ(error, std::string("Keine geeigneten Daten gefunden!\n\r(") + c.reason + ")");
        EXPECT_TRUE(set.Z.IsEmpty());
        try {
            calc.Start(path, 6, SheetStartReadOnly);
            calc.Close();
            ADD_FAILURE() << "the office loaded the file";
        } catch (const SheetAutomationError& e) {
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
        }
    }
}

// A program of the command window reads csv files into sets: the numbers
// as the file holds them, and where the commas read as decimal commas too,
// the user is told which reading was taken.
TEST(CalcTextFiles, AProgramReadsIntegerCsvFilesAndIsToldOfTheCommas)
{
    ScriptedPrompts prompts;
    PromptsScope scope(prompts);
    const std::string dir = TestTempDir();
    std::ofstream(dir + "/pixel.csv", std::ios::binary) << "x,y\n512,384\n513,385.5\n514,386\n";
    std::ofstream(dir + "/paare.csv", std::ios::binary) << "1,2\n3,4\n5,6\n";
    const std::string job = dir + "/paare.qcm";
    const int flags = int(SheetLinePerArray | SheetFillX | SheetFillY);
    std::ofstream(job) << "DS(1).OPENXLS(\"" << dir << "/pixel.csv\", 1, " << flags << ")\n"
                       << "DS(2).OPENXLS(\"" << dir << "/paare.csv\", 1, " << flags << ")\n";
    QuelmoApp app{{"orvanex", job}};
    OpenOfficeCalc calc(FilesOffice());
    ASSERT_TRUE(RunStartFilesWith(calc, app));
    DataSetStore& sets = app.Client()->Sets();
    ASSERT_GE(sets.SetCount(), 2u);
    EXPECT_EQ(Doubles(sets.GetSet(0)->X), (std::vector<double>{512, 513, 514}));
    EXPECT_EQ(Doubles(sets.GetSet(0)->Y), (std::vector<double>{384, 385.5, 386}));
    EXPECT_EQ(Doubles(sets.GetSet(1)->X), (std::vector<double>{1, 3, 5}));
    EXPECT_EQ(Doubles(sets.GetSet(1)->Y), (std::vector<double>{2, 4, 6}));
    ASSERT_EQ(prompts.Boxes().size(), 1u);
    EXPECT_EQ(prompts.Boxes()[0].caption, "Excel-Import");
    EXPECT_NE(prompts.Boxes()[0].text.find(dir + "/paare.csv"), std::string::npos) << prompts.Boxes()[0].text;
    EXPECT_NE(prompts.Boxes()[0].text.find(kTextSheetCommasSeparate), std::string::npos) << prompts.Boxes()[0].text;
    // Told as a warning beside a read that succeeded, not as an error.
    EXPECT_EQ(prompts.Boxes()[0].style & MB_ICONMASK, unsigned(MB_ICONWARNING));
}

// A text file or workbook without a single number, and fields the office
// would cut or turn into other values, end with the import's message.
TEST(CalcTextFiles, FilesWithoutNumbersAndFieldsTheOfficeWouldChangeAreTold)
{
    const std::string dir = TestTempDir();
    WriteHandWorkbook(dir + "/texte.xlsx", {{"Messung", {{"Zeit", "Strom"}, {"a", "b"}}, ""}});
    const struct {
        const char* file;
        std::string bytes;
        const char* reason;  // in parentheses after the import's message; null: none
    } cases[] = {
        {"titel.csv", "Datensatz1,\nMessung vom 3. Mai,\n", nullptr},
        {"leer.csv", "", nullptr},
        {"texte.xlsx", "", nullptr},
        {"gross.csv", "x,y\n1.5,2.5\n3,1e400\n", "Die Zahl 1e400 in Zeile 3 liegt außerhalb des Zahlenbereichs."},
        {"lang.csv", "Datensatz1,\n\"" + std::string(70000, 'x') + "\",\n1.5,2.5\n",
         "Das Feld in Zeile 2 ist mit 70000 Zeichen zu lang; eine Zelle nimmt höchstens 65535 Zeichen auf."},
    };
    OpenOfficeCalc calc(FilesOffice());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = dir + "/" + c.file;
        if (std::string(c.file) != "texte.xlsx")
            std::ofstream(path, std::ios::binary) << c.bytes;
        SheetRequest request;
        request.flags = SheetFillZ;
        d3DSet set;
        SheetImport import(&set);
        std::string error;
        EXPECT_EQ(ImportWholeSheet(calc, path, import, error, request, nullptr), -1);
        EXPECT_EQ(error, c.reason ? std::string("Keine geeigneten Daten gefunden!\n\r(") + c.reason + ")"
                                  : std::string("Keine geeigneten Daten gefunden!"));
    }
}

// Rows and columns counted by the request are read as asked, beyond the
// data and beyond the import's limit of a million cells, up to the read
// bound.
TEST(CalcTextFiles, CountsReadTheCellsAskedForUpToTheReadBound)
{
    const std::string path = TestTempDir() + "/zaehlung.xlsx";
    WriteHandWorkbook(path, {{"Messung", {{"1", "2"}, {"3", "4"}}, ""}});
    OpenOfficeCalc calc(FilesOffice());
    SheetRequest request = SheetNamed("Messung", SheetFillZ);
    request.columnCount = 2;
    request.rowCount = 600000;
    d3DSet set;
    SheetImport import(&set, -1);
    std::string error;
    ASSERT_EQ(ImportWholeSheet(calc, path, import, error, request, nullptr), 0) << error;
    ASSERT_EQ(set.Z.GetDimSize(0), 2u);
    ASSERT_EQ(set.Z.GetDimSize(1), 600000u);
    const std::vector<double> z = Doubles(set.Z);
    EXPECT_EQ(std::vector<double>(z.begin(), z.begin() + 4), (std::vector<double>{1, 2, 3, 4}));
    EXPECT_TRUE(std::isnan(z.back()));
}

// "Abbrechen" in the progress dialog of the office's start ends the
// transfer as cancelled: no message, no file, the started office ended.
TEST(CalcWorkbookFiles, CancellingTheOfficesStartEndsTheTransferWithoutAMessage)
{
    ::setenv("ORV_OFFICE_HEADLESS", "1", 1);
    OfficeStartOptions options = UnoOffice::DefaultOptions();
    options.profileDir = TestTempDir() + "/abbruch-profil";
    options.pipeName += "-abbruch";  // not the suite's office
    UnoOffice office(options);
    office.Connection().runStart = [](OfficeConnection& c) { return RunOfficeStartInProgress(c); };
    int cancels = 0;
    QTimer look;
    look.setInterval(5);
    QObject::connect(&look, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* dialog = dynamic_cast<SimpleProgressDialog*>(w);
            if (dialog && dialog->isVisible() && dialog->IsCreated() && !dialog->IsAborted() &&
                ModalDriver::ClickCtrl(dialog, IDCANCEL))
                ++cancels;
        }
    });
    look.start();
    OpenOfficeCalc calc(office);
    const std::string folder = TestTempDir() + "/abbruch";
    fs::create_directories(folder);
    WriteHandWorkbook(folder + "/messung.xlsx", {{"Messung", {{"1", "2"}}, ""}});

    d3DSet set;
    SheetImport import(&set);
    std::string error = "-";
    EXPECT_EQ(
        ImportWholeSheet(calc, folder + "/messung.xlsx", import, error, SheetNamed("Messung", SheetFillZ), nullptr), -1);
    EXPECT_EQ(error, "");
    set.X = Ramp(3, 1);
    set.Y = Ramp(3, 2);
    set.Set2D(true);
    SheetImport item = Entries(set, {"Datensatz1", "Strom"});
    error = "-";
    EXPECT_FALSE(ExportToSpreadsheet(calc, folder + "/neu.xlsx", false, &item, 1, error));
    EXPECT_EQ(error, "");
    EXPECT_FALSE(fs::exists(folder + "/neu.xlsx"));
    EXPECT_TRUE(HiddenFiles(folder).empty());

    // A program's import answers 0, as after a cancelled file choice, and
    // nothing is shown.
    ScriptedPrompts prompts;
    PromptsScope scope(prompts);
    const std::string job = folder + "/lesen.qcm";
    std::ofstream(job) << "DS(1).OPENXLS(\"" << folder << "/messung.xlsx\", \"Messung\", 4)\n";
    QuelmoApp app{{"orvanex", job}};
    ASSERT_TRUE(RunStartFilesWith(calc, app));
    look.stop();
    for (const auto& box : prompts.Boxes())
        ADD_FAILURE() << "shown: " << box.text;
    EXPECT_EQ(cancels, 3);
    EXPECT_FALSE(office.Process().IsRunning()) << "the started office was not ended";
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
        {[&] { calc.WriteLine(Ramp(3, 1), 0, 0, true); }, "Das Arbeitsblatt kann nicht beschrieben werden."},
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
