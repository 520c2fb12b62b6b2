// String records through NewStr: plain strings, chains, file names, block
// strings and chained blocks, and damaged string records.
#include "data/xdfile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/LeBytes.h"
#include "base/MemChain.h"
#include "base/NewStr.h"
#include "data/XtdDataFile.h"
#include "support/TestEnv.h"
#include "XdfTestUtil.h"

namespace ORV_UNITY_ID {

namespace {

// Strings, chains, file names and blocks are written, the file is reopened, and the text is read
// back into a NewStr. The same NewStr is often used for several reads, so each test also shows
// that old content does not survive. Indexes count within one record type, which is why a record
// written third can be read with index 0. The last test writes damaged records raw and expects an
// error text or a properly ended string.
class XdfStringRecords : public XdfWriteThenRead {
protected:
    XdfStringRecords() : XdfWriteThenRead("strings.xdf") {}
};

std::vector<std::string> Entries(const NewStr& s)
{
    std::vector<std::string> out;
    // The index runs until MultiStrEntry returns null behind the last entry.
    for (int i = 0; const char* e = MultiStrEntry(s, i); ++i)
        out.emplace_back(e);
    return out;
}

}  // namespace

TEST_F(XdfStringRecords, PlainStringsRoundTrip)
{
    ASSERT_EQ(w_.WriteCString("Orion", 1, 1), nullptr);
    // A null text still gets its record, which reads back as an empty string, so the indexes of
    // later strings do not shift.
    ASSERT_EQ(w_.WriteCString(nullptr, 2, 1), nullptr);
    ASSERT_EQ(w_.WriteCString("Plejaden äöü", 3, 31), nullptr);
    Reopen();
    NewStr s = NewStr::InitCopy("alt");
    ASSERT_EQ(r_.ReadCString(0, s), nullptr);
    EXPECT_STREQ(s.Text(), "Orion");
    ASSERT_EQ(r_.ReadCString(1, s), nullptr);
    EXPECT_STREQ(s.Text(), "");
    // Form 31 is another record type than form 1, so this is index 0 again, and ReadCString with
    // index 2 finds nothing.
    ASSERT_EQ(r_.ReadStrings(0, s), nullptr);
    EXPECT_STREQ(s.Text(), "Plejaden äöü");
    EXPECT_EQ(MultiStrCount(s.Text()), 1);
    EXPECT_STREQ(r_.ReadCString(2, s),
                 "Format nicht bekannt (Objekt-Index aus neuerer Programm-Version oder beschädigter Datei)");
    EXPECT_STREQ(s.Text() ? s.Text() : "", "");  // emptied on failure
}

TEST_F(XdfStringRecords, ChainsRoundTripWithGoldenLayout)
{
    NewStr chain = NewStr::InitCopy("ab");
    chain.AddEntry("cd");
    chain.AddEntry("Spalte 3");
    ASSERT_EQ(w_.WriteStringObject(&chain, 4), nullptr);
    // A null object is stored as a chain with a single empty entry.
    ASSERT_EQ(w_.WriteStringObject(nullptr, 5), nullptr);
    NewStr two = NewStr::InitCopy("ab");
    two.AddEntry("cd");
    ASSERT_EQ(w_.WriteStringObject(&two, 6), nullptr);
    Reopen();

    // A chain that held more entries before is replaced whole.
    NewStr s = NewStr::InitCopy("x");
    s.AddEntry("y");
    s.AddEntry("z");
    s.AddEntry("w");
    ASSERT_EQ(r_.ReadStrings(0, s), nullptr);
    EXPECT_EQ(Entries(s), (std::vector<std::string>{"ab", "cd", "Spalte 3"}));
    ASSERT_EQ(r_.ReadStrings(1, s), nullptr);
    EXPECT_EQ(Entries(s), (std::vector<std::string>{""}));

    std::vector<uint8_t> bytes = FileBytes(path_);
    uint32_t at = r_.GetEntry(2).offset;
    // After the length 15 come "ab" padded to 4 bytes, the zero link of the second entry, and
    // "cd". The first entry's link, 2 words or 8 bytes, is stored last. One more zero brings the
    // 19 bytes to an even 20.
    EXPECT_EQ(Slice(bytes, at, 20), Hex("0f 00 00 00 61 62 00 00 00 00 00 00 63 64 00 02 00 00 00 00"));
}

TEST_F(XdfStringRecords, FileNamesCarryTheirFlagInTheKey)
{
    ASSERT_EQ(w_.WriteFileName("/daten/m31.fit", 0), nullptr);
    ASSERT_EQ(w_.WriteFileName("C:\\bilder\\m42.fit", 1), nullptr);
    ASSERT_EQ(w_.WriteCString("kein Name", 7, 1), nullptr);
    Reopen();
    NewStr s;
    // The start value 9 is neither flag, so the 0 below must come from the read.
    uint8_t flag = 9;
    ASSERT_EQ(r_.ReadFileName(0, s, &flag), nullptr);
    EXPECT_STREQ(s.Text(), "/daten/m31.fit");
    EXPECT_EQ(flag, 0);
    ASSERT_EQ(r_.ReadFileName(1, s, &flag), nullptr);
    EXPECT_STREQ(s.Text(), "C:\\bilder\\m42.fit");
    EXPECT_EQ(flag, 1);
    // The third record is a string too, but its key 7 does not mark a file name, so it is refused.
    EXPECT_STREQ(r_.ReadFileName(2, s, &flag), "Dateinamenseintrag nicht gefunden!");
}

TEST_F(XdfStringRecords, BlockStringsAndChainedBlocks)
{
    // The length 7 leaves out the terminator; reading it as a string has to add one.
    ASSERT_EQ(w_.WriteBlock(XdfRtf, "{\\rtf1}", 7, 3), nullptr);
    MemChain chain;
    std::memcpy(chain.AddBlock(3), "abc", 3);
    // An empty block in the middle must neither end the chain nor leave a trace: 3 + 0 + 2 gives
    // the stored size 5.
    chain.AddBlock(0);
    std::memcpy(chain.AddBlock(2), "de", 2);
    ASSERT_EQ(w_.WriteChain(XdfLayerNames, chain, 8), nullptr);
    Reopen();
    NewStr s;
    uint16_t key = 0;
    ASSERT_EQ(r_.ReadBlockString(0, XdfRtf, s, &key), nullptr);
    EXPECT_STREQ(s.Text(), "{\\rtf1}");
    EXPECT_EQ(key, 3);
    ASSERT_EQ(r_.ReadBlockString(0, XdfLayerNames, s, &key), nullptr);
    EXPECT_STREQ(s.Text(), "abcde");
    EXPECT_EQ(key, 8);
    EXPECT_EQ(Slice(FileBytes(path_), r_.GetEntry(1).offset, 9), Hex("05 00 00 00 61 62 63 64 65"));
}

TEST_F(XdfStringRecords, DamagedStringRecordsGiveCodes)
{
    // A chain whose first link word points past its block.
    ASSERT_EQ(WriteRawRecord(w_, XdfStrings, Hex("0c 00 00 00 61 00 00 00 62 00 00 00 40 00 00 00")), nullptr);
    // A string without terminator.
    ASSERT_EQ(WriteRawRecord(w_, XdfString, Hex("03 00 61 62 63 00")), nullptr);
    // A string longer than the file.
    ASSERT_EQ(WriteRawRecord(w_, XdfStrings, Hex("ff ff ff 7f 61")), nullptr);
    Reopen();
    NewStr s = NewStr::InitCopy("alt");
    // The 12 bytes end with the first link, 0x40. That is 64 words or 256 bytes, far outside the
    // block.
    EXPECT_STREQ(r_.ReadStrings(0, s),
                 "Ungültige Datenobjektgröße (aus neuerer Programm-Version oder beschädigter Datei)");
    // After the failure no part of the chain may remain: the text is either null or a single
    // entry.
    EXPECT_EQ(MultiStrCount(s.Text()), s.Text() ? 1 : 0);
    ASSERT_EQ(r_.ReadCString(0, s), nullptr);
    // The stored length 3 has no room for a terminator, so the reader has to end the text itself.
    EXPECT_STREQ(s.Text(), "abc");
    EXPECT_STREQ(r_.ReadStrings(1, s), "Unerwartet Dateiende erreicht");
    // The record claims 0x7fffffff bytes. The small capacity shows that the length is checked
    // against the file before memory of that size is taken.
    EXPECT_LT(s.Capacity(), 1000u);
    NewStr block;
    EXPECT_STREQ(r_.ReadBlockString(1, XdfStrings, block, nullptr), "Unerwartet Dateiende erreicht");
}

}  // namespace ORV_UNITY_ID
