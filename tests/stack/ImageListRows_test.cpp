// The image list as the list dialog's check list: the rows it fills (order
// of the numbers, marks, master, view bits), the user's row changes written
// back, the entry number behind each row while changes are pending, and
// the rating of all entries with its counts.
#include "stack/ImageListRows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "stack/AlignEntryText.h"
#include "stack/ImageList.h"
#include "stack/ImageListEntryTrans.h"

namespace ORV_UNITY_ID {

namespace {

struct Row {
    std::string text;
    bool checked;
    bool master;
};

class RecordingSink : public CheckListSink {
public:
    explicit RecordingSink(uint32_t view) : view_(view) {}
    uint32_t ViewFlags() const override { return view_; }
    void AddRow(const std::string& text, bool checked, bool master) override
    {
        rows.push_back({text, checked, master});
    }
    std::vector<Row> rows;

private:
    uint32_t view_;
};

// Four entries whose numbers differ from their positions: position p has
// number kNumbers[p] and the file /data/night/f<p>.fit; positions 1 and 2
// are marked, position 3 is the master, position 2 is scaled.
constexpr int32_t kNumbers[] = {2, 0, 3, 1};

ImageList Shuffled()
{
    ImageList list;
    for (int32_t p = 0; p < 4; ++p) {
        list.SetEntry(p, "/data/night/f" + std::to_string(p) + ".fit");
        ImageListEntry e = GetDefaultEntry();
        e.Number = kNumbers[p];
        e.Select = (p == 1 || p == 2) ? ImageListEntry::kMarked : 0;
        e.X = 256.0f * static_cast<float>(p);
        if (p == 2)
            e.Scaling = 1.5f;
        list.PutEntry(p, e);
    }
    list.Master_Index = 3;
    list.Is_Active = true;
    return list;
}

// The list as "name#number*" in position order, the master with "M".
std::string Numbers(const ImageList& list)
{
    std::string text;
    for (int32_t p = 0; p < list.Count(); ++p) {
        const ImageListEntry e = list.GetEntry(p);
        const std::string& name = list.Name(p);
        text += (p ? " " : "") + name.substr(name.rfind('/') + 1, 2) + "#" + std::to_string(e.Number) +
                (e.IsMarked() ? "*" : "") + (p == list.Master_Index ? "M" : "");
    }
    return text;
}

// A plain list of n unmarked entries numbered as placed.
ImageList Plain(int32_t n)
{
    ImageList list;
    for (int32_t p = 0; p < n; ++p) {
        list.SetEntry(p, "e" + std::to_string(p) + ".fit");
        ImageListEntry e = GetDefaultEntry();
        e.Number = p;
        list.PutEntry(p, e);
    }
    list.Master_Index = 0;
    return list;
}

std::vector<ListRowState> RowsOf(const ImageList& list)
{
    std::vector<ListRowState> rows(static_cast<size_t>(list.Count()));
    for (int32_t p = 0; p < list.Count(); ++p) {
        const ImageListEntry e = list.GetEntry(p);
        rows[static_cast<size_t>(e.Number)] = {e.IsMarked(), p == list.Master_Index};
    }
    return rows;
}

}  // namespace

struct FillCase {
    uint32_t view;
    uint32_t flags;
    uint32_t mode;  // the FormatAlignEntry bits each row must be made with
};

class FillListBoxTest : public ::testing::TestWithParam<FillCase> {};

TEST_P(FillListBoxTest, RowsFollowTheNumbersWithMarksAndMaster)
{
    const FillCase& c = GetParam();
    const ImageList list = Shuffled();
    RecordingSink sink(c.view);
    list.FillListBox(sink, c.flags);
    ASSERT_EQ(sink.rows.size(), 4u);
    // Row n is the entry numbered n: positions 1, 3, 0, 2.
    const int32_t positions[] = {1, 3, 0, 2};
    for (int32_t n = 0; n < 4; ++n) {
        const int32_t p = positions[n];
        std::string expected;
        FormatAlignEntry(list.GetEntry(p), list.Name(p), expected, c.mode + (static_cast<uint32_t>(p) << 8));
        SCOPED_TRACE(n);
        EXPECT_EQ(sink.rows[static_cast<size_t>(n)].text, expected);
        EXPECT_EQ(sink.rows[static_cast<size_t>(n)].checked, p == 1 || p == 2);
        EXPECT_EQ(sink.rows[static_cast<size_t>(n)].master, p == 3);
    }
}

INSTANTIATE_TEST_SUITE_P(
    ViewBits, FillListBoxTest,
    ::testing::Values(FillCase{0, 0, 0}, FillCase{ListRowsFullPath, 0, AlignTextFullPath},
                      FillCase{ListRowsIndex, 0, AlignTextIndex},
                      FillCase{ListRowsFullPath | ListRowsIndex, ListRowsNoUnitScale,
                               AlignTextFullPath | AlignTextIndex | AlignTextNoUnitScale},
                      // The sink's bits do not come from the flags, nor the other way round.
                      FillCase{ListRowsNoUnitScale, ListRowsFullPath | ListRowsIndex, 0}));

TEST(FillListBox, ViewBitsShowInTheText)
{
    const ImageList list = Shuffled();
    RecordingSink plain(0), full(ListRowsFullPath | ListRowsIndex);
    list.FillListBox(plain, 0);
    list.FillListBox(full, 0);
    // Number 0 sits at position 1: its index shows "2:".
    EXPECT_EQ(plain.rows[0].text.find("/data/night/"), std::string::npos);
    EXPECT_NE(plain.rows[0].text.find("f1.fit"), std::string::npos);
    EXPECT_NE(full.rows[0].text.find("/data/night/f1.fit"), std::string::npos);
    EXPECT_EQ(full.rows[0].text.rfind("2:\t", 0), 0u);
    EXPECT_EQ(full.rows[1].text.rfind("4:\t", 0), 0u);
}

TEST(FillListBox, DamagedNumbersNeitherCrashNorRepeat)
{
    ImageList list = Shuffled();
    ImageListEntry e = list.GetEntry(0);
    e.Number = 77;  // number 2 is missing now
    list.PutEntry(0, e);
    RecordingSink sink(0);
    list.FillListBox(sink, 0);
    EXPECT_EQ(sink.rows.size(), 3u);
    RecordingSink none(0);
    ImageList().FillListBox(none, 0);
    EXPECT_TRUE(none.rows.empty());
}

// A series of row changes on a plain list of six entries.
struct ChangeCase {
    const char* name;
    std::vector<ListRowChange> changes;
    std::string after;  // the list after Apply with the rows as they were
};

class RowChangesTest : public ::testing::TestWithParam<ChangeCase> {};

TEST_P(RowChangesTest, ApplyAgreesWithTheRowsTheUserSees)
{
    const ChangeCase& c = GetParam();
    ImageList list = Plain(6);
    ImageListChanges pending;
    // The rows the user sees, as the original numbers, changed as the drag
    // list changes them.
    std::vector<int32_t> shown = {0, 1, 2, 3, 4, 5};
    for (const ListRowChange& ch : c.changes) {
        const int32_t moved = shown[static_cast<size_t>(ch.from)];
        shown.erase(shown.begin() + ch.from);
        if (ch.to >= 0)
            shown.insert(shown.begin() + ch.to, moved);
        pending.Record(ch.from, ch.to);
    }
    for (size_t row = 0; row < shown.size(); ++row)
        EXPECT_EQ(pending.RowToItem(static_cast<int32_t>(row)), shown[row]) << "row " << row;

    std::vector<ListRowState> rows(shown.size());
    for (size_t row = 0; row < shown.size(); ++row)
        rows[row].master = shown[row] == 0;
    const ListRowsApplied done = pending.Apply(list, rows);
    EXPECT_TRUE(pending.Empty());
    EXPECT_EQ(Numbers(list), c.after);
    EXPECT_EQ(done.changed, !c.changes.empty());
    EXPECT_EQ(done.newMaster, -1);
    // Every row now shows the entry it showed before.
    for (size_t row = 0; row < shown.size(); ++row) {
        const int32_t p = list.FindByNumber(static_cast<int32_t>(row));
        ASSERT_GE(p, 0);
        EXPECT_EQ(list.Name(p), "e" + std::to_string(shown[row]) + ".fit");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Replay, RowChangesTest,
    ::testing::Values(ChangeCase{"Nothing", {}, "e0#0M e1#1 e2#2 e3#3 e4#4 e5#5"},
                      ChangeCase{"ThreeToTop", {{3, 0}}, "e0#1M e1#2 e2#3 e3#0 e4#4 e5#5"},
                      ChangeCase{"TopDown", {{1, 4}}, "e0#0M e1#4 e2#1 e3#2 e4#3 e5#5"},
                      ChangeCase{"Remove", {{2, -1}}, "e0#0M e1#1 e3#2 e4#3 e5#4"},
                      ChangeCase{"RemoveThenMove", {{4, -1}, {4, 1}}, "e0#0M e1#2 e2#3 e3#4 e5#1"},
                      ChangeCase{"MoveThenRemove", {{5, 0}, {3, -1}}, "e0#1M e1#2 e3#3 e4#4 e5#0"},
                      ChangeCase{"MoveBack", {{0, 5}, {5, 0}}, "e0#0M e1#1 e2#2 e3#3 e4#4 e5#5"},
                      ChangeCase{"Chain", {{1, 3}, {3, 5}, {5, 1}, {2, -1}, {0, 4}},
                                 "e0#4M e1#0 e3#1 e4#2 e5#3"}),
    [](const ::testing::TestParamInfo<ChangeCase>& i) { return std::string(i.param.name); });

TEST(RowChanges, MarksAndMasterComeFromTheRows)
{
    ImageList list = Shuffled();
    ImageListChanges pending;
    std::vector<ListRowState> rows = RowsOf(list);
    // Nothing different: nothing changed, no new master.
    ListRowsApplied same = pending.Apply(list, rows);
    EXPECT_FALSE(same.changed);
    EXPECT_EQ(same.newMaster, -1);
    // Row 0 (position 1) unchecked, row 2 (position 0) checked, the master
    // moved to row 3 (position 2).
    rows[0].checked = false;
    rows[2].checked = true;
    rows[1].master = false;
    rows[3].master = true;
    ListRowsApplied done = pending.Apply(list, rows);
    EXPECT_TRUE(done.changed);
    EXPECT_EQ(done.newMaster, 2);
    EXPECT_EQ(Numbers(list), "f0#2* f1#0 f2#3* f3#1M");
}

TEST(RowChanges, NoRowsEmptyTheList)
{
    ImageList list = Shuffled();
    ImageListChanges pending;
    for (int32_t r = 3; r >= 0; --r)
        pending.Record(r, -1);
    EXPECT_TRUE(pending.Apply(list, {}).changed);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.Master_Index, -1);
    EXPECT_TRUE(pending.Empty());
    EXPECT_FALSE(pending.Apply(list, {}).changed);
}

TEST(RowChanges, TheMasterIsNotRemovedByARow)
{
    ImageList list = Plain(3);
    ImageListChanges pending;
    pending.Record(0, -1);
    const ListRowsApplied done = pending.Apply(list, {{false, false}, {false, false}});
    EXPECT_FALSE(done.changed);
    EXPECT_EQ(Numbers(list), "e0#0M e1#1 e2#2");
}

// RateAll against a hand-made table: the rating is the sigma alone (every
// other weight 0), the limit 1.0.
struct RateRow {
    double sigma;
    bool marked;
    bool usable;  // a transform that can be rated
};

constexpr RateRow kRates[] = {
    {0.5, false, true},   // newly marked
    {0.2, false, true},   // newly marked
    {0.9, true, true},    // confirmed
    {0.1, false, true},   // newly marked (outside a block 1..3)
    {2.0, true, true},    // above the limit: unmarked with mode 2
    {3.0, false, true},   // stays unmarked
    {0.3, true, true},    // confirmed
    {0.4, false, false},  // cannot be rated
};

ImageList RatedSeries()
{
    ImageList list;
    int32_t p = 0;
    for (const RateRow& r : kRates) {
        list.SetEntry(p, "r" + std::to_string(p) + ".fit");
        ImageListEntry e = GetDefaultEntry();
        e.Number = p;
        e.Select = r.marked ? ImageListEntry::kMarked : 0;
        e.Trans.order = 1;
        e.Trans.nr = r.usable ? 20 : 2;
        e.Trans.id = 30;
        e.Trans.nm = 30;
        e.Trans.sig = r.sigma;
        list.PutEntry(p, e);
        ++p;
    }
    return list;
}

struct RateCase {
    int mode;
    bool block;
    std::vector<int32_t> counts;  // kRateOutcomes of them
    std::string marks;            // marks afterwards, one digit per entry
};

class RateAllTest : public ::testing::TestWithParam<RateCase> {};

TEST_P(RateAllTest, CountsAndMarksMatchTheTable)
{
    const RateCase& c = GetParam();
    ImageList list = RatedSeries();
    if (c.block)
        list.SetBlock(1, 3);
    const double weights[6] = {1.0, 1.0, 0.0, 0.0, 0.0, 0.0};
    std::vector<int32_t> counts(kRateOutcomes, 0);
    list.RateAll(c.block, weights, c.mode, counts.data());
    EXPECT_EQ(counts, c.counts);
    std::string marks;
    for (int32_t p = 0; p < list.Count(); ++p)
        marks += list.GetEntry(p).IsMarked() ? '1' : '0';
    EXPECT_EQ(marks, c.marks);
    // The rating lands in the mismatch of every rated entry.
    if (!c.block) {
        EXPECT_EQ(list.GetEntry(4).Mismatch, 512);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, RateAllTest,
    ::testing::Values(RateCase{1, false, {1, 3, 2, 0, 0, 2}, "11111010"},
                      RateCase{3, false, {1, 3, 2, 1, 1, 0}, "11110010"},
                      RateCase{2, false, {1, 0, 0, 1, 1, 5}, "00100010"},
                      // The block 1 .. 3 is positions 0 .. 2.
                      RateCase{3, true, {0, 2, 1, 0, 0, 0}, "11101010"}));

TEST(RateAll, WithoutCountsStillRates)
{
    ImageList list = RatedSeries();
    const double weights[6] = {1.0, 1.0, 0.0, 0.0, 0.0, 0.0};
    list.RateAll(false, weights, 1, nullptr);
    EXPECT_TRUE(list.GetEntry(0).IsMarked());
    EXPECT_EQ(list.GetEntry(0).Mismatch, 128);
}

}  // namespace ORV_UNITY_ID
