// Interpolation of a triangulation onto a grid and the export of its edges.
// A node is looked up among the points left of it: around each, consecutive
// edges of its ring that turn counterclockwise bound one triangle; inside, Z
// is the plane through the three points, on a side the line along it.
#include "data/Triangulation.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "data/d2DSet.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

void Store1D(Arry& a, const std::vector<double>& v)
{
    a.Init1D(ArryElemType::Double, static_cast<uint32_t>(v.size()));
    std::memcpy(a.Data(), v.data(), sizeof(double) * v.size());
}

}  // namespace

double Triangulation::ValueAt(double x, double y) const
{
    const size_t n = points_.size();
    const auto upper = std::upper_bound(points_.begin(), points_.end(), x,
                                        [](double v, const Point& p) { return v < p.x; });
    const size_t k = std::min<size_t>(static_cast<size_t>(upper - points_.begin()), n - 1);
    for (size_t i = k + 1; i-- > 0;) {
        const uint32_t p = static_cast<uint32_t>(i);
        const int32_t first = points_[p].firstEdge;
        if (first < 0)
            continue;
        uint32_t e = static_cast<uint32_t>(first);
        do {
            const uint32_t f = Next(e, p);
            const uint32_t q = Other(e, p), d = Other(f, p);
            if (f != e && Cross(p, q, d) > 0.0) {
                // Corners in counterclockwise order a, b, c; side s runs from
                // corner s to corner s + 1.
                const Point* c[3] = {&points_[p], &points_[q], &points_[d]};
                double side[3];
                for (int s = 0; s < 3; ++s) {
                    const Point &a = *c[s], &b = *c[(s + 1) % 3];
                    side[s] = (b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x);
                }
                if (side[0] > 0 && side[1] > 0 && side[2] > 0) {
                    // Plane z = z_a + (cross of the edge vectors) solved for the node.
                    const Point &a = *c[0], &b = *c[1], &cc = *c[2];
                    const double det = (b.x - a.x) * (cc.y - a.y) - (cc.x - a.x) * (b.y - a.y);
                    const double s = ((x - a.x) * (cc.y - a.y) - (cc.x - a.x) * (y - a.y)) / det;
                    const double t = ((b.x - a.x) * (y - a.y) - (x - a.x) * (b.y - a.y)) / det;
                    return a.z + s * (b.z - a.z) + t * (cc.z - a.z);
                }
                if (side[0] >= 0 && side[1] >= 0 && side[2] >= 0) {
                    // On a side's line (and within the triangle, so between its ends).
                    const int s = side[0] == 0 ? 0 : (side[1] == 0 ? 1 : 2);
                    const Point &a = *c[s], &b = *c[(s + 1) % 3];
                    const double f = a.x != b.x ? (x - a.x) / (b.x - a.x) : (y - a.y) / (b.y - a.y);
                    return a.z + f * (b.z - a.z);
                }
            }
            e = f;
        } while (e != static_cast<uint32_t>(first));
    }
    return kNaN;
}

void Triangulation::Rasterize(d2DSet& target, int mode) const
{
    if (points_.size() < 3)
        return;
    const double xFirst = points_.front().x, xLast = points_.back().x;
    // Modes 0, 1 and 3 keep the target's grid size; a target that is no
    // grid gets one sized as in mode 2.
    if (mode == 2 || mode > 3 || !(target.GetShape() & DSS_Grid)) {
        const double n = static_cast<double>(points_.size());
        const double ry = yMax_ - yMin_, rx = xLast - xFirst;
        int32_t nx, ny;
        if (ry > 0 && rx > 0) {
            const double f = std::sqrt(n * rx / ry);
            nx = std::max(static_cast<int32_t>(std::ceil(f)), 2);
            ny = std::max(static_cast<int32_t>(std::ceil(n / f)), 2);
        } else if (ry > 0) {
            nx = 1;
            ny = static_cast<int32_t>(n);
        } else {
            nx = static_cast<int32_t>(n);
            ny = 1;
        }
        target.SetSize(nx, ny);
        if (mode == 0)
            mode = 2;
    }
    if (mode != 0) {
        target.X.FillLinear(xFirst, xLast);
        target.Y.FillLinear(yMin_, yMax_);
    }
    Arry xs, ys;
    xs.InitCopy(target.X, ArryElemType::Double, 0);
    ys.InitCopy(target.Y, ArryElemType::Double, 0);
    const uint32_t nx = xs.GetSize1D(), ny = ys.GetSize1D();
    const double* xv = reinterpret_cast<const double*>(xs.Data());
    const double* yv = reinterpret_cast<const double*>(ys.Data());
    Arry z;
    const int32_t ext[2] = {static_cast<int32_t>(nx), static_cast<int32_t>(ny)};
    z.InitN(ArryElemType::Double, 2, ext);
    double* zv = reinterpret_cast<double*>(z.Data());
    for (uint32_t i = 0; i < nx; ++i)
        for (uint32_t j = 0; j < ny; ++j)
            zv[static_cast<size_t>(i) * ny + j] = ValueAt(xv[i], yv[j]);
    target.Z.CopyValues(z);
}

void Triangulation::EdgesToXY(d2DSet& target, bool separators) const
{
    Export(target, separators, false);
}

void Triangulation::EdgesToXYZ(d2DSet& target, bool separators) const
{
    Export(target, separators, true);
}

void Triangulation::Export(d2DSet& target, bool separators, bool withZ) const
{
    const size_t e = EdgeCount();
    const size_t count = e == 0 ? 0 : (separators ? 3 * e - 1 : 2 * e);
    std::vector<double> x, y, z;
    x.reserve(count);
    y.reserve(count);
    z.reserve(count);
    for (uint32_t p = 0; p < points_.size(); ++p) {
        const int32_t first = points_[p].firstEdge;
        if (first < 0)
            continue;
        uint32_t edge = static_cast<uint32_t>(first);
        do {
            const uint32_t q = Other(edge, p);
            if (p < q) {
                if (separators && !x.empty()) {
                    // Only the far end's x (and y): the last coordinate stays
                    // NaN and the drawn line breaks.
                    x.push_back(points_[q].x);
                    y.push_back(withZ ? points_[q].y : kNaN);
                    z.push_back(kNaN);
                }
                for (uint32_t v : {p, q}) {
                    x.push_back(points_[v].x);
                    y.push_back(points_[v].y);
                    z.push_back(points_[v].z);
                }
            }
            edge = Next(edge, p);
        } while (edge != static_cast<uint32_t>(first));
    }
    if (x.empty())
        return;
    Store1D(target.X, x);
    Store1D(target.Y, y);
    if (withZ) {
        Store1D(target.Z, z);
        target.twoD = 0;
    } else {
        target.Z.Free();
        target.twoD = 1;
    }
}
