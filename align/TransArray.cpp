// Conversions between a transform and its number arrays: the transform
// vector and the distortion template.
#include "align/TransArray.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "base/Arry.h"
#include "base/Errors.h"

namespace {

double* DoubleAt(Arry& a, uint32_t row, uint32_t column)
{
    const uint32_t index[2] = {row, column};
    return reinterpret_cast<double*>(a.ElemAddress(index, 1));
}

// A count stored as a double: saturating, NaN as 0.
int32_t CountOf(double v)
{
    if (std::isnan(v))
        return 0;
    return static_cast<int32_t>(std::clamp(std::trunc(v), double{INT_MIN}, double{INT_MAX}));
}

// The element values as doubles, converted by the array engine.
Arry DoubleCopy(const Arry& a)
{
    Arry copy;
    copy.InitCopy(a, ArryElemType::Double, 0);
    return copy;
}

} // namespace

void TransToArray(const TRANS& t, Arry& array)
{
    if (!array.IsEmpty() && array.Rank() != 1)
        throw ArryError(ArryErrorCode::Only1D, &array, array.Rank());
    if (array.ElemType() != ArryElemType::Double || array.GetElemCount() != 23)
        array.Init1D(ArryElemType::Double, 23);
    const double v[23] = {static_cast<double>(t.order), t.A, t.B, t.C, t.D, t.E, t.F, t.G, t.H,
                          t.I, t.J, t.K, t.L, t.M, t.N, t.O, t.P, static_cast<double>(t.nr),
                          static_cast<double>(t.nm), static_cast<double>(t.id), t.sig, t.sx, t.sy};
    double* out = reinterpret_cast<double*>(array.Data());
    std::copy(v, v + 23, out);
}

void TransFromArray(TRANS& t, const Arry& array)
{
    if (array.Rank() != 1)
        throw ArryError(ArryErrorCode::Only1D, &array, array.Rank());
    const Arry copy = DoubleCopy(array);
    const double* in = reinterpret_cast<const double*>(copy.Data());
    const uint64_t n = copy.GetElemCount();
    const auto at = [&](uint64_t i) { return i < n ? in[i] : 0.0; };
    t.order = CountOf(at(0));
    double* coeffs[16] = {&t.A, &t.B, &t.C, &t.D, &t.E, &t.F, &t.G, &t.H,
                          &t.I, &t.J, &t.K, &t.L, &t.M, &t.N, &t.O, &t.P};
    for (uint64_t i = 0; i < 16; ++i)
        *coeffs[i] = at(1 + i);
    t.nr = CountOf(at(17));
    t.nm = CountOf(at(18));
    t.id = CountOf(at(19));
    t.sig = at(20);
    t.sx = at(21);
    t.sy = at(22);
}

void TransDistortionToArray(const TRANS& t, Arry& array)
{
    const int32_t extents[2] = {2, 6};
    array.InitN(ArryElemType::Double, 2, extents);
    const double rows[2][6] = {{kDistortionMarker, t.D, t.E, t.F, t.G, t.H},
                               {0.0, t.L, t.M, t.N, t.O, t.P}};
    for (uint32_t r = 0; r < 2; ++r)
        for (uint32_t c = 0; c < 6; ++c)
            *DoubleAt(array, r, c) = rows[r][c];
}

void TransSetDistortion(TRANS& t, const Arry* array)
{
    int32_t extents[Arry::kMaxRank] = {};
    // A template too small to hold both rows is no template.
    if (!array || array->Rank() != 2 || array->GetExtents(extents) != 2 || extents[0] < 2 ||
        extents[1] < 6) {
        TransDropDistortion(t);
        return;
    }
    Arry copy = DoubleCopy(*array);
    double* x[5] = {&t.D, &t.E, &t.F, &t.G, &t.H};
    double* y[5] = {&t.L, &t.M, &t.N, &t.O, &t.P};
    for (uint32_t c = 1; c <= 5; ++c) {
        *x[c - 1] = *DoubleAt(copy, 0, c);
        *y[c - 1] = *DoubleAt(copy, 1, c);
    }
    t.order = 4;
}

void TRANS::FromDistortionTemplate(const Arry& distortionTemplate)
{
    // A transform that holds no alignment yet (order 0, all zero) would map
    // every point onto one once it has order 4: its linear part becomes the
    // identity first.
    if (order == 0) {
        A = C = I = J = 0.0;
        B = K = 1.0;
    }
    TransSetDistortion(*this, &distortionTemplate);
}
