/*
 * Saves data sets to an XDF file and reads them back to compare titles, values and flags. Fixture
 * holds a store of three sets and a Host that answers the title dialog from a queue and collects
 * error messages. Its Save method passes both to WriteXdfDataSets, in replace or add mode and with
 * or without the dialog. The tests cover a full save, one cancelled halfway, repeated adding, and
 * writes that fail at successive points.
 */
#include "data/XdfSave.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <limits>
#include <string>
#include <unistd.h>
#include <vector>

#include "base/Arry.h"
#include "base/IndexList.h"
#include "data/DataSetStore.h"
#include "data/XdfEntryType.h"
#include "data/XtdDataFile.h"
#include "data/d2DSet.h"
#include "ExportTestUtil.h"
#include "ImportFakes.h"
#include "XdfTestUtil.h"
#include "support/WriteFault.h"

namespace ORV_UNITY_ID {

namespace {

struct Host : XdfSaveHost {
    void ShowError(const char* text, const char* caption) override
    {
        errors.push_back(std::string(caption) + "|" + text);
    }
    // Records the title as it was offered, before an answer can change it. The parameter line
    // works both ways: a text in the answer replaces it, an empty one accepts the proposal.
    int EditSetComment(const char* caption, std::string& line, bool& visibleOnly, bool offerAllOk) override
    {
        dialogs.push_back(std::string(caption) + "|" + line + (offerAllOk ? "|alle" : ""));
        // An empty queue cancels, so a test ends a save early by queuing fewer answers than there
        // are sets.
        if (answers.empty())
            return kCancel;
        const auto [answer, text] = answers.front();
        answers.pop_front();
        if (!text.empty())
            line = text;
        (void)visibleOnly;
        return answer;
    }
    std::vector<std::string> errors;
    std::vector<std::string> dialogs;
    std::deque<std::pair<int, std::string>> answers;
};

struct Fixture {
    Fixture()
    {
        (void)store.InsertSets(0, 3);
        for (int i = 0; i < 3; ++i) {
            FillValues(Set(i).X, {1, 2, 3});
            // NaN and infinity are included because they are easily lost when values are converted
            // on the way to the file.
            FillValues(Set(i).Y, {double(i), std::numeric_limits<double>::quiet_NaN(), -std::numeric_limits<double>::infinity()});
            Set(i).SetTitle(("Satz " + std::to_string(i)).c_str());
            store.MarkSet(i, true);
        }
    }
    // Dereferences the store's pointer unchecked, so n must be one of the three sets, 0 to 2.
    QuelmoData& Set(int n) { return *store.GetSet(uint32_t(n)); }
    bool Save(const std::string& path, bool add, std::vector<int> items, bool ask)
    {
        IndexList sets;
        for (int n : items)
            sets.Add(n);
        return WriteXdfDataSets(path.c_str(), add, store, sets, ask, host);
    }
    DataSetStore store;
    Host host;
};

}  // namespace

// One kAllOk answer covers the remaining sets too: a single dialog appears, and sets 1 and 2 go
// out under their own titles. The dialog counts from 1, so set 0 is "Datensatz 1".
TEST(XdfSave, AllOkWritesEverySetWithItsTitleBitForBit)
{
    Fixture f;
    f.Set(0).SetTitle("Spannung µV ä");
    const std::string path = ImportTestPath("xdfsave", "alle.xdf");
    (void)::unlink(path.c_str());
    f.host.answers.push_back({XdfSaveHost::kAllOk, ""});
    ASSERT_TRUE(f.Save(path, false, {0, 1, 2}, true));
    EXPECT_EQ(f.host.dialogs, (std::vector<std::string>{"Kommentar zu Datensatz 1|Spannung µV ä|alle"}));
    XtdDataFile r;
    ASSERT_EQ(r.Open(path.c_str(), 0), nullptr);
    ASSERT_EQ(r.CountEntries(XdfDataSet), 3u);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        d2DSet back;
        std::string title;
        ASSERT_EQ(r.ReadDataSet(i, back, 0, &title, nullptr), nullptr);
        EXPECT_EQ(title, f.Set(i).Title());
        // Compared as bytes because NaN is not equal to itself, so a comparison of the values
        // would fail even after a perfect round trip.
        EXPECT_EQ(ValueBytes(back.X), ValueBytes(f.Set(i).X));
        EXPECT_EQ(ValueBytes(back.Y), ValueBytes(f.Set(i).Y));
        // A saved set is no longer modified, is marked as being in a saved file, and carries the
        // file's path as its comment.
        EXPECT_FALSE(f.Set(i).flags & CSF_Modified);
        EXPECT_TRUE(f.Set(i).flags & CSF_InSavedFile);
        EXPECT_STREQ(f.Set(i).Comment(), path.c_str());
    }
    EXPECT_TRUE(f.host.errors.empty());
}

