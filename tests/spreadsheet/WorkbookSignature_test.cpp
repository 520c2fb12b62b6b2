// The workbook check before an append: a spreadsheet package, an Office
// workbook, a compound document and a markup page are told by their bytes;
// heads cut anywhere are refused without a byte read past their end (the
// sanitizer build sees the buffers of exactly the bytes read); the fuzz
// target runs on seeds made here and seeded mutations of them.
#include "spreadsheet/WorkbookSignature.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "CompoundFileFixture.h"
#include "fuzz/WorkbookSignatureFuzz.h"
#include "support/TestEnv.h"
#include "support/ZipArchive.h"

namespace ORV_UNITY_ID {

namespace {

const char kOdsType[] = "application/vnd.oasis.opendocument.spreadsheet";

std::vector<uint8_t> FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A spreadsheet package as the office writes it: the stored "mimetype"
// first, then the content.
std::vector<uint8_t> OdsPackage()
{
    const std::string path = TestTempPath("signatur.ods");
    WriteZipArchive(path, {{"mimetype", kOdsType},
                                        {"content.xml", "<office:document-content>Messreihe 1</office:document-content>"},
                                        {"META-INF/manifest.xml", "<manifest:manifest/>"}});
    return FileBytes(path);
}

std::vector<uint8_t> XlsxPackage()
{
    const std::string path = TestTempPath("signatur.xlsx");
    WriteZipArchive(path, {{"[Content_Types].xml", "<Types/>"}, {"xl/workbook.xml", "<workbook/>"}});
    return FileBytes(path);
}

// The head check on a buffer of exactly n bytes.
bool HeadIsSpreadsheet(const std::vector<uint8_t>& bytes, size_t n)
{
    std::unique_ptr<uint8_t[]> exact(new uint8_t[n ? n : 1]);
    std::copy_n(bytes.begin(), n, exact.get());
    return IsOpenDocumentSpreadsheet(exact.get(), n);
}

}  // namespace

// Heads of 30 to 37 bytes hold the local header but not the whole name:
// each is refused, reading only its own bytes; the whole head is taken.
TEST(WorkbookSignature, SpreadsheetHeadCutInsideTheNameIsRefused)
{
    const std::vector<uint8_t> ods = OdsPackage();
    const size_t whole = 30 + 8 + sizeof kOdsType - 1;
    ASSERT_GT(ods.size(), whole);
    for (size_t n = 0; n < whole; ++n)
        EXPECT_FALSE(HeadIsSpreadsheet(ods, n)) << n;
    EXPECT_TRUE(HeadIsSpreadsheet(ods, whole));

    // The same cut as a file before an append.
    const std::string path = TestTempPath("kopf.ods");
    for (const size_t n : {size_t(34), ods.size()}) {
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(ods.data()), long(n));
        EXPECT_EQ(IsWorkbookOfFormat(path, 60), n == ods.size()) << n;
    }
}

