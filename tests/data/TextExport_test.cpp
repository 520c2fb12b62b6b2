/*
 * Exports data sets as text with ExportSetsAsText and checks the file's exact characters, or reads
 * the file back through ImportTextData and compares the values. Fixture owns the store and a
 * scripted host, and its Export passes both on; the host supplies queued answers to the comment
 * dialog and records captions and errors, which the tests inspect afterwards. Beyond content, the
 * tests pin what happens to an existing file and to the sets' modified marks when an export is
 * refused, cancelled or fails. Mode 1 replaces a file's content, so one path can serve several
 * exports; mode 3 appends.
 */
#include "data/TextExport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <deque>
#include <limits>
#include <string>
#include <unistd.h>
#include <vector>

#include "base/Arry.h"
#include "base/IndexList.h"
#include "data/AsciiFile.h"
#include "data/DataSetStore.h"
#include "data/TextImportSettings.h"
#include "data/XFileData.h"
#include "ExportTestUtil.h"
#include "ImportFakes.h"
#include "XdfTestUtil.h"
#include "support/WriteFault.h"

namespace ORV_UNITY_ID {

namespace {

const double kNan = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

std::string PathOf(const std::string& name)
{
    return ImportTestPath("textexport", name);
}

// Z of n by m values, Z(i, j) = f(i, j).
void FillMatrix(Arry& z, int n, int m, double (*f)(int, int))
{
    const int32_t extents[2] = {n, m};
    z.InitN(ArryElemType::Double, 2, extents);
    auto* p = reinterpret_cast<double*>(z.FirstElemAddress());
    // The second index runs fastest, so with m = 4 the value Z(2, 1) is stored at p[2 * 4 + 1] =
    // p[9]. Expected matrix text depends on this order.
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < m; ++j)
            p[i * m + j] = f(i, j);
}

// Comparing bytes instead of doubles lets NaN match itself and keeps -0.0 apart from 0.0. The bars
// mark where X and Y end, so a value that moved from one array to the next changes the string.
std::string SetBytes(const d2DSet& set)
{
    return ValueBytes(set.X) + "|" + ValueBytes(set.Y) + "|" + ValueBytes(set.Z);
}

// The bytes are taken over unconverted, so expected strings must spell out CR LF line ends and
// single-byte letters.
std::string FileText(const std::string& path)
{
    const std::vector<uint8_t> bytes = FileBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

// Answers are used up in order, one per dialog. Everything recorded accumulates until a test
// clears it or builds a new Fixture.
struct Host : TextExportHost {
    void ShowError(const char* text) override { errors.push_back(text); }
    bool EditComments(const char* caption, std::string lines[4], bool* tab) override
    {
        captions.push_back(caption);
        // An empty queue acts as the user's cancel. The caption is already recorded by then, so a
        // cancelled dialog still counts in captions.
        if (answers.empty())
            return false;
        const std::vector<std::string> a = answers.front();
        answers.pop_front();
        // A short answer leaves the remaining lines as the exporter passed them in: {"Erster"}
        // replaces only lines[0].
        for (size_t i = 0; i < 4 && i < a.size(); ++i)
            lines[i] = a[i];
        if (tab)
            *tab = useTab;
        return true;
    }
    std::vector<std::string> errors;
    std::vector<std::string> captions;
    std::deque<std::vector<std::string>> answers;
    bool useTab = false;
};

struct Fixture {
    Fixture() { (void)store.InsertSets(0, 6); }
    QuelmoData& Set(int n) { return *store.GetSet(uint32_t(n)); }
    IndexList List(std::vector<int> items)
    {
        IndexList l;
        for (int n : items)
            l.Add(n);
        return l;
    }
    // Without a frame argument, values are parted by one space and lines have no opening or
    // closing text. The numbers in sets are zero-based store indices.
    bool Export(const std::string& path, int mode, std::vector<int> sets, int arrangement, uint32_t flags = 0,
                TextFrame frame = {" ", nullptr, nullptr})
    {
        return ExportSetsAsText(path.c_str(), mode, store, List(sets), arrangement, flags, frame, host);
    }
    DataSetStore store;
    Host host;
};

// Reads a file through the text import's layout.
std::string Import(const std::string& path, int layout, d2DSet& set, char decimal = '.', int commentLines = 0)
{
    // The result is the error text, empty on success, so a comparison with "" prints the reason
    // when reading fails.
    AsciiFile reader;
    if (const char* error = reader.Open(path.c_str(), 0))
        return error;
    // The settings keep a pointer to this local, so it has to live until ImportTextData has
    // returned.
    XFileData owner;
    owner.SetName(path.c_str(), 0);
    TextImportSettings s;
    s.owner = &owner;
    s.flags = TextImportSettings::kNoDialog;
    s.layout = layout;
    s.decimal = decimal;
    s.ordinateSets = 1;
    s.commentLines = commentLines;
    std::string error;
    // A failure that brings no text of its own must not come back as "", which callers take for
    // success.
    if (!ImportTextData(reader, set, s, nullptr, &error))
        return error.empty() ? "failed" : error;
    return "";
}

// Node (1, 2) is NaN, which puts a non-number in the middle of the matrix. The other nodes are
// scaled sines such as sin(1) / 3 = 0.28049..., which match bit for bit only if enough digits are
// written.
double Wavy(int i, int j)
{
    return i == 1 && j == 2 ? kNan : std::sin(i + 0.37 * j) / 3.0;
}

}  // namespace

// Every arrangement reads back exactly through the matching import layout,
// NaN and infinities included, with decimal point and decimal comma.
TEST(TextExport, EveryArrangementReadsBackBitForBit)
{
    // arrangement is what the exporter writes and layout what the importer is told to expect; the
    // two must describe the same shape or the read-back cannot match.
    struct Case {
        const char* name;
        int arrangement;
        int layout;
        void (*make)(d2DSet&);
    };
    const Case cases[] = {
        {"columns", TextArrangeColumns, TextColumns,
         [](d2DSet& s) {
             // 0.1 and 1/3 have no exact binary form, so they show up any lost digit, and
             // -2.5e-300 needs an exponent.
             FillValues(s.X, {0.1, 1.0 / 3, -2.5e-300, 7});
             FillValues(s.Y, {kNan, kInf, -kInf, 123456789.123456789});
         }},
        {"rows", TextArrangeRows, TextRows,
         [](d2DSet& s) {
             FillValues(s.X, {1, 2, 3});
             // -0.0 differs from 0 only in its sign bit, which the byte comparison sees and a
             // comparison of doubles would not.
             FillValues(s.Y, {std::exp(1.0), -0.0, 1e300});
         }},
        {"matrix", TextArrangeMatrix, TextMatrix, [](d2DSet& s) { FillMatrix(s.Z, 3, 4, Wavy); }},
        {"matrix with x and y", TextArrangeMatrixXY, TextMatrixXY,
         [](d2DSet& s) {
             FillValues(s.X, {0.5, 1.5, 2.5});
             FillValues(s.Y, {10, 20, 30.25, 40});
             FillMatrix(s.Z, 3, 4, Wavy);
         }},
    };
    for (const Case& c : cases) {
        // The decimal comma goes with "; " between the values, and the import gets the same
        // decimal sign; otherwise the comma inside a number could be taken for a field break.
        for (bool comma : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (comma ? " comma" : ""));
            Fixture f;
            d2DSet& set = f.Set(1);
            c.make(set);
            set.twoD = set.Z.IsEmpty() ? 1 : 0;
            const std::string path = PathOf("runde.txt");
            (void)::unlink(path.c_str());
            ASSERT_TRUE(f.Export(path, 1, {1}, c.arrangement, comma ? kTextExportDecimalComma : 0,
                                 {comma ? "; " : " ", nullptr, nullptr}));
            d2DSet back;
            EXPECT_EQ(Import(path, c.layout, back, comma ? ',' : '.'), "");
            EXPECT_EQ(SetBytes(back), SetBytes(set)) << FileText(path);
            EXPECT_TRUE(f.host.errors.empty());
        }
    }
}

