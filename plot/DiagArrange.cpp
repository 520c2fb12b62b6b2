// The grid of the arrangement and the stacking order of a page's diagrams.
#include "plot/DiagArrange.h"

#include <algorithm>

#include "diagram/DiagList.h"
#include "plot/DiagWindow.h"
#include "diagram/Diagram.h"

// Turns a list of diagrams into a grid of page-fraction cells and moves each diagram's box so that
// its drawing, labels and 3D depth included, starts at its cell's lower left corner.
// ArrangeDiagrams gets the grid first, then for each cell maps row and column to a list position,
// measures the diagram and places it. Measuring has to come before placing, because placing
// overwrites the box that the measures are taken from. The stacking order is handled apart from
// this: one function builds the text rows, another replays moves on the list.
ArrangeGrid ArrangeGridFor(const DiagWindow& window, int n, int count, double margin, double distance,
                           uint32_t options)
{
    double paper[4];
    window.Page().GetPaperSize(paper, (options & kArrangePrintable) != 0);
    const double W = paper[0], H = paper[1];
    ArrangeGrid g;
    const int k = std::max(count, 1);
    // Rounded up, so a partly filled last row or column still gets its cells: 7 diagrams with a
    // count of 3 give (7 + 2) / 3 = 3.
    const int m = (n + k - 1) / k;
    if (options & kArrangeCountIsColumns) {
        g.cols = k;
        g.rows = m;
    } else {
        g.rows = k;
        g.cols = m;
    }
    const double fx = (paper[2] + margin) / W;
    const double fy = (paper[3] + margin) / H;
    g.gapX = distance / W;
    g.gapY = distance / H;
    // Margins on both sides and the gaps between cells come off the page width of 1 first. With W
    // = 200, paper[2] = 0, margin 10, distance 5 and 2 columns: (1 - 0.1 - 0.025) / 2 = 0.4375.
    // The max keeps the division valid when n is 0 and there are no columns.
    g.cellW = (1 - 2 * fx - (g.cols - 1) * g.gapX) / std::max(g.cols, 1);
    g.cellH = (1 - 2 * fy - (g.rows - 1) * g.gapY) / std::max(g.rows, 1);
    g.left = fx;
    g.top = 1 - fy - g.cellH;
    return g;
}

int ArrangeCellIndex(const ArrangeGrid& g, int n, int row, int col, uint32_t options)
{
    const int i = (options & kArrangeByColumns) ? row + col * g.rows : row * g.cols + col;
    return i < n ? i : -1;
}

namespace {

// How a diagram's drawing reaches beyond its box and how its 3D depth
// widens the box.
struct DiagMeasures {
    double ol = 0, ob = 0, oh = 0, ov = 0;
    double sx = 1, sy = 1, dx = 0, dy = 0;
};

// Along one axis: the scale that shrinks a box widened by its depth
// (from lo to hi) back to its size, and the shift of its start.
void DepthFit(double lo, double hi, double start, double size, double& scale, double& shift)
{
    // A box that starts 0.1 too low with size 0.4 gives scale 0.4 / 0.5 = 0.8 and shift 0.1.
    // Without any depth, scale and shift keep the values the caller passed in.
    const double before = lo - start;
    if (before < 0) {
        scale = size / (size - before);
        shift = -before;
    }
    const double after = hi - (start + size);
    if (after > 0)
        scale = size / (size + after);
}

DiagMeasures Measure(Diagram& d)
{
    DiagRect e, b;
    GetExtent(d, e);
    GetBoxRect(d, b);
    DiagMeasures m;
    m.ol = b.x0 - e.x0;
    m.ob = b.y0 - e.y0;
    // oh and ov are the overhang of both sides together, ol and ob only that of the left and the
    // lower side.
    m.oh = m.ol + (e.x1 - b.x1);
    m.ov = m.ob + (e.y1 - b.y1);
    DepthFit(b.x0, b.x1, d.s.boxX, d.s.boxWidth, m.sx, m.dx);
    DepthFit(b.y0, b.y1, d.s.boxY, d.s.boxHeight, m.sy, m.dy);
    return m;
}

void Place(Diagram& p, const DiagMeasures& m, const ArrangeGrid& g, double x, double y, bool resize)
{
    if (!resize) {
        // Adding the overhang and the depth's shift puts the edge of the whole drawing, not of the
        // box, on the cell's corner. The size stays as it is.
        p.s.boxX = x + m.ol + m.dx;
        p.s.boxY = y + m.ob + m.dy;
    } else {
        // What is left of the cell after the overhang, but at least a quarter of that overhang, so
        // labels wider than the cell do not turn the box width negative.
        const double aw = std::max(g.cellW - m.oh, 0.25 * m.oh);
        const double ah = std::max(g.cellH - m.ov, 0.25 * m.ov);
        const double w = aw * m.sx;
        // Has to be taken before boxWidth is overwritten; the space length and the depth then
        // follow the width by this factor.
        const double q = p.s.boxWidth > 0 ? w / p.s.boxWidth : 1;
        const double oldH = p.s.boxHeight;
        p.s.boxWidth = w;
        p.s.spaceLength *= q;
        p.s.boxX = x + m.ol + q * m.dx;
        p.s.boxY = y + m.ob + q * m.dy;
        // oldH * (1 - sy) / sy gives back the height the depth adds: 0.4 * 0.2 / 0.8 = 0.1. Scaled
        // by q it comes off the cell's free height.
        p.s.boxHeight = std::max(0.001, ah - q * oldH * (1 - m.sy) / m.sy);
    }
    p.MarkLayoutDirty();
}

}  // namespace

