// The step of a Levenberg-Marquardt iteration and the verdict on its trial
// (see LevenMarqFit.h). A parameter whose derivative is 0 at every point
// (unused by the model, or an exponential that underflowed) makes the
// damped system singular: with holding on, the step then holds it and moves
// the others. A trial that lost points is compared on the points both it
// and the best point count.
#include "base/LevenMarqFit.h"

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "base/Errors.h"
#include "base/FitMatrix.h"

int LevenMarqFit::TrialIsBetter(double c, int nf)
{
    if (!(bestChiSquare_ > c))
        return 0;
    // An engine skips the points its model cannot evaluate; a trial that
    // lost points has a smaller sum for that alone.
    const bool tooFew = holdWithoutInfluence_ && pointCount_ < static_cast<uint64_t>(nf);
    if (pointCount_ >= bestPoints_ && !tooFew)
        return 1;
    if (!holdWithoutInfluence_ || tooFew)
        return -1;
    return CompareOnCommonPoints();
}

void LevenMarqFit::PointChi(std::vector<double>& chi, std::vector<char>* overflowed)
{
    chi.clear();
    if (overflowed)
        overflowed->clear();
    double* d = derivs_.get();
    Rewind();
    BeginPointWalk();
    for (;;) {
        double r = 0.0;
        double w2 = 1.0;
        if (overflowed)
            std::feclearexcept(FE_OVERFLOW);
        const FitPointCode code = NextPoint(&r, d, params_, &w2);
        if (code == FitPointEnd)
            break;
        if (overflowed)
            overflowed->push_back(std::fetestexcept(FE_OVERFLOW) != 0);
        if (code == FitPointSkipped) {
            chi.push_back(std::numeric_limits<double>::quiet_NaN());
            continue;
        }
        if (code != FitPointWeighted)
            w2 = 1.0;
        r *= residualScale_;
        chi.push_back(r * r * w2);
    }
}

int LevenMarqFit::CompareOnCommonPoints()
{
    // The trial's points, each watched for an overflow when the walk raised
    // one, then the best point's, its values put where the model reads them.
    std::vector<double> trialChi;
    std::vector<double> bestChi;
    std::vector<char> overflowed;
    const std::vector<double> trial(params_, params_ + count_);
    try {
        PointChi(trialChi, walkOverflowed_ ? &overflowed : nullptr);
        std::copy(saved_.get(), saved_.get() + count_, params_);
        PointChi(bestChi, nullptr);
    } catch (...) {
        std::copy(trial.begin(), trial.end(), params_);
        throw;
    }
    std::copy(trial.begin(), trial.end(), params_);
    if (trialChi.size() != bestChi.size())
        return -1;
    // Lost to the model's domain (its boundary moved over them): better when
    // the points that both count fit better. Lost to an overflow: no fit.
    double trialSum = 0.0;
    double bestSum = 0.0;
    for (size_t i = 0; i < trialChi.size(); ++i) {
        const bool inTrial = !std::isnan(trialChi[i]);
        const bool inBest = !std::isnan(bestChi[i]);
        if (!inTrial && inBest && i < overflowed.size() && overflowed[i])
            return -1;
        if (inTrial && inBest) {
            trialSum += trialChi[i];
            bestSum += bestChi[i];
        }
    }
    return trialSum < bestSum ? 1 : 0;
}

std::vector<int> LevenMarqFit::HeldParams(int nf) const
{
    std::vector<int> held;
    for (int j = 1; j <= nf; ++j)
        if (alpha_.get()[j][j] == 0.0)
            held.push_back(freeIdx_[static_cast<size_t>(j - 1)]);
    return held;
}

void LevenMarqFit::SolveStep(int nf, double* d)
{
    double** a = normal_.get();
    double** alpha = alpha_.get();
    for (int j = 1; j <= nf; ++j) {
        for (int k = 1; k <= nf; ++k)
            a[j][k] = alpha[j][k];
        a[j][j] = alpha[j][j] * (1.0 + lambda_);
    }
    try {
        GaussJordan(a, nf, d);
        return;
    } catch (const MathError&) {
        // Zero curvature means a derivative column of exact zeros: the
        // parameter has no influence here and its gradient is 0 too.
        std::vector<int> moving;
        std::vector<int> held;
        for (int j = 1; j <= nf; ++j)
            (alpha[j][j] == 0.0 ? held : moving).push_back(j);
        // Without a single point it is the data that are missing.
        if (!holdWithoutInfluence_ || held.empty() || bestPoints_ == 0)
            throw;
        if (moving.empty()) {
            for (int& j : held)
                j = freeIdx_[static_cast<size_t>(j - 1)];
            throw NoInfluenceError(std::move(held));
        }
        const int m = static_cast<int>(moving.size());
        double* b = trialBeta_.get();
        for (int r = 1; r <= m; ++r) {
            const int j = moving[static_cast<size_t>(r - 1)];
            for (int c = 1; c <= m; ++c)
                a[r][c] = alpha[j][moving[static_cast<size_t>(c - 1)]];
            a[r][r] = alpha[j][j] * (1.0 + lambda_);
            b[r] = beta_.get()[j];
        }
        GaussJordan(a, m, b);
        for (int j = 1; j <= nf; ++j)
            d[j] = 0.0;
        for (int r = 1; r <= m; ++r)
            d[moving[static_cast<size_t>(r - 1)]] = b[r];
    }
}