TEST(TextExport, AGridAsCoordinateListReadsBackAsTriplesThatMakeTheGrid)
{
    Fixture f;
    d2DSet& set = f.Set(0);
    FillValues(set.X, {1, 2, 3});
    FillValues(set.Y, {-1, 0.1});
    // The 3 by 2 grid becomes six lines of x, y, z; node (2, 1), for example, is 3, 0.1 and 0.2 +
    // 1/7. The grid can only be rebuilt if repeated coordinates read back as equal values.
    FillMatrix(set.Z, 3, 2, [](int i, int j) { return i * 0.1 + j / 7.0; });
    const std::string path = PathOf("liste.txt");
    ASSERT_TRUE(f.Export(path, 1, {0}, TextArrangeList));
    d2DSet back;
    EXPECT_EQ(Import(path, TextTripleColumns, back), "");
    // The import lays triples that fill a grid out as that grid.
    if (back.Z.Rank() == 1) {
        EXPECT_EQ(back.MakeGrid(), nullptr);
    }
    EXPECT_EQ(SetBytes(back), SetBytes(set));
}

TEST(TextExport, DecimalCommaWithSemicolonSeparator)
{
    Fixture f;
    FillValues(f.Set(0).X, {1.5});
    FillValues(f.Set(0).Y, {2});
    FillValues(f.Set(1).X, {3});
    FillValues(f.Set(1).Y, {-0.25});
    const std::string path = PathOf("komma.txt");
    ASSERT_TRUE(f.Export(path, 1, {0, 1}, TextArrangeColumns, kTextExportDecimalComma, {"; ", nullptr, nullptr}));
    // The sets follow one another without a blank line, and whole numbers get no decimal sign: 2
    // stays "2" while 1.5 becomes "1,5".
    EXPECT_EQ(FileText(path), "1,5; 2\r\n3; -0,25\r\n");
}

