/*
 * Pins how a window id maps to its kind, base id and recent list, and how an id counter moves
 * within its range. Both tests walk tables that favour the edges of the ranges, where a bound off
 * by one would show.
 */
#include "shell/WindowKind.h"

#include <gtest/gtest.h>

#include <climits>

namespace ORV_UNITY_ID {

TEST(WindowKind, KindBaseAndRecentListFollowTheIdRanges)
{
    struct Case { int32_t id; WindowKind kind; int32_t base; int32_t recent; };
    // 5098 and 5099 lie on either side of an edge; ids in no range, such as 99 and -5, give base 0
    // and list 0.
    const Case cases[] = {
        {99, WK_OTHER, 0, 0},          {100, WK_DATAVIEW, 100, 0},    {101, WK_DATAVIEW, 100, 0},
        {5098, WK_DATAVIEW, 100, 0},   {5099, WK_CMDLINE, 5099, 1},   {5100, WK_CMDLINE, 5099, 1},
        {5101, WK_PROJECTDESCR, 5101, 0}, {5102, WK_DATAINPUT, 5102, 0}, {5201, WK_DATAINPUT, 5102, 0},
        {5202, WK_EDITOR, 5202, 2},    {5302, WK_OPTICS, 5302, 3},    {10302, WK_FIT, 10302, 4},
        {15302, WK_PLOT, 15302, 5},    {20301, WK_PLOT, 15302, 5},    {20303, WK_IMAGE, 20302, 6},
        {25301, WK_IMAGE, 20302, 6},   {25303, WK_OTHER, 0, 0},       {-5, WK_OTHER, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WindowKindOf(c.id), c.kind) << c.id;
        EXPECT_EQ(KindBaseId(c.id), c.base) << c.id;
        EXPECT_EQ(RecentListOf(c.id), c.recent) << c.id;
    }
    EXPECT_EQ(KindMask(WK_IMAGE), 256u);
}

TEST(WindowKind, CountersStepAndWrapToTheFirstIdAfterTheBase)
{
    struct Case { int32_t counter; int32_t next; };
    // 20301 is the last id before the base 20302, so it returns to 15302 + 1 = 15303, while a
    // counter standing at a base just steps on.
    const Case cases[] = {{100, 101}, {5098, 101}, {20301, 15303}, {20302, 20303},
                          {25301, 20303}, {30301, 25303}, {5201, 5103}, {15301, 10303}};
    for (const Case& c : cases) {
        int32_t counter = c.counter;
        EXPECT_EQ(NextWindowId(counter), c.next) << c.counter;
        EXPECT_EQ(counter, c.next);
    }
    // The expected roll-over needs care in the code tested, as plain signed addition past INT_MAX
    // is undefined.
    int32_t damaged = INT_MAX;
    EXPECT_EQ(NextWindowId(damaged), INT_MIN);
}

}  // namespace ORV_UNITY_ID
