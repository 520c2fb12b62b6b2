// The cursor that skips region pixels: it stays on a pixel outside every
// region, steps over the regions' pixels (with a section's origin added),
// ends inside a region, and skips one rectangle without a region list.
#include "imagedoc/RegionCursor.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "base/Arr2DIter.h"
#include "base/Arry.h"
#include "imagedoc/RegionList.h"

namespace ORV_UNITY_ID {

namespace {

Arry Image(int w, int h)
{
    Arry a;
    const int32_t ext[2] = {w, h};
    a.InitN(ArryElemType::Double, 2, ext);
    return a;
}

void Add(RegionList& list, uint32_t x, uint32_t w, uint32_t y, uint32_t h)
{
    ImageSection s;
    s.range[0] = {x, w, 1};
    s.range[1] = {y, h, 1};
    list.AddRegion(s);
}

// The positions SkipInside stops at, walking the whole cursor.
std::vector<std::pair<int, int>> Visited(Arr2DIter& it, RegionCursor& rc)
{
    std::vector<std::pair<int, int>> out;
    while (rc.SkipInside()) {
        out.emplace_back(it.Lane(0).pos, it.Lane(1).pos);
        if (!it.Step())
            break;
    }
    return out;
}

} // namespace

TEST(RegionCursor, ReturnsAtOnceOutsideEveryRegion)
{
    Arry image = Image(4, 3);
    RegionList regions;
    Add(regions, 2, 2, 0, 3);
    Arr2DIter it;
    it.Init(&image);
    RegionCursor rc;
    rc.Init(&it, &regions, nullptr);
    ASSERT_TRUE(rc.SkipInside());
    EXPECT_EQ(it.Lane(0).pos, 0);
    EXPECT_EQ(it.Lane(1).pos, 0);
}

TEST(RegionCursor, SkipsRegionPixelsWithTheSectionOriginAdded)
{
    Arry image = Image(6, 4);
    RegionList regions;
    Add(regions, 3, 2, 1, 1);  // x 3, 4 in row 1
    Add(regions, 2, 1, 2, 1);  // x 2 in row 2
    // The section from x 2, y 1: 3 x 2 pixels; positions 0..2 are x 2..4.
    const SubFieldRange section[2] = {{2, 3, 1}, {1, 2, 1}};
    Arr2DIter it;
    it.Init(&image);
    RegionCursor rc;
    rc.Init(&it, &regions, section);
    EXPECT_EQ(Visited(it, rc), (std::vector<std::pair<int, int>>{{0, 0}, {1, 1}, {2, 1}}));

    // A cursor whose last pixels lie in a region ends there.
    Arr2DIter all;
    all.Init(&image);
    RegionList last;
    Add(last, 0, 6, 1, 3);
    rc.Init(&all, &last, nullptr);
    const auto seen = Visited(all, rc);
    EXPECT_EQ(seen.size(), 6u);
    EXPECT_EQ(seen.back(), std::make_pair(5, 0));
}

TEST(RegionCursor, RectangleModeWithoutRegions)
{
    Arry image = Image(4, 2);
    const SubFieldRange hole[2] = {{1, 2, 1}, {0, 1, 1}};
    Arr2DIter it;
    it.Init(&image);
    RegionCursor rc;
    rc.rect.Set(hole);
    EXPECT_EQ(rc.rect.x1, 3);
    EXPECT_EQ(rc.rect.y1, 1);
    rc.Init(&it, nullptr, nullptr);
    EXPECT_EQ(Visited(it, rc), (std::vector<std::pair<int, int>>{{0, 0}, {3, 0}, {0, 1}, {1, 1}, {2, 1}, {3, 1}}));
    SectionRect none;
    none.Set(nullptr);
    EXPECT_EQ(none.x0, -1);
    EXPECT_EQ(none.y0, -1);
}

}  // namespace ORV_UNITY_ID
