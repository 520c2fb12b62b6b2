// The image list's operations on one small series, as a table: selection for
// stacking, marking, removing (with the recycle bin) and choosing the master,
// each case showing the list it leaves; then counts, the block and numbers.
#include "stack/ImageList.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <set>
#include <string>

#include "data/RecycleBin.h"
#include "support/TestEnv.h"
#include "support/ListEntries.h"

namespace ORV_UNITY_ID {

namespace {

// Radians per degree, because SetRotation is given radians while the rows and expectations use
// degrees.
constexpr double kDeg = 0.017453292519943295;

// One entry in readable units. Series multiplies the shift by 256 for X and Y, but mismatch is
// already the stored integer, so 128 stands for 0.5 and 768 for 3.0.
struct FrameRow {
    const char* name;
    bool marked;
    float x, y;  // shift in pixels
    double degrees;
    uint16_t mismatch;
};

// a: master, b: marked 0.5 off, c: unmarked 2.0 off, d: marked 3.0 off at
// 350 degrees, e: unmarked and unaligned.
ImageList Series()
{
    // The values sit on both sides of the thresholds used by the cases. The rotations 10, 190 and
    // 350 show folding: 350 counts as 10 degrees off, while 190 counts as 170. Entry e has zero
    // mismatch and is not the master, which is what makes it unaligned. Changing a row changes
    // kSeries and many expected results.
    const FrameRow rows[] = {
        {"a.fit", false, 0, 0, 0, 0},
        {"b.fit", true, 1, 0, 10, 128},
        {"c.fit", false, -2, 0, 190, 512},
        {"d.fit", true, 0, 3, 350, 768},
        {"e.fit", false, 0, 0, 0, 0},
    };
    ImageList list;
    for (const FrameRow& s : rows) {
        // Using the current count as the position appends the entry. It must be read before
        // SetEntry makes the list longer, and it also serves as the number, so numbers start out
        // equal to positions.
        int32_t p = list.Count();
        list.SetEntry(p, s.name);
        ImageListEntry e = GetDefaultEntry();
        e.Number = p;
        e.Select = s.marked ? ImageListEntry::kMarked : 0;
        e.X = s.x * 256.0f;
        e.Y = s.y * 256.0f;
        e.SetRotation(s.degrees * kDeg);
        e.Mismatch = s.mismatch;
        list.PutEntry(p, e);
    }
    // Master_Index is a position, not a number. A negative value is the complement of a position
    // and stands for a master that is switched off. Is_Active has to be set as well, since an
    // inactive list selects nothing.
    list.Master_Index = 0;
    list.Is_Active = true;
    return list;
}

// "m=<Master_Index> name[*]#number[(x,y)]": entries in list order, the mark,
// the number and the shift in pixels when it is not zero.
std::string Describe(const ImageList& list)
{
    std::string text = "m=" + std::to_string(list.Master_Index);
    for (int32_t p = 0; p < list.Count(); ++p) {
        ImageListEntry e = list.GetEntry(p);
        // Only the first letter of the name is printed, so entries in a described list should
        // differ in it or be told apart by number.
        text += " " + list.Name(p).substr(0, 1) + (e.IsMarked() ? "*" : "") + "#" + std::to_string(e.Number);
        if (e.X != 0.0f || e.Y != 0.0f) {
            char shift[64];
            // Shifts are stored in 1/256 pixel, so an X of -512 prints as -2. The %g format drops
            // trailing zeros, which keeps the expected strings short.
            std::snprintf(shift, sizeof shift, "(%g,%g)", e.X / 256.0, e.Y / 256.0);
            text += shift;
        }
    }
    return text;
}

// Records the recycle-bin calls and fails for the names it is told to.
class FakeBin : public RecycleBin {
public:
    std::set<std::string> failing;
    std::vector<std::string> calls;
    bool MoveToTrash(const std::string& path) override
    {
        // The call is recorded before the outcome is decided, so refused paths count too.
        calls.push_back(path);
        if (failing.count(path))
            return false;
        // A successful move really deletes the file, because the list's handling of a failure
        // depends on whether the file still exists.
        std::remove(path.c_str());
        return true;
    }
};

// SelectForStack of the numbers 0 .. 4: the positions and background limits.
std::string SelectAll(const ImageList& list, bool skipMaster)
{
    // Each number gives "position/limit", with position -1 when the entry is not selected.
    std::string text;
    for (int32_t n = 0; n < 5; ++n) {
        // The start value 77 appears in no expected result. A refused number must therefore also
        // overwrite the limit, which is why refusals read "-1/0" and not "-1/77".
        uint16_t bg = 77;
        int32_t p = list.SelectForStack(n, bg, skipMaster);
        text += (n ? " " : "") + std::to_string(p) + "/" + std::to_string(bg);
    }
    return text;
}

// Every entry without rotation, so that shifts re-expressed against a new
// master are plain differences.
void Unrotate(ImageList& list)
{
    for (int32_t p = 0; p < list.Count(); ++p) {
        // GetEntry is paired with PutEntry here because the change is made on a local entry and
        // has to be written back.
        ImageListEntry e = list.GetEntry(p);
        e.Angle = 0.0f;
        list.PutEntry(p, e);
    }
}

// One table row. The operation runs on a fresh Series, so rows do not depend on each other or on
// their order. Both its returned text and the list it leaves are compared.
struct OpCase {
    const char* name;
    std::function<std::string(ImageList&)> op;  // the result (may be empty)
    std::string result;
    std::string list;  // Describe after the operation
};

// Describe's text for an untouched Series. It is also the expected list for operations that must
// change nothing, such as selection and refused removals.
const char* const kSeries = "m=0 a#0 b*#1(1,0) c#2(-2,0) d*#3(0,3) e#4";

std::vector<OpCase> OpCases()
{
    // The option bits, as the cases show them: 0x80 alone takes the master and marked entries,
    // adding 0x4 also takes the aligned but unmarked c, and adding 0x1000 also takes the unaligned
    // e. With 0x2 set, Dark_Difference_Limit applies and is exclusive: d, at 768, is refused by a
    // limit of 768 and taken by 769.
    auto options = [](uint16_t word) {
        // The word is captured by value because this inner function runs long after the outer one
        // has returned.
        return [word](ImageList& l) {
            l.StackOptions = word;
            return SelectAll(l, false);
        };
    };
    // Marking by a limit only adds marks and unmarking only takes them away, so in MarkByMismatch
    // d keeps its mark at 3.0 although the limit is 1.0. The other marking cases clear first to
    // show the limit alone. RemoveUnmarked and RemoveUnaligned spare an active master, but
    // RemoveByMismatch does not: its index then stays and names the following entry, or becomes -1
    // if none follows. Numbers close up after each removal while keeping their relative order.
    return {
        // Selection for stacking.
        {"SelectMarkedOnly", options(0x80), "0/0 1/0 -1/0 3/0 -1/0", kSeries},
        {"SelectSkipsMaster", [](ImageList& l) { l.StackOptions = 0x80; return SelectAll(l, true); },
         "-1/0 1/0 -1/0 3/0 -1/0", kSeries},
        {"SelectUnmarkedAligned", options(0x84), "0/0 1/0 2/0 3/0 -1/0", kSeries},
        {"SelectUnmarkedAndUnaligned", options(0x1084), "0/0 1/0 2/0 3/0 4/0", kSeries},
        {"SelectLimitRefusesBeyondDifference",
         [](ImageList& l) { l.StackOptions = 0x82; l.Dark_Difference_Limit = 768; return SelectAll(l, false); },
         "0/0 1/0 -1/0 -1/0 -1/0", kSeries},
        {"SelectLimitGivesBackgroundFrames",
         [](ImageList& l) { l.StackOptions = 0x82; l.Dark_Difference_Limit = 769; return SelectAll(l, false); },
         "0/0 1/0 -1/0 3/512 -1/0", kSeries},
        {"SelectUnsetOptionsTakeDefault", options(0xFFFF), "0/0 1/0 -1/0 3/0 -1/0", kSeries},
        // Marking.
        {"MarkAll", [](ImageList& l) { l.MarkEntries(MarkAll, 0, false); return ""; }, "",
         "m=0 a*#0 b*#1(1,0) c*#2(-2,0) d*#3(0,3) e*#4"},
        {"MarkInvert", [](ImageList& l) { l.MarkEntries(MarkInvert, 0, false); return ""; }, "",
         "m=0 a*#0 b#1(1,0) c*#2(-2,0) d#3(0,3) e*#4"},
        {"MarkByMismatch", [](ImageList& l) { l.MarkEntries(MarkByMismatch, 1.0, false); return ""; }, "",
         "m=0 a*#0 b*#1(1,0) c#2(-2,0) d*#3(0,3) e*#4"},
        {"MarkByShift", [](ImageList& l) { l.MarkEntries(MarkClear, 0, false); l.MarkEntries(MarkByShift, 1.5, false); return ""; },
         "", "m=0 a*#0 b*#1(1,0) c#2(-2,0) d#3(0,3) e*#4"},
        {"MarkByFoldedRotation", [](ImageList& l) { l.MarkEntries(MarkClear, 0, false); l.MarkEntries(MarkByRotation, 10, false); return ""; },
         "", "m=0 a*#0 b*#1(1,0) c#2(-2,0) d*#3(0,3) e*#4"},
        {"UnmarkByMismatch", [](ImageList& l) { l.MarkEntries(UnmarkByMismatch, 2.5, false); return ""; }, "",
         "m=0 a#0 b*#1(1,0) c#2(-2,0) d#3(0,3) e#4"},
        {"UnmarkByShift", [](ImageList& l) { l.MarkEntries(UnmarkByShift, 4.0, false); return ""; }, "",
         "m=0 a#0 b*#1(1,0) c#2(-2,0) d#3(0,3) e#4"},
        {"MarkInBlockOnly", [](ImageList& l) { l.SetBlock(2, 3); l.MarkEntries(MarkAll, 0, true); return ""; }, "",
         "m=0 a#0 b*#1(1,0) c*#2(-2,0) d*#3(0,3) e#4"},
        {"MarkResetRenumbers", [](ImageList& l) { l.MoveNumber(0, 4); l.MarkEntries(MarkReset, 0, false); return ""; },
         "", "m=0 a#0 b#1 c#2 d#3 e#4"},
        {"UnknownMarkOpDoesNothing", [](ImageList& l) { l.MarkEntries(9, 0, false); return ""; }, "", kSeries},
        // Removing.
        {"RemoveUnmarkedKeepsMaster", [](ImageList& l) { return std::to_string(l.RemoveEntries(RemoveUnmarked, 0)); },
         "0", "m=0 a#0 b*#1(1,0) d*#2(0,3)"},
        {"RemoveByMismatch", [](ImageList& l) { return std::to_string(l.RemoveEntries(RemoveByMismatch, 1.0)); },
         "0", "m=0 a#0 b*#1(1,0) e#2"},
        {"RemoveUnaligned", [](ImageList& l) { return std::to_string(l.RemoveEntries(RemoveUnaligned, 0)); }, "0",
         "m=0 a#0 b*#1(1,0) c#2(-2,0) d*#3(0,3)"},
        {"RemoveAll", [](ImageList& l) { return std::to_string(l.RemoveEntries(RemoveAllEntries, 0)); }, "0", "m=-1"},
        {"RemovingMiddleMasterHandsOverToTheNext",
         [](ImageList& l) { l.Master_Index = 2; return std::to_string(l.RemoveEntries(RemoveByMismatch, 1.0)); }, "0",
         "m=2 a#0 b*#1(1,0) e#2"},
        {"RemovingLastMasterLeavesNone",
         [](ImageList& l) {
             // Entry e is removed first so that d, the master at 3.0, is the last entry. Exceeding
             // 2.5 then removes it with nothing behind it to take over.
             l.Master_Index = 3;
             l.RemoveEntry(4);
             return std::to_string(l.RemoveEntries(RemoveByMismatch, 2.5));
         },
         "0", "m=-1 a#0 b*#1(1,0) c#2(-2,0)"},
        {"RemoveKeepsComplementedMaster",
         [](ImageList& l) { l.Master_Index = ~3; return std::to_string(l.RemoveEntries(RemoveUnmarked, 0)); }, "0",
         "m=-2 b*#0(1,0) d*#1(0,3)"},
        {"RemoveEntryRefusesTheMaster", [](ImageList& l) { return std::to_string(l.RemoveEntry(0)) + "," + std::to_string(l.RemoveEntry(9)); },
         "5,5", kSeries},
        {"RemoveEntryRenumbers", [](ImageList& l) { l.MoveNumber(1, 4); return std::to_string(l.RemoveEntry(2)); }, "4",
         "m=0 a#0 b*#3(1,0) d*#1(0,3) e#2"},
        {"RemoveNumbersSparesMaster", [](ImageList& l) { l.RemoveNumbers(0, 2); return ""; }, "",
         "m=0 a#0 d*#1(0,3) e#2"},
        {"RemoveNumbersBeyondCountDoesNothing", [](ImageList& l) { l.RemoveNumbers(3, 5); return ""; }, "", kSeries},
        // The master.
        {"MakeMasterShiftsOnlyAlignedAndMarked",
         [](ImageList& l) {
             // With the rotations gone the result is plain subtraction. From d at (1,0), b becomes
             // (0,0) and c becomes (-3,0). Entries a and e are neither marked nor aligned, so they
             // keep their zero shifts instead of moving to (-1,0).
             Unrotate(l);
             ImageListEntry e = l.GetEntry(3);
             e.X = 256;
             e.Y = 0;
             e.Angle = 0;
             l.PutEntry(3, e);
             return std::to_string(l.MakeMaster(3));
         },
         "1", "m=3 a#0 b*#1 c#2(-3,0) d*#3 e#4"},
        {"MakeMasterBeyondListFails", [](ImageList& l) { return std::to_string(l.MakeMaster(5)); }, "0", kSeries},
        {"SwitchMasterMarksOldMaster",
         [](ImageList& l) {
             // Entry b is at (1,0), so a becomes (-1,0), c (-3,0) and d (-1,3).
             Unrotate(l);
             ImageListEntry old;
             // The second argument receives the new master's entry as it was before the switch,
             // hence X / 256 is 1. The former master takes over that entry's mismatch of 128 and
             // is marked, so it now counts as aligned.
             bool ok = l.SwitchMaster(1, &old);
             return std::to_string(ok) + "," + std::to_string(old.X / 256) + "," + std::to_string(l.GetEntry(0).Mismatch);
         },
         "1,1.000000,128", "m=1 a*#0(-1,0) b*#1 c#2(-3,0) d*#3(-1,3) e#4"},
    };
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in OpCase's namespace.
// Without it a failing case would be printed as raw bytes.
void PrintTo(const OpCase& c, std::ostream* os)
{
    *os << c.name;
}

class ImageListOps : public testing::TestWithParam<OpCase> {};

}  // namespace

TEST_P(ImageListOps, ResultAndListAfterwards)
{
    const OpCase& c = GetParam();
    ImageList list = Series();
    // Checks the fixture first, so that a change in Series stops here and is not mistaken for a
    // fault in the operation.
    ASSERT_EQ(Describe(list), kSeries);
    EXPECT_EQ(c.op(list), c.result);
    EXPECT_EQ(Describe(list), c.list);
}

// The case name becomes part of the test name, so it must be unique and may hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, ImageListOps, testing::ValuesIn(OpCases()),
                         [](const testing::TestParamInfo<OpCase>& info) { return std::string(info.param.name); });

// RemoveEntries returns how many entries it had to keep because their file could not be moved. A
// refused move counts as a failure only while the file exists: "missing" was never created, so its
// entry goes although the bin refuses it.
TEST(ImageListRemove, RecycleBinFailuresKeepTheEntry)
{
    const std::string kept = TestTempPath("kept.fit");
    const std::string gone = TestTempPath("gone.fit");
    std::ofstream(kept) << "x";
    std::ofstream(gone) << "x";
    ImageList list;
    for (const std::string& name : {TestTempPath("master.fit"), kept, gone, TestTempPath("missing.fit")}) {
        int32_t p = list.Count();
        list.SetEntry(p, name);
        ImageListEntry e = GetDefaultEntry();
        e.Number = p;
        // 1024 is a mismatch of 4.0, above the limit of 1.0 used below, so everything but the
        // master is due for removal.
        e.Mismatch = p == 0 ? 0 : 1024;
        list.PutEntry(p, e);
    }
    list.Master_Index = 0;
    // This position is removed below, and the list must then reset it to -1 so it does not point
    // past the end.
    list.AlignPosition = 3;
    FakeBin bin;
    bin.failing = {kept, TestTempPath("missing.fit")};
    EXPECT_EQ(list.RemoveEntries(RemoveByMismatch | RemoveToRecycleBin, 1.0, &bin), 1);
    // Three calls for kept, gone and missing; the master's file is not offered to the bin.
    EXPECT_EQ(bin.calls.size(), 3u);
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Name(1), kept);
    EXPECT_EQ(list.AlignPosition, -1);
    // Without a bin nothing is deleted, and an existing file stays listed.
    EXPECT_EQ(list.RemoveEntries(RemoveByMismatch | RemoveToRecycleBin, 1.0, nullptr), 1);
    EXPECT_EQ(list.Count(), 2);
}

