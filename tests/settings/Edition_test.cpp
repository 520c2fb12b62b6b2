/*
 * Checks how the parent name in message texts is exchanged for the program's own name, and the
 * fixed texts of this edition. ReplaceParentName returns true if it replaced something, and the
 * holder's text then points into the holder's buffer. Otherwise it points at the caller's
 * unchanged text.
 */
#include "settings/Edition.h"

#include <gtest/gtest.h>

#include <string>

namespace ORV_UNITY_ID {

namespace {

std::string Repeat(const std::string& s, int n)
{
    std::string out;
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

}  // namespace

TEST(ReplaceParentName, ReplacesEveryOccurrence)
{
    struct Case {
        std::string text;
        std::string expected;
    };
    // The new name is one letter longer, so each hit makes the text grow: 25 names in a row go
    // from 150 to 175 characters.
    const Case cases[] = {
        {"Die Datei enthält kein Quelmo-Projekt!", "Die Datei enthält kein Orvanex-Projekt!"},
        {"Quelmo und Quelmo", "Orvanex und Orvanex"},
        {"QuelmoQuelmo", "OrvanexOrvanex"},
        {Repeat("Quelmo ", 25), Repeat("Orvanex ", 25)},
        {Repeat("Quelmo", 25), Repeat("Orvanex", 25)},
    };
    for (const Case& c : cases) {
        ParentNameResult result;
        ASSERT_TRUE(ReplaceParentName(c.text.c_str(), result)) << c.text;
        EXPECT_EQ(std::string(result.text), c.expected);
        EXPECT_EQ(result.text, result.buffer.c_str());
    }
}

TEST(ReplaceParentName, LeavesOtherTextsAlone)
{
    for (const char* text : {"", "Kein Name", "quelmo", "QUELMO", "Quelm o", "Quelm"}) {
        ParentNameResult result;
        EXPECT_FALSE(ReplaceParentName(text, result)) << text;
        // Both sides are char pointers, so this compares addresses: the very same text is handed
        // back, not a copy.
        EXPECT_EQ(result.text, text);
    }
    ParentNameResult result;
    EXPECT_FALSE(ReplaceParentName(nullptr, result));
    EXPECT_EQ(result.text, nullptr);
}

TEST(ReplaceParentName, HolderCanBeUsedAgainOnItsOwnResult)
{
    ParentNameResult result;
    ASSERT_TRUE(ReplaceParentName("Quelmo: Quelmo", result));
    // The argument lies in the holder's own buffer, so the search must finish before the buffer is
    // touched.
    EXPECT_FALSE(ReplaceParentName(result.text, result));
    EXPECT_STREQ(result.text, "Orvanex: Orvanex");

    std::string text = "Quelmo-Projekt";
    ReplaceParentNameInPlace(text);
    EXPECT_EQ(text, "Orvanex-Projekt");
}

TEST(Edition, Constants)
{
    EXPECT_STREQ(GetProductName(), "Orvanex");
    EXPECT_STREQ(GetAppClassName(), "OrvanexApp");
    EXPECT_STREQ(GetVersionText(), "Version 0.9.6 (64-Bit)");
    EXPECT_STREQ(GetProductKey(), "Software\\Morwent\\Orvanex");
    EXPECT_STREQ(GetIniName(), "Orvanex.ini");
    EXPECT_STREQ(GetOpticsUnavailableText(), "In Orvanex sind keine Optik-Funktionen verfügbar!");
}

}  // namespace ORV_UNITY_ID
