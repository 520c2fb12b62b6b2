// The editor's rich text in RTF: a round trip keeps every format and every
// character, RTF written by a rich-edit control reads with its fonts, colours
// and Windows-1252 characters, damaged documents read without a crash, hang
// or huge allocation, and the reader passes its fuzz corpus and seeded
// mutations of it.
#include "script/RtfDocument.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "fuzz/RtfReaderFuzz.h"
#include "support/TestEnv.h"

namespace ORV_UNITY_ID {

namespace {

// Sets font and size alone and leaves the other members at their defaults, so a test turns on just
// the formats it is about. Sizes are in half points: 20 is 10 point type.
RtfCharFormat Format(const char* font, int halfPoints)
{
    RtfCharFormat f;
    f.font = font;
    f.halfPoints = halfPoints;
    return f;
}

// Builds three paragraphs that differ in alignment, bullet and runs. Append is given no paragraph,
// so each new one is added, and its alignment set, before its text follows.
RtfDocument EveryFormat()
{
    RtfDocument doc;
    RtfCharFormat plain = Format("Courier New", 20);
    RtfCharFormat bold = Format("Arial", 28);
    bold.bold = true;
    // An odd number of half points, 17 for 8.5 point, would be lost if the size went through whole
    // points on the way.
    RtfCharFormat mixed = Format("Arial", 17);
    mixed.italic = mixed.underline = mixed.strike = true;
    // The low byte is red, as in the rich-edit test below, where \red255 gives 0x000000FF;
    // 0x0000FFFF is therefore red and green together.
    mixed.color = 0x000000FF;
    mixed.highlight = 0x0000FFFF;
    doc.Append("Normal {Klammern} \\ und Tab\tdanach ", plain);
    doc.Append("fett", bold);
    doc.paragraphs.emplace_back();
    doc.paragraphs.back().align = RTF_CENTER;
    // Covers three ways of storing a character: ä, ß and € have a Windows-1252 byte, Ω has none
    // but fits one UTF-16 unit, and the four-byte UTF-8 sequence lies above U+FFFF and needs a
    // surrogate pair.
    doc.Append("äß€ Ω \xF0\x9F\x94\xAD", mixed);
    doc.paragraphs.emplace_back();
    doc.paragraphs.back().align = RTF_RIGHT;
    doc.paragraphs.back().bullet = true;
    doc.Append("Punkt", plain);
    return doc;
}

std::vector<std::string> Corpus()
{
    std::vector<std::filesystem::path> files;
    for (const auto& e : std::filesystem::directory_iterator(TestSourcePath(__FILE__, "fuzz/rtf_corpus")))
        files.push_back(e.path());
    // Directory order is unspecified. The mutation test picks entries by index, so without the
    // sort the same seed could give other inputs on another machine.
    std::sort(files.begin(), files.end());
    std::vector<std::string> out;
    for (const auto& f : files) {
        // Binary mode keeps line ends and control bytes as they are in the file.
        std::ifstream in(f, std::ios::binary);
        out.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return out;
}

}  // namespace

TEST(RtfDocument, RoundTripKeepsEveryFormatAndCharacter)
{
    const RtfDocument doc = EveryFormat();
    const std::string rtf = WriteRtf(doc);
    // rfind from position 0 can match at the start only, so this checks the prefix.
    EXPECT_EQ(rtf.rfind("{\\rtf1\\ansi\\ansicpg1252", 0), 0u);
    // Windows-1252 characters as \'hh, others as \uN with a fallback.
    EXPECT_NE(rtf.find("\\'e4\\'df\\'80"), std::string::npos) << rtf;
    EXPECT_NE(rtf.find("\\u937?"), std::string::npos) << rtf;
    // The bytes are taken as unsigned because a signed char above 0x7F is negative and would pass
    // the comparison.
    for (const unsigned char c : rtf)
        EXPECT_LT(c, 0x80);
    RtfDocument back;
    ASSERT_TRUE(ReadRtf(rtf, back));
    // The loop below indexes both documents by the first one's count, so a difference has to stop
    // the test here.
    ASSERT_EQ(back.paragraphs.size(), doc.paragraphs.size());
    for (size_t p = 0; p < doc.paragraphs.size(); ++p)
        EXPECT_TRUE(back.paragraphs[p] == doc.paragraphs[p]) << p << "\n" << rtf;
}

TEST(RtfDocument, RichEditRtfReadsWithItsFontsColoursAndCharacters)
{
    // The empty first entry of the colour table is the automatic colour, so \cf0 goes back to it
    // and \cf1 is red. Of the two spaces after the last \f0 the first ends the control word and
    // the second is text. The generator group must leave nothing in the text.
    const std::string rtf =
        "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1031{\\fonttbl{\\f0\\fnil\\fcharset0 Courier New;}"
        "{\\f1\\fswiss\\fcharset0 Arial;}}\r\n{\\colortbl ;\\red255\\green0\\blue0;}\r\n"
        "{\\*\\generator Riched20 10.0.19041}\\viewkind4\\uc1 \r\n"
        "\\pard\\f0\\fs20 Vorher \\cf1\\b\\f1 Gr\\'fc\\'dfe\\cf0\\b0\\f0  danach\\par\r\n}\r\n";
    RtfDocument doc;
    ASSERT_TRUE(ReadRtf(rtf, doc));
    EXPECT_EQ(doc.PlainText(), "Vorher Grüße danach");
    // The closing \par ends this paragraph without opening an empty second one.
    ASSERT_EQ(doc.paragraphs.size(), 1u);
    const std::vector<RtfRun>& runs = doc.paragraphs[0].runs;
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[1].text, "Grüße");
    EXPECT_TRUE(runs[1].format.bold);
    EXPECT_EQ(runs[1].format.color, 0x000000FFu);
    EXPECT_EQ(runs[1].format.font, "Arial");
    EXPECT_FALSE(runs[2].format.bold);
    EXPECT_EQ(runs[2].format.color, kRtfAutoColor);
    EXPECT_EQ(runs[0].format.font, "Courier New");
}

TEST(RtfDocument, PlainTextIsNoRtf)
{
    RtfDocument doc;
    EXPECT_FALSE(ReadRtf("Nur Text\n", doc));
    EXPECT_FALSE(ReadRtf("", doc));
    // Blanks before the brace are accepted, and the space after \rtf1 belongs to the control word.
    // The same document object went through two refused reads before.
    EXPECT_TRUE(ReadRtf("  {\\rtf1 x}", doc));
    EXPECT_EQ(doc.PlainText(), "x");
}

TEST(RtfDocument, DamagedDocumentsReadWithoutCrashHangOrHugeAllocation)
{
    struct Case {
        std::string rtf;
        // Has to occur somewhere in the plain text; the rest of the result is left open.
        std::string text;
    };
    // Broken input still gives its readable part: groups left open or closed too often, a \bin
    // length far beyond the data, a \' without hex digits. In the last case the control word ends
    // after 32 of its 42 letters, so the remaining ten, ghijklmnop, come out as text.
    const Case cases[] = {
        {"{\\rtf1 offen {\\b fett", "offen fett"},
        {"{\\rtf1 zu}}}} viel}", "zu viel"},
        {"{\\rtf1" + std::string(100000, '{') + " tief" + std::string(100000, '}') + " raus}", " tief raus"},
        {"{\\rtf1 a\\bin4000000000 bbbb}", "a"},
        {"{\\rtf1 \\fs99999999 gross}", "gross"},
        {"{\\rtf1 \\u99999999?\\u-99999999?x}", "x"},
        {"{\\rtf1 \\'zz\\'4", "zz"},
        {"{\\rtf1 \\abcdefghijklmnopqrstuvwxyzabcdefghijklmnop12345678901234567890 w}", "ghijklmnop"},
    };
    for (const Case& c : cases) {
        RtfDocument doc;
        ASSERT_TRUE(ReadRtf(c.rtf, doc));
        const std::string text = doc.PlainText();
        // The message shows 60 bytes of the input, as the nested case alone is over 200000 bytes
        // long.
        EXPECT_NE(text.find(c.text), std::string::npos) << c.rtf.substr(0, 60) << " -> " << text;
        for (const RtfParagraph& p : doc.paragraphs)
            for (const RtfRun& r : p.runs)
                EXPECT_LE(r.format.halfPoints, kRtfMaxHalfPoints);
    }
}

TEST(RtfDocument, Windows1252MapsBothWays)
{
    for (int b = 0; b < 256; ++b) {
        const uint32_t code = RtfCp1252ToUnicode(uint8_t(b));
        // Code 0 marks a byte without a character, which has no way back. Byte 0 is the exception,
        // since its code really is 0.
        if (code != 0 || b == 0) {
            EXPECT_EQ(RtfUnicodeToCp1252(code), b) << b;
        }
    }
    EXPECT_EQ(RtfCp1252ToUnicode(0x80), 0x20ACu);
    EXPECT_EQ(RtfUnicodeToCp1252(0x3A9), -1);
}

TEST(RtfReaderFuzz, CorpusAndSeededMutationsKeepTheirText)
{
    const std::vector<std::string> corpus = Corpus();
    // Also guards the modulo by corpus.size() below, which must not be zero.
    ASSERT_GE(corpus.size(), 5u);
    for (const std::string& entry : corpus)
        RtfFuzzReader(reinterpret_cast<const uint8_t*>(entry.data()), entry.size());
    // Mostly characters with a meaning in RTF, so that edits hit groups, control words and
    // numbers, plus two bytes above ASCII.
    const char alphabet[] = "{}\\'*;0123456789-abfiuqlrcpnsxz \t\r\n\xe4\xc3";
    // The sequence of mt19937 is fixed by the standard and is used with a plain modulo, not with a
    // distribution whose results depend on the library, so a failing mutation comes again on each
    // run.
    std::mt19937 rng(1202);
    for (int i = 0; i < 20000; ++i) {
        std::string s = corpus[rng() % corpus.size()];
        for (int e = 1 + int(rng() % 4); e > 0; --e) {
            // Earlier erasures can empty the string; position 0 then avoids a modulo by zero, and
            // an insertion still works.
            const size_t at = s.empty() ? 0 : rng() % s.size();
            if (rng() % 2)
                s.insert(s.begin() + long(at), alphabet[rng() % (sizeof alphabet - 1)]);
            else if (!s.empty())
                s.erase(at, 1 + rng() % 6);
        }
        RtfFuzzReader(reinterpret_cast<const uint8_t*>(s.data()), s.size());
    }
}

}  // namespace ORV_UNITY_ID