// Duplicates share both name, compared without case, and frame index. The master is the copy that
// survives, even when an identical entry comes before it.
TEST(ImageListRemove, DuplicatesKeepTheMasterAndRemoveItsEarlierTwin)
{
    ImageList list;
    const char* names[] = {"x.avi", "y.fit", "X.AVI", "x.avi", "y.fit"};
    // The fourth entry has the master's file name but frame 1, so it is a different image and must
    // stay.
    const uint32_t frames[] = {0, 0, 0, 1, 0};
    for (int i = 0; i < 5; ++i) {
        list.SetEntry(i, names[i]);
        ImageListEntry e = GetDefaultEntry();
        e.Number = i;
        e.Frameindex = frames[i];
        list.PutEntry(i, e);
    }
    // Removing the twin at position 0 moves the master from 2 to 1. The second y.fit goes as a
    // duplicate of the first.
    list.Master_Index = 2;
    EXPECT_EQ(list.RemoveEntries(RemoveDuplicates, 0), 0);
    EXPECT_EQ(Describe(list), "m=1 y#0 X#1 x#2");
    EXPECT_EQ(list.GetEntry(2).Frameindex, 1u);

    // A master behind two twins loses both of them.
    ImageList twins;
    for (const char* name : {"x.avi", "x.avi", "y.fit", "x.avi", "y.fit"}) {
        int32_t p = twins.Count();
        twins.SetEntry(p, name);
        ImageListEntry e = GetDefaultEntry();
        e.Number = p;
        twins.PutEntry(p, e);
    }
    // Both twins lie before the master, so its index must drop by two, from 3 to 1.
    twins.Master_Index = 3;
    EXPECT_EQ(twins.RemoveEntries(RemoveDuplicates, 0), 0);
    EXPECT_EQ(Describe(twins), "m=1 y#0 x#1");
}

