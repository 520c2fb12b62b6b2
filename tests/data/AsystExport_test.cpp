/*
 * Checks the export of sets from a store to ASYST files: the bytes, the messages, and what becomes
 * of the sets' titles and modified marks. The tests fill sets of a Fixture, export them through it
 * and mostly read the file back with AsystDataFile. X, Y and, where filled, Z of a set go out as
 * separate data sets. The last test makes writes fail and checks that the file to be replaced
 * stays as it was.
 */
#include "data/AsystExport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <unistd.h>
#include <vector>

#include "base/Arry.h"
#include "base/IndexList.h"
#include "data/AsystDataFile.h"
#include "data/DataSetStore.h"
#include "ExportTestUtil.h"
#include "ImportFakes.h"
#include "XdfTestUtil.h"
#include "support/WriteFault.h"

namespace ORV_UNITY_ID {

namespace {

struct Fixture {
    Fixture() { (void)store.InsertSets(0, 4); }
    QuelmoData& Set(int n) { return *store.GetSet(uint32_t(n)); }
    bool Export(const std::string& path, bool add, std::vector<int> items, const char* comment)
    {
        IndexList sets;
        for (int n : items)
            sets.Add(n);
        // The callback gets the text first but stores the caption first, joined to one string, so
        // that tests can compare whole messages.
        return ExportSetsAsAsyst(path.c_str(), add, store, sets, comment, [this](const char* text, const char* caption) {
            messages.push_back(std::string(caption) + "|" + text);
        });
    }
    DataSetStore store;
    std::vector<std::string> messages;
};

const double kNan = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

}  // namespace

TEST(AsystExport, OneSetWithXAndYGivesTheKnownBytesAndReadsBack)
{
    Fixture f;
    QuelmoData& set = f.Set(1);
    FillValues(set.X, {1, 2, 3});
    // NaN is unequal even to itself, so the arrays are compared by their bytes at the end.
    FillValues(set.Y, {kNan, kInf, -kInf});
    f.store.MarkSet(1, true);
    const std::string path = ImportTestPath("asyst", "eins.dat");
    (void)::unlink(path.c_str());
    ASSERT_TRUE(f.Export(path, false, {1}, "Spannung µV ä"));
    const std::vector<uint8_t> bytes = FileBytes(path);
    // 11 blocks of 128 bytes: eight for the header, one for two comment lines, and one for each
    // array of 24 bytes.
    EXPECT_EQ(bytes.size(), 1408u);
    // The last word, 0x34 = 52, is the 24 fixed bytes and two descriptors of 14.
    EXPECT_EQ(Slice(bytes, 0, 14), Hex("02 00 00 04 02 00 02 00 A6 A6 A6 A6 34 00"));
    EXPECT_EQ(Slice(bytes, 24, 14), Hex("01 00 0E 00 01 00 0A 06 01 00 03 00 01 00"));
    // The export also makes the comment the title of the set and takes off the modified mark set
    // above.
    EXPECT_STREQ(set.Title(), "Spannung µV ä");
    EXPECT_FALSE(set.flags & CSF_Modified);
    EXPECT_TRUE(f.messages.empty());

    AsystDataFile r;
    ASSERT_EQ(r.Open(path.c_str(), 0), nullptr);
    std::string comment;
    ASSERT_EQ(r.ReadComment(0, comment), nullptr);
    EXPECT_EQ(comment, "Spannung µV ä");
    ASSERT_EQ(r.ReadComment(1, comment), nullptr);
    EXPECT_EQ(comment, "(Exportiert aus Quelmo/Win)");
    Arry x, y;
    ASSERT_EQ(r.ReadDataSetInto(0, x), nullptr);
    ASSERT_EQ(r.ReadDataSetInto(1, y), nullptr);
    EXPECT_EQ(ValueBytes(x), ValueBytes(set.X));
    EXPECT_EQ(ValueBytes(y), ValueBytes(set.Y));
}

TEST(AsystExport, SetsWithoutXOrYAreLeftOutAndSaid)
{
    Fixture f;
    FillValues(f.Set(0).X, {1, 2});
    FillValues(f.Set(0).Y, {3, 4});
    FillValues(f.Set(0).Z, {5, 6});
    FillValues(f.Set(1).Y, {7});
    f.store.MarkSet(1, true);
    const std::string path = ImportTestPath("asyst", "zwei.dat");
    (void)::unlink(path.c_str());
    ASSERT_TRUE(f.Export(path, false, {0, 1}, "Kommentar"));
    // Leaving out set 1, which has no X, is reported but does not make the export fail. That set
    // keeps its modified mark, as its data is not in the file.
    EXPECT_EQ(f.messages, (std::vector<std::string>{
                              "Fehler beim Schreiben der Datei|Nicht alle Datensätze konnten geschrieben werden!"}));
    EXPECT_TRUE(f.Set(1).flags & CSF_Modified);
    AsystDataFile r;
    ASSERT_EQ(r.Open(path.c_str(), 0), nullptr);
    EXPECT_EQ(r.DataSetCount(), 3u);
    // Adding keeps what the file held.
    ASSERT_TRUE(f.Export(path, true, {0}, "Neu"));
    ASSERT_EQ(r.Open(path.c_str(), 0), nullptr);
    // The three arrays of set 0 are added to the three already there, while the first comment line
    // is overwritten.
    EXPECT_EQ(r.DataSetCount(), 6u);
    std::string comment;
    ASSERT_EQ(r.ReadComment(0, comment), nullptr);
    EXPECT_EQ(comment, "Neu");
}

TEST(AsystExport, AFailingReplaceLeavesTheOldFileAndMarksNothing)
{
    Fixture f;
    std::vector<double> many(300, 0.5);
    FillValues(f.Set(0).X, many);
    FillValues(f.Set(0).Y, many);
    f.store.MarkSet(0, true);
    const std::string path = ImportTestPath("asyst", "alt.dat");
    int failures = 0;
    for (int n = 1; n <= 12; ++n) {
        SCOPED_TRACE(n);
        // Written anew in each round, because an export that succeeds replaces it.
        WriteFileBytes(path, Hex("41 42"));
        f.messages.clear();
        const bool ok = WithWriteFault(n, [&] { return f.Export(path, false, {0}, "x"); });
        if (ok)
            continue;
        ++failures;
        EXPECT_EQ(f.messages.size(), 1u);
        EXPECT_EQ(FileBytes(path), Hex("41 42"));
        // The mark is set once, before the loop, and a successful export clears it, so this check
        // relies on the failing rounds coming before the first success.
        EXPECT_TRUE(f.Set(0).flags & CSF_Modified);
    }
    // Without this the test would also pass if no fault ever reached the export.
    EXPECT_GT(failures, 2);
}

}  // namespace ORV_UNITY_ID
