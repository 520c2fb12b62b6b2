/*
 * Checks how a context gives programs access to a dialog's arrays and how changes are reported
 * back. While a session is bound to a context, the argument columns have names in the fixed
 * section of the global symbol table; a nested session replaces them and its end restores them.
 * The second half marks arrays as changed and checks which data sets and arguments are reported,
 * including those that share the same data.
 */
#include "script/CmdContext.h"

#include <gtest/gtest.h>

#include <vector>

#include "base/Arry.h"
#include "script/CmdSession.h"
#include "script/CmdSymbolTable.h"
#include "script/CmdTokenizer.h"

namespace ORV_UNITY_ID {

namespace {

// Searches the section of fixed names alone; row 0 means that the name isn't bound.
int32_t FindFixed(const char* name)
{
    const CmdSections& s = CmdSymbolTable::Global().Sections();
    return CmdSymbolLookup(name, s.scs, s.sce);
}

// Looks the name up anew on each call, since the bindings change as sessions start, end or are
// rebound.
Arry* ColumnOf(const char* name)
{
    const int32_t row = FindFixed(name);
    return row ? CmdSymbolTable::Global().Row(row).value.ArrayPtr() : nullptr;
}

// Argument data of a dialog: n sets of three small Double arrays.
struct ArgData {
    // All three vectors get their full size before any address is taken. Growing or copying them
    // later would leave the column pointers aimed at the wrong memory.
    explicit ArgData(int n) : arrays(size_t(n) * 3), sets(size_t(n)), pointers(size_t(n))
    {
        for (int i = 0; i < n; ++i) {
            for (int c = 0; c < 3; ++c) {
                arrays[size_t(i * 3 + c)].Init1D(ArryElemType::Double, 4);
                sets[size_t(i)].column[c] = &arrays[size_t(i * 3 + c)];
            }
            pointers[size_t(i)] = &sets[size_t(i)];
        }
    }
    std::vector<Arry> arrays;
    std::vector<CmdArgSet> sets;
    std::vector<CmdArgSet*> pointers;
};

TEST(CmdColumnNames, TwoArgumentsOfTwoColumns)
{
    ArgData data(2);
    CmdContext context;
    // Two columns per argument are announced although the data has three, so the third arrays stay
    // unnamed and AZ1 isn't found.
    context.SetArgs(2, data.pointers.data(), 2, nullptr);
    CmdSession session(&context, "");
    EXPECT_EQ(ColumnOf("AX1"), &data.arrays[0]);
    EXPECT_EQ(ColumnOf("AY1"), &data.arrays[1]);
    // Each argument owns three arrays in a row, so the second one starts at index 3.
    EXPECT_EQ(ColumnOf("AX2"), &data.arrays[3]);
    EXPECT_EQ(ColumnOf("AY2"), &data.arrays[4]);
    EXPECT_EQ(FindFixed("AZ1"), 0);
    EXPECT_EQ(FindFixed("AX3"), 0);
    CmdValue value;
    CmdCallHandler(value, FindFixed("AY2"), nullptr, 0);
    EXPECT_EQ(value.Kind(), CmdValueKind::ArrayRef);
    // The value refers to the caller's own array, not to a copy.
    EXPECT_EQ(value.ArrayPtr(), &data.arrays[4]);
}

TEST(CmdColumnNames, GivenNamesComeBeforeBuiltins)
{
    ArgData data(1);
    // The null entry leaves the third column without a given name, and it falls back to the
    // default AZ1.
    const char* names[] = {"X", "Y", nullptr};
    CmdContext context;
    context.SetArgs(1, data.pointers.data(), 3, names);
    CmdSession session(&context, "");
    CmdSessionScope scope(&session);
    EXPECT_EQ(ColumnOf("X"), &data.arrays[0]);
    EXPECT_EQ(ColumnOf("AZ1"), &data.arrays[2]);
    CmdTokenizer t;
    // Names are matched without regard to case: "x" finds the column X.
    t.SetText("x", -1);
    EXPECT_EQ(t.Next(), CMD_TOKEN_FIXED);
}

TEST(CmdColumnNames, NestedSessionGivesBindingsBack)
{
    ArgData data(1);
    CmdContext context;
    context.SetArgs(1, data.pointers.data(), 3, nullptr);
    {
        CmdSession outer(&context, "");
        {
            // A session without a context hides the outer names; they return when it is destroyed
            // at the end of this block.
            CmdSession inner(nullptr, "");
            EXPECT_EQ(FindFixed("AX1"), 0);
        }
        EXPECT_EQ(ColumnOf("AX1"), &data.arrays[0]);
        CmdContext empty;
        // Replaces both the context and the text of a running session, so the names of the old
        // context vanish at once.
        outer.Rebind(&empty, "neu");
        EXPECT_EQ(FindFixed("AX1"), 0);
        EXPECT_STREQ(outer.Text(), "neu");
    }
    EXPECT_EQ(FindFixed("AX1"), 0);
}

// A data-set list of n sets of X and Y.
class FakeSets : public CmdDataSetList {
public:
    explicit FakeSets(int n) : arrays(size_t(n) * 2), marks(size_t(n), false)
    {
        for (Arry& a : arrays)
            a.Init1D(ArryElemType::Double, 3);
    }
    int32_t Count() const override { return int32_t(marks.size()); }
    // The two arrays of a set lie next to each other, X first, so Y of set 1 is array 3. A third
    // axis has no column and gives null.
    Arry* Column(int32_t set, int axis) const override
    {
        return axis < 2 ? const_cast<Arry*>(&arrays[size_t(set * 2 + axis)]) : nullptr;
    }
    void SetChangedMark(int32_t set, bool on) override { marks[size_t(set)] = on; }