TEST(ImageListQueries, EmptyListAndMasterForms)
{
    ImageList empty;
    EXPECT_EQ(empty.CountSelected(false), 0);
    EXPECT_EQ(empty.CountAligned(), 0);
    EXPECT_EQ(empty.GetMasterNumber(), -1);
    empty.AlignPosition = 4;
    EXPECT_EQ(empty.RemoveEntries(RemoveAllEntries, 0), 0);
    EXPECT_EQ(empty.AlignPosition, -1);
    // The true form adds 0x1004, the two bits that admit unmarked and unaligned entries.
    EXPECT_EQ(empty.GetStackOptions(false), 0x10080u);
    EXPECT_EQ(empty.GetStackOptions(true), 0x11084u);

    ImageList list = Series();
    EXPECT_EQ(list.CountWithoutMaster(), 4);
    // The master is in neither group: b, c and d are aligned and e is not, which together make the
    // four entries without the master.
    EXPECT_EQ(list.CountAligned(), 3);
    EXPECT_EQ(list.CountUnaligned(), 1);
    // The master a and the marked b and d.
    EXPECT_EQ(list.CountSelected(false), 3);
    EXPECT_EQ(list.GetStackOptions(false), 0x80u);
    EXPECT_EQ(list.GetMasterName().value_or(""), "a.fit");
    // The answer depends on the candidate: -2 for the present master, -1 for the aligned b, 0 for
    // the unaligned e and -4 for a position past the end.
    EXPECT_EQ(list.CheckMasterChange(0), -2);
    EXPECT_EQ(list.CheckMasterChange(1), -1);
    EXPECT_EQ(list.CheckMasterChange(4), 0);
    EXPECT_EQ(list.CheckMasterChange(5), -4);
    list.MoveNumber(0, 3);
    // The master stays at position 0; only its number changed.
    EXPECT_EQ(list.GetMasterNumber(), 3);
    list.SetMasterActive(false);
    // Switching off keeps the position as its complement, so switching on again can restore it.
    // For position 0 this is -1, and the number 3 is likewise reported as ~3.
    EXPECT_EQ(list.Master_Index, ~0);
    EXPECT_FALSE(list.HasMaster());
    EXPECT_FALSE(list.GetMaster().has_value());
    EXPECT_EQ(list.GetMasterNumber(), ~3);
    EXPECT_EQ(list.CheckMasterChange(1), -3);
    list.SetMasterActive(true);
    EXPECT_EQ(list.Master_Index, 0);
    // A complemented position is accepted if the position itself exists. Refused calls leave the
    // index alone, as the check for ~4 below shows.
    EXPECT_TRUE(list.SetMaster(~4));
    EXPECT_FALSE(list.SetMaster(5));
    EXPECT_FALSE(list.SetMaster(~5));
    EXPECT_EQ(list.Master_Index, ~4);
    list.Is_Active = false;
    EXPECT_EQ(list.CountSelected(false), 0);
}

