// Text in the container's records: written in Windows-1252 where every
// character has a code there (so the Windows program reads it), UTF-8
// otherwise; Windows-1252 files read back as the program's text.
#include "data/xdfile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/Arry.h"
#include "base/LeBytes.h"
#include "base/NewStr.h"
#include "data/DataFileError.h"
#include "data/XtdDataFile.h"
#include "support/TestEnv.h"
#include "XdfTestUtil.h"

namespace ORV_UNITY_ID {

namespace {

const std::string kGroesse = "Gr\xC3\xB6\xC3\x9F" "e";    // Größe
const std::string kGroesse1252 = "Gr\xF6\xDF" "e";
const std::string kNotIn1252 = "\xCE\xB1 \xE2\x89\x88 2";   // α ≈ 2
const std::string kAe = "\xC3\x84";                         // Ä

std::string Repeat(const std::string& s, int n)
{
    std::string out;
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

std::vector<uint8_t> Bytes(const std::string& s)
{
    return std::vector<uint8_t>(s.begin(), s.end());
}

std::vector<std::string> Entries(const NewStr& s)
{
    std::vector<std::string> out;
    for (int i = 0; const char* e = MultiStrEntry(s, i); ++i)
        out.emplace_back(e);
    return out;
}

// The bytes of a string record of the given type at an entry: its stored
// text without the length word and terminator.
std::string StoredString(const std::vector<uint8_t>& file, uint32_t offset, int width)
{
    const uint32_t n = width == 2 ? GetU16LE(&file[offset]) : GetU32LE(&file[offset]);
    return std::string(file.begin() + offset + width, file.begin() + offset + width + n - 1);
}

// An 84-byte data-set head naming no arrays, with a stored title.
std::vector<uint8_t> SetHead(const std::string& storedTitle)
{
    std::vector<uint8_t> head(84, 0);
    std::copy(storedTitle.begin(), storedTitle.end(), head.begin() + 4);
    return head;
}

class XdfText : public XdfWriteThenRead {
protected:
    XdfText() : XdfWriteThenRead("text.xdf") {}
};

}  // namespace

TEST_F(XdfText, WindowsTextIsWrittenInWindows1252)
{
    ASSERT_EQ(w_.WriteCString(kGroesse.c_str(), 1, 1), nullptr);
    ASSERT_EQ(w_.WriteCString(kGroesse.c_str(), 2, 31), nullptr);
    ASSERT_EQ(w_.WriteFileName(("/daten/" + kGroesse + ".fit").c_str(), 0), nullptr);
    NewStr chain = NewStr::InitCopy(kGroesse.c_str());
    chain.AddEntry("ab");
    ASSERT_EQ(w_.WriteStringObject(&chain, 3), nullptr);
    const Arry* none[3] = {nullptr, nullptr, nullptr};
    ASSERT_EQ(w_.WriteArrays(none, 0, 0, kGroesse.c_str(), 0), nullptr);
    Reopen();

    const std::vector<uint8_t> file = FileBytes(path_);
    EXPECT_EQ(StoredString(file, r_.GetEntry(0).offset, 2), kGroesse1252);
    EXPECT_EQ(StoredString(file, r_.GetEntry(1).offset, 4), kGroesse1252);
    EXPECT_EQ(StoredString(file, r_.GetEntry(2).offset, 2), "/daten/" + kGroesse1252 + ".fit");
    // The chain: length 19, "Größe" and filler up to the next link word, that
    // link word (0), "ab", then the first link word (3) behind the text area.
    EXPECT_EQ(Slice(file, r_.GetEntry(3).offset, 24),
              Hex("13 00 00 00 47 72 f6 df 65 00 00 00 00 00 00 00 61 62 00 03 00 00 00 00"));
    EXPECT_EQ(Slice(file, r_.GetEntry(4).offset + 4, 6), Bytes(kGroesse1252 + '\0'));

    NewStr s;
    ASSERT_EQ(r_.ReadCString(0, s), nullptr);
    EXPECT_EQ(std::string(s.Text()), kGroesse);
    ASSERT_EQ(r_.ReadStrings(0, s), nullptr);
    EXPECT_EQ(std::string(s.Text()), kGroesse);
    ASSERT_EQ(r_.ReadFileName(1, s, nullptr), nullptr);
    EXPECT_EQ(std::string(s.Text()), "/daten/" + kGroesse + ".fit");
    ASSERT_EQ(r_.ReadStrings(1, s), nullptr);
    EXPECT_EQ(Entries(s), (std::vector<std::string>{kGroesse, "ab"}));
    Arry* arrays[3] = {};
    std::string title;
    ASSERT_EQ(r_.ReadDataSetArrays(0, arrays, 0, -1, &title, nullptr), nullptr);
    EXPECT_EQ(title, kGroesse);
}

TEST_F(XdfText, Windows1252FileReadsAsUtf8)
{
    // Records as the Windows program writes them.
    ASSERT_EQ(WriteRawRecord(w_, XdfString, Hex("06 00 47 72 f6 df 65 00")), nullptr);
    ASSERT_EQ(WriteRawRecord(w_, XdfStrings, Hex("14 00 00 00 4d e4 72 7a 00 00 00 00 00 00 00 00 80 20 35 00 03 00 00 00")),
              nullptr);
    ASSERT_EQ(WriteRawRecord(w_, XdfDataSet, SetHead(kGroesse1252)), nullptr);
    ASSERT_EQ(WriteRawRecord(w_, XdfString, Hex("04 00 b5 6d 00 00"), xdfile::kFileNameKey), nullptr);
    ASSERT_EQ(w_.Close(true), nullptr);
    // The header's title field (offset 40) in Windows-1252 as well.
    std::vector<uint8_t> file = FileBytes(path_);
    const std::string title = "Kan\xE4le";
    std::copy(title.begin(), title.end(), file.begin() + 40);
    WriteFileBytes(path_, file);
    ASSERT_EQ(r_.Open(path_.c_str(), 0), nullptr);

    EXPECT_EQ(std::string(r_.GetTitle()), "Kan\xC3\xA4le");
    NewStr s;
    ASSERT_EQ(r_.ReadCString(0, s), nullptr);
    EXPECT_EQ(std::string(s.Text()), kGroesse);
    ASSERT_EQ(r_.ReadStrings(0, s), nullptr);
    EXPECT_EQ(Entries(s), (std::vector<std::string>{"M\xC3\xA4rz", "\xE2\x82\xAC 5"}));  // März, € 5
    ASSERT_EQ(r_.ReadFileName(1, s, nullptr), nullptr);
    EXPECT_EQ(std::string(s.Text()), "\xC2\xB5m");  // µm

    std::string described;
    r_.SetCursor(0);
    r_.DescribeEntry(&described);
    EXPECT_EQ(described, "\"" + kGroesse + "\"");
    r_.SetCursor(1);
    r_.DescribeEntry(&described);
    EXPECT_EQ(described, "\"M\xC3\xA4rz\",\"\xE2\x82\xAC 5\"");
    r_.SetCursor(2);
    EXPECT_EQ(r_.DescribeEntry(&described), 0);
    EXPECT_EQ(described, kGroesse);
    Arry* arrays[3] = {};
    std::string setTitle;
    ASSERT_EQ(r_.ReadDataSetArrays(0, arrays, 0, -1, &setTitle, nullptr), nullptr);
    EXPECT_EQ(setTitle, kGroesse);
}

TEST_F(XdfText, TextOutsideWindows1252RoundTripsAsUtf8)
{
    const std::string mixed = kGroesse + " " + kNotIn1252;
    ASSERT_EQ(w_.WriteCString(mixed.c_str(), 1, 1), nullptr);
    // Each text of a chain is stored in its own form.
    NewStr chain = NewStr::InitCopy(kNotIn1252.c_str());
    chain.AddEntry(kGroesse.c_str());
    ASSERT_EQ(w_.WriteStringObject(&chain, 2), nullptr);
    const Arry* none[3] = {nullptr, nullptr, nullptr};
    ASSERT_EQ(w_.WriteArrays(none, 0, 0, mixed.c_str(), 0), nullptr);
    // Windows-1252 bytes that would read as UTF-8 ("Ã¤" is C3 A4, "ä").
    ASSERT_EQ(w_.WriteCString("\xC3\x83\xC2\xA4", 3, 1), nullptr);
    Reopen();

    const std::vector<uint8_t> file = FileBytes(path_);
    EXPECT_EQ(StoredString(file, r_.GetEntry(0).offset, 2), mixed);
    EXPECT_EQ(Slice(file, r_.GetEntry(2).offset + 4, static_cast<uint32_t>(mixed.size())), Bytes(mixed));
    NewStr s;
    ASSERT_EQ(r_.ReadCString(0, s), nullptr);
    EXPECT_EQ(std::string(s.Text()), mixed);
    ASSERT_EQ(r_.ReadStrings(0, s), nullptr);
    EXPECT_EQ(Entries(s), (std::vector<std::string>{kNotIn1252, kGroesse}));
    ASSERT_EQ(r_.ReadCString(1, s), nullptr);
    EXPECT_EQ(std::string(s.Text()), "\xC3\x83\xC2\xA4");
    Arry* arrays[3] = {};
    std::string title;
    ASSERT_EQ(r_.ReadDataSetArrays(0, arrays, 0, -1, &title, nullptr), nullptr);
    EXPECT_EQ(title, mixed);
}

TEST_F(XdfText, TitlesKeepWhatTheirFieldHolds)
{
    // A title field holds 79 bytes: 50 "Ä" are 50 bytes in Windows-1252 and
    // stay whole, 90 keep 79; with a character outside Windows-1252 after 30
    // of them the title is UTF-8 and keeps those 30 and that character.
    const std::string fifty = Repeat(kAe, 50);
    const std::string cases[] = {fifty, Repeat(kAe, 90), Repeat(kAe, 30) + kNotIn1252};
    const std::string expected[] = {fifty, Repeat(kAe, 79), Repeat(kAe, 30) + kNotIn1252};
    const Arry* none[3] = {nullptr, nullptr, nullptr};
    for (const std::string& t : cases)
        ASSERT_EQ(w_.WriteArrays(none, 0, 0, t.c_str(), 0), nullptr);
    Reopen();
    EXPECT_EQ(Slice(FileBytes(path_), r_.GetEntry(0).offset + 4, 51), Bytes(std::string(50, '\xC4') + '\0'));
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        Arry* arrays[3] = {};
        std::string title;
        ASSERT_EQ(r_.ReadDataSetArrays(i, arrays, 0, -1, &title, nullptr), nullptr);
        EXPECT_EQ(title, expected[i]);
        r_.SetCursor(static_cast<uint32_t>(i));
        r_.DescribeEntry(&title);
        EXPECT_EQ(title, expected[i]);
    }

