// Reading blocks and sized blocks, the description of object records and the
// skipping of whole objects.
#include "data/xdfile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>

#include "base/LeBytes.h"
#include "data/XtdDataFile.h"
#include "support/TestEnv.h"
#include "XdfTestUtil.h"

namespace ORV_UNITY_ID {

namespace {

// Records are built byte by byte from zeroed heads, written raw, and read back after Reopen. The
// block tests check how size fields limit a read. DescribeEntry works out from a head how many
// records belong to the object after it, and a title to show. SkipObject has to get the same
// nesting right to move the cursor past a whole object, so a wrong count in a head would leave it
// in the middle of one.
class XdfRecords : public XdfWriteThenRead {
protected:
    XdfRecords() : XdfWriteThenRead("records.xdf") {}
};

// All fields not set by the caller stay zero. The tag goes into the first two bytes, provided the
// record is long enough to hold it.
std::vector<uint8_t> Head(size_t size, uint16_t tag = 0)
{
    std::vector<uint8_t> h(size, 0);
    if (size >= 2)
        PutU16LE(h.data(), tag);
    return h;
}

// Copies the text without its terminator and relies on the zeros of the head to end it. The text
// must fit behind the offset, as nothing checks it here.
void PutText(std::vector<uint8_t>& h, size_t at, const char* text)
{
    std::memcpy(&h[at], text, std::strlen(text));
}

// A block record's bytes: u32 size, then the body.
std::vector<uint8_t> Sized(const std::vector<uint8_t>& body)
{
    // The size counts the body only: a body of 288 bytes gives a record of 292 bytes that starts
    // with 288.
    std::vector<uint8_t> b(4 + body.size());
    PutU32LE(b.data(), static_cast<uint32_t>(body.size()));
    std::copy(body.begin(), body.end(), b.begin() + 4);
    return b;
}

// One object record with the follower count and title expected for it. The bytes come from a
// function, so each case can fill its fields in place and is built only when it is written.
struct DescribeCase {
    const char* name;
    uint16_t type;
    std::function<std::vector<uint8_t>()> record;
    int64_t count;
    const char* title;
};

}  // namespace

TEST_F(XdfRecords, BlocksReadBackWithSizeChecks)
{
    const uint8_t bytes[5] = {1, 2, 3, 4, 5};
    ASSERT_EQ(w_.WriteBlock(XdfRtf, bytes, 5, 33), nullptr);
    Reopen();
    uint8_t buf[5] = {};
    uint16_t key = 0;
    // A buffer smaller than the stored 5 bytes is an error here, not a partial read.
    // ReadSizedBlock below behaves differently.
    EXPECT_STREQ(r_.ReadBlock(0, XdfRtf, buf, 4, &key),
                 "Ungültige Datenobjektgröße (aus neuerer Programm-Version oder beschädigter Datei)");
    ASSERT_EQ(r_.ReadBlock(0, XdfRtf, buf, 5, &key), nullptr);
    EXPECT_EQ(key, 33);
    EXPECT_EQ(buf[4], 5);
    NewMem<char> into;
    into.Alloc(64);
    const char* before = into.Data();
    uint32_t size = 0;
    ASSERT_EQ(r_.ReadBlockInto(0, XdfRtf, into, nullptr, &size), nullptr);
    EXPECT_EQ(size, 5u);
    EXPECT_EQ(std::memcmp(into.Data(), bytes, 5), 0);
    EXPECT_EQ(into.Data(), before);  // no reallocation when it fits
    NewMem<char> small;
    small.Alloc(2);
    ASSERT_EQ(r_.ReadBlockInto(0, XdfRtf, small, nullptr), nullptr);
    // The two bytes do not suffice, so the memory grows to exactly the stored size.
    EXPECT_EQ(small.Capacity(), 5u);
    uint32_t first = 0;
    // This reads the first four bytes of the record itself, which for a block are its size field.
    ASSERT_EQ(r_.ReadEntryU32(0, XdfRtf, &first), nullptr);
    EXPECT_EQ(first, 5u);
    EXPECT_STREQ(r_.ReadBlock(1, XdfRtf, buf, 5, nullptr),
                 "Format nicht bekannt (Objekt-Index aus neuerer Programm-Version oder beschädigter Datei)");
}

TEST_F(XdfRecords, SizedBlocksGiveTheKnownPrefix)
{
    // Stored: u16 size 8 then 6 bytes; and u32 size 6 then 2 bytes.
    ASSERT_EQ(WriteRawRecord(w_, XdfImageSession, Hex("08 00 a1 a2 a3 a4 a5 a6")), nullptr);
    // In these records the size includes the size field itself: 2 + 6 = 8 above and 4 + 2 = 6
    // here.
    ASSERT_EQ(WriteRawRecord(w_, XdfImageSession, Hex("06 00 00 00 b1 b2")), nullptr);
    // A further record follows, so reading beyond the second one would bring foreign bytes into
    // the buffer instead of leaving the 0xEE filler.
    ASSERT_EQ(w_.WriteCString("next", 0, 1), nullptr);
    Reopen();
    uint8_t buf[8];
    std::memset(buf, 0xEE, sizeof buf);
    // Longer than the buffer: the buffer is filled, the rest skipped.
    ASSERT_EQ(r_.ReadSizedBlock(0, XdfImageSession, buf, 5, 1), nullptr);
    EXPECT_EQ(std::vector<uint8_t>(buf, buf + 6), Hex("08 00 a1 a2 a3 ee"));
    // The first record starts at 1024 and is 8 bytes long. The position must be at its end
    // although only 5 bytes were delivered.
    EXPECT_EQ(r_.SeekBy(0), 1024 + 8);
    // Shorter than the buffer: only the stored bytes.
    std::memset(buf, 0xEE, sizeof buf);
    // The last argument gives the width of the size field: 1 reads it as 16 bits, 2 as 32 bits.
    ASSERT_EQ(r_.ReadSizedBlock(1, XdfImageSession, buf, 8, 2), nullptr);
    EXPECT_EQ(std::vector<uint8_t>(buf, buf + 8), Hex("06 00 00 00 b1 b2 ee ee"));
    // Width 0 reads exactly the size asked for.
    ASSERT_EQ(r_.ReadSizedBlock(0, XdfImageSession, buf, 3, 0), nullptr);
    EXPECT_EQ(std::vector<uint8_t>(buf, buf + 3), Hex("08 00 a1"));
}

TEST_F(XdfRecords, DescribeCountsFollowersAndGivesTitles)
{
    const DescribeCase cases[] = {
        {"string", XdfString, [] { return Hex("06 00 4d 33 31 21 21 00"); }, 0, "\"M31!!\""},
        {"dataset", XdfDataSet, [] { auto h = Head(84); PutU16LE(&h[2], 3); PutText(h, 4, "Satz"); return h; }, 3, "Satz"},
        {"diagram", XdfDiagram, [] {
             // The three words at 6, 10 and 14 are added up: 2 + 3 + 9 = 14. With the wrong tag in
             // the next case the same field counts nothing and the title stays empty.
             auto h = Head(126, 28292); PutU16LE(&h[6], 2); PutU16LE(&h[10], 3); PutU16LE(&h[14], 9);
             PutText(h, 46, "Diagramm 1"); return h; }, 2 + 3 + 9, "Diagramm 1"},
        {"diagram bad tag", XdfDiagram, [] { auto h = Head(126, 28291); PutU16LE(&h[6], 2); return h; }, 0, ""},
        {"gauss set", XdfGaussSet, [] { auto h = Head(86, 17233); PutU16LE(&h[4], 4); PutText(h, 6, "G"); return h; }, 4, "G"},
        {"optics", XdfOpticsEval, [] {
             // The parts noted on the lines below add up to 1 + 1 + 5 + 4 + 0 + 6 = 17.
             auto h = Head(106, 23816);
             PutU16LE(&h[2], 0); PutI16LE(&h[4], 0);      // max(0, 1) = 1
             PutI16LE(&h[6], 0);                           // +1
             PutI16LE(&h[18], 2); PutI16LE(&h[20], 3);     // +5
             PutI16LE(&h[22], 4);                          // +4
             PutI16LE(&h[10], -1);                         // +0
             PutU32LE(&h[12], 0x0000E003);                 // 3 + 1 + 1 + 1
             return h; }, 17, ""},
        {"curve", XdfCurve, [] {
             auto h = Head(124, 27292); PutU16LE(&h[6], 0); PutU32LE(&h[8], 0x31);
             PutU16LE(&h[12], 1); PutU16LE(&h[14], 1); PutText(h, 44, "Kurve"); return h; }, 3, "Kurve"},
        {"curve template", XdfCurveTemplate, [] { auto h = Head(124, 27292); PutU16LE(&h[6], 0); return h; }, 0, ""},
        {"plot", XdfPlot, [] { auto h = Head(198, 26294); PutU16LE(&h[4], 6); PutText(h, 118, "Seite"); return h; }, 6, "Seite"},
        {"fit", XdfCurveFit, [] {
             // Five words from 1690 to 1698, each 1, give 5. They count only when the body has
             // exactly 1700 bytes; the next case has 1702 and gives 0.
             auto b = Head(1700); for (size_t at = 1690; at <= 1698; at += 2) PutU16LE(&b[at], 1); return Sized(b); }, 5, ""},
        {"fit wrong size", XdfCurveFit, [] { auto b = Head(1702); PutU16LE(&b[1690], 1); return Sized(b); }, 0, ""},
        {"optics reference", XdfOpticsRef, [] { auto h = Head(122, 27299); PutText(h, 42, "Ref"); return h; }, 1, "Ref"},
        {"store set", XdfStoreSet, [] { auto h = Head(44, 26191); PutU32LE(&h[8], 0x000A0003); return h; }, 3, ""},
        {"project", XdfProject, [] {
             auto h = Head(560, 26147); PutU32LE(&h[12], 0x00000503); PutU32LE(&h[4], 10);
             // The loop sets twelve words, 52 to 74 in steps of 2. They are the 12 in the expected
             // sum, and the value at offset 4 is the 10.
             for (size_t at = 52; at <= 74; at += 2)
                 PutU16LE(&h[at], 1);
             return h; }, 2 + 4 + 10 + 12, ""},
        {"view", XdfView, [] { auto h = Head(88, 26113); PutU16LE(&h[32], 1); PutU16LE(&h[38], 2); return h; }, 3, ""},
        {"variable", XdfCmdVariable, [] { auto h = Head(20); PutU32LE(&h[4], 7); return h; }, 7, ""},
        {"function", XdfMathFunction, [] { auto h = Head(64); PutU16LE(&h[2], 0x8000); return h; }, 0, ""},
        {"colours", XdfColorSettings, [] { auto b = Head(252); PutU16LE(&b[118], 0x0505); return Sized(b); }, 4, ""},
        {"image session", XdfImageSession, [] {
             auto h = Head(336);
             // Zero is a counted value in these fields, so -1 has to mark them as unused first.
             // The three fields set afterwards give 1 + 3 + 1.
             for (size_t at : {2, 4, 6, 8, 10, 12, 14, 16, 18}) PutI16LE(&h[at], -1);
             PutI16LE(&h[4], 0); PutI16LE(&h[12], 5); PutI16LE(&h[290], 1);
             PutText(h, 52, "Bild"); return h; }, 1 + 3 + 1, "Bild"},
        {"user button", XdfUserButton, [] { return Sized(Hex("00 0a 03 00 00 00 00 00 00 00 47 6f 0a 78 00")); }, 0, "3: Go"},
        {"layer names", XdfLayerNames, [] { return Sized(Head(288)); }, 0, ""},
    };
    // The counts of curves and diagrams depend on what the directory holds:
    // here a data label and a curve template, but no contour.
    ASSERT_EQ(WriteRawRecord(w_, XdfDataLabel, Head(4)), nullptr);
    for (const auto& c : cases)
        ASSERT_EQ(WriteRawRecord(w_, c.type, c.record()), nullptr) << c.name;
    Reopen();
    for (size_t i = 0; i < std::size(cases); ++i) {
        // The data label written first is entry 0, so case i is entry i + 1.
        r_.SetCursor(static_cast<uint32_t>(i + 1));
        // The title starts with a marker, so a description that leaves it untouched fails in the
        // cases that expect an empty one.
        std::string title = "x";
        EXPECT_EQ(r_.DescribeEntry(&title), cases[i].count) << cases[i].name;
        EXPECT_EQ(title, cases[i].title) << cases[i].name;
    }
}

TEST_F(XdfRecords, DescribeStringChainsAndLongStrings)
{
    // Each entry is a 32-bit link followed by its text. The link counts 4-byte words to the next
    // entry, so 2 leads 8 bytes on to "cd", and 0 ends the chain. The 0xEE is mere padding after
    // the terminator.
    uint8_t chain[16] = {2, 0, 0, 0, 'a', 'b', 0, 0xEE, 0, 0, 0, 0, 'c', 'd', 0, 0};
    // The pointer goes to the first text, behind its link. The length 15 is the 11 bytes from
    // there to the end of "cd" with its terminator, plus 4 for that first link.
    ASSERT_EQ(w_.WriteString(reinterpret_cast<const char*>(chain + 4), 15, 0, xdfile::kChainForm), nullptr);
    std::string longText(200, 'z');
    ASSERT_EQ(w_.WriteCString(longText.c_str(), 0, 1), nullptr);
    ASSERT_EQ(w_.WriteCString(longText.c_str(), 0, 31), nullptr);
    // Longer than a short text kept in place, shorter than the quoted limit.
    const std::string middle(40, 'm');
    ASSERT_EQ(w_.WriteCString(middle.c_str(), 0, 1), nullptr);
    Reopen();
    std::string title;
    EXPECT_EQ(r_.DescribeEntry(&title), 0);
    EXPECT_EQ(title, "\"ab\",\"cd\"");
    r_.NextEntry();
    r_.DescribeEntry(&title);
    // Long titles end up 79 characters long in both forms: here 77 letters between two quotes,
    // below a quote, 76 letters and two dots.
    EXPECT_EQ(title, "\"" + std::string(77, 'z') + "\"");
    r_.NextEntry();
    r_.DescribeEntry(&title);
    EXPECT_EQ(title, "\"" + std::string(76, 'z') + "..");
    r_.NextEntry();
    r_.DescribeEntry(&title);
    EXPECT_EQ(title, "\"" + middle + "\"");
}

TEST_F(XdfRecords, SkipObjectPassesNestedRecords)
{
    auto diagram = Head(126, 28292);
    PutU16LE(&diagram[6], 1);   // one axis
    PutU16LE(&diagram[10], 1);  // one curve
    auto curve = Head(124, 27292);
    PutU16LE(&curve[6], 0);     // a data set follows
    auto dataset = Head(84);
    // The heads describe a tree: the diagram owns an axis and a curve, the curve a data set, and
    // that two arrays. Together they are entries 0 to 5, and the string is entry 6.
    PutU16LE(&dataset[2], 2);   // with two arrays
    ASSERT_EQ(WriteRawRecord(w_, XdfDiagram, diagram), nullptr);
    ASSERT_EQ(WriteRawRecord(w_, XdfAxis, Head(548)), nullptr);
    ASSERT_EQ(WriteRawRecord(w_, XdfCurve, curve), nullptr);
    ASSERT_EQ(WriteRawRecord(w_, XdfDataSet, dataset), nullptr);
    // One byte is no valid array, but skipping does not look into arrays, so it is enough here.
    ASSERT_EQ(w_.WriteBlock(XdfArray, "a", 1, 0), nullptr);
    ASSERT_EQ(w_.WriteBlock(XdfArray, "b", 1, 0), nullptr);
    ASSERT_EQ(w_.WriteCString("after", 0, 1), nullptr);
    Reopen();
    ASSERT_EQ(r_.SkipObject(0, XdfDiagram, 0), nullptr);
    EXPECT_EQ(r_.Cursor(), 6u);
    EXPECT_EQ(r_.CurrentType(), XdfString);
    ASSERT_EQ(r_.SkipObject(0, XdfDiagram, 1), nullptr);
    EXPECT_EQ(r_.Cursor(), 5u);  // on the object's last record
    ASSERT_EQ(r_.SkipObject(0, XdfString, 0), nullptr);
    // A string has no followers, so the cursor moves by one from entry 6 and stands behind the
    // last of the seven entries.
    EXPECT_EQ(r_.Cursor(), 7u);
    EXPECT_STREQ(r_.SkipObject(0, XdfPlot, 0),
                 "Format nicht bekannt (Objekt-Index aus neuerer Programm-Version oder beschädigter Datei)");
}

}  // namespace ORV_UNITY_ID