TEST(TextExport, MatrixShapesAndFramesAreAsArranged)
{
    Fixture f;
    QuelmoData& set = f.Set(0);
    FillValues(set.X, {1, 2, 3});
    FillValues(set.Y, {5, 6, 7, 8});
    FillMatrix(set.Z, 3, 4, [](int i, int j) { return 10.0 * i + j; });
    const std::string path = PathOf("matrix.txt");
    ASSERT_TRUE(f.Export(path, 1, {0}, TextArrangeMatrix, 0, {" ", "[", "]"}));
    // X runs along the line and Y down the file, so text line j holds Z(0, j), Z(1, j), Z(2, j).
    // For j = 1 that is 1, 11, 21, the transpose of the storage order.
    EXPECT_EQ(FileText(path), "[0 10 20]\r\n[1 11 21]\r\n[2 12 22]\r\n[3 13 23]\r\n");
    ASSERT_TRUE(f.Export(path, 1, {0}, TextArrangeMatrixXY, 0, {"\t", nullptr, nullptr}));
    // The X line starts with a single space and has no tab for the corner, so it has three fields
    // while the lines below have four, the first being their Y value.
    EXPECT_EQ(FileText(path), " 1\t2\t3\r\n5\t0\t10\t20\r\n6\t1\t11\t21\r\n7\t2\t12\t22\r\n8\t3\t13\t23\r\n");
    // Only Y, as rows: one line.
    QuelmoData& y = f.Set(1);
    FillValues(y.Y, {4, 5, 6});
    ASSERT_TRUE(f.Export(path, 1, {1}, TextArrangeRows));
    EXPECT_EQ(FileText(path), "4 5 6\r\n");
    // Points in space as columns: one triple a line.
    QuelmoData& p = f.Set(2);
    FillValues(p.X, {1, 2});
    FillValues(p.Y, {3, 4});
    FillValues(p.Z, {5, 6});
    ASSERT_TRUE(f.Export(path, 1, {2}, TextArrangeColumns));
    EXPECT_EQ(FileText(path), "1 3 5\r\n2 4 6\r\n");
    EXPECT_TRUE(f.host.errors.empty());
}

