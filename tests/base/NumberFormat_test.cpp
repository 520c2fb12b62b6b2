#include "base/NumberFormat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <ostream>
#include <string>

namespace ORV_UNITY_ID {

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

std::string Format(const char* directive, double x, int mode = 0, bool logMode = false,
                   double zeroThreshold = 0.0)
{
    char out[256];
    size_t n = FormatNumber(out, sizeof out, directive, x, mode, logMode, zeroThreshold);
    EXPECT_EQ(n, std::strlen(out));
    return out;
}

struct FormatCase {
    const char* directive;
    double x;
    int mode;
    bool logMode;
    double zeroThreshold;
    const char* expected;
};

#define TIMES_TEN "\xC3\x97" "10\\^"

const FormatCase kCases[] = {
    // SI prefixes.
    {"%.3P", 1500, 0, false, 0, "1.5k"},
    {"%.3P", 0.012, 0, false, 0, "12m"},
    {"%.3P", 0.5, 0, false, 0, "0.5"},
    {"%.3P", 999, 0, false, 0, "999"},
    {"%.3P", 1e6, 0, false, 0, "1M"},
    {"%.3P", 2.5e-6, 0, false, 0, "2.5\xC2\xB5"},
    {"%.3p", 1.5e-9, 0, false, 0, "1.5n"},
    {"%.3P", -1500, 0, false, 0, "-1.5k"},
    {"%.3P", 1.5e24, 0, false, 0, "1.5Y"},
    {"%.3P", 2e-24, 0, false, 0, "2y"},
    {"%.3P", 1e27, 0, false, 0, "1E+27"},    // beyond the table: plain %G
    {"%.3p", 1e-30, 0, false, 0, "1e-30"},
    {"%.3P", 0, 0, false, 0, "0"},
    {"%.3P", 1e-20, 0, false, 1e-10, "0"},   // under the zero threshold
    {"%.3_P", 1e-20, 0, false, 1e-10, "0 "},  // "0" and the rest of the directive
    {"%.3_P", 1500, 0, false, 0, "1.5 k"},   // '_' blanks before the prefix
    {"%.3P", 3, 0, true, 0, "1k"},            // logMode: 10^3
    {"%.3P", kNaN, 0, false, 0, "+NAN"},
    // Forced scientific form with a rich-text exponent.
    {"%.2f", 12345, 'e', false, 0, "1.23" TIMES_TEN "4\\v"},
    {"%.2f", 99999, 'e', false, 0, "1.00" TIMES_TEN "5\\v"},  // carry of 9.9999
    {"%.2f", -0.00123, 'e', false, 0, "-1.23" TIMES_TEN "-3\\v"},
    {"%.1f", 1, 'e', false, 0, "1.0" TIMES_TEN "0\\v"},
    {"%.2__f", 12345, 'e', false, 0, "1.23" TIMES_TEN "4\\v  "},
    {"%.2f", 0, 'e', false, 0, "0"},
    {"%.2f", 1e-20, 'e', false, 1e-10, "0"},
    {"%.2f", 4, 'e', true, 0, "1.00" TIMES_TEN "4\\v"},
    {"%.2f", 500.5, 'e', true, 0, "3.16" TIMES_TEN "500\\v"},  // beyond doubles
    {"%.2f", -3e9, 'e', true, 0, "0"},
    {"%.2f", 3e9, 'e', true, 0, "+INF"},
    {"%.2f", kNaN, 'e', false, 0, "+NAN"},
    {"%.2f", -kInf, 'e', false, 0, "-INF"},
    // printf's exponents rewritten as rich text.
    {"%.3g", 1.5e20, 'g', false, 0, "1.5" TIMES_TEN "20\\v"},
    {"%.3g", 1.5e-5, 'g', false, 0, "1.5" TIMES_TEN "-5\\v"},
    {"%.3g", -2e-7, 'g', false, 0, "-2" TIMES_TEN "-7\\v"},
    {"%.3G", 1e100, 'g', false, 0, "1" TIMES_TEN "100\\v"},
    {"%.3__g", 1e100, 'g', false, 0, "1" TIMES_TEN "100\\v  "},
    {"%.3g", 123, 'g', false, 0, "123"},
    {"%.3g", 1e-20, 'g', false, 1e-10, "0"},
    {"%.2f", 1e20, 'f', false, 0, "1" TIMES_TEN "20\\v"},
    // Mode 0: printf with the program's guards.
    {"%f", 1e15, 0, false, 0, "1e+15"},
    {"%f", 1e300, 0, false, 0, "1e+300"},
    {"%F", -1e15, 0, false, 0, "-1e+15"},
    {"%.2f", 3.14159, 0, false, 0, "3.14"},
    {"%5.1__f", 2.5, 0, false, 0, "  2.5  "},
    {"%+.1e", 1234, 0, false, 0, "+1.2e+03"},
    {"%.2f V", 1.5, 0, false, 0, "1.50 V"},
    {"%.1f%%", 1.5, 0, false, 0, "1.5%"},
    {"x = %.1f", 1.5, 0, false, 0, "x = 1.5"},
    {"%.2f", 1e-20, 0, false, 1e-10, "0.00"},  // no threshold in mode 0
    {"%g", 3, 0, true, 0, "1000"},
    {"%d", 2.6, 0, false, 0, "3"},
    {"%5i", -2.4, 0, false, 0, "   -2"},
    {"%s", 1.5, 0, false, 0, "1.5"},  // never a string or pointer conversion
    {"%n", 1.5, 0, false, 0, "1.5"},
    {"%.2f", kNaN, 0, false, 0, "+NAN"},
    {"%.2__f", -kInf, 0, false, 0, "-INF  "},
    {"%.2f V", kNaN, 0, false, 0, "+NAN"},
    {"plain", 1.5, 0, false, 0, "plain"},
    {"", 1.5, 0, false, 0, ""},
};

void PrintTo(const FormatCase& c, std::ostream* os)
{
    *os << '"' << c.directive << "\" " << c.x << " mode " << c.mode << (c.logMode ? " log" : "");
}

class FormatNumberTable : public testing::TestWithParam<FormatCase> {};

TEST_P(FormatNumberTable, FormatsAsExpected)
{
    const FormatCase& c = GetParam();
    EXPECT_EQ(Format(c.directive, c.x, c.mode, c.logMode, c.zeroThreshold), c.expected)
        << c.directive << " " << c.x << " mode " << c.mode;
}

INSTANTIATE_TEST_SUITE_P(Cases, FormatNumberTable, testing::ValuesIn(kCases));

TEST(FormatNumber, DatePatternFollowsTheBracket)
{
    double day = 45355.5;  // 5 March 2024, noon
    EXPECT_EQ(Format("%[dd.MM.yyyy", day), "05.03.2024");
    EXPECT_EQ(Format("[ (dd/MM/yyyy hh:mm:ss)", day), " (05/03/2024 12:00:00)");
    EXPECT_EQ(Format("%[hh:mm", std::log10(day), 0, true), "12:00");
    // '_' is no padding inside a pattern.
    EXPECT_EQ(Format("%[dd_MM", day), "05_03");
}

// Every row of the prefix table: a value inside the row, the row's own
// threshold (taken by that row), and a value just below it (taken by the next
// row). The thresholds sit a little below the powers of 1000 so that 0.999999
// of a unit still gets the larger prefix.
struct SiRow {
    double threshold;
    const char* inside;     // 1.5 units of the row, "%.3P"
    const char* atThreshold;  // "%.6P"
    const char* below;      // threshold x 0.999999, "%.6P"
};

const SiRow kSiRows[] = {
    {9.99999e23, "1.5Y", "0.999999Y", "999.998Z"},
    {9.99999e20, "1.5Z", "0.999999Z", "999.998E"},
    {9.99999e17, "1.5E", "0.999999E", "999.998P"},
    {9.99999e14, "1.5P", "0.999999P", "999.998T"},
    {9.99999e11, "1.5T", "0.999999T", "999.998G"},
    {9.99999e8, "1.5G", "0.999999G", "999.998M"},
    {999999, "1.5M", "0.999999M", "999.998k"},
    {999.999, "1.5k", "0.999999k", "999.998"},
    {0.0999999, "1.5", "0.0999999", "99.9998m"},
    {0.000999999, "1.5m", "0.999999m", "999.998\xC2\xB5"},
    {9.99999e-7, "1.5\xC2\xB5", "0.999999\xC2\xB5", "999.998n"},
    {9.99999e-10, "1.5n", "0.999999n", "999.998p"},
    {9.99999e-13, "1.5p", "0.999999p", "999.998f"},
    {9.99999e-16, "1.5f", "0.999999f", "999.998a"},
    {9.99999e-19, "1.5a", "0.999999a", "999.998z"},
    {9.99999e-22, "1.5z", "0.999999z", "999.998y"},
};

TEST(FormatNumber, SiPrefixTableRowByRow)
{
    // The unit of each row is a power of 1000 from 1e24 down to 1e-21.
    double unit = 1e24;
    for (const SiRow& row : kSiRows) {
        EXPECT_EQ(Format("%.3P", 1.5 * unit), row.inside) << row.threshold;
        EXPECT_EQ(Format("%.3P", -1.5 * unit), std::string("-") + row.inside) << row.threshold;
        EXPECT_EQ(Format("%.6P", row.threshold), row.atThreshold) << row.threshold;
        EXPECT_EQ(Format("%.6P", row.threshold * 0.999999), row.below) << row.threshold;
        unit /= 1000.0;
    }
    // The range is open at both ends: its bounds print as plain %G / %g.
    EXPECT_EQ(Format("%.6P", 9.99999e26), "9.99999E+26");
    EXPECT_EQ(Format("%.6p", 9.99999e-26), "9.99999e-26");
    EXPECT_EQ(Format("%.3P", 1.5e-24), "1.5y");
    EXPECT_EQ(Format("%.3P", INFINITY), "+INF");
}

// Wide fields and long values are cut at the end of the buffer, never past it.
struct WideCase {
    const char* directive;
    double x;
    int mode;
};

const WideCase kWide[] = {
    {"%999999999f", 1.0, 0},  {"%.400f", 1e300, 0},  {"%.400g", 1e300, 0},
    {"%500.300e", -1e-300, 0}, {"%.99999999999f", 1e14, 0}, {"%400.3P", 1500, 0},
    {"%.300f", 12345, 'e'},    {"%300.200g", 1e200, 'g'},   {"%[dddddddddddddddddddddddddddddd", 1, 0},
};

void PrintTo(const WideCase& c, std::ostream* os)
{
    *os << '"' << c.directive << "\" " << c.x;
}

class FormatNumberBounds : public testing::TestWithParam<WideCase> {};

TEST_P(FormatNumberBounds, NeverWritesPastItsBuffer)
{
    const WideCase& c = GetParam();
    char buffer[80];
    std::memset(buffer, '#', sizeof buffer);
    size_t n = FormatNumber(buffer, 48, c.directive, c.x, c.mode, false, 0.0);
    EXPECT_LE(n, 47u);
    EXPECT_EQ(std::strlen(buffer), n);
    for (size_t i = 48; i < sizeof buffer; ++i)
        ASSERT_EQ(buffer[i], '#') << i;
}

INSTANTIATE_TEST_SUITE_P(Wide, FormatNumberBounds, testing::ValuesIn(kWide));

TEST(FormatNumber, CutsOnACharacterBoundary)
{
    char buffer[6];
    // "2.5µ" is 5 bytes; with room for 4 the 'µ' is left out whole.
    FormatNumber(buffer, 5, "%.3P", 2.5e-6, 0, false, 0.0);
    EXPECT_STREQ(buffer, "2.5");
    FormatNumber(buffer, 0, "%.3P", 2.5e-6, 0, false, 0.0);  // no room at all: no write
    FormatNumber(nullptr, 0, "%g", 1.0, 0, false, 0.0);
}

struct FixedCase {
    double x;
    int n;
    bool noLeadingZero;
    const char* expected;
};

const FixedCase kFixed[] = {
    {0.05, 2, false, "0.05"},
    {0.05, 2, true, ".05"},
    {-0.001, 2, false, "0.00"},  // rounds to 0: no minus sign
    {-0.005, 2, false, "-0.01"},
    {1e12, 2, false, "1e+12"},
    {-1e12, 2, false, "-1e+12"},
    {3.14159, 3, false, "3.142"},
    {7, 2, false, "7.00"},
    {123.456, 0, false, "123"},
    {-2.5, 0, false, "-3"},
    {-0.4, 0, false, "0"},
    {0.1, 1, true, ".1"},
    {12.5, 1, true, "12.5"},
    {2147.5, 8, false, "2147.50000"},  // decimals dropped to stay in 31 bits
    {2147483647, 0, false, "2147483647"},
    {1.5, -3, false, "2"},
    {kNaN, 2, false, "+NAN"},
    {-kInf, 2, false, "-INF"},
};

void PrintTo(const FixedCase& c, std::ostream* os)
{
    *os << c.x << " n=" << c.n << (c.noLeadingZero ? " no leading zero" : "");
}

class FormatFixedTable : public testing::TestWithParam<FixedCase> {};

TEST_P(FormatFixedTable, WritesFixedPoint)
{
    const FixedCase& c = GetParam();
    char out[64];
    char* end = FormatFixed(c.x, out, sizeof out, c.n, c.noLeadingZero);
    EXPECT_STREQ(out, c.expected) << c.x << " " << c.n;
    EXPECT_EQ(end, out + std::strlen(out));
}

INSTANTIATE_TEST_SUITE_P(Cases, FormatFixedTable, testing::ValuesIn(kFixed));

TEST(FormatFixed, ManyDecimalsStayInTheBuffer)
{
    char buffer[48];
    std::memset(buffer, '#', sizeof buffer);
    char* end = FormatFixed(1e-300, buffer, 32, 100000, false);
    EXPECT_EQ(end, buffer + 31);
    EXPECT_EQ(std::string(buffer, 3), "0.0");
    EXPECT_EQ(buffer[40], '#');
}

}  // namespace

}  // namespace ORV_UNITY_ID
