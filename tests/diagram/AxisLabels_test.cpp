// The numbers of axis labels: digits and decimals from the labelled ticks,
// fixed point, powers of ten, plain log labels and the page's characters.
#include "diagram/Axis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "diagram/Diagram.h"
#include "diagram/TickList.h"

namespace ORV_UNITY_ID {

namespace {

// The flags returned by one FormatLabel call are fed into the next, starting from 0, so a label
// can depend on the values before it. The order of the values matters, and each call of this
// helper starts afresh.
std::vector<std::string> Labels(const Axis& a, const std::vector<double>& values, LabelSet& set)
{
    std::vector<std::string> out;
    int flags = 0;
    for (double v : values) {
        std::string text;
        flags = a.FormatLabel(text, v, set, flags);
        out.push_back(text);
    }
    return out;
}

}  // namespace

TEST(AxisLabels, DigitsFromTheLabelledTicks)
{
    const struct {
        double lower, upper, step;
        int decimals;
        bool omit;
        bool exponent;
    } cases[] = {
        {0, 1, 0.2, 1, false, false},       // 0.0 0.2 ... 1.0
        {0, 100, 20, 0, false, false},
        {0, 0.01, 0.002, 3, false, false},  // 0.002 needs three decimals
        {0, 1e10, 2e9, 0, false, true},     // more than eight integer digits
        {0, 1e-9, 2e-10, 0, false, true},
    };
    Diagram d(DT_2D);
    for (const auto& c : cases) {
        Axis a(&d);
        a.scale.lower = c.lower, a.scale.upper = c.upper, a.scale.step = c.step;
        LabelSet set(a);
        // MakeTicks has to come before LabelDigits, which works out the digits from the ticks
        // already in the set and stores them there for FormatLabel.
        a.MakeTicks(set.ticks, false);
        a.LabelDigits(set, true);
        EXPECT_EQ(set.decimals, c.decimals) << c.upper;
        EXPECT_EQ(set.omitLeadingZero, c.omit) << c.upper;
        EXPECT_EQ(set.exponentForm, c.exponent) << c.upper;
    }
    // Without leading zeros always, labels below one drop their zero.
    d.s.leadingZeros = 0;
    Axis a(&d);
    a.scale.lower = 0, a.scale.upper = 0.5, a.scale.step = 0.2;
    LabelSet set(a);
    a.MakeTicks(set.ticks, false);
    a.LabelDigits(set, true);
    EXPECT_TRUE(set.omitLeadingZero);
    EXPECT_EQ(Labels(a, {0.2, 0.4}, set), (std::vector<std::string>{".20", ".40"}));
}

TEST(AxisLabels, ExponentFormOnceNeededStays)
{
    Diagram d(DT_2D);
    Axis a(&d);
    a.scale.lower = 0, a.scale.upper = 5e7, a.scale.step = 1e7;
    LabelSet set(a);
    a.MakeTicks(set.ticks, false);
    a.LabelDigits(set, true);
    // The set as a whole must start out plain. Otherwise the change to powers below could come
    // from the set and not from the flags handed from label to label.
    ASSERT_FALSE(set.exponentForm);
    ASSERT_EQ(set.decimals, 0);
    EXPECT_EQ(Labels(a, {0, 1e6, 2e6}, set), (std::vector<std::string>{"0", "1000000", "2000000"}));
    // 5e7 has eight integer digits and stays plain, while 1e8 has nine and switches to a power.
    // The 2e6 after it then becomes a power too, although the list above writes the same value as
    // 2000000.
    EXPECT_EQ(Labels(a, {0, 5e7, 1e8, 2e6}, set),
              (std::vector<std::string>{"0", "50000000", "1\u00D710\\^8\\v", "2\u00D710\\^6\\v"}));
    std::string text;
    // Flag value 2 is the state "powers from now on". Zero passes it through unchanged but is
    // still written as a bare 0; -3e8 raises it from 0 by itself.
    EXPECT_EQ(a.FormatLabel(text, 0, set, 2), 2);
    EXPECT_EQ(text, "0");
    EXPECT_EQ(a.FormatLabel(text, -3e8, set, 0), 2);
    EXPECT_EQ(text, "-3\u00D710\\^8\\v");
}

// Narrow ranges at a large magnitude: every label shows its tick to the
// last digit (the ticks of 1e9 ... 1e9 + 1 lie 50 apart from 999 999 875).
TEST(AxisLabels, NarrowRangesFarFromZeroKeepTheirLastDigit)
{
    const struct {
        double lower, upper;
        std::vector<std::string> labels;
    } cases[] = {
        {1e9, 1e9 + 1,
         {"0.999999875\u00D710\\^9\\v", "0.999999925\u00D710\\^9\\v", "0.999999975\u00D710\\^9\\v",
          "1.000000025\u00D710\\^9\\v", "1.000000075\u00D710\\^9\\v", "1.000000125\u00D710\\^9\\v"}},
        {999999750, 1000000250,
         {"0.9999997\u00D710\\^9\\v", "0.9999998\u00D710\\^9\\v", "0.9999999\u00D710\\^9\\v",
          "1.0000000\u00D710\\^9\\v", "1.0000001\u00D710\\^9\\v", "1.0000002\u00D710\\^9\\v"}},
        {-1e12 - 1, -1e12 + 2,
         {}},
    };
    Diagram d(DT_2D);
    for (const auto& c : cases) {
        Axis a(&d);
        a.FitRange(c.lower, c.upper, true);
        LabelSet set(a);
        a.MakeTicks(set.ticks, false);
        a.LabelDigits(set, true);
        std::vector<double> values;
        // Next walks the labelled ticks alone: it starts from -1 and gives -1 again after the last
        // one.
        for (int i = set.Next(-1, true); i >= 0; i = set.Next(i, true))
            values.push_back(set.ticks.At(i).value);
        const std::vector<std::string> labels = Labels(a, values, set);
        if (!c.labels.empty()) {
            EXPECT_EQ(labels, c.labels) << c.lower;
        }
        // Each label read back lies within half its last digit of its tick.
        for (size_t i = 0; i < labels.size(); ++i) {
            const std::string& t = labels[i];
            const size_t times = t.find("\u00D7");
            ASSERT_NE(times, std::string::npos) << t;
            const double mantissa = std::stod(t.substr(0, times));
            // The number is read from behind the sign, the 10 and the superscript code; stoi stops
            // by itself at the closing code. Sizes and positions are in bytes, so the multi-byte
            // sign does no harm.
            const int exponent = std::stoi(t.substr(times + std::string("\u00D710\\^").size()));
            const size_t point = t.find('.');
            // Without a point, find gives npos, which is larger than times, and the label counts
            // as having no decimals.
            const int decimals = point < times ? static_cast<int>(times - point - 1) : 0;
            // The worth of the last digit: 0.999999875 with exponent 9 has nine decimals, so the
            // unit is 1 and the label may be off by 0.5. With seven decimals it is 100 and 50.
            const double unit = std::pow(10.0, exponent - decimals);
            EXPECT_LE(std::fabs(mantissa * std::pow(10.0, exponent) - values[i]), 0.5 * unit * (1 + 1e-6))
                << t << " for " << values[i];
            EXPECT_LE(decimals, 12) << t;
        }
    }
}

TEST(AxisLabels, DecimalCharacterAndMultiplicationSign)
{
    Diagram d(DT_2D);
    d.pageChars.decimal = ',';
    d.pageChars.middleDot = true;
    Axis a(&d);
    a.scale.lower = 0, a.scale.upper = 1, a.scale.step = 0.2;
    LabelSet set(a);
    a.MakeTicks(set.ticks, false);
    a.LabelDigits(set, true);
    EXPECT_EQ(Labels(a, {0.4, 2.5e9}, set), (std::vector<std::string>{"0,4", "2,5\u00B710\\^9\\v"}));
}

TEST(AxisLabels, LogLabelsPlainAndAsPowers)
{
    Diagram d(DT_2D);
    Axis plain(&d);
    plain.SetType(AT_LogPlain, 1);
    LabelSet set(plain);
    set.maxLength = 3;
    // Values on a log axis are exponents. 100 just fits the maximum length of 3, while 100000 does
    // not and becomes a power. Unlike on linear axes, the power form does not carry over: 1 and
    // 0.1 follow in plain form.
    EXPECT_EQ(Labels(plain, {2, 5, 0, -1}, set), (std::vector<std::string>{"100", "10\\^5\\v", "1", "0.1"}));

    Axis powers(&d);
    powers.SetType(AT_Log, 1);
    LabelSet p(powers);
    p.maxLength = 3;
    EXPECT_EQ(Labels(powers, {2, 0, -3}, p), (std::vector<std::string>{"10\\^2\\v", "10\\^0\\v", "10\\^-3\\v"}));
    // An intermediate mark is written with its mantissa.
    EXPECT_EQ(Labels(powers, {2.30103}, p), (std::vector<std::string>{"2\u00D710\\^2\\v"}));
    // Once intermediate marks are labelled, whole decades carry their mantissa as well, so 100
    // gets a leading 1.
    p.ticks.labelIntermediate = 1;
    EXPECT_EQ(Labels(powers, {2}, p), (std::vector<std::string>{"1\u00D710\\^2\\v"}));
}

TEST(AxisLabels, MaximumLengthOfPlainLogAxes)
{
    Diagram d(DT_2D);
    d.s.leadingZeros = 0;
    Axis a(&d);
    a.SetType(AT_LogPlain, 1);
    a.scale.lower = 0, a.scale.upper = 2, a.scale.step = 1;
    // Subdivision 0 leaves the decades alone, so the ticks are 0, 1 and 2. The longest of their
    // labels, 100, sets the maximum length of 3.
    a.scale.logSubdivision = 0;
    LabelSet set(a);
    a.MakeTicks(set.ticks, false);
    a.LabelDigits(set, true);
    EXPECT_EQ(set.maxLength, 3);
    EXPECT_EQ(Labels(a, {0, 1, 2}, set), (std::vector<std::string>{"1", "10", "100"}));
}

}  // namespace ORV_UNITY_ID