// SetBlock counts from 1 and includes both ends, while GetRange gives positions from 0 with an
// exclusive end. SetBlock(3, 7) on five entries is cut to 3 .. 5 and comes back as 2 .. 5.
TEST(ImageListQueries, BlockRangeStaysInsideTheList)
{
    ImageList list = Series();
    list.SetBlock(3, 7);
    // Setting a block adds the bit 0x800 to the options; clearing it with (0, 0) takes the bit
    // away again.
    EXPECT_EQ(list.StackOptions, 0x880);
    int32_t first = -1;
    int32_t end = -1;
    EXPECT_TRUE(list.GetRange(first, end));
    EXPECT_EQ(first, 2);
    EXPECT_EQ(end, 5);
    EXPECT_TRUE(list.InBlock(2));
    EXPECT_FALSE(list.InBlock(1));
    // Only d is both marked and in the block; b and the master lie before it.
    EXPECT_EQ(list.CountSelected(true), 1);
    // A last value of 0 means up to the end of the list.
    list.SetBlock(2, 0);
    EXPECT_EQ(list.RangeLast, 5);
    list.SetBlock(0, 0);
    EXPECT_EQ(list.StackOptions, 0x80);
    // False means no block is set, yet the range still covers the whole list and each position
    // counts as inside.
    EXPECT_FALSE(list.GetRange(first, end));
    EXPECT_EQ(end, 5);
    EXPECT_TRUE(list.InBlock(0));
}

