#include "base/Arry.h"

#include "ArryTestUtil.h"

#include <gtest/gtest.h>
#include <omp.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace ORV_UNITY_ID {

namespace {

using namespace arry_test;

struct CopyCase {
    std::string name;
    ArryElemType type;
    std::vector<int32_t> extents;
    int view;        // 0 whole, 1 narrowed, 2 one index fixed, 3 strided
    uint32_t flags;  // ArryCopyMode bits of the copy
};

void PrintTo(const CopyCase& c, std::ostream* os)
{
    *os << c.name;
}

class BlockCopy : public testing::TestWithParam<CopyCase> {};

} // namespace

// A copy of a whole array goes as one block over the cores; views that show
// part of their buffer go element by element. Either way the copy holds the
// source's visible values in its shape, on one core and on several.
TEST_P(BlockCopy, CopyHoldsTheVisibleValues)
{
    const CopyCase& c = GetParam();
    Arry source = Ramp(c.type, c.extents);
    if (c.view == 1)
        source.SetDimRangeArgs(3, 7, 1, 0);
    else if (c.view == 2)
        source.FixIndex(2, 0);
    else if (c.view == 3)
        source.SetDimRangeArgs(0, 100, 3, 1);
    const int before = omp_get_max_threads();
    for (int threads : {1, 4}) {
        omp_set_num_threads(threads);
        Arry copy;
        copy.InitCopy(source, c.type, c.flags);
        EXPECT_FALSE(copy.SharesBuffer(source));
        EXPECT_EQ(Counts(copy), Counts(source)) << threads;
        EXPECT_TRUE(SameValues(Values(copy), Values(source))) << threads;
    }
    omp_set_num_threads(before);
}

// 1100 x 1000 doubles (8.8 MB) and ints reach the block copy's spread over
// the cores; Complex and long double keep their whole elements.
INSTANTIATE_TEST_SUITE_P(Arry, BlockCopy,
    testing::Values(CopyCase{"WholeDouble", ArryElemType::Double, {1100, 1000}, 0, 0},
                    CopyCase{"WholeInt", ArryElemType::Int, {1100, 1000}, 0, 0},
                    CopyCase{"WholeComplex", ArryElemType::Complex, {30, 20, 4}, 0, 0},
                    CopyCase{"WholeLongDouble", ArryElemType::LDouble, {17, 9}, 0, 0},
                    CopyCase{"NarrowedDouble", ArryElemType::Double, {40, 30}, 1, 0},
                    CopyCase{"FixedDouble", ArryElemType::Double, {5, 30, 40}, 2, 0},
                    CopyCase{"StridedDouble", ArryElemType::Double, {40, 30}, 3, 0},
                    CopyCase{"NarrowedWholeMode", ArryElemType::Double, {40, 30}, 1, ArryCopyMode::Whole}),
    [](const testing::TestParamInfo<CopyCase>& info) { return info.param.name; });


// A copy assigned into an array that already holds a buffer releases that
// buffer (a view sharing it no longer sees a second owner) and keeps the
// target's element type; a failed copy leaves the target as it was.
TEST(AssignCopy, IntoAFilledArrayReleasesItsOldBuffer)
{
    Arry old;
    old.Init1D(ArryElemType::Double, 4);
    for (uint32_t i = 0; i < 4; ++i) {
        const double v = 1.0 + i;
        __builtin_memcpy(old.Elem1D(i), &v, sizeof v);
    }
    Arry target;
    target.InitCopy(old, ArryElemType::Double, ArryCopyMode::Share);
    ASSERT_TRUE(old.IsShared());
    Arry source;
    source.Init1D(ArryElemType::Int, 3);
    for (uint32_t i = 0; i < 3; ++i) {
        const int32_t v = static_cast<int32_t>(7 + i);
        __builtin_memcpy(source.Elem1D(i), &v, sizeof v);
    }
    target.AssignCopy(source, 0);
    EXPECT_FALSE(old.IsShared());
    EXPECT_EQ(target.ElemType(), ArryElemType::Double);
    ASSERT_EQ(target.GetElemCount(), 3u);
    EXPECT_EQ(target.GetDouble1D(2), 9.0);
    EXPECT_EQ(old.GetDouble1D(3), 4.0);

    Arry complex;
    complex.Init1D(ArryElemType::Complex, 2);
    EXPECT_ANY_THROW(target.AssignCopy(complex, 0)) << "Complex into Double is refused";
    ASSERT_EQ(target.GetElemCount(), 3u);
    EXPECT_EQ(target.GetDouble1D(0), 7.0);
}

}  // namespace ORV_UNITY_ID
