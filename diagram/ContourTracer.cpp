// Contour tracing on the triangulated grid and the label placement rows.
#include "diagram/ContourTracer.h"

#include <algorithm>
#include <cmath>

// Follows lines of equal height across a grid whose cells are each split into two triangles, and
// picks the point where a label goes. Build copies the nodes and numbers the edges, SetLevel marks
// the edges a level crosses, and TraceNext then hands out one line per call until no crossed edge
// is left. FollowLine and Walk step from triangle to triangle, marking edges done as they pass, so
// the edge states and the crossed count are shared by the whole trace. Build must come first, and
// SetLevel before each new round of TraceNext; TraceLevel does both of the latter.
void ContourTracer::Build(const double* x, const double* y, const double* z, uint32_t nx, uint32_t ny)
{
    nx_ = nx;
    ny_ = ny;
    const size_t n = static_cast<size_t>(nx) * ny;
    x_.assign(x, x + n);
    y_.assign(y, y + n);
    z_.assign(z, z + n);
    // Without a full cell there are no triangles; the zero sizes and empty states make later
    // tracing find nothing.
    if (nx < 2 || ny < 2) {
        nx_ = ny_ = 0;
        vertical_ = diagonals_ = cells_ = 0;
        state_.clear();
        border_.clear();
        crossed_ = 0;
        return;
    }
    // Edge numbers run horizontal, vertical, diagonal. A 3 by 3 grid has horizontals 0 to 5,
    // verticals 6 to 11 and diagonals 12 to 15.
    vertical_ = static_cast<size_t>(nx - 1) * ny;
    diagonals_ = vertical_ + static_cast<size_t>(nx) * (ny - 1);
    cells_ = static_cast<size_t>(nx - 1) * (ny - 1);
    state_.assign(EdgeCount(), kInvalid);
    border_.clear();
    // The border is listed as one walk: row 0 forward, last column up, last row back, first column
    // down. For 3 by 3 nodes that is 0, 1, 8, 11, 5, 4, 9, 6.
    for (uint32_t i = 0; i + 1 < nx; ++i)
        border_.push_back(i);
    for (uint32_t j = 0; j + 1 < ny; ++j)
        border_.push_back(vertical_ + static_cast<size_t>(j) * nx + nx - 1);
    for (uint32_t i = nx - 1; i-- > 0;)
        border_.push_back(static_cast<size_t>(ny - 1) * (nx - 1) + i);
    for (uint32_t j = ny - 1; j-- > 0;)
        border_.push_back(vertical_ + static_cast<size_t>(j) * nx);
    crossed_ = 0;
}

void ContourTracer::BuildOnAxes(const double* xs, uint32_t nx, const double* ys, uint32_t ny, const double* z)
{
    const size_t n = static_cast<size_t>(nx) * ny;
    std::vector<double> x(n), y(n);
    for (uint32_t j = 0; j < ny; ++j)
        for (uint32_t i = 0; i < nx; ++i)
            x[static_cast<size_t>(j) * nx + i] = xs[i], y[static_cast<size_t>(j) * nx + i] = ys[j];
    // Build copies the node arrays, so the local x and y may go out of scope afterwards.
    Build(x.data(), y.data(), z, nx, ny);
}

void ContourTracer::EdgeEnds(size_t e, size_t& a, size_t& b) const
{
    // End a always has the lower node index, which CloseAlongBorder relies on to tell which end
    // lies ahead. In a 3 by 3 grid diagonal 12 joins nodes 1 and 3.
    if (e < vertical_) {
        const size_t j = e / (nx_ - 1), i = e % (nx_ - 1);
        a = j * nx_ + i;
        b = a + 1;
    } else if (e < diagonals_) {
        a = e - vertical_;
        b = a + nx_;
    } else {
        const size_t c = e - diagonals_;
        const size_t j = c / (nx_ - 1), i = c % (nx_ - 1);
        a = j * nx_ + i + 1;
        b = (j + 1) * nx_ + i;
    }
}

bool ContourTracer::IsBorder(size_t e) const
{
    if (e < vertical_) {
        const size_t j = e / (nx_ - 1);
        return j == 0 || j == ny_ - 1;
    }
    if (e < diagonals_) {
        const size_t i = (e - vertical_) % nx_;
        return i == 0 || i == nx_ - 1;
    }
    return false;
}

