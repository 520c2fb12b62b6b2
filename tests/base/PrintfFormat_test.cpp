/*
 * Checks RebuildPrintfFormat, which accepts a printf format only if its conversions suit the kind
 * and number of arguments the caller is going to pass. An accepted format comes out with the same
 * text, together with the argument type of its first conversion; a refused one gives false and an
 * empty string. One parameterized test runs through a table of formats, and a null format has a
 * test of its own.
 */
#include "base/PrintfFormat.h"
#include "support/CaseNames.h"

#include <gtest/gtest.h>

#include <string>

namespace ORV_UNITY_ID {

namespace {

struct RebuildCase {
    const char* name;
    const char* format;
    PrintfArg kind;
    // An upper limit, not an exact count: "plain" passes with none, and "%%" does not use one up.
    int maxConversions;
    const char* rebuilt;  // null: refused
    // The type the caller has to pass, which can differ from kind: "%ld" asked for as Int reports
    // Long. Without a conversion it equals kind.
    PrintfArg first;
};

void PrintTo(const RebuildCase& c, std::ostream* os) { *os << c.name; }

// Refused entries would make printf read or write something other than the promised arguments: "*"
// takes an additional int, "%n" stores through a pointer, "%s" expects a string. Width and
// precision pass at 999, and a width of 1000 is refused.
const RebuildCase kRebuild[] = {
    {"DoubleWithFlagsAndText", "x = %-+08.3lf m", PrintfArg::Double, 1, "x = %-+08.3lf m", PrintfArg::Double},
    {"PercentLiteralKept", "%.0f%% done", PrintfArg::Double, 1, "%.0f%% done", PrintfArg::Double},
    {"NoConversion", "plain", PrintfArg::Double, 1, "plain", PrintfArg::Double},
    {"TwoDoublesForComplex", "%lf,i%lf ", PrintfArg::Double, 2, "%lf,i%lf ", PrintfArg::Double},
    {"IntHex", "%#06x|", PrintfArg::Int, 1, "%#06x|", PrintfArg::Int},
    {"IntLongModifier", "%ld ", PrintfArg::Int, 1, "%ld ", PrintfArg::Long},
    {"IntShortModifier", "%hhd", PrintfArg::Int, 1, "%hhd", PrintfArg::Int},
    {"IntAsCharacter", "[%c]", PrintfArg::Int, 1, "[%c]", PrintfArg::Int},
    {"WidestField", "%999.999f", PrintfArg::Double, 1, "%999.999f", PrintfArg::Double},
    {"StringForDouble", "%s", PrintfArg::Double, 1, nullptr, PrintfArg::Double},
    {"StringForInt", "%5s", PrintfArg::Int, 1, nullptr, PrintfArg::Int},
    {"WriteBackForDouble", "%f%n", PrintfArg::Double, 2, nullptr, PrintfArg::Double},
    {"WriteBackForInt", "%n", PrintfArg::Int, 1, nullptr, PrintfArg::Int},
    {"PointerForInt", "%p", PrintfArg::Int, 1, nullptr, PrintfArg::Int},
    {"IntLetterForDouble", "%d", PrintfArg::Double, 1, nullptr, PrintfArg::Double},
    {"DoubleLetterForInt", "%f", PrintfArg::Int, 1, nullptr, PrintfArg::Int},
    {"LongDoubleModifier", "%Lf", PrintfArg::Double, 1, nullptr, PrintfArg::Double},
    {"LongLongModifier", "%lld", PrintfArg::Int, 1, nullptr, PrintfArg::Int},
    {"WideCharacter", "%lc", PrintfArg::Int, 1, nullptr, PrintfArg::Int},
    {"StarWidth", "%*d", PrintfArg::Int, 1, nullptr, PrintfArg::Int},
    {"StarPrecision", "%.*f", PrintfArg::Double, 1, nullptr, PrintfArg::Double},
    {"PositionalArgument", "%1$f", PrintfArg::Double, 1, nullptr, PrintfArg::Double},
    {"FieldTooWide", "%1000f", PrintfArg::Double, 1, nullptr, PrintfArg::Double},
    {"PrecisionTooLong", "%.99999999999f", PrintfArg::Double, 1, nullptr, PrintfArg::Double},
    {"MoreConversionsThanArguments", "%f %f", PrintfArg::Double, 1, nullptr, PrintfArg::Double},
    {"PercentAtTheEnd", "5 %", PrintfArg::Double, 1, nullptr, PrintfArg::Double},
};

class RebuildPrintfFormatTable : public testing::TestWithParam<RebuildCase> {};

TEST_P(RebuildPrintfFormatTable, KeepsOnlyFittingConversions)
{
    const RebuildCase& c = GetParam();
    // Starts non-empty so that a refusal which leaves the old text in place is noticed.
    std::string out = "stale";
    // Starts with a type that no entry of this kind expects, so a call that never sets it fails
    // the comparison below.
    PrintfArg first = c.kind == PrintfArg::Int ? PrintfArg::Double : PrintfArg::Int;
    const bool ok = RebuildPrintfFormat(c.format, c.kind, c.maxConversions, out, &first);
    EXPECT_EQ(ok, c.rebuilt != nullptr);
    EXPECT_EQ(out, c.rebuilt ? c.rebuilt : "");
    // The table promises a type only for accepted formats, so it is not compared after a refusal.
    if (ok) {
        EXPECT_EQ(first, c.first);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, RebuildPrintfFormatTable, testing::ValuesIn(kRebuild),
                         NamedCaseName());

TEST(RebuildPrintfFormat, RefusesANullFormat)
{
    std::string out;
    EXPECT_FALSE(RebuildPrintfFormat(nullptr, PrintfArg::Double, 1, out));
}

}  // namespace

}  // namespace ORV_UNITY_ID
