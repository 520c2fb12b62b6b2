/*
 * Checks three byte-level helpers: filling a buffer with a repeated pattern, exchanging two
 * blocks, and copying strictly from front to back. Lengths are in bytes throughout, including
 * those for arrays of doubles.
 */
#include "base/RawMem.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace ORV_UNITY_ID {

TEST(RawMem, FillPatternRepeatsThePattern)
{
    struct Case { const char* pattern; size_t k; size_t n; const char* expected; };
    const Case cases[] = {
        {"ab", 2, 8, "abababab"},
        {"abc", 3, 9, "abcabcabc"},
        {"zzz", 3, 6, "zzzzzz"},     // uniform: byte fill
        {"abc", 3, 7, "abcabca"},    // not a multiple: the last copy is cut
        {"abcd", 4, 2, "ab"},
        {"x", 1, 5, "xxxxx"},
        {"ab", 2, 0, ""},
    };
    for (const Case& c : cases) {
        // The additional '#' is a guard behind the filled range, and it keeps the buffer non-empty
        // when n is 0.
        std::vector<char> buf(c.n + 1, '#');
        FillPattern(buf.data(), c.n, c.pattern, c.k);
        EXPECT_EQ(std::string(buf.data(), c.n), c.expected) << c.pattern << " " << c.n;
        EXPECT_EQ(buf[c.n], '#') << "wrote past the end";
    }
}

TEST(RawMem, FillPatternOfDoubles)
{
    std::vector<double> values(1001, 1.0);
    // Negative zero compares equal to 0.0 but has its sign bit set, so only signbit can tell it
    // from a fill with zero bytes.
    const double minusZero = -0.0;
    FillPattern(values.data(), 1000 * sizeof(double), &minusZero, sizeof(double));
    for (size_t i = 0; i < 1000; ++i)
        EXPECT_TRUE(values[i] == 0.0 && std::signbit(values[i])) << i;
    EXPECT_EQ(values[1000], 1.0);

    // An empty pattern is accepted when there is nothing to fill.
    FillPattern(values.data(), 0, &minusZero, 0);
}

TEST(RawMem, SwapBlocksExchangesEveryByte)
{
    for (size_t n : {0, 1, 127, 128, 129, 300}) {
        std::vector<unsigned char> a(n), b(n);
        for (size_t i = 0; i < n; ++i) {
            // The two blocks differ at every index, even after the values wrap at 256, so a byte
            // left unswapped is noticed.
            a[i] = static_cast<unsigned char>(i);
            b[i] = static_cast<unsigned char>(255 - i);
        }
        const auto oldA = a, oldB = b;
        SwapBlocks(a.data(), b.data(), n);
        EXPECT_EQ(a, oldB) << n;
        EXPECT_EQ(b, oldA) << n;
    }
}

TEST(RawMem, CopyBytesCopiesForwardOneAtATime)
{
    char plain[8] = {};
    CopyBytes(plain, "abcdefg", 8);
    EXPECT_STREQ(plain, "abcdefg");

    // Overlapping forward: each byte is read after the one before it was
    // written, so the first two bytes repeat.
    char buf[] = "ab......";
    CopyBytes(buf + 2, buf, 6);
    EXPECT_STREQ(buf, "abababab");

    // With the destination in front of the source, each byte is read before it is overwritten; the
    // last two bytes, "ef", are not written and remain.
    char back[] = "..abcdef";
    CopyBytes(back, back + 2, 6);
    EXPECT_STREQ(back, "abcdefef");
}

}  // namespace ORV_UNITY_ID
