/*
 * Checks that BoundedText pads numbers, cuts text between whole characters and stays inside the
 * size it is given, including none at all.
 */
#include "base/BoundedText.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>

namespace ORV_UNITY_ID {

namespace {

TEST(BoundedText, PadsNumbersLikePrintfZeroWidth)
{
    char out[64];
    BoundedText w(out, sizeof out);
    // The width is a minimum and counts the sign: -42 at width 5 becomes -0042, while 12345 at
    // width 2 stays whole.
    w.AppendInt(7, 3);
    w.AppendChar('|');
    w.AppendInt(-42, 5);
    w.AppendChar('|');
    w.AppendInt(12345, 2);
    w.AppendChar('|');
    w.AppendInt(INT_MIN, 1);
    EXPECT_STREQ(out, "007|-0042|12345|-2147483648");
    EXPECT_EQ(w.Length(), std::strlen(out));
    EXPECT_FALSE(w.Cut());
}

TEST(BoundedText, StopsAtTheFirstCut)
{
    char out[16];
    std::memset(out, '#', sizeof out);
    // One of the 6 bytes is for the terminator, so the last two-byte character is dropped whole.
    BoundedText w(out, 6);
    w.Append("ab\xC3\xA4\xC3\xB6");  // "abäö": 6 bytes, room for 5
    EXPECT_STREQ(out, "ab\xC3\xA4");
    EXPECT_TRUE(w.Cut());
    w.Append("c");  // would fit, but the text already has a gap
    EXPECT_STREQ(out, "ab\xC3\xA4");
    EXPECT_EQ(w.End(), out + 4);
    EXPECT_EQ(out[6], '#');
}

TEST(BoundedText, NoBufferMeansNoWrite)
{
    char out[4] = {'x', 'y', 'z', 0};
    BoundedText w(out, 0);
    w.Append("abc");
    w.AppendInt(5, 3);
    EXPECT_STREQ(out, "xyz");
    EXPECT_EQ(w.Length(), 0u);
    BoundedText none(nullptr, 8);
    none.Append("abc");
    EXPECT_EQ(none.Length(), 0u);
}

}  // namespace

}  // namespace ORV_UNITY_ID
