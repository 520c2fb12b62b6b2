// The file information's listings: the hex dump's layout to the byte, the
// first 200 lines of a text, the bounded prefix they read, the caption cut
// at 79 characters and the format texts; damaged and cut input never
// breaks them.
#include "data/FileListing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "base/IndexList.h"
#include "base/Utf8Chars.h"
#include "data/AsystExport.h"
#include "data/DataSetStore.h"
#include "data/XtdDataFile.h"
#include "data/xdfile.h"
#include "data/d3DPtrSet.h"
#include "ExportTestUtil.h"
#include "ImportFakes.h"
#include "XdfTestUtil.h"

namespace ORV_UNITY_ID {

namespace {

// Makes the tabs between columns visible as bars, so that expected lines can be read and compared
// as plain text.
std::string Tabs(std::string s)
{
    for (char& c : s)
        if (c == '\t')
            c = '|';
    return s;
}

}  // namespace

TEST(FileListing, HexDumpOfTwentyBytes)
{
    const std::vector<std::string> lines = HexDumpListing("ABCDEFGHIJKLMNOPQRST", false);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "------ 0x0000 (0) ------");
    EXPECT_EQ(lines[1], " 0000:\t41 42 43 44  45 46 47 48\tABCDEFGH");
    EXPECT_EQ(lines[2], " 0008:\t49 4a 4b 4c  4d 4e 4f 50\tIJKLMNOP");
    // A short row is padded with four blanks for each missing byte, here 4 times 4 = 16, before
    // the tab and the text column.
    EXPECT_EQ(lines[3], " 0010:\t51 52 53 54" + std::string(16, ' ') + "\tQRST");
}

TEST(FileListing, HexDumpMarksEverySixtyFourBytesAndStopsAtFourHundredLines)
{
    // 70 bytes fill one block of 64 and begin a second with 6. Byte 0 is a zero and shows as a
    // dot; byte 65 is the second of the new block and shows as ä, converted to UTF-8.
    std::string bytes;
    for (int i = 0; i < 70; ++i)
        bytes += char(i == 0 ? 0 : (i == 65 ? '\xe4' : 'a'));
    const std::vector<std::string> lines = HexDumpListing(bytes, false);
    // Heading, 8 rows, second heading and one row of 6 bytes make 11 lines.
    ASSERT_EQ(lines.size(), 1u + 8u + 1u + 1u);
    EXPECT_EQ(lines[9], "------ 0x0040 (64) ------");
    EXPECT_EQ(Tabs(lines[1]).substr(0, 7), " 0000:|");
    EXPECT_EQ(Tabs(lines[1]).substr(Tabs(lines[1]).size() - 9), "|.aaaaaaa");
    EXPECT_EQ(Tabs(lines[10]), " 0040:|61 e4  61 61 61 61        |aäaaaa");
    // One byte more than the dump shows is enough to bring the closing "...".
    const std::string big(kHexDumpBytes + 1, 'x');
    const std::vector<std::string> many = HexDumpListing(big, false);
    // One heading for every 8 rows, plus the "..." line.
    EXPECT_EQ(many.size(), kHexDumpLines + kHexDumpLines / 8 + 1);
    EXPECT_EQ(many.back(), "...");
    EXPECT_EQ(HexDumpListing("", false).size(), 0u);
    // The flag says that the file goes on behind the given bytes, so even an empty prefix ends
    // with "...".
    EXPECT_EQ(HexDumpListing("", true), std::vector<std::string>{"..."});
}

TEST(FileListing, TextShowsTwoHundredNumberedLines)
{
    std::string text;
    for (int i = 1; i <= 250; ++i)
        text += "Zeile " + std::to_string(i) + "\r\n";
    const std::vector<std::string> lines = TextListing(text, false);
    ASSERT_EQ(lines.size(), 201u);
    // The carriage return of the line end shows as a blank, which is why the expected lines end
    // with one.
    EXPECT_EQ(lines[0], "1: Zeile 1 ");
    EXPECT_EQ(lines[199], "200: Zeile 200 ");
    EXPECT_EQ(lines[200], "...");
    // 251 bytes, cut to 200 characters. The byte 0xe4 lies at character 150 and becomes two bytes
    // of UTF-8, so the limit has to count characters and not bytes.
    const std::string longLine = std::string(150, 'a') + "\xe4" + std::string(100, 'b');
    const std::vector<std::string> one = TextListing(longLine, false);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(Utf8CharCount(one[0]), 203u);  // "1: " and 200 characters
    EXPECT_EQ(one[0].substr(153, 2), "ä");
    EXPECT_EQ(TextListing("a\nb", true), (std::vector<std::string>{"1: a", "2: b", "..."}));
}

