// Data files into the fit document: data sets of xdf files (chosen, refused
// when complex or unequal), text files in the accepted and refused layouts,
// and a cancelled choice that changes nothing.
#include "fit/FitDataLoad.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "FitDocumentSupport.h"
#include "FitTestSupport.h"
#include "data/TextImportSettings.h"
#include "data/xdfile.h"
#include "fit/FitArrays.h"
#include "spreadsheet/SheetImport.h"
#include "support/TestEnv.h"

namespace ORV_UNITY_ID {

namespace {

constexpr const char* kUnequal = "Die gelesenen Daten haben keine geeignete (2D-)Form!";

// A host without a text dialog or sheets: its import answers -1, so the tests reach only the paths
// that need neither.
class NoSheets : public FitDataLoadHost {
public:
    TextImportUi* TextUi() override { return nullptr; }
    int ImportSheetRange(const std::string&, SheetImport&, std::string&) override { return -1; }
};

struct SetSpec {
    std::vector<double> x, y;
    bool complexX = false;
};

// An xdf file with the data sets "Satz 1", "Satz 2", ...
std::string XdfWith(const char* name, const std::vector<SetSpec>& sets)
{
    // A file left by an earlier run is removed first; the result is ignored because usually there
    // is none.
    const std::string path = TestTempPath(name);
    (void)::unlink(path.c_str());
    xdfile f;
    // EXPECT rather than ASSERT, since ASSERT needs a function returning void; a failed step is
    // recorded and the path still returned.
    EXPECT_EQ(f.Create(path.c_str(), 0, ""), nullptr);
    int n = 0;
    for (const SetSpec& set : sets) {
        Arry x = FitArrayOf(set.x);
        Arry y = FitArrayOf(set.y);
        // The length stays that of set.x, so a complex set with equally long x and y can be
        // refused only for its element type.
        if (set.complexX)
            x.Init1D(ArryElemType::Complex, static_cast<uint32_t>(set.x.size()));
        const Arry* arrays[2] = {&x, &y};
        // Titles count from 1 while the load index counts from 0: index 0 is "Satz 1".
        const std::string title = "Satz " + std::to_string(++n);
        EXPECT_EQ(f.WriteArrays(arrays, 2, 0, title.c_str(), 0), nullptr);
    }
    EXPECT_EQ(f.Close(true), nullptr);
    return path;
}

std::string TextFile(const char* name, const char* text)
{
    const std::string path = TestTempPath(name);
    // The temporary stream is flushed and closed at the end of this statement, so the file is
    // complete before its path is returned.
    std::ofstream(path) << text;
    return path;
}

struct Rig : FitDocumentRig {
    // Two starting points, where each data set or text file that loads has three: a refused or
    // cancelled load shows by {5, 6} still being there.
    Rig() { SetData({0, 1}, {5, 6}); }
    std::string Load(const std::string& path, int32_t index)
    {
        return LoadFitDataFile(doc, path.c_str(), index, options, host);
    }
    std::vector<double> X() const { return FitValues(doc.Data().dataX); }
    std::vector<double> Y() const { return FitValues(doc.Data().dataY); }
    TextImportSettings options;
    NoSheets host;
};

}  // namespace

TEST(FitDataLoad, XdfDataSetsAreChosenOrRefused)
{
    // Index 0 is good, index 1 has three x against two y, and index 2 is complex with equal
    // lengths.
    const std::string path = XdfWith("fit_sets.xdf", {{{1, 2, 3}, {4, 5, 6}},
                                                      {{1, 2, 3}, {7, 8}},
                                                      {{1, 2, 3}, {1, 2, 3}, true}});
    struct Case {
        int32_t index;
        // -2 stands in the rows that expect no question, -1 is the cancel, and 0 picks the first
        // set.
        int answer;  // the user's choice when asked
        const char* error;
        std::vector<double> y;
        bool asked;
    };
    // Both -1 and 7, which lies past the three sets, lead to the question; a valid index is taken
    // or refused without asking.
    const Case cases[] = {
        {0, -2, "", {4, 5, 6}, false},
        {1, -2, kUnequal, {5, 6}, false},
        {2, -2, "Komplexe Daten können nicht gelesen werden!", {5, 6}, false},
        {-1, 0, "", {4, 5, 6}, true},
        {7, -1, "", {5, 6}, true},  // cancelled: nothing changes, nothing said
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        // A fresh rig for each row, so data, questions and errors of one load can't satisfy the
        // checks of the next.
        Rig rig;
        rig.questions.index = c.answer;
        // Cleared after the rig has set its starting data, so a flag found set below comes from
        // the load.
        rig.doc.SetModified(false);
        EXPECT_EQ(rig.Load(path, c.index), c.error);
        EXPECT_EQ(rig.Y(), c.y);
        EXPECT_EQ(!rig.questions.asked.empty(), c.asked);
        if (c.asked) {
            EXPECT_EQ(rig.questions.asked[0], "Welcher Datensatz soll gelesen werden?");
        }
        EXPECT_TRUE(rig.questions.errors.empty());
        // Three expected values mean the set was loaded, two that the starting data stayed; the
        // modified flag must agree.
        const bool taken = c.y.size() == 3;
        EXPECT_EQ(rig.doc.Modified(), taken);
        if (taken) {
            EXPECT_EQ(rig.doc.Data().dataSource, 3);
            // Both rows that load end on index 0, one directly and one by the answer, hence the
            // same title.
            EXPECT_EQ(rig.doc.Files().description, "Satz 1");
        }
    }
}

TEST(FitDataLoad, TextLayoutsAreTakenOrRefused)
{
    const std::string columns = TextFile("fit_cols.txt", "1 10\n2 20\n3 30\n");
    const std::string single = TextFile("fit_single.txt", "7\n8\n9\n");
    struct Case {
        const std::string* path;
        int32_t layout;
        const char* error;
        std::vector<double> x, y;
    };
    // A single column becomes y, with x counted from 0: 7, 8, 9 gets 0, 1, 2. The refused matrix
    // layout leaves the starting data.
    const Case cases[] = {
        {&columns, TextColumns, "", {1, 2, 3}, {10, 20, 30}},
        {&single, TextFree, "", {0, 1, 2}, {7, 8, 9}},
        {&columns, TextMatrix, "Das gewählte Dateiformat kann hier nicht verarbeitet werden!", {0, 1}, {5, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layout);
        Rig rig;
        rig.options.layout = c.layout;
        // The host has no dialog to offer, so the layout must come from the options alone.
        rig.options.flags = TextImportSettings::kNoDialog;
        EXPECT_EQ(rig.Load(*c.path, -1), c.error);
        EXPECT_EQ(rig.X(), c.x);
        EXPECT_EQ(rig.Y(), c.y);
    }
}

TEST(FitDataLoad, UnknownFilesAndStoreSetsOfOtherFiles)
{
    Rig rig;
    const std::string bytes = TestTempPath("fit_unknown.bin");
    {
        // The inner block closes the stream before the load reads the file.
        std::ofstream out(bytes, std::ios::binary);
        const char junk[] = {'\x01', '\x02', '\x00', '\x7f', '\x00', '\x00', '\x10', '\x00'};
        // Written by length, since the zero bytes would end a C string early.
        out.write(junk, sizeof junk);
    }
    EXPECT_EQ(rig.Load(bytes, -1), "Kann Dateiformat nicht erkennen!");
    const std::string path = XdfWith("fit_nostore.xdf", {{{1, 2}, {3, 4}}});
    // The file holds one plain data set; some error is required, but its wording is left open.
    EXPECT_NE(rig.Load(path, kFitStoreSetIndex), "");
    // The same rig served both loads, so this one check covers both refusals.
    EXPECT_EQ(rig.Y(), (std::vector<double>{5, 6}));
}

}  // namespace ORV_UNITY_ID
