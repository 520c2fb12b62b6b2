/*
 * Checks how a SheetImport gathers texts from sheet cells into an ordered list and hands them out
 * again. Texts come in directly or through one of three cell readers, which differ in the kinds
 * they accept and in what they do with empty cells. They go out by index, joined into one string,
 * or copied into a NewStr chain. Return value and entries are checked apart, because a cell can be
 * accepted without adding an entry.
 */
#include "spreadsheet/SheetImport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/NewStr.h"

namespace ORV_UNITY_ID {

namespace {

std::vector<std::string> Entries(const SheetImport& s)
{
    std::vector<std::string> out;
    for (size_t i = 0; i < s.Count(); ++i) {
        std::string t;
        EXPECT_TRUE(s.GetText(i, t));
        out.push_back(t);
    }
    return out;
}

// The entries of a chain, walked by their link words.
std::vector<std::string> ChainEntries(const NewStr& chain)
{
    std::vector<std::string> out;
    // Text() points at the first entry's characters, and its link word lies in the four bytes
    // before them. A chain without text gives an empty list.
    const char* link = chain.Text() ? chain.Text() - 4 : nullptr;
    while (link) {
        out.emplace_back(link + 4);
        int32_t next = 0;
        std::memcpy(&next, link, 4);
        // The link word counts four-byte steps from its own address, not from the text: a value of
        // 3 leads 12 bytes on, and 0 ends the chain.
        link = next ? link + 4 * next : nullptr;
    }
    return out;
}

}  // namespace

TEST(SheetImport, GetsAndJoinsTheEntriesOfNonZeroLength)
{
    SheetImport s;
    std::string out = "unchanged";
    EXPECT_EQ(s.JoinTexts(out, " vs. ", false), 0u);
    EXPECT_EQ(out, "unchanged");
    s.AppendText("abc");
    // The empty entry keeps its index and is counted, so "de" is at 2 and the join returns 3, but
    // the join skips it and writes a single separator.
    s.AppendText("");
    s.AppendText("de");
    EXPECT_TRUE(s.GetText(2, out));
    EXPECT_EQ(out, "de");
    EXPECT_FALSE(s.GetText(3, out));
    EXPECT_EQ(out, "de");
    EXPECT_EQ(s.JoinTexts(out, " vs. ", false), 3u);
    EXPECT_EQ(out, "abc vs. de");
    s.JoinTexts(out, " vs. ", true);
    EXPECT_EQ(out, "de vs. abc");
}

TEST(SheetImport, LabelCellsFollowTheHeaderState)
{
    const CellValue text1 = CellValue::Text("t1");
    const CellValue number = CellValue::Double(2.5);
    const CellValue text2 = CellValue::Text("t2");
    {
        SheetImport s;  // state 0: numbers between labels become empty entries
        EXPECT_EQ(s.AppendLabelCell(text1), 1);
        EXPECT_EQ(s.AppendLabelCell(number), 0);
        EXPECT_EQ(s.AppendLabelCell(number), 0);
        // Two numbers after a label bring the state to 2. Once the next label is in, two empty
        // entries stand before it and the state is 0 again.
        EXPECT_EQ(s.headerState, 2);
        EXPECT_EQ(s.AppendLabelCell(text2), 1);
        EXPECT_EQ(Entries(s), (std::vector<std::string>{"t1", "", "", "t2"}));
        EXPECT_EQ(s.headerState, 0);
    }
    {
        SheetImport s(nullptr, -1);  // no labels wanted
        EXPECT_EQ(s.AppendLabelCell(text1), -1);
        EXPECT_EQ(s.AppendLabelCell(number), 0);
        EXPECT_EQ(s.Count(), 0u);
    }
    {
        SheetImport s(nullptr, -2);  // numbers are labels too
        SheetValuePolicies p;
        p.invalidValuePolicy = 0;
        EXPECT_EQ(s.AppendLabelCell(number, p), 1);
        EXPECT_EQ(s.AppendLabelCell(CellValue::Of(CellKind::Error, 1), p), 1);
        EXPECT_EQ(s.AppendLabelCell(CellValue(), p), 1);
        EXPECT_EQ(Entries(s), (std::vector<std::string>{"2.5", "-1", ""}));
    }
}

TEST(SheetImport, CellsAsTextByKind)
{
    struct Case {
        const char* name;
        // Currency counts ten-thousandths, so 15000 reads as 1.5. Dates count days with the time
        // as the fraction: 45292 is 01.01.2024, and a further .5 is noon.
        CellValue cell;
        bool keepEmpty;
        // An error cell returns 0 even when keepEmpty adds an empty entry for it, while a blank
        // text that is dropped still returns 1.
        int result;
        std::vector<std::string> entries;
    } cases[] = {
        {"i2", CellValue::Of(CellKind::I2, -3), false, 1, {"-3"}},
        {"i4", CellValue::Of(CellKind::I4, 70000), false, 1, {"70000"}},
        {"ui1", CellValue::Of(CellKind::UI1, 255), false, 1, {"255"}},
        {"r8", CellValue::Double(0.125), false, 1, {"0.125"}},
        {"r8 large", CellValue::Double(1234567.0), false, 1, {"1.23457e+06"}},
        {"currency", CellValue::Of(CellKind::Currency, 15000), false, 1, {"1.5"}},
        {"bool", CellValue::Bool(true), false, 1, {"TRUE"}},
        {"bool false", CellValue::Bool(false), false, 1, {"FALSE"}},
        {"whole date", CellValue::Real(CellKind::Date, 45292.0), false, 1, {"01.01.2024"}},
        {"date with time", CellValue::Real(CellKind::Date, 45292.5), false, 1, {"01.01.2024 12.00.00"}},
        {"text", CellValue::Text("Zeit"), false, 1, {"Zeit"}},
        {"three blanks", CellValue::Text("   "), false, 1, {}},
        {"three blanks kept", CellValue::Text("   "), true, 1, {"   "}},
        {"empty", CellValue(), false, 1, {}},
        {"empty kept", CellValue(), true, 1, {""}},
        {"error", CellValue::Of(CellKind::Error, 0), false, 0, {}},
        {"error kept", CellValue::Of(CellKind::Error, 0), true, 0, {""}},
    };
    for (const auto& c : cases) {
        SheetImport s;
        SheetValuePolicies p;
        EXPECT_EQ(s.AppendCellAsText(c.cell, c.keepEmpty, p), c.result) << c.name;
        EXPECT_EQ(Entries(s), c.entries) << c.name;
    }
}

TEST(SheetImport, HeaderTextsTakeTextAndEmptyCellsAndKeepEmptyOnesWhenAsked)
{
    SheetImport s;
    EXPECT_EQ(s.AppendHeaderText(CellValue::Text("   "), false), 1);
    EXPECT_EQ(s.AppendHeaderText(CellValue::Double(1), true), 0);
    EXPECT_EQ(s.AppendHeaderText(CellValue(), false), 1);
    EXPECT_EQ(s.AppendHeaderText(CellValue(), true), 1);
    EXPECT_EQ(Entries(s), (std::vector<std::string>{""}));
}

TEST(SheetImport, CopiesTextsAndSourceName)
{
    SheetImport s;
    NewStr chain;
    EXPECT_EQ(s.CopyTextsToChain(chain, false), 1);
    EXPECT_EQ(chain.Text(), nullptr);
    std::string name;
    EXPECT_FALSE(s.CopySourceName(name));

    s.SetSourceName("Tabelle1");
    s.AppendText("a");
    s.AppendText("bc");
    EXPECT_TRUE(s.CopySourceName(name));
    EXPECT_EQ(name, "Tabelle1");
    EXPECT_EQ(s.CopyTextsToChain(chain, true), 3);
    EXPECT_EQ(ChainEntries(chain), (std::vector<std::string>{"Tabelle1", "a", "bc"}));
    // The result is the number of texts plus one whether or not the name is copied, so 3 here goes
    // with a chain of two entries. The copy replaces the earlier chain.
    EXPECT_EQ(s.CopyTextsToChain(chain, false), 3);
    EXPECT_EQ(ChainEntries(chain), (std::vector<std::string>{"a", "bc"}));
}

}  // namespace ORV_UNITY_ID
