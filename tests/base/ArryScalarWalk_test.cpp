/*
 * Covers the ScalarOp codes that depend on the order in which elements are visited: ramps,
 * reversal, callbacks and raw reads and writes on a file descriptor. Most tests start from a grid
 * numbered by storage position, narrow or fix a dimension, run the operation and then compare the
 * whole storage block, so that a write outside the view or a skipped element shows. The raw tests
 * also check how descriptor and byte count report the outcome.
 */
#include "base/Arry.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ArryTestValues.h"
#include "support/TestEnv.h"

namespace ORV_UNITY_ID {

namespace {

using namespace arry_values;

// Every element equals its storage position, because the fill runs from 0 to the element count
// minus one in steps of 1: in a 2 x 5 grid row 1 starts with 5.
Arry MakeGrid(ArryElemType type, int rows, int cols)
{
    Arry a;
    int32_t ext[2] = {rows, cols};
    a.InitN(type, 2, ext);
    a.FillLinear(0, rows * cols - 1);
    return a;
}

// Reads the whole block, including elements that the array's current view hides. The reshape is
// done on a second Arry that shares the storage, so the caller's view stays in force.
std::vector<double> Flat(const Arry& a)
{
    Arry view;
    view.InitCopy(a, a.ElemType(), ArryCopyMode::Share | ArryCopyMode::Reset);
    view.ReshapeN(1, std::vector<int32_t>{static_cast<int32_t>(a.GetBlockElemCount())}.data());
    return Values(view);
}

}  // namespace

TEST(ArryScalarRamp, CounterRunsOverAllRuns)
{
    Arry a = MakeGrid(T::Int, 2, 5);
    a.NarrowDimArgs(1, 3, 1, 1);  // a 2 x 3 view
    int32_t start = 10, step = 2;
    a.ScalarOp(ArryOp::Ramp, &start, &step);
    // The counter does not restart at a new row: the first gets 10, 12, 14 and the second goes on
    // with 16, 18, 20. The outer columns keep 0, 4, 5 and 9.
    EXPECT_TRUE(SameValues(Flat(a), {0, 10, 12, 14, 4, 5, 16, 18, 20, 9}));
}

TEST(ArryScalarRamp, CharRampWraps)
{
    Arry a = MakeArry(T::Char, {0, 0, 0, 0, 0});
    int8_t start = 100, step = 10;
    a.ScalarOp(ArryOp::Ramp, &start, &step);
    // 130 and 140 exceed the char range and wrap to -126 and -116.
    EXPECT_TRUE(SameValues(Values(a), {100, 110, 120, -126, -116}));
}

TEST(ArryScalarRamp, IntRampOutOfRangeGivesIntMin)
{
    Arry a = MakeArry(T::Int, {0, 0, 0});
    int32_t start = 2000000000, step = 2000000000;
    a.ScalarOp(ArryOp::Ramp, &start, &step);
    // Int ramps do not wrap as Char ramps do: 4000000000 would wrap to -294967296, but a value out
    // of range becomes kIntMin.
    EXPECT_TRUE(SameValues(Values(a), {2000000000, kIntMin, kIntMin}));
}

TEST(ArryScalarRamp, ComplexAndFloatRamps)
{
    Arry c = MakeArry(T::Complex, {0, 0, 0, 0});
    double start[2] = {1, -1}, step[2] = {0.5, 2};
    c.ScalarOp(ArryOp::Ramp, start, step);
    EXPECT_TRUE(SameValues(Values(c), {1, -1, 1.5, 1}));
    Arry f = MakeArry(T::Float, {0, 0});
    float fs = 0.1f, fd = 0.2f;
    f.ScalarOp(ArryOp::Ramp, &fs, &fd);
    // The second element is summed in double and rounded to float once, at the end.
    EXPECT_TRUE(SameValues(Values(f), {double(0.1f), double(float(double(0.2f) + double(0.1f)))}));
}

TEST(ArryScalarRamp, RampFromDoubleConvertsToType)
{
    Arry c = MakeArry(T::Char, {0, 0, 0});
    double start = 126.7, step = 1;
    c.ScalarOp(ArryOp::RampFromDouble, &start, &step);
    // The ramp runs in double and is converted per element: 126.7, 127.7 and 128.7 truncate to
    // 126, 127 and 128, and the last wraps to -128.
    EXPECT_TRUE(SameValues(Values(c), {126, 127, -128}));
    Arry i = MakeArry(T::Int, {5, 5});
    double nan = kNaN;
    i.ScalarOp(ArryOp::RampFromDouble, &nan, &step);
    EXPECT_TRUE(SameValues(Values(i), {kIntMin, kIntMin}));
    Arry z = MakeArry(T::Complex, {9, 9});
    z.ScalarOp(ArryOp::RampFromDouble, &start, &step);
    // For a complex array the ramp gives the real part and the imaginary part is cleared.
    EXPECT_TRUE(SameValues(Values(z), {126.7, 0}));
}

TEST(ArryScalarRamp, FillLinearSpansEndpoints)
{
    Arry a = MakeArry(T::Double, {9, 9, 9, 9, 9});
    a.FillLinear(0, 1);
    // The step is (1 - 0) / (5 - 1) = 0.25, so both endpoints are hit.
    EXPECT_TRUE(SameValues(Values(a), {0, 0.25, 0.5, 0.75, 1}));
    Arry one = MakeArry(T::Double, {9});
    one.FillLinear(3, 1);
    // A single element leaves no interval to divide and takes the first endpoint.
    EXPECT_TRUE(SameValues(Values(one), {3}));
    Arry c = MakeArry(T::Complex, {9, 9});
    c.FillZero();
    EXPECT_TRUE(SameValues(Values(c), {0, 0}));
}

TEST(ArryScalarReverse, ReversesRowsOrRunsOfADimension)
{
    Arry a = MakeGrid(T::Int, 3, 2);
    // Reverse takes the dimension number in the pointer value itself; it is not the address of a
    // number.
    a.ScalarOp(ArryOp::Reverse, reinterpret_cast<void*>(intptr_t{0}), nullptr);
    EXPECT_TRUE(SameValues(Flat(a), {4, 5, 2, 3, 0, 1}));
    a.ScalarOp(ArryOp::Reverse, reinterpret_cast<void*>(intptr_t{1}), nullptr);
    // This acts on the already swapped rows {4, 5}, {2, 3}, {0, 1} and turns each one round.
    EXPECT_TRUE(SameValues(Flat(a), {5, 4, 3, 2, 1, 0}));
    Arry single = MakeGrid(T::Int, 1, 3);
    single.ScalarOp(ArryOp::Reverse, reinterpret_cast<void*>(intptr_t{0}), nullptr);
    EXPECT_TRUE(SameValues(Flat(single), {0, 1, 2}));
    single.ScalarOp(ArryOp::Reverse, reinterpret_cast<void*>(intptr_t{5}), nullptr);  // no such dimension
    EXPECT_TRUE(SameValues(Flat(single), {0, 1, 2}));
}

TEST(ArryScalarReverse, OuterDimensionMovesWholeInnerBlocks)
{
    Arry a = MakeGrid(T::Double, 3, 3);
    a.NarrowDimArgs(0, 2, 1, 1);  // inner view of 2: the blocks still move whole
    a.ScalarOp(ArryOp::Reverse, reinterpret_cast<void*>(intptr_t{0}), nullptr);
    // Column 2 lies outside the view, yet its values 2, 5, 8 move with their rows.
    EXPECT_TRUE(SameValues(Flat(a), {6, 7, 8, 3, 4, 5, 0, 1, 2}));

    Arry b = MakeGrid(T::Double, 3, 3);
    b.FixIndex(1, 1);  // column 1: the fixed record selects one element per row
    b.ScalarOp(ArryOp::Reverse, reinterpret_cast<void*>(intptr_t{0}), nullptr);
    // With the column fixed, only 1 and 7 change places and the rest of each row stays.
    EXPECT_TRUE(SameValues(Flat(b), {0, 7, 2, 3, 4, 5, 6, 1, 8}));
}

TEST(ArryScalarCall, VisitsEveryVisibleElementInOrder)
{
    Arry a = MakeGrid(T::Int, 2, 3);
    a.NarrowDimArgs(0, 2, 2, 1);
    // A lambda must capture nothing to become a plain function pointer, so the list it fills has
    // to be static, and is cleared in case the test runs again.
    static std::vector<int32_t> seen;
    seen.clear();
    a.ScalarOp(ArryOp::Call, reinterpret_cast<void*>(+[](void* e) { seen.push_back(*static_cast<int32_t*>(e)); }),
               nullptr);
    EXPECT_EQ(seen, (std::vector<int32_t>{0, 2, 3, 5}));
    int32_t add = 100;
    a.ScalarOp(ArryOp::CallWithArg,
               reinterpret_cast<void*>(+[](void* e, void* arg) { *static_cast<int32_t*>(e) += *static_cast<int32_t*>(arg); }),
               &add);
    EXPECT_TRUE(SameValues(Flat(a), {100, 1, 102, 103, 4, 105}));
}

TEST(ArryScalarRaw, WritesContiguousRunsWholeAndViewsByElement)
{
    const std::string path = TestTempPath("raw.bin");
    int fd = ::open(path.c_str(), O_CREAT | O_TRUNC | O_RDWR, 0600);
    // The operation sets the descriptor operand to 0 at end of file or on failure, so a real
    // descriptor 0 could not be told from that.
    ASSERT_GT(fd, 2);
    Arry a = MakeGrid(T::Int, 2, 4);
    int32_t op = fd, bytes = 0;
    a.ScalarOp(ArryOp::WriteRaw, &op, &bytes);
    EXPECT_EQ(op, fd);
    EXPECT_EQ(bytes, 16);  // the last run: one write of 4 elements
    a.NarrowDimArgs(1, 0xFFFFFFFFu, 2, 1);
    a.ScalarOp(ArryOp::WriteRaw, &op, &bytes);
    EXPECT_EQ(bytes, 4);  // element by element
    // The full grid wrote 8 * 4 = 32 bytes and the view 4 * 4 = 16, although the byte count
    // reported only the last write.
    EXPECT_EQ(::lseek(fd, 0, SEEK_CUR), 32 + 16);

    ::lseek(fd, 0, SEEK_SET);
    Arry back = MakeArry(T::Int, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    back.ScalarOp(ArryOp::ReadRaw, &op, &bytes);
    EXPECT_EQ(op, fd);
    // The file holds the grid first and then the view's columns 1 and 3 of both rows, packed
    // without gaps.
    EXPECT_TRUE(SameValues(Values(back), {0, 1, 2, 3, 4, 5, 6, 7, 1, 3, 5, 7}));
    Arry more = MakeArry(T::Int, {0, 0});
    more.ScalarOp(ArryOp::ReadRaw, &op, &bytes);  // at the end of the file
    EXPECT_EQ(op, 0);
    EXPECT_EQ(bytes, 0);
    ::close(fd);
}

TEST(ArryScalarRaw, FailedWriteZeroesDescriptorAndStops)
{
    int fd = ::open("/dev/full", O_WRONLY);
    if (fd < 0)
        GTEST_SKIP() << "/dev/full is missing";
    Arry a = MakeGrid(T::Double, 3, 2);
    // The 7 makes it visible that the byte count is overwritten, here with the -1 of the failed
    // write.
    int32_t op = fd, bytes = 7;
    a.ScalarOp(ArryOp::WriteRaw, &op, &bytes);
    EXPECT_EQ(op, 0);
    EXPECT_EQ(bytes, -1);
    ::close(fd);
}

}  // namespace ORV_UNITY_ID
