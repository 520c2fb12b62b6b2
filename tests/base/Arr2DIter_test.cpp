/*
 * Drives the two-lane cursor Arr2DIter over arrays, views and raw byte blocks, and its lanes on
 * their own. Elements hold values computed from their position, so the list of values read shows
 * the order of the walk. Lane 0 is the one Step moves fastest, while StepYFirst moves lane 1
 * fastest.
 */
#include "base/Arr2DIter.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "base/Arry.h"

namespace ORV_UNITY_ID {

namespace {

// A w x h Int image whose pixel (x, y) holds 10 x + y.
Arry MakeImage(int w, int h)
{
    Arry a;
    int32_t ext[2] = {w, h};
    a.InitN(ArryElemType::Int, 2, ext);
    // The last dimension is contiguous: in a 3 x 2 image pixel (2, 1) lies at index 2 * 2 + 1 = 5
    // and holds 21.
    for (int x = 0; x < w; ++x)
        for (int y = 0; y < h; ++y)
            reinterpret_cast<int32_t*>(a.Data())[x * h + y] = 10 * x + y;
    return a;
}

// The loop reads before it steps, so a cursor that is already done must be caught first.
template <class StepFn>
std::vector<int32_t> Walk(Arr2DIter& it, StepFn step)
{
    std::vector<int32_t> out;
    if (it.Done())
        return out;
    do
        out.push_back(*reinterpret_cast<int32_t*>(it.Ptr()));
    while (step(it));
    return out;
}

bool StepX(Arr2DIter& it) { return it.Step(); }
bool StepY(Arr2DIter& it) { return it.StepYFirst(); }

}  // namespace

TEST(Arr2DIter, StepMovesLaneZeroFastest)
{
    Arry a = MakeImage(3, 2);
    Arr2DIter it;
    it.Init(&a);
    EXPECT_EQ(Walk(it, StepX), (std::vector<int32_t>{0, 10, 20, 1, 11, 21}));
    EXPECT_TRUE(it.Done());
    EXPECT_FALSE(it.Step());
    // At the end lane 0 is back at 0 and lane 1 stands at its count, and the refused Step has not
    // moved them.
    EXPECT_EQ(it.Lane(0).pos, 0);
    EXPECT_EQ(it.Lane(1).pos, 2);
}

TEST(Arr2DIter, StepYFirstWalksColumns)
{
    Arry a = MakeImage(3, 2);
    Arr2DIter it;
    it.Init(&a);
    EXPECT_EQ(Walk(it, StepY), (std::vector<int32_t>{0, 1, 10, 11, 20, 21}));
    EXPECT_FALSE(it.StepYFirst());
    it.Rewind();
    EXPECT_FALSE(it.Done());
    EXPECT_EQ(*reinterpret_cast<int32_t*>(it.Ptr()), 0);
}

TEST(Arr2DIter, OneDimensionalArrayHasOneLane)
{
    Arry a;
    a.Init1D(ArryElemType::Int, 4);
    for (int i = 0; i < 4; ++i)
        reinterpret_cast<int32_t*>(a.Data())[i] = i;
    Arr2DIter it;
    it.Init(&a);
    EXPECT_EQ(it.Lane(1).count, 0u);
    EXPECT_EQ(Walk(it, StepX), (std::vector<int32_t>{0, 1, 2, 3}));
    it.Init(&a);
    EXPECT_EQ(Walk(it, StepY), (std::vector<int32_t>{0, 1, 2, 3}));
    it.Init(nullptr);
    EXPECT_TRUE(it.Done());
}

TEST(Arr2DIter, UsesLastTwoActiveDimensionsOfView)
{
    Arry a;
    int32_t ext[3] = {2, 3, 2};
    a.InitN(ArryElemType::Int, 3, ext);
    for (int i = 0; i < 12; ++i)
        reinterpret_cast<int32_t*>(a.Data())[i] = i;
    // An element (i, j, k) holds 6i + 2j + k. The leading index stays at 0, so j = 1, 2 as lane 0
    // gives 2, 4 and then, with k = 1, 3, 5; fixing i at 1 below adds 6 to each.
    a.NarrowDimArgs(1, 2, 1, 1);  // middle dimension: indices 1, 2
    Arr2DIter it;
    it.Init(&a);
    EXPECT_EQ(Walk(it, StepX), (std::vector<int32_t>{2, 4, 3, 5}));
    a.FixIndex(1, 0);
    it.Init(&a);
    EXPECT_EQ(Walk(it, StepX), (std::vector<int32_t>{8, 10, 9, 11}));
}

TEST(ArrIterLane, NarrowWithStartAndStep)
{
    ArrIterLane lane{0, 8, 9};
    // The range is start, count and step, and the result is the byte distance to the new start: 2
    // * 8 = 16.
    EXPECT_EQ(lane.Narrow(SubFieldRange{2, 0xFFFFFFFFu, 2}), 16);
    EXPECT_EQ(lane.count, 4u);  // positions 2, 4, 6, 8
    EXPECT_EQ(lane.byteStep, 16);
    ArrIterLane past{3, 4, 5};
    // Start 7 lies past the last position, 4, and is taken as 4; only one of the three requested
    // elements fits there.
    EXPECT_EQ(past.Narrow(SubFieldRange{7, 3, 1}), -12 + 16);  // to position 0, then the last
    EXPECT_EQ(past.count, 1u);
    ArrIterLane cut{0, 4, 5};
    cut.Narrow(SubFieldRange{0, 2, 1});
    EXPECT_EQ(cut.count, 2u);
}

TEST(ArrIterLane, ReverseMirrorsPosition)
{
    ArrIterLane lane{1, 8, 5};
    // Position 1 counted from the other end is old position 3, two elements further on, so the
    // pointer must move 16 bytes while pos stays 1.
    EXPECT_EQ(lane.Reverse(), (5 - 1 - 2) * 8);
    EXPECT_EQ(lane.byteStep, -8);
    EXPECT_EQ(lane.pos, 1);
}

TEST(Arr2DIter, RawBufferSectionAndPositions)
{
    // A 4 x 3 raw block of bytes stored row by row (x fastest, 4 bytes a row).
    uint8_t px[12];
    for (int i = 0; i < 12; ++i)
        px[i] = static_cast<uint8_t>(i);
    Arr2DIter it;
    it.InitRaw(px, 4, 3, 1, 4);
    EXPECT_EQ(*it.SetPos(3, 2), 11);
    EXPECT_EQ(it.SetPos(4, 0), nullptr);
    EXPECT_EQ(it.SetPos(1, 3), nullptr);  // lane 0 has moved to 1 already
    // SetPos0 moves lane 0 alone, so the expected byte is 2 plus four for each row lane 1 stands
    // at.
    EXPECT_EQ(*it.SetPos0(2), 2 + 4 * 0 + 0 * 4 + 0 + (it.Lane(1).pos * 4));
    SubFieldRange section[2] = {{1, 2, 1}, {1, 0xFFFFFFFFu, 1}};
    it.InitRaw(px, 4, 3, 1, 4);
    // Columns 1 and 2 of rows 1 and 2: the first byte is 1 * 4 + 1 = 5.
    it.NarrowSection(section);
    std::vector<int> seen;
    do
        seen.push_back(*it.Ptr());
    while (it.Step());
    EXPECT_EQ(seen, (std::vector<int>{5, 6, 9, 10}));

    it.InitRaw(px, 4, 3, 1, 4);
    // With the lanes exchanged, Step goes down a column first: 0, 4, 8.
    it.Transpose();
    EXPECT_EQ(it.Lane(0).count, 3u);
    seen.clear();
    do
        seen.push_back(*it.Ptr());
    while (it.Step());
    EXPECT_EQ(seen, (std::vector<int>{0, 4, 8, 1, 5, 9, 2, 6, 10, 3, 7, 11}));
    it.InitRaw(nullptr, 4, 3, 1, 4);
    EXPECT_TRUE(it.Done());
}

}  // namespace ORV_UNITY_ID
