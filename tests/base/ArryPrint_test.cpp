/*
 * Checks the text that Arry::Print sends to a caller-supplied print callback. SinkPrint formats
 * each call like printf and stores it in g_sink, and Text joins the pieces for comparison. The
 * ArryPrint fixture empties the sink and installs the callback before a test and removes it
 * afterwards, since it is set through a static function and would outlive the test. Tests that
 * print more than once reset g_sink in between.
 */
#include "base/Arry.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "base/Errors.h"
#include "ArryTestValues.h"

namespace ORV_UNITY_ID {

namespace {

using namespace arry_values;

// The test's own print sink: records every callback call's text; can be told
// to fail (return -1) for calls whose text equals failOn.
struct Sink {
    std::vector<std::string> calls;
    std::string failOn;
};
// Global because the callback is a plain function that receives no context argument.
Sink g_sink;

int SinkPrint(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    // The measuring pass uses up args, so the second pass needs its own copy, and both lists must
    // be ended on each way out.
    va_list again;
    va_copy(again, args);
    const int n = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    if (n < 0) {
        va_end(again);
        return -1;
    }
    std::string text(static_cast<size_t>(n), '\0');
    // The extra 1 makes room for the terminator, which lands on the string's own closing null.
    std::vsnprintf(text.data(), text.size() + 1, format, again);
    va_end(again);
    // A text made to fail is not recorded, so it is absent from Text().
    if (!g_sink.failOn.empty() && g_sink.failOn == text)
        return -1;
    g_sink.calls.emplace_back(text);
    return n;
}

std::string Text()
{
    std::string all;
    for (const std::string& s : g_sink.calls)
        all += s;
    return all;
}

class ArryPrint : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_sink = Sink{};
        Arry::SetPrintFn(&SinkPrint);
    }
    void TearDown() override { Arry::SetPrintFn(nullptr); }
};

Arry MakeShaped(ArryElemType type, std::vector<int32_t> ext)
{
    Arry a;
    a.InitN(type, static_cast<int>(ext.size()), ext.data());
    // Gives 1, 2, 3 up to the element count in storage order, so printed values show their
    // position.
    a.FillLinear(1, static_cast<double>(a.GetElemCount()));
    return a;
}

}  // namespace

TEST_F(ArryPrint, ThreeDimensionalArrayPrintsSliceHeaders)
{
    Arry a = MakeShaped(T::Double, {2, 2, 3});
    a.Print("%lf ");
    EXPECT_EQ(Text(),
              "[0,*,*]\n"
              "1.000000 2.000000 3.000000 \n"
              "4.000000 5.000000 6.000000 \n"
              "[1,*,*]\n"
              "7.000000 8.000000 9.000000 \n"
              "10.000000 11.000000 12.000000 ");
    ASSERT_GE(g_sink.calls.size(), 4u);
    // Pins how the header is split over calls, which Text() hides by joining them.
    EXPECT_EQ(g_sink.calls[0], "[");
    EXPECT_EQ(g_sink.calls[1], "0,");
    EXPECT_EQ(g_sink.calls[2], "*,*]");
    EXPECT_EQ(g_sink.calls[3], "\n");
}

TEST_F(ArryPrint, HeaderListsEveryLeadingIndex)
{
    Arry a = MakeShaped(T::Int, {1, 2, 1, 2});
    a.Print(nullptr);
    EXPECT_EQ(Text(), "[0,0,*,*]\n1 2 \n[0,1,*,*]\n3 4 ");
}

TEST_F(ArryPrint, TwoDimensionalRunsAreSeparatedByNewlines)
{
    Arry a = MakeShaped(T::Int, {2, 3});
    a.Print(nullptr);
    EXPECT_EQ(Text(), "1 2 3 \n4 5 6 ");
}

TEST_F(ArryPrint, DefaultFormatsPerType)
{
    Arry l = MakeArry(T::Long, {-7, 2147483647});
    l.Print(nullptr);  // "%ld " reads a long
    EXPECT_EQ(Text(), "-7 2147483647 ");
    g_sink = Sink{};
    Arry c = MakeArry(T::Complex, {1, -2});
    c.Print(nullptr);
    EXPECT_EQ(Text(), "1.000000,i-2.000000 ");
    g_sink = Sink{};
    Arry ch = MakeArry(T::Char, {-5});
    ch.Print(nullptr);
    EXPECT_EQ(Text(), "-5 ");
}

TEST_F(ArryPrint, NaNAndInfinityPrintAsSignedTexts)
{
    Arry d = MakeArry(T::Double, {kNaN, -kInf, 1.5});
    d.Print("%lf ");
    EXPECT_EQ(Text(), "+NAN -INF 1.500000 ");
    g_sink = Sink{};
    Arry f = MakeArry(T::Float, {-kNaN});
    // The signed NAN replaces the conversion with its width and also the text after it: x= stays,
    // the m is gone and a single blank follows.
    f.Print("x=%6.2f m ");
    EXPECT_EQ(Text(), "x=-NAN ");
}