// Cell c = j·(nx - 1) + i holds triangle 2c (its nodes (i, j), (i + 1, j),
// (i, j + 1)) and 2c + 1 (nodes (i + 1, j), (i + 1, j + 1), (i, j + 1)).
void ContourTracer::EdgeTriangles(size_t e, int64_t& t0, int64_t& t1) const
{
    // A side without a triangle stays -1, which is how FollowLine recognises an edge with only one
    // way in.
    t0 = t1 = -1;
    const size_t w = nx_ - 1;
    if (e < vertical_) {
        const size_t j = e / w, i = e % w;
        // A horizontal edge is the bottom of the even triangle in its own row and the top of the
        // odd one in the row before: edge 2 of a 3 by 3 grid gives 4 and 1.
        if (j + 1 < ny_)
            t0 = static_cast<int64_t>(2 * (j * w + i));
        if (j > 0)
            t1 = static_cast<int64_t>(2 * ((j - 1) * w + i) + 1);
    } else if (e < diagonals_) {
        const size_t k = e - vertical_;
        const size_t j = k / nx_, i = k % nx_;
        if (i + 1 < nx_)
            t0 = static_cast<int64_t>(2 * (j * w + i));
        if (i > 0)
            t1 = static_cast<int64_t>(2 * (j * w + i - 1) + 1);
    } else {
        const size_t c = e - diagonals_;
        t0 = static_cast<int64_t>(2 * c);
        t1 = static_cast<int64_t>(2 * c + 1);
    }
}

void ContourTracer::TriangleEdges(size_t t, size_t out[3]) const
{
    // Must stay the inverse of EdgeTriangles, or Walk would leave a triangle through an edge it
    // does not own.
    const size_t c = t / 2, w = nx_ - 1;
    const size_t j = c / w, i = c % w;
    if (t % 2 == 0) {
        out[0] = j * w + i;                   // bottom
        out[1] = vertical_ + j * nx_ + i;     // left
    } else {
        out[0] = (j + 1) * w + i;             // top
        out[1] = vertical_ + j * nx_ + i + 1; // right
    }
    out[2] = diagonals_ + c;
}

void ContourTracer::Crossing(size_t e, double& px, double& py) const
{
    size_t a = 0, b = 0;
    EdgeEnds(e, a, b);
    const double dz = z_[b] - z_[a];
    // Linear interpolation along the edge: heights 2 and 6 at level 3 give t = 0.25. The clamp
    // keeps rounding from pushing the point past an end.
    double t = dz != 0 ? (level_ - z_[a]) / dz : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    px = (1 - t) * x_[a] + t * x_[b];
    py = (1 - t) * y_[a] + t * y_[b];
}

void ContourTracer::MarkDone(size_t e)
{
    // Only a crossed edge is counted down, so marking the same edge twice is harmless and crossed_
    // stays exact for the loop in TraceNext.
    if (state_[e] == kCrossed) {
        state_[e] = kDone;
        --crossed_;
    }
}

void ContourTracer::SetLevel(double level)
{
    level_ = level;
    crossed_ = 0;
    // Per node: 0 invalid, 1 below, 2 at or above the level.
    std::vector<uint8_t> side(z_.size());
    for (size_t k = 0; k < z_.size(); ++k) {
        const bool valid = std::isfinite(z_[k]) && std::isfinite(x_[k]) && std::isfinite(y_[k]);
        // A node exactly on the level counts as above. With just two sides, a triangle of valid
        // nodes has either no crossed edge or two, so a walk that enters one finds exactly one way
        // out.
        side[k] = !valid ? 0 : level <= z_[k] ? 2 : 1;
    }
    const auto set = [&](size_t e, size_t a, size_t b) {
        const uint8_t sa = side[a], sb = side[b];
        if (sa == 0 || sb == 0) {
            state_[e] = kInvalid;
        } else if (sa != sb) {
            state_[e] = kCrossed;
            ++crossed_;
        } else {
            state_[e] = kDone;
        }
    };
    // The edges in index order: rows of horizontal edges, vertical edges,
    // then the diagonals cell by cell.
    size_t e = 0;
    for (size_t j = 0; j < ny_ && !state_.empty(); ++j)
        for (size_t i = 0; i + 1 < nx_; ++i, ++e)
            set(e, j * nx_ + i, j * nx_ + i + 1);
    // For a grid too small to trace nx_ is 0 while z_ may hold nodes; the test for empty states is
    // what stops this loop then.
    for (size_t a = 0; a + nx_ < z_.size() && !state_.empty(); ++a, ++e)
        set(e, a, a + nx_);
    for (size_t j = 0; j + 1 < ny_; ++j)
        for (size_t i = 0; i + 1 < nx_; ++i, ++e)
            set(e, j * nx_ + i + 1, (j + 1) * nx_ + i);
    // The cursors only move forward during a level, so they have to be rewound here.
    borderPhase_ = true;
    cursor_ = 0;
    borderCursor_ = 0;
}

