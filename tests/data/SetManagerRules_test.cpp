// What the set manager shows of a set without a window: the counts with
// their colours, the note behind "Elemente", the transfers a second set
// offers, the refresh a notice asks for, and positions kept on the screen.
#include "data/SetManagerRules.h"

#include <gtest/gtest.h>

#include <string>

#include "data/DataSetStore.h"
#include "data/QuelmoData.h"
#include "data/SetDimensions.h"
#include "data/SetListCommands.h"

namespace ORV_UNITY_ID {

namespace {

// The number of extents gives the rank. They are copied into a vector because InitN gets a pointer
// to plain int32_t, while the elements of an initializer list are const. The values are left
// unset, as these tests look at sizes and not at contents.
void Sized(Arry& a, std::initializer_list<int32_t> extents)
{
    std::vector<int32_t> e(extents);
    a.InitN(ArryElemType::Double, static_cast<int>(e.size()), e.data());
}

}  // namespace

TEST(SetManagerRules, CountsShowSizesRanksAndMissingArraysWithSharedOnesMarked)
{
    QuelmoData set;
    Sized(set.X, {7});
    Sized(set.Z, {7, 5});
    // Z has two count fields: the extents 7 and 5 appear in z1 and z2. The Y that was not
    // initialised counts as "0" and is marked missing.
    SetCountFields f = CountFieldsOf(set);
    EXPECT_EQ(f.x.text, "7");
    EXPECT_FALSE(f.x.missing);
    EXPECT_EQ(f.y.text, "0");
    EXPECT_TRUE(f.y.missing);
    EXPECT_EQ(f.z1.text, "7");
    EXPECT_EQ(f.z2.text, "5");

    // X and Y are expected with one dimension and Z with two. An array of another rank has no
    // single count to show, so its rank stands in the field instead.
    Sized(set.Y, {2, 3});
    Sized(set.Z, {2, 2, 2});
    f = CountFieldsOf(set);
    EXPECT_EQ(f.y.text, "(2D)");
    EXPECT_EQ(f.z1.text, "(3D)");

    // These fields were taken before the buffer was shared and don't change afterwards, so the
    // checks below ask for new ones.
    EXPECT_FALSE(f.x.shared);
    QuelmoData other;
    other.Y.Assign(set.X, ArryCopyMode::Share);
    EXPECT_TRUE(CountFieldsOf(other).y.shared);
    // Sharing is seen from both sides: the array that lent its buffer is marked as well as the one
    // that refers to it.
    EXPECT_TRUE(CountFieldsOf(set).x.shared);
}

TEST(SetManagerRules, ElementNoteNamesSectionsCutsAndReferences)
{
    struct Case {
        bool section, fixed, shared;
        const char* want;
    };
    // Section and cut are joined by a plus sign, and the reference follows behind a comma.
    const Case cases[] = {
        {false, false, false, "Elemente"},
        {true, false, false, "Elemente (Ausschnitt)"},
        {false, true, false, "Elemente (Schnitt)"},
        {false, false, true, "Elemente (Referenz)"},
        {true, true, false, "Elemente (Ausschnitt + Schnitt)"},
        {true, false, true, "Elemente (Ausschnitt, Referenz)"},
        {true, true, true, "Elemente (Ausschnitt + Schnitt, Referenz)"},
    };
    for (const Case& c : cases) {
        // The source must live as long as the reference is looked at. If it went first, its buffer
        // would have a single owner and the note would lose "Referenz".
        QuelmoData source, set;
        Sized(source.X, {10});
        Sized(set.X, {10});
        Sized(set.Z, {4, 6});
        // The section is put on X, the cut on Z and the reference on Y, so the note has to gather
        // its parts over the three arrays of the set.
        if (c.section)
            set.X.SetDimRangeArgs(2, 5, 1, 0);
        if (c.fixed)
            set.Z.FixIndex(1, 1);
        if (c.shared)
            set.Y.Assign(source.X, ArryCopyMode::Share);
        EXPECT_EQ(ElementNote(set), c.want);
    }
}

TEST(SetManagerRules, TransferButtonsFollowTheSecondSetsArrays)
{
    // A missing second set is allowed and offers nothing, the same as a set without arrays.
    EXPECT_FALSE(TransferSourcesOf(nullptr).any);
    QuelmoData second;
    EXPECT_FALSE(TransferSourcesOf(&second).any);
    Sized(second.Y, {3});
    const TransferSources t = TransferSourcesOf(&second);
    EXPECT_TRUE(t.any);
    EXPECT_FALSE(t.x);
    EXPECT_TRUE(t.y);
    EXPECT_FALSE(t.z);
}

TEST(SetManagerRules, NoticesAskForTheListsOrForTheSetAgain)
{
    QuelmoData set;
    struct Case {
        uint32_t clientFlags, setFlags;
        bool gone;
        uint32_t want;
    };
    // The two lists are refreshed together; the full answer adds the set on show.
    const uint32_t all = MR_SecondList | MR_SetList | MR_ShowSet, lists = MR_SecondList | MR_SetList;
    // The same set flag counts differently with each notice. CSF_Changed asks for the set again
    // with 0x10, but with 0x20 it leads to the lists alone, where a new name or CSF_InSavedFile is
    // needed for the rest. A null set means it is gone and asks for everything.
    const Case cases[] = {
        {0x01, CSF_Changed, false, 0},       // nothing the manager shows
        {0x10, 0, false, lists},             // other sets changed
        {0x10, CSF_Changed, false, all},     // its set changed
        {0x20, CSF_NameChanged, false, all}, // its set renamed
        {0x20, CSF_InSavedFile, false, all},
        {0x20, CSF_Changed, false, lists},
        {0x40, 0, true, all},                // its set went
    };
    for (const Case& c : cases) {
        // One set serves all cases, since its flags are overwritten each time.
        set.flags = c.setFlags;
        EXPECT_EQ(RefreshForNotice(c.clientFlags, c.gone ? nullptr : &set), c.want)
            << std::hex << c.clientFlags << " " << c.setFlags;
    }
}

TEST(SetManagerRules, PositionsPackAndStayReachable)
{
    // Both coordinates share one 32-bit value. A negative x is used because it must come back with
    // its sign and must not spill into y.
    const uint32_t p = PackPosition(-20, 300);
    EXPECT_EQ(PositionX(p), -20);
    EXPECT_EQ(PositionY(p), 300);
    EXPECT_FALSE(HasPosition(kNoPosition));
    // The start value packs the set first and the page second; the two reads must not mix them up.
    EXPECT_EQ(StartPage(PackStart(5, 3)), 3);
    EXPECT_EQ(StartSet(PackStart(5, 3)), 5);

    struct Case {
        int x, y, wantX, wantY;
    };
    // A window 400 wide on a screen of 1000 x 700: an eighth (50) stays.
    const Case cases[] = {{100, 100, 100, 100}, {-500, -40, -350, 0}, {2000, 900, 950, 676}};
    // Sideways, 50 units must stay visible, so x runs from 50 - 400 = -350 to 1000 - 50 = 950.
    // Upwards and downwards the full height stays, so y runs from 0 to 700 - 24 = 676.
    for (const Case& c : cases) {
        int x = c.x, y = c.y;
        KeepOnScreen(x, y, 400, 24, 1000, 700);
        EXPECT_EQ(x, c.wantX);
        EXPECT_EQ(y, c.wantY);
    }
}

}  // namespace ORV_UNITY_ID

