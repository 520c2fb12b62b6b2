// The point set and the divide-and-conquer Delaunay triangulation (Guibas
// and Stolfi): both halves are triangulated, joined along their lower common
// tangent and zipped upwards, dropping the edges whose far end lies inside
// the circle through a candidate triangle. Candidates are compared by the
// cotangent of their angle over the base edge (dot / cross product).
#include "data/Triangulation.h"

#include <algorithm>
#include <cmath>

#include "base/ArryDoubles.h"
#include "base/Errors.h"
#include "data/d2DSet.h"

namespace {

bool ByXThenY(const Triangulation::Point& a, const Triangulation::Point& b)
{
    return a.x < b.x || (a.x == b.x && a.y < b.y);
}

// Whether two coordinates lie within a merge tolerance: less than it apart,
// or equal (so identical points merge also where one tolerance is 0).
bool Within(double d, double tolerance)
{
    return d == 0.0 || std::fabs(d) < tolerance;
}

// Merges points closer than the tolerances into their mean (with both
// tolerances 0: runs of equal points, keeping the position and averaging z).
std::vector<Triangulation::Point> MergeClose(const std::vector<Triangulation::Point>& p, double tolX, double tolY)
{
    std::vector<Triangulation::Point> out;
    if (tolX == 0.0 && tolY == 0.0) {
        for (size_t i = 0; i < p.size();) {
            size_t j = i + 1;
            double z = p[i].z;
            while (j < p.size() && p[j].x == p[i].x && p[j].y == p[i].y)
                z += p[j++].z;
            Triangulation::Point m = p[i];
            m.z = z / static_cast<double>(j - i);
            out.push_back(m);
            i = j;
        }
        return out;
    }
    std::vector<uint8_t> used(p.size(), 0);
    for (size_t i = 0; i < p.size(); ++i) {
        if (used[i])
            continue;
        double sx = p[i].x, sy = p[i].y, sz = p[i].z, n = 1;
        for (size_t j = i + 1; j < p.size() && Within(p[j].x - p[i].x, tolX); ++j) {
            if (!used[j] && Within(p[j].y - p[i].y, tolY)) {
                used[j] = 1;
                sx += p[j].x;
                sy += p[j].y;
                sz += p[j].z;
                ++n;
            }
        }
        Triangulation::Point m;
        m.x = sx / n;
        m.y = sy / n;
        m.z = sz / n;
        out.push_back(m);
    }
    std::sort(out.begin(), out.end(), ByXThenY);
    return out;
}

}  // namespace

const char* Triangulation::FromDataSet(const d2DSet& set, double tolX, double tolY)
{
    const uint32_t shape = set.GetShape();
    std::vector<Point> pts;
    bool threeD = true;
    const std::vector<double> xs = ArryDoubles(set.X), ys = ArryDoubles(set.Y);
    const auto add = [&](double x, double y, double z) {
        if (std::isfinite(x) && std::isfinite(y) && std::isfinite(z))
            pts.push_back(Point{x, y, z, -1});
    };
    if (shape & DSS_Grid) {
        const std::vector<double> zs = ArryDoubles(set.Z);
        for (size_t i = 0; i < xs.size(); ++i)
            for (size_t j = 0; j < ys.size(); ++j)
                add(xs[i], ys[j], zs[i * ys.size() + j]);
    } else if (shape & DSS_Points) {
        const std::vector<double> zs = ArryDoubles(set.Z);
        for (size_t i = 0; i < xs.size(); ++i)
            add(xs[i], ys[i], zs[i]);
    } else if (shape & DSS_XYPairs) {
        threeD = false;
        for (size_t i = 0; i < xs.size(); ++i)
            add(xs[i], ys[i], 0.0);
    } else {
        return "2D- oder 3D-Koordinatenliste erwartet!";
    }
    if (pts.size() > 2) {
        std::sort(pts.begin(), pts.end(), ByXThenY);
        pts = MergeClose(pts, tolX, tolY);
    }
    points_ = std::move(pts);
    threeD_ = threeD ? 1 : 0;
    pool_.clear();
    free_.clear();
    if (points_.size() < 3)
        return "Zu wenige Punkte für eine Triangulation!";
    yMin_ = yMax_ = points_[0].y;
    for (const Point& p : points_) {
        yMin_ = std::min(yMin_, p.y);
        yMax_ = std::max(yMax_, p.y);
    }
    Build();
    return nullptr;
}

