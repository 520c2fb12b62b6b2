// The print preview's page arithmetic: scrolling within the printout, the
// number of page windows, their layout worked by hand, the page display and
// the enablers of the preview's commands.
#include "plot/PreviewPages.h"

#include <gtest/gtest.h>

#include <vector>

namespace ORV_UNITY_ID {

namespace {

PreviewPages Started(int32_t maxPage, int count)
{
    PreviewPages p;
    p.Start(1, maxPage);
    p.SetPageCount(count);
    return p;
}

}  // namespace

TEST(PreviewPages, ScrollingStopsAtTheFirstAndTheLastPages)
{
    PreviewPages p = Started(12, 10);
    EXPECT_EQ(p.FromPage(), 1);
    EXPECT_EQ(p.ToPage(), 10);
    EXPECT_EQ(p.ScrollPages(kScrollToLast), 2);
    EXPECT_EQ(p.FromPage(), 3);
    EXPECT_EQ(p.ToPage(), 12);
    EXPECT_EQ(p.Shown(), (std::vector<int32_t>{3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    // Already at the end: nothing moves.
    EXPECT_EQ(p.ScrollPages(10), 0);
    EXPECT_EQ(p.ScrollPages(-10), -2);
    EXPECT_EQ(p.FromPage(), 1);
    EXPECT_EQ(p.ScrollPages(kScrollToFirst), 0);
}

TEST(PreviewPages, MoreWindowsThanPagesLeaveTheRestBlank)
{
    PreviewPages p = Started(3, 1);
    EXPECT_TRUE(p.SetPageCount(4));
    EXPECT_EQ(p.Shown(), (std::vector<int32_t>{1, 2, 3, 0}));
    EXPECT_EQ(p.ToPage(), 3);
    EXPECT_FALSE(p.SetPageCount(4));
    // Fewer windows keep the first page.
    p.ScrollPages(1);
    EXPECT_EQ(p.FromPage(), 1);
    EXPECT_TRUE(p.SetPageCount(15));
    EXPECT_EQ(p.Count(), 10);
    EXPECT_TRUE(p.SetPageCount(2));
    EXPECT_EQ(p.Shown(), (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(p.ToPage(), 2);
}

TEST(PreviewPages, PageDisplayNamesOneOrARangeOfPages)
{
    PreviewPages two = Started(6, 2);
    two.ScrollPages(2);
    EXPECT_EQ(two.PageDisplay(), "Seite 3 - 4");
    PreviewPages one = Started(6, 1);
    one.ScrollPages(2);
    EXPECT_EQ(one.PageDisplay(), "Seite 3");
}

TEST(PreviewPages, CommandsFollowThePageRange)
{
    struct Case {
        int32_t maxPage;
        int count;
        int32_t scroll;
        std::vector<int> enabled;
        std::vector<int> disabled;
    };
    const Case cases[] = {
        // A one-page printout: of the page-count and scroll commands only
        // the one-page command.
        {1,
         1,
         0,
         {CM_PREVIEWONEPAGE, CM_PREVIEWCLOSE, CM_PREVIEWPRINT},
         {CM_PREVPAGE, CM_NEXTPAGE, CM_FIRSTPAGE, CM_LASTPAGE, CM_PREVIEWONEPAGE + 1, CM_PREVIEWNINEPAGES,
          CM_PREVIEWTENPAGES}},
        {3,
         1,
         0,
         {CM_NEXTPAGE, CM_LASTPAGE, CM_PREVIEWONEPAGE + 2},
         {CM_PREVPAGE, CM_FIRSTPAGE, CM_PREVIEWONEPAGE + 3}},
        {12, 2, kScrollToLast, {CM_PREVPAGE, CM_FIRSTPAGE, CM_PREVIEWTENPAGES}, {CM_NEXTPAGE, CM_LASTPAGE}},
    };
    for (const Case& c : cases) {
        PreviewPages p = Started(c.maxPage, c.count);
        p.ScrollPages(c.scroll);
        for (int id : c.enabled)
            EXPECT_TRUE(p.Enabled(id)) << c.maxPage << " pages, command " << id;
        for (int id : c.disabled)
            EXPECT_FALSE(p.Enabled(id)) << c.maxPage << " pages, command " << id;
    }
}

TEST(PreviewPages, LayoutChoosesTheRowsThatGiveTheLargestPages)
{
    // A4 portrait (e = 2100 / 2970) in 640 x 480: margin 15, W 625, H 465.
    PreviewPages one = Started(12, 1);
    bool two = true;
    EXPECT_EQ(one.LayoutPages(640, 480, 2100, 2970, two), (std::vector<PreviewPlace>{{15, 15, 318, 450}}));
    EXPECT_FALSE(two);
    // Four pages: one row gives 141 x 199, two rows 153 x 217 (larger),
    // three rows 98 x 140 (smaller): two rows of two.
    PreviewPages four = Started(12, 4);
    EXPECT_EQ(four.LayoutPages(640, 480, 2100, 2970, two),
              (std::vector<PreviewPlace>{
                  {15, 15, 153, 217}, {183, 15, 153, 217}, {15, 247, 153, 217}, {183, 247, 153, 217}}));
}

TEST(PreviewPages, FirstLayoutOfAWideWindowShowsTwoPages)
{
    bool two = false;
    PreviewPages p = Started(2, 1);
    const auto places = p.LayoutPages(1000, 300, 2100, 2970, two);
    EXPECT_TRUE(two);
    EXPECT_EQ(p.Count(), 2);
    EXPECT_EQ(places.size(), 2u);
    EXPECT_EQ(p.PressedButton(), CM_PREVIEWONEPAGE + 1);
    // Only the first layout does so.
    p.SetPageCount(1);
    p.LayoutPages(1000, 300, 2100, 2970, two);
    EXPECT_FALSE(two);
    EXPECT_EQ(p.Count(), 1);
    // A one-page printout stays at one page.
    PreviewPages single = Started(1, 1);
    single.LayoutPages(1000, 300, 2100, 2970, two);
    EXPECT_FALSE(two);
    EXPECT_EQ(single.Count(), 1);
}

}  // namespace ORV_UNITY_ID
