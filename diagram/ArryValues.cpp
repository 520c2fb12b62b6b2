// Arrays as vectors of doubles and back.
#include "diagram/ArryValues.h"

#include <cmath>
#include <cstring>

#include "base/Arry.h"

double ArryAt2(const Arry& a, uint32_t i, uint32_t j)
{
    const uint32_t idx[2] = {i, j};
    const uint8_t* p = a.ElemAddress(idx, 1);
    if (a.ElemType() == ArryElemType::Double) {
        double v;
        std::memcpy(&v, p, sizeof v);
        return v;
    }
    Arry copy;
    copy.InitCopy(a, ArryElemType::Double, 0);
    double v;
    std::memcpy(&v, copy.ElemAddress(idx, 1), sizeof v);
    return v;
}

std::vector<double> ArryToVector(const Arry& a)
{
    std::vector<double> v;
    if (a.IsEmpty())
        return v;
    Arry d;
    d.InitCopy(a, ArryElemType::Double, 0);
    if (d.Rank() == 1) {
        const uint32_t n = d.GetDimSize(0);
        v.reserve(n);
        for (uint32_t i = 0; i < n; ++i)
            v.push_back(d.GetDouble1D(i));
    } else if (d.Rank() == 2) {
        const uint32_t n0 = d.GetDimSize(0), n1 = d.GetDimSize(1);
        v.reserve(static_cast<size_t>(n0) * n1);
        for (uint32_t j = 0; j < n1; ++j)
            for (uint32_t i = 0; i < n0; ++i) {
                const uint32_t idx[2] = {i, j};
                double x;
                std::memcpy(&x, d.ElemAddress(idx, 1), sizeof x);
                v.push_back(x);
            }
    }
    return v;
}

void VectorToArry(Arry& out, const std::vector<double>& v)
{
    if (v.empty()) {
        out.Free();
        return;
    }
    out.Init1D(ArryElemType::Double, static_cast<uint32_t>(v.size()));
    for (uint32_t i = 0; i < v.size(); ++i)
        std::memcpy(out.Elem1D(i), &v[i], sizeof(double));
}

void VectorToMatrix(Arry& out, const std::vector<double>& v, uint32_t n0, uint32_t n1)
{
    if (n0 == 0 || n1 == 0 || v.size() < static_cast<size_t>(n0) * n1) {
        out.Free();
        return;
    }
    const int32_t extents[2] = {static_cast<int32_t>(n0), static_cast<int32_t>(n1)};
    out.InitN(ArryElemType::Double, 2, extents);
    for (uint32_t j = 0; j < n1; ++j)
        for (uint32_t i = 0; i < n0; ++i) {
            const uint32_t idx[2] = {i, j};
            std::memcpy(out.ElemAddress(idx, 1), &v[static_cast<size_t>(j) * n0 + i], sizeof(double));
        }
}

double FractionalIndexOf(const std::vector<double>& t, double c)
{
    const size_t n = t.size();
    if (n < 2)
        return 0;
    const bool ascending = t[n - 1] >= t[0];
    for (size_t k = 0; k + 1 < n; ++k) {
        const double a = t[k], b = t[k + 1];
        const bool inside = ascending ? (c >= a && c <= b) : (c <= a && c >= b);
        if (inside && std::isfinite(a) && std::isfinite(b))
            return b == a ? static_cast<double>(k) : static_cast<double>(k) + (c - a) / (b - a);
    }
    const bool below = ascending ? c < t[0] : c > t[0];
    return below ? 0.0 : static_cast<double>(n - 1);
}
