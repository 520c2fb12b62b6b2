// The walk of the Levenberg-Marquardt engine over its data points (see
// LevenMarqFit.h): each point's measured value, weight and the model's
// residual and derivatives, and the curvature matrix, gradient and
// chi-square summed over them in blocks (LevenMarqBlockSums.cpp).
#include "base/LevenMarqFit.h"

#include <cfenv>
#include <cmath>
#include <cstdint>

FitPointCode LevenMarqFit::ReadMeasured(double* value)
{
    if (xIter_.AtEnd())
        return FitPointEnd;
    *value = FitLoad(yIter_.Ptr());
    if (!std::isnan(*value))
        return FitPointPlain;
    xIter_.Advance();
    yIter_.Advance();
    if (weightIter_.Ptr() != nullptr)
        weightIter_.Step();
    return FitPointSkipped;
}

FitPointCode LevenMarqFit::PassEvaluated(double* weight2)
{
    xIter_.Advance();
    yIter_.Advance();
    return weightIter_.Ptr() != nullptr ? WeightedPoint(weight2) : FitPointPlain;
}

FitPointCode LevenMarqFit::NextPoint(double* value, double* derivatives, const double* params,
                                     double* weight2)
{
    if (const FitPointCode read = ReadMeasured(value); read != FitPointPlain)
        return read;
    model_(FitLoad(xIter_.Ptr()), params, value, derivatives, count_, user_);
    return PassEvaluated(weight2);
}

void LevenMarqFit::BeginWalk(const double*) {}

void LevenMarqFit::BeginPointWalk() {}

bool LevenMarqFit::RepeatWalk(uint64_t)
{
    return false;
}

bool LevenMarqFit::SumInBlocks(const double*, const int*, int, double**, double*, double&, uint64_t&)
{
    return false;
}

int LevenMarqFit::NextBlock(const double*, const int*, int, double*, double*)
{
    return -1;
}

FitPointCode LevenMarqFit::WeightedPoint(double* weight2)
{
    const double w = NextWeight();
    if (w == 0.0)
        return FitPointSkipped;
    if (w == 1.0)
        return FitPointPlain;
    *weight2 = w * w;
    return FitPointWeighted;
}

void LevenMarqFit::AlphaBeta(const double* params, double** matrix, double* vector)
{
    int* idx = scratchIdx_.get();
    const int nf = FreeList(idx);
    // Accumulated in locals so that a model throwing mid-walk leaves the
    // stored figures of the last whole evaluation.
    double chi = 0.0;
    uint64_t points = 0;
    bool nonZero = false;
    bool summed = false;
    double* d = derivs_.get();
    // Clearing the flag costs far more than reading it (the x87 state is
    // stored and loaded again), and it is rarely set.
    if (std::fetestexcept(FE_OVERFLOW))
        std::feclearexcept(FE_OVERFLOW);
    do {
        for (int j = 1; j <= nf; ++j) {
            double* row = matrix[j];
            for (int l = 1; l <= j; ++l)
                row[l] = 0.0;
            vector[j] = 0.0;
        }
        chi = 0.0;
        points = 0;
        nonZero = false;
        Rewind();
        BeginWalk(params);
        summed = SumInBlocks(params, idx, nf, matrix, vector, chi, points);
        // The walk keeps blocks of points: the free derivatives of each point
        // as a column, its residual and squared weight, and adds a block's
        // products to the sums when it is full.
        double* block = blockDerivs_.get();
        double* residuals = blockResiduals_.get();
        double* weights = blockWeights_.get();
        const double* scale = derivScale_.get();
        int m = 0;
        // An engine that evaluates a block of points at once fills the
        // block itself (unscaled sums only).
        int got = summed || scaled_ ? -1 : NextBlock(params, idx, nf, residuals, block);
        const bool blocks = got >= 0;
        if (blocks) {
            double* squares = blockWeighted_.get();
            for (; got > 0; got = NextBlock(params, idx, nf, residuals, block)) {
                // The squares apart, so that the chain of adds in point order
                // is short and the next block's work overlaps it.
                int any = 0;
                for (int p = 0; p < got; ++p)
                    squares[p] = residuals[p] * residuals[p];
                for (int p = 0; p < got; ++p)
                    any |= residuals[p] != 0.0;
                nonZero |= any != 0;
                for (int p = 0; p < got; ++p)
                    chi += squares[p];
                points += static_cast<uint64_t>(got);
                AddBlock(got, nf, matrix, vector, true);
            }
        }
        while (!summed && !blocks) {
            double r = 0.0;
            double w2 = 1.0;
            const FitPointCode code = NextPoint(&r, d, params, &w2);
            if (code == FitPointEnd)
                break;
            if (code == FitPointSkipped)
                continue;
            if (code != FitPointWeighted)
                w2 = 1.0;
            nonZero |= r != 0.0;
            if (scaled_) {
                r *= residualScale_;
                for (int j = 0; j < nf; ++j)
                    block[j * kBlockPoints + m] = d[idx[j]] * scale[idx[j]];
            } else {
                for (int j = 0; j < nf; ++j)
                    block[j * kBlockPoints + m] = d[idx[j]];
            }
            residuals[m] = r;
            weights[m] = w2;
            chi += r * r * w2;
            ++points;
            if (++m == kBlockPoints) {
                AddBlock(m, nf, matrix, vector);
                m = 0;
            }
        }
        AddBlock(m, nf, matrix, vector);
    } while (RepeatWalk(points));
    for (int j = 2; j <= nf; ++j)
        for (int l = 1; l < j; ++l)
            matrix[l][j] = matrix[j][l];
    walkOverflowed_ = std::fetestexcept(FE_OVERFLOW) != 0;
    // An engine that sums itself tells no residual apart: a sum of 0 is
    // taken for residuals of 0.
    walkNonZero_ = summed ? chi != 0.0 : nonZero;
    walkSummed_ = summed;
    chiSquare_ = chi;
    pointCount_ = points;
}
