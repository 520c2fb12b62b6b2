// Parameter blocks: counts read from the block, damaged counts that leave it
// empty, and the nodes that copy a block under a key or make a new one.
#include "data/ParamBlock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace ORV_UNITY_ID {

TEST(ParamBlock, CountsAndDamagedBlocks)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        std::vector<double> e;
        size_t count;
    };
    const Case cases[] = {
        {{3, 7, 2, 8, 9}, 5},
        {{3, 7, 0}, 3},
        {{1}, 0},          // n 1: element 0 is also m, 1 more than there is
        {{1, 5}, 2},
        {{}, 0},
        {{0, 1, 2}, 0},
        {{nan, 1, 2}, 0},
        {{-2, 1, 2}, 0},
        {{2.5, 1, 2}, 0},
        {{4, 1, 2}, 0},    // n past the block
        {{3, 7, 5, 1}, 0}, // m past the block
        {{3, 7, nan, 1}, 0},
        {{3, 7, -1, 1}, 0},
        {{3, 7, 0.5, 1}, 0},
        {{1e300, 1}, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParamBlock(c.e).Count(), c.count) << c.e.size();
}

TEST(ParamNode, MakeBlockLayout)
{
    ParamNode node;
    node.Init(0, 44);
    EXPECT_FALSE(node.MakeBlock(3));
    node.Init(9, 44);
    ASSERT_TRUE(node.MakeBlock(3));
    EXPECT_EQ(node.block->Elements(), (std::vector<double>{5, 9, 513, 44, 5, 0, 3, 0, 0, 0, 0}));
    ASSERT_TRUE(node.MakeBlock(0));
    ASSERT_EQ(node.block->Elements().size(), 8u);
    EXPECT_EQ(node.block->At(4), 3);
    EXPECT_EQ(node.block->Count(), 8u);
}

TEST(ParamNode, SetBlockCopiesUnderTheKey)
{
    ParamNode node;
    node.Init(3, 1);
    ParamBlock block({5, 1, 2, 3, 2, 8, 9, 99});  // n 5, m 2: 7 elements
    ASSERT_TRUE(node.SetBlock(&block, 77));
    EXPECT_EQ(node.key, 77);
    EXPECT_EQ(node.secondKey, 0);
    EXPECT_EQ(node.block->Elements(), (std::vector<double>{5, 1, 2, 77, 2, 8, 9}));
    EXPECT_EQ(block.At(3), 3);  // the caller's block stays
    ParamBlock damaged({5, 1});
    EXPECT_FALSE(node.SetBlock(&damaged, 5));
    EXPECT_FALSE(node.SetBlock(nullptr, 5));
    node.InitFrom(&damaged, 6);
    EXPECT_EQ(node.block, nullptr);
    EXPECT_EQ(node.key, 6);
}

}  // namespace ORV_UNITY_ID
