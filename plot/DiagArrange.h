// Placing the diagrams of a page in a grid of cells and the stacking order
// of a page's diagrams as the order dialog lists and changes it.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class DiagList;
class DiagWindow;

// Bits of the arrangement options.
enum : uint32_t {
    kArrangeCountIsColumns = 1,   // the count is the number of columns (else rows)
    kArrangeByColumns = 2,        // fill column by column (else row by row)
    kArrangeResize = 4,           // fit the diagrams into their cells
    kArrangeSameSize = 8,         // with kArrangeResize: every diagram takes the base diagram's measures
    kArrangePrintable = 16,       // only the printer's printable area
};

// The grid of an arrangement in page fractions (x from the left, y from the
// bottom): rows and columns, the lower left corner of the top left cell, the
// cell size and the gaps between cells.
struct ArrangeGrid {
    int rows = 0, cols = 0;
    double left = 0, top = 0;   // x of column 0, y of the lower edge of row 0
    double cellW = 0, cellH = 0;
    double gapX = 0, gapY = 0;
};

// The grid for n diagrams on the window's paper (margin and distance in mm).
ArrangeGrid ArrangeGridFor(const DiagWindow& window, int n, int count, double margin, double distance,
                           uint32_t options);
// The list position of the diagram in cell (row, col), -1 beyond the list.
int ArrangeCellIndex(const ArrangeGrid& g, int n, int row, int col, uint32_t options);
// Places every diagram of the list into its cell, the window taking the
// modified marks; false without diagrams.
bool ArrangeDiagrams(DiagWindow& window, DiagList& list, int count, double margin, double distance,
                     int baseIndex, uint32_t options);

// The rows of the order dialog in list order: "n: text" with the diagram's
// title, else its caption, else its shown legend's title, or "n. Diagramm";
// the current diagram's row ends in " *".
std::vector<std::string> DiagOrderRows(const DiagList& list);
// Replays the moves (from, to) on the list; false when there are none.
bool ApplyDiagramMoves(DiagList& list, const std::vector<std::pair<int32_t, int32_t>>& moves);
