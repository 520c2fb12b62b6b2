// Two-dimensional Levenberg-Marquardt fit (see LevenMarq2DFit.h): the point
// walk over the value grid with x fastest; the iteration is the one of
// LevenMarqFit.
#include "base/LevenMarq2DFit.h"

#include <cmath>

#include "base/Arry.h"
#include "base/Errors.h"

LevenMarq2DFit::LevenMarq2DFit(double* params, int count, int16_t* freeFlags, FitModel2DFn model,
                               FitConstraintFn constraint, void* user)
    : LevenMarqFit(params, count, freeFlags, model, constraint, user)
{
    valueIter_.Clear();
}

void LevenMarq2DFit::SetData(const Arry* x, const Arry* y, const Arry* values,
                             const Arry* weights)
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
    FitRequireDouble(values);
    FitRequireDouble(weights);
    Arr1DIter xi;
    Arr1DIter yi;
    Arr2DIter vi;
    xi.Init(x);
    yi.Init(y);
    vi.Init(values);
    // The walk wraps x at its count and then steps y: x must match the rows
    // exactly, or x and the grid drift apart and y runs past its end.
    const uint32_t columns = vi.Lane(0).count;
    const uint32_t rows = vi.Lane(1).count ? vi.Lane(1).count : 1;
    if (!values || xi.Count() != columns)
        throw ArryError(ArryErrorCode::SizeMismatch, x, static_cast<int32_t>(xi.Count()));
    if (yi.Count() < rows)
        throw ArryError(ArryErrorCode::SizeMismatch, y, static_cast<int32_t>(yi.Count()));
    BindWeights(weights, FitCursorElems(vi));
    xIter_ = xi;
    yIter_ = yi;
    valueIter_ = vi;
}

bool LevenMarq2DFit::Rewind()
{
    if (!CoeffFit::Rewind())
        return false;
    valueIter_.Rewind();
    return true;
}

FitPointCode LevenMarq2DFit::NextPoint(double* value, double* derivatives, const double* params,
                                       double* weight2)
{
    if (valueIter_.Done())
        return FitPointEnd;
    *value = FitLoad(valueIter_.Ptr());
    const bool skipped = std::isnan(*value);
    if (!skipped)
        model2D_(FitLoad(xIter_.Ptr()), FitLoad(yIter_.Ptr()), params, value, derivatives, count_,
                 user_);
    xIter_.Advance();
    if (xIter_.AtEnd()) {
        xIter_.Rewind();
        yIter_.Advance();
    }
    valueIter_.Step();
    const bool weighted = weightIter_.Ptr() != nullptr;
    if (skipped) {
        if (weighted)
            weightIter_.Step();
        return FitPointSkipped;
    }
    return weighted ? WeightedPoint(weight2) : FitPointPlain;
}
