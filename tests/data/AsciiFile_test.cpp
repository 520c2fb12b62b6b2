/*
 * Checks AsciiFile's text reading and writing: line ends, character sets, number and date parsing,
 * tokens, seeking and output format. The parameterised tests run the same text from memory and
 * from a file on disk, since both sources must read alike. Reading tests attach a text and step
 * through it with successive calls, each going on where the last one stopped. Writing tests close
 * the file first and then compare its raw bytes, so that line ends and encodings show.
 */
#include "data/AsciiFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "base/Arry.h"
#include "base/DayNumber.h"
#include "base/Errors.h"
#include "base/NewStr.h"
#include "support/TestEnv.h"
#include "XdfTestUtil.h"

namespace ORV_UNITY_ID {

namespace {

// Attaches text to the file, in memory or through a file on disk.
void Load(AsciiFile& f, const std::string& text, bool onDisk)
{
    // ASSERT_EQ returns from the function it stands in, which must therefore return void; a failed
    // open ends Load but not the calling test.
    if (!onDisk) {
        f.AttachMemory(text.data(), static_cast<uint32_t>(text.size()));
        return;
    }
    std::string path = TestTempPath("text.txt");
    WriteFileBytes(path, std::vector<uint8_t>(text.begin(), text.end()));
    ASSERT_EQ(f.Open(path.c_str(), 0), nullptr);
}

std::vector<std::string> Lines(AsciiFile& f)
{
    std::vector<std::string> lines;
    NewStr line;
    while (!f.AtEnd()) {
        EXPECT_EQ(f.ReadLine(line), nullptr);
        // An empty read that runs into the end is no line and is dropped, while blank lines before
        // the end are kept.
        if (!f.AtEnd() || line.Text()[0])
            lines.emplace_back(line.Text());
    }
    return lines;
}

std::string Written(const std::string& path)
{
    auto bytes = FileBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

// The parameter is passed on as Load's onDisk: true reads through a file, false from memory.
class AsciiFileBoth : public testing::TestWithParam<bool> {};

}  // namespace

TEST_P(AsciiFileBoth, EveryLineEndReadsAsOne)
{
    // An end taken for two would show up as an empty string between "eins" and "zwei".
    for (const char* end : {"\r\n", "\n", "\r", "\n\r", "\r\r\n"}) {
        AsciiFile f;
        Load(f, std::string("eins") + end + "zwei" + end, GetParam());
        EXPECT_EQ(Lines(f), (std::vector<std::string>{"eins", "zwei"})) << GetParam();
    }
}

TEST_P(AsciiFileBoth, EndCharacterEndsTheData)
{
    AsciiFile f;
    // The literal is split because a hex escape takes in every hex digit that follows: the c would
    // otherwise become part of \x1A.
    Load(f, "a b\n\x1A" "c d\n", GetParam());
    EXPECT_EQ(Lines(f), (std::vector<std::string>{"a b"}));
}

TEST_P(AsciiFileBoth, NumbersOfALine)
{
    AsciiFile f;
    Load(f, "1 2.5e1, -3;+NAN\n-INF 4 5 6\n", GetParam());
    double v[8];
    uint32_t n = 0;
    // A comma with a blank after it separates only once, so the four numbers leave no gap in v.
    EXPECT_EQ(f.ReadLineNumbers(8, v, &n), 0);
    ASSERT_EQ(n, 4u);
    EXPECT_EQ(v[1], 25);
    EXPECT_EQ(v[2], -3);
    EXPECT_TRUE(std::isnan(v[3]));
    EXPECT_EQ(f.ReadLineNumbers(2, v, &n), 1);  // the line goes on
    ASSERT_EQ(n, 2u);
    EXPECT_TRUE(std::isinf(v[0]) && v[0] < 0);
    // The limit of 2 left 5 and 6 unread, and this call picks them up on the same line.
    EXPECT_EQ(f.ReadLineNumbers(8, v, &n), 0);
    ASSERT_EQ(n, 2u);
    EXPECT_EQ(v[1], 6);
    EXPECT_EQ(f.ReadLineNumbers(8, v, &n), 0);
    EXPECT_EQ(n, 0u);
    EXPECT_TRUE(f.AtEnd());
}

TEST_P(AsciiFileBoth, LinesAreUtf8OrWindows1252)
{
    // A Windows file's "Größe €" and a UTF-8 file's "Größe ≈"; each line is
    // read by its own bytes.
    AsciiFile f;
    // The bytes F6 DF are not valid UTF-8, so the first line is taken as Windows-1252, where 80 is
    // the euro sign. Both lines come out as UTF-8.
    Load(f, "Gr\xF6\xDF" "e \x80\nGr\xC3\xB6\xC3\x9F" "e \xE2\x89\x88\n", GetParam());
    EXPECT_EQ(Lines(f), (std::vector<std::string>{"Gr\xC3\xB6\xC3\x9F" "e \xE2\x82\xAC",
                                                  "Gr\xC3\xB6\xC3\x9F" "e \xE2\x89\x88"}));
    // A bounded read keeps whole characters: "Grö" is 4 bytes, "Größ" 6.
    for (const char* line : {"Gr\xF6\xDF" "e\n", "Gr\xC3\xB6\xC3\x9F" "e\n"}) {
        AsciiFile g;
        Load(g, line, GetParam());
        // Six bytes leave five for text beside the closing zero. "Grö" takes four, and the two
        // bytes of ß no longer fit. The limit counts the UTF-8 result: in Windows-1252 "Größ" is
        // only four bytes long.
        char buf[6];
        EXPECT_EQ(g.ReadLineInto(buf, sizeof buf), nullptr);
        EXPECT_STREQ(buf, "Gr\xC3\xB6");
    }
}

INSTANTIATE_TEST_SUITE_P(MemoryAndDisk, AsciiFileBoth, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Disk" : "Memory"; });

TEST(AsciiFile, LineEndAcrossTheReadBuffer)
{
    // CR is the last byte of the first 1000-byte block, LF the first of the next.
    std::string text = std::string(999, 'x') + "\r\n" + "y\n";
    AsciiFile f;
    Load(f, text, true);
    auto lines = Lines(f);
    // A CR and LF taken as two ends would give a third, empty line between the two.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1], "y");
}

TEST(AsciiFile, InvalidValueTexts)
{
    // The invalid text matches without regard to case, and a star stands for any rest. A word that
    // matches yields the set value 999. One that does not ends the reading, with result 3 if more
    // follows on the line and 2 if it was the last; with an empty invalid text it is skipped.
    const struct {
        const char* invalid;
        const char* line;
        int32_t result;
        std::vector<double> values;  // NaN written as 999
    } table[] = {
        {"n/a", "1 N/A 3\n", 0, {1, 999, 3}},
        {"x*", "1 xyz 3\n", 0, {1, 999, 3}},
        {"*", "1 abc 3\n", 0, {1, 999, 3}},
        {"", "1 abc 3\n", 0, {1, 3}},
        {"n/a", "1 abc 3\n", 3, {1}},
        {"n/a", "1 abc\n", 2, {1}},
    };
    for (const auto& row : table) {
        AsciiFile f;
        // Set before the text is attached: the setting must outlast AttachMemory.
        f.SetInvalidValue(row.invalid, 999);
        f.AttachMemory(row.line, static_cast<uint32_t>(std::strlen(row.line)));
        double v[8];
        uint32_t n = 0;
        EXPECT_EQ(f.ReadLineNumbers(8, v, &n), row.result) << row.invalid << " " << row.line;
        EXPECT_EQ(std::vector<double>(v, v + n), row.values) << row.invalid << " " << row.line;
    }
}

TEST(AsciiFile, DatesTimesAndDecimalComma)
{
    AsciiFile f;
    const char text[] = "24.12.2023 18:00 7\n24.12.23 5\n12:00:30;2,5\n";
    f.AttachMemory(text, sizeof text - 1);
    double v[4];
    uint32_t n = 0;
    EXPECT_EQ(f.ReadLineNumbers(4, v, &n), 0);
    // Date and time join into one value, so three tokens give two numbers; 18:00 adds 18/24 = 0.75
    // of a day.
    ASSERT_EQ(n, 2u);
    EXPECT_DOUBLE_EQ(v[0], DayNumber(2023, 12, 24) + 0.75);
    EXPECT_EQ(v[1], 7);
    EXPECT_EQ(f.ReadLineNumbers(4, v, &n), 0);
    ASSERT_EQ(n, 2u);
    EXPECT_EQ(v[0], DayNumber(2023, 12, 24));  // two-digit years are of this century
    EXPECT_EQ(v[1], 5);
    // Takes effect from the next line on. The comma in "2,5" now belongs to the number instead of
    // separating two, and the semicolon still separates.
    f.SetDecimalPoint(',');
    EXPECT_EQ(f.ReadLineNumbers(4, v, &n), 0);
    ASSERT_EQ(n, 2u);
    EXPECT_DOUBLE_EQ(v[0], 0.5 + 30.0 / 86400);
    EXPECT_EQ(v[1], 2.5);
}

TEST(AsciiFile, TokensLinesAndSkipping)
{
    AsciiFile f;
    const char text[] = "  alpha,beta\nzweite Zeile ist lang\ndritte\n";
    f.AttachMemory(text, sizeof text - 1);
    // ReadToken returns the character that ended the token, and the leading blanks are not part of
    // it.
    EXPECT_EQ(f.ReadToken(), ',');
    EXPECT_STREQ(f.Token(), "alpha");
    EXPECT_EQ(f.ReadToken(), '\n');
    EXPECT_STREQ(f.Token(), "beta");
    char buf[8];
    EXPECT_EQ(f.ReadLineInto(buf, sizeof buf), nullptr);
    EXPECT_STREQ(buf, "zweite ");  // the rest of the line is skipped
    EXPECT_EQ(f.GetChar(), 'd');
    EXPECT_TRUE(f.SkipLines(1));
    // The first skip finished the line begun with 'd', so no further line is left to skip.
    EXPECT_FALSE(f.SkipLines(1));
    EXPECT_TRUE(f.AtEnd());
    // Seeking clears the end and re-reads the buffered text.
    EXPECT_EQ(f.SeekTo(2), 2);
    EXPECT_FALSE(f.AtEnd());
    EXPECT_EQ(f.GetChar(), 'a');
    // GetChar moved from 2 to 3, and one step back gives 2 again.
    EXPECT_EQ(f.SeekBy(-1), 2);
    // Zeroed and one byte longer than the read, so the four characters form a closed string.
    char raw[5] = {};
    EXPECT_EQ(f.ReadCode(raw, 4), 0);
    EXPECT_STREQ(raw, "alph");
}

TEST(AsciiFile, WritesNumbersWithSeparatorAndDecimalPoint)
{
    std::string path = TestTempPath("out.txt");
    AsciiFile f;
    ASSERT_EQ(f.OpenWrite(path.c_str(), 1), nullptr);
    f.SetDecimalPoint(',');
    f.SetSeparator(";");
    const double values[] = {1.5, 2};
    EXPECT_EQ(f.WriteNumbers(values, 2), nullptr);
    EXPECT_EQ(f.EndLine(), nullptr);
    f.SetDecimalPoint('.');
    f.SetSeparator(" ");
    // The integers are written as signed, so 0xFFFFFFFF comes out as -1.
    const uint32_t ints[] = {7, 0xFFFFFFFFu};
    EXPECT_EQ(f.WriteIntegers(ints, 2), nullptr);
    EXPECT_EQ(f.WriteText(" Ende"), nullptr);
    EXPECT_EQ(f.EndLine(), nullptr);
    const double special[] = {std::nan(""), 1e-7};
    EXPECT_EQ(f.WriteNumbers(special, 2), nullptr);
    EXPECT_EQ(f.Close(true), nullptr);
    // Separators stand only between values, each setting holds from the next write on, and the
    // last line has no line end because EndLine was not called for it.
    EXPECT_EQ(Written(path), "1,5;2\r\n7 -1 Ende\r\n+NAN 1E-07");
}

TEST(AsciiFile, WritesOneDimensionalArraysOnly)
{
    std::string path = TestTempPath("array.txt");
    AsciiFile f;
    ASSERT_EQ(f.OpenWrite(path.c_str(), 1), nullptr);
    Arry a;
    a.Init1D(ArryElemType::Double, 3);
    for (uint32_t i = 0; i < 3; ++i) {
        double v = 0.5 * i;
        std::memcpy(a.Elem1D(i), &v, sizeof v);
    }
    EXPECT_EQ(f.WriteArrayLine(a, " # x"), nullptr);
    Arry b;
    const int32_t extents[2] = {2, 2};
    b.InitN(ArryElemType::Double, 2, extents);
    try {
        (void)f.WriteArrayLine(b, nullptr);
        // Reached only if the two-dimensional array was accepted; the expected ArryError jumps
        // past it.
        ADD_FAILURE() << "no array error";
    } catch (const ArryError& e) {
        EXPECT_EQ(e.ErrorCode(), ArryErrorCode::Only1D);
    }
    EXPECT_EQ(f.Close(true), nullptr);
    // WriteArrayLine ends the line itself after the added text, and the refused array has left
    // nothing in the file.
    EXPECT_EQ(Written(path), "0 0.5 1 # x\r\n");
}

TEST(AsciiFile, TextsAreWrittenInWindows1252WhereTheyFitAndReadBack)
{
    // "Größe" in Windows-1252; "≈ 2" has no code there and stays UTF-8.
    const std::string groesse = "Gr\xC3\xB6\xC3\x9F" "e";
    std::string path = TestTempPath("texts.txt");
    AsciiFile f;
    ASSERT_EQ(f.OpenWrite(path.c_str(), 1), nullptr);
    EXPECT_EQ(f.WriteText(groesse.c_str()), nullptr);
    EXPECT_EQ(f.EndLine(), nullptr);
    EXPECT_EQ(f.WriteText("\xE2\x89\x88 2"), nullptr);
    EXPECT_EQ(f.EndLine(), nullptr);
    EXPECT_EQ(f.Close(true), nullptr);
    // The encoding is chosen for each text, so one file can hold both. Reading back works because
    // each line is decoded by its own bytes.
    EXPECT_EQ(Written(path), "Gr\xF6\xDF" "e\r\n\xE2\x89\x88 2\r\n");
    AsciiFile r;
    ASSERT_EQ(r.Open(path.c_str(), 0), nullptr);
    EXPECT_EQ(Lines(r), (std::vector<std::string>{groesse, "\xE2\x89\x88 2"}));
}

}  // namespace ORV_UNITY_ID