    const std::string path = TestTempPath("title50.xdf");
    XtdDataFile header;
    ASSERT_EQ(header.Create(path.c_str(), 0, fifty.c_str()), nullptr);
    ASSERT_EQ(header.Close(true), nullptr);
    EXPECT_EQ(Slice(FileBytes(path), 40, 51), Bytes(std::string(50, '\xC4') + '\0'));
    XtdDataFile again;
    ASSERT_EQ(again.Open(path.c_str(), 0), nullptr);
    EXPECT_EQ(std::string(again.GetTitle()), fifty);
}

TEST_F(XdfText, StringLimitsApplyToTheStoredBytes)
{
    // 40000 "ä": 80000 bytes of UTF-8 but 40000 stored bytes, which a short
    // string holds; 30000 "≈" stay UTF-8 and are too long for it.
    const std::string umlauts = Repeat("\xC3\xA4", 40000);
    ASSERT_EQ(w_.WriteCString(umlauts.c_str(), 1, 1), nullptr);
    EXPECT_STREQ(w_.WriteCString(Repeat("\xE2\x89\x88", 30000).c_str(), 2, 1), DataFileErrorText(DFE_StringTooLong));
    Reopen();
    EXPECT_EQ(r_.CountEntries(0), 1u);
    NewStr s;
    ASSERT_EQ(r_.ReadCString(0, s), nullptr);
    EXPECT_EQ(std::string(s.Text()), umlauts);
}

}  // namespace ORV_UNITY_ID
