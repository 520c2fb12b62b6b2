/*
 * Drives the text import from raw text to the arrays of a d2DSet and compares values, messages and
 * dialog calls. It enters at several depths: detection alone on a LineReader, ReadColumns on bare
 * arrays, ImportTextData with a scripted dialog or without one, and a TextImportJob stepped by
 * hand. The reading cases write their text to a temporary file and open an AsciiFile on it; for
 * ImportTextData the settings also point at the TextFile's owner, which has to outlive the read.
 * The German messages are compared word for word, so a new wording in the importer has to be
 * matched here.
 */
#include "data/TextImportSettings.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/Arry.h"
#include "base/ProgressInfo.h"
#include "data/AsciiFile.h"
#include "data/LineReader.h"
#include "data/TextImportJob.h"
#include "data/XFileData.h"
#include "data/d2DSet.h"
#include "support/TestEnv.h"
#include "TextImportFakes.h"
#include "XdfTestUtil.h"

namespace ORV_UNITY_ID {

namespace {

std::vector<double> Values(const Arry& a)
{
    std::vector<double> v;
    // An empty array yields an empty vector before its size or elements are asked for.
    if (a.IsEmpty())
        return v;
    for (uint32_t i = 0; i < a.GetSize1D(); ++i)
        v.push_back(a.GetDouble1D(i));
    return v;
}

// The text as a file; the owner names it.
struct TextFile {
    explicit TextFile(const std::string& text, const std::string& name = "a.txt")
    {
        path = TestTempPath(name);
        // Handed over as bytes, so line ends, a byte order mark and cp1252 characters stay as the
        // case spells them.
        WriteFileBytes(path, std::vector<uint8_t>(text.begin(), text.end()));
        owner.SetName(path.c_str(), 0);
    }
    std::string path;
    XFileData owner;
};

// Reads the text with the settings and no dialog.
std::string ReadWith(const std::string& text, TextImportSettings s, d2DSet& set, ScriptedTextImportUi* ui = nullptr)
{
    TextFile file(text);
    AsciiFile reader;
    // An ASSERT would return without a value, which a function returning a string can't do.
    EXPECT_EQ(reader.Open(file.path.c_str(), 0), nullptr);
    // s is this function's own copy, so the pointer to the local file doesn't reach the caller's
    // settings.
    s.owner = &file.owner;
    s.flags |= TextImportSettings::kNoDialog;
    std::string error;
    // A failure without a text gets one here, so an empty result stands for success alone.
    if (!ImportTextData(reader, set, s, ui, &error) && error.empty())
        error = "<cancelled>";
    return error;
}

// Settings for one case; what isn't passed keeps its default, such as the point as decimal
// character. The numbers change their meaning with the layout: columns for TextColumns, rows for
// TextRows, and for TextFree and TextMatrix x is the first line or column to read.
TextImportSettings Layout(int32_t layout, int32_t x, int32_t y, int32_t z = 3)
{
    TextImportSettings s;
    s.layout = layout;
    s.x = x;
    s.y = y;
    s.z = z;
    return s;
}

}  // namespace

TEST(TextImportDefaults, HoldTheDocumentedValuesAndCopiesLeaveTheOwnerNull)
{
    TextImportSettings s;
    EXPECT_EQ(s.commentLines, 0);
    EXPECT_EQ(s.x, 1);
    EXPECT_EQ(s.y, 2);
    EXPECT_EQ(s.z, 3);
    EXPECT_EQ(s.ordinateSets, -1);
    EXPECT_EQ(s.layout, TextColumns);
    EXPECT_EQ(s.flags, 0u);
    EXPECT_EQ(s.decimal, '.');
    EXPECT_STREQ(s.placeholder, "#NV");
    EXPECT_TRUE(std::isnan(s.replacement));
    XFileData owner;
    // Set before the copy, so the null found in the copy comes from the copying and not from the
    // default.
    s.owner = &owner;
    TextImportSettings copy(s);
    EXPECT_EQ(copy.owner, nullptr);
}

TEST(TextImportDetection, FindsCommentLinesAndDecimalCharacter)
{
    // What stands before the first line of data counts as comment, a blank line too: "x y", an
    // empty line and "1.5 2.5" give 2. A leading digit doesn't make a line data ("1/cm;A" and
    // "12abc" are headers), and a byte order mark before "1 2" doesn't make it a header. Values
    // such as 0,5 give the decimal comma; whole numbers alone, as in 5;6, leave the point.
    struct Case {
        const char* text;
        int32_t comments;
        int8_t decimal;
    } cases[] = {
        {"t;U\n0,5;1,25\n1,0;2,5\n", 1, ','},
        {"x y\n\n1.5 2.5\n", 2, '.'},
        {"\"t\",\"U\"\n\"1.5\",\"2.5\"\n", 1, '.'},
        {"\"t\";\"U\"\n\"1,5\";\"2,5\"\n", 1, ','},
        {"\xEF\xBB\xBF" "1 2\n3 4\n", 0, '.'},
        {"1/cm;A\n5;6\n", 1, '.'},
        {"12abc\n1\t2\n", 1, '.'},
        {"Temperatur °C\n20,5\t1\n", 1, ','},
    };
    for (const Case& c : cases) {
        TextImportSettings s;
        LineReader lines(c.text);
        EXPECT_TRUE(s.DetectFromStream(lines)) << c.text;
        EXPECT_EQ(s.commentLines, c.comments) << c.text;
        EXPECT_EQ(s.decimal, c.decimal) << c.text;
    }
}

TEST(TextImportDetection, FixedValuesAreKeptUnlessTheDataBeginsLater)
{
    TextImportSettings s;
    // The kFixed bit in the count and the negative sign of the character mark values that
    // detection has to keep. The data begins after 1 line, earlier than the fixed 3, and its 1,5
    // would suggest a comma, yet both values stay.
    s.commentLines = static_cast<int32_t>(TextImportSettings::kFixed | 3);
    s.decimal = -'.';
    LineReader lines("a\n1,5;2\n");
    EXPECT_TRUE(s.DetectFromStream(lines));
    EXPECT_EQ(s.commentLines, static_cast<int32_t>(TextImportSettings::kFixed | 3));
    EXPECT_EQ(s.decimal, -'.');
    // Now two lines of text precede the data, more than the fixed 0, so the count found takes over
    // and comes back as a plain 2 without the bit.
    s.commentLines = static_cast<int32_t>(TextImportSettings::kFixed | 0);
    LineReader again("a\nb\n1 2\n");
    EXPECT_TRUE(s.DetectFromStream(again));
    EXPECT_EQ(s.commentLines, 2);
}

TEST(TextImportData, DecimalCommaFileReadsAsColumns)
{
    TextFile file("t;U\n0,5;1,25\n1,0;2,5\n");
    AsciiFile reader;
    ASSERT_EQ(reader.Open(file.path.c_str(), 0), nullptr);
    TextImportSettings s;
    s.owner = &file.owner;
    ScriptedTextImportUi ui;
    d2DSet set;
    ASSERT_TRUE(ImportTextData(reader, set, s, &ui));
    EXPECT_EQ(ui.dialogs, 1);
    ASSERT_EQ(ui.seen.size(), 1u);
    // The fake logs the settings as the dialog receives them, so these values prove that detection
    // ran before the dialog opened.
    EXPECT_EQ(ui.seen[0].commentLines, 1);
    EXPECT_EQ(ui.seen[0].decimal, ',');
    EXPECT_EQ(Values(set.X), (std::vector<double>{0.5, 1.0}));
    EXPECT_EQ(Values(set.Y), (std::vector<double>{1.25, 2.5}));
}

TEST(TextImportData, FilesAsUsersHaveThem)
{
    // Literals are split after a hex escape because a following 1, A or C would be taken as one
    // more hex digit. In the mixed case a lone CR, an LF and a CRLF each end a line, giving three
    // rows from one file; the trailing blank line adds no row.
    struct Case {
        const char* name;
        std::string text;
        std::vector<double> x, y;
    } cases[] = {
        {"tabs", "a\tb\n1\t2\n3\t4\n", {1, 3}, {2, 4}},
        {"quoted", "\"t\",\"U\"\n\"1.5\",\"2\"\n\"2.5\",\"3\"\n", {1.5, 2.5}, {2, 3}},
        {"quoted comma", "\"t\";\"U\"\n\"1,5\";\"2\"\n\"2,5\";\"3\"\n", {1.5, 2.5}, {2, 3}},
        {"mixed line ends", "t u\r1 2\n3 4\r\n5 6\r\n", {1, 3, 5}, {2, 4, 6}},
        {"bom with header", "\xEF\xBB\xBF" "t;µA\n1;2\n", {1}, {2}},
        {"bom without header", "\xEF\xBB\xBF" "1;2\n3;4\n", {1, 3}, {2, 4}},
        {"cp1252", "T \xB0" "C;I \xB5" "A\n7;8\n", {7}, {8}},
        {"trailing blank line", "1 2\n3 4\n\n", {1, 3}, {2, 4}},
    };
    for (const Case& c : cases) {
        TextImportSettings s;
        d2DSet set;
        // With detection as the dialog would run it.
        TextFile file(c.text);
        AsciiFile reader;
        ASSERT_EQ(reader.Open(file.path.c_str(), 0), nullptr);
        s.owner = &file.owner;
        ScriptedTextImportUi ui;
        // No reply is queued, so the fake accepts the detected settings unchanged.
        ASSERT_TRUE(ImportTextData(reader, set, s, &ui)) << c.name;
        EXPECT_EQ(Values(set.X), c.x) << c.name;
        EXPECT_EQ(Values(set.Y), c.y) << c.name;
    }
}

TEST(TextImportData, PlaceholdersGiveTheReplacementValue)
{
    d2DSet set;
    // Row 0 for X leaves the single line to Y.
    TextImportSettings rows = Layout(TextRows, 0, 1);
    ASSERT_EQ(ReadWith("3 #NV 5\n", rows, set), "");
    auto y = Values(set.Y);
    ASSERT_EQ(y.size(), 3u);
    EXPECT_EQ(y[0], 3);
    // NaN differs from itself, so this result is checked element by element instead of as a whole
    // vector.
    EXPECT_TRUE(std::isnan(y[1]));
    EXPECT_EQ(y[2], 5);
    // The star matches any ending and case is ignored: both #NAME? and #nv turn into the
    // replacement.
    rows.SetPlaceholder("#N*");
    rows.replacement = -1;
    ASSERT_EQ(ReadWith("3 #NAME? #nv 5\n", rows, set), "");
    EXPECT_EQ(Values(set.Y), (std::vector<double>{3, -1, -1, 5}));
}

TEST(TextImportData, MissingColumnsAndRowsAreCountedWithTheirPlural)
{
    // The count is the highest index asked for less what the text has: column 3 of a file with one
    // column lacks 2, row 3 of a file with two rows lacks 1. Text without a single number, an X
    // and Y index of 0, an empty file and an unknown layout each have their own message instead.
    struct Case {
        const char* text;
        TextImportSettings settings;
        const char* error;
    } cases[] = {
        {"1 2\n3 4\n", Layout(TextColumns, 1, 3), "Nicht genügend Daten gefunden: 1 Spalte fehlt!"},
        {"1\n3\n", Layout(TextColumns, 1, 3), "Nicht genügend Daten gefunden: 2 Spalten fehlen!"},
        {"abc\n", Layout(TextColumns, 1, 2), "Kann keine Daten finden!"},
        {"1 2\n3 4\n", Layout(TextRows, 1, 3), "Nicht genügend Daten gefunden: 1 Reihe fehlt!"},
        {"1 2\n", Layout(TextRows, 3, 2), "Nicht genügend Daten gefunden: 2 Reihen fehlen!"},
        {"1 2\n", Layout(TextColumns, 0, 0), "Ungültige Spaltenindizes"},
        {"", Layout(TextFree, 1, 0), "Keine Daten gefunden"},
        {"1 2\n", Layout(9, 1, 2), "Das gewählte Dateiformat kann hier nicht verarbeitet werden!"},
    };
    for (const Case& c : cases) {
        d2DSet set;
        EXPECT_EQ(ReadWith(c.text, c.settings, set), c.error) << c.text;
        EXPECT_TRUE(set.X.IsEmpty());
        EXPECT_TRUE(set.Y.IsEmpty());
    }
}

// A first line without all the Y columns asked for ends the import with the
// count missing, and nothing is read (no set of the columns that are there).
TEST(TextImportData, FirstLineWithoutAllYColumnsReadsNothing)
{
    TextFile file("1 2\n3 4 5\n");
    AsciiFile reader;
    ASSERT_EQ(reader.Open(file.path.c_str(), 0), nullptr);
    Arry x, y1, y2;
    // Slot 0 takes X, the slots after it the Y columns in order.
    Arry* arrays[3] = {&x, &y1, &y2};
    ScriptedTextImportUi ui;
    // X is column 1 and two Y columns start at 2, so column 3 is needed. The first line ends at 2,
    // which makes 1 missing even though the second line would have it.
    EXPECT_EQ(TextImportSettings::ReadColumns(reader, 1, 2, 2, arrays, &ui),
              "Nicht genügend Daten gefunden: 1 Spalte fehlt!");
    EXPECT_TRUE(x.IsEmpty());
    EXPECT_TRUE(y1.IsEmpty());
    EXPECT_TRUE(y2.IsEmpty());
}

TEST(TextImportData, ColumnsSkipTheXColumnAmongTheYColumns)
{
    TextFile file("1 2 3 4\n5 6 7 8\n");
    AsciiFile reader;
    ASSERT_EQ(reader.Open(file.path.c_str(), 0), nullptr);
    Arry x, y1, y2;
    Arry* arrays[3] = {&x, &y1, &y2};
    // Two Y columns are asked for from column 1 on. Column 2 is X and is passed over, so Y comes
    // from columns 1 and 3, and column 4 stays unread.
    EXPECT_EQ(TextImportSettings::ReadColumns(reader, 2, 1, 2, arrays, nullptr), "");
    EXPECT_EQ(Values(x), (std::vector<double>{2, 6}));
    EXPECT_EQ(Values(y1), (std::vector<double>{1, 5}));
    EXPECT_EQ(Values(y2), (std::vector<double>{3, 7}));
}

TEST(TextImportData, MatrixWithXAndY)
{
    d2DSet set;
    // Header: X values 10, 20, 30; each line: Y value and three Z values.
    ASSERT_EQ(ReadWith("10 20 30\n1 11 12 13\n2 21 22 23\n", Layout(TextMatrixXY, 1, 0), set), "");
    EXPECT_EQ(Values(set.X), (std::vector<double>{10, 20, 30}));
    EXPECT_EQ(Values(set.Y), (std::vector<double>{1, 2}));
    ASSERT_EQ(set.Z.Rank(), 2);
    EXPECT_EQ(set.Z.GetDimSize(0), 3u);
    EXPECT_EQ(set.Z.GetDimSize(1), 2u);
    // The X index comes first: 2 is the third X value (30) and 1 the second Y value (2), where the
    // text has 23.
    const uint32_t at[2] = {2, 1};
    double z = 0;
    std::memcpy(&z, set.Z.ElemAddress(at, 1), sizeof z);
    EXPECT_EQ(z, 23);
    EXPECT_TRUE(GetSetShape(&set.X, &set.Y, &set.Z) & DSS_Grid);
    // A row one value short of the header and a header without rows are both refused as an unknown
    // format; a first column beyond the two that exist has its own message.
    EXPECT_EQ(ReadWith("10 20 30\n1 11 12\n", Layout(TextMatrixXY, 1, 0), set), "Kann Dateiformat nicht erkennen!");
    EXPECT_EQ(ReadWith("10 20 30\n", Layout(TextMatrixXY, 1, 0), set), "Kann Dateiformat nicht erkennen!");
    EXPECT_EQ(ReadWith("1 2\n3 4\n", Layout(TextMatrix, 3, 0), set), "Zu wenige Spalten gefunden!");
}

TEST(TextImportData, MatrixStopsAtAChangeOfFormatAndKeepsTheRows)
{
    struct Case {
        const char* text;
        uint32_t rows;
        const char* message;
    } cases[] = {
        {"0 1 2\n0 3 4\n0 5 6\n0\n0 7 8\n", 3, "Fehler beim Textimport|Einlesen beendet wegen Formatänderung nach 2 Zeilen!"},
        {"0 1 2\n0 3 4\n0\n", 2, "Fehler beim Textimport|Einlesen beendet wegen Formatänderung nach 1 Zeile!"},
    };
    for (const Case& c : cases) {
        d2DSet set;
        ScriptedTextImportUi ui;
        // The early end is no failure: the error stays empty and the user gets a message instead.
        ASSERT_EQ(ReadWith(c.text, Layout(TextMatrix, 2, 0), set, &ui), "");
        ASSERT_EQ(set.Z.Rank(), 2);
        EXPECT_EQ(set.Z.GetDimSize(0), 2u);
        EXPECT_EQ(set.Z.GetDimSize(1), c.rows);
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0], c.message);
        EXPECT_EQ(ui.status, (std::vector<std::string>{"Textdatei importieren ", "<reset>"}));
    }
}

