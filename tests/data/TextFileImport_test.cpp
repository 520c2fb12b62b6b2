/*
 * Runs DataLoader::ImportTextFile on small files written to disk and checks the stored values,
 * titles, messages and the returned request. Loader ties a store with one empty set to a scripted
 * host and a scripted dialog interface; its Import writes the text, opens it and reads it over set
 * 0. Tests queue answers or set an edit hook first, import, and then look at the store and at what
 * the fakes recorded. Settings from Fixed suppress the dialog, while null settings or cleared
 * flags let the import ask.
 */
#include "data/DataLoader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "base/Arry.h"
#include "data/AsciiFile.h"
#include "data/DataSetStore.h"
#include "data/XFileData.h"
#include "support/TestEnv.h"
#include "ImportFakes.h"
#include "TextImportFakes.h"
#include "XdfTestUtil.h"

namespace ORV_UNITY_ID {

namespace {

struct Loader {
    // Set 0 must exist beforehand because each import overwrites it. Further sets that an import
    // yields are added to the store.
    Loader() : loader(store, host, ui) { (void)store.InsertSets(0, 1); }

    // Imports the text as file "name"; the request comes back.
    ImportRequest Import(const std::string& text, TextImportSettings* settings, uint32_t options = 0,
                         const std::string& name = "a.txt")
    {
        // The path is kept in a member because the returned request points into it through
        // fileName. The next Import on the same Loader reassigns it, so an older request's
        // fileName must not be used after that.
        path = ImportTestPath("import", name);
        WriteFileBytes(path, std::vector<uint8_t>(text.begin(), text.end()));
        file.SetName(path.c_str(), 0);
        AsciiFile reader;
        // ASSERT_EQ would not compile here, since it returns without a value and this function
        // returns a request.
        EXPECT_EQ(reader.Open(path.c_str(), 0), nullptr);
        ImportRequest r;
        r.fileName = path.c_str();
        r.target = 0;
        r.importFlags = kImportOverwrite;
        r.options = options;
        loader.ImportTextFile(reader, r, file, settings);
        return r;
    }
    const QuelmoData& Set(uint32_t i) { return *store.GetSet(i); }

