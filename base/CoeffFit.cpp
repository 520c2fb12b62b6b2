// The shared part of the fit engines: parameters, free flags, data cursors
// and the normal matrix (see CoeffFit.h).
#include "base/CoeffFit.h"

#include "base/Arry.h"
#include "base/Errors.h"

// Holds the state that fit engines share: the caller's parameters and free flags, the normal
// matrix, and cursors over x, y and weights. SetData checks the arrays and binds the cursors, and
// Rewind returns them to the start for another walk. A negated freeCount_ carries the restart
// request from the constructor or SetFreeFlags.
void FitRequireDouble(const Arry* array)
{
    if (array && array->ElemType() != ArryElemType::Double)
        throw ArryError(ArryErrorCode::BadType, array, static_cast<int32_t>(array->ElemType()));
}

uint64_t FitCursorElems(const Arr2DIter& it)
{
    // A lane 1 count of 0 still means one row: counts 5 and 0 give 5, 4 and 3 give 12.
    const uint64_t rows = it.Lane(1).count ? it.Lane(1).count : 1;
    return static_cast<uint64_t>(it.Lane(0).count) * rows;
}

CoeffFit::CoeffFit(double* params, int count, int16_t* freeFlags)
    : count_(count), freeFlags_(freeFlags), params_(params)
{
    if (count < 0)
        throw ArryError(ArryErrorCode::BadSize, count);
    // Sized for all parameters, not just the free ones, so SetFreeFlags can free more without
    // reallocating.
    normal_.reset(AllocMatrix(count, count));
    freeCount_ = -CountFree();
}

CoeffFit::CoeffFit(const UserFunctionParams& function)
    : CoeffFit(function.values, function.count, function.freeFlags)
{
}

CoeffFit::~CoeffFit() = default;

int CoeffFit::CountFree() const
{
    if (!freeFlags_)
        return count_;
    int n = 0;
    for (int i = 0; i < count_; ++i)
        n += freeFlags_[i] != 0;
    return n;
}

int CoeffFit::SetFreeFlags(int16_t* freeFlags)
{
    freeFlags_ = freeFlags;
    const int n = CountFree();
    freeCount_ = -n;
    return n;
}

void CoeffFit::SetData(const Arry* x, const Arry* y, const Arry* weights)
{
    if (!x) {
        xIter_.Clear();
        yIter_.Clear();
        weightIter_.Clear();
        return;
    }
    FitRequireDouble(x);
    FitRequireDouble(y);
    FitRequireDouble(weights);
    Arr1DIter xi;
    Arr1DIter yi;
    xi.Init(x);
    yi.Init(y);
    // The walk reads one y per x; a shorter y would be read past its end.
    if (yi.Count() < xi.Count())
        throw ArryError(ArryErrorCode::SizeMismatch, y, static_cast<int32_t>(yi.Count()));
    // The checks run on local cursors and this is the last to throw, so a rejected array leaves
    // the previous binding whole.
    BindWeights(weights, xi.Count());
    xIter_ = xi;
    yIter_ = yi;
}

void CoeffFit::BindWeights(const Arry* weights, uint64_t points)
{
    Arr2DIter wi;
    wi.Init(weights);
    if (weights && FitCursorElems(wi) < points)
        throw ArryError(ArryErrorCode::SizeMismatch, weights,
                        static_cast<int32_t>(FitCursorElems(wi)));
    weightIter_ = wi;
}

double CoeffFit::NextWeight()
{
    // Checks neither binding nor end: call it at most once per point, with weights bound.
    const double w = FitLoad(weightIter_.Ptr());
    weightIter_.Step();
    return w;
}

bool CoeffFit::Rewind()
{
    if (!xIter_.IsBound())
        return false;
    xIter_.Rewind();
    yIter_.Rewind();
    weightIter_.Rewind();
    return true;
}