TEST(TextImportData, TriplesAndFreeArrangement)
{
    d2DSet set;
    // Coordinates of a 2 x 2 grid, ordered into it.
    ASSERT_EQ(ReadWith("2 1 7\n1 1 5\n1 2 6\n2 2 8\n", Layout(TextTripleColumns, 1, 2, 3), set), "");
    EXPECT_EQ(Values(set.X), (std::vector<double>{1, 2}));
    EXPECT_EQ(Values(set.Y), (std::vector<double>{1, 2}));
    ASSERT_EQ(set.Z.Rank(), 2);
    // A short line after a complete first one is accepted, while a short first line fails as in
    // the next case.
    ASSERT_EQ(ReadWith("1 2 3\n4 5\n", Layout(TextTripleColumns, 1, 2, 3), set), "");
    ASSERT_EQ(ReadWith("1 2\n", Layout(TextTripleColumns, 1, 2, 3), set),
              "Nicht genügend Daten gefunden: 1 Spalte fehlt!");
    // The first line after the comment line is line 1 of the free reading.
    ASSERT_EQ(ReadWith("skip\n1 2\n3\n4 5 6\n", Layout(TextFree, 2, 0), set), "");
    EXPECT_EQ(Values(set.Y), (std::vector<double>{3, 4, 5, 6}));
    ASSERT_EQ(ReadWith("skip\n1 2\n3\n4 5 6\n", Layout(TextFree, 1, 0), set), "");
    EXPECT_EQ(Values(set.Y), (std::vector<double>{1, 2, 3, 4, 5, 6}));
    // The same row may serve as X and Y.
    ASSERT_EQ(ReadWith("1 2\n3 4\n5 6\n", Layout(TextRows, 2, 2), set), "");
    EXPECT_EQ(Values(set.X), Values(set.Y));
}