    DataSetStore store;
    ScriptedImportHost host;
    ScriptedTextImportUi ui;
    // Members are initialised in the order of their declaration, and this one is constructed from
    // the store, host and ui, so it has to stay below them.
    DataLoader loader;
    XFileData file;
    std::string path;
};

// Column and row numbers count from 1, and 0 for x means that there is no X. With sets above 1,
// the ordinates are taken from y onwards, so y = 2 and sets = 2 reads columns 2 and 3.
TextImportSettings Fixed(int32_t layout, int32_t comments, int32_t x, int32_t y, int32_t sets)
{
    TextImportSettings s;
    s.layout = layout;
    s.commentLines = comments;
    s.x = x;
    s.y = y;
    s.ordinateSets = sets;
    s.flags = TextImportSettings::kNoDialog;
    return s;
}

// Every value of an array of any rank, in storage order.
std::vector<double> GridValues(const Arry& a)
{
    if (a.IsEmpty())
        return {};
    Arry c;
    // Converting to Double first lets the values be read through a plain double pointer, whatever
    // element type the import chose.
    c.InitCopy(a, ArryElemType::Double, 0);
    const auto* d = reinterpret_cast<const double*>(c.Data());
    return std::vector<double>(d, d + c.GetElemCount());
}

}  // namespace

// The header line counts as the one comment line and also supplies the names: columns 1 and 2 give
// "U1 vs. t", columns 1 and 3 give "U2 vs. t".
TEST(ImportTextFile, ColumnsFromAHeaderNameTheSetsAndShareX)
{
    for (bool independent : {false, true}) {
        Loader l;
        TextImportSettings s = Fixed(TextColumns, 1, 1, 2, 2);
        s.independentX = independent ? 1 : 0;
        ImportRequest r = l.Import("t;U1;U2\n1;2;3\n4;5;6\n", &s);
        EXPECT_FALSE(r.Failed());
        ASSERT_EQ(r.setsRead, 2);
        EXPECT_STREQ(l.Set(0).Title(), "U1 vs. t (a.txt, Spalte 1, 2)");
        EXPECT_STREQ(l.Set(1).Title(), "U2 vs. t (a.txt, Spalte 1, 3)");
        EXPECT_EQ(ImportedValues(l.Set(1).X), (std::vector<double>{1, 4}));
        EXPECT_EQ(ImportedValues(l.Set(1).Y), (std::vector<double>{3, 6}));
        // By default both sets refer to one X buffer; with independentX set, each has its own copy
        // with equal values.
        EXPECT_EQ(l.Set(1).X.SharesBuffer(l.Set(0).X), !independent);
        EXPECT_EQ(l.host.recent, std::vector<std::string>{l.path});
    }
}

// A word in a later column of a multi-set import: only that field takes the
// replacement value, the other values of its line are kept, and the import
// says once how many fields were replaced.
TEST(ImportTextFile, WordsInLaterColumnsReplaceOnlyTheirField)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        const char* text;
        std::vector<double> y1, y2, y3;
        const char* message;
    } cases[] = {
        {"1 2 3 4\n5 6 x 8\n", {2, 6}, {3, nan}, {4, 8},
         "Fehler beim Textimport|1 Eintrag war keine Zahl und erhielt den Ersatzwert!"},
        {"1 2 x 4\n5 6 7 8\n9 10 x x\n13 14 15 16\n", {2, 6, 10, 14}, {nan, 7, nan, 15}, {4, 8, nan, 16},
         "Fehler beim Textimport|3 Einträge waren keine Zahl und erhielten den Ersatzwert!"},
        {"1 2 3 4\n5 6 7 wort\n", {2, 6}, {3, 7}, {4, nan},
         "Fehler beim Textimport|1 Eintrag war keine Zahl und erhielt den Ersatzwert!"},
        {"1 2 3 4\n5 6 7 8\n", {2, 6}, {3, 7}, {4, 8}, nullptr},
    };
    // NaN is the replacement value and never equals itself, so comparing the vectors with == would
    // reject correct results.
    const auto same = [](const std::vector<double>& got, const std::vector<double>& want) {
        if (got.size() != want.size())
            return false;
        for (size_t i = 0; i < got.size(); ++i)
            if (!(got[i] == want[i] || (std::isnan(got[i]) && std::isnan(want[i]))))
                return false;
        return true;
    };
    for (const auto& c : cases) {
        Loader l;
        (void)l.store.InsertSets(1, 2);
        TextImportSettings s = Fixed(TextColumns, 0, 1, 2, 3);
        ImportRequest r = l.Import(c.text, &s);
        EXPECT_FALSE(r.Failed()) << c.text;
        ASSERT_EQ(r.setsRead, 3) << c.text;
        EXPECT_TRUE(same(ImportedValues(l.Set(0).Y), c.y1)) << c.text;
        EXPECT_TRUE(same(ImportedValues(l.Set(1).Y), c.y2)) << c.text;
        EXPECT_TRUE(same(ImportedValues(l.Set(2).Y), c.y3)) << c.text;
        if (c.message) {
            // The list must hold exactly one entry, so three replaced fields still give a single
            // message with the total in it.
            EXPECT_EQ(l.ui.messages, std::vector<std::string>{c.message}) << c.text;
        } else {
            EXPECT_TRUE(l.ui.messages.empty()) << c.text;
        }
    }
}

TEST(ImportTextFile, RowsSkipTheXLineAndCountFromTheFirstDataLine)
{
    {
        Loader l;
        TextImportSettings s = Fixed(TextRows, 0, 3, 1, 3);
        ImportRequest r = l.Import("1 1\n2 2\n9 9\n4 4\n", &s);
        ASSERT_EQ(r.setsRead, 3);
        EXPECT_EQ(ImportedValues(l.Set(0).Y), (std::vector<double>{1, 1}));
        EXPECT_EQ(ImportedValues(l.Set(1).Y), (std::vector<double>{2, 2}));
        EXPECT_EQ(ImportedValues(l.Set(2).Y), (std::vector<double>{4, 4}));
        EXPECT_EQ(ImportedValues(l.Set(2).X), (std::vector<double>{9, 9}));
        EXPECT_STREQ(l.Set(2).Title(), " (a.txt, X, Y = Datenzeile 3, 4)");
    }
    {
        Loader l;
        TextImportSettings s = Fixed(TextRows, 1, 2, 1, 2);
        ImportRequest r = l.Import("A B C D\n1 2\n3 4\n5 6\n", &s);
        ASSERT_EQ(r.setsRead, 2);
        EXPECT_EQ(ImportedValues(l.Set(1).Y), (std::vector<double>{5, 6}));
        EXPECT_STREQ(l.Set(1).Title(), "C vs. B (a.txt, Zeile 2, 3)");
    }
    {
        Loader l;
        TextImportSettings s = Fixed(TextRows, 0, 1, 2, 3);
        ImportRequest r = l.Import("1 2\n3 4\n5 6\n", &s);
        EXPECT_EQ(r.setsRead, 2);
        ASSERT_TRUE(r.Failed());
        EXPECT_EQ(*r.result, "Nicht genügend Daten gefunden: 1 Reihe fehlt!");
    }
}

