#include "base/TextEncoding.h"

#include <gtest/gtest.h>

TEST(TextEncoding, Cp1252BecomesUtf8)
{
    // "März 5€" with ä = 0xE4 and € = 0x80 in Windows-1252.
    EXPECT_EQ(Cp1252ToUtf8("M\xE4rz 5\x80"), "M\xC3\xA4rz 5\xE2\x82\xAC");
    // The undefined bytes become the control characters of their number.
    EXPECT_EQ(Cp1252ToUtf8("a\x81" "b\x9D"), "a\xC2\x81" "b\xC2\x9D");
    EXPECT_EQ(Cp1252ToUtf8(std::string(5000, '\xE4')).size(), 10000u);
}

TEST(TextEncoding, FileTextIsUtf8OrCp1252)
{
    EXPECT_EQ(DecodeFileText("\xEF\xBB\xBFM\xC3\xA4rz"), "M\xC3\xA4rz");
    EXPECT_EQ(DecodeFileText("M\xE4rz"), "M\xC3\xA4rz");
    // One invalid sequence makes the whole file Windows-1252.
    EXPECT_EQ(DecodeFileText("\xC3\xA4 \xE4"), "\xC3\x83\xC2\xA4 \xC3\xA4");
}

TEST(TextEncoding, RejectsMalformedUtf8)
{
    EXPECT_TRUE(IsValidUtf8("plain \xC3\xA4 \xE2\x82\xAC \xF0\x9F\x98\x80"));
    for (const char* bad : {"\xC3", "\xC0\xAF", "\xE0\x80\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80",
                            "\x80", "\xFF"})
        EXPECT_FALSE(IsValidUtf8(bad)) << bad;
}

TEST(TextEncoding, FoldsAsciiAndLatinCapitals)
{
    EXPECT_TRUE(NamesEqualNoCase("MRU3File", "mru3file"));
    EXPECT_TRUE(NamesEqualNoCase("\xC3\x84nderung", "\xC3\xA4NDERUNG"));  // Änderung
    EXPECT_FALSE(NamesEqualNoCase("\xC3\x97", "\xC3\xB7"));  // × and ÷ are no letters
    EXPECT_FALSE(NamesEqualNoCase("Frame", "Frames"));
}
