// The workbook check before an append: a spreadsheet package, an Office
// workbook, a compound document and a markup page are told by their bytes;
// heads cut anywhere are refused without a byte read past their end (the
// sanitizer build sees the buffers of exactly the bytes read); the fuzz
// target runs on seeds made here and seeded mutations of them.
#include "spreadsheet/WorkbookSignature.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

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

TEST(WorkbookSignatureFuzz, SeedsAndSeededMutations)
{
    const std::vector<std::vector<uint8_t>> seeds = {
        OdsPackage(),
        XlsxPackage(),
        {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1, 0, 0, 0, 0},
        {0xEF, 0xBB, 0xBF, ' ', '\r', '\n', '<', 'h', 't', 'm', 'l', '>'},
    };
    const std::string path = TestTempPath("fuzz-arbeitsmappe");
    // Every seed is taken by the check of its own format.
    EXPECT_EQ(WorkbookSignatureFuzz(seeds[0].data(), seeds[0].size(), path), 2);
    EXPECT_GE(WorkbookSignatureFuzz(seeds[1].data(), seeds[1].size(), path), 1);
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
