/*
 * Checks the container both as raw bytes and through its own reader: golden dumps, length limits,
 * directory growth, queries, cursor walks and the upgrade of version 1 files. Writing, opening and
 * seeking return null on success and an error text otherwise, hence the comparisons with nullptr.
 * Tests that look at a finished file first end the writer, by Close(true) or by leaving its scope,
 * and then open the path again. Many expected numbers follow from one layout: the title at offset
 * 40, directory entries of 8 bytes from offset 120 and records from 1024, which leaves (1024 -
 * 120) / 8 = 113 entries in the header.
 */
#include "data/xdfile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/LeBytes.h"
#include "data/DataFileError.h"
#include "data/XtdDataFile.h"
#include "support/TestEnv.h"
#include "XdfTestUtil.h"

namespace ORV_UNITY_ID {

namespace {

// Writes n short strings "r<i>" with key i.
void WriteStrings(xdfile& f, int n)
{
    // Keys start at 0 again on each call, so two calls on one file leave duplicate keys. A failed
    // ASSERT leaves only this helper; the calling test goes on.
    for (int i = 0; i < n; ++i) {
        std::string text = "r" + std::to_string(i);
        ASSERT_EQ(f.WriteCString(text.c_str(), static_cast<uint16_t>(i), 1), nullptr) << i;
    }
}

}  // namespace

TEST(xdfile, EmptyFinishedContainerMatchesGoldenBytes)
{
    std::string path = TestTempPath("empty.xdf");
    XtdDataFile f;
    ASSERT_EQ(f.Create(path.c_str(), 0x50726A01, "Leer"), nullptr);
    EXPECT_EQ(f.CountEntries(0), 0u);
    EXPECT_EQ(f.Close(true), nullptr);

    // Numbers are little-endian: the kind 0x50726A01 stands as 01 6a 72 50 at offset 4. The word
    // at offset 16 is the end of the stored data, here 1024 because no record follows the header.
    // The title starts at offset 40.
    std::vector<uint8_t> golden = Hex(
        "14 bb a6 17  01 6a 72 50  08 00 00 00  00 04 00 00  00 04 00 00 "
        "00 00 00 00  00 00 00 00  00 00 00 00  00 00 00 00  00 00 00 00 "
        "4c 65 65 72");
    golden.resize(1024, 0);
    EXPECT_EQ(FileBytes(path), golden);
    // The same dump is kept as a sample file beside the tests.
    EXPECT_EQ(FileBytes(TestSourcePath(__FILE__, "corpus/xdf/empty.xdf")), golden);
}

TEST(xdfile, CreateRefusesExistingFileAndCutsLongTitle)
{
    std::string path = TestTempPath("exists.xdf");
    WriteFileBytes(path, {1, 2, 3});
    XtdDataFile f;
    // A refused Create must neither truncate the file that is there nor spoil the object: the same
    // f creates another container below.
    EXPECT_STREQ(f.Create(path.c_str(), 0, "t"), "Zieldatei existiert schon");
    EXPECT_EQ(FileBytes(path).size(), 3u);

    // "ä" is one byte in Windows-1252 and fits; "≈" has no code there, the
    // title is stored as UTF-8 and its three bytes would end at byte 81.
    std::string title = std::string(78, 'a') + "\xC3\xA4";
    ASSERT_EQ(f.Create(TestTempPath("title.xdf").c_str(), 0, title.c_str()), nullptr);
    EXPECT_EQ(std::string(f.GetTitle()), title);
    XtdDataFile g;
    ASSERT_EQ(g.Create(TestTempPath("title2.xdf").c_str(), 0, (std::string(78, 'a') + "\xE2\x89\x88").c_str()),
              nullptr);
    EXPECT_EQ(std::string(g.GetTitle()), std::string(78, 'a'));
}

TEST(xdfile, RecordLayoutsMatchGoldenBytes)
{
    std::string path = TestTempPath("records.xdf");
    XtdDataFile f;
    ASSERT_EQ(f.Create(path.c_str(), 0, ""), nullptr);
    ASSERT_EQ(f.WriteCString("ab", 7, 1), nullptr);           // odd length: pad byte
    ASSERT_EQ(f.WriteCString("abc", 8, 31), nullptr);         // even length: none
    // The directory below shows what becomes of the argument 1: the record is an ordinary string
    // of type 1, but its key is 0x8121.
    ASSERT_EQ(f.WriteFileName("x.fit", 1), nullptr);
    const uint8_t block[3] = {0xAA, 0xBB, 0xCC};
    ASSERT_EQ(f.WriteBlock(XdfLayerNames, block, 3, 9), nullptr);  // blocks are not padded
    // A chain of "ab" and "cd": link word 2, "ab\0", filler, link word 0, "cd\0".
    uint8_t chain[16] = {2, 0, 0, 0, 'a', 'b', 0, 0xEE, 0, 0, 0, 0, 'c', 'd', 0, 0};
    // The pointer goes to the first text, behind the link word, yet the length 15 counts that word
    // too: 4 bytes of link and 11 of text area. The writer must therefore reach back 4 bytes
    // before the pointer, and it stores the word (2) behind the text. As 15 is odd, a pad byte
    // ends the record.
    ASSERT_EQ(f.WriteString(reinterpret_cast<const char*>(chain + 4), 15, 10, xdfile::kChainForm), nullptr);
    EXPECT_EQ(f.Close(true), nullptr);

    std::vector<uint8_t> bytes = FileBytes(path);
    std::vector<uint8_t> records = Slice(bytes, 1024, bytes.size());
    EXPECT_EQ(records, Hex("03 00 61 62 00 00 "
                           "04 00 00 00 61 62 63 00 "
                           "06 00 78 2e 66 69 74 00 "
                           "03 00 00 00 aa bb cc "
                           "0f 00 00 00 61 62 00 ee 00 00 00 00 63 64 00 02 00 00 00 00"));
    // Directory entries {type, key, offset}.
    EXPECT_EQ(Slice(bytes, 120, 40), Hex("01 00 07 00 00 04 00 00 "
                                         "1f 00 08 00 06 04 00 00 "
                                         "01 00 21 81 0e 04 00 00 "
                                         "2a 00 09 00 16 04 00 00 "
                                         "1f 00 0a 00 1d 04 00 00"));
    // Blocks are not padded: the chain starts at an odd offset.
    EXPECT_EQ(GetU32LE(&bytes[16]), 1024u + records.size());
}

TEST(xdfile, StringLengthLimitsOfTheTwoForms)
{
    XtdDataFile f;
    ASSERT_EQ(f.Create(TestTempPath("long.xdf").c_str(), 0, ""), nullptr);
    std::string text(65534, 'x');  // 65535 bytes with the terminator
    ASSERT_EQ(f.WriteCString(text.c_str(), 0, 1), nullptr);
    uint32_t next = f.NextFreeOffset();
    // The length word has 16 bits and counts the terminator, so 65535 is the largest value it
    // takes. That is odd, so one pad byte makes it 65536 behind the 2-byte length word.
    EXPECT_EQ(next, 1024u + 2 + 65536);
    text += 'x';
    EXPECT_STREQ(f.WriteCString(text.c_str(), 0, 1), "Maximale Stringlänge überschritten");
    // A refused string leaves no trace: no space used, no directory entry, and the container stays
    // open for the next write.
    EXPECT_EQ(f.NextFreeOffset(), next);
    EXPECT_EQ(f.CountEntries(0), 1u);
    EXPECT_TRUE(f.IsOpen());
    EXPECT_EQ(f.WriteCString(text.c_str(), 0, 31), nullptr);  // the u32 form takes it
    // The size does not fit the 32-bit length word. The literal has just two bytes, so the check
    // has to come before any byte is read.
    EXPECT_STREQ(f.WriteString("x", uint64_t(1) << 32, 0, 31), "Maximale Stringlänge überschritten");
    EXPECT_STREQ(f.WriteBlock(5, "x", uint64_t(1) << 32, 0),
                 "Ungültige Datenobjektgröße (aus neuerer Programm-Version oder beschädigter Datei)");
    EXPECT_EQ(f.CountEntries(0), 2u);
}

TEST(xdfile, DirectoryGrowsByContinuationBlocks)
{
    XtdDataFile f;
    ASSERT_EQ(f.Create(TestTempPath("grow.xdf").c_str(), 0, ""), nullptr);
    // Entries 0 to 111 now hold strings and entry 112, the last of the header, is still free. It
    // cannot take a record, because the link to the next directory block needs it.
    WriteStrings(f, 112);
    EXPECT_EQ(f.LastEntry(), 112u);
    uint32_t reserved = f.NextFreeOffset();
    WriteStrings(f, 1);  // the 113th record
    xdfile::Entry link = f.GetEntry(112);
    EXPECT_EQ(link.type, XdfContinuation);
    EXPECT_EQ(link.key, 226);
    EXPECT_EQ(link.offset, reserved);
    // The key of a continuation entry is the number of entries in its block: 226 * 8 = 1808 bytes,
    // reserved at the old end of the data. The string that caused the growth comes after the
    // block, and the last entry becomes 112 + 226 = 338.
    EXPECT_EQ(f.GetEntry(113).offset, reserved + 1808);
    EXPECT_EQ(f.LastEntry(), 338u);

    // Entries 113 to 337 hold records 113 to 337; entry 338 is the last one
    // left, so the 338th record grows the directory again.
    WriteStrings(f, 337 - 113);
    uint32_t second = f.NextFreeOffset();
    WriteStrings(f, 1);
    EXPECT_EQ(f.GetEntry(338).type, XdfContinuation);
    EXPECT_EQ(f.GetEntry(338).key, 256);
    EXPECT_EQ(f.GetEntry(338).offset, second);
    EXPECT_EQ(f.GetEntry(339).offset, second + 2048);
    EXPECT_EQ(f.CountEntries(XdfString), 338u);
}

TEST(xdfile, ThousandMixedRecordsRoundTrip)
{
    std::string path = TestTempPath("thousand.xdf");
    std::vector<xdfile::Entry> written;
    {
        XtdDataFile f;
        ASSERT_EQ(f.Create(path.c_str(), 7, "Tausend"), nullptr);
        for (int i = 0; i < 1000; ++i) {
            // Lengths run from 0 to 36, so empty texts and both odd and even sizes occur in the
            // mix.
            std::string text(static_cast<size_t>(i % 37), char('a' + i % 26));
            uint16_t key = static_cast<uint16_t>(i * 7);
            const char* error = nullptr;
            switch (i % 3) {
            case 0: error = f.WriteCString(text.c_str(), key, 1); break;
            case 1: error = f.WriteCString(text.c_str(), key, 31); break;
            default: error = f.WriteBlock(static_cast<uint16_t>(13 + i % 20), text.data(), text.size(), key);
            }
            ASSERT_EQ(error, nullptr);
        }
        // Taken while the writer is still open, free entries included, so that the reader must
        // find the whole directory unchanged and not just the used part.
        for (uint32_t i = 0; i <= f.LastEntry(); ++i)
            written.push_back(f.GetEntry(i));
    }  // the destructor finishes the modified container
    XtdDataFile r;
    ASSERT_EQ(r.Open(path.c_str(), 0), nullptr);
    EXPECT_EQ(r.GetKind(), 7u);
    EXPECT_STREQ(r.GetTitle(), "Tausend");
    ASSERT_EQ(r.LastEntry() + 1, written.size());
    for (uint32_t i = 0; i <= r.LastEntry(); ++i) {
        xdfile::Entry e = r.GetEntry(i);
        EXPECT_EQ(e.type, written[i].type) << i;
        EXPECT_EQ(e.key, written[i].key) << i;
        EXPECT_EQ(e.offset, written[i].offset) << i;
    }
    EXPECT_EQ(r.CountEntries(0), 1000u + 4);  // four continuation entries
    // Every block reads back with its bytes.
    for (int i = 2; i < 1000; i += 3 * 41) {
        std::string text(static_cast<size_t>(i % 37), char('a' + i % 26));
        // The keys of the written records are unique, so the key leads to the entry. ReadBlockInto
        // wants the position among the records of one type, not the entry index, hence the
        // conversion by GetOrdinal.
        int32_t ordinal = r.GetOrdinal(r.FindKey(static_cast<uint16_t>(i * 7), 0), 0);
        NewMem<char> buffer;
        uint16_t key = 0;
        uint32_t size = 0;
        ASSERT_EQ(r.ReadBlockInto(ordinal, static_cast<uint16_t>(13 + i % 20), buffer, &key, &size), nullptr);
        EXPECT_EQ(std::string(buffer.Data(), size), text);
        EXPECT_EQ(key, i * 7);
    }
}

TEST(xdfile, ReadWriteOpenAppendsBehindStoredRecords)
{
    std::string path = TestTempPath("append.xdf");
    {
        XtdDataFile f;
        ASSERT_EQ(f.Create(path.c_str(), 0, ""), nullptr);
        WriteStrings(f, 200);
    }
    {
        XtdDataFile f;
        ASSERT_EQ(f.Open(path.c_str(), 1), nullptr);
        // Opening with 1 allows writing and reports share mode 1; opening with 0, as below,
        // reports -1.
        EXPECT_EQ(f.ShareMode(), 1);
        WriteStrings(f, 200);
    }
    XtdDataFile r;
    ASSERT_EQ(r.Open(path.c_str(), 0), nullptr);
    EXPECT_EQ(r.ShareMode(), -1);
    EXPECT_EQ(r.CountEntries(XdfString), 400u);
    // Ordinal 399 is the last of the 400 strings. Its key is 199, not 399, since the second
    // WriteStrings counted from 0 again. An ordinal past the end gives 0xFFFF.
    EXPECT_EQ(r.GetEntryKey(399, XdfString), 199);
    EXPECT_EQ(r.GetEntryKey(400, XdfString), 0xFFFF);
}

TEST(xdfile, VersionOneFileOpensUpgraded)
{
    std::vector<uint8_t> bytes(1024 + 8, 0);
    PutU32LE(&bytes[0], xdfile::kMagicV1);
    PutU32LE(&bytes[8], 8);
    PutU32LE(&bytes[12], 1024);
    PutU32LE(&bytes[16], 1024 + 8);
    // Nonzero filler in bytes 20 to 39 shows that the upgrade clears them; with zeros here the
    // check after closing would prove nothing.
    for (int i = 20; i < 40; ++i)
        bytes[i] = 0x5A;
    // Entry 0 holds a block; entry 1 is free; entry 2 is stale.
    PutU16LE(&bytes[120], XdfLayerNames);
    PutU32LE(&bytes[124], 1024);
    PutU16LE(&bytes[136], XdfArray);
    PutU32LE(&bytes[140], 1024);
    PutU32LE(&bytes[1024], 4);
    std::string path = TestTempPath("v1.xdf");
    WriteFileBytes(path, bytes);

    XtdDataFile f;
    ASSERT_EQ(f.Open(path.c_str(), 1), nullptr);
    // The directory of a version 1 file ends at its first free entry. Entry 2 behind it still
    // names a type and an offset, and opening must wipe it, or the stale entry would count as a
    // record.
    EXPECT_EQ(f.GetEntryType(2), 0);
    EXPECT_EQ(f.FirstFree(), 1u);
    ASSERT_EQ(f.Close(true), nullptr);
    std::vector<uint8_t> after = FileBytes(path);
    EXPECT_EQ(GetU32LE(&after[0]), xdfile::kMagic);
    EXPECT_EQ(after.size(), bytes.size());
    EXPECT_EQ(Slice(after, 20, 20), std::vector<uint8_t>(20, 0));
    EXPECT_EQ(Slice(after, 136, 8), std::vector<uint8_t>(8, 0));
    EXPECT_EQ(MagicVersion(xdfile::kMagicV1), 1);
    EXPECT_EQ(MagicVersion(xdfile::kMagic), 2);
    EXPECT_EQ(MagicVersion(0), 0);
}

TEST(xdfile, DirectoryQueries)
{
    XtdDataFile f;
    ASSERT_EQ(f.Create(TestTempPath("queries.xdf").c_str(), 0, ""), nullptr);
    const uint8_t head[84] = {};
    ASSERT_EQ(WriteRawRecord(f, XdfDataSet, std::vector<uint8_t>(head, head + 84), 5), nullptr);
    ASSERT_EQ(f.WriteCString("s", 6, 1), nullptr);
    ASSERT_EQ(WriteRawRecord(f, XdfDataSet, std::vector<uint8_t>(head, head + 84), 6), nullptr);
    EXPECT_EQ(f.CountDataSets(0), 2u);
    // Key 0 counts data sets of any key. With key 6 only entry 2 counts, although the string in
    // entry 1 has that key too.
    EXPECT_EQ(f.CountDataSets(6), 1u);
    EXPECT_EQ(f.FindEntry(1, XdfDataSet), 2);
    EXPECT_EQ(f.FindEntry(2, XdfDataSet), -1);
    EXPECT_EQ(f.FindKey(6, 0), 1);
    // The second argument of FindKey is the entry where the search starts: from 0 it meets the
    // string in entry 1, from 2 the data set.
    EXPECT_EQ(f.FindKey(6, 2), 2);
    EXPECT_EQ(f.FindKey(99, 0), -1);
    // Type 0 stands for the entry's own type: entry 2 is the second data set, so its ordinal is 1.
    // A type that does not match, a free entry and an index outside the directory give -1.
    EXPECT_EQ(f.GetOrdinal(2, 0), 1);
    EXPECT_EQ(f.GetOrdinal(2, XdfString), -1);
    EXPECT_EQ(f.GetOrdinal(3, 0), -1);
    EXPECT_EQ(f.GetOrdinal(500, 0), -1);
    EXPECT_EQ(f.CurrentType(), XdfDataSet);
    EXPECT_EQ(f.NextEntry(), XdfString);
    EXPECT_EQ(f.GetCurrentKey(), 6);
    EXPECT_EQ(f.GetEntryType(1000), 0);
    EXPECT_STREQ(xdfile::EntryTypeName(0), "unbekannt");
    EXPECT_STREQ(xdfile::EntryTypeName(1), "String (64K)");
    EXPECT_STREQ(xdfile::EntryTypeName(17), "Gaußpeak");
    EXPECT_STREQ(xdfile::EntryTypeName(26), "Erweiterung Inhaltsverzeichnis");
    EXPECT_STREQ(xdfile::EntryTypeName(39), "Farb- und Histogrammeinstellungen");
    EXPECT_STREQ(xdfile::EntryTypeName(42), "Ebenennamen");
    EXPECT_STREQ(xdfile::EntryTypeName(43), "unbekannt");
}

TEST(xdfile, CursorWalksOverContinuationEntries)
{
    std::string path = TestTempPath("walk.xdf");
    {
        XtdDataFile f;
        ASSERT_EQ(f.Create(path.c_str(), 0, ""), nullptr);
        // Two strings more than the header holds: keys 0 to 111 lie in entries 0 to 111, the
        // continuation in 112, keys 112 and 113 in entries 113 and 114.
        WriteStrings(f, 114);
    }
    XtdDataFile r;
    ASSERT_EQ(r.Open(path.c_str(), 0), nullptr);
    r.SetCursor(111);
    EXPECT_EQ(r.NextEntry(), XdfString);
    EXPECT_EQ(r.Cursor(), 113u);  // entry 112 is the continuation
    r.SetCursor(112);
    // With -1 the search runs from the cursor instead of by ordinal. The cursor stands on the
    // continuation, which is passed over.
    ASSERT_EQ(r.SeekEntry(-1, XdfString), nullptr);
    EXPECT_EQ(r.Cursor(), 113u);
    EXPECT_EQ(r.GetCurrentKey(), 112);
    EXPECT_EQ(r.FindEntry(112, XdfString), 113);
    EXPECT_EQ(r.NextEntry(), XdfString);
    // The cursor has left the last string and meets a free entry, type 0; a search from there
    // finds no further string and reports the end of the file.
    EXPECT_EQ(r.NextEntry(), 0);
    EXPECT_STREQ(r.SeekEntry(-1, XdfString), "Unerwartet Dateiende erreicht");
}

}  // namespace ORV_UNITY_ID