// A workbook whose parts inflate beyond the read bound is told by the sizes
// its directory declares, before anything inflates: a 1 MB xlsx of 1 GB of
// sheet XML, and the same parts in an ods; pictures do not count, a size
// kept in a 64-bit extension counts as 4 GB.
TEST(WorkbookSignature, AWorkbookInflatingBeyondTheBoundIsToldByItsDirectory)
{
    const std::string path = TestTempPath("aufgeblaeht.xlsx");
    uint32_t crc = 0;
    uint64_t size = 0;
    PackedZipEntry sheet;
    sheet.name = "xl/worksheets/sheet1.xml";
    sheet.body = DeflateRepeated("<worksheet><sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row>",
                                 std::string(1 << 20, ' '), 1024, "</sheetData></worksheet>", crc, size);
    sheet.crc = crc;
    sheet.size = static_cast<uint32_t>(size);
    ASSERT_LT(sheet.body.size(), 1200000u);
    WritePackedZipArchive(path, {PackedEntry("[Content_Types].xml", "<Types/>"),
                                 PackedEntry("xl/workbook.xml", "<workbook/>"), sheet});
    EXPECT_EQ(WorkbookInflatedSize(path), size + 8 + 11);
    EXPECT_EQ(WorkbookTooLarge(path), "Die Arbeitsmappe ist entpackt mit " + std::to_string(size + 19) +
                                          " Bytes zu groß; eingelesen werden höchstens 640000000 Bytes.");

    const auto declared = [](const std::string& name, uint32_t bytes) {
        PackedZipEntry e = PackedEntry(name, "<x/>");
        e.size = bytes;
        return e;
    };
    const struct {
        const char* name;
        std::vector<PackedZipEntry> entries;
        uint64_t inflated;
    } cases[] = {
        {"at the bound", {declared("xl/worksheets/sheet1.xml", 600000000), declared("xl/sharedStrings.xml", 40000000)},
         640000000},
        {"one byte beyond", {declared("xl/worksheets/sheet1.xml", 600000000), declared("xl/styles.xml", 40000001)},
         640000001},
        {"ods content", {declared("mimetype", 46), declared("content.xml", 3000000000u)}, 3000000000u},
        {"pictures", {declared("xl/workbook.xml", 100), declared("xl/media/image1.png", 4000000000u)}, 100},
        {"64-bit size", {declared("xl/worksheets/sheet1.xml", 0xFFFFFFFFu)}, uint64_t(1) << 32},
    };
    for (const auto& c : cases) {
        WritePackedZipArchive(path, c.entries);
        EXPECT_EQ(WorkbookInflatedSize(path), c.inflated) << c.name;
        EXPECT_EQ(WorkbookTooLarge(path).empty(), c.inflated <= kWorkbookInflatedMax) << c.name;
    }
    // Files that are no zip archive inflate to nothing.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << "Zeit;Strom\n1,5;2,5\n";
    EXPECT_EQ(WorkbookInflatedSize(path), 0u);
    EXPECT_EQ(WorkbookInflatedSize(TestTempPath("fehlt.xlsx")), 0u);
}