namespace ORV_UNITY_ID {

namespace {

// Fills a one-dimensional array with 1 to n. The address of n serves as the list of one extent,
// and Elem1D gives a raw address, so the cast is valid just because the type was set to Double
// above.
void Numbers(Arry& a, int n)
{
    a.InitN(ArryElemType::Double, 1, &n);
    for (int i = 0; i < n; ++i)
        *reinterpret_cast<double*>(a.Elem1D(static_cast<uint32_t>(i))) = i + 1;
}

}  // namespace

// The edges the manager's edits and buttons reach: counts of 0, 1 and the
// largest, transfers of a set into itself, a reference whose source goes,
// and the rules over a long store.
TEST(SetManagerEdges, CountsAtTheLimitsTransfersIntoItselfAndReferencesWhoseSourceGoes)
{
    struct Case {
        SetForm form;
        uint32_t x, y;
        DimensionResult want;
    };
    // Zero counts are valid for the free form and for Y in the 2D form. The last case asks for
    // twice the largest number of elements and has to be refused.
    const Case cases[] = {
        {FormFree, 0, 0, DimensionResult::Applied},
        {Form2D, 1, 0, DimensionResult::Applied},
        {Form3DSurface, 1, 1, DimensionResult::Applied},
        {Form3DSurface, kMaxArrayElements, 2, DimensionResult::TooLarge},
    };
    for (const Case& c : cases) {
        // A fresh set for each case, because an applied entry changes the sizes the next one would
        // start from.
        QuelmoData set;
        Numbers(set.X, 3);
        Numbers(set.Y, 3);
        DimensionEntry e;
        e.form = c.form;
        e.x = c.x;
        e.y = c.y;
        e.xChanged = e.yChanged = true;
        std::string error;
        EXPECT_EQ(ApplyDimensions(set, e, error), c.want) << c.x << " x " << c.y;
    }

    DataSetStore store;
    ASSERT_TRUE(store.EnsureSet(2));
    // The casts give the three modes one type, without which the braced list can't be looped over.
    for (uint32_t mode : {uint32_t(ArryCopyMode::Whole), uint32_t(0), uint32_t(ArryCopyMode::Share)}) {
        QuelmoData& s = *store.GetSet(0);
        // X and Y are filled anew for each mode, since the transfers of the mode before may have
        // left a section or a shared buffer.
        Numbers(s.X, 6);
        Numbers(s.Y, 6);
        s.X.SetDimRangeArgs(1, 3, 1, 0);
        // Runs X and Y into each of the three arrays of the same set, which includes an array
        // copied onto itself. The results are not checked here; what counts is that X still holds
        // elements afterwards.
        for (int what : {0, 1})
            for (int into : {0, 1, 2})
                (void)CopySetArrays(store, 0, 0, what, into, mode);
        (void)CopySetArrays(store, 0, 0, 7, -1, mode);
        EXPECT_FALSE(s.X.IsEmpty()) << mode;
        EXPECT_GE(s.X.GetSize1D(), 1u) << mode;
    }

    // Y of set 1 refers to X of set 2, which then goes.
    Numbers(store.GetSet(2)->X, 5);
    ASSERT_TRUE(CopySetArrays(store, 1, 2, 0, 1, ArryCopyMode::Share));
    EXPECT_TRUE(CountFieldsOf(*store.GetSet(1)).y.shared);
    ASSERT_TRUE(store.DeleteSets(2, 1));
    const QuelmoData& kept = *store.GetSet(1);
    // The size is asserted first, so that element 4 is not read from an array that lost its data.
    ASSERT_EQ(kept.Y.GetSize1D(), 5u);
    EXPECT_EQ(kept.Y.GetDouble1D(4), 5);
    // With the source gone the kept array is the sole owner of the buffer. The mark tells of a
    // second owner at this moment, not of where the data came from.
    EXPECT_FALSE(CountFieldsOf(kept).y.shared);
}

TEST(SetManagerEdges, RulesOverAHundredThousandSets)
{
    DataSetStore store;
    ASSERT_TRUE(store.EnsureSet(99999));
    int n = 0, notes = 0;
    // The sets form a linked list whose next pointer has the base type, hence the cast. The walk
    // also shows that the chain reaches all 100000 sets.
    for (QuelmoData* s = store.First(); s; s = static_cast<QuelmoData*>(s->next), ++n) {
        // Every thousandth set gets 1 to 7 values, for example 1000 % 7 + 1 = 7 in set index 1000.
        // The others stay empty, so the loop meets both kinds.
        if (n % 1000 == 0)
            Numbers(s->X, n % 7 + 1);
        notes += ElementNote(*s) == "Elemente";
        // Reports the index of a set that disagrees and goes on with the walk.
        if (CountFieldsOf(*s).x.missing != s->X.IsEmpty())
            ADD_FAILURE() << n;
    }
    EXPECT_EQ(n, 100000);
    EXPECT_EQ(notes, 100000);
    // The last set is new and unchanged, so notice 0x10 asks for the lists but not for the set.
    EXPECT_EQ(RefreshForNotice(0x10, store.GetSet(99999)), uint32_t(MR_SecondList | MR_SetList));
}

}  // namespace ORV_UNITY_ID
