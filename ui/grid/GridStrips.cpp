// The arithmetic of the grid's title strips.
#include "ui/grid/GridStrips.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "ui/grid/GridModel.h"

// Turns mouse positions into borders and sizes, relying on all columns sharing one width and all
// rows one height. Nothing is stored: a strip finds the border's index at the press and passes it
// back with each move of the drag.
int ColumnBorderAt(const GridModel& grid, int x)
{
    const int w = grid.colWidth;
    if (!(grid.style & GS_RESIZECOLUMNS) || w <= 0)
        return 0;
    // With width 80 and no scrolling, x 78 gives xs 75 and 75 - 80 = -5, so column 1 is hit; x 77
    // to 82 match.
    const int xs = x + grid.hScrollPos - 3;
    // Within 3 pixels left or right of the border at w * (xs / w + 1).
    if (xs - w * (xs / w + 1) >= -6)
        return xs / w < grid.columnCount ? xs / w + 1 : 0;
    return 0;
}

int RowBorderAt(int rowHeight, int y)
{
    if (rowHeight <= 0)
        return -1;
    // With height 20, y 18 gives 21, remainder 1, so row 0; near the top edge the result is -1.
    const int ys = y + 3;
    if (ys >= 0 && ys % rowHeight < 6)
        return ys / rowHeight - 1;
    return -1;
}

int ColumnDragWidth(int x, int hScrollPos, int column)
{
    return static_cast<int>(std::floor(static_cast<double>(x + hScrollPos) / column + 0.5));
}

int RowDragHeight(int y, int limit, int viewRow)
{
    return static_cast<int>(std::floor(static_cast<double>(std::min(y, limit)) / (viewRow + 1) + 0.5));
}

int TitleHeight(bool fontExists, int textHeight)
{
    return fontExists ? std::max(8, textHeight + 4) : 15;
}

int BarWidth(bool fontExists, int averageCharWidth, int widthChars)
{
    return fontExists ? std::max(16, averageCharWidth * widthChars + 8) : 16;
}

std::string RowNumberText(int row)
{
    return std::to_string(static_cast<int64_t>(row) + 1);
}

std::vector<MarkerLine> MarkerTriangle(int left, int top, int right, int bottom)
{
    std::vector<MarkerLine> lines;
    // A box from 0 to 20 gives e = 4, so the first line runs from 5 to 15.
    const int e = (bottom - top - 2) / 4;
    int y1 = top + e + 1, y2 = bottom - e - 1;
    // Each line one pixel further right, shorter at both ends every second step.
    for (int x = left + 4, step = 0; y1 < y2 && x < right - 1; ++x, ++step) {
        lines.push_back(MarkerLine{x, y1, y2});
        if (step % 2 == 1)
            ++y1, --y2;
    }
    return lines;
}
