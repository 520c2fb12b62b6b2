// Counting UTF-8 text by characters and cutting it at a character.
#include "base/Utf8Chars.h"

#include <gtest/gtest.h>

namespace ORV_UNITY_ID {

TEST(Utf8Chars, CountsAndCutsByCharacters)
{
    const std::string text = "aä€😀b";  // 1, 2, 3, 4 and 1 bytes
    EXPECT_EQ(Utf8CharCount(text), 5u);
    EXPECT_EQ(Utf8CharCount(""), 0u);
    const size_t lengths[] = {0, 1, 3, 6, 10, 11, 11};
    for (size_t n = 0; n < 7; ++n)
        EXPECT_EQ(Utf8CharsLength(text, n), lengths[n]) << n;
}

}  // namespace ORV_UNITY_ID
