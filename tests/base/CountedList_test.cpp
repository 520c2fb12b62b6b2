/*
 * Checks CountedList, a linked list whose links sit in the nodes themselves and whose count, not a
 * null link, marks its end. The fixture owns the nodes and the list only points at them, so a case
 * starts over by assigning an empty list and calling Build. Order then spells out the names
 * reached through At, and tests compare that text after each change.
 */
#include "base/CountedList.h"

#include <gtest/gtest.h>

#include <string>

namespace ORV_UNITY_ID {

namespace {

struct Named : CountedNode {
    char name = '?';
};

// A list of the nodes A, B, C, ... in order.
class CountedListTest : public testing::Test {
protected:
    // Appends to whatever the list already holds, so reset it first when reusing it; n can be at
    // most 8, the size of nodes_.
    void Build(int n)
    {
        for (int i = 0; i < n; ++i) {
            nodes_[i].name = static_cast<char>('A' + i);
            list_.Insert(&nodes_[i], -1);
        }
    }

    // The names walked by the count.
    std::string Order() const
    {
        std::string s;
        for (int64_t i = 0; i < static_cast<int64_t>(list_.Count()); ++i)
            s += static_cast<const Named*>(list_.At(i))->name;
        return s;
    }

    Named nodes_[8];
    Named extra_;
    CountedList list_;
};

}  // namespace

TEST_F(CountedListTest, InsertAtEveryKindOfIndex)
{
    struct Case { int size; int64_t index; int64_t expected; const char* order; };
    const Case cases[] = {
        {3, 7, 3, "ABCx"},   // beyond the count appends
        {3, -1, 3, "ABCx"},
        {3, 3, 3, "ABCx"},
        {3, 0, 0, "xABC"},
        {3, 1, 1, "AxBC"},
        {3, 2, 2, "ABxC"},
        {0, 5, 0, "x"},
        {0, 0, 0, "x"},
    };
    for (const Case& c : cases) {
        // Empties the list without touching the nodes, whose links from the previous case remain
        // until Build inserts them again.
        list_ = CountedList();
        Build(c.size);
        extra_.name = 'x';
        extra_.next = nullptr;
        EXPECT_EQ(list_.Insert(&extra_, c.index), c.expected) << c.size << " " << c.index;
        EXPECT_EQ(Order(), c.order) << c.size << " " << c.index;
    }
    // The last case left x alone in the list; a refused null insert keeps the count at 1.
    EXPECT_EQ(list_.Insert(nullptr, 0), -1);
    EXPECT_EQ(list_.Count(), 1u);
}

TEST_F(CountedListTest, AtIsNullOutsideTheList)
{
    Build(3);
    EXPECT_EQ(list_.At(0), &nodes_[0]);
    EXPECT_EQ(list_.At(2), &nodes_[2]);
    EXPECT_EQ(list_.At(3), nullptr);
    EXPECT_EQ(list_.At(-1), nullptr);
}

TEST_F(CountedListTest, RemoveUnlinksAndWalksStayWithinTheCount)
{
    Build(4);
    EXPECT_EQ(list_.Remove(1), &nodes_[1]);
    EXPECT_EQ(Order(), "ACD");
    // Indexes close up after a removal: with B gone, D has moved from index 3 to 2.
    EXPECT_EQ(list_.Remove(2), &nodes_[3]);  // the last node: only the count drops
    EXPECT_EQ(Order(), "AC");
    EXPECT_EQ(list_.Remove(2), nullptr);
    EXPECT_EQ(list_.Remove(-1), nullptr);
    EXPECT_EQ(list_.Remove(0), &nodes_[0]);
    EXPECT_EQ(Order(), "C");
    EXPECT_EQ(list_.Remove(0), &nodes_[2]);
    EXPECT_EQ(list_.Count(), 0u);
    EXPECT_EQ(list_.First(), nullptr);

    // Nodes appended after removals are reached although old links remain.
    list_.Insert(&nodes_[1], 0);
    list_.Insert(&nodes_[3], 1);
    EXPECT_EQ(Order(), "BD");
}

TEST_F(CountedListTest, MoveClampsTheTargetToTheLastPosition)
{
    // The target is the node's index after the move, so A moved from 0 to 3 gives BCDA. Move
    // returns that index, or -1 when nothing moves.
    struct Case { int64_t from, to, expected; const char* order; };
    const Case cases[] = {
        {0, 9, 3, "BCDA"},
        {0, -1, 3, "BCDA"},
        {3, 0, 0, "DABC"},
        {1, 2, 2, "ACBD"},
        {2, 1, 1, "ACBD"},
        {0, 3, 3, "BCDA"},
        {3, 9, -1, "ABCD"},   // already at the last position
        {1, 1, -1, "ABCD"},
        {4, 0, -1, "ABCD"},
        {-1, 0, -1, "ABCD"},
    };
    for (const Case& c : cases) {
        list_ = CountedList();
        Build(4);
        EXPECT_EQ(list_.Move(c.from, c.to), c.expected) << c.from << " " << c.to;
        EXPECT_EQ(Order(), c.order) << c.from << " " << c.to;
    }
    list_ = CountedList();
    EXPECT_EQ(list_.Move(0, 0), -1);
}

TEST_F(CountedListTest, RepeatedMovesKeepEveryNode)
{
    Build(5);
    // Step by step: BCDEA, ABCDE, ABDEC, ACBDE. The moves take nodes from and to both ends, where
    // a lost link would drop part of the list.
    list_.Move(0, 9);
    list_.Move(4, 0);
    list_.Move(2, 4);
    list_.Move(4, 1);
    EXPECT_EQ(Order(), "ACBDE");
}

}  // namespace ORV_UNITY_ID