TEST(ImportTextFile, UnsetFieldsTakeTheLastUsedSettings)
{
    Loader l;
    l.loader.LastTextSettings().layout = TextRows;
    l.loader.LastTextSettings().x = 0;
    l.loader.LastTextSettings().y = 1;
    // -1 marks a field as unset, and the loader's last used settings fill it in. Here 0 ordinate
    // sets becomes 1, and the completed values are written back into s, where the checks below
    // find them.
    TextImportSettings s = Fixed(-1, 0, -1, -1, 0);
    ImportRequest r = l.Import("7 8 9\n", &s);
    ASSERT_EQ(r.setsRead, 1);
    EXPECT_EQ(s.layout, TextRows);
    EXPECT_EQ(s.ordinateSets, 1);
    EXPECT_EQ(ImportedValues(l.Set(0).Y), (std::vector<double>{7, 8, 9}));
}

TEST(ImportTextFile, OkForAllReadsTheFollowingFilesWithoutDialog)
{
    Loader l;
    // The hook plays a user who ticks the choice in the dialog. It stays installed for the second
    // import, but has no effect there because no dialog opens.
    l.ui.edit = [](TextImportSettings& s) { s.flags |= TextImportSettings::kOkForAll; };
    ImportRequest first = l.Import("x;y\n1;2\n", nullptr, kImportSeveralFiles, "a.csv");
    EXPECT_EQ(l.ui.dialogs, 1);
    ASSERT_EQ(l.ui.seen.size(), 1u);
    EXPECT_TRUE(l.ui.seen[0].flags & TextImportSettings::kOfferOkForAll);
    // The choice travels in the request's options, so the caller has to pass them on to the next
    // file, as the second import does; the dialog count then stays at 1.
    EXPECT_EQ(first.options, kImportSeveralFiles | kImportOkForAll);
    ImportRequest second = l.Import("x;y\n3;4\n", nullptr, first.options, "b.csv");
    EXPECT_EQ(l.ui.dialogs, 1);
    EXPECT_EQ(second.setsRead, 1);
    EXPECT_STREQ(l.Set(0).Title(), "y vs. x (b.csv, Spalte 1, 2)");
    EXPECT_EQ(ImportedValues(l.Set(0).X), (std::vector<double>{3}));
    EXPECT_EQ(ImportedValues(l.Set(0).Y), (std::vector<double>{4}));
}

// Cancelling is reported through target -2 and not as a failure, so a caller has to check both.
// The store keeps its single empty set.
TEST(ImportTextFile, ACancelledDialogStoresNothing)
{
    Loader l;
    l.ui.dialogAnswers.push_back(false);
    ImportRequest r = l.Import("1 2\n", nullptr);
    EXPECT_EQ(r.target, -2);
    EXPECT_FALSE(r.Failed());
    EXPECT_TRUE(l.Set(0).X.IsEmpty());
    EXPECT_EQ(l.store.SetCount(), 1u);
}

TEST(ImportTextFile, HeadersInWindows1252AndUtf8BecomeUtf8Titles)
{
    // The literals are split after \xB0 and \xB5 because a hex escape takes in every hex digit
    // that follows, and the C and A of the units would become part of it.
    struct Case {
        std::string text;
        const char* title;
        double x, y;
    } cases[] = {
        {"T \xB0" "C;I \xB5" "A\n1;2\n", "I µA vs. T °C (a.txt, Spalte 1, 2)", 1, 2},
        {"\xEF\xBB\xBF" "T °C;I µA\n1;2\n", "I µA vs. T °C (a.txt, Spalte 1, 2)", 1, 2},
        {"\"Zeit\",\"Strom\"\n\"1.5\",\"2.5\"\n", "Strom vs. Zeit (a.txt, Spalte 1, 2)", 1.5, 2.5},
        {"Zeit\tStrom\n1,5\t2,5\n", "Strom vs. Zeit (a.txt, Spalte 1, 2)", 1.5, 2.5},
    };
    for (const Case& c : cases) {
        Loader l;
        // With null settings the import works out the format itself. The comma has two roles here:
        // it parts the fields in the quoted case and is the decimal sign in the tab-separated one.
        ImportRequest r = l.Import(c.text, nullptr);
        ASSERT_EQ(r.setsRead, 1) << c.title;
        EXPECT_STREQ(l.Set(0).Title(), c.title);
        // The line under the names is the one point, quoted or with a comma.
        EXPECT_EQ(ImportedValues(l.Set(0).X), (std::vector<double>{c.x})) << c.title;
        EXPECT_EQ(ImportedValues(l.Set(0).Y), (std::vector<double>{c.y})) << c.title;
    }
}