TEST(TextExport, TitleAndCommentLinesByFlags)
{
    Fixture f;
    QuelmoData& set = f.Set(0);
    FillValues(set.Y, {1, 2});
    set.SetTitle("Spannung µV");
    set.SetComment("/daten/a.txt");
    const std::string path = PathOf("titel.txt");
    ASSERT_TRUE(f.Export(path, 1, {0}, TextArrangeColumns, kTextExportTitle | kTextExportComment));
    // The title is UTF-8 in memory, but the file gets the single Windows-1252 byte B5 for the µ.
    // Title and comment come before the values, one line each.
    EXPECT_EQ(FileText(path), "Spannung \xB5V\r\n/daten/a.txt\r\n1\r\n2\r\n");
    // The comment dialog: its lines, its first line the new title, and the
    // tab it chose for a frame without separator.
    f.host.answers.push_back({"Neu", "", "Zeile 3", ""});
    f.host.useTab = true;
    FillValues(set.X, {7, 8});
    ASSERT_TRUE(f.Export(path, 1, {0}, TextArrangeColumns, kTextExportEditComments, {}));
    // Of the four answered lines the two empty ones are dropped instead of leaving blank lines.
    // The caption counts sets from 1, so index 0 appears as "Datensatz 1".
    EXPECT_EQ(FileText(path), "Neu\r\nZeile 3\r\n7\t1\r\n8\t2\r\n");
    EXPECT_STREQ(set.Title(), "Neu");
    EXPECT_EQ(f.host.captions, (std::vector<std::string>{"Kommentar(e) zu Datensatz 1:"}));
}

