// The image-list text file: the exact text the writer gives, a round trip of
// every field (option words with the top bit, negative deviation limits and
// names with commas included), plain name lists, the master questions,
// older versions, appending, and absurd numbers.
#include "stack/ImageListFile.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "stack/ImageList.h"
#include "support/TestEnv.h"
#include "support/WriteFault.h"

namespace ORV_UNITY_ID {

namespace {

// Radians in one degree.
constexpr double kDeg = 0.017453292519943295;

// Answers from a script and records every box.
class ScriptedQuestions : public ImageListFileQuestions {
public:
    // Used up from the front, one for each AskYesNo; Notify takes none.
    std::vector<bool> answers;
    // Both kinds of box land here in the order shown, as "caption|text", so a test can check the
    // number, the order and the wording together.
    std::vector<std::string> asked;
    bool AskYesNo(const std::string& text, const std::string& caption) override
    {
        asked.push_back(caption + "|" + text);
        // A script that has run out answers No, so an unexpected question does not stop the test;
        // it only shows up in asked.
        bool answer = answers.empty() ? false : answers.front();
        if (!answers.empty())
            answers.erase(answers.begin());
        return answer;
    }
    void Notify(const std::string& text, const std::string& caption) override
    {
        asked.push_back(caption + "|" + text);
    }
};

// In the "caption|text" form that ScriptedQuestions records, for a list without a #Master_Index
// line.
const char* const kNoMaster = "Dateiliste importieren:|In der importierten Liste ist kein Master spezifiziert! Das "
                              "erste Bild wurde als Master ausgewählt.";

// Count() is the position just past the end, so SetEntry there makes the new entry with its name,
// and PutEntry then fills in the other fields.
void AddEntry(ImageList& list, const std::string& name, const ImageListEntry& e)
{
    int32_t p = list.Count();
    list.SetEntry(p, name);
    list.PutEntry(p, e);
}

}  // namespace

TEST(ImageListFileWriter, FreshListGivesTheExactText)
{
    ImageList list;
    ImageListEntry e = GetDefaultEntry();
    AddEntry(list, "/data/a.fit", e);
    list.Master_Index = 0;
    list.Is_Active = true;
    ImageListFileSettings settings;
    // The pair \n\r must count as one line break: two #Comment lines are expected, with no empty
    // one between them.
    settings.Description = "Zeile 1\n\rZeile 2";
    // X and Y are written with their sign turned, which makes a zero shift "-0". A section count
    // of -1 is the stored 0xFFFFFFFF. VarianceClipHigh appears under two keys, and the text must
    // match byte for byte, CRLF line ends included.
    const std::string expected =
        "##Tavrin_Image_List_Version_1_1\r\n"
        "#Comment=Zeile 1\r\n"
        "#Comment=Zeile 2\r\n"
        "#Num_Images=1\r\n#Is_Active=1\r\n#Master_Index=0\r\n#PixelResolution=0\r\n"
        "#Dark_Intensity_Limit=512\r\n#Dark_Difference_Limit=0\r\n#Image_Format=0\r\n#StackOptions=-1\r\n"
        "#StackScaling=0\r\n#ZeroOffset=512\r\n#RangeFirst=1\r\n#RangeLast=0\r\n#VarianceClipHigh=1000\r\n"
        "#VarianceClipLow=10000\r\n#MixLimitLow=10240\r\n#MixLimitHigh=40960\r\n#MixWeight=5\r\n"
        "#NormalGain=1\r\n#SelectLimit=1\r\n#SigmaKappa=300\r\n#VarianceClipHighValue=1000\r\n"
        "#Sub_Field_0_X=0, -1, 1\r\n#Sub_Field_0_Y=0, -1, 1\r\n#Sub_Field_1_X=0, -1, 1\r\n#Sub_Field_1_Y=0, -1, 1\r\n"
        "#Rows=11: Imagefile, Frameindex, X, Y, Angle, Scaling, Aspect, Preamp, Format, Select, Mismatch\r\n"
        "\"/data/a.fit\", 0, -0, -0, -0, 1, 1, 1, 0, 0, 0\r\n";
    EXPECT_EQ(FormatImageListText(list, settings), expected);
}

// With order 3 the row goes on after the eleven named columns: 3 is the order, 1.5 is Trans.A, 12
// is Trans.nr, the two 40s are Trans.id and N, and Drift closes the line with 0.5.
TEST(ImageListFileWriter, PolynomialEntriesCarryTransformAndStarValues)
{
    ImageList list;
    ImageListEntry e = GetDefaultEntry();
    e.Trans.order = 3;
    e.Trans.nr = 12;
    e.Trans.A = 1.5;
    e.Trans.id = 40;
    e.N = 40;
    e.Drift = 0.5;
    AddEntry(list, "p.fit", e);
    ImageListFileSettings settings;
    std::string text = FormatImageListText(list, settings);
    // Searching from the quoted name to the line end pins the whole row while leaving the header
    // to the exact-text test.
    EXPECT_NE(text.find("\"p.fit\", 0, -0, -0, -0, 1, 1, 1, 0, 0, 0, 3, 1.5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "
                        "0, 12, 0, 40, 0, 0, 0, 40, 0, 0, 0, 0, 0, 0.5\r\n"),
              std::string::npos)
        << text;
}

TEST(ImageListFileRoundTrip, EveryWrittenFieldSurvives)
{
    ImageList list;
    // A comma followed by a space, as in the first name, would split the row if the quotes were
    // not respected; the third name adds a space and a non-ASCII letter.
    const std::vector<std::string> names = {"/data/M31, Nacht 1/a.fit", "b.fit", "/Bilder/ä c.fit"};
    for (int i = 0; i < 3; ++i) {
        ImageListEntry e = GetDefaultEntry();
        e.Number = 2 - i;  // written in number order
        // Position 1 also has number 1 and becomes the master below. It stays without a
        // correction, since a shifted master would make the reader ask and the test expects no
        // box.
        if (i != 1) {
            // Gives -384 for i = 0 and -896 for i = 2, which the text holds as 1.5 and 3.5. These
            // are exact in binary, so X can be compared for equality later.
            e.X = -256.0f * (i + 1.5f);
            e.Y = 128.0f;
            e.SetRotation(-0.5 * kDeg * (i + 1));
            e.SetScale(1.25);
        }
        e.Aspect = 0.75f;
        e.Preamp = 2.0f;
        e.Format = 0x13;
        // 0x8005 has the top bit of the 16-bit word set and must come back unchanged, neither cut
        // off nor limited to the signed range.
        e.Select = i == 2 ? 0x8005 : 1;
        e.Mismatch = static_cast<uint16_t>(64 * i);
        e.Frameindex = static_cast<uint32_t>(7 * i);
        // The polynomial order and star values are written to the file but not taken back: the
        // checks below expect order 1 and N = 0.
        e.Trans.order = 3;
        e.Trans.nr = 9;
        e.N = 50;
        AddEntry(list, names[static_cast<size_t>(i)], e);
    }
    list.Master_Index = 1;
    list.Is_Active = true;
    list.Dark_Intensity_Limit = 700;
    list.Dark_Difference_Limit = 300;
    // The bits combine to 0xE000, because 0xA000 already contains 0x2000.
    list.StackOptions = 0xA000 | 0x2000 | 0x4000;
    list.StackScaling = 6;
    list.ZeroOffset = 1024;
    list.RangeFirst = 2;
    list.RangeLast = 3;
    list.VarianceClipHigh = -2500;
    list.VarianceClipLow = 6000;
    list.SigmaKappa = 275;
    list.MixLimitLow = 100;
    list.MixLimitHigh = 60000;
    list.MixWeight = 2.75;
    list.NormalGain = 0.625f;
    list.SelectLimit = 3.5f;
    // The order is start, count, step. Only two of the four sections are set, so the others show
    // that the default count of 0xFFFFFFFF survives as well.
    list.Sections[0][0] = {10, 200, 1};
    list.Sections[1][1] = {5, 50, 2};
    ImageListFileSettings settings;
    settings.Description = "Erste Zeile\r\nZweite, mit Komma";
    settings.PixelResolution = -3;
    // Only the low byte comes back: 0x1234 is read as 0x34.
    settings.FormatWord = 0x1234;
    settings.HasSection2 = true;
    settings.Section2[0] = {1, 2, 3};

    const std::string path = TestTempPath("round.txt");
    // A null result means success; otherwise the export returns an error text.
    ASSERT_EQ(ExportImageList(path, list, settings), nullptr);
    ImageList read;
    // This entry and the old description below must be gone after the import, because false asks
    // for replacing, not appending.
    AddEntry(read, "wird ersetzt", GetDefaultEntry());
    ImageListFileSettings got;
    got.Description = "alt";
    ScriptedQuestions q;
    std::string error;
    ASSERT_EQ(ImportImageList(path, false, read, got, q, &error), 3) << error;
    EXPECT_TRUE(q.asked.empty()) << q.asked.front();

    ASSERT_EQ(read.Count(), 3);
    // Entries come back in number order: file position p holds number p.
    for (int32_t p = 0; p < 3; ++p) {
        // Numbers ran backwards in the source, so the entry read at p = 0 is the one built at i =
        // 2, and the reverse.
        const int32_t i = 2 - p;
        const ImageListEntry want = list.GetEntry(i);
        const ImageListEntry e = read.GetEntry(p);
        EXPECT_EQ(read.Name(p), names[static_cast<size_t>(i)]);
        EXPECT_EQ(e.Number, p);
        EXPECT_EQ(e.X, want.X) << p;
        EXPECT_EQ(e.Y, want.Y) << p;
        // Half a degree in radians has no exact binary form, so the angle gets a tolerance where
        // the other fields are compared exactly.
        EXPECT_NEAR(e.Angle, want.Angle, 1e-7) << p;
        EXPECT_EQ(e.Scaling, want.Scaling) << p;
        EXPECT_EQ(e.Aspect, want.Aspect) << p;
        EXPECT_EQ(e.Preamp, want.Preamp) << p;
        EXPECT_EQ(e.Format, want.Format) << p;
        EXPECT_EQ(e.Select, want.Select) << p;
        EXPECT_EQ(e.Mismatch, want.Mismatch) << p;
        EXPECT_EQ(e.Frameindex, want.Frameindex) << p;
        // The transform is rebuilt from the similarity part.
        EXPECT_EQ(e.Trans.order, 1);
        EXPECT_EQ(e.N, 0);
    }
    EXPECT_EQ(read.Master_Index, 1);
    EXPECT_TRUE(read.Is_Active);
    EXPECT_EQ(read.Dark_Intensity_Limit, 700);
    EXPECT_EQ(read.Dark_Difference_Limit, 300);
    EXPECT_EQ(read.StackOptions, 0xE000);
    EXPECT_EQ(read.StackScaling, 6);
    EXPECT_EQ(read.ZeroOffset, 1024);
    EXPECT_EQ(read.RangeFirst, 2);
    EXPECT_EQ(read.RangeLast, 3);
    EXPECT_EQ(read.VarianceClipHigh, -2500);
    EXPECT_EQ(read.VarianceClipLow, 6000);
    EXPECT_EQ(read.SigmaKappa, 275);
    EXPECT_EQ(read.MixLimitLow, 100);
    EXPECT_EQ(read.MixLimitHigh, 60000);
    EXPECT_EQ(read.MixWeight, 2.75);
    EXPECT_EQ(read.NormalGain, 0.625f);
    EXPECT_EQ(read.SelectLimit, 3.5f);
    EXPECT_EQ(read.Sections[0][0].start, 10u);
    EXPECT_EQ(read.Sections[0][0].count, 200u);
    EXPECT_EQ(read.Sections[1][1].step, 2u);
    EXPECT_EQ(read.Sections[0][1].count, 0xFFFFFFFFu);
    EXPECT_EQ(got.Description, "Erste Zeile\r\nZweite, mit Komma");
    EXPECT_EQ(got.PixelResolution, -3);
    EXPECT_EQ(got.FormatWord, 0x34u);
    EXPECT_TRUE(got.HasSection2);
    EXPECT_EQ(got.Section2[0].step, 3u);
}

TEST(ImageListFileReader, PlainNameListReadsWithDefaultAlignment)
{
    ImageList list;
    ImageListFileSettings settings;
    ScriptedQuestions q;
    // Mixes CRLF, LF and a lone CR as line ends, and adds a blank line and leading spaces. None of
    // them may produce an extra entry or end up in a name.
    const std::string text = "a.fit\r\n\r\n   \"b c.fit\"\nd.fit, 3\r";
    ASSERT_EQ(ParseImageListText(text, false, list, settings, q), 3);
    EXPECT_EQ(q.asked, std::vector<std::string>{kNoMaster});
    EXPECT_EQ(list.Name(1), "b c.fit");
    EXPECT_EQ(list.Master_Index, 0);
    // The text has no #Is_Active line, yet the imported list is active.
    EXPECT_TRUE(list.Is_Active);
    EXPECT_EQ(list.GetEntry(2).Frameindex, 3u);
    for (int32_t p = 0; p < 3; ++p) {
        EXPECT_TRUE(list.GetEntry(p).IsIdentity());
        EXPECT_EQ(list.GetEntry(p).Number, p);
    }
    // Nothing read leaves an empty, untouched list.
    EXPECT_EQ(ParseImageListText("#Comment=nur Kopf\r\n", false, list, settings, q), 0);
    // The three entries of the previous parse are gone: a replacing parse empties the list even
    // when the new text brings no entry.
    EXPECT_EQ(list.Count(), 0);
}

TEST(ImageListFileReader, MasterCorrectionQuestionDecides)
{
    const std::string text =
        "##Tavrin_Image_List_Version_1_1\r\n#Master_Index=1\r\n"
        "\"a.fit\", 0, 1, 0\r\n\"b.fit\", 0, 2, 0\r\n";
    struct Case {
        const char* name;
        bool yes;
        float ax;  // entry a's X afterwards, in pixels of correction
    };
    // The texts 1 and 2 are stored as -256 for entry a and -512 for the master b. Yes subtracts
    // the master's shift from a: -256 + 512 = 256. No leaves a at -256. In both cases the master
    // ends as identity.
    for (Case c : {Case{"Yes moves the others", true, 1.0f}, Case{"No resets the master only", false, -1.0f}}) {
        ImageList list;
        ImageListFileSettings settings;
        ScriptedQuestions q;
        q.answers = {c.yes};
        ASSERT_EQ(ParseImageListText(text, false, list, settings, q), 2) << c.name;
        ASSERT_EQ(q.asked.size(), 1u) << c.name;
        EXPECT_NE(q.asked[0].find("Für das Master-Bild ist eine Positionskorrektur angegeben!"), std::string::npos);
        EXPECT_TRUE(list.GetEntry(1).IsIdentity()) << c.name;
        EXPECT_EQ(list.GetEntry(0).X, c.ax * 256.0f) << c.name;
    }
    // A single entry loses its correction without a question.
    ImageList one;
    ImageListFileSettings settings;
    ScriptedQuestions q;
    // There is no other entry to move, so the question would decide nothing.
    ASSERT_EQ(ParseImageListText("#Master_Index=0\r\n\"a.fit\", 0, 1, 0\r\n", false, one, settings, q), 1);
    EXPECT_TRUE(q.asked.empty());
    EXPECT_TRUE(one.GetEntry(0).IsIdentity());
    // A master beyond the list.
    ASSERT_EQ(ParseImageListText("#Master_Index=5\r\na.fit\r\n", false, one, settings, q), 1);
    // The parse before this one left asked empty, so the single box belongs to the missing master.
    ASSERT_EQ(q.asked.size(), 1u);
    EXPECT_EQ(q.asked[0], "Dateiliste importieren:|Der in der importierten Liste als Master spezifizierte Eintrag "
                          "existiert nicht!\nDas erste Bild wurde als Master ausgewählt.");
}

TEST(ImageListFileReader, KeysVersionsAndAppending)
{
    // Keys are matched without regard to case and the version line may be indented. An unknown key
    // is skipped, but once the first name has been read, a line starting with # is a name too.
    const std::string text =
        "  ##Tavrin_Image_List_Version_1_0\r\n#master_index=0\r\n#Dark_Intensity_Limit=2\r\n"
        "#Dark_Difference_Limit=3\r\n#StackOptionsX=5\r\n#stackoptions=4\r\n#StackScaling=-2\r\n"
        "#Sub_Field_0_X=4, 8\r\n#Sub_Field_0_Y=1, 2, 0\r\n#Sub_Field_1_X=9\r\n#Unbekannt=1\r\n"
        "a.fit\r\n#b.fit\r\n";
    ImageList list;
    ImageListFileSettings settings;
    ScriptedQuestions q;
    ASSERT_EQ(ParseImageListText(text, false, list, settings, q), 2);
    // The lower-case #master_index was recognised; otherwise the notice about a missing master
    // would be here.
    EXPECT_TRUE(q.asked.empty());
    EXPECT_EQ(list.Name(1), "#b.fit");
    // Version 1_0 texts hold the dark limits in units of 256: 2 becomes 512 and 3 becomes 768.
    EXPECT_EQ(list.Dark_Intensity_Limit, 512);
    EXPECT_EQ(list.Dark_Difference_Limit, 768);
    EXPECT_EQ(list.StackOptions, 4);
    EXPECT_EQ(list.StackScaling, 0);
    EXPECT_EQ(list.Sections[0][0].start, 4u);
    EXPECT_EQ(list.Sections[0][0].count, 8u);
    // Two numbers are enough for a section; the step then stays 1.
    EXPECT_EQ(list.Sections[0][0].step, 1u);
    EXPECT_EQ(list.Sections[0][1].count, 0xFFFFFFFFu);  // step 0 not taken
    EXPECT_EQ(list.Sections[1][0].start, 0u);           // one number not taken

    // Appending keeps the settings and the master and numbers on.
    list.StackOptions = 0x80;
    list.Master_Index = 1;
    ASSERT_EQ(ParseImageListText("#StackOptions=16\r\n#Master_Index=0\r\nc.fit\r\nd.fit\r\n", true, list, settings, q),
              2);
    EXPECT_EQ(list.Count(), 4);
    // The two old entries hold the numbers 0 and 1, so the appended ones get 2 and 3.
    EXPECT_EQ(list.GetEntry(3).Number, 3);
    EXPECT_EQ(list.StackOptions, 0x80);
    EXPECT_EQ(list.Master_Index, 1);
}

TEST(ImageListFileReader, AbsurdNumbersAreBroughtIntoRange)
{
    const std::string text =
        "#Master_Index=99999999999999999999\r\n#StackScaling=99\r\n#ZeroOffset=70000\r\n"
        "#Dark_Intensity_Limit=9223372036854775807\r\n#RangeLast=1e12\r\n#VarianceClipHighValue=-99999\r\n"
        "#NormalGain=1e300\r\n#Sub_Field_0_X=-5, 99999999999, 3\r\n"
        "m.fit\r\n"
        "\"x.fit\", -5, 12.5, -7.25, 30, 1e6, -1e300, nan, 1e20, 1e12, 1e9\r\n"
        "\"y.fit\", 1e20, 3, 0, 0, 0.5, 1, 1, -1e20, -1e12, -4\r\n"
        // A scale, an angle or a shift beyond what an entry holds marks it
        // damaged.
        "\"z.fit\", 0, 0, 0, 1e300, 1\r\n\"w.fit\", 0, 0, 0, 0, 1e300\r\n"
        "\"v.fit\", 0, 1e300, -1e300, 0, 1\r\n\"u.fit\", 0, inf, 0, 0, 1\r\n";
    ImageList list;
    ImageListFileSettings settings;
    ScriptedQuestions q;
    // Seven rows go in and three come out: z, w, v and u are left out because of an angle, a scale
    // or a shift that is out of range or infinite.
    ASSERT_EQ(ParseImageListText(text, false, list, settings, q), 3);
    ASSERT_EQ(q.asked.size(), 1u);
    EXPECT_NE(q.asked[0].find("existiert nicht"), std::string::npos);
    EXPECT_EQ(list.Master_Index, 0);
    // An unknown scaling falls back to 0 instead of the nearest limit, unlike ZeroOffset, where
    // 70000 becomes 65535.
    EXPECT_EQ(list.StackScaling, 0);
    EXPECT_EQ(list.ZeroOffset, 0xFFFF);
    EXPECT_EQ(list.Dark_Intensity_Limit, 0xFFFF);
    EXPECT_EQ(list.RangeLast, 1);  // "1e12" is read as the whole number 1
    EXPECT_EQ(list.VarianceClipHigh, INT16_MIN);
    EXPECT_EQ(list.NormalGain, FLT_MAX);
    // Section numbers are read as signed 32-bit values and stored unsigned: -5 keeps its bit
    // pattern, while 99999999999 stops at INT32_MAX.
    EXPECT_EQ(list.Sections[0][0].start, static_cast<uint32_t>(-5));
    EXPECT_EQ(list.Sections[0][0].count, static_cast<uint32_t>(INT32_MAX));
    const ImageListEntry x = list.GetEntry(1);
    // A negative frame index becomes 0. Entry columns do accept exponents, unlike #RangeLast, so
    // 1e20 in the next row stops at the largest 32-bit value.
    EXPECT_EQ(x.Frameindex, 0u);
    // 12.5 times -256; the Y below is -7.25 times -256.
    EXPECT_EQ(x.X, -3200.0f);
    EXPECT_EQ(x.Y, 1856.0f);
    EXPECT_EQ(x.Scaling, 1e6f);
    EXPECT_EQ(x.Aspect, -FLT_MAX);
    EXPECT_EQ(x.Preamp, GetDefaultEntry().Preamp); // "nan" leaves the default
    EXPECT_EQ(x.Format, INT32_MAX);
    EXPECT_EQ(x.Select, 0xFFFF);
    // The column is scaled by 256 into 16 bits, so 1e9 stops at 0xFFFF, and the -4 of the next row
    // becomes 0.
    EXPECT_EQ(x.Mismatch, 0xFFFF);
    const ImageListEntry y = list.GetEntry(2);
    EXPECT_EQ(y.Frameindex, 0xFFFFFFFFu);
    EXPECT_EQ(y.X, -768.0f);
    EXPECT_EQ(y.Format, INT32_MIN);
    // The lower limit is -32768, kept as the bits 0x8000, while the upper one is 0xFFFF, so the
    // word may be spelled signed or unsigned.
    EXPECT_EQ(y.Select, 0x8000);
    EXPECT_EQ(y.Mismatch, 0);
}

TEST(ImageListFileReader, NonTextFileNeedsConsent)
{
    const std::string path = TestTempPath("binary.txt");
    {
        std::ofstream out(path, std::ios::binary);
        const char bytes[] = "\x01\x02\x03\x00\xff\xfe a.fit\r\n";
        // The data contains a zero byte, where << would stop, so the length is given; minus one
        // drops the literal's own terminator.
        out.write(bytes, sizeof bytes - 1);
    }
    for (bool yes : {false, true}) {
        ImageList list;
        // Shows the difference between the answers: a refused import must leave this entry in
        // place, without emptying the list first.
        AddEntry(list, "bleibt.fit", GetDefaultEntry());
        ImageListFileSettings settings;
        ScriptedQuestions q;
        q.answers = {yes};
        int32_t read = ImportImageList(path, false, list, settings, q, nullptr);
        ASSERT_FALSE(q.asked.empty());
        // Only the first box is compared, because after a Yes the import goes on and may show
        // further ones.
        EXPECT_EQ(q.asked[0], "Dateiliste importieren:|Bei der Datei scheint es sich nicht um eine Textdatei zu "
                              "handeln! Trotzdem importieren?");
        if (!yes) {
            EXPECT_EQ(read, 0);
            EXPECT_EQ(list.Name(0), "bleibt.fit");
        } else {
            EXPECT_EQ(read, 1);
        }
    }
}

TEST(ImageListFileWriter, FailedExportLeavesTheOldFileWhole)
{
    const std::string path = TestTempPath("keep.txt");
    std::ofstream(path, std::ios::binary) << "alte Liste\r\n";
    ImageList list;
    AddEntry(list, "a.fit", GetDefaultEntry());
    // The export runs under an injected write error and must report it by a non-null text.
    const char* error = WithWriteFault(1, [&] { return ExportImageList(path, list, ImageListFileSettings()); });
    EXPECT_NE(error, nullptr);
    std::ifstream in(path, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The old content must be there byte for byte, so a failed export may neither shorten the
    // target nor leave it half written.
    EXPECT_EQ(text, "alte Liste\r\n");
    // And a whole export replaces it.
    ASSERT_EQ(ExportImageList(path, list, ImageListFileSettings()), nullptr);
    std::ifstream again(path, std::ios::binary);
    std::string line;
    std::getline(again, line);
    // getline removes only the \n, so the \r of the CRLF line end stays in the string.
    EXPECT_EQ(line, "##Tavrin_Image_List_Version_1_1\r");
}

}  // namespace ORV_UNITY_ID
