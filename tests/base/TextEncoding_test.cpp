#include "base/TextEncoding.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace ORV_UNITY_ID {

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

namespace {

const std::string kGroesse = "Gr\xC3\xB6\xC3\x9F" "e";   // Größe
const std::string kAlmostEqual = "\xE2\x89\x88";          // ≈, not in Windows-1252
const std::string kAe = "\xC3\x84";                        // Ä

std::string Repeat(const std::string& s, int n)
{
    std::string out;
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

}  // namespace

TEST(StoredText, WindowsTextIsStoredAsWindows1252)
{
    EXPECT_EQ(EncodeStoredText(kGroesse), "Gr\xF6\xDF" "e");
    EXPECT_EQ(EncodeStoredText("5 \xE2\x82\xAC \xE2\x80\x93 \xC5\x92"), "5 \x80 \x96 \x8C");  // € – Œ
    EXPECT_EQ(EncodeStoredText("plain"), "plain");
    EXPECT_EQ(DecodeStoredText("Gr\xF6\xDF" "e"), kGroesse);
}

TEST(StoredText, OtherTextIsStoredAsUtf8)
{
    const std::string text = kGroesse + " " + kAlmostEqual + " 3";
    EXPECT_EQ(EncodeStoredText(text), text);
    EXPECT_EQ(DecodeStoredText(EncodeStoredText(text)), text);
    // "Ã¤" in Windows-1252 is C3 A4, which would read back as "ä".
    const std::string mojibake = "\xC3\x83\xC2\xA4";
    EXPECT_EQ(EncodeStoredText(mojibake), mojibake);
    EXPECT_EQ(DecodeStoredText(EncodeStoredText(mojibake)), mojibake);
}

TEST(StoredText, EveryWindows1252ByteRoundTrips)
{
    for (int b = 1; b < 256; ++b) {
        const std::string byte(1, static_cast<char>(b));
        const std::string text = Cp1252ToUtf8(byte);
        EXPECT_EQ(EncodeStoredText(text), byte) << b;
        EXPECT_EQ(DecodeStoredText(byte), text) << b;
    }
}

TEST(StoredText, ByteLimitsCutOnCharacterBoundaries)
{
    // 50 "Ä" take 50 bytes in Windows-1252 and fit a title field of 79 bytes;
    // behind them a character outside Windows-1252 no longer fits: the field
    // keeps the 50 "Ä" in Windows-1252 rather than 39 of them in UTF-8.
    EXPECT_EQ(EncodeStoredText(Repeat(kAe, 50), 79), std::string(50, '\xC4'));
    EXPECT_EQ(EncodeStoredText(Repeat(kAe, 50) + kAlmostEqual, 79), std::string(50, '\xC4'));
    EXPECT_EQ(FitStoredText(Repeat(kAe, 50) + kAlmostEqual, 79), Repeat(kAe, 50));
    EXPECT_EQ(EncodeStoredText(Repeat(kAe, 90), 79), std::string(79, '\xC4'));
    EXPECT_EQ(EncodeStoredText(Repeat(kAe, 30) + kAlmostEqual, 79), Repeat(kAe, 30) + kAlmostEqual);
    EXPECT_EQ(EncodeStoredText("a" + kAlmostEqual, 3), "a");
    EXPECT_EQ(FitStoredText(Repeat(kAe, 90), 79), Repeat(kAe, 79));
    EXPECT_EQ(FitStoredText(Repeat(kAe, 30) + kAlmostEqual + "x", 79), Repeat(kAe, 30) + kAlmostEqual + "x");
    // Raw bytes that are not UTF-8 are stored as they are.
    EXPECT_EQ(EncodeStoredText("a\xFF" "b", 2), "a\xFF");
}

TEST(StoredText, RandomTextsReadBackAsWritten)
{
    // Characters of every kind: ASCII, Latin-1, the Windows-1252 extras, a C1
    // control, characters outside the code page and pieces of mojibake.
    const std::string alphabet[] = {"a", " ", "\xC3\xA4", "\xC3\x9F", "\xE2\x82\xAC", "\xC2\x81", "\xC2\xA4",
                                    "\xC3\x83", kAlmostEqual, "\xF0\x9F\x98\x80", "\xC5\x92", "~"};
    std::mt19937 rng(1252);
    for (int i = 0; i < 2000; ++i) {
        std::vector<std::string> chars;
        std::string text;
        for (int n = static_cast<int>(rng() % 12); n > 0; --n) {
            chars.push_back(alphabet[rng() % std::size(alphabet)]);
            text += chars.back();
        }
        SCOPED_TRACE(text);
        ASSERT_EQ(DecodeStoredText(EncodeStoredText(text)), text);
        const size_t limit = rng() % 16;
        const std::string stored = EncodeStoredText(text, limit);
        ASSERT_LE(stored.size(), limit);
        // What is kept is whole characters from the start, as many as fit.
        const std::string kept = DecodeStoredText(stored);
        std::string prefix;
        size_t k = 0;
        while (k < chars.size() && prefix.size() < kept.size())
            prefix += chars[k++];
        ASSERT_EQ(kept, prefix);
        // (A Windows-1252 form that reads as UTF-8 may cost a character.)
        if (k < chars.size() && text.find("\xC3\x83") == std::string::npos) {
            ASSERT_GT(EncodeStoredText(prefix + chars[k]).size(), limit);
        }
        ASSERT_EQ(FitStoredText(text, limit), kept);
    }
}

TEST(StoredText, FixedFieldsAreZeroFilled)
{
    char field[8];
    std::memset(field, 'x', sizeof field);
    PutStoredField(field, sizeof field, kGroesse + kGroesse);
    EXPECT_EQ(std::string(field, sizeof field), std::string("Gr\xF6\xDF" "eGr\0", 8));
    EXPECT_EQ(GetStoredField(field, sizeof field), kGroesse + "Gr");
    // A field without a terminator is read to its end.
    const char full[4] = {'a', '\xE4', 'b', 'c'};
    EXPECT_EQ(GetStoredField(full, sizeof full), "a\xC3\xA4" "bc");
}

}  // namespace ORV_UNITY_ID