void Triangulation::Build()
{
    const size_t n = points_.size();
    pool_.assign(3 * n, Edge{});
    free_.resize(3 * n);
    // Popped from the back: edge 0 first.
    for (size_t i = 0; i < 3 * n; ++i)
        free_[i] = static_cast<uint32_t>(3 * n - 1 - i);
    uint32_t lccw = 0, rcw = 0;
    Divide(0, static_cast<uint32_t>(n - 1), lccw, rcw);
}

double Triangulation::Cross(uint32_t a, uint32_t b, uint32_t c) const
{
    const Point &p = points_[a], &q = points_[b], &r = points_[c];
    return (q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x);
}

uint32_t Triangulation::MakeEdge(uint32_t u, uint32_t v)
{
    if (free_.empty())
        throw MathError("Out of memory for edges\n");
    const uint32_t e = free_.back();
    free_.pop_back();
    pool_[e] = Edge{u, v, e, e, e, e};
    if (points_[u].firstEdge < 0)
        points_[u].firstEdge = static_cast<int32_t>(e);
    if (points_[v].firstEdge < 0)
        points_[v].firstEdge = static_cast<int32_t>(e);
    return e;
}

// Puts the unattached edge b into the ring of v right after a (counterclockwise).
void Triangulation::Splice(uint32_t a, uint32_t b, uint32_t v)
{
    uint32_t next;
    if (pool_[a].org == v) {
        next = pool_[a].onext;
        pool_[a].onext = b;
    } else {
        next = pool_[a].dnext;
        pool_[a].dnext = b;
    }
    if (pool_[next].org == v)
        pool_[next].oprev = b;
    else
        pool_[next].dprev = b;
    if (pool_[b].org == v) {
        pool_[b].onext = next;
        pool_[b].oprev = a;
    } else {
        pool_[b].dnext = next;
        pool_[b].dprev = a;
    }
}

// A new edge u -> v, where a is an edge at u and b one at v; left or right
// tells on which side of a and b the new edge joins their rings.
uint32_t Triangulation::Join(uint32_t a, uint32_t u, uint32_t b, uint32_t v, bool left)
{
    const uint32_t e = MakeEdge(u, v);
    if (left) {
        Splice(Prev(a, u), e, u);
        Splice(b, e, v);
    } else {
        Splice(a, e, u);
        Splice(Prev(b, v), e, v);
    }
    return e;
}

void Triangulation::DeleteEdge(uint32_t e)
{
    const Edge d = pool_[e];
    const uint32_t u = d.org, v = d.dest;
    if (points_[u].firstEdge == static_cast<int32_t>(e))
        points_[u].firstEdge = d.onext == e ? -1 : static_cast<int32_t>(d.onext);
    if (points_[v].firstEdge == static_cast<int32_t>(e))
        points_[v].firstEdge = d.dnext == e ? -1 : static_cast<int32_t>(d.dnext);
    (pool_[d.onext].org == u ? pool_[d.onext].oprev : pool_[d.onext].dprev) = d.oprev;
    (pool_[d.oprev].org == u ? pool_[d.oprev].onext : pool_[d.oprev].dnext) = d.onext;
    (pool_[d.dnext].org == v ? pool_[d.dnext].oprev : pool_[d.dnext].dprev) = d.dprev;
    (pool_[d.dprev].org == v ? pool_[d.dprev].onext : pool_[d.dprev].dnext) = d.dnext;
    free_.push_back(e);
}

// The last index of the left half. Points of equal x are kept on one side
// where a run of them ends near the middle.
uint32_t Triangulation::Split(uint32_t l, uint32_t r) const
{
    const uint32_t mid = (l + r) / 2;
    if (points_[mid].x != points_[mid + 1].x)
        return mid;
    // Forward and backward in turn, each half keeping at least 2 points.
    const uint32_t limit = mid + (r - mid) / 2;
    for (uint32_t k = 1; mid + k < limit; ++k) {
        if (mid + k + 2 <= r && points_[mid + k].x != points_[mid + k + 1].x)
            return mid + k;
        if (mid >= l + 1 + k && points_[mid - k].x != points_[mid - k + 1].x)
            return mid - k;
    }
    return mid;
}

