// Arranging a page's diagrams in a grid, and the rows and moves of the
// order dialog.
#include "plot/DiagArrange.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "diagram/DiagList.h"
#include "plot/DiagWindow.h"
#include "diagram/Diagram.h"

namespace ORV_UNITY_ID {

namespace {

// A window whose printer leaves margins (fractions of the sheet).
class PrinterWindow : public DiagWindow {
public:
    bool PrinterMargins(double& mx, double& my, bool& landscape) const override
    {
        mx = 0.05;
        my = 0.1;
        landscape = true;
        return true;
    }
};

void Fill(DiagList& list, int n, int type = DT_2D)
{
    for (int i = 0; i < n; ++i) {
        auto* d = new Diagram(type);
        d->SetSize(0.3, 0.2, 0);
        list.Insert(d, true, "");
    }
}

struct Cell {
    int row, col;
};

struct GridCase {
    const char* name;
    uint32_t options;
    int rows, cols;
    std::vector<Cell> cells;   // of diagrams 0, 1, ...
};

}  // namespace

// Five diagrams with count 2 fill a grid of 2 rows and 3 columns (3 rows
// and 2 columns when the count names the columns) in the chosen order.
TEST(DiagArrange, FiveDiagramsFillTheGridInEitherOrder)
{
    const std::vector<GridCase> cases = {
        {"row by row", 0, 2, 3, {{0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 1}}},
        {"column by column", kArrangeByColumns, 2, 3, {{0, 0}, {1, 0}, {0, 1}, {1, 1}, {0, 2}}},
        {"count of columns", kArrangeCountIsColumns, 3, 2, {{0, 0}, {0, 1}, {1, 0}, {1, 1}, {2, 0}}},
    };
    for (const GridCase& c : cases) {
        SCOPED_TRACE(c.name);
        DiagWindow w;
        DiagList list;
        Fill(list, 5);
        ASSERT_TRUE(ArrangeDiagrams(w, list, 2, 10, 5, 0, c.options));
        const ArrangeGrid g = ArrangeGridFor(w, 5, 2, 10, 5, c.options);
        EXPECT_EQ(g.rows, c.rows);
        EXPECT_EQ(g.cols, c.cols);
        for (int i = 0; i < 5; ++i) {
            SCOPED_TRACE(i);
            const Diagram& d = *list.GetDiagram(i);
            EXPECT_NEAR(d.s.boxX, 10.0 / 297 + c.cells[i].col * (g.cellW + 5.0 / 297), 1e-12);
            EXPECT_NEAR(d.s.boxY, 1 - 10.0 / 210 - g.cellH - c.cells[i].row * (g.cellH + 5.0 / 210), 1e-12);
            // Without resizing the sizes stay.
            EXPECT_DOUBLE_EQ(d.s.boxWidth, 0.3);
            EXPECT_DOUBLE_EQ(d.s.boxHeight, 0.2);
        }
    }
}

// A4 landscape, margin 0, distance 2 mm: four diagrams in two rows fill
// the paper exactly, the bottom row on the lower edge.
TEST(DiagArrange, FourDiagramsFillTheLandscapePage)
{
    DiagWindow w;
    w.Page().Settings().paperWidth = 297;
    w.Page().Settings().paperHeight = 210;
    DiagList list;
    Fill(list, 4);
    ASSERT_TRUE(ArrangeDiagrams(w, list, 2, 0, 2, 0, kArrangeResize));
    const double cellW = (1 - 2.0 / 297) / 2, cellH = (1 - 2.0 / 210) / 2;
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const Diagram& d = *list.GetDiagram(i);
        EXPECT_NEAR(d.s.boxWidth, cellW, 1e-12);
        EXPECT_NEAR(d.s.boxHeight, cellH, 1e-12);
        EXPECT_NEAR(d.s.boxX, i % 2 == 0 ? 0 : cellW + 2.0 / 297, 1e-12);
        EXPECT_NEAR(d.s.boxY, i < 2 ? cellH + 2.0 / 210 : 0, 1e-12);
    }
    EXPECT_NEAR(list.GetDiagram(3)->s.boxX + cellW, 1, 1e-12);
    EXPECT_NEAR(list.GetDiagram(0)->s.boxY + cellH, 1, 1e-12);
}