TEST(FileListing, ThePrefixReadIsBounded)
{
    const std::string path = ImportTestPath("listing", "gross.bin");
    // The file is 100 bytes longer than the first limit: that read stops at the limit and sets
    // more. The second limit equals the file size, where nothing follows and more must be false.
    WriteFileBytes(path, std::vector<uint8_t>(kHexDumpBytes + 100, 0x41));
    std::string bytes, error;
    bool more = false;
    ASSERT_TRUE(ReadFilePrefix(path.c_str(), kHexDumpBytes, bytes, more, error));
    EXPECT_EQ(bytes.size(), kHexDumpBytes);
    EXPECT_TRUE(more);
    ASSERT_TRUE(ReadFilePrefix(path.c_str(), kHexDumpBytes + 100, bytes, more, error));
    EXPECT_FALSE(more);
    EXPECT_FALSE(ReadFilePrefix((path + ".fehlt").c_str(), 10, bytes, more, error));
    EXPECT_FALSE(error.empty());
}

TEST(FileListing, CaptionAndFormatTexts)
{
    EXPECT_EQ(FileInfoCaption(nullptr), "Datei-Info");
    EXPECT_EQ(FileInfoCaption("Orvanex"), "Datei-Info (Orvanex)");
    // Of the 79 characters, "Datei-Info (" takes 12 and "...)" takes 4, which leaves 63 for the
    // title.
    const std::string title(80, 'T');
    const std::string caption = FileInfoCaption(title.c_str());
    EXPECT_EQ(Utf8CharCount(caption), 79u);
    EXPECT_EQ(caption.substr(caption.size() - 4), "...)");
    const std::string umlauts(80, 'x');
    EXPECT_EQ(Utf8CharCount(FileInfoCaption(("ä" + umlauts).c_str())), 79u);
    // The detail view's caption follows the same rule with its own head, and
    // a cut never splits a character.
    std::string accents;
    // Every character takes two bytes here. The longer head has 23 characters, so 79 - 23 - 4 = 52
    // of them remain, and the last must be whole in front of the dots.
    for (int i = 0; i < 80; ++i)
        accents += "ä";
    const std::string detail = FileInfoCaption(accents.c_str(), "Datei-Info -- Details");
    EXPECT_EQ(Utf8CharCount(detail), 79u);
    EXPECT_EQ(detail.substr(0, 23), "Datei-Info -- Details (");
    EXPECT_EQ(detail.substr(detail.size() - 6), "ä...)");
    // The second value matters only for kind 2, where it is printed as the type.
    const struct {
        int kind;
        long word;
        const char* text;
    } cases[] = {{1, 0, "unbekannt/binär"}, {2, 7, "XDF (Typ = 7)"}, {3, 0, "Asyst Datafile"},
                 {128, 0, "Ascii-Text"},     {64, 0, "unbekannt/binär"}, {70, 0, "Bild: FITS"},
                 {68, 0, "Bild: TIFF"},      {99, 0, "Bild: Kamera-RAW"}};
    for (const auto& c : cases)
        EXPECT_EQ(FileFormatText(c.kind, c.word), c.text) << c.kind;
}

TEST(FileListing, AsystCommentsAndArraysAndADescriptorThatDoesNotMoveOn)
{
    DataSetStore store;
    (void)store.InsertSets(0, 1);
    FillValues(store.GetSet(0)->X, {1, 2, 3});
    FillValues(store.GetSet(0)->Y, {4, 5, 6});
    IndexList sets;
    sets.Add(0);
    const std::string path = ImportTestPath("listing", "asyst.dat");
    // A file left by an earlier run is removed, so that the listing shows this export alone.
    std::remove(path.c_str());
    ASSERT_TRUE(ExportSetsAsAsyst(path.c_str(), false, store, sets, "Probe", [](const char*, const char*) {}));
    std::vector<std::string> lines;
    std::string error;
    ASSERT_TRUE(AsystListing(path.c_str(), lines, error)) << error;
    // X and Y are exported as one array each, both with 3 doubles.
    EXPECT_EQ(lines, (std::vector<std::string>{"2 Kommentar(e):", "  Probe", "  (Exportiert aus Quelmo/Win)",
                                               "2 Array(s):", "  1 x dp.real [3]", "  1 x dp.real [3]"}));
    // A first descriptor of length 0 would never move on.
    std::vector<uint8_t> bytes = FileBytes(path);
    // Kept before the damage, because the loop below cuts and changes the intact file.
    const std::vector<uint8_t> whole = bytes;
    bytes[24 + 2] = 0;
    bytes[24 + 3] = 0;
    WriteFileBytes(path, bytes);
    // The listing still returns true. The error goes into the lines themselves, with its heading
    // as the last but one.
    ASSERT_TRUE(AsystListing(path.c_str(), lines, error));
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2], "Fehler :");
    // Cut at every 64th byte and mutated: each listing ends.
    std::mt19937 rng(1022);
    for (size_t cut = 0; cut <= whole.size(); cut += 64) {
        std::vector<uint8_t> damaged(whole.begin(), whole.begin() + std::ptrdiff_t(cut));
        // The changes stay within the first 1024 bytes, or within the whole file when it is
        // shorter. An empty file is left alone, as there is no byte to pick.
        for (int k = 0; k < 4 && !damaged.empty(); ++k)
            damaged[rng() % std::min<size_t>(damaged.size(), 1024)] = uint8_t(rng());
        WriteFileBytes(path, damaged);
        // Cleared so that the bound below judges the lines of this round alone.
        lines.clear();
        (void)AsystListing(path.c_str(), lines, error);
        EXPECT_LE(lines.size(), 2u + 0xFFFFu + 1024u) << cut;
    }
}