TEST(TextImportData, SettingsFixedWithoutDialogSkipDetectionAndDialog)
{
    TextFile file("head\n1 2\n");
    AsciiFile reader;
    ASSERT_EQ(reader.Open(file.path.c_str(), 0), nullptr);
    TextImportSettings s;
    s.owner = &file.owner;
    s.flags = TextImportSettings::kNoDialog;
    s.commentLines = static_cast<int32_t>(TextImportSettings::kFixed | 0);
    s.decimal = -'.';
    ScriptedTextImportUi ui;
    d2DSet set;
    std::string error;
    // No detection: the header line is read as data and is no number.
    EXPECT_FALSE(ImportTextData(reader, set, s, &ui, &error));
    EXPECT_EQ(error, "Kann keine Daten finden!");
    EXPECT_EQ(ui.dialogs, 0);
    // Without a dialog the error goes to the caller's string and no file error is shown.
    EXPECT_TRUE(ui.fileErrors.empty());
}

TEST(TextImportData, AnErrorOffersTheDialogAgainAndLeavesTheSetAlone)
{
    TextFile file("1 2\n3 4\n");
    AsciiFile reader;
    ASSERT_EQ(reader.Open(file.path.c_str(), 0), nullptr);
    TextImportSettings s;
    s.owner = &file.owner;
    ScriptedTextImportUi ui;
    // First attempt asks for a third column, the second for the right one.
    int round = 0;
    // edit runs inside each dialog call, so round counts the attempts: 3 on the first, 2 from then
    // on.
    ui.edit = [&](TextImportSettings& settings) { settings.y = ++round == 1 ? 3 : 2; };
    d2DSet set;
    set.X.Init1D(ArryElemType::Double, 1);
    ASSERT_TRUE(ImportTextData(reader, set, s, &ui));
    EXPECT_EQ(ui.dialogs, 2);
    ASSERT_EQ(ui.fileErrors.size(), 1u);
    EXPECT_EQ(ui.fileErrors[0], "Fehler beim Textimport|" + file.path +
                                    " :\n\nNicht genügend Daten gefunden: 1 Spalte fehlt!");
    // Both values are there, so the second attempt read the file from its first line again through
    // the same reader.
    EXPECT_EQ(Values(set.Y), (std::vector<double>{2, 4}));
    // Cancelled after an error: the set keeps what it had.
    ui.edit = [](TextImportSettings& settings) { settings.y = 5; };
    // The first dialog is accepted and column 5 fails; the dialog offered again is then cancelled,
    // which ends the import.
    ui.dialogAnswers = {true, false};
    d2DSet other;
    other.Y.Init1D(ArryElemType::Double, 7);
    EXPECT_FALSE(ImportTextData(reader, other, s, &ui));
    EXPECT_EQ(other.Y.GetSize1D(), 7u);
    EXPECT_TRUE(other.X.IsEmpty());
}