// The printable area shrinks the grid by the printer's margins.
TEST(DiagArrange, PrintableAreaLeavesThePrinterMargins)
{
    PrinterWindow w;
    DiagList list;
    Fill(list, 1);
    ASSERT_TRUE(ArrangeDiagrams(w, list, 1, 0, 0, 0, kArrangeResize | kArrangePrintable));
    const Diagram& d = *list.GetDiagram(0);
    EXPECT_NEAR(d.s.boxX, 0.05, 1e-12);
    EXPECT_NEAR(d.s.boxY, 0.1, 1e-12);
    EXPECT_NEAR(d.s.boxWidth, 0.9, 1e-12);
    EXPECT_NEAR(d.s.boxHeight, 0.8, 1e-12);
    // Without the option the printer is not asked.
    ASSERT_TRUE(ArrangeDiagrams(w, list, 1, 0, 0, 0, kArrangeResize));
    EXPECT_NEAR(d.s.boxWidth, 1, 1e-12);
}

// Resized 3D diagrams keep their depth inside their cells.
TEST(DiagArrange, ResizedSpaceDiagramsStayInsideTheirCells)
{
    for (const uint32_t same : {0u, unsigned(kArrangeSameSize)}) {
        SCOPED_TRACE(same);
        DiagWindow w;
        DiagList list;
        Fill(list, 3, DT_3D);
        ASSERT_TRUE(ArrangeDiagrams(w, list, 1, 5, 3, 0, kArrangeResize | same));
        const ArrangeGrid g = ArrangeGridFor(w, 3, 1, 5, 3, kArrangeResize);
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            Diagram& d = *list.GetDiagram(i);
            DiagRect b;
            GetExtent(d, b);
            const double x = g.left + i * (g.cellW + g.gapX);
            EXPECT_NEAR(b.x0, x, 1e-9);
            EXPECT_NEAR(b.x1, x + g.cellW, 1e-9);
            EXPECT_NEAR(b.y0, g.top, 1e-9);
            EXPECT_NEAR(b.y1, g.top + g.cellH, 1e-9);
        }
    }
}

TEST(DiagArrange, EmptyPageIsNotArranged)
{
    DiagWindow w;
    DiagList list;
    EXPECT_FALSE(ArrangeDiagrams(w, list, 2, 0, 0, 0, 0));
}

// Rows name a diagram by its title, caption or shown legend title; the
// current diagram is starred.
TEST(DiagOrder, RowsNameTheDiagramsAndStarTheCurrentOne)
{
    DiagList list;
    Fill(list, 5);
    list.GetDiagram(0)->SetTitle("Titel");
    list.GetDiagram(0)->SetCaption("Unterschrift");
    list.GetDiagram(1)->SetCaption("Unterschrift");
    DiagLegend legend;
    list.GetDiagram(3)->GetLegend(legend);
    legend.title = "Legende";
    legend.shown = 1;
    list.GetDiagram(3)->SetLegend(legend);
    legend.title = "Versteckt";
    legend.shown = 0;
    list.GetDiagram(4)->SetLegend(legend);
    list.SetCurrent(2);
    EXPECT_EQ(DiagOrderRows(list), (std::vector<std::string>{"1: Titel", "2: Unterschrift", "3. Diagramm *",
                                                              "4: Legende", "5. Diagramm"}));
}

// Recorded moves are replayed in order; the current diagram follows.
TEST(DiagOrder, MovesAreReplayedInOrder)
{
    DiagList list;
    Fill(list, 3);
    std::vector<Diagram*> d = {list.GetDiagram(0), list.GetDiagram(1), list.GetDiagram(2)};
    list.SetCurrent(0);
    EXPECT_FALSE(ApplyDiagramMoves(list, {}));
    EXPECT_TRUE(ApplyDiagramMoves(list, {{0, 2}, {0, 1}}));
    // 0 1 2 -> 1 2 0 -> 2 1 0
    EXPECT_EQ(list.GetDiagram(0), d[2]);
    EXPECT_EQ(list.GetDiagram(1), d[1]);
    EXPECT_EQ(list.GetDiagram(2), d[0]);
    EXPECT_EQ(list.GetCurrentIndex(), 2);
}

}  // namespace ORV_UNITY_ID
