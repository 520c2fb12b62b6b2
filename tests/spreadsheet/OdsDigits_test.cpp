// An ods written again with the digits of the values the export wrote: only
// the float cells at logged places whose value the office shortened change,
// found through repeated rows and cells, covered cells, comments and a
// second sheet; every other byte and part stays as it was.
#include "spreadsheet/OdsDigits.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "base/Arry.h"
#include "support/TestEnv.h"
#include "support/ZipArchive.h"

namespace ORV_UNITY_ID {

namespace {

// Packs the values into a one-dimensional double Arry, the form in which SheetValueLog takes a
// line of cells.
Arry Line(const std::vector<double>& v)
{
    Arry a;
    a.Init1D(ArryElemType::Double, static_cast<uint32_t>(v.size()));
    // The elements are written through a pointer to the first one, so they must lie next to each
    // other; with no values the loop never asks for that pointer.
    for (uint32_t i = 0; i < v.size(); ++i)
        reinterpret_cast<double*>(a.Elem1D(0))[i] = v[i];
    return a;
}

// The value goes into both the attribute and the visible text, which lets the test see that only
// the attribute changes. Extra attributes land before the value type and must bring their own
// leading space.
std::string Cell(const char* value, const char* more = "")
{
    return std::string("<table:table-cell") + more + " office:value-type=\"float\" office:value=\"" + value +
           "\" calcext:value-type=\"float\"><text:p>" + value + "</text:p></table:table-cell>";
}

// Declares the namespace prefixes the tables use, so that the part is well-formed XML around
// whatever tables are passed in.
std::string Content(const std::string& tables)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document-content "
           "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
           "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
           "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
           "xmlns:calcext=\"urn:org:documentfoundation:names:experimental:calc:xmlns:calcext:1.0\" "
           "office:version=\"1.3\"><office:body><office:spreadsheet>" +
           tables + "</office:spreadsheet></office:body></office:document-content>";
}

}  // namespace