ContourTracer::LineEnd ContourTracer::Walk(size_t start, int64_t tri, ContourLine& line)
{
    size_t edge = start;
    double px = 0, py = 0;
    for (;;) {
        size_t edges[3];
        TriangleEdges(static_cast<size_t>(tri), edges);
        size_t next = 0;
        bool found = false;
        // The edge just entered may still be marked crossed when it is an interior start, so it is
        // excluded by number as well as by state.
        for (size_t k : edges)
            if (k != edge && state_[k] == kCrossed) {
                next = k;
                found = true;
                break;
            }
        if (!found) {
            // A triangle next to an invalid node: the line ends at the last
            // crossing before it, a diagonal one too.
            if (edge != start && edge >= diagonals_) {
                Crossing(edge, px, py);
                line.x.push_back(px);
                line.y.push_back(py);
            }
            return LineEnd::Hole;
        }
        const bool diagonal = next >= diagonals_;
        // An interior start is left crossed until the walk is over, so that arriving at it again
        // shows a closed loop.
        const bool closes = next == start;
        MarkDone(next);
        if (closes) {
            line.x.push_back(line.x.front());
            line.y.push_back(line.y.front());
            line.closed = true;
            return LineEnd::Closed;
        }
        // Diagonal crossings steer the walk but add no point, so inside the line the points lie on
        // grid rows and columns.
        if (!diagonal) {
            Crossing(next, px, py);
            // A level that meets a node exactly crosses several edges at that one spot; only the
            // first yields a point.
            if (std::fabs(px - line.x.back()) > kSamePoint || std::fabs(py - line.y.back()) > kSamePoint) {
                line.x.push_back(px);
                line.y.push_back(py);
            }
        }
        if (IsBorder(next)) {
            lastEdge_ = next;
            return LineEnd::Border;
        }
        int64_t t0 = -1, t1 = -1;
        EdgeTriangles(next, t0, t1);
        // The edge is not on the border here, so it has a triangle on both sides and the walk
        // continues in the one it did not come from.
        tri = t0 == tri ? t1 : t0;
        edge = next;
    }
}

bool ContourTracer::FollowLine(size_t start, ContourLine& line)
{
    line.x.clear();
    line.y.clear();
    line.closed = false;
    endsOnBorder_ = false;
    const bool fromBorder = IsBorder(start);
    if (fromBorder)
        MarkDone(start);
    double px = 0, py = 0;
    Crossing(start, px, py);
    line.x.push_back(px);
    line.y.push_back(py);
    int64_t t0 = -1, t1 = -1;
    EdgeTriangles(start, t0, t1);
    const LineEnd end = Walk(start, t0 >= 0 ? t0 : t1, line);
    endsOnBorder_ = end == LineEnd::Border;
    // Has to follow the first walk, which needs an interior start still crossed to detect a loop.
    MarkDone(start);
    if (end == LineEnd::Hole && t0 >= 0 && t1 >= 0) {
        // A line from inside the grid that ran into a hole: its other part
        // runs from the start the other way, to a hole as well.
        ContourLine back;
        back.x.push_back(px);
        back.y.push_back(py);
        Walk(start, t1, back);
        // The second part is put in front reversed, without its first point, which the line
        // already has: S, A, B and S, C, D become D, C, S, A, B.
        line.x.insert(line.x.begin(), back.x.rbegin(), back.x.rend() - 1);
        line.y.insert(line.y.begin(), back.y.rbegin(), back.y.rend() - 1);
    }
    // A single point is no line; its edges are done all the same, so TraceNext moves on to another
    // start.
    return line.x.size() > 1;
}

int ContourTracer::BorderSide(size_t e) const
{
    // Sides are numbered in the order of the border walk: 0 row 0, 1 last column, 2 last row, 3
    // first column. Valid for border edges only.
    if (e < vertical_)
        return e / (nx_ - 1) == 0 ? 0 : 2;
    return (e - vertical_) % nx_ == 0 ? 3 : 1;
}