TEST_F(ArryPrint, FailedCallbackSkipsOnlyRestOfRun)
{
    Arry a = MakeShaped(T::Int, {2, 3});
    g_sink.failOn = "4 ";
    // Failing at 4 also drops 5 and 6 from that run. Failing at 2 in the second half drops 3, but
    // the newline and the next row still appear.
    a.Print(nullptr);
    EXPECT_EQ(Text(), "1 2 3 \n");
    g_sink = Sink{};
    g_sink.failOn = "2 ";
    a.Print(nullptr);
    EXPECT_EQ(Text(), "1 \n4 5 6 ");
}

TEST_F(ArryPrint, LongNumberTextsPrintWhole)
{
    // Texts longer than the engine's stack buffer: "%f" of 1e300 is 308
    // characters; a wide field does the same for a Float.
    struct Case {
        ArryElemType type;
        const char* format;
        std::vector<double> values;
    };
    const Case cases[] = {
        {T::Double, "%f|", {1e300, -1.7976931348623157e308, 3.0}},
        {T::Double, "%400.2f|", {0.5}},
        {T::Float, "%300.1f|", {2.5, -1e38}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        g_sink = Sink{};
        Arry a = MakeArry(c.type, c.values);
        a.Print(c.format);
        std::string expected;
        for (double v : c.values) {
            // A Float element keeps the rounded value, so the expected text must be made from the
            // number after the same rounding.
            const double stored = c.type == T::Float ? static_cast<double>(static_cast<float>(v)) : v;
            char buf[512];
            std::snprintf(buf, sizeof buf, c.format, stored);
            expected += buf;
        }
        EXPECT_EQ(Text(), expected);
    }
}

TEST_F(ArryPrint, PercentInPrintedTextIsNotAFormat)
{
    Arry a = MakeArry(T::Double, {50});
    // Passing the finished text 50% on as a format again would make printf parse the percent sign
    // as a conversion.
    a.Print("%.0f%% ");
    EXPECT_EQ(Text(), "50% ");
}

TEST_F(ArryPrint, FormatsThatDoNotFitTheElementTypeAreRefused)
{
    // Each of these would make printf read an argument the engine never
    // passes (or write through one); nothing of the array may be printed.
    struct Case {
        ArryElemType type;
        const char* format;
    };
    // A real element supplies one argument and a Complex one two, so a further conversion has
    // nothing to read. The star in %*ld would take an extra int, and %Lf and %lld expect long
    // double and long long. The %2000f row shows that the width is limited too, while %400.2f
    // above is accepted.
    const Case cases[] = {
        {T::Double, "%s "},   {T::Double, "%lf%n"}, {T::Int, "%s"},      {T::Int, "%n"},
        {T::Char, "%f"},      {T::Float, "%d"},     {T::Double, "%f %f"}, {T::Complex, "%f %f %f"},
        {T::LDouble, "%s"},   {T::Long, "%*ld"},    {T::Double, "%Lf"},  {T::Int, "%lld"},
        {T::Double, "%2000f"}, {T::Double, "50 %"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        g_sink = Sink{};
        Arry a = MakeArry(c.type, {1, 2});
        try {
            a.Print(c.format);
            ADD_FAILURE() << "printed " << Text();
        } catch (const ArryError& e) {
            EXPECT_EQ(e.ErrorCode(), ArryErrorCode::BadType);
            EXPECT_EQ(e.Array(), &a);
        }
        EXPECT_TRUE(g_sink.calls.empty());
        EXPECT_THROW(a.ScalarOp(ArryOp::Print, const_cast<char*>(c.format), nullptr), ArryError);
    }
}

TEST_F(ArryPrint, FittingCallerFormatsPrintAsPrintfWould)
{
    Arry i = MakeArry(T::Int, {42, -3});
    i.Print("<%+05d|%%> ");
    EXPECT_EQ(Text(), "<+0042|%> <-0003|%> ");
    g_sink = Sink{};
    Arry c = MakeArry(T::Complex, {1.5, 2});
    c.Print("(%.1f;%.2e)");
    EXPECT_EQ(Text(), "(1.5;2.00e+00)");
}

TEST(ArryPrintWithoutSink, RaisesNoPrintFunction)
{
    // Written as a plain TEST, because the fixture's SetUp would install a callback.
    Arry::SetPrintFn(nullptr);
    Arry a = MakeArry(T::Double, {1});
    try {
        a.Print(nullptr);
        ADD_FAILURE();
    } catch (const ArryError& e) {
        EXPECT_EQ(e.ErrorCode(), ArryErrorCode::NoPrintFn);
        EXPECT_EQ(e.Value(), 0);
    }
    a.ScalarOp(ArryOp::Print, const_cast<char*>("%lf "), nullptr);  // the engine alone prints nothing
}

}  // namespace ORV_UNITY_ID