bool ArrangeDiagrams(DiagWindow& window, DiagList& list, int count, double margin, double distance,
                     int baseIndex, uint32_t options)
{
    const int n = list.Count();
    if (n == 0)
        return false;
    const ArrangeGrid g = ArrangeGridFor(window, n, count, margin, distance, options);
    const bool resize = (options & kArrangeResize) != 0;
    const bool same = resize && (options & kArrangeSameSize) != 0;
    bool measured = false;
    DiagMeasures shared;
    // The base is measured before the loop changes any box. If baseIndex gives no diagram, the
    // first one placed supplies the shared measures instead.
    if (same && list.GetDiagram(baseIndex)) {
        shared = Measure(*list.GetDiagram(baseIndex));
        measured = true;
    }
    for (int r = 0; r < g.rows; ++r) {
        const double y = g.top - r * (g.cellH + g.gapY);
        for (int c = 0; c < g.cols; ++c) {
            const int i = ArrangeCellIndex(g, n, r, c, options);
            // Within a row the index grows with the column in both fill orders, so the rest of the
            // row is empty too.
            if (i < 0)
                break;
            Diagram* p = list.GetDiagram(i);
            if (!p)
                continue;
            if (!same || !measured) {
                shared = Measure(*p);
                measured = true;
            }
            Place(*p, shared, g, g.left + c * (g.cellW + g.gapX), y, resize);
            window.DiagramModified();
        }
    }
    return true;
}

std::vector<std::string> DiagOrderRows(const DiagList& list)
{
    std::vector<std::string> rows;
    const int current = list.GetCurrentIndex();
    for (int i = 0; i < list.Count(); ++i) {
        const Diagram* d = list.GetDiagram(i);
        std::string text;
        if (d) {
            text = d->s.title;
            if (text.empty())
                text = d->s.caption;
            if (text.empty()) {
                DiagLegend legend;
                d->GetLegend(legend);
                if (legend.shown)
                    text = legend.title;
            }
        }
        std::string row = text.empty() ? std::to_string(i + 1) + ". Diagramm" : std::to_string(i + 1) + ": " + text;
        if (i == current)
            row += " *";
        rows.push_back(std::move(row));
    }
    return rows;
}

bool ApplyDiagramMoves(DiagList& list, const std::vector<std::pair<int32_t, int32_t>>& moves)
{
    if (moves.empty())
        return false;
    // Each pair refers to the order the moves before it have left, so their sequence matters. The
    // result only tells that there were moves.
    for (const auto& [from, to] : moves)
        list.Move(from, to);
    return true;
}