// Each case expects exactly one message and an untouched file, so suitability has to be settled
// for the whole list before anything is written.
TEST(TextExport, UnsuitableSetsAndArrangementsAreRefusedBeforeTheFileIsTouched)
{
    struct Case {
        const char* name;
        int arrangement;
        void (*make)(d2DSet&);
        const char* error;
    };
    const Case cases[] = {
        {"x and y differ", TextArrangeColumns,
         [](d2DSet& s) {
             FillValues(s.X, {1, 2, 3});
             FillValues(s.Y, {1, 2, 3, 4});
         },
         "Datensatz 2 ist für den Export nicht geeignet initialisiert!"},
        {"empty", TextArrangeColumns, [](d2DSet&) {}, "Datensatz 2 ist für den Export nicht geeignet initialisiert!"},
        {"triples as matrix", TextArrangeMatrix,
         [](d2DSet& s) {
             FillValues(s.X, {1, 2});
             FillValues(s.Y, {1, 2});
             FillValues(s.Z, {1, 2});
         },
         "Daten nicht geeignet zum Schreiben als Matrix!"},
        {"triples as matrix with x and y", TextArrangeMatrixXY,
         [](d2DSet& s) {
             FillValues(s.X, {1, 2});
             FillValues(s.Y, {1, 2});
             FillValues(s.Z, {1, 2});
         },
         "Daten nicht geeignet zum Schreiben als Matrix!"},
        {"pairs as matrix", TextArrangeMatrix,
         [](d2DSet& s) {
             FillValues(s.X, {1, 2});
             FillValues(s.Y, {1, 2});
         },
         "Daten nicht geeignet zum Schreiben als Matrix!"},
        {"grid as rows", TextArrangeRows,
         [](d2DSet& s) {
             // This grid is consistent in itself, 2 X by 1 Y with a 2 by 1 Z; it is refused only
             // because a grid has no row or column form.
             FillValues(s.X, {1, 2});
             FillValues(s.Y, {1});
             FillMatrix(s.Z, 2, 1, [](int, int) { return 0.0; });
         },
         "Daten nicht geeignet zum Schreiben in Zeilen- oder Spaltenanordnung!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        // In the column and row cases this first set is writable by itself, so an exporter that
        // checked sets one at a time would already have replaced "AB" before reaching set 1.
        FillValues(f.Set(0).X, {1});
        FillValues(f.Set(0).Y, {2});
        c.make(f.Set(1));
        const std::string path = PathOf("alt.txt");
        WriteFileBytes(path, Hex("41 42"));
        EXPECT_FALSE(f.Export(path, 1, {0, 1}, c.arrangement));
        EXPECT_EQ(f.host.errors, (std::vector<std::string>{c.error}));
        EXPECT_EQ(FileText(path), "AB");
    }
}

TEST(TextExport, CancelAtTheSecondSetKeepsANewFilesLinesAndAnOldFile)
{
    for (bool existing : {false, true}) {
        SCOPED_TRACE(existing);
        Fixture f;
        FillValues(f.Set(0).Y, {1, 2});
        FillValues(f.Set(1).Y, {3});
        f.store.MarkSet(0, true);
        f.store.MarkSet(1, true);
        const std::string path = PathOf("abbruch.txt");
        (void)::unlink(path.c_str());
        if (existing)
            WriteFileBytes(path, Hex("41 42"));
        // One answer for two sets: the first dialog is accepted, the second finds the queue empty
        // and cancels.
        f.host.answers.push_back({"Erster"});
        EXPECT_FALSE(f.Export(path, 1, {0, 1}, TextArrangeColumns, kTextExportEditComments));
        // A file that did not exist before keeps the lines of the finished first set, while an
        // existing one keeps its old content as if no export had run.
        EXPECT_EQ(FileText(path), existing ? "AB" : "Erster\r\n1\r\n2\r\n");
        EXPECT_EQ(f.host.captions.size(), 2u);
        EXPECT_TRUE(f.host.errors.empty());
        // Even the set whose lines were written keeps its mark, since the export as a whole
        // returned false.
        EXPECT_TRUE(f.Set(0).flags & CSF_Modified);
        EXPECT_TRUE(f.Set(1).flags & CSF_Modified);
    }
}

TEST(TextExport, AFailingWriteLeavesTheOldFileAndMarksNothing)
{
    Fixture f;
    // Two thirds of these values are endless fractions of about 16 digits, so the file grows to
    // several hundred kilobytes and cannot go out in one small write.
    std::vector<double> many(20000);
    for (size_t i = 0; i < many.size(); ++i)
        many[i] = double(i) / 3;
    FillValues(f.Set(0).X, many);
    FillValues(f.Set(0).Y, many);
    f.store.MarkSet(0, true);
    const std::string path = PathOf("voll.txt");
    int failures = 0;
    for (int n = 1; n <= 16; ++n) {
        SCOPED_TRACE(n);
        WriteFileBytes(path, Hex("41 42"));
        f.host.errors.clear();
        const bool ok = WithWriteFault(n, [&] { return f.Export(path, 1, {0}, TextArrangeColumns); });
        // A successful export clears the mark set before the loop, so the check of CSF_Modified
        // further down relies on no failing n coming after a successful one.
        if (ok)
            continue;
        ++failures;
        EXPECT_EQ(f.host.errors.size(), 1u);
        EXPECT_EQ(FileText(path), "AB");
        EXPECT_TRUE(f.Set(0).flags & CSF_Modified);
    }
    // Without this count the loop would also pass if no export failed at all; at least 6 of the 16
    // rounds must.
    EXPECT_GT(failures, 5);
    ASSERT_TRUE(f.Export(path, 1, {0}, TextArrangeColumns));
    EXPECT_FALSE(f.Set(0).flags & CSF_Modified);
}

TEST(TextExport, AddingExtendsTheFileInPlace)
{
    Fixture f;
    FillValues(f.Set(0).Y, {9});
    const std::string path = PathOf("dazu.txt");
    // The old content already ends with a line end, so the new row starts on its own line directly
    // after it.
    WriteFileBytes(path, Hex("41 0D 0A"));
    ASSERT_TRUE(f.Export(path, 3, {0}, TextArrangeRows));
    EXPECT_EQ(FileText(path), "A\r\n9\r\n");
}

}  // namespace ORV_UNITY_ID
