// The form of a set, new element counts applied to its arrays with their
// refusals, and a grid of one row or column made a curve.
#include "data/SetDimensions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SetCommandFakes.h"
#include "data/DataSetStore.h"
#include "data/MemoryBudget.h"
#include "data/QuelmoData.h"

namespace ORV_UNITY_ID {

namespace {

using V = std::vector<double>;

// Gives the extents of an array, one per dimension. The local buffer is uninitialised, so only the
// first rank entries are copied; an empty array has rank 0 here and gives an empty vector.
std::vector<int32_t> Counts(const Arry& a)
{
    int32_t c[Arry::kMaxRank];
    const int rank = a.IsEmpty() ? 0 : a.GetCounts(c);
    return std::vector<int32_t>(c, c + rank);
}

V Zeros(size_t n)
{
    return V(n, 0.0);
}

// Holds a memory limit for one scope. The destructor sets 0 again even when a failed ASSERT leaves
// the test early, so the limit does not carry over into later tests.
struct MemoryLimit {
    explicit MemoryLimit(uint64_t bytes) { SetMemoryLimitForTests(bytes); }
    ~MemoryLimit() { SetMemoryLimitForTests(0); }
};

}  // namespace

TEST(SetForm, FollowsTheShapeOfTheArrays)
{
    // Two X and two Y values make a curve, and a Z of two more makes it a 3D line. Counts 2 and 3
    // with a Z of 2 x 3 are a surface. Unequal counts without Z, like a set with no arrays, are
    // free.
    const struct {
        V x, y, z;
        std::vector<int32_t> zExt;
        SetForm want;
    } cases[] = {
        {{1, 2}, {3, 4}, {}, {}, Form2D},
        {{1, 2}, {3, 4}, {5, 6}, {}, Form3DLine},
        {{1, 2}, {3, 4, 5}, Zeros(6), {2, 3}, Form3DSurface},
        {{1, 2}, {3}, {}, {}, FormFree},
        {{}, {}, {}, {}, FormFree},
    };
    for (const auto& c : cases) {
        QuelmoData set;
        // An empty list leaves the array as the new set has it, so the case covers a set that
        // lacks this array.
        if (!c.x.empty())
            set.X = MakeArry(c.x);
        if (!c.y.empty())
            set.Y = MakeArry(c.y);
        if (!c.z.empty())
            set.Z = MakeArry(c.z, ArryElemType::Double, c.zExt);
        EXPECT_EQ(FormOfSet(set), c.want) << c.x.size() << "/" << c.y.size() << "/" << c.z.size();
    }
}

TEST(ApplyDimensions, ResizesKeepingValuesAndFillingZeros)
{
    // The entry holds the form, four counts and four change flags. In the fixed forms the flags
    // stay unset and a count of 0 acts as 1. In the free form a count applies only where its flag
    // is set: FreeOnlyChanged keeps both X values despite the count 0, while FreeZeroRemoves drops
    // X because its 0 is flagged. FreeZVector flags only the second Z count, which gives a Z of
    // rank 1 with 4 elements.
    const struct {
        const char* name;
        DimensionEntry entry;
        V x, y, z;
        std::vector<int32_t> wantX, wantY, wantZ;
        V wantXValues, wantYValues;
    } cases[] = {
        {"2DFromEmpty", {Form2D, 3}, {}, {}, {}, {3}, {3}, {}, {0, 0, 0}, {0, 0, 0}},
        {"2DKeepsAndGrows", {Form2D, 4}, {1, 2, 3}, {7, 8, 9}, {5, 5, 5}, {4}, {4}, {}, {1, 2, 3, 0}, {7, 8, 9, 0}},
        {"2DShrinks", {Form2D, 2}, {1, 2, 3}, {7, 8, 9}, {}, {2}, {2}, {}, {1, 2}, {7, 8}},
        {"3DLine", {Form3DLine, 2}, {1}, {}, {}, {2}, {2}, {2}, {1, 0}, {0, 0}},
        {"CountZeroIsOne", {Form2D, 0}, {}, {}, {}, {1}, {1}, {}, {0}, {0}},
        {"Surface", {Form3DSurface, 2, 3}, {1, 2}, {}, {}, {2}, {3}, {2, 3}, {1, 2}, {0, 0, 0}},
        {"FreeOnlyChanged", {FormFree, 0, 5, 0, 0, false, true}, {1, 2}, {}, {}, {2}, {5}, {}, {1, 2}, Zeros(5)},
        {"FreeZeroRemoves", {FormFree, 0, 0, 0, 0, true, false}, {1, 2}, {3}, {}, {}, {1}, {}, {}, {3}},
        {"FreeZVector", {FormFree, 0, 0, 0, 4, false, false, false, true}, {}, {}, {}, {}, {}, {4}, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QuelmoData set;
        if (!c.x.empty())
            set.X = MakeArry(c.x);
        if (!c.y.empty())
            set.Y = MakeArry(c.y);
        if (!c.z.empty())
            set.Z = MakeArry(c.z);
        std::string error;
        ASSERT_EQ(ApplyDimensions(set, c.entry, error), DimensionResult::Applied) << error;
        EXPECT_EQ(Counts(set.X), c.wantX);
        EXPECT_EQ(Counts(set.Y), c.wantY);
        EXPECT_EQ(Counts(set.Z), c.wantZ);
        EXPECT_EQ(ValuesOf(set.X), c.wantXValues);
        EXPECT_EQ(ValuesOf(set.Y), c.wantYValues);
        // No case whose Z remains starts with Z values, so every element must be a filled zero.
        // The 2D case that does start with a Z expects it to be removed.
        if (!c.wantZ.empty()) {
            EXPECT_EQ(ValuesOf(set.Z), Zeros(set.Z.GetElemCount()));
        }
    }
}

TEST(ApplyDimensions, AnArrayOfTheCountAlreadyKeepsItsValuesAndItsSharing)
{
    DataSetStore store;
    ASSERT_TRUE(store.EnsureSet(1));
    QuelmoData& a = *store.GetSet(0);
    a.X = MakeArry(V(100, 7.0));
    // The second set's Y uses the buffer of X. Rebuilding X with equal values would still pass the
    // value check, but the sharing check at the end would fail.
    store.GetSet(1)->Y.ShareBufferOf(a.X);
    std::string error;
    ASSERT_EQ(ApplyDimensions(a, {Form2D, 100}, error), DimensionResult::Applied);
    EXPECT_EQ(ValuesOf(a.X), V(100, 7.0));
    EXPECT_EQ(ValuesOf(a.Y), Zeros(100));
    EXPECT_TRUE(a.X.SharesBuffer(store.GetSet(1)->Y));
}

TEST(ApplyDimensions, RefusesMatricesBeyondTheLimitAndArraysBeyondMemoryLeavingTheSet)
{
    // 30000 x 17895 is 536850000 and still fits below 536870911, while 17896 would give 536880000.
    // The text therefore names the largest partner for each of the two counts.
    const std::string text30000 =
        "Die maximale Zahl von Elementen eines Arrays beträgt 536870911:\n   z.B. 30000 x 17895  oder  17895 x 30000.";
    EXPECT_EQ(MatrixLimitText(30000, 30000), text30000);
    // The element limit applies to matrices: 0x1FFFFFFF x 2 exceeds it and is TooLarge, while
    // 0x1FFFFFFF x 1 just meets it and fails only for memory. Curves get the memory text even at
    // 0xFFFFFFFF.
    const struct {
        const char* name;
        DimensionEntry entry;
        DimensionResult want;
        std::string text;
    } cases[] = {
        {"Surface", {Form3DSurface, 30000, 30000}, DimensionResult::TooLarge, text30000},
        {"FreeZ", {FormFree, 0, 0, 0x1FFFFFFF, 2, false, false, true, false}, DimensionResult::TooLarge,
         MatrixLimitText(0x1FFFFFFF, 2)},
        {"LongestCurve", {Form2D, 0x1FFFFFFF}, DimensionResult::NoMemory, "Nicht ausreichend Speicher verfügbar!"},
        {"BeyondLongest", {Form3DLine, 0xFFFFFFFF}, DimensionResult::NoMemory, "Nicht ausreichend Speicher verfügbar!"},
        {"LargestMatrix", {FormFree, 0, 0, 0x1FFFFFFF, 1, false, false, true, true}, DimensionResult::NoMemory,
         "Nicht ausreichend Speicher verfügbar!"},
    };
    // With a limit of 1 MiB the huge requests are refused whatever memory the machine has, while
    // the small arrays of the cases still fit.
    MemoryLimit limit(1 << 20);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QuelmoData set;
        set.X = MakeArry({1, 2, 3});
        set.Z = MakeArry({4, 5});
        // Y starts empty, so an entry applied halfway, for example Y created before Z is refused,
        // would change these bytes.
        const std::string before = BytesOf(set.X) + BytesOf(set.Y) + BytesOf(set.Z);
        std::string error;
        EXPECT_EQ(ApplyDimensions(set, c.entry, error), c.want);
        EXPECT_EQ(error, c.text);
        EXPECT_EQ(BytesOf(set.X) + BytesOf(set.Y) + BytesOf(set.Z), before);
    }
}

TEST(FlattenGrid, ASingleRowOrColumnBecomesACurveNamedAfterTheValueThatWent)
{
    const std::string name77(77, 'n');
    // The axis with several values becomes X and the Z values become Y. The single value goes into
    // the title, alone if that was empty ("X=2.5"), otherwise after a comma ("Probe, Y=4"). With
    // the name of 77 characters the addition is left out and the name stays whole.
    const struct {
        const char* name;
        V x, y;
        std::vector<int32_t> zExt;
        const char* title;
        V wantX, wantY;
        std::string wantTitle;
    } cases[] = {
        {"SingleX", {2.5}, {1, 2, 3}, {1, 3}, "", {1, 2, 3}, {10, 11, 12}, "X=2.5"},
        {"SingleY", {1, 2, 3}, {4}, {3, 1}, "Probe", {1, 2, 3}, {10, 11, 12}, "Probe, Y=4"},
        {"LongName", {1, 2, 3}, {4}, {3, 1}, name77.c_str(), {1, 2, 3}, {10, 11, 12}, name77},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DataSetStore store;
        ASSERT_TRUE(store.EnsureSet(0));
        // The reference points at the stored set, so the checks after FlattenGrid see the change
        // made in place.
        QuelmoData& set = *store.GetSet(0);
        set.X = MakeArry(c.x);
        set.Y = MakeArry(c.y);
        set.Z = MakeArry({10, 11, 12}, ArryElemType::Double, c.zExt);
        set.SetTitle(c.title);
        ASSERT_TRUE(CanFlattenGrid(set));
        ASSERT_TRUE(FlattenGrid(store, 0));
        EXPECT_EQ(ValuesOf(set.X), c.wantX);
        EXPECT_EQ(ValuesOf(set.Y), c.wantY);
        EXPECT_TRUE(set.Z.IsEmpty());
        EXPECT_EQ(set.Title(), c.wantTitle);
    }
}

TEST(FlattenGrid, OnlyGridsOfOneRowOrColumn)
{
    DataSetStore store;
    ASSERT_TRUE(store.EnsureSet(1));
    QuelmoData& grid = *store.GetSet(0);
    grid.X = MakeArry({1, 2});
    grid.Y = MakeArry({1, 2});
    grid.Z = MakeArry({1, 2, 3, 4}, ArryElemType::Double, {2, 2});
    QuelmoData& curve = *store.GetSet(1);
    curve.X = MakeArry({1, 2});
    curve.Y = MakeArry({1, 2});
    EXPECT_FALSE(CanFlattenGrid(grid));
    EXPECT_FALSE(CanFlattenGrid(curve));
    EXPECT_FALSE(FlattenGrid(store, 0));
    EXPECT_FALSE(FlattenGrid(store, 1));
    // Index 5 lies beyond the sets requested above and must be answered with false, like the 2 x 2
    // grid and the curve without Z.
    EXPECT_FALSE(FlattenGrid(store, 5));
    EXPECT_EQ(Counts(grid.Z), (std::vector<int32_t>{2, 2}));
}

}  // namespace ORV_UNITY_ID
