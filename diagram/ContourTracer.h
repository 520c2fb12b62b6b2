// Contour lines of a grid: every cell split by the diagonal from the next
// column of its earlier row to its column of the later row, the lines of a
// level followed from triangle to triangle, border lines first. Nodes,
// edges and triangles live in index arithmetic over the grid; per edge only
// a state byte is kept. The placement rows of contour labels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct ContourLine {
    std::vector<double> x, y;
    bool closed = false;
};

class ContourTracer {
public:
    // Nodes of a grid of nx columns and ny rows, node (i, j) at j·nx + i:
    // page x, page y and relative z. A grid of fewer than two rows or
    // columns has no cells and traces nothing.
    void Build(const double* x, const double* y, const double* z, uint32_t nx, uint32_t ny);
    // The same for a grid over column coordinates xs and row coordinates ys.
    void BuildOnAxes(const double* xs, uint32_t nx, const double* ys, uint32_t ny, const double* z);

    // Edges whose ends lie on different sides of the level (the test
    // level <= z of each end) are crossed; edges with a non-finite end are
    // invalid. Starts with the border phase.
    void SetLevel(double level);
    // The next line of the level into line; false when none is left. A line
    // that runs into a triangle next to an invalid node ends there as an open
    // line; its part beyond the hole is a line of its own. With close set, a line
    // running from one side of the border to another is closed along the
    // border round the region above the level (for filled regions).
    bool TraceNext(ContourLine& line, bool close = false);
    // All lines of one level, at most limit + 1 of them (limit 0: no
    // limit); true when the level had more than limit lines.
    bool TraceLevel(double level, int limit, std::vector<ContourLine>& lines, bool close = false);

    uint32_t Columns() const { return nx_; }
    uint32_t Rows() const { return ny_; }
    size_t CrossedLeft() const { return crossed_; }

    // Two points count as one within this distance in x and in y.
    static constexpr double kSamePoint = 1.17e-8;

private:
    enum : uint8_t { kInvalid = 0, kCrossed = 1, kDone = 2 };
    size_t EdgeCount() const { return diagonals_ + cells_; }
    void EdgeEnds(size_t e, size_t& a, size_t& b) const;
    bool IsBorder(size_t e) const;
    // The triangles beside edge e (-1 for none at the border).
    void EdgeTriangles(size_t e, int64_t& t0, int64_t& t1) const;
    void TriangleEdges(size_t t, size_t out[3]) const;
    void Crossing(size_t e, double& px, double& py) const;
    void MarkDone(size_t e);
    enum class LineEnd { Closed, Border, Hole };
    // Follows the line from edge start through triangle tri, adding its
    // points to line, to where it ends.
    LineEnd Walk(size_t start, int64_t tri, ContourLine& line);
    // The line from the start edge; false when it has fewer than two points.
    bool FollowLine(size_t start, ContourLine& line);
    // Side of a border edge: 0 first row, 1 last column, 2 last row, 3 first column.
    int BorderSide(size_t e) const;
    void CloseAlongBorder(size_t startEdge, ContourLine& line) const;

    uint32_t nx_ = 0, ny_ = 0;
    std::vector<double> x_, y_, z_;
    std::vector<uint8_t> state_;
    size_t vertical_ = 0;    // first vertical edge
    size_t diagonals_ = 0;   // first diagonal
    size_t cells_ = 0;
    double level_ = 0;
    size_t crossed_ = 0;
    bool borderPhase_ = false;
    size_t cursor_ = 0;
    std::vector<size_t> border_;   // the border edges, in order around the grid
    size_t borderCursor_ = 0;
    size_t lastEdge_ = 0;
    bool endsOnBorder_ = false;   // the last line ended on lastEdge_
};

// Where the label of a contour line goes: the point most extreme by rule,
// the alignment (0 left, 1 centred, 2 right), the vertical offset in line
// heights and the angle in degrees.
struct ContourLabelPlacement {
    int rule;
    int align;
    int offset;
    int angle;

    // Rows 0 to 7; any other position uses row 0.
    static const ContourLabelPlacement& Row(int position);
    // The label angle: a negative setting is added to the row's angle.
    static int LabelAngle(int position, int setting);
    // The chosen point over all points of all lines (ties keep the earlier
    // point); false without points.
    static bool Choose(int position, const std::vector<ContourLine>& lines, size_t& line, size_t& point);
};
