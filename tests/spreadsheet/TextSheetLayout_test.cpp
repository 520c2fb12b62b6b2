// The layout of text files read as sheets, told before the office loads
// them: files as German users, measuring programs and this program write
// them, and fields the office would cut or change.
#include "spreadsheet/TextSheetLayout.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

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

}  // namespace ORV_UNITY_ID
