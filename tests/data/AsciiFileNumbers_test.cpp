/*
 * Checks how AsciiFile turns text held in memory into numeric arrays, from a single line or over
 * several lines. A table of cases runs through one parameterised test that compares values, result
 * bits and message, then reads once more to see where the reader stopped. Separate tests cover the
 * fill behind the values read, the reuse and growth of storage, and the line count of a read over
 * several lines.
 */
#include "data/AsciiFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/Arry.h"
#include "base/NanInf.h"
#include "support/CaseNames.h"

namespace ORV_UNITY_ID {

namespace {

std::vector<double> Visible(const Arry& a)
{
    std::vector<double> v;
    if (a.IsEmpty())
        return v;
    for (uint32_t i = 0; i < a.GetSize1D(); ++i)
        v.push_back(a.GetDouble1D(i));
    return v;
}

// An n of 0 sets no limit, an empty invalid text declares none, NAN in values stands for any NaN,
// and a null message means that the call must report none.
struct NumbersCase {
    const char* name;
    const char* text;
    const char* invalid;
    uint32_t n;
    uint32_t flags;
    std::vector<double> values;
    uint32_t result;
    const char* message;
};

void PrintTo(const NumbersCase& c, std::ostream* os) { *os << c.name; }

// With n = 3 a fourth value raises kLimitReached, exactly three do not. Where an invalid text is
// set, a word that does not match it ends the reading: "1 2 x 5" gives 1, 2 and kTooFew. Without
// one the word is skipped and 5 is read. A line that merely runs short does not raise kTooFew.
const NumbersCase kCases[] = {
    {"StopsAfterN", "1 2 3 4\n", "", 3, AsciiFile::kStopAtN, {1, 2, 3},
     AsciiFile::kLimitReached | AsciiFile::kLineDone, "Zu viele Datenwerte gefunden"},
    {"StopsAfterNQuietly", "1 2 3 4\n", "", 3, AsciiFile::kStopAtN | AsciiFile::kQuietTooMany, {1, 2, 3},
     AsciiFile::kLimitReached | AsciiFile::kLineDone, nullptr},
    {"ExactlyN", "1 2 3\n", "", 3, AsciiFile::kStopAtN, {1, 2, 3}, AsciiFile::kLineDone, nullptr},
    {"TokenWithInvalidText", "1 2 x 5\n", "n/a", 4, AsciiFile::kFillInvalid | AsciiFile::kReportTooFew,
     {1, 2}, AsciiFile::kTooFew | AsciiFile::kLineDone, "Zu wenige Datenwerte gefunden"},
    {"TokenSkippedWithoutInvalidText", "1 2 x 5\n", "", 4, AsciiFile::kFillInvalid | AsciiFile::kReportTooFew,
     {1, 2, 5}, AsciiFile::kLineDone, nullptr},
    {"ShortLine", "1 2\n", "n/a", 4, AsciiFile::kFillInvalid | AsciiFile::kReportTooFew, {1, 2},
     AsciiFile::kLineDone, nullptr},
    {"InvalidTextReadsAsValue", "1 n/a 3\n", "n/a", 0, 0, {1, NAN, 3}, AsciiFile::kLineDone, nullptr},
    {"NoValues", "\n", "", 5, 0, {}, AsciiFile::kLineDone | AsciiFile::kNoValues, "Keine Daten gefunden"},
    {"NoValuesQuietly", " \t\n", "", 5, AsciiFile::kQuietNoData, {}, AsciiFile::kLineDone | AsciiFile::kNoValues,
     nullptr},
};

class ReadNumbersLine : public testing::TestWithParam<NumbersCase> {};

}  // namespace

TEST_P(ReadNumbersLine, ValuesResultAndText)
{
    const NumbersCase& c = GetParam();
    // The second line shows whether a read that stops early, at the limit or at x, still passes
    // over the rest of its own line.
    std::string text = std::string(c.text) + "9 9\n";
    AsciiFile f;
    f.AttachMemory(text.data(), static_cast<uint32_t>(text.size()));
    f.SetInvalidValue(c.invalid, NanValue());
    Arry a;
    // Starts non-null, so that a null afterwards proves that the call set it.
    const char* message = "unset";
    uint32_t result = f.ReadNumbers(a, c.n, c.flags, &message);
    EXPECT_EQ(result, c.result);
    if (c.message) {
        EXPECT_STREQ(message, c.message);
    } else {
        EXPECT_EQ(message, nullptr) << message;
    }
    std::vector<double> got = Visible(a);
    ASSERT_EQ(got.size(), c.values.size());
    for (size_t i = 0; i < got.size(); ++i) {
        // NaN compares unequal to itself, so EXPECT_EQ would fail even on the right value.
        if (std::isnan(c.values[i])) {
            EXPECT_TRUE(std::isnan(got[i])) << i;
        } else {
            EXPECT_EQ(got[i], c.values[i]) << i;
        }
    }
    if (c.values.empty()) {
        EXPECT_TRUE(a.IsEmpty());
    }
    // Every case leaves the reader at the next line.
    if (*c.text) {
        Arry next;
        f.ReadNumbers(next, 0, 0, nullptr);
        EXPECT_EQ(Visible(next), (std::vector<double>{9, 9})) << c.name;
    }
}

INSTANTIATE_TEST_SUITE_P(Lines, ReadNumbersLine, testing::ValuesIn(kCases),
                         NamedCaseName());

TEST(ReadNumbers, FillsWithTheInvalidValueBehindTheValuesRead)
{
    std::string text = "1 2 x 5\n";
    AsciiFile f;
    f.AttachMemory(text.data(), static_cast<uint32_t>(text.size()));
    f.SetInvalidValue("n/a", -7);
    Arry a;
    f.ReadNumbers(a, 4, AsciiFile::kFillInvalid, nullptr);
    ASSERT_EQ(a.GetSize1D(), 2u);
    // The size ends at the two values read. ResetDim(0) brings the elements behind them back into
    // reach, where the fill up to n = 4 can be checked.
    a.ResetDim(0);
    ASSERT_GE(a.GetSize1D(), 4u);
    EXPECT_EQ(a.GetDouble1D(2), -7);
    EXPECT_EQ(a.GetDouble1D(3), -7);
}

TEST(ReadNumbers, KeepsStorageAndGrowsPastTheFirstCapacity)
{
    std::string line;
    for (int i = 0; i < 2500; ++i)
        line += std::to_string(i) + ",";
    // The line ends in a separator, which must not count as a further value.
    line += "\n";
    AsciiFile f;
    f.AttachMemory(line.data(), static_cast<uint32_t>(line.size()));
    Arry a;
    a.Init1D(ArryElemType::Double, 10);
    uint8_t* storage = a.Data();
    uint32_t result = f.ReadNumbers(a, 0, AsciiFile::kKeepStorage, nullptr);
    EXPECT_EQ(result, AsciiFile::kLineDone);
    ASSERT_EQ(a.GetSize1D(), 2500u);
    // Ten doubles cannot hold 2500, so the block must have been replaced in spite of kKeepStorage.
    EXPECT_NE(a.Data(), storage);
    for (uint32_t i = 0; i < 2500; ++i)
        ASSERT_EQ(a.GetDouble1D(i), i);

    // Nothing read: the kept array stays as it was.
    std::string empty = "\n";
    f.AttachMemory(empty.data(), 1);
    Arry kept;
    kept.Init1D(ArryElemType::Double, 5);
    storage = kept.Data();
    EXPECT_EQ(f.ReadNumbers(kept, 0, AsciiFile::kKeepStorage | AsciiFile::kQuietNoData, nullptr),
              AsciiFile::kLineDone | AsciiFile::kNoValues);
    EXPECT_EQ(kept.Data(), storage);
    EXPECT_EQ(kept.GetSize1D(), 5u);
}

TEST(ReadAllNumbers, ReadsOverLinesUpToABlankLine)
{
    std::string text = "1 2\r\n3 4\r\n5 6\r\n\r\n7 8\r\n";
    AsciiFile f;
    f.AttachMemory(text.data(), static_cast<uint32_t>(text.size()));
    Arry a;
    uint32_t lines = 0;
    EXPECT_EQ(f.ReadAllNumbers(a, &lines), nullptr);
    EXPECT_EQ(Visible(a), (std::vector<double>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(lines, 3u);

    std::string none = "Kopf\n1 2\n";
    f.AttachMemory(none.data(), static_cast<uint32_t>(none.size()));
    // With an invalid text set, the word "Kopf" ends the reading before any value, and the six
    // values of the previous read must be gone from the array.
    f.SetInvalidValue("n/a", 0);
    EXPECT_STREQ(f.ReadAllNumbers(a, &lines), "Keine Daten gefunden");
    EXPECT_TRUE(a.IsEmpty());
}

TEST(ReadAllNumbers, GrowsBeyondTheFirstThousandValues)
{
    std::string text;
    for (int i = 0; i < 3001; ++i)
        text += std::to_string(i) + (i % 7 == 6 ? "\n" : " ");
    AsciiFile f;
    f.AttachMemory(text.data(), static_cast<uint32_t>(text.size()));
    Arry a;
    uint32_t lines = 0;
    EXPECT_EQ(f.ReadAllNumbers(a, &lines), nullptr);
    ASSERT_EQ(a.GetSize1D(), 3001u);
    for (uint32_t i = 0; i < 3001; ++i)
        ASSERT_EQ(a.GetDouble1D(i), i);
    // 428 full lines of seven make 2996 values; the last five stand on a line without a line end,
    // which still counts, giving 429.
    EXPECT_EQ(lines, 3001u / 7 + 1);
}

}  // namespace ORV_UNITY_ID
