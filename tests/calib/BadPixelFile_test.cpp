/*
 * Checks the text format of bad-pixel lists from the single line to the finished map. ParseLine
 * adds to the pixels or sets the crop of one BadPixelFile, Read does the same for a whole file and
 * may leave a warning, and a BadPixelCursor builds the collected pixels into a compacted map.
 * Because the object accumulates, the tests start from a fresh one, and within a test the order of
 * lines matters for the crop.
 */
#include "calib/BadPixelFile.h"

#include "base/Arry.h"
#include "support/TestEnv.h"
#include "support/CaseNames.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace ORV_UNITY_ID {

namespace {

// pixel tells whether the line yields an entry at all; x, y and mask count only then. In the mask
// r is 1, g is 2 and b is 4, so "r b" gives 5, and a line without a channel letter gives 7.
struct LineCase {
    const char* line;
    bool pixel;
    int x, y, mask;
};

void PrintTo(const LineCase& c, std::ostream* os) { *os << '"' << c.line << '"'; }

// Coordinates are kept in 16 bits, so 70000 wraps to 4464 and -70000 to -4464. Letters after a #
// do not count, and neither does an unknown word such as xyz.
const LineCase kLines[] = {
    {"12 34 r b", true, 12, 34, 5},
    {"12 34", true, 12, 34, 7},
    {"12 34 # g only in the comment", true, 12, 34, 7},
    {"12 34 G", true, 12, 34, 2},
    {"  7\t8RGB", true, 7, 8, 7},
    {"-1 10", true, -1, 10, 7},
    {"3 -1 b", true, 3, -1, 4},
    {"+5 6 xyz r", true, 5, 6, 1},
    {"70000 -70000", true, 70000 & 0xFFFF, static_cast<int16_t>(-70000 & 0xFFFF), 7},
    {"4,5", false, 0, 0, 0},
    {"12", false, 0, 0, 0},
    {"# 12 34", false, 0, 0, 0},
    {"x 12 34", false, 0, 0, 0},
    {"", false, 0, 0, 0},
};

class BadPixelLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(BadPixelLine, ParsesPixelLines)
{
    const LineCase& c = GetParam();
    BadPixelFile f;
    f.ParseLine(c.line);
    // Has to be an ASSERT, because the checks below read pixels[0].
    ASSERT_EQ(f.pixels.size(), c.pixel ? 1u : 0u) << c.line;
    if (c.pixel) {
        EXPECT_EQ(f.pixels[0].x, static_cast<int16_t>(c.x));
        EXPECT_EQ(f.pixels[0].y, static_cast<int16_t>(c.y));
        EXPECT_EQ(f.pixels[0].mask, c.mask);
    }
    EXPECT_FALSE(f.hasCrop);
}

INSTANTIATE_TEST_SUITE_P(Table, BadPixelLine, ::testing::ValuesIn(kLines), PrintedCaseName());

TEST(BadPixelFile, CropLinesInAnyCaseLastOneWins)
{
    BadPixelFile f;
    f.ParseLine("crop 1 2 3 4");
    EXPECT_TRUE(f.hasCrop);
    EXPECT_EQ(f.crop.left, 1);
    EXPECT_EQ(f.crop.bottom, 4);
    f.ParseLine("   CrOp 10 11 12 13 # comment");
    // The four numbers stand in the order left, right, top, bottom, not left, top, right, bottom.
    EXPECT_EQ(f.crop.left, 10);
    EXPECT_EQ(f.crop.right, 11);
    EXPECT_EQ(f.crop.top, 12);
    EXPECT_EQ(f.crop.bottom, 13);
    // Incomplete or misspelt crop lines are ignored.
    f.ParseLine("crop 5 5 5");
    f.ParseLine("cropping 5 5 5 5");
    f.ParseLine("crop # 5 5 5 5");
    EXPECT_EQ(f.crop.left, 10);
    EXPECT_TRUE(f.pixels.empty());
}

std::string WriteFile(const std::string& name, const std::string& text)
{
    const std::string path = TestTempPath(name);
    // Binary mode keeps the line ends exactly as given; text mode on Windows would turn each \n
    // into \r\n.
    std::FILE* out = std::fopen(path.c_str(), "wb");
    std::fwrite(text.data(), 1, text.size(), out);
    std::fclose(out);
    return path;
}

TEST(BadPixelFile, ReadsWholeFileWithCrLfAndNoFinalLineEnd)
{
    const std::string path = WriteFile("bp.txt",
                                       "# bad pixels\r\n12 34 r b\r\ncrop 10 10 5 5\r\n\r\n-1 7");
    BadPixelFile f;
    ASSERT_TRUE(f.Read(path.c_str()));
    ASSERT_EQ(f.pixels.size(), 2u);
    EXPECT_EQ(f.pixels[0].mask, 5);
    EXPECT_EQ(f.pixels[1].x, -1);
    EXPECT_EQ(f.pixels[1].y, 7);
    EXPECT_TRUE(f.hasCrop);
    EXPECT_EQ(f.crop.top, 5);
    EXPECT_TRUE(f.warning.empty());
    EXPECT_FALSE(f.IsEmpty());
}

TEST(BadPixelFile, LongLineEndsReadingWithWarning)
{
    const std::string line98(98, ' ');
    // 4 + 146 = 150 characters, which is too long, while the 98 blanks before still pass. Reading
    // stops here, so "9 10" is never taken, yet Read succeeds and keeps the two pixels found so
    // far.
    const std::string line150 = "1 2 " + std::string(146, 'x');
    const std::string path = WriteFile(
        "long.txt", "5 6\n" + line98 + "\n7 8\n" + line150 + "\n9 10\n");
    BadPixelFile f;
    ASSERT_TRUE(f.Read(path.c_str()));
    ASSERT_EQ(f.pixels.size(), 2u);
    EXPECT_EQ(f.pixels[1].x, 7);
    EXPECT_NE(f.warning.find("Zeile 4"), std::string::npos) << f.warning;
}

TEST(BadPixelFile, MissingFileIsNotRead)
{
    BadPixelFile f;
    EXPECT_FALSE(f.Read(TestTempPath("none.txt").c_str()));
    EXPECT_TRUE(f.IsEmpty());
}

TEST(BadPixelFile, FileWithoutDataIsEmpty)
{
    BadPixelFile f;
    f.ParseLine("# nothing");
    // A crop alone does not count as content: hasCrop is set and IsEmpty still holds.
    f.ParseLine("crop 0 0 0 0");
    EXPECT_TRUE(f.hasCrop);
    EXPECT_TRUE(f.IsEmpty());
}

// A parsed file built into a map: the row covers its pixels, the column its
// pixel, duplicates merge.
TEST(BadPixelFile, BuildsCompactedMap)
{
    BadPixelFile f;
    // A coordinate of -1 stands for the whole row or column. Row 10 swallows 5 10 and 6 10
    // although it holds only green, column 3 swallows 3 8, the masks 1 and 7 at 4 4 join to 7, and
    // -1 -1 leaves no record. Eleven lines thus become five records, ordered by x.
    for (const char* line : {"5 10", "-1 10 g", "6 10", "5 11", "3 -1", "3 8", "9 9 r", "9 9 r",
                             "4 4 r", "4 4", "-1 -1"})
        f.ParseLine(line);
    Arry map;
    BadPixelCursor cursor(map);
    cursor.Build(f.pixels, &f.crop, map);
    ASSERT_EQ(cursor.Count(), 5u);
    const int expected[5][3] = {{-1, 10, 2}, {3, -1, 7}, {4, 4, 7}, {5, 11, 7}, {9, 9, 1}};
    for (uint32_t i = 0; i < 5; ++i) {
        const BadPixel r = cursor.Record(i);
        EXPECT_EQ(r.x, expected[i][0]) << i;
        EXPECT_EQ(r.y, expected[i][1]) << i;
        EXPECT_EQ(r.mask, expected[i][2]) << i;
    }
}

} // namespace

}  // namespace ORV_UNITY_ID