// The single answer serves set 0, and the dialog for set 1 finds the queue empty. The save still
// reports success: the file keeps one record, the new title is also written back to set 0, and set
// 1 stays modified.
TEST(XdfSave, CancelStopsBeforeItsSetAndKeepsTheSetsWritten)
{
    Fixture f;
    const std::string path = ImportTestPath("xdfsave", "halb.xdf");
    (void)::unlink(path.c_str());
    f.host.answers.push_back({XdfSaveHost::kOk, "Neu"});
    ASSERT_TRUE(f.Save(path, false, {0, 1}, true));
    EXPECT_STREQ(f.Set(0).Title(), "Neu");
    EXPECT_FALSE(f.Set(0).flags & CSF_Modified);
    EXPECT_TRUE(f.Set(1).flags & CSF_Modified);
    XtdDataFile r;
    ASSERT_EQ(r.Open(path.c_str(), 0), nullptr);
    EXPECT_EQ(r.CountEntries(XdfDataSet), 1u);
}

// The first call finds no file and creates it. The second does not recognise the set as already
// stored, so adding never replaces a record.
TEST(XdfSave, AddingTwiceGivesTwoRecords)
{
    Fixture f;
    const std::string path = ImportTestPath("xdfsave", "dazu.xdf");
    (void)::unlink(path.c_str());
    ASSERT_TRUE(f.Save(path, true, {1}, false));
    ASSERT_TRUE(f.Save(path, true, {1}, false));
    XtdDataFile r;
    ASSERT_EQ(r.Open(path.c_str(), 0), nullptr);
    EXPECT_EQ(r.CountEntries(XdfDataSet), 2u);
}

// Replacing is all or nothing. Whichever write fails, the old bytes must still be there, one
// message must appear, and no set may lose its modified flag, not even those already written.
TEST(XdfSave, AFailingReplaceLeavesTheOldFileAndMarksNothing)
{
    Fixture f;
    std::vector<double> many(2000, 0.25);
    // X and Y of set 2 hold 2,000 doubles each, 32,000 bytes together, so the save has far more to
    // write than with the short sets.
    FillValues(f.Set(2).X, many);
    FillValues(f.Set(2).Y, many);
    const std::string path = ImportTestPath("xdfsave", "alt.xdf");
    int failures = 0;
    for (int n = 1; n <= 30; ++n) {
        SCOPED_TRACE(n);
        // The old file and an empty error list are restored in each round, so the checks below
        // concern this round's fault alone.
        WriteFileBytes(path, Hex("41 42"));
        f.host.errors.clear();
        const bool ok = WithWriteFault(n, [&] { return f.Save(path, false, {0, 1, 2}, false); });
        // The save succeeds once the fault number lies beyond its last write, and then no later
        // round could fail either.
        if (ok)
            break;
        ++failures;
        EXPECT_EQ(f.host.errors.size(), 1u);
        EXPECT_EQ(FileBytes(path), Hex("41 42"));
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(f.Set(i).flags & CSF_Modified);
    }
    // Guards against a loop that proves nothing: a save that succeeded at once would have skipped
    // all the checks above.
    EXPECT_GT(failures, 3);
}

}  // namespace ORV_UNITY_ID