TEST(OdsDigits, OnlyTheShortenedValuesAtLoggedCellsAreWrittenAgain)
{
    // Sheet 2 (the second table) as the office writes an export into it: a
    // title text, then X and Y columns from row 2; a repeated empty row
    // before the values and one repeated cell of two equal values.
    const double small = 3.9529731234567891e-14;
    // These values need 16 or 17 significant digits, while the cells below keep 20 decimals: the
    // first value is left with 7 digits, 3952973, and this one with 9.
    const double other = -7.1119211370005983e-12;
    const double third = 2.3643174937394202e-09;
    // This table holds the same shortened text as a logged value, but on a sheet that is not
    // logged, so it must come through untouched.
    const std::string first = "<table:table table:name=\"Alt\"><table:table-row>" + Cell("0.00000000000003952973") +
                              "</table:table-row></table:table>";
    // The row tag inside the comment must not count as a row, or every place after it would be off
    // by one. The title row is row 0, so the values start in row 1, and the covered cell takes up
    // column 1 there.
    const std::string second =
        "<table:table table:name=\"Neu\"><!-- a <table:table-row> in a comment -->"
        "<table:table-column table:number-columns-repeated=\"2\"/>"
        "<table:table-row><table:table-cell office:value-type=\"string\"><text:p>Titel &lt;1&gt;</text:p>"
        "</table:table-cell><table:covered-table-cell/></table:table-row>"
        "<table:table-row>" +
        Cell("0.00000000000003952973") + Cell("-0.00000000000711192114") +
        "</table:table-row>"
        "<table:table-row>" +
        Cell("0.00000000236431749374", " table:number-columns-repeated=\"2\"") +
        "</table:table-row>"
        "<table:table-row>" +
        Cell("1.5") + Cell("0.00000000236431749374") +
        "</table:table-row>"
        "<table:table-row table:number-rows-repeated=\"1048571\"><table:table-cell table:number-columns-repeated="
        "\"2\"/></table:table-row></table:table>";
    const std::string from = TestTempPath("kurz.ods");
    const std::string to = TestTempPath("lang.ods");
    WriteZipArchive(from, {{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"},
                           {"content.xml", Content(first + second)},
                           {"META-INF/manifest.xml", "<manifest:manifest/>"}});
    SheetValueLog log;
    // Sheets count from 0, so 1 is the second table, "Neu".
    log.SetSheet(1);
    // The line runs down column 0 from row 1: small in row 1, third in row 2 and 1.5 in row 3.
    log.WriteLine(Line({small, third, 1.5}), 0, 1, true);
    // Column 1 holds third in row 2 just as column 0 does, so the one repeated cell there can take
    // a single new value for both columns without being split.
    log.WriteLine(Line({other, third, third}), 1, 1, true);
    // The target already exists as an empty file when the call is made, so the call has to replace
    // its content.
    std::ofstream(to).flush();
    ASSERT_TRUE(KeepOdsDigits(from, to, log));

    const auto parts = ReadZipArchive(to);
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(parts.at("mimetype"), "application/vnd.oasis.opendocument.spreadsheet");
    EXPECT_EQ(parts.at("META-INF/manifest.xml"), "<manifest:manifest/>");
    // The new values have the fewest digits that still read back exactly: 16 are enough for the
    // first two, while third needs all 17. The displayed text keeps its short form, and 1.5 stays
    // as it is because nothing was lost in it. The repeat attribute stays on its cell too.
    const std::string expected =
        Content(first +
                "<table:table table:name=\"Neu\"><!-- a <table:table-row> in a comment -->"
                "<table:table-column table:number-columns-repeated=\"2\"/>"
                "<table:table-row><table:table-cell office:value-type=\"string\"><text:p>Titel &lt;1&gt;</text:p>"
                "</table:table-cell><table:covered-table-cell/></table:table-row>"
                "<table:table-row>"
                "<table:table-cell office:value-type=\"float\" office:value=\"3.952973123456789e-14\" "
                "calcext:value-type=\"float\"><text:p>0.00000000000003952973</text:p></table:table-cell>"
                "<table:table-cell office:value-type=\"float\" office:value=\"-7.111921137000598e-12\" "
                "calcext:value-type=\"float\"><text:p>-0.00000000000711192114</text:p></table:table-cell>"
                "</table:table-row>"
                "<table:table-row><table:table-cell table:number-columns-repeated=\"2\" office:value-type=\"float\" "
                "office:value=\"2.3643174937394202e-09\" calcext:value-type=\"float\"><text:p>0.00000000236431749374"
                "</text:p></table:table-cell></table:table-row>"
                "<table:table-row>" +
                Cell("1.5") +
                "<table:table-cell office:value-type=\"float\" office:value=\"2.3643174937394202e-09\" "
                "calcext:value-type=\"float\"><text:p>0.00000000236431749374</text:p></table:table-cell>"
                "</table:table-row>"
                "<table:table-row table:number-rows-repeated=\"1048571\"><table:table-cell "
                "table:number-columns-repeated=\"2\"/></table:table-row></table:table>");
    EXPECT_EQ(parts.at("content.xml"), expected);
    // The values written read back as exactly the logged ones.
    EXPECT_EQ(std::stod("3.952973123456789e-14"), small);
    // Exact comparison is meant here, since a tolerance would hide the very loss of digits this
    // test is about.
    EXPECT_EQ(std::stod("-7.111921137000598e-12"), other);
    EXPECT_EQ(std::stod("2.3643174937394202e-09"), third);
}

// Covers two sources that cannot be read as an archive, a plain text file and a path where no file
// was made; both have to be reported by a false result.
TEST(OdsDigits, AWorkbookThatIsNoZipIsNotWritten)
{
    const std::string from = TestTempPath("kein.ods");
    const std::string to = TestTempPath("ziel.ods");
    std::ofstream(from) << "kein Archiv";
    std::ofstream(to).flush();
    SheetValueLog log;
    // A value is logged so that the call has something to restore, and the failure comes from the
    // source and not from an empty log.
    log.WriteLine(Line({1e-10}), 0, 0, true);
    EXPECT_FALSE(KeepOdsDigits(from, to, log));
    EXPECT_FALSE(KeepOdsDigits(TestTempPath("fehlt.ods"), to, log));
}

}  // namespace ORV_UNITY_ID