void Triangulation::Divide(uint32_t l, uint32_t r, uint32_t& lccw, uint32_t& rcw)
{
    const uint32_t n = r - l + 1;
    if (n == 2) {
        lccw = rcw = MakeEdge(l, r);
        return;
    }
    if (n == 3) {
        const uint32_t a = MakeEdge(l, l + 1);
        const uint32_t b = MakeEdge(l + 1, r);
        Splice(a, b, l + 1);
        const double c = Cross(l, l + 1, r);
        if (c > 0.0) {
            Join(a, l, b, r, false);
            lccw = a;
            rcw = b;
        } else if (c < 0.0) {
            lccw = rcw = Join(a, l, b, r, true);
        } else {
            lccw = a;
            rcw = b;
        }
        return;
    }
    const uint32_t split = Split(l, r);
    uint32_t lccwL, rcwL, lccwR, rcwR;
    Divide(l, split, lccwL, rcwL);
    Divide(split + 1, r, lccwR, rcwR);
    const uint32_t tangent = Merge(rcwL, split, lccwR, split + 1);
    if (pool_[tangent].org == l)
        lccwL = tangent;
    if (pool_[tangent].dest == r)
        rcwR = tangent;
    lccw = lccwL;
    rcw = rcwR;
}

// Joins the left hull (right-most point s, its clockwise edge rcwL) and the
// right hull (left-most point u, its counterclockwise edge lccwR); returns
// the lower common tangent.
uint32_t Triangulation::Merge(uint32_t rcwL, uint32_t s, uint32_t lccwR, uint32_t u)
{
    // Lower common tangent: walk down both hulls until neither end lies below.
    uint32_t l = rcwL, r = lccwR;
    uint32_t ol = s, dl = Other(l, s), orr = u, dr = Other(r, u);
    for (;;) {
        if (Cross(ol, dl, orr) > 0.0) {
            l = Prev(l, dl);
            ol = dl;
            dl = Other(l, ol);
        } else if (Cross(orr, dr, ol) < 0.0) {
            r = Next(r, dr);
            orr = dr;
            dr = Other(r, orr);
        } else {
            break;
        }
    }
    uint32_t base = Join(l, ol, r, orr, false);
    const uint32_t tangent = base;
    uint32_t ob = ol, db = orr;
    // Cross and dot products of the vectors from a candidate end to both base ends.
    const auto angle = [&](uint32_t c, double& cross, double& dot) {
        const Point &p = points_[c], &o = points_[ob], &d = points_[db];
        const double ux = o.x - p.x, uy = o.y - p.y, vx = d.x - p.x, vy = d.y - p.y;
        cross = ux * vy - uy * vx;
        dot = ux * vx + uy * vy;
    };
    for (;;) {
        uint32_t lc = Next(base, ob), rc = Prev(base, db);
        double cpl, dpl, cpr, dpr;
        angle(Other(lc, ob), cpl, dpl);
        angle(Other(rc, db), cpr, dpr);
        const bool aboveL = cpl > 0.0, aboveR = cpr > 0.0;
        if (!aboveL && !aboveR)
            break;
        double cotL = 0.0, cotR = 0.0;
        if (aboveL) {
            cotL = dpl / cpl;
            for (;;) {
                const uint32_t next = Next(lc, ob);
                double cp, dp;
                angle(Other(next, ob), cp, dp);
                if (!(cp > 0.0) || dp / cp > cotL)
                    break;
                DeleteEdge(lc);
                lc = next;
                cotL = dp / cp;
            }
        }
        if (aboveR) {
            cotR = dpr / cpr;
            for (;;) {
                const uint32_t prev = Prev(rc, db);
                double cp, dp;
                angle(Other(prev, db), cp, dp);
                if (!(cp > 0.0) || dp / cp > cotR)
                    break;
                DeleteEdge(rc);
                rc = prev;
                cotR = dp / cp;
            }
        }
        const uint32_t dlc = Other(lc, ob), drc = Other(rc, db);
        if (!aboveL || (aboveR && cotR < cotL)) {
            base = Join(base, ob, rc, drc, false);
            db = drc;
        } else {
            base = Join(lc, dlc, base, db, false);
            ob = dlc;
        }
    }
    return tangent;
}

std::vector<std::array<uint32_t, 3>> Triangulation::Triangles() const
{
    std::vector<std::array<uint32_t, 3>> out;
    for (uint32_t p = 0; p < points_.size(); ++p) {
        const int32_t first = points_[p].firstEdge;
        if (first < 0)
            continue;
        uint32_t e = static_cast<uint32_t>(first);
        do {
            const uint32_t f = Next(e, p);
            const uint32_t q = Other(e, p), d = Other(f, p);
            // Each face once: from its lowest point, counterclockwise.
            if (f != e && p < q && p < d && Cross(p, q, d) > 0.0)
                out.push_back({p, q, d});
            e = f;
        } while (e != static_cast<uint32_t>(first));
    }
    return out;
}
