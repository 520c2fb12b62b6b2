// Plot and diagram files on disk: a save that fails at any of its writes
// leaves the old file byte for byte and no temporary file beside it; files
// without page record load their diagrams as a page or say what they lack;
// the page to load among several.
#include "plot/PlotPageFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "data/DataFileError.h"
#include "data/XdfEntryType.h"
#include "data/XtdDataFile.h"
#include "data/XtdMemFile.h"
#include "diagram/PlotFile.h"
#include "support/PlotPageFixtures.h"
#include "support/TestEnv.h"
#include "support/WriteFault.h"

namespace ORV_UNITY_ID {

namespace {

std::vector<uint8_t> Contents(const std::string& path)
{
    // Binary mode keeps line ends untranslated, and the stream buffer iterators skip no white
    // space, so the comparison is byte for byte. A file that can't be opened gives an empty
    // vector.
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

size_t FilesIn(const std::string& dir)
{
    // The empty braces become the end iterator. Every entry of the directory counts, whatever its
    // name, so a leftover temporary file is noticed without knowing what it is called.
    return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(dir), {}));
}

PlotLoadResult LoadFile(const std::string& path, DiagWindow& w, DiagList& list, bool settingsOnly)
{
    XtdDataFile f;
    // ASSERT_EQ can't be used in a function that returns a value, so a failed open is recorded and
    // the load still runs.
    EXPECT_EQ(f.Open(path.c_str(), 0), nullptr);
    const PlotLoadResult r = LoadPlotPage(f, w, list, settingsOnly, 0, false);
    (void)f.Close(false);
    // Callers compare the error text after the file object is gone, so that text must not belong
    // to it.
    return r;
}

}  // namespace

TEST(PlotPageFile, SaveFailingAtAnyWriteLeavesTheOldFile)
{
    const std::string dir = TestTempPath("failing");
    // The test has this directory to itself, which lets the checks below expect exactly one file
    // in it.
    std::filesystem::create_directory(dir);
    const std::string path = dir + "/seite.dgm";
    DiagWindow w;
    DiagList list;
    plot_fixture::FillPage(w, list);
    ASSERT_EQ(SavePlotFile(path.c_str(), w, list), nullptr);
    const std::vector<uint8_t> old = Contents(path);

    // The page changes; each save fails at a later write until one succeeds.
    list.Delete(1);
    // With the name and the number of diagrams changed, a new version that reached the path too
    // early would differ from the old bytes.
    w.Page().Settings().SetName("Zweite Fassung");
    int failures = 0;
    // The loop has no fixed end: the fault moves one write further each round, and once n is
    // beyond the last write the save succeeds and leaves the loop.
    for (int n = 1;; ++n) {
        const char* error = WithWriteFault(n, [&] { return SavePlotFile(path.c_str(), w, list); });
        if (!error)
            break;
        ++failures;
        ASSERT_EQ(Contents(path), old) << "failed at write " << n;
        ASSERT_EQ(FilesIn(dir), 1u) << "failed at write " << n;
        // Stops the test if no round ever succeeds.
        ASSERT_LT(n, 10000);
    }
    // Guards against a fault that never takes effect, where the first save would succeed and
    // nothing would have been checked.
    EXPECT_GT(failures, 3);
    EXPECT_EQ(FilesIn(dir), 1u);
    DiagWindow back;
    DiagList read;
    ASSERT_EQ(LoadFile(path, back, read, false).error, nullptr);
    EXPECT_EQ(back.Page().Settings().Name(), "Zweite Fassung");
    // The fixture fills three diagrams and one was deleted.
    EXPECT_EQ(read.Count(), 2);
}

