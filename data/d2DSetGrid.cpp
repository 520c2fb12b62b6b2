// Coordinate lists and grids of a data set. A list becomes a grid by sorting
// its points by X, then Y: when the points form a full lattice the sorted
// values are the grid, otherwise each point is placed at the nearest node of
// the axes made of the distinct X and Y values.
#include "data/d2DSet.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "base/ArryDoubles.h"
#include "base/Errors.h"

namespace {

// The values in the given shape as an array of the element type.
Arry Typed(const std::vector<double>& v, ArryElemType type, int rank, const int32_t* extents)
{
    Arry d;
    d.InitN(ArryElemType::Double, rank, extents);
    std::memcpy(d.Data(), v.data(), sizeof(double) * v.size());
    Arry typed;
    typed.InitCopy(d, type, 0);
    return typed;
}

Arry Typed1D(const std::vector<double>& v, ArryElemType type)
{
    const int32_t n = static_cast<int32_t>(v.size());
    return Typed(v, type, 1, &n);
}

// Replaces the three arrays at once, so a failure leaves the set whole.
void Replace(Arry& x, Arry& y, Arry& z, Arry nx, Arry ny, Arry nz)
{
    x.Swap(nx);
    y.Swap(ny);
    z.Swap(nz);
}

// The distinct values of an ascending list (NaN left out).
std::vector<double> Axis(std::vector<double> v)
{
    v.erase(std::remove_if(v.begin(), v.end(), [](double t) { return std::isnan(t); }), v.end());
    std::sort(v.begin(), v.end());
    v.erase(std::unique(v.begin(), v.end()), v.end());
    return v;
}

// Nearest node of the ascending axis (the values lie on it), -1 for NaN.
int64_t Node(const std::vector<double>& axis, double v)
{
    if (std::isnan(v) || axis.empty())
        return -1;
    const auto it = std::lower_bound(axis.begin(), axis.end(), v);
    return std::min<int64_t>(it - axis.begin(), static_cast<int64_t>(axis.size()) - 1);
}

}  // namespace

const char* d2DSet::MakeGrid()
{
    if (!(GetShape() & DSS_Points))
        return "Der Datensatz hat nicht die Form einer 3D Koordinatenliste!";
    try {
        std::vector<double> xs = ArryDoubles(X), ys = ArryDoubles(Y), zs = ArryDoubles(Z);
        const size_t h = xs.size();
        // Sort key X + d·Y with d small enough that Y only orders equal X.
        double sx = 0.0, sy = 0.0;
        for (size_t i = 0; i < h; ++i) {
            sx += std::fabs(xs[i]);
            sy += std::fabs(ys[i]);
        }
        double d = 1e-7 * sx;
        d = d / (sy + 1e-300 + d * 1e-300);
        Arry key;
        key.Init1D(ArryElemType::Double, static_cast<uint32_t>(h));
        double* kv = reinterpret_cast<double*>(key.Data());
        for (size_t i = 0; i < h; ++i)
            kv[i] = xs[i] + d * ys[i];
        Arry order;
        order.InitSortOrIndices(key, 0);
        const int32_t* idx = reinterpret_cast<const int32_t*>(order.Data());
        std::vector<double> sxv(h), syv(h), szv(h);
        for (size_t i = 0; i < h; ++i) {
            sxv[i] = xs[idx[i]];
            syv[i] = ys[idx[i]];
            szv[i] = zs[idx[i]];
        }
        // X groups: places where Y does not rise (cyclically).
        size_t groups = 0;
        for (size_t i = 0; i < h; ++i) {
            if (syv[(i + 1) % h] <= syv[i])
                ++groups;
        }
        if (groups > 0 && h % groups == 0) {
            const size_t m = h / groups;
            std::vector<double> nx(groups), ny(syv.begin(), syv.begin() + m);
            for (size_t g = 0; g < groups; ++g)
                nx[g] = sxv[g * m];
            const int32_t ext[2] = {static_cast<int32_t>(groups), static_cast<int32_t>(m)};
            Replace(X, Y, Z, Typed1D(nx, X.ElemType()), Typed1D(ny, Y.ElemType()),
                    Typed(szv, Z.ElemType(), 2, ext));
            return nullptr;
        }
        const std::vector<double> ax = Axis(sxv), ay = Axis(syv);
        if (ax.empty() || ay.empty())
            return "Der Datensatz hat nicht die Form einer 3D Koordinatenliste!";
        std::vector<double> grid(ax.size() * ay.size(), NAN);
        // From the last point to the first, so the first point of a node wins.
        for (size_t i = h; i-- > 0;) {
            const int64_t ix = Node(ax, sxv[i]), iy = Node(ay, syv[i]);
            if (ix >= 0 && iy >= 0)
                grid[static_cast<size_t>(ix) * ay.size() + static_cast<size_t>(iy)] = szv[i];
        }
        const int32_t ext[2] = {static_cast<int32_t>(ax.size()), static_cast<int32_t>(ay.size())};
        Replace(X, Y, Z, Typed1D(ax, X.ElemType()), Typed1D(ay, Y.ElemType()),
                Typed(grid, Z.ElemType(), 2, ext));
        return nullptr;
    } catch (const AnyError& e) {
        // The error's text goes with the error: the caller gets a copy that
        // lasts until the next failure.
        static std::string message;
        message = e.What();
        return message.c_str();
    } catch (...) {
        return "Ausnahmefehler";
    }
}

const char* d2DSet::MakeLine(bool byY)
{
    if (!(GetShape() & DSS_Grid))
        return "Der Datensatz hat nicht die Form eines 3D-Rasters!";
    const std::vector<double> xs = ArryDoubles(X), ys = ArryDoubles(Y), zs = ArryDoubles(Z);
    const size_t b = xs.size(), c = ys.size();
    std::vector<double> nx(b * c), ny(b * c), nz(b * c);
    for (size_t k = 0; k < b * c; ++k) {
        const size_t i = byY ? k % b : k / c;
        const size_t j = byY ? k / b : k % c;
        nx[k] = xs[i];
        ny[k] = ys[j];
        nz[k] = zs[i * c + j];
    }
    Replace(X, Y, Z, Typed1D(nx, X.ElemType()), Typed1D(ny, Y.ElemType()), Typed1D(nz, Z.ElemType()));
    return nullptr;
}