    std::vector<Arry> arrays;
    std::vector<bool> marks;
};

TEST(CmdContext, MarksSetsAndArgumentsThatShareAnArray)
{
    FakeSets sets(3);
    CmdContext context;
    context.SetDataSets(&sets);
    EXPECT_TRUE(context.HasDataSet(2));
    EXPECT_FALSE(context.HasDataSet(3));
    EXPECT_FALSE(context.HasDataSet(-1));

    context.MarkArrayChanged(&sets.arrays[3]);  // Y of set 1, not shared
    EXPECT_EQ(sets.marks, (std::vector<bool>{false, true, false}));
    EXPECT_TRUE(context.Changed());

    // Set 2's X becomes a view of set 0's X: changing one marks both.
    sets.arrays[4].InitCopy(sets.arrays[0], ArryElemType::Double, 4);
    CmdArgSet arg;
    arg.column[0] = &sets.arrays[4];
    CmdArgSet* args[] = {&arg};
    context.SetArgs(1, args, 1, nullptr);
    // Clears the marks on the sets as well as the context's own flag.
    context.ResetChanged();
    EXPECT_EQ(sets.marks, (std::vector<bool>{false, false, false}));
    EXPECT_FALSE(context.Changed());
    // Array 0 belongs to set 0, and set 2 shares its data, so both are marked. The argument counts
    // as changed too, because its first column is set 2's X.
    context.MarkArrayChanged(&sets.arrays[0]);
    EXPECT_EQ(sets.marks, (std::vector<bool>{true, false, true}));
    EXPECT_TRUE(context.IsArgChanged(0));
    // There is just one argument, and an index past it reads as unchanged.
    EXPECT_FALSE(context.IsArgChanged(1));

    context.ResetChanged();
    context.MarkArgChanged(1);
    EXPECT_EQ(sets.marks, (std::vector<bool>{false, true, false}));
    EXPECT_FALSE(context.IsArgChanged(0));

    // Taking the data sets away also drops the arguments set before, so arguments have to be given
    // after the sets.
    context.SetDataSets(nullptr);
    EXPECT_EQ(context.ArgCount(), 0);
    EXPECT_FALSE(context.HasDataSet(0));
}

}  // namespace

}  // namespace ORV_UNITY_ID