TEST(ImportTextFile, MatrixAndFreeArrangementAskForTheirAxes)
{
    Loader l;
    TextImportSettings s = Fixed(TextMatrix, 0, 1, 0, 1);
    // Fixed sets kNoDialog, which would suppress the questions this test is about. The two answers
    // in each queue below serve the two imports, one apiece.
    s.flags = 0;
    l.ui.dialogAnswers = {true, true};
    l.host.ynAnswers = {true, true};
    ImportRequest r = l.Import("1 2 3\n4 5 6\n", &s);
    ASSERT_EQ(r.setsRead, 1);
    EXPECT_EQ(l.host.log.back(), "yn|Textdatei importieren:|3D-Datensatz konstruieren?");
    // The file holds no coordinates, so the axes are made up by counting from 0: three columns
    // give X 0, 1, 2 and two lines give Y 0, 1.
    EXPECT_EQ(ImportedValues(l.Set(0).X), (std::vector<double>{0, 1, 2}));
    EXPECT_EQ(ImportedValues(l.Set(0).Y), (std::vector<double>{0, 1}));
    // Column i of line j is node (x_i, y_j), stored at i * 2 + j.
    EXPECT_EQ(GridValues(l.Set(0).Z), (std::vector<double>{1, 4, 2, 5, 3, 6}));
    EXPECT_STREQ(l.Set(0).Title(), " (a.txt, 3D Textimport)");
    s.layout = TextFree;
    l.host.yncAnswers = {kAnswerYes};
    r = l.Import("5 6 7\n", &s);
    ASSERT_EQ(r.setsRead, 1);
    // One more entry follows this question in the log, hence the look at the last but one instead
    // of back().
    EXPECT_EQ(l.host.log[l.host.log.size() - 2], "yn|Textdatei importieren:|2D-Datensatz konstruieren?");
    EXPECT_EQ(ImportedValues(l.Set(0).X), (std::vector<double>{0, 1, 2}));
    EXPECT_EQ(ImportedValues(l.Set(0).Y), (std::vector<double>{5, 6, 7}));
    EXPECT_STREQ(l.Set(0).Title(), " (a.txt, Y = Daten ab Zeile 1...)");
}

TEST(ImportTextFile, TriplesAskForTheGrid)
{
    Loader l;
    // With z = 3 and two ordinate sets, columns 3 and 4 become the Z values of two sets that take
    // X and Y from columns 1 and 2. The four points cover all nodes of a 2 by 2 grid.
    TextImportSettings s = Fixed(TextTripleColumns, 0, 1, 2, 2);
    s.z = 3;
    s.flags = 0;
    l.host.ynAnswers = {true};
    ImportRequest r = l.Import("1 1 5 50\n1 2 6 60\n2 1 7 70\n2 2 8 80\n", &s);
    ASSERT_EQ(r.setsRead, 2);
    EXPECT_EQ(l.host.log.front(), "yn|Textdatei importieren:|Koordinatenliste(n) in ein 2D-Grid einordnen?\n"
                                  "(Weitere Umrechnungen s. Menü \"Filter | Umformen\")");
    // Rank 2 shows that the yes was acted on and the coordinate list became a grid, for the second
    // set as well, although the question was answered only once.
    EXPECT_EQ(l.Set(1).Z.Rank(), 2);
    EXPECT_STREQ(l.Set(1).Title(), " (a.txt, X, Y, Z = Spalte 1, 2, 4)");
    // Both grids over X 1, 2 and Y 1, 2; node (x_i, y_j) at i * 2 + j.
    for (int n = 0; n < 2; ++n) {
        EXPECT_EQ(ImportedValues(l.Set(n).X), (std::vector<double>{1, 2})) << n;
        EXPECT_EQ(ImportedValues(l.Set(n).Y), (std::vector<double>{1, 2})) << n;
    }
    EXPECT_EQ(GridValues(l.Set(0).Z), (std::vector<double>{5, 6, 7, 8}));
    EXPECT_EQ(GridValues(l.Set(1).Z), (std::vector<double>{50, 60, 70, 80}));
}

}  // namespace ORV_UNITY_ID