// A protected structure is read from the workbook part itself, as Excel
// and the office write it, and in every other spelling XML allows: blanks
// around '=', a numeric or named reference, an entity of the document's
// own; a look-alike text or a comment does not lock it.
TEST(WorkbookSignature, AProtectedStructureIsReadFromTheWorkbookPart)
{
    const std::string main = "<?xml version=\"1.0\"?><workbook xmlns=\"m\"><workbookPr/>";
    const std::string ods = "<?xml version=\"1.0\"?><office:document-content><office:automatic-styles/>"
                            "<office:body>";
    const struct {
        const char* name;
        const char* part;
        std::string xml;
        bool stored;
        bool locked;
    } cases[] = {
        {"Excel", "xl/workbook.xml", main + "<workbookProtection workbookAlgorithmName=\"SHA-512\" lockStructure=\"1\"/><sheets/></workbook>", false, true},
        {"true", "xl/workbook.xml", main + "<workbookProtection lockStructure='true' lockWindows=\"0\"/></workbook>", false, true},
        {"prefixed", "xl/workbook.xml", "<x:workbook><x:workbookProtection\n lockStructure=\"1\"/></x:workbook>", true, true},
        {"windows only", "xl/workbook.xml", main + "<workbookProtection lockWindows=\"1\"/></workbook>", false, false},
        {"structure off", "xl/workbook.xml", main + "<workbookProtection lockStructure=\"0\"/></workbook>", false, false},
        {"no protection", "xl/workbook.xml", main + "<sheets/></workbook>", false, false},
        {"a sheet protected", "xl/workbook.xml", main + "<workbookProtectionX lockStructure=\"1\"/></workbook>", false, false},
        {"ods", "content.xml", ods + "<office:spreadsheet table:structure-protected=\"true\" table:protection-key=\"x\">", false, true},
        {"ods open", "content.xml", ods + "<office:spreadsheet table:structure-protected=\"false\">", false, false},
        {"ods plain", "content.xml", ods + "<office:spreadsheet><table:table table:name=\"a\"/>", false, false},
        {"blanks around =", "xl/workbook.xml", main + "<workbookProtection lockStructure = \"1\" />\n</workbook>", false, true},
        {"numeric reference", "xl/workbook.xml", main + "<workbookProtection lockStructure=\"&#49;\"/></workbook>", false, true},
        {"hex reference", "xl/workbook.xml", main + "<workbookProtection lockStructure='&#x31;'/></workbook>", false, true},
        {"own entity", "xl/workbook.xml",
         "<?xml version=\"1.0\"?><!DOCTYPE workbook [<!ENTITY on \"1\">]><workbook><workbookProtection\r\n"
         "\tlockStructure\t=\t'&on;'/></workbook>", false, true},
        {"a comment", "xl/workbook.xml", main + "<!-- <workbookProtection lockStructure=\"1\"/> --><sheets/></workbook>", false, false},
        {"in a text", "xl/workbook.xml", main + "<definedNames>&lt;workbookProtection lockStructure=\"1\"/&gt;</definedNames></workbook>", false, false},
        {"ods blanks", "content.xml", ods + "<office:spreadsheet\n table:structure-protected = 'true' >", false, true},
        {"ods reference", "content.xml", ods + "<office:spreadsheet table:structure-protected=\"&#116;rue\">", false, true},
        {"ods another element", "content.xml", ods + "<office:spreadsheet><table:table table:structure-protected=\"true\"/>", false, false},
    };
    const std::string path = TestTempPath("schutz.zip");
    for (const auto& c : cases) {
        std::vector<std::pair<std::string, std::string>> entries = {{"mimetype", "x"}, {c.part, c.xml}};
        if (c.stored)
            entries = {{c.part, c.xml}};
        WriteZipArchive(path, entries);
        EXPECT_EQ(WorkbookStructureProtected(path), c.locked) << c.name;
    }
    std::ofstream(path, std::ios::binary | std::ios::trunc) << "lockStructure=\"1\"";
    EXPECT_FALSE(WorkbookStructureProtected(path));
    // The binary workbook's record of the protection, set or not; behind a
    // password it tells nothing.
    for (const auto& [protect, encrypted, locked] :
         std::vector<std::tuple<int, bool, bool>>{{1, false, true}, {0, false, false}, {-1, false, false}, {1, true, false}}) {
        std::ofstream(path, std::ios::binary | std::ios::trunc)
            << compound_fixture::CompoundFile("Workbook", compound_fixture::WorkbookGlobals(encrypted, protect));
        EXPECT_EQ(WorkbookStructureProtected(path), locked) << protect << encrypted;
    }
}

namespace {

// Small workbooks that declare work: 30 cells referring to a long shared
// string, an ods repeating a value and a text over many rows and columns,
// and a locked xlsx with an entity.
std::vector<std::vector<std::pair<std::string, std::string>>> WorkbookWorkSeeds()
{
    const std::string ods = "<office:document-content><office:body><office:spreadsheet table:structure-protected="
                            "\"true\"><table:table><table:table-row table:number-rows-repeated=\"1048576\">"
                            "<table:table-cell table:number-columns-repeated=\"400\" office:value-type=\"float\" "
                            "office:value=\"18.25\"><text:p>18,25</text:p></table:table-cell><table:covered-table-cell/>"
                            "</table:table-row><table:table-row><table:table-cell><text:p>Zeit</text:p><text:p>t</text:p>"
                            "</table:table-cell></table:table-row></table:table></office:spreadsheet></office:body>"
                            "</office:document-content>";
    std::string row;
    for (int i = 0; i < 30; ++i)
        row += "<c r=\"A" + std::to_string(i + 1) + "\" t=\"s\"><v>" + std::to_string(i % 2) + "</v></c>";
    return {
        {{"[Content_Types].xml", "<Types/>"},
         {"xl/workbook.xml", "<!DOCTYPE w [<!ENTITY on \"1\">]><workbook><workbookProtection lockStructure = "
                             "'&on;'/></workbook>"},
         {"xl/sharedStrings.xml", "<sst><si><t>" + std::string(2000, 'x') + "</t></si><si><r><t>a</t></r><r><t>b"
                                  "</t></r></si></sst>"},
         {"xl/worksheets/sheet1.xml", "<worksheet><sheetData><row>" + row + "<c t=\"inlineStr\"><is><t>Ende</t>"
                                      "</is></c><c t=\"str\"><f>A1</f><v>x</v></c></row></sheetData></worksheet>"}},
        {{"mimetype", kOdsType}, {"content.xml", ods},
         {"META-INF/manifest.xml", "<manifest:manifest><manifest:file-entry><manifest:encryption-data/>"
                                   "</manifest:file-entry></manifest:manifest>"}},
    };
}

std::vector<uint8_t> PackageBytes(const std::vector<std::pair<std::string, std::string>>& parts)
{
    const std::string path = TestTempPath("fuzz-saat.zip");
    WriteZipArchive(path, parts);
    return FileBytes(path);
}

const std::string kEncryptedXls = compound_fixture::CompoundFile("Workbook", compound_fixture::WorkbookGlobals(true));

}  // namespace

