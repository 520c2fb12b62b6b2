// The plan and texts of copying or moving a list's files: each file once,
// files in the target folder (also reached by another spelling) and
// missing files counted, and the caption and report worded by count, kind
// and marks.
#include "imagedoc/ListFileTransfer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "stack/ImageList.h"
#include "support/TestEnv.h"

namespace ORV_UNITY_ID {

namespace {

// Builds lists over real files in a temporary folder and checks which of them would be copied or
// moved, then checks the wording for given counts. PlanListTransfer sorts the chosen entries into
// sources, files already in the target and missing files, and its counts feed TransferReport.
// Nothing is transferred here: the tests look at the plan and the texts only. The table at the end
// calls the text functions directly, so its counts need no files.
void Entry(ImageList& list, const std::string& name, bool marked)
{
    const int32_t p = list.Count();
    list.SetEntry(p, name);
    ImageListEntry e = GetDefaultEntry();
    e.Number = p;
    e.Select = marked ? ImageListEntry::kMarked : 0;
    list.PutEntry(p, e);
}

}  // namespace

TEST(ListFileTransfer, PlansEachFileOnceAndCountsTheOthers)
{
    const std::string root = TestTempPath("transfer-plan");
    std::filesystem::create_directories(root + "/src");
    std::filesystem::create_directories(root + "/dst");
    // The file missing.fits is listed below but not created here, which makes it the one missing
    // file.
    for (const char* f : {"/src/a.fits", "/src/video.avi", "/dst/b.fits", "/src/c.fits"})
        std::ofstream(root + f) << "x";
    // Creating a link fails if the name is already taken, so the folder must not hold a link left
    // from an earlier run.
    ASSERT_EQ(::symlink((root + "/dst").c_str(), (root + "/dst-link").c_str()), 0);
    ImageList list;
    Entry(list, root + "/src/a.fits", true);
    Entry(list, root + "/src/video.avi", true);
    Entry(list, root + "/src/missing.fits", true);
    Entry(list, root + "/src/video.avi", true);  // another frame of the video
    Entry(list, root + "/dst/b.fits", true);
    Entry(list, root + "/src/c.fits", false);
    // The second argument selects the unmarked entries. The result is a list position: 0 for the
    // first marked file, 5 for c.fits, the only unmarked one.
    EXPECT_EQ(FirstExistingTransferFile(list, false), 0);
    EXPECT_EQ(FirstExistingTransferFile(list, true), 5);

    // The target named through a link is the same folder.
    const ListTransferPlan plan = PlanListTransfer(list, false, root + "/dst-link");
    // The video has two entries, one per frame, but may be transferred only once; a second move
    // would no longer find it. The order is that of first appearance.
    EXPECT_EQ(plan.sources, (std::vector<std::string>{root + "/src/a.fits", root + "/src/video.avi"}));
    EXPECT_EQ(plan.samePath, 1);
    EXPECT_EQ(plan.missing, 1);

    const ListTransferPlan unmarked = PlanListTransfer(list, true, root + "/dst");
    EXPECT_EQ(unmarked.sources, (std::vector<std::string>{root + "/src/c.fits"}));
    // One comparison covers both counts, since neither can be negative.
    EXPECT_EQ(unmarked.samePath + unmarked.missing, 0);
}

TEST(ListFileTransfer, OneMarkedFileInItsOwnFolderMovesNothing)
{
    const std::string root = TestTempPath("transfer-same");
    std::filesystem::create_directories(root);
    std::ofstream(root + "/a.fits") << "x";
    ImageList list;
    Entry(list, root + "/a.fits", true);
    const ListTransferPlan plan = PlanListTransfer(list, false, root);
    EXPECT_TRUE(plan.sources.empty());
    // Zero takes the plural wording; only a count of 1 is spelled out as a word.
    EXPECT_EQ(TransferCaption(0, true, false), "0 markierte Dateien verschieben:");
    // The counts come straight from the plan, so this also checks that plan and report agree on
    // the one file left in place.
    EXPECT_EQ(TransferReport(0, true, false, false, false, plan.samePath, plan.missing),
              "0 markierte Dateien wurden verschoben.\n\nEine Datei wurde nicht verschoben, weil Quell- und "
              "Zielpfad identisch waren!");
}

struct TransferCase {
    int32_t n;
    // With failed set, the sentence about the transferred files is dropped, and the notes on the
    // master and on the other files remain.
    bool move, unmarked, failed, master;
    int32_t same, missing;
    const char* caption;
    const char* report;
};

class TransferTexts : public testing::TestWithParam<TransferCase> {};

TEST_P(TransferTexts, ReadByCountKindAndMarks)
{
    const TransferCase& c = GetParam();
    EXPECT_EQ(TransferCaption(c.n, c.move, c.unmarked), c.caption);
    EXPECT_EQ(TransferReport(c.n, c.move, c.unmarked, c.failed, c.master, c.same, c.missing), c.report);
}

// The third row starts with a blank line because the notes bring their own separator even without
// a first sentence. In the last row nothing is left to say, so the report is empty although the
// count is 1.
INSTANTIATE_TEST_SUITE_P(
    Table, TransferTexts,
    testing::Values(
        TransferCase{1, false, true, false, false, 0, 0, "Eine nicht markierte Datei kopieren:",
                   "Eine nicht markierte Datei wurde zum Kopieren angewiesen."},
        TransferCase{3, false, false, false, false, 2, 1, "3 markierte Dateien kopieren:",
                   "3 markierte Dateien wurden zum Kopieren angewiesen.\n\n2 Dateien wurden nicht kopiert, weil "
                   "Quell- und Zielpfad identisch waren!\n\nEine Datei wurde nicht gefunden!"},
        TransferCase{2, true, true, true, true, 0, 4, "2 nicht markierte Dateien verschieben:",
                   "\n\nAchtung: Der Master-Eintrag wurde nicht entfernt, obwohl die Datei verschoben "
                   "wurde!\n\n4 Dateien wurden nicht gefunden!"},
        TransferCase{1, true, false, true, false, 0, 0, "Eine markierte Datei verschieben:", ""}));

}  // namespace ORV_UNITY_ID