TEST(ImageListQueries, FindByNumberAndSortByNumber)
{
    ImageList list = Series();
    // Moving number 4 to 0 raises the other numbers by one, so positions and numbers differ from
    // here on and a lookup that confused them would fail.
    list.MoveNumber(4, 0);
    EXPECT_EQ(Describe(list), "m=0 a#1 b*#2(1,0) c#3(-2,0) d*#4(0,3) e#0");
    for (int32_t n = 0; n < 5; ++n)
        EXPECT_EQ(list.GetEntry(list.FindByNumber(n)).Number, n);
    EXPECT_EQ(list.FindByNumber(5), -1);
    EXPECT_EQ(list.FindByNumber(INT32_MAX), -1);
    ImageListEntry far = list.GetEntry(1);
    // A number far beyond the count must still be found, so the lookup cannot rely on numbers
    // being smaller than the list's size.
    far.Number = 2000000000;
    list.PutEntry(1, far);
    EXPECT_EQ(list.FindByNumber(2000000000), 1);
    far.Number = 2;
    list.PutEntry(1, far);
    EXPECT_EQ(list.FindByNumber(-1), -1);
    EXPECT_EQ(list.FindEntry(list.GetEntry(2), "C.FIT", 0, 0x4 | 0x8), 2);
    EXPECT_EQ(list.FindEntry(list.GetEntry(2), "C.FIT", 3, 0), -1);
    // The master b has number 2, so sorting moves it from position 1 to 2. The index must follow
    // it and stay complemented: ~2 is -3.
    list.Master_Index = ~1;
    list.SortByNumber();
    EXPECT_EQ(Describe(list), "m=-3 e#0 a#1 b*#2(1,0) c#3(-2,0) d*#4(0,3)");
}