TEST(PlotPageFile, DiagramFileLoadsItsDiagramsAsAPage)
{
    const std::string path = TestTempPath("diagramme.dgm");
    DiagWindow w;
    DiagList list;
    plot_fixture::FillPage(w, list);
    ASSERT_EQ(SaveDiagramFile(path.c_str(), list, {2, 0}, PlotFile::kPageDiagramKey), nullptr);

    DiagWindow back("Vorher");
    DiagList read;
    // This diagram must be gone after loading: the count of 2 below covers the file's diagrams
    // alone.
    read.Insert(new Diagram(DT_2D), true, "alt", -1);
    const PlotLoadResult r = LoadFile(path, back, read, false);
    ASSERT_EQ(r.error, nullptr);
    EXPECT_FALSE(r.pageRead);
    EXPECT_FALSE(back.Modified());
    EXPECT_EQ(back.Page().Settings().Name(), "Vorher");   // no page settings in the file
    ASSERT_EQ(read.Count(), 2);
    // The file keeps the order of the selection {2, 0}, not that of the list, so the fixture's
    // diagram 2 comes first.
    EXPECT_EQ(read.Node(0)->name, "H\xC3\xB6henlinien");
    EXPECT_EQ(read.Node(1)->name, "Erstes");

    DiagList untouched;
    EXPECT_STREQ(LoadFile(path, back, untouched, true).error, "Die Datei enthält keine Plot-Einstellungen!");

    const std::string empty = TestTempPath("leer.dgm");
    // An empty selection still writes a valid file that opens, so the error comes from loading the
    // page.
    ASSERT_EQ(SaveDiagramFile(empty.c_str(), list, {}, PlotFile::kPageDiagramKey), nullptr);
    EXPECT_STREQ(LoadFile(empty, back, untouched, false).error, "Die Datei enthält keine Diagramme!");
    EXPECT_EQ(untouched.Count(), 0);
}

TEST(PlotPageFile, SelectedDiagramsJoinThePageInSelectionOrder)
{
    const std::vector<uint8_t> bytes = plot_fixture::FixturePageBytes();
    XtdMemFile f;
    ASSERT_EQ(f.AttachForeign(bytes.data(), bytes.size()), nullptr);
    DiagWindow back;
    DiagList read;
    read.Insert(new Diagram(DT_2D), true, "da", -1);
    // Here the diagrams are appended, not exchanged for those in the list. The -1 is skipped
    // without ending the selection: 1 present plus numbers 2 and 0 makes 3.
    ASSERT_EQ(ReadSelectedDiagrams(f, back, read, {2, -1, 0}, false), nullptr);
    ASSERT_EQ(read.Count(), 3);
    EXPECT_EQ(read.Node(1)->name, "H\xC3\xB6henlinien");
    EXPECT_EQ(read.Node(2)->name, "Erstes");
    // A selection beyond the file adds what comes before the failure.
    EXPECT_STREQ(ReadSelectedDiagrams(f, back, read, {1, 7, 0}, false), DataFileErrorText(DFE_UnknownObject));
    // Number 1 was added before 7 failed, and the 0 after it is no longer read: 3 + 1 = 4.
    EXPECT_EQ(read.Count(), 4);
}

TEST(PlotPageFile, SettingsOnlyLeaveTheDiagrams)
{
    const std::string path = TestTempPath("einstellungen.dgm");
    DiagWindow w;
    DiagList list;
    plot_fixture::FillPage(w, list);
    ASSERT_EQ(SavePlotFile(path.c_str(), w, list), nullptr);
    DiagWindow back;
    DiagList mine;
    // A diagram of its own name and type, so that one taken from the file could not be mistaken
    // for it.
    mine.Insert(new Diagram(DT_3D), true, "meins", -1);
    const PlotLoadResult r = LoadFile(path, back, mine, true);
    ASSERT_EQ(r.error, nullptr);
    EXPECT_TRUE(r.pageRead);
    EXPECT_EQ(back.Page().Settings().paperWidth, 210);
    ASSERT_EQ(mine.Count(), 1);
    EXPECT_EQ(mine.Node(0)->name, "meins");
}

TEST(PlotPageFile, PageToLoadAmongSeveral)
{
    struct Case {
        int32_t count, index, page;
        bool ask;
    };
    // Pages count from 0, yet index 0 does not select the first page: like 3 or -1 with three
    // pages, it proposes the last one, 2, and asks. An index of -2 takes the last without asking.
    // With a single page the flag is still set for -1.
    const Case cases[] = {
        {3, 1, 1, false}, {3, 2, 2, false}, {3, 3, 2, true}, {3, 0, 2, true},
        {3, -1, 2, true}, {3, -2, 2, false}, {1, -1, 0, true},
    };
    for (const Case& k : cases) {
        // Starts as the opposite of what is expected, so a call that leaves the flag unwritten
        // fails in every case.
        bool ask = !k.ask;
        EXPECT_EQ(PlotPageToLoad(k.count, k.index, &ask), k.page) << k.count << " " << k.index;
        EXPECT_EQ(ask, k.ask) << k.count << " " << k.index;
    }
}

}  // namespace ORV_UNITY_ID
