// The title strips' arithmetic: border hit zones, the sizes a resize drag
// gives, the strips' own sizes, row numbers and the marker triangle.
#include "ui/grid/GridStrips.h"

#include <gtest/gtest.h>

#include "GridFakes.h"

namespace ORV_UNITY_ID {

namespace {

struct BorderCase {
    int hScrollPos;
    int x;
    int column;
};

TEST(ColumnBorderAt, WithinThreePixelsOfARightBorder)
{
    gridfake::Host host;
    GridModel m(host, 10, 0, 0, 0, GS_RESIZECOLUMNS);
    m.colWidth = 70;
    m.columnCount = 5;
    m.totalWidth = 351;
    const BorderCase table[] = {
        {0, 66, 0},   {0, 67, 1},   {0, 70, 1},   {0, 72, 1},   {0, 73, 0},   {0, 0, 0},   {0, 137, 2},
        {0, 142, 2},  {0, 143, 0},  {0, 349, 5},  {0, 352, 5},  {0, 353, 0},  {0, 417, 0}, {35, 31, 0},
        {35, 32, 1},  {35, 37, 1},  {35, 38, 0},  {35, 101, 0}, {35, 102, 2}, {35, 107, 2}, {35, 108, 0},
    };
    for (const BorderCase& c : table) {
        m.hScrollPos = c.hScrollPos;
        EXPECT_EQ(ColumnBorderAt(m, c.x), c.column) << "x " << c.x << " scrolled " << c.hScrollPos;
    }
    // Without the resize style there are no borders to drag.
    m.SetStyleBits(GS_RESIZECOLUMNS, false);
    for (const BorderCase& c : table) {
        m.hScrollPos = c.hScrollPos;
        EXPECT_EQ(ColumnBorderAt(m, c.x), 0) << "x " << c.x;
    }
}

TEST(RowBorderAt, WithinThreePixelsOfABottomBorder)
{
    const std::pair<int, int> table[] = {{17, 0}, {18, 0}, {20, 0}, {22, 0}, {16, -1}, {23, -1}, {0, -1},
                                         {2, -1}, {37, 1}, {42, 1}, {43, -1}, {-5, -1}};
    for (auto [y, row] : table)
        EXPECT_EQ(RowBorderAt(20, y), row) << "y " << y;
    EXPECT_EQ(RowBorderAt(0, 17), -1);
}

TEST(ResizeDrags, ColumnAndRowFormulas)
{
    EXPECT_EQ(ColumnDragWidth(181, 0, 2), 91);
    EXPECT_EQ(ColumnDragWidth(10, 0, 2), 5);  // the width change keeps it at 8
    EXPECT_EQ(ColumnDragWidth(146, 35, 2), 91);
    EXPECT_EQ(ColumnDragWidth(100, 0, 3), 33);
    EXPECT_EQ(RowDragHeight(7, 300, 1), 4);
    EXPECT_EQ(RowDragHeight(5, 300, 1), 3);  // not above 3: the height stays
    EXPECT_EQ(RowDragHeight(500, 299, 4), 60);
}

TEST(ResizeDrags, AColumnDragWidensEveryColumnAndStopsAtEight)
{
    gridfake::Grid g(100, 100, GS_RESIZECOLUMNS);
    g.model.ChangeColumnWidth(ColumnDragWidth(181, 0, 2) - g.model.colWidth);
    EXPECT_EQ(g.model.colWidth, 91);
    g.model.ChangeColumnWidth(ColumnDragWidth(10, 0, 2) - g.model.colWidth);
    EXPECT_EQ(g.model.colWidth, 8);
}

TEST(StripSizes, FixedBeforeTheFont)
{
    EXPECT_EQ(TitleHeight(false, 40), 15);
    EXPECT_EQ(TitleHeight(true, 13), 17);
    EXPECT_EQ(TitleHeight(true, 2), 8);
    EXPECT_EQ(BarWidth(false, 7, 4), 16);
    EXPECT_EQ(BarWidth(true, 7, 4), 36);
    EXPECT_EQ(BarWidth(true, 1, 4), 16);
}

TEST(RowNumberText, UpToTenDigits)
{
    EXPECT_EQ(RowNumberText(0), "1");
    EXPECT_EQ(RowNumberText(999999), "1000000");
    EXPECT_EQ(RowNumberText(2147483647), "2147483648");
}

TEST(MarkerTriangle, NarrowsEverySecondLine)
{
    // Box 20 high: e = 4, the first line from 5 to 15.
    const std::vector<MarkerLine> lines = MarkerTriangle(0, 0, 40, 20);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], (MarkerLine{4, 5, 15}));
    EXPECT_EQ(lines[1], (MarkerLine{5, 5, 15}));
    EXPECT_EQ(lines[2], (MarkerLine{6, 6, 14}));
    EXPECT_EQ(lines.back().y2 - lines.back().y1, 2);
    EXPECT_EQ(lines.size(), 10u);
    // A narrow box stops at its right side.
    EXPECT_EQ(MarkerTriangle(0, 0, 8, 20).size(), 3u);
}

}  // namespace

}  // namespace ORV_UNITY_ID
