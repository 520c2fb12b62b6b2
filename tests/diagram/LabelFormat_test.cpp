// Label formats: the check with its messages, flags and bound, the fields
// of a point (values as shown or raw, indices, error values, integers,
// axis style) and hostile formats; and the reading side of rich texts.
#include "diagram/LabelFormat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>

#include "diagram/Axis.h"
#include "diagram/DiagExprEvaluator.h"
#include "diagram/Diagram.h"
#include "diagram/RichText.h"

namespace ORV_UNITY_ID {

namespace {

// A point (1, 2.5) on an X axis and a Y axis with display factor 10.
class PointLabels : public testing::Test {
protected:
    // The second axis separates shown from raw values: with factor 10, the stored 2.5 is shown as
    // 25. The factor and the axis pointers are in place before the coordinates are set.
    PointLabels() : x(&diagram), y(&diagram), factory(&diagram)
    {
        y.scale.factor = 10;
        factory.coords[0].axis = &x;
        factory.coords[1].axis = &y;
        factory.SetAxisValue(0, 1);
        factory.SetAxisValue(1, 2.5);
        factory.pointIndex[0] = 2;   // the third point
    }

    // Runs the check first and formats only what passed; for a refused format the message is read
    // from Output(). Returning by value gives the caller its own copy, so a later call on the
    // shared factory cannot alter it.
    std::string Format(const char* format, const char* letters = LabelFormat::kAllLetters)
    {
        int32_t flags = 0;
        if (!factory.Prepare(flags, format, letters))
            return "error: " + factory.Output();
        return factory.Format(format, false);
    }

