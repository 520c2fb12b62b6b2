/*
 * Checks that added strings lie one behind the other in the buffer, each with its closing zero,
 * and that a lookup matches a stored string as a whole and not a piece of one.
 */
#include "base/StrListBuf.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace ORV_UNITY_ID {

TEST(StrListBuf, AddStoresTheStringsOneBehindTheOther)
{
    StrListBuf buf;
    buf.Add("ab");
    buf.Add(nullptr);
    buf.Add("");
    buf.Add("xyz");
    // "ab" takes 3 bytes, the empty string 1 and "xyz" 4; the null pointer adds nothing.
    ASSERT_EQ(buf.Used(), 8u);
    EXPECT_EQ(std::memcmp(buf.Data(), "ab\0\0xyz\0", 8), 0);
}

TEST(StrListBuf, ContainsOnlyWholeStrings)
{
    StrListBuf buf;
    buf.Add("Bias.fit");
    buf.Add("Dark.fit");
    buf.Add("Flat.fits");

    struct Case { const char* text; bool expected; };
    const Case cases[] = {
        {"Flat.fits", true},    // the last string
        {"Bias.fit", true},     // found by the walk
        {"Dark.fit", true},
        {"Flat.fit", false},    // a prefix of a stored string
        {"Bias", false},
        {"fits", false},        // a suffix of the last string
        {"t.fits", false},
        {"Dark.fit\0Flat", true},  // the text ends at its zero
        {"", false},
        {"Flat.fits.bak", false},
        {nullptr, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(buf.Contains(c.text), c.expected) << (c.text ? c.text : "(null)");

    // The closing zeros of other strings do not count as an empty string; it is found only once it
    // has been added itself.
    buf.Add("");
    EXPECT_TRUE(buf.Contains(""));
}

TEST(StrListBuf, EmptyBufferContainsNothing)
{
    StrListBuf buf;
    EXPECT_FALSE(buf.Contains(""));
    EXPECT_FALSE(buf.Contains("a"));
}

TEST(StrListBuf, ManyStringsKeepTheirOrder)
{
    StrListBuf buf;
    std::string expected;
    for (int i = 0; i < 500; ++i) {
        const std::string s = "frame" + std::to_string(i);
        buf.Add(s.c_str());
        expected += s;
        expected += '\0';
    }
    ASSERT_EQ(buf.Used(), expected.size());
    // Built with an explicit length, since a plain C string would end at the first stored zero.
    EXPECT_EQ(std::string(buf.Data(), buf.Used()), expected);
    EXPECT_TRUE(buf.Contains("frame0"));
    EXPECT_TRUE(buf.Contains("frame250"));
    EXPECT_FALSE(buf.Contains("frame500"));
}

}  // namespace ORV_UNITY_ID