TEST(FileListing, XdfObjectsWithTheirNesting)
{
    const std::string path = ImportTestPath("listing", "objekte.xdf");
    // The writer lives in its own block and is closed there, so the file is complete before it is
    // listed.
    std::remove(path.c_str());
    {
        XtdDataFile w;
        ASSERT_EQ(w.Create(path.c_str(), 0, "Messreihe"), nullptr);
        d3DSet set;
        FillValues(set.X, {1, 2});
        FillValues(set.Y, {3, 4});
        set.Set2D(true);
        ASSERT_EQ(w.WriteDataSet(set, 2, 0, "Satz", 0), nullptr);
        ASSERT_EQ(w.WriteArray(set.Y, 0, 0), nullptr);
        ASSERT_EQ(w.Close(true), nullptr);
    }
    std::vector<std::string> lines;
    int first = -1;
    long kind = -1;
    std::string error;
    ASSERT_TRUE(XdfListing(path.c_str(), lines, first, kind, error)) << error;
    // The index of the first object line, after the comment heading, the comment and the
    // "Objekte:" heading.
    EXPECT_EQ(first, 3);
    // Three lines of text, the data set, its two arrays X and Y, and the array written on its own.
    ASSERT_EQ(lines.size(), 7u) << ::testing::PrintToString(lines);
    EXPECT_EQ(lines[0], "Kommentar:");
    EXPECT_EQ(lines[1], "Messreihe");
    EXPECT_EQ(lines[2], "Objekte:");
    // The " . " marks an object nested in the one above. The set has no such mark, its two arrays
    // do, and the last array stands at the top level again.
    EXPECT_NE(lines[3].substr(0, 2), " .");
    EXPECT_NE(lines[3].find(" (ID = 14)\tSatz"), std::string::npos);
    EXPECT_EQ(lines[4].substr(0, 3), " . ");
    EXPECT_NE(lines[4].find("(ID = 13)"), std::string::npos);
    EXPECT_EQ(lines[5].substr(0, 3), " . ");
    EXPECT_EQ(lines[6].substr(0, 7), " Array ");
    EXPECT_NE(lines[6].find("(ID = 13)"), std::string::npos);
    // The kind that XdfListing reports is the number the format text prints.
    EXPECT_EQ(FileFormatText(2, kind), "XDF (Typ = " + std::to_string(kind) + ")");
    EXPECT_FALSE(XdfListing((path + ".fehlt").c_str(), lines, first, kind, error));
    // Cut at every 64th byte and mutated: the listing ends or refuses.
    const std::vector<uint8_t> whole = FileBytes(path);
    // The seed is fixed, so every run damages the file in the same way and a failure can be
    // repeated from the cut that is printed.
    std::mt19937 rng(139);
    for (size_t cut = 0; cut <= whole.size(); cut += 64) {
        std::vector<uint8_t> damaged(whole.begin(), whole.begin() + std::ptrdiff_t(cut));
        for (int k = 0; k < 3 && !damaged.empty(); ++k)
            damaged[rng() % damaged.size()] = uint8_t(rng());
        WriteFileBytes(path, damaged);
        (void)XdfListing(path.c_str(), lines, first, kind, error);
        EXPECT_LE(lines.size(), 3u + xdfile::kHeaderEntries * 64) << cut;
    }
}

// Cut and mutated inputs: every listing ends, bounded by what it was given.
TEST(FileListing, DamagedInputListsWithinItsBounds)
{
    std::mt19937 rng(73);
    std::string base;
    for (int i = 0; i < 5000; ++i)
        base += char(rng());
    // The first round passes an empty text, which must also stay within the bounds.
    for (size_t cut = 0; cut < base.size(); cut += 64) {
        std::string bytes = base.substr(0, cut);
        if (!bytes.empty())
            bytes[rng() % bytes.size()] = char(rng());
        EXPECT_LE(HexDumpListing(bytes, false).size(), kHexDumpLines + kHexDumpLines / 8 + 1);
        // The one extra line is for a closing "...".
        EXPECT_LE(TextListing(bytes, false).size(), kTextListingLines + 1);
        // The 8 leaves room for the line number in front of the text, such as the five characters
        // of "200: ".
        for (const std::string& line : TextListing(bytes, false))
            EXPECT_LE(Utf8CharCount(line), kTextLineChars + 8);
    }
}

}  // namespace ORV_UNITY_ID