    // Has to stay ahead of the axes and the factory: members are built in declaration order, and
    // the others take this object's address in the constructor.
    Diagram diagram{DT_2D};
    Axis x, y;
    LabelFactory factory;
};

// Makes error values that differ by axis, unit and sign, so a mix-up of any of them shows in the
// text. For the second axis (i = 1), '+' in shown units gives 0.5 * 2 * 10 = 10, and '-' in axis
// units gives -0.25 * 2 * 1 = -0.5.
class SignedFactory : public LabelFactory {
public:
    using LabelFactory::LabelFactory;
    double GetErrorValue(int i, bool axisUnits, char sign) override
    {
        return (sign == '+' ? 0.5 : -0.25) * (i + 1) * (axisUnits ? 1 : 10);
    }
};

}  // namespace

// A refused format is reported by the result -1 together with a message. The letters passed in
// decide which axes may serve as source or index: with "xXyY" both %z and %Iz are turned down.
TEST(LabelFormatParse, MessagesByteForByte)
{
    const struct {
        const char* format;
        const char* letters;
        const char* message;
    } cases[] = {
        {"%(foo", "xXyY", "Ungültiger Ausdruck: foo!"},
        {"%()f", "xXyY", "Ungültiger Ausdruck: )f!"},
        {"%Iyf", "xXyY", "Der Index der Y-Achse kann hier nicht verwendet werden!"},
        {"%Iz", "xXyY", "Der Index der Z-Achse kann hier nicht verwendet werden!"},
        {"%[hh:mm", "xXyY", "Unvollständiges Datum/Zeit-Format!"},
        {"a %.3", "xXyY", "Das Format enthält kein Typ-Zeichen!"},
        {"%*f", "xXyY", "Ungültiges Format-Zeichen ('*'): indirekte Breitenangaben sind nicht möglich!"},
        {"%z", "xXyY", "Die Z-Achse kann hier nicht als Quelle verwendet werden!"},
        {"%d", "xXyY", "Ungültiges Typ-Zeichen im Format: 'd' ist nicht in [feEgGpP] enthalten!"},
    };
    for (const auto& c : cases) {
        int32_t flags = -1;
        std::string message;
        EXPECT_EQ(LabelFormat::Parse(flags, message, c.format, c.letters), -1) << c.format;
        EXPECT_EQ(message, c.message) << c.format;
    }
    std::string message;
    int32_t flags = 0;
    // The quoted expression is cut to 40 characters, so a long format cannot blow up the message:
    // 60 letters go in and 40 come back.
    LabelFormat::Parse(flags, message, ("%(" + std::string(60, 'a')).c_str(), "xX");
    EXPECT_EQ(message, "Ungültiger Ausdruck: " + std::string(40, 'a') + "!");
}

// The flags add up: 1 for plain text, 2 for a value or date, 4 for axis style, 8 for an index. The
// bound is the largest output length in bytes and sums all parts, including what follows %|. For
// "v=%yf%|%x.1f" that is 2 for "v=", 5 + 13 + 17 = 35 for the first field and 5 + 1 + 17 = 23 for
// the second, together 60.
TEST(LabelFormatParse, FlagsAndBound)
{
    const struct {
        const char* format;
        int32_t flags;
        int32_t bound;
    } cases[] = {
        {"abc", 1, 3},
        {"%.2f", 2, 24},                // 5 + max(0, 2) + 17
        {"%30.2^f", 2, 43},             // 5 + max(30, 2 + 17) + 8
        {"%f", 2, 35},                  // precision 13 when missing
        {"%!", 4, 29},
        {"%I", 8, 12},
        {"%Ix.3i", 8, 25},
        {"%[dd.MM.yyyy]", 2, 2 + 1 + 2 + 1 + 8},   // a far day's year has 7 digits and a sign
        {"%[dddd, h]", 2, 10 + 2 + 2},       // a weekday's name has up to 10 letters
        {"%[TTTT]", 2, 10},                  // the German weekday, in capitals too
        {"%[TTT MMM MMMM]", 2, 3 + 1 + 4 + 1 + 9},   // "Mär" takes 4 bytes, "September" 9
        {"%[H:m:S.000 ww DDDDDD]", 2, 2 + 1 + 2 + 1 + 2 + 4 + 1 + 2 + 1 + 6},
        {"v=%yf%|%x.1f", 3, 2 + 35 + 23},
        {"\\^2\\v%%", 1, 6},
    };
    for (const auto& c : cases) {
        int32_t flags = 0;
        std::string message;
        EXPECT_EQ(LabelFormat::Parse(flags, message, c.format), c.bound) << c.format;
        EXPECT_EQ(flags, c.flags) << c.format;
    }
}

TEST_F(PointLabels, ValuesIndicesAndStyles)
{
    EXPECT_EQ(Format("%.2f"), "25.00");
    // A capital source letter gives the raw axis value 2.5, a small one the value times the
    // display factor, 25. Without a source letter the Y value is shown.
    EXPECT_EQ(Format("%Y.2f"), "2.50");
    EXPECT_EQ(Format("%y.1f"), "25.0");
    EXPECT_EQ(Format("%x.0f/%X.0f"), "1/1");
    EXPECT_EQ(Format("%I"), "3");
    EXPECT_EQ(Format("%i"), "2");
    EXPECT_EQ(Format("%I.3f"), "3.000");
    EXPECT_EQ(Format("n=%I, %Y.1f %%"), "n=3, 2.5 %");
    // %| ends the output; the text and field behind it are still checked but not printed.
    EXPECT_EQ(Format("%y.0f%|ignored %.3f"), "25");
    // After a width, x can no longer name the X axis and is read as the hexadecimal type. Both
    // fields show 25, which is 19 in base 16, the first padded to four places.
    EXPECT_EQ(Format("%4x|%yX"), "  19|19");
    EXPECT_EQ(Format("\\^%y.0f\\v"), "\\^25\\v");
    EXPECT_EQ(Format("%d"), "error: Ungültiges Typ-Zeichen im Format: 'd' ist nicht in [feEgGpP] enthalten!");
    // Without an evaluator the expression prints as substituted.
    SetDiagExprEvaluator(nullptr);
    // The names are replaced by shown values, hence 25 and not 2.5; the .1f has no effect, as
    // there is no computed number to apply it to.
    EXPECT_EQ(Format("%(x+y).1f"), "1+25");
    diagram.pageChars.decimal = ',';
    EXPECT_EQ(Format("%.2f"), "25,00");
    // The ^ turns the exponent into a raised power of ten, written with the rich text codes \^ and
    // \v: 25 becomes 2,5 times 10 to the 1. The page's decimal character applies here too.
    EXPECT_EQ(Format("%.1^e"), "2,5\u00D710\\^1\\v");
    diagram.pageChars.middleDot = true;
    EXPECT_EQ(Format("%.1^e"), "2,5\u00B710\\^1\\v");
}

// On a logarithmic axis the stored coordinate is the exponent: 2 is shown as 10^2 = 100, while the
// capital source letter still prints the 2.
TEST_F(PointLabels, LogAxisAndAxisStyle)
{
    y.scale.factor = 1;
    y.SetType(AT_LogPlain, 1);
    factory.SetAxisValue(1, 2);   // 100
    EXPECT_EQ(Format("%.0f"), "100");
    EXPECT_EQ(Format("%Y.1f"), "2.0");
    y.scale.lower = 0, y.scale.upper = 3;
    EXPECT_EQ(Format("%!"), "100");
    // SetValue takes a position within the axis range rather than a coordinate: a third of the way
    // from 0 to 3 is 1. The limits must therefore be set before this call.
    factory.SetValue(1, 1.0 / 3);
    EXPECT_NEAR(factory.coords[1].value, 1, 1e-12);
}

// With true as second argument to Format, a signed source such as +y or -Y is filled from
// GetErrorValue instead of the coordinate.
TEST(LabelFactory, SignedModeErrorValues)
{
    Diagram diagram(DT_2D);
    Axis x(&diagram), y(&diagram);
    SignedFactory f(&diagram);
    f.coords[0].axis = &x;
    f.coords[1].axis = &y;
    int32_t flags = 0;
    ASSERT_TRUE(f.Prepare(flags, "%+y.2f %-Y.2f", "-xXyY"));
    EXPECT_EQ(f.Format("%+y.2f %-Y.2f", true), "10.00 -0.50");
    // A sign of an inserted error value merges with the sign before it.
    SetDiagExprEvaluator(nullptr);
    // The source here is "-y" with the value -5, so plain insertion would give "1--5". The two
    // minus signs become one plus and a blank takes the place of the second sign; in the next case
    // plus and minus become a minus.
    EXPECT_EQ(f.Format("%(1--y).1f", true), "1+ 5");
    EXPECT_EQ(f.Format("%(1+-y).1f", true), "1- 5");
}

TEST(LabelFormatParse, HostileFormatsStayBounded)
{
    // A fixed seed gives the same formats on each run, so a failure can be repeated.
    std::mt19937 rng(114);
    const char alphabet[] = "%()[]{}\\.^_+-#*0123456789fegpPiIxXyYzZ!|dMmhs \x01\xff";
    Diagram diagram(DT_2D);
    Axis x(&diagram), y(&diagram);
    LabelFactory factory(&diagram);
    factory.coords[0].axis = &x;
    factory.coords[1].axis = &y;
    SetDiagExprEvaluator(nullptr);
    for (int round = 0; round < 4000; ++round) {
        std::string format(rng() % 40, ' ');
        // The -1 keeps the string's terminating zero out of the draw; otherwise a format could end
        // early at c_str().
        for (char& c : format)
            c = alphabet[rng() % (sizeof alphabet - 1)];
        const double scale = std::pow(10.0, static_cast<int>(rng() % 21) - 10);
        // The cast to int comes before the subtraction because rng() is unsigned and would wrap
        // instead of going negative.
        factory.SetAxisValue(0, static_cast<double>(static_cast<int>(rng() % 20001) - 10000) / 7 * scale);
        factory.SetAxisValue(1, static_cast<double>(static_cast<int>(rng() % 20001) - 10000) / 3 * scale);
        int32_t flags = 0;
        std::string message;
        const int32_t bound = LabelFormat::Parse(flags, message, format.c_str());
        // Random formats are often refused, which is a valid result; the rest of the round needs
        // an accepted one.
        if (bound < 0)
            continue;
        ASSERT_TRUE(factory.Prepare(flags, format.c_str()));
        const std::string& out = factory.Format(format.c_str(), false);
        // Expressions print their text when they fail; dates of far days
        // are no valid dates.
        if (format.find_first_of("([") == std::string::npos) {
            EXPECT_LE(out.size(), static_cast<size_t>(bound)) << format;
        }
    }
    // Ten thousand open brackets must be refused without a message that grows with them. The cut
    // to 40 characters keeps it at about 63 bytes.
    std::string huge(10000, '(');
    int32_t flags = 0;
    std::string message;
    EXPECT_EQ(LabelFormat::Parse(flags, message, ("%" + huge).c_str()), -1);
    EXPECT_LT(message.size(), 80u);
}

// Fields with flags, widths and precisions before a date, "_" before the
// hexadecimal types and precisions on integers: day 45283.75 is 24 Dec 2023,
// 18:00.
TEST_F(PointLabels, FlagsWidthsAndPrecisionsOnDatesAndIntegers)
{
    // Factor 1 lets the table's values reach the format unscaled, so a day number stays that day.
    y.scale.factor = 1;
    const struct {
        double value;
        const char* format;
        const char* text;
    } cases[] = {
        {45283.75, "%12[tt.MM.jjjj]", "  24.12.2023"},
        {45283.75, "%-12[tt.MM.jjjj]|", "24.12.2023  |"},
        {45283.75, "%-[tt.MM.jjjj]|", "24.12.2023|"},
        {45283.75, "%.0[tt.MM.jjjj]", "24.12.2023"},
        {45283.75, "%_[tt.MM.jjjj]|", "24.12.2023 |"},
        {45283.75, "%^[hh:mm]", "18:00"},
        {45283.75, "%+8.2_[hh:mm] h", "   18:00  h"},
        {45283.75, "%[TTTT]", "Sonntag"},
        {45283.75, "%[H:mm WW]", "18:00 51"},
        // A date field longer than a conversion's usual room is written whole.
        {45283.75, "%[TTTT, tt. MMMM jjjj, hh:mm:ss / TTTT, tt. MMMM jjjj]",
         "Sonntag, 24. Dezember 2023, 18:00:00 / Sonntag, 24. Dezember 2023"},
        {255, "%_x|", "ff |"},
        {255, "%__X|", "FF  |"},
        {255, "%#6x", "  0xff"},
        {45283.75, "%-6.2i|", "45284 |"},
        {45283.75, "%.7I", "0045284"},
        {45283.75, "%_i|", "45284 |"},
        {-2.5, "%+i", "-3"},
        {1e308, "%.3i", "1e+308"},
        {-1e19, "%yx", "-1e+19"},
    };
    for (const auto& c : cases) {
        factory.SetAxisValue(1, c.value);
        EXPECT_EQ(Format(c.format), c.text) << c.format;
        int32_t flags = 0;
        std::string message;
        const int32_t bound = LabelFormat::Parse(flags, message, c.format);
        // Measured in bytes on the expected text, which the comparison above ties to the real
        // output.
        EXPECT_LE(std::strlen(c.text), static_cast<size_t>(bound)) << c.format;
    }
    // A lone % and a source letter without a type are both refused; a literal percent sign has to
    // be doubled.
    EXPECT_EQ(Format("50 %"), "error: Das Format enthält kein Typ-Zeichen!");
    EXPECT_EQ(Format("%y"), "error: Das Format enthält kein Typ-Zeichen!");
    EXPECT_EQ(Format("50 %%"), "50 %");
}

// Widths and precisions far beyond what is formatted are cut alike by the
// check's bound and by the formatting.
TEST_F(PointLabels, HugeFieldsStayWithinTheBound)
{
    // The last width has more digits than a 32-bit number can hold, so reading the digits must not
    // overflow either.
    const char* formats[] = {"%9999999x", "%9999999i", "%9999999f", "%.9999999e", "%-9999999[dd]|",
                             "%2000000.2000000I", "%99999999999999999999X"};
    factory.SetAxisValue(1, 45283.75);
    for (const char* format : formats) {
        int32_t flags = 0;
        std::string message;
        const int32_t bound = LabelFormat::Parse(flags, message, format);
        // The lower limits here and on the output keep the test from passing when a huge width is
        // simply dropped; up to 65535 places have to survive the cut.
        ASSERT_GE(bound, 65535) << format;
        const std::string out = Format(format);
        EXPECT_GE(out.size(), 65535u) << format;
        EXPECT_LE(out.size(), static_cast<size_t>(bound)) << format;
    }
}

// Generated formats of every type, with values up to the ends of the double
// range and days inside the calendar: no output is longer than the bound.
TEST(LabelFormatParse, GeneratedFormatsStayWithinTheBound)
{
    std::mt19937 rng(89);
    // The draws below use fixed moduli, 8 for this table, 16 for the types and 12 for the values,
    // so a changed table needs its modulus changed as well.
    const char* specs[] = {"", "+", "-", " ", "#", "0", "-#", "+ "};
    const char* types[] = {"f", "e", "E", "g", "G", "p", "P", "i", "I", "x", "X", "!", "[dd.MM.yyyy hh:mm]",
                           "[tttt, jj]", "e", "f"};
    // 9.3e18 lies just above the signed 64-bit limit of about 9.22e18 and -4.6e18 inside it, so
    // the integer types meet both cases.
    const double values[] = {0, 1, -1, 45283.75, 1e308, -1e308, 9.3e18, -4.6e18, 1e-300, NAN, INFINITY, 123456.789};
    Diagram diagram(DT_2D);
    Axis x(&diagram), y(&diagram);
    LabelFactory factory(&diagram);
    factory.coords[0].axis = &x;
    factory.coords[1].axis = &y;
    for (int round = 0; round < 3000; ++round) {
        // The point's Y value as source, flags, width, precision, for the
        // last two types "^", then "_" and the type.
        std::string format = std::string("%y") + specs[rng() % 8];
        if (rng() % 2)
            format += std::to_string(rng() % 40);
        if (rng() % 2)
            format += "." + std::to_string(rng() % 30);
        const size_t t = rng() % 16;
        if (t >= 14)
            format += '^';
        format += std::string(rng() % 3, '_');
        const std::string type = types[t];
        format += type;
        const bool date = type[0] == '[';
        // Date types get days from 40000 to 59999, a quarter past midnight's day start, because
        // the bound does not hold for days far outside the calendar.
        const double v = date ? 40000 + rng() % 20000 + 0.25 : values[rng() % 12];
        factory.SetAxisValue(1, v);
        int32_t flags = 0;
        std::string message;
        const int32_t bound = LabelFormat::Parse(flags, message, format.c_str());
        // Unlike random text, these formats are put together in valid order, so a refusal is a
        // failure.
        ASSERT_GE(bound, 0) << format << ": " << message;
        ASSERT_TRUE(factory.Prepare(flags, format.c_str()));
        const std::string& out = factory.Format(format.c_str(), false);
        EXPECT_LE(out.size(), static_cast<size_t>(bound)) << format << " of " << v << ": " << out;
        // No generated format contains %%, so a percent sign in the output would be a field left
        // unreplaced.
        EXPECT_EQ(out.find('%'), std::string::npos) << format << ": " << out;
    }
}

// Comments run from \{ to \}, and an unclosed one reaches to the end of the text, leaving nothing
// to show.
TEST(RichTextReading, CommentsBracketsAndCodes)
{
    EXPECT_TRUE(RichText::IsEmpty("\\{note\\}\\{more\\}"));
    EXPECT_TRUE(RichText::IsEmpty("\\{unclosed"));
    EXPECT_FALSE(RichText::IsEmpty("\\{c\\}x"));
    EXPECT_STREQ(RichText::SkipComments("\\{c\\}x"), "x");

    // The search starts behind the opening bracket, at b. It steps over the inner [c] and stops at
    // the first bracket that closes its own level, index 7, not at the later one.
    const char* t = "a(b[c]d)e)";
    EXPECT_EQ(RichText::FindClose(t + 2, '('), t + 7);
    // Started in front of a bracket, the search passes the whole pair (y) and finds no closing one
    // left.
    EXPECT_EQ(RichText::FindClose("x(y)", '('), nullptr);
    EXPECT_STREQ(RichText::FindClose("1,2,3", ','), ",2,3");
    EXPECT_EQ(RichText::FindClose("abc", '<'), nullptr);

    double v = 0;
    // ParseArg starts at the code letter and returns the text behind the argument, or null if
    // there is no usable value. Its second parameter decides whether a minus sign is accepted, as
    // l-1.5 and c-1 show.
    const char* code = "c12rest";
    EXPECT_STREQ(RichText::ParseArg(code, false, nullptr, &v), "rest");
    EXPECT_EQ(v, 12);
    EXPECT_STREQ(RichText::ParseArg("l-1.5x", true, nullptr, &v), "x");
    EXPECT_EQ(v, -1.5);
    EXPECT_EQ(RichText::ParseArg("c-1", false, nullptr, &v), nullptr);
    EXPECT_STREQ(RichText::ParseArg("c(2.5)x", false, nullptr, &v), "x");
    EXPECT_EQ(v, 2.5);
    EXPECT_EQ(RichText::ParseArg("c()", false, nullptr, &v), nullptr);
    SetDiagExprEvaluator(nullptr);
    EXPECT_EQ(RichText::ParseArg("c(1+1)", false, nullptr, &v), nullptr);   // no evaluator: no value
    EXPECT_EQ(RichText::ParseArg("c(((", false, nullptr, &v), nullptr);

    // The count covers the code letter and its argument, without a leading backslash: "c(1+y)x"
    // skips six characters up to the x. An unknown letter skips nothing.
    const struct {
        const char* code;
        size_t skipped;
    } codes[] = {{"b", 1}, {"^", 1}, {"q", 0}, {"ga", 2}, {"m+", 2}, {"c3x", 2}, {"/-30x", 4}, {"c(1+y)x", 6},
                 {">(,2,0)x", 7}, {"C", 1}};
    for (const auto& c : codes)
        EXPECT_EQ(RichText::SkipCode(c.code), c.code + c.skipped) << c.code;
}

TEST(RichTextReading, LinesGreekAndSymbols)
{
    // The result is the number of breaks, so a single line gives 0.
    EXPECT_EQ(RichText::CountLines("one"), 0);
    EXPECT_EQ(RichText::CountLines("a\\nb\\nc"), 2);
    // \r\n and \n\r each count as one break, and a lone \r as another: three in all.
    EXPECT_EQ(RichText::CountLines("a\r\nb\n\rc\rd"), 3);
    EXPECT_EQ(RichText::CountLines("a\\l1.5\\nb\\l(0.5)\\nc"), 2);
    // The byte 8 introduces a code just as a backslash does. The n is no hexadecimal digit, so it
    // ends the escape and is read as the break code.
    EXPECT_EQ(RichText::CountLines("a\x08nb"), 1);
    // Neither n is a break: the first stands inside a comment, the second follows an escaped
    // backslash and is plain text.
    EXPECT_EQ(RichText::CountLines("\\{\\n\\}x\\\\n"), 0);
    EXPECT_EQ(RichText::CountLines("a\\>(,0,-2)b"), 2);   // a downward arrow adds its extent
    // With the first argument filled in, the same arrow no longer adds lines.
    EXPECT_EQ(RichText::CountLines("a\\>(8,0,-2)b"), 0);

    EXPECT_STREQ(RichText::GreekLetter('a'), "\u03B1");
    EXPECT_STREQ(RichText::GreekLetter('b'), "\u03B2");
    // The mapping is by table and not by sound alone: V gives the capital Nu and J the capital
    // Iota. Characters without an entry give null.
    EXPECT_STREQ(RichText::GreekLetter('V'), "\u039D");
    EXPECT_STREQ(RichText::GreekLetter('J'), "\u0399");
    EXPECT_STREQ(RichText::GreekLetter('s'), "\u03C3");
    EXPECT_STREQ(RichText::GreekLetter('w'), "\u03C9");
    EXPECT_EQ(RichText::GreekLetter('1'), nullptr);
    EXPECT_STREQ(RichText::Symbol('+'), "\u00B1");
    EXPECT_STREQ(RichText::Symbol('%'), "\u2030");
    EXPECT_STREQ(RichText::Symbol(']'), "\u203A");
    EXPECT_EQ(RichText::Symbol('q'), nullptr);
}

}  // namespace ORV_UNITY_ID
