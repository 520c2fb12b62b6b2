/*
 * Checks that IndexList returns 0 for positions outside the list, sorts descending for true and
 * ascending for false, and is empty after Reset.
 */
#include "base/IndexList.h"

#include <gtest/gtest.h>

#include <vector>

namespace ORV_UNITY_ID {

TEST(IndexList, AtAndSort)
{
    IndexList l;
    l.Reset(0);
    EXPECT_EQ(l.At(0), 0);
    for (int v : {4, -1, 9, 2})
        l.Add(v);
    EXPECT_EQ(l.At(4), 0);
    EXPECT_EQ(l.At(-1), 0);
    l.Sort(true);
    EXPECT_EQ(l.Items(), (std::vector<int32_t>{9, 4, 2, -1}));
    l.Sort(false);
    EXPECT_EQ(l.Items(), (std::vector<int32_t>{-1, 2, 4, 9}));
    l.Reset(3);
    EXPECT_EQ(l.Count(), 0);
}

}  // namespace ORV_UNITY_ID
