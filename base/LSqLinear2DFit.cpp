// Two-dimensional linear least squares (see LSqLinear2DFit.h): the point walk
// over a grid (x fastest, y stepping when x wraps) or a list (x and y stepping
// together), and the polynomial basis.
#include "base/LSqLinear2DFit.h"

#include <cmath>

#include "base/Arry.h"
#include "base/Errors.h"
#include "base/LSqNormalEq.h"

void Poly2DBasis(double x, double y, double* values, int count)
{
    if (count <= 0)
        return;
    const int root = static_cast<int>(std::sqrt(8.0 * count + 1.0));
    const int k = (root - 3) / 2;
    int n = 0;
    double yp = 1.0;
    for (int py = 0; py <= k; ++py) {
        double v = yp;
        for (int px = 0; px <= k - py; ++px) {
            values[n++] = v;
            v *= x;
        }
        yp *= y;
    }
}

LSqLinear2DFit::LSqLinear2DFit(double* params, int count, int16_t* freeFlags, FitBasis2DFn basis)
    : CoeffFit(params, count, freeFlags), basis_(basis ? basis : Poly2DBasis)
{
    valueIter_.Clear();
}

void LSqLinear2DFit::SetData(const Arry* x, const Arry* y, const Arry* z, const Arry* weights)
{
    if (!x) {
        xIter_.Clear();
        yIter_.Clear();
        valueIter_.Clear();
        weightIter_.Clear();
        return;
    }
    FitRequireDouble(x);
    FitRequireDouble(y);
    FitRequireDouble(z);
    FitRequireDouble(weights);
    Arr1DIter xi;
    Arr1DIter yi;
    Arr2DIter zi;
    xi.Init(x);
    yi.Init(y);
    zi.Init(z);
    if (!z)
        throw ArryError(ArryErrorCode::SizeMismatch, x, 0);
    const uint64_t points = FitCursorElems(zi);
    // The walk wraps x at its count; in a grid it must match the rows, in a
    // list x and y are read once per z and must not run out first.
    const bool list = zi.Lane(1).byteStep == 0;
    const uint64_t needY = list ? points : zi.Lane(1).count;
    const bool xFits = list ? xi.Count() >= points : xi.Count() == zi.Lane(0).count;
    if (!xFits)
        throw ArryError(ArryErrorCode::SizeMismatch, x, static_cast<int32_t>(xi.Count()));
    if (yi.Count() < needY)
        throw ArryError(ArryErrorCode::SizeMismatch, y, static_cast<int32_t>(yi.Count()));
    BindWeights(weights, points);
    xIter_ = xi;
    yIter_ = yi;
    valueIter_ = zi;
}

bool LSqLinear2DFit::Rewind()
{
    if (!CoeffFit::Rewind())
        return false;
    valueIter_.Rewind();
    return true;
}

void LSqLinear2DFit::Solve()
{
    LSqNormalEq eq(*this, normal_.get());
    freeCount_ = eq.FreeCount();
    if (!Rewind())
        ThrowMathError(kLinFitNoDataText);
    double* f = eq.Values();
    const bool weighted = weightIter_.Ptr() != nullptr;
    const bool list = valueIter_.Lane(1).byteStep == 0;
    while (!valueIter_.Done()) {
        double w2 = 1.0;
        if (weighted) {
            const double w = NextWeight();
            w2 = w * w;
        }
        const double m = FitLoad(valueIter_.Ptr());
        if (w2 != 0.0 && !std::isnan(m)) {
            basis_(FitLoad(xIter_.Ptr()), FitLoad(yIter_.Ptr()), f, count_);
            eq.Add(m, w2);
        }
        xIter_.Advance();
        if (xIter_.AtEnd()) {
            xIter_.Rewind();
            yIter_.Advance();
        } else if (list) {
            yIter_.Advance();
        }
        valueIter_.Step();
    }
    eq.Solve();
}