TEST(WorkbookSignatureFuzz, SeedsAndSeededMutations)
{
    std::vector<std::vector<uint8_t>> seeds = {
        OdsPackage(),
        XlsxPackage(),
        {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1, 0, 0, 0, 0},
        {0xEF, 0xBB, 0xBF, ' ', '\r', '\n', '<', 'h', 't', 'm', 'l', '>'},
    };
    // Text files as users and the program write them.
    for (const std::string& text : {std::string("Zeit;Strom\r\n1,5;2,5\r\n\"3,25\";-1,5E+400\r\n"),
                                   std::string("\xEF\xBB\xBF" "Datensatz1,\n\"Gr\xC3\xB6\xC3\x9F" "e\",\n\"2024\",\n1.5,4.9E-324\n"),
                                   std::string("t\tU\n1.5\t\"2\"\"5\"\n  3 4\n")})
        seeds.push_back(std::vector<uint8_t>(text.begin(), text.end()));
    // Workbooks that declare their work by shared strings and repeats, the
    // structure lock, and encrypted ones.
    const size_t declaring = seeds.size();
    for (const auto& parts : WorkbookWorkSeeds())
        seeds.push_back(PackageBytes(parts));
    seeds.push_back(std::vector<uint8_t>(kEncryptedXls.begin(), kEncryptedXls.end()));
    const std::string path = TestTempPath("fuzz-arbeitsmappe");
    // Every seed is taken by the check of its own format.
    EXPECT_EQ(WorkbookSignatureFuzz(seeds[0].data(), seeds[0].size(), path), 2);
    EXPECT_GE(WorkbookSignatureFuzz(seeds[1].data(), seeds[1].size(), path), 1);
    for (size_t i = declaring; i < seeds.size(); ++i)
        EXPECT_GE(WorkbookSignatureFuzz(seeds[i].data(), seeds[i].size(), path), 2) << i;
    // The seeds as the fuzz target's corpus, when asked for.
    if (const char* corpus = std::getenv("ORV_WRITE_FUZZ_CORPUS"))
        for (size_t i = 0; i < seeds.size(); ++i)
            std::ofstream(std::string(corpus) + "/seed" + std::to_string(i), std::ios::binary)
                .write(reinterpret_cast<const char*>(seeds[i].data()), long(seeds[i].size()));
    std::mt19937 rng(133);
    for (int round = 0; round < 2000; ++round) {
        std::vector<uint8_t> s = seeds[rng() % seeds.size()];
        const int edits = 1 + static_cast<int>(rng() % 4);
        for (int e = 0; e < edits && !s.empty(); ++e) {
            const size_t at = rng() % std::min<size_t>(s.size(), rng() % 2 ? 64 : s.size());
            switch (rng() % 4) {
            case 0: s[at] = static_cast<uint8_t>(rng()); break;
            case 1: s[at] ^= static_cast<uint8_t>(1u << (rng() % 8)); break;
            case 2: s.resize(at); break;
            default: s[at] = static_cast<uint8_t>(rng() % 2 ? 0xFF : 0); break;
            }
        }
        WorkbookSignatureFuzz(s.data(), s.size(), path);
    }
}

}  // namespace ORV_UNITY_ID
