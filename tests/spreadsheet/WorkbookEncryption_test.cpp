// An encrypted workbook is told by its bytes: a spreadsheet package whose
// manifest names encryption data, an Office workbook kept encrypted in a
// compound document, a binary workbook whose globals hold a password's
// record. The same files without it are not taken for encrypted.
#include "spreadsheet/WorkbookEncryption.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "CompoundFileFixture.h"
#include "support/TestEnv.h"
#include "support/ZipArchive.h"

namespace ORV_UNITY_ID {

namespace {

using compound_fixture::CompoundFile;
using compound_fixture::WorkbookGlobals;

const char kManifestHead[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><manifest:manifest "
                             "xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\">";

}  // namespace

TEST(WorkbookEncryption, AnEncryptedWorkbookIsToldByItsBytes)
{
    const std::string encryptedEntry =
        "<manifest:file-entry manifest:full-path=\"content.xml\" manifest:media-type=\"text/xml\" "
        "manifest:size=\"1834\"><manifest:encryption-data manifest:checksum-type=\"SHA1/1K\" manifest:checksum=\"x\">"
        "<manifest:algorithm manifest:algorithm-name=\"Blowfish CFB\" manifest:initialisation-vector=\"y\"/>"
        "</manifest:encryption-data></manifest:file-entry>";
    const std::string plainEntry =
        "<manifest:file-entry manifest:full-path=\"content.xml\" manifest:media-type=\"text/xml\"/>";
    const struct {
        const char* name;
        std::string bytes;  // empty: an ods with the manifest in text
        std::string manifest;
        bool encrypted;
    } cases[] = {
        {"ods with a password", "", std::string(kManifestHead) + encryptedEntry + "</manifest:manifest>", true},
        {"ods", "", std::string(kManifestHead) + plainEntry + "</manifest:manifest>", false},
        {"xls with a password", CompoundFile("Workbook", WorkbookGlobals(true)), "", true},
        {"xls", CompoundFile("Workbook", WorkbookGlobals(false)), "", false},
        {"Excel 5 with a password", CompoundFile("Book", WorkbookGlobals(true)), "", true},
        {"encrypted xlsx", CompoundFile("EncryptedPackage", std::string(5000, 'e')), "", true},
        {"another compound document", CompoundFile("WordDocument", WorkbookGlobals(true)), "", false},
        {"text", "Zeit;Strom\n1,5;2\n", "", false},
    };
    const std::string path = TestTempPath("kennwort");
    for (const auto& c : cases) {
        if (c.bytes.empty())
            WriteZipArchive(path, {{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"},
                                   {"content.xml", "<office:document-content/>"},
                                   {"META-INF/manifest.xml", c.manifest}});
        else
            std::ofstream(path, std::ios::binary | std::ios::trunc) << c.bytes;
        EXPECT_EQ(WorkbookEncrypted(path), c.encrypted) << c.name;
    }
    // Cut anywhere, a compound document is read without harm.
    const std::string whole = CompoundFile("Workbook", WorkbookGlobals(true));
    for (size_t n = 0; n < whole.size(); n += 97) {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << whole.substr(0, n);
        (void)WorkbookEncrypted(path);
    }
    EXPECT_FALSE(WorkbookEncrypted(TestTempPath("fehlt.xls")));
}

}  // namespace ORV_UNITY_ID