TEST(TextImportData, PrintedDoublesReadBackBitForBit)
{
    std::vector<double> values;
    uint64_t state = 0x9E3779B97F4A7C15ull;
    for (int i = 0; i < 100000; ++i) {
        // Unsigned overflow wraps by definition, so each run gets the same values.
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        // The upper 53 bits give a fraction in [-0.5, 0.5), scaled by a power of two from -30 to
        // 30, so small and large magnitudes of both signs occur.
        const double v = std::ldexp(double(state >> 11) / double(1ull << 53) - 0.5, int(state % 61) - 30);
        values.push_back(v);
    }
    for (char decimal : {'.', ','}) {
        std::string text;
        char buf[64];
        for (size_t i = 0; i + 1 < values.size(); i += 2) {
            // 17 significant digits identify a double uniquely. With a decimal comma the columns
            // are parted by a semicolon, since a comma would be ambiguous.
            std::snprintf(buf, sizeof buf, "%.17g%c%.17g\n", values[i], decimal == ',' ? ';' : ' ', values[i + 1]);
            for (char* p = buf; *p; ++p)
                if (*p == '.' && decimal == ',')
                    *p = ',';
            text += buf;
        }
        d2DSet set;
        TextImportSettings s = Layout(TextColumns, 1, 2);
        s.decimal = decimal;
        ASSERT_EQ(ReadWith(text, s, set), "");
        ASSERT_EQ(set.X.GetSize1D(), values.size() / 2);
        for (size_t i = 0; i + 1 < values.size(); i += 2) {
            // Bits are compared because == would accept 0 for -0.
            ASSERT_EQ(std::bit_cast<uint64_t>(set.X.GetDouble1D(uint32_t(i / 2))), std::bit_cast<uint64_t>(values[i]));
            ASSERT_EQ(std::bit_cast<uint64_t>(set.Y.GetDouble1D(uint32_t(i / 2))),
                      std::bit_cast<uint64_t>(values[i + 1]));
        }
    }
}

