// Arrays as vectors of doubles and back.
#include "diagram/ArryValues.h"

#include <cmath>
#include <cstring>

#include "base/Arry.h"

// Moves numbers between arrays and flat double vectors in which dimension 0 runs fastest. A
// compact rank-2 array keeps dimension 1 contiguous, so both matrix directions transpose. Elements
// that are not doubles are read through a converted copy of the whole array, even for a single
// value. The table lookup at the end works on vectors alone.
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
    if (a.IsEmpty() || a.Rank() < 1 || a.Rank() > 2)
        return v;
    if (a.Rank() == 1 && a.ElemType() == ArryElemType::Double) {
        int64_t step = 0;
        const uint8_t* first = a.FirstElemAddress(&step);
        // Only gapless doubles can be copied directly; any other step falls through to the compact
        // copy.
        if (step == static_cast<int64_t>(sizeof(double))) {
            const double* p = reinterpret_cast<const double*>(first);
            v.assign(p, p + a.GetDimSize(0));
            return v;
        }
    }
    // A compact double copy: dimension 1 is contiguous in a rank-2 array.
    Arry d;
    d.InitCopy(a, ArryElemType::Double, 0);
    const double* p = reinterpret_cast<const double*>(d.FirstElemAddress());
    if (d.Rank() == 1) {
        v.assign(p, p + d.GetDimSize(0));
    } else {
        const uint32_t n0 = d.GetDimSize(0), n1 = d.GetDimSize(1);
        v.resize(static_cast<size_t>(n0) * n1);
        // With n0 = 2 and n1 = 3, element (1, 0) is p[3] and goes to v[1].
        for (uint32_t i = 0; i < n0; ++i)
            for (uint32_t j = 0; j < n1; ++j)
                v[static_cast<size_t>(j) * n0 + i] = p[static_cast<size_t>(i) * n1 + j];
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
    std::memcpy(out.FirstElemAddress(), v.data(), v.size() * sizeof(double));
}

void VectorToMatrix(Arry& out, const std::vector<double>& v, uint32_t n0, uint32_t n1)
{
    // Surplus values in v are ignored; too few free the array instead of leaving elements unset.
    if (n0 == 0 || n1 == 0 || v.size() < static_cast<size_t>(n0) * n1) {
        out.Free();
        return;
    }
    const int32_t extents[2] = {static_cast<int32_t>(n0), static_cast<int32_t>(n1)};
    out.InitN(ArryElemType::Double, 2, extents);
    // A new array is compact with dimension 1 contiguous.
    double* p = reinterpret_cast<double*>(out.FirstElemAddress());
    for (uint32_t i = 0; i < n0; ++i)
        for (uint32_t j = 0; j < n1; ++j)
            p[static_cast<size_t>(i) * n1 + j] = v[static_cast<size_t>(j) * n0 + i];
}

// Takes the first neighbouring pair that encloses c and interpolates: for {0, 10, 30} and c = 15
// the result is 1 + 5 / 20 = 1.25.
double FractionalIndexOf(const std::vector<double>& t, double c)
{
    const size_t n = t.size();
    if (n < 2)
        return 0;
    const bool ascending = t[n - 1] >= t[0];
    for (size_t k = 0; k + 1 < n; ++k) {
        const double a = t[k], b = t[k + 1];
        const bool inside = ascending ? (c >= a && c <= b) : (c <= a && c >= b);
        // Pairs with a non-finite end are skipped, and equal neighbours return k because their
        // difference would be a zero divisor.
        if (inside && std::isfinite(a) && std::isfinite(b))
            return b == a ? static_cast<double>(k) : static_cast<double>(k) + (c - a) / (b - a);
    }
    const bool below = ascending ? c < t[0] : c > t[0];
    return below ? 0.0 : static_cast<double>(n - 1);
}
