// CUT when every element is of the class: the array (or the data set's
// columns) is left empty, in a variable and in a data set alike.
#include "script/CmdBuiltins.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "CmdEvalProgram.h"

namespace ORV_UNITY_ID {

namespace {

// Runs programs against a context with a single data set, so that CUT can be tried on variables
// and on data columns alike. Variables are global and are cleared after each test.
class CmdCutAll : public testing::Test {
protected:
    CmdCutAll() : sets(1) { context.SetDataSets(&sets); }
    ~CmdCutAll() override { CmdClearAll(); }

    CmdProgramValue Run(const char* program) { return CmdEvalProgram(program, &context); }
    void SetColumn(int axis, const std::vector<double>& values)
    {
        // Axis 0 is x and axis 1 is y. Init1D() must come first, as it sizes the buffer the copy
        // fills.
        Arry& a = sets.At(0, axis);
        a.Init1D(ArryElemType::Double, static_cast<uint32_t>(values.size()));
        std::memcpy(a.Data(), values.data(), sizeof(double) * values.size());
    }

    TestDataSets sets;
    CmdContext context;
};

struct CutCase {
    const char* name;
    const char* fill;  // declares V
    const char* cut;
    std::vector<double> left;
};

// CmdCutAll is already a testing::Test, so the parameter comes from WithParamInterface;
// TestWithParam would add a second Test base.
class CmdCutArray : public CmdCutAll, public testing::WithParamInterface<CutCase> {};

TEST_P(CmdCutArray, LeavesWhatIsNotOfTheClass)
{
    const CutCase& c = GetParam();
    ASSERT_EQ(Run("VAR V").error, "");
    ASSERT_EQ(Run(c.fill).error, "");
    ASSERT_EQ(Run(c.cut).error, "");
    const CmdProgramValue v = Run("V");
    ASSERT_EQ(v.error, "");
    EXPECT_EQ(v.values, c.left);
    // An emptied array must lose its dimensions together with its values, and an array with values
    // must keep them.
    EXPECT_EQ(v.values.empty(), v.counts.empty());
}

// The argument of CUT names the class to remove: here 0 takes NaN, 1 valid numbers and 6 zeros. In
// OneNaN the array is 1, NaN, 3 before the cut, so 1 and 3 close up.
const CutCase kCuts[] = {
    {"AllNaN", "DIM(V, 2), V.FILL(0/0, 0/0)", "V.CUT(0)", {}},
    {"OneNaN", "DIM(V, 1), V.FILL(1, 1), V.CATENATE(VECTOR(0/0, 3))", "V.CUT(0)", {1, 3}},
    {"NoNaN", "DIM(V, 2), V.FILL(1, 2)", "V.CUT(0)", {1, 2}},
    {"AllValid", "DIM(V, 3), V.FILL(1, 3)", "V.CUT(1)", {}},
    {"AllZero", "DIM(V, 3)", "V.CUT(6)", {}},
};

INSTANTIATE_TEST_SUITE_P(Cut, CmdCutArray, testing::ValuesIn(kCuts),
                         [](const testing::TestParamInfo<CutCase>& info) { return info.param.name; });

TEST_F(CmdCutAll, EmptiedArrayCanBeCutAndFilledAgain)
{
    ASSERT_EQ(Run("VAR V").error, "");
    ASSERT_EQ(Run("DIM(V, 1), V.FILL(0/0, 0/0)").error, "");
    ASSERT_EQ(Run("V.CUT(0)").error, "");
    // Asking an empty array for a class gives 0 and no error, and DIM makes it usable again.
    EXPECT_EQ(Run("V.HAS(0)").number, 0);
    EXPECT_EQ(Run("DIM(V, 2), V.FILL(4, 5)").values, (std::vector<double>{4, 5}));
}

// The class is tested on y alone, but whole points are removed: the x values 1, 2, 3 are valid and
// still go, which keeps both columns the same length.
TEST_F(CmdCutAll, DataSetWithEveryYOfTheClassLosesEveryPoint)
{
    SetColumn(0, {1, 2, 3});
    SetColumn(1, {NAN, NAN, NAN});
    const int32_t row = CmdDeclareVariable("DSET", CmdValueKind::NumberRef);
    // Makes the variable stand for data set 0 of the context, so DSET.CUT() works on the columns
    // themselves.
    CmdSymbolTable::Global().Row(row).value.SetDataSet(0);
    ASSERT_EQ(Run("DSET.CUT(0)").error, "");
    EXPECT_EQ(sets.At(0, 0).RecordCount(), 0);
    EXPECT_EQ(sets.At(0, 1).RecordCount(), 0);
    EXPECT_TRUE(sets.Marked(0));
    EXPECT_EQ(Run("DSET.HAS(0)").number, 0);
}

}  // namespace

}  // namespace ORV_UNITY_ID