void ContourTracer::CloseAlongBorder(size_t startEdge, ContourLine& line) const
{
    const int first = BorderSide(startEdge), last = BorderSide(lastEdge_);
    // A line that begins and ends on one side gets no corners and stays open.
    if (first == last)
        return;
    // Corner k ends side k - 1 and starts side k, walking round the grid.
    const size_t corner[4] = {0, static_cast<size_t>(nx_) - 1, static_cast<size_t>(ny_) * nx_ - 1,
                              static_cast<size_t>(ny_ - 1) * nx_};
    // Forward from the line's end round to its start, or backward: towards
    // the end of the last edge that lies above the level.
    size_t a = 0, b = 0;
    EdgeEnds(lastEdge_, a, b);
    // The border walk runs towards higher node numbers on sides 0 and 1 and towards lower ones on
    // sides 2 and 3.
    const size_t ahead = last < 2 ? b : a;
    std::vector<int> walk;
    // With the line ending on side 1 and starting on side 3, the forward way adds corners 2 and 3,
    // the backward way corners 1 and 0.
    if (level_ <= z_[ahead]) {
        for (int k = (last + 1) % 4;; k = (k + 1) % 4) {
            walk.push_back(k);
            if (k == first)
                break;
        }
    } else {
        for (int k = last;; k = (k + 3) % 4) {
            walk.push_back(k);
            if (k == (first + 1) % 4)
                break;
        }
    }
    for (int k : walk) {
        line.x.push_back(x_[corner[k]]);
        line.y.push_back(y_[corner[k]]);
    }
    line.x.push_back(line.x.front());
    line.y.push_back(line.y.front());
    line.closed = true;
}

bool ContourTracer::TraceNext(ContourLine& line, bool close)
{
    while (crossed_ > 0) {
        size_t start = 0;
        bool found = false;
        // Border starts come first because FollowLine does not trace back from an interior start
        // whose walk ends on the border; half of such a line would be lost.
        if (borderPhase_) {
            for (; borderCursor_ < border_.size(); ++borderCursor_)
                if (state_[border_[borderCursor_]] == kCrossed) {
                    start = border_[borderCursor_];
                    found = true;
                    break;
                }
            if (!found)
                borderPhase_ = false;
        }
        if (!found) {
            for (; cursor_ < state_.size(); ++cursor_)
                if (state_[cursor_] == kCrossed) {
                    start = cursor_;
                    found = true;
                    break;
                }
        }
        if (!found)
            return false;
        if (FollowLine(start, line)) {
            if (close && borderPhase_ && endsOnBorder_ && !line.closed && line.x.size() > 1)
                CloseAlongBorder(start, line);
            return true;
        }
    }
    return false;
}

bool ContourTracer::TraceLevel(double level, int limit, std::vector<ContourLine>& lines, bool close)
{
    lines.clear();
    SetLevel(level);
    ContourLine line;
    while (TraceNext(line, close)) {
        lines.push_back(std::move(line));
        line = ContourLine();
        // Stops at the first line beyond the limit, which stays in the list: a limit of 5 returns
        // true with six lines. Zero or less means no limit.
        if (limit > 0 && lines.size() > static_cast<size_t>(limit))
            return true;
    }
    return false;
}

namespace {

const ContourLabelPlacement kPlacements[8] = {
    {0, 0, 0, -90}, {1, 0, 0, -45}, {2, 1, 0, 0},  {3, 2, 0, 45},
    {4, 2, 0, 90},  {5, 2, -1, -45}, {6, 1, -1, 0}, {7, 0, -1, 45},
};

// The measure each rule maximises.
double RuleValue(int rule, double x, double y)
{
    // Rule k + 4 is the negative of rule k, so the two pick opposite extremes.
    switch (rule) {
    case 0: return x;
    case 1: return x + y;
    case 2: return y;
    case 3: return y - x;
    case 4: return -x;
    case 5: return -(x + y);
    case 6: return -y;
    default: return x - y;
    }
}

}  // namespace

const ContourLabelPlacement& ContourLabelPlacement::Row(int position)
{
    return kPlacements[position >= 0 && position <= 7 ? position : 0];
}

int ContourLabelPlacement::LabelAngle(int position, int setting)
{
    // A negative setting is an offset from the row's own angle: 45 with -10 gives 35. Zero and
    // above is used as it is.
    return setting < 0 ? Row(position).angle + setting : setting;
}

bool ContourLabelPlacement::Choose(int position, const std::vector<ContourLine>& lines, size_t& line, size_t& point)
{
    const int rule = Row(position).rule;
    bool any = false;
    double best = 0;
    for (size_t l = 0; l < lines.size(); ++l)
        for (size_t p = 0; p < lines[l].x.size() && p < lines[l].y.size(); ++p) {
            const double v = RuleValue(rule, lines[l].x[p], lines[l].y[p]);
            // The measure can be negative, so the first point is taken through the flag rather
            // than by beating 0. Ties keep the earlier point, and without points line and point
            // are left untouched.
            if (!any || v > best) {
                best = v;
                line = l;
                point = p;
                any = true;
            }
        }
    return any;
}
