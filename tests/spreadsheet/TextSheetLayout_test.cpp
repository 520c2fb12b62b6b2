// The layout of text files read as sheets, told before the office loads
// them: files as German users, measuring programs and this program write
// them, and fields the office would cut or change.
#include "spreadsheet/TextSheetLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "spreadsheet/TextSheetReading.h"
#include "spreadsheet/TextSheetSource.h"
#include "spreadsheet/WorkbookSignature.h"
#include "support/TestEnv.h"

namespace ORV_UNITY_ID {

namespace {

struct LayoutCase {
    const char* name;
    std::string bytes;
    const char* options;  // the office's filter options
};

class TextSheetLayoutCases : public ::testing::TestWithParam<LayoutCase> {};

const LayoutCase kLayouts[] = {
    {"German csv", "Zeit;Strom\n1,5;2,5\n3,25;-0,5\n", "59,34,76,1,,1031,true,false"},
    {"semicolons with decimal points", "t;U\n1.5;2.5\n", "59,34,76,1,,1033,true,false"},
    {"tab file", "Zeit\tStrom\n1.5\t2.5\n", "9,34,76,1,,1033,true,false"},
    {"tab file with decimal commas", "Zeit\tStrom\n1,5\t2,5\n", "9,34,76,1,,1031,true,false"},
    {"blanks", "  1.5   2.5\n  3.5   4.5\n", "32/MRG,34,76,1,,1033,true,false"},
    {"blanks with decimal commas", "1,5 2,5\n3,5 4,5\n", "32/MRG,34,76,1,,1031,true,false"},
    {"commas", "x,y\n1.5,2.5\n", "44,34,76,1,,1033,true,false"},
    // The decision waits for a line that makes it; the first line's
    // trailing separator hints at commas between fields.
    {"integers first", "1;2\n1,5;2,5\n", "59,34,76,1,,1031,true,false"},
    {"own csv of integers", "Datensatz1,\n1,10\n2,20\n", "44,34,76,1,,1033,true,false"},
    {"UTF-8 with mark", "\xEF\xBB\xBF\"Gr\xC3\xB6\xC3\x9F" "e\",\n1.5,2.5\n", "44,34,76,1,,1033,true,false"},
    {"UTF-8 with mark before numbers", "\xEF\xBB\xBF" "1,5;2,5\n", "59,34,76,1,,1031,true,false"},
    {"Windows-1252", "Gr\xF6\xDF" "e;Spannung\n1,5;2,5\n", "59,34,1,1,,1031,true,false"},
    {"broken UTF-8 sequence", "Gr\xC3\x28" "e;U\n1;2,5\n", "59,34,1,1,,1031,true,false"},
    // The program's own csv: texts that look like numbers or formulas are
    // quoted above the first row of numbers and read as texts.
    {"own csv with quoted titles", "Datensatz1,\n\"2024\",\n\"=1+1\",\n\"0042\",\n1.5,2.5\n",
     "44,34,76,1,,1033,true,false"},
    {"all numbers quoted", "\"1.5\",\"2.5\"\n\"3.5\",\"4.5\"\n", "44,34,76,1,,1033,false,false"},
    {"quoted numbers among the data", "t,U\n1.5,\"2.5\"\n\"3.5\",4.5\n", "44,34,76,1,,1033,false,false"},
    {"German quoted", "\"Zeit\";\"Strom\"\n\"1,5\";\"2,5\"\n", "59,34,76,1,,1031,false,false"},
    {"quoted separators and line breaks", "\"a;b\ncd\",x\n1.5,2.5\n", "44,34,76,1,,1033,true,false"},
};

INSTANTIATE_TEST_SUITE_P(Files, TextSheetLayoutCases, ::testing::ValuesIn(kLayouts),
                         [](const auto& info) {
                             std::string n;
                             for (const char c : std::string(info.param.name))
                                 n += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return n;
                         });

// Files whose numbers the first data line alone reads wrong: integers
// between commas, one tab among blanks, German thousands points, UTF-16,
// a single column with a title of several words. notice: whether the user
// is told that the commas were taken as separators.
struct ReadingCase {
    const char* name;
    std::string bytes;
    const char* options;
    bool notice;
};

class TextSheetReadingCases : public ::testing::TestWithParam<ReadingCase> {};

std::string Utf16(const std::string& ascii, bool bigEndian)
{
    std::string s = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (const char c : ascii) {
        s += bigEndian ? '\0' : c;
        s += bigEndian ? c : '\0';
    }
    return s;
}

const ReadingCase kReadings[] = {
    {"two integer columns with a title", "x,y\n1,2\n3,4\n", "44,34,76,1,,1033,true,false", false},
    // Read as well as one column of decimal commas: the user is told.
    {"two integer columns without a title", "1,2\n3,4\n5,6\n", "44,34,76,1,,1033,true,false", true},
    {"pixel positions", "512,384\n513,385.5\n514,386\n", "44,34,76,1,,1033,true,false", false},
    {"pixel positions with a title", "x,y\r\n512,384\r\n513,385.5\r\n514,386\r\n", "44,34,76,1,,1033,true,false",
     false},
    {"ragged commas", "Zeit,Strom\n1,2\n3,4,5\n6\n", "44,34,76,1,,1033,true,false", false},
    {"ragged integers without a title", "1,2\n3,4,5\n6,7\n", "44,34,76,1,,1033,true,false", false},
    {"commas both ways", "1,5,2,5\n3,5,4,5\n", "44,34,76,1,,1033,true,false", true},
    {"three integers", "1,2,3\n4,5,6\n", "44,34,76,1,,1033,true,false", false},
    {"own csv of an untitled set", "Datensatz1,\n1,4\n2,5\n3,6\n", "44,34,76,1,,1033,true,false", false},
    {"blanks with one tab line", "1.5 2.5\n3.5    4.5\n  5.5\t6.5\n", "9/32/MRG,34,76,1,,1033,true,false", false},
    {"tab file with blanks in its titles", "Zeit in s\tStrom in A\n1.5\t2.5\n", "9,34,76,1,,1033,true,false", false},
    {"German thousands points", "Zeit;Strom\n1.234,5;2,5\n1.000.000,25;-3\n", "59,34,76,1,,1031,true,false", false},
    {"German thousands points first", "1.234,5;2,5\n", "59,34,76,1,,1031,true,false", false},
    {"German thousands points between blanks", "1.234,5 2,5\n3,5 1.000.000,25\n", "32/MRG,34,76,1,,1031,true,false",
     false},
    {"UTF-16 little endian", Utf16("Zeit;Strom\r\n1,5;2,5\r\n", false), "59,34,65535,1,,1031,true,false", false},
    {"UTF-16 big endian", Utf16("Zeit;Strom\r\n1,5;2,5\r\n", true), "59,34,65535,1,,1031,true,false", false},
    {"UTF-16 with commas", Utf16("x,y\n1.5,2.5\n", false), "44,34,65535,1,,1033,true,false", false},
    {"one column with a title", "Zeit in s\n1.5\n2.5\n", "9,34,76,1,,1033,true,false", false},
    {"one German column with a title", "Zeit in s\n1,5\n2,25\n", "9,34,76,1,,1031,true,false", false},
    {"one column with an integer", "Zeit in s\n1,5\n2\n", "9,34,76,1,,1031,true,false", false},
    {"a comment line above semicolons", "Messung vom 3. Mai\nZeit;Strom\n1;2\n", "59,34,76,1,,1033,true,false", false},
    {"German numbers quoted between commas", "\"Zeit\",\"Strom\"\n\"1,5\",\"2,5\"\n", "44,34,76,1,,1031,false,false",
     false},
    {"ISO dates beside numbers", "2024-05-03,1.5\n2024-05-04,2.5\n", "44,34,76,1,,1033,true,false", false},
};

INSTANTIATE_TEST_SUITE_P(Files, TextSheetReadingCases, ::testing::ValuesIn(kReadings),
                         [](const auto& info) {
                             std::string n;
                             for (const char c : std::string(info.param.name))
                                 n += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return n;
                         });

}  // namespace

TEST_P(TextSheetLayoutCases, OptionsFollowTheFile)
{
    const LayoutCase& c = GetParam();
    const TextSheetLayout layout = DetectTextSheetLayout(c.bytes.data(), c.bytes.size());
    EXPECT_EQ(layout.FilterOptions(), c.options);
    EXPECT_EQ(layout.refusal, "");
    // The file gives the same as its bytes.
    const std::string path = TestTempPath("layout.csv");
    std::ofstream(path, std::ios::binary) << c.bytes;
    EXPECT_EQ(DetectTextSheetLayout(path).FilterOptions(), c.options);
}

// A field longer than a cell takes and a number beyond the double range are
// told with their line; tiny numbers are numbers, not refused.
TEST(TextSheetLayout, FieldsTheOfficeWouldCutOrChangeAreTold)
{
    const std::string longText(70000, 'x');
    const std::string umlauts(40000, 'a');
    std::string wide;
    for (int i = 0; i < 33000; ++i)
        wide += "\xC3\xA4";  // 66000 bytes, 33000 characters
    const struct {
        const char* name;
        std::string bytes;
        const char* refusal;
    } cases[] = {
        {"long field", "Datensatz1,\n\"" + longText + "\",\n1.5,2.5\n",
         "Das Feld in Zeile 2 ist mit 70000 Zeichen zu lang; eine Zelle nimmt höchstens 65535 Zeichen auf."},
        {"long field in Windows-1252", "\xE4" + longText + ";1\n",
         "Das Feld in Zeile 1 ist mit 70001 Zeichen zu lang; eine Zelle nimmt höchstens 65535 Zeichen auf."},
        {"UTF-8 field counted in characters", "\"" + wide + "\",\n1.5,2.5\n", ""},
        {"number beyond the range", "x,y\n1.5,2.5\n3,1e400\n",
         "Die Zahl 1e400 in Zeile 3 liegt außerhalb des Zahlenbereichs."},
        {"German number beyond the range", "x;y\n1,5;-2,5E+400\n",
         "Die Zahl -2,5E+400 in Zeile 2 liegt außerhalb des Zahlenbereichs."},
        {"quoted number beyond the range", "\"1.5\",\"1E999\"\n", "Die Zahl 1E999 in Zeile 1 liegt außerhalb des Zahlenbereichs."},
        {"tiny numbers", "x,y\n4.9E-324,1e-310\n1E-400,2\n", ""},
        {"a title that is no number", "\"1e400 Hz\",\n1,2\n", ""},
    };
    for (const auto& c : cases) {
        const TextSheetLayout layout = DetectTextSheetLayout(c.bytes.data(), c.bytes.size());
        EXPECT_EQ(layout.refusal, c.refusal) << c.name;
    }
    // A text file beyond the read bound is refused with its size, unread.
    const std::string path = TestTempPath("riesig.csv");
    {
        std::ofstream out(path, std::ios::binary);
        out.seekp(std::streamoff(kWorkbookInflatedMax) + 10);
        out.put('\n');
    }
    EXPECT_EQ(DetectTextSheetLayout(path).refusal,
              "Die Arbeitsmappe ist entpackt mit 640000011 Bytes zu groß; eingelesen werden höchstens 640000000 Bytes.");
    std::remove(path.c_str());
}

TEST_P(TextSheetReadingCases, EveryRecordDecidesTheReading)
{
    const ReadingCase& c = GetParam();
    const TextSheetLayout layout = DetectTextSheetLayout(c.bytes.data(), c.bytes.size());
    EXPECT_EQ(layout.FilterOptions(), c.options);
    EXPECT_EQ(layout.refusal, "");
    EXPECT_EQ(layout.notice, c.notice ? kTextSheetCommasSeparate : "");
    const std::string path = TestTempPath("lesart.csv");
    std::ofstream(path, std::ios::binary) << c.bytes;
    const TextSheetLayout fromFile = DetectTextSheetLayout(path);
    EXPECT_EQ(fromFile.FilterOptions(), c.options);
    EXPECT_EQ(fromFile.notice, layout.notice);
}

// A decision on the first 256 KiB of a file reads the rest alike; the
// sample's cut-off last record does not count.
TEST(TextSheetLayout, ALargeFileIsDecidedFromItsHead)
{
    std::string bytes = "x,y\n";
    for (int i = 0; bytes.size() < 600000; ++i)
        bytes += std::to_string(500 + i % 300) + "," + std::to_string(380 + i % 200) + ".5\n";
    const std::string path = TestTempPath("gross.csv");
    std::ofstream(path, std::ios::binary) << bytes;
    const TextSheetLayout layout = DetectTextSheetLayout(path);
    EXPECT_EQ(layout.FilterOptions(), "44,34,76,1,,1033,true,false");
    EXPECT_EQ(layout.rows, uint64_t(std::count(bytes.begin(), bytes.end(), '\n')));
    EXPECT_EQ(layout.columns, 2u);
    std::remove(path.c_str());
}

// Rows and columns beyond the office's sheet are refused with their count
// and the sheet's limit, before the office would cut them; a file that
// fills the sheet exactly is read.
TEST(TextSheetLayout, RowsAndColumnsBeyondTheSheetAreRefused)
{
    std::string rows;
    rows.reserve(1100000 * 8);
    rows += "Zeit,Strom\n";
    for (int i = 1; i < 1100000; ++i)
        rows += std::to_string(i % 1000) + ",2.5\n";
    std::string columns = "1.5";
    for (int i = 1; i < 20000; ++i)
        columns += ";" + std::to_string(i) + ",5";
    columns += "\n2,5;3,5\n";
    std::string full;
    for (uint64_t i = 0; i < kTextSheetRowsMax; ++i)
        full += "1\n";
    std::string wide = "1";
    for (uint64_t i = 1; i < kTextSheetColumnsMax; ++i)
        wide += " 2";
    std::string blanksWide = "  1";
    for (uint64_t i = 1; i < kTextSheetColumnsMax; ++i)
        blanksWide += " 2";
    const struct {
        const char* name;
        const std::string& bytes;
        const char* refusal;
    } cases[] = {
        {"rows", rows, "Die Datei ist mit 1100000 Zeilen zu lang; ein Arbeitsblatt nimmt höchstens 1048576 Zeilen auf."},
        {"columns", columns,
         "Die Zeile 1 ist mit 20000 Spalten zu breit; ein Arbeitsblatt nimmt höchstens 16384 Spalten auf."},
        {"a full sheet", full, ""},
        {"a full row", wide, ""},
        // Blanks before the first field make an empty first column.
        {"a full row after blanks", blanksWide,
         "Die Zeile 1 ist mit 16385 Spalten zu breit; ein Arbeitsblatt nimmt höchstens 16384 Spalten auf."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DetectTextSheetLayout(c.bytes.data(), c.bytes.size()).refusal, c.refusal);
        const std::string path = TestTempPath("zeilen.csv");
        std::ofstream(path, std::ios::binary) << c.bytes;
        EXPECT_EQ(DetectTextSheetLayout(path).refusal, c.refusal);
        std::remove(path.c_str());
    }
}

// A German number whose points stand between no groups of three would be
// a text in the office: the file is refused naming it and its line. Points
// in fields without a decimal comma (an address, a version) are texts.
TEST(TextSheetLayout, MisplacedThousandsPointsAreRefusedWithTheirLine)
{
    const struct {
        const char* bytes;
        const char* refusal;
    } cases[] = {
        {"Zeit;Strom\n1.234,5;2,5\n12.34,5;3\n", "Die Zahl 12.34,5 in Zeile 3 hat Tausenderpunkte an falscher Stelle."},
        {"1,5 2,5\n\"1.2345,6\" 3\n", "Die Zahl 1.2345,6 in Zeile 2 hat Tausenderpunkte an falscher Stelle."},
        {"Adresse;Wert\n192.168.0.1;2,5\nV1.2.3;1,5\n", ""},
        {"x;y\n12.34,5;1.5\n", ""},  // decimal points: the comma is no decimal mark here
    };
    for (const auto& c : cases)
        EXPECT_EQ(DetectTextSheetLayout(c.bytes, std::strlen(c.bytes)).refusal, c.refusal) << c.bytes;
}

// Numbers with a decimal comma take thousands points between groups of
// three digits only.
TEST(TextSheetLayout, ThousandsPointsStandBetweenGroupsOfThree)
{
    const struct {
        const char* text;
        char decimal;
        bool number;
    } cases[] = {
        {"1.234,5", ',', true},   {"1.000.000,25", ',', true}, {"-12.345", ',', true}, {"999.999.999", ',', true},
        {"1,5e-3", ',', true},    {",5", ',', true},           {"12.34,5", ',', false}, {"1234.567,5", ',', false},
        {"1.2345,6", ',', false}, {"1.234.", ',', false},      {"1.234,5", '.', false}, {"1.5", '.', true},
        {"1,5", '.', false},      {"1e", '.', false},          {"+.5E+3", '.', true},  {"", '.', false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TextSheetNumberText(c.text, std::strlen(c.text), c.decimal), c.number) << c.text << " " << c.decimal;
}

// Thousands marks of other locales and the minus sign U+2212 read as
// numbers between groups of three, one kind of mark in a number, never the
// decimal mark; the plain text is the number as the office reads it.
TEST(TextSheetLayout, ThousandsMarksOfEveryLocaleReadPlainly)
{
    const struct {
        const char* text;
        char decimal;
        const char* plain;  // nullptr: no number
    } cases[] = {
        {"1,234", '.', "1234"},
        {"12,345", '.', "12345"},
        {"1,234.5", '.', "1234.5"},
        {"1,234,567.25", '.', "1234567.25"},
        {"1,234", ',', "1,234"},
        {"1 234,5", ',', "1234,5"},
        {"1\xC2\xA0" "234,5", ',', "1234,5"},
        {"1\xA0" "234,5", ',', "1234,5"},  // Windows-1252
        {"1\xE2\x80\xAF" "234\xE2\x80\xAF" "567,5", ',', "1234567,5"},
        {"1'234.5", '.', "1234.5"},
        {"1\xE2\x80\x99" "234.5", '.', "1234.5"},
        {"1\x92" "234.5", '.', "1234.5"},  // Windows-1252
        {"\xE2\x88\x92" "1,5", ',', "-1,5"},
        {"\xE2\x88\x92" "1 234.5e3", '.', "-1234.5e3"},
        {"-1.234,5", ',', "-1234,5"},
        {"1,5", '.', nullptr},
        {"1 234.5 6", '.', nullptr},
        {"1 234'567", '.', nullptr},    // two kinds of marks
        {"1234 567", '.', nullptr},     // four digits before the first mark
        {"1'23", '.', nullptr},
        {"1.234,5", '.', nullptr},
        {"5 2", ',', nullptr},
        {"1\xE2\x88\x92" "5", '.', nullptr},  // a minus sign inside
        {"'1", '.', nullptr},
    };
    for (const auto& c : cases) {
        std::string plain = "unchanged";
        const bool number = TextSheetNumberPlain(c.text, std::strlen(c.text), c.decimal, &plain);
        EXPECT_EQ(number, c.plain != nullptr) << c.text << " " << c.decimal;
        EXPECT_EQ(plain, c.plain ? c.plain : "unchanged") << c.text << " " << c.decimal;
        EXPECT_EQ(TextSheetNumberText(c.text, std::strlen(c.text), c.decimal), number) << c.text;
        EXPECT_TRUE(!number || TextSheetLooksNumeric(c.text, std::strlen(c.text))) << c.text;
    }
}

// Files that read two ways are told which reading was taken, naming the
// other; numbers in thousands marks the office does not read are handed to
// it plainly; fields meant as numbers that read as none are named with
// their line and field.
TEST(TextSheetLayout, ReadingsAndFieldsReadAsTextsAreTold)
{
    const struct {
        const char* name;
        std::string bytes;
        const char* options;
        std::string notice;
        bool plain;
    } cases[] = {
        {"quoted thousands between commas", "id,count\n1,\"1,234\"\n2,\"12,345\"\n", "44,34,76,1,,1033,false,false",
         "Die Zahl 1,234 in Zeile 2 ist mit Tausenderkomma als 1234 gelesen; mit Dezimalkomma gelesen ergäbe sie 1,234 "
         "und die Datei andere Zahlen.",
         false},
        {"quoted thousands beside decimal points", "id,count\n1,\"1,234.5\"\n2,2.5\n", "44,34,76,1,,1033,false,false", "",
         false},
        {"quoted German numbers between commas", "\"Zeit\",\"Strom\"\n\"1,5\",\"2,5\"\n", "44,34,76,1,,1031,false,false",
         "", false},
        {"three digits after commas between tabs", "1,234\t5\n2,500\t6\n", "9,34,76,1,,1031,true,false",
         "Die Zahl 1,234 in Zeile 1 ist mit Dezimalkomma als 1,234 gelesen; mit Tausenderkomma gelesen ergäbe sie 1234 "
         "und die Datei andere Zahlen.",
         false},
        {"German thousands points", "Zeit;Strom\n1.234,5;2,5\n", "59,34,76,1,,1031,true,false", "", false},
        {"blank thousands", "Zeit;Menge\n1;1 234,5\n2;12 345,25\n", "59,34,76,1,,1031,true,false", "", true},
        {"no-break blank thousands", "x;y\n1;1\xC2\xA0" "234,5\n", "59,34,76,1,,1031,true,false", "", true},
        {"narrow no-break blank thousands", "x;y\n1;1\xE2\x80\xAF" "234,5\n", "59,34,76,1,,1031,true,false", "", true},
        {"apostrophe thousands", "x,y\n1,1'234.5\n", "44,34,76,1,,1033,true,false", "", true},
        {"right quote thousands", "x,y\n1,1\xE2\x80\x99" "234.5\n", "44,34,76,1,,1033,true,false", "", true},
        {"minus sign", "x;y\n1;\xE2\x88\x92" "1,5\n", "59,34,76,1,,1031,true,false", "", true},
        {"blanks separate", "1 234\n5 678\n", "32/MRG,34,76,1,,1033,true,false", "", false},
        // Decimal points before three digits are no thousands points, and
        // dates, versions and addresses are texts as meant.
        {"three decimals between commas", "x,y\n1.234,5.678\n", "44,34,76,1,,1033,true,false", "", false},
        {"German dates", "Tag;Wert\n03.05.2024;1,5\n1.2.3;192.168.0.1\n", "59,34,76,1,,1031,true,false", "", false},
        {"a field read as a text in Windows-1252", "Gr\xF6\xDF" "e;Menge\n1;1\xA0" "23,5\n", "59,34,1,1,,1031,true,false",
         "Diese Felder sind wie Zahlen geschrieben, werden aber als Text gelesen: Zeile 2, Feld 2 (1\xC2\xA0" "23,5).",
         false},
        {"fields read as texts", "x,y\n1,2\n3,4 5\n6,7.5 1\n", "44,34,76,1,,1033,true,false",
         "Diese Felder sind wie Zahlen geschrieben, werden aber als Text gelesen: Zeile 3, Feld 2 (4 5); Zeile 4, Feld 2 "
         "(7.5 1).",
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TextSheetLayout layout = DetectTextSheetLayout(c.bytes.data(), c.bytes.size());
        EXPECT_EQ(layout.FilterOptions(), c.options);
        EXPECT_EQ(layout.refusal, "");
        EXPECT_EQ(layout.notice, c.notice);
        EXPECT_EQ(layout.plainNumbers, c.plain);
        const std::string path = TestTempPath("tausend.csv");
        std::ofstream(path, std::ios::binary) << c.bytes;
        const TextSheetLayout fromFile = DetectTextSheetLayout(path);
        EXPECT_EQ(fromFile.notice, c.notice);
        EXPECT_EQ(fromFile.plainNumbers, c.plain);
        std::remove(path.c_str());
    }
    // Many fields read as texts: the first ten are named, the rest counted.
    std::string many = "x;y\n";
    for (int i = 0; i < 25; ++i)
        many += "1;2 3\n";
    const std::string notice = DetectTextSheetLayout(many.data(), many.size()).notice;
    EXPECT_EQ(notice.rfind("Diese Felder sind wie Zahlen geschrieben, werden aber als Text gelesen: Zeile 2, Feld 2 (2 3); "
                           "Zeile 3, Feld 2 (2 3);",
                           0),
              0u)
        << notice;
    EXPECT_NE(notice.find("Zeile 11, Feld 2 (2 3) und 15 weitere."), std::string::npos) << notice;
}

// Star lists and observation logs split by the separator every line
// shares, tab or semicolon, whatever blanks stand inside their fields:
// sexagesimal coordinates and binnings are one field each. A file of
// blanks with decimal commas stays a file of blanks.
TEST(TextSheetLayout, FieldsOfGroupedDigitsStayWholeBetweenTabsAndSemicolons)
{
    const struct {
        const char* name;
        std::string bytes;
        const char* options;
        bool plain = false;  // handed to the office as a copy of plain numbers
    } cases[] = {
        {"star list with names", "Name\tRA\tDec\tMag\nM1\t05 34 31.9\t+22 00 52\t8.4\nM42\t05 35 17.3\t-05 23 28\t4.0\n",
         "9,34,76,1,,1033,true,false"},
        {"star list without names", "05 34 31.9\t+22 00 52\t8.4\n05 35 17.3\t-05 23 28\t4.0\n",
         "9,34,76,1,,1033,true,false"},
        {"observation log", "Datum;Zeit;Binning;Belichtung\n03.05.2024;21 30 15;2 2;120,5\n03.05.2024;21 32 20;1 1;60\n",
         "59,34,76,1,,1031,true,false"},
        {"coordinates between commas", "Name,RA,Dec,Mag\nM1,05 34 31.9,+22 00 52,8.4\nM42,05 35 17.3,-05 23 28,4\n",
         "44,34,76,1,,1033,true,false"},
        // Controls: blanks that separate stay separators.
        {"blanks with decimal commas", "1,5 2,5\n3,5 4,5\n", "32/MRG,34,76,1,,1031,true,false"},
        {"one tab among blanks", "1 2 3\n4 5\t6\n", "9/32/MRG,34,76,1,,1033,true,false"},
        {"blank thousands between semicolons", "x;y\n1;1 234,5\n", "59,34,76,1,,1031,true,false", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TextSheetLayout layout = DetectTextSheetLayout(c.bytes.data(), c.bytes.size());
        EXPECT_EQ(layout.FilterOptions(), c.options);
        EXPECT_EQ(layout.refusal, "");
        EXPECT_EQ(layout.plainNumbers, c.plain);
    }
    for (const char* grouped : {"05 34 31.9", "+22 00 52", "-0 30 12,5", "2 2", "\xE2\x88\x92" "12 05", "359 59 59"})
        EXPECT_TRUE(TextSheetGroupedDigits(grouped, std::strlen(grouped))) << grouped;
    for (const char* other : {"1 234", "1 234,5", "12", "1.5 2.5", "1 2 3 4", "2x2", "05 34 31.9 x", "1234 5", " 2 2"})
        EXPECT_FALSE(TextSheetGroupedDigits(other, std::strlen(other))) << other;
}

// Numbers as bank exports, ledgers and spreadsheets write them with their
// currency, percent sign, parentheses or trailing minus read as the number
// written; what only looks like one stays a text.
TEST(TextSheetLayout, CurrenciesPercentsAndLedgerSignsReadAsTheirNumbers)
{
    const struct {
        const char* text;
        char decimal;
        const char* plain;  // nullptr: no number
        TextSheetUnit unit;
    } cases[] = {
        {"1.234,56 \xE2\x82\xAC", ',', "1234,56", TextSheetUnit::Currency},
        {"-1.234,56\xC2\xA0\xE2\x82\xAC", ',', "-1234,56", TextSheetUnit::Currency},
        {"\xE2\x82\xAC -5,00", ',', "-5,00", TextSheetUnit::Currency},
        {"$1,234.56", '.', "1234.56", TextSheetUnit::Currency},
        {"-$1,234.56", '.', "-1234.56", TextSheetUnit::Currency},
        {"CHF 1'234.50", '.', "1234.50", TextSheetUnit::Currency},
        {"1.234,56 EUR", ',', "1234,56", TextSheetUnit::Currency},
        {"12,5 %", ',', "12,5", TextSheetUnit::Percent},
        {"-3.25%", '.', "-3.25", TextSheetUnit::Percent},
        {"(1.234,56)", ',', "-1234,56", TextSheetUnit::Negative},
        {"(1,234.56 \xE2\x82\xAC)", '.', "-1234.56", TextSheetUnit::Currency},
        {"1.234,56-", ',', "-1234,56", TextSheetUnit::Negative},
        {"\x80 12,50", ',', "12,50", TextSheetUnit::Currency},
        {"1.5", '.', "1.5", TextSheetUnit::None},
        {"(-5)", '.', nullptr, TextSheetUnit::None},
        {"-5-", '.', nullptr, TextSheetUnit::None},
        {"12 % \xE2\x82\xAC", '.', nullptr, TextSheetUnit::None},
        {"NGC 224", '.', nullptr, TextSheetUnit::None},
        {"EURO 5", '.', nullptr, TextSheetUnit::None},
        {"5.-", '.', nullptr, TextSheetUnit::None},
        {"2024-05-03", '.', nullptr, TextSheetUnit::None},
        {"(EUR)", '.', nullptr, TextSheetUnit::None},
        {"%", '.', nullptr, TextSheetUnit::None},
    };
    for (const auto& c : cases) {
        std::string plain;
        TextSheetUnit unit = TextSheetUnit::None;
        const bool number = TextSheetNumberWritten(c.text, std::strlen(c.text), c.decimal, &plain, &unit);
        EXPECT_EQ(number, c.plain != nullptr) << c.text;
        if (number && c.plain) {
            EXPECT_EQ(plain, c.plain) << c.text;
            EXPECT_EQ(unit, c.unit) << c.text;
        }
    }
    // A file of them is handed to the office plainly, its percent told.
    const std::string bank =
        "Buchungstag;Betrag;Saldo;Zins\n02.05.2024;1.234,56-;(2.000,00);12,5 %\n03.05.2024;99,90 \xE2\x82\xAC;"
        "\xE2\x82\xAC 1.000,00;0,5 %\n";
    const TextSheetLayout layout = DetectTextSheetLayout(bank.data(), bank.size());
    EXPECT_EQ(layout.FilterOptions(), "59,34,76,1,,1031,true,false");
    EXPECT_EQ(layout.refusal, "");
    EXPECT_TRUE(layout.plainNumbers);
    EXPECT_EQ(layout.notice, "Die Prozentangaben sind als die geschriebenen Zahlen gelesen, nicht durch 100 geteilt: "
                             "12,5 % in Zeile 2 als 12,5.");
    const std::string path = TestTempPath("konto.csv");
    const std::string copy = TestTempPath("konto-kopie.csv");
    std::remove(copy.c_str());
    std::ofstream(path, std::ios::binary) << bank;
    ASSERT_TRUE(WriteTextSheetCopy(path, copy, DetectTextSheetLayout(path)));
    std::ifstream in(copy, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}),
              "Buchungstag;Betrag;Saldo;Zins\n02.05.2024;-1234,56;-2000,00;12,5\n03.05.2024;99,90;1000,00;0,5\n");
    std::remove(copy.c_str());
    std::remove(path.c_str());
}

// The copy the office is handed for numbers in thousands marks it does not
// read: each such number written plainly in its quotes, everything else as
// it was.
TEST(TextSheetLayout, TheCopyWritesMarkedNumbersPlainly)
{
    const struct {
        const char* name;
        std::string bytes;
        std::string copy;
    } cases[] = {
        {"blanks and minus signs", "Zeit;Menge\r\n1;1 234,5\r\n\xE2\x88\x92" "2;\" 12\xC2\xA0" "345,25 \"\r\n",
         "Zeit;Menge\r\n1;1234,5\r\n-2;\" 12345,25 \"\r\n"},
        {"apostrophes beside texts", "Name,Wert\n\"O'Neill, 1'234\",1'234.5\n\"a\nb\",2\xE2\x80\x99" "000\n",
         "Name,Wert\n\"O'Neill, 1'234\",1234.5\n\"a\nb\",2000\n"},
        {"UTF-16", Utf16("x;y\n1;1 234,5\n", false), "x;y\n1;1234,5\n"},
        // Quoted titles above the numbers stay texts as written.
        {"a quoted title", "\"1 234\";\"Menge\"\n1;1 234,5\n", "\"1 234\";\"Menge\"\n1;1234,5\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = TestTempPath("marken.csv");
        const std::string copy = TestTempPath("marken-kopie.csv");
        std::remove(copy.c_str());
        std::ofstream(path, std::ios::binary) << c.bytes;
        const TextSheetLayout layout = DetectTextSheetLayout(path);
        ASSERT_TRUE(layout.plainNumbers);
        ASSERT_TRUE(layout.Copied());
        ASSERT_TRUE(WriteTextSheetCopy(path, copy, layout));
        std::ifstream in(copy, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), c.copy);
        std::remove(copy.c_str());
    }
}

// UTF-16 is turned into UTF-8 whatever the pieces it comes in: characters
// beyond the basic plane from surrogate pairs, a lone surrogate and an odd
// last byte as U+FFFD.
TEST(TextSheetLayout, Utf16BecomesUtf8PieceByPiece)
{
    // "Zeit µs 𝄞" and a lone high surrogate before "x", little endian.
    const std::string le = std::string("Z\0e\0i\0t\0 \0\xB5\0s\0 \0\x34\xD8\x1E\xDD\x00\xD8x\0\x41", 25);
    for (const size_t step : {size_t(1), size_t(2), size_t(3), le.size()}) {
        Utf16Decoder decoder(false);
        std::string out;
        for (size_t i = 0; i < le.size(); i += step)
            decoder.Feed(le.data() + i, std::min(step, le.size() - i), out);
        decoder.Finish(out);
        EXPECT_EQ(out, "Zeit \xC2\xB5s \xF0\x9D\x84\x9E\xEF\xBF\xBDx\xEF\xBF\xBD") << step;
    }
}

// The copy the office is handed for a file of blanks whose records start
// differently: every record without its leading blanks and tabs, quoted
// line breaks kept; UTF-16 written as UTF-8.
TEST(TextSheetLayout, TheTrimmedCopyLeavesOutLeadingBlanksOnly)
{
    const struct {
        const char* name;
        std::string bytes;
        std::string copy;
    } cases[] = {
        {"blanks and a tab", "1.5 2.5\n3.5    4.5\n  5.5\t6.5\n", "1.5 2.5\n3.5    4.5\n5.5\t6.5\n"},
        {"quoted line break", "\"a\n  b\" 1\r\n \t2 3\r\n", "\"a\n  b\" 1\r\n2 3\r\n"},
        {"UTF-16", Utf16(" 1 2\n3 4\n", false), "1 2\n3 4\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = TestTempPath("blanks.txt");
        const std::string copy = TestTempPath("blanks-kopie.txt");
        std::remove(copy.c_str());
        std::ofstream(path, std::ios::binary) << c.bytes;
        ASSERT_TRUE(WriteTrimmedTextSheetCopy(path, copy));
        std::ifstream in(copy, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), c.copy);
        // An existing file is never overwritten.
        EXPECT_FALSE(WriteTrimmedTextSheetCopy(path, copy));
        std::remove(copy.c_str());
    }
    const TextSheetLayout layout = DetectTextSheetLayout(cases[0].bytes.data(), cases[0].bytes.size());
    EXPECT_TRUE(layout.trimLeadingBlanks);
    EXPECT_FALSE(DetectTextSheetLayout("  1 2\n  3 4\n", 12).trimLeadingBlanks);
}

// Seeded mutations of the files above (bytes changed, inserted, cut, a
// UTF-16 mark put in front): every one gives a layout the office's options
// can be formed of, and a file gives what its bytes give.
TEST(TextSheetLayout, MutatedFilesGiveALayout)
{
    std::mt19937 random(161);
    const char pieces[] = {',', ';', '\t', ' ', '"', '\n', '\r', '.', '1', '5', 'e', '-', '\0', '\xFF', '\xFE', '\xC3'};
    const std::string path = TestTempPath("mutiert.csv");
    for (int n = 0; n < 3000; ++n) {
        std::string bytes = kReadings[random() % std::size(kReadings)].bytes;
        const int edits = 1 + int(random() % 8);
        for (int e = 0; e < edits && !bytes.empty(); ++e) {
            const size_t at = random() % bytes.size();
            const char c = pieces[random() % sizeof pieces];
            switch (random() % 4) {
            case 0: bytes[at] = c; break;
            case 1: bytes.insert(bytes.begin() + long(at), c); break;
            case 2: bytes.erase(at, 1 + random() % 4); break;
            default: bytes.insert(0, random() % 2 ? "\xFF\xFE" : "\xFE\xFF"); break;
            }
        }
        const TextSheetLayout layout = DetectTextSheetLayout(bytes.data(), bytes.size());
        const std::string options = layout.FilterOptions();
        ASSERT_EQ(std::count(options.begin(), options.end(), ','), 7) << options;
        ASSERT_TRUE(layout.decimal == '.' || layout.decimal == ',');
        if (n % 100 == 0) {
            std::ofstream(path, std::ios::binary) << bytes;
            const TextSheetLayout fromFile = DetectTextSheetLayout(path);
            EXPECT_EQ(fromFile.FilterOptions(), options);
            EXPECT_EQ(fromFile.refusal, layout.refusal);
        }
    }
    std::remove(path.c_str());
}

}  // namespace ORV_UNITY_ID
