// The arithmetic of the grid's title strips, free of any window: where a
// column or row border lies under the mouse, the sizes a resize drag gives,
// the strips' own sizes, the text of a row number and the lines of the
// current-row triangle.
#pragma once

#include <string>
#include <vector>

class GridModel;

// The column whose right border lies within 3 pixels of x (strip
// coordinates); 0 for none, and always 0 unless columns may be resized.
int ColumnBorderAt(const GridModel& grid, int x);
// The view row whose bottom border lies within 3 pixels of y; -1 for none.
int RowBorderAt(int rowHeight, int y);
// The column width a drag of column `column`'s border to x gives.
int ColumnDragWidth(int x, int hScrollPos, int column);
// The row height a drag of view row `viewRow`'s border to y gives, with y
// limited to `limit`.
int RowDragHeight(int y, int limit, int viewRow);
// The title strip's height and the row-title strip's width; before the font
// exists (fontExists false) their fixed sizes.
int TitleHeight(bool fontExists, int textHeight);
int BarWidth(bool fontExists, int averageCharWidth, int widthChars);
// The decimal number of a row as its title shows it (row + 1).
std::string RowNumberText(int row);

// One vertical line of the marker triangle, from y1 to y2 (exclusive).
struct MarkerLine {
    int x, y1, y2;
    bool operator==(const MarkerLine&) const = default;
};
// The lines of the triangle that marks the current row in the title box
// (left, top) to (right, bottom).
std::vector<MarkerLine> MarkerTriangle(int left, int top, int right, int bottom);