TEST(ImageListQueries, AssignCopiesEntriesAndSettingsButNotTheRun)
{
    ImageList list = Series();
    list.StackOptions = 0x2004;
    list.SigmaKappa = 250;
    list.Sections[1][0].start = 7;
    // Belongs to the stacking run in progress, so the copy must start with its own 0.
    list.SingleFrameRun = 50;
    ImageList copy;
    copy.Assign(list);
    EXPECT_EQ(Describe(copy), kSeries);
    EXPECT_EQ(copy.StackOptions, 0x2004);
    EXPECT_EQ(copy.SigmaKappa, 250);
    EXPECT_EQ(copy.Sections[1][0].start, 7u);
    EXPECT_EQ(copy.SingleFrameRun, 0);
    // Changes the source only after the copy was checked. A reset section starts at 0 and has the
    // largest count.
    list.ResetSections(1);
    EXPECT_EQ(list.Sections[1][0].start, 0u);
    EXPECT_EQ(list.Sections[1][0].count, 0xFFFFFFFFu);
    list.ScaleShifts(2.0);
    EXPECT_EQ(Describe(list), "m=0 a#0 b*#1(2,0) c#2(-4,0) d*#3(0,6) e#4");
}

TEST(ImageListMaster, MakeMasterTurnsTheMasterAndItsTwinIntoTheIdentity)
{
    // A master turned by 30 degrees, scaled by 2 and shifted: afterwards it
    // and an entry with the same correction sit exactly on the new reference,
    // and an entry at the identity carries the master's correction inverted.
    ImageList list;
    for (int i = 0; i < 3; ++i) {
        list.SetEntry(i, "f" + std::to_string(i));
        // The entries need to be marked, since MakeMaster leaves unmarked and unaligned ones as
        // they are.
        ImageListEntry e = MarkedEntry(i);
        if (i < 2) {
            e.X = 100.0f;
            e.Y = -50.0f;
            e.SetRotation(30.0 * kDeg);
            e.SetScale(2.0);
        }
        list.PutEntry(i, e);
    }
    // Entry 2, left without the correction, is the old reference.
    list.Master_Index = 2;
    ASSERT_TRUE(list.MakeMaster(0));
    for (int i = 0; i < 2; ++i) {
        ImageListEntry e = list.GetEntry(i);
        EXPECT_NEAR(e.X, 0.0f, 1e-4) << i;
        EXPECT_NEAR(e.Y, 0.0f, 1e-4) << i;
        // Angle and scale must be exact, while the shift may keep a small rounding error.
        EXPECT_EQ(e.Angle, 0.0f) << i;
        EXPECT_EQ(e.Scaling, 1.0f) << i;
    }
    ImageListEntry old = list.GetEntry(2);
    EXPECT_NEAR(old.Angle, -30.0 * kDeg, 1e-6);
    EXPECT_FLOAT_EQ(old.Scaling, 0.5f);
    // Rotated back by the master's angle and scaled: (100, -50) by 30 degrees, times 2.
    const double c = std::cos(30.0 * kDeg);
    const double s = std::sin(30.0 * kDeg);
    // With these numbers X is about -(86.60 - 25.00) * 2 = -123.2 and Y about (43.30 + 50.00) * 2
    // = 186.6, in the entry's own units.
    EXPECT_NEAR(old.X, -(100.0 * c - 50.0 * s) * 2.0, 1e-3);
    EXPECT_NEAR(old.Y, -(-50.0 * c - 100.0 * s) * 2.0, 1e-3);
}

}  // namespace ORV_UNITY_ID