TEST(TextImportJobSteps, ShowProgressAndACancelKeepsNothing)
{
    std::string text;
    // Three steps' worth of lines, so that the progress below has several positions to compare.
    for (int i = 0; i < 3 * int(TextImportJob::kLinesPerStep); ++i)
        text += std::to_string(i) + " " + std::to_string(2 * i) + "\n";
    TextFile file(text);
    AsciiFile reader;
    ASSERT_EQ(reader.Open(file.path.c_str(), 0), nullptr);
    TextImportSettings s = Layout(TextColumns, 1, 2);
    TextImportJob job(reader, s, nullptr);
    job.Prepare();
    std::vector<int> positions;
    // A positive result is a progress position and means there is more to read; the first one that
    // isn't positive ends the loop.
    for (int r = job.Step(); r > 0; r = job.Step())
        positions.push_back(r);
    ASSERT_GE(positions.size(), 2u);
    EXPECT_LT(positions.front(), positions.back());
    job.Finish(StepFinished);
    ASSERT_TRUE(job.Succeeded());
    EXPECT_EQ(job.Result().X.GetSize1D(), 3 * TextImportJob::kLinesPerStep);
    // A run stopped after its first step: nothing stays.
    job.Prepare();
    EXPECT_GT(job.Step(), 0);
    // Ending with StepFailed discards the lines already read, and the result of the earlier
    // successful run is gone too.
    job.Finish(StepFailed);
    EXPECT_FALSE(job.Succeeded());
    EXPECT_TRUE(job.Result().X.IsEmpty());
}

}  // namespace ORV_UNITY_ID
