// The Levenberg-Marquardt iteration (see LevenMarqFit.h). Each iteration
// solves the damped normal equations (alpha + lambda·diag(alpha))·d = beta,
// tries a + d, keeps it when the chi-square fell (lambda / 10) and otherwise
// raises lambda tenfold. Converged after two successive relative changes
// below tol, once a step was taken (or the start is a minimum already); a
// run that ends without a step has failed.
#include "base/LevenMarqFit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "base/Errors.h"
#include "base/ProgressInfo.h"

namespace {

constexpr double kStartLambda = 0.001;
constexpr double kMaxLambda = 1e100;

}  // namespace

bool LevenMarqFit::NeedsRestart()
{
    if (freeCount_ < 0 || layoutFree_ < 0)
        return true;
    // Flags changed without a restart: alpha and beta belong to another set
    // of free parameters and cannot be continued from.
    const int nf = FreeList(scratchIdx_.get());
    return nf != layoutFree_ ||
           std::memcmp(scratchIdx_.get(), freeIdx_.get(), sizeof(int) * static_cast<size_t>(nf)) != 0;
}

void LevenMarqFit::StartAfresh()
{
    lambda_ = kStartLambda;
    judgeStart_ = true;
    startIsMinimum_ = false;
    ResetScales();
    layoutFree_ = FreeList(freeIdx_.get());
    AlphaBeta(params_, alpha_.get(), beta_.get());
    if (SumsOutOfRange(layoutFree_)) {
        ChooseScales(layoutFree_);
        if (scaled_)
            AlphaBeta(params_, alpha_.get(), beta_.get());
    }
    bestChiSquare_ = chiSquare_;
    bestPoints_ = pointCount_;
    freeCount_ = layoutFree_;
}

void LevenMarqFit::RestoreSaved()
{
    const double* s = saved_.get();
    for (int i = 0; i < count_; ++i)
        params_[i] = s[i];
}

int LevenMarqFit::Iterate(int maxIter, double tolerance, ProgressInfo* progress)
{
    double* s = saved_.get();
    for (int i = 0; i < count_; ++i)
        s[i] = params_[i];
    iterations_ = 0;
    noStep_ = false;
    moved_ = StartsAtFittedPoint();
    try {
        if (NeedsRestart())
            StartAfresh();
        if (freeCount_ == 0) {
            RestoreSaved();
            return 0;
        }
        // No chi-square of fewer points than free parameters is a fit: with
        // no point at all it is 0 and would pass for a perfect one.
        if (holdWithoutInfluence_ && bestPoints_ < static_cast<uint64_t>(freeCount_)) {
            char text[AnyError::kMessageSize];
            std::snprintf(text, sizeof text, kTooFewPointsText, static_cast<int>(bestPoints_), freeCount_);
            throw MathError(text);
        }
        if (progress) {
            progress->SetTextFormat("%%d von maximal %d Iterationen durchgeführt", maxIter);
            progress->SetRange(0, maxIter);
            progress->EnsureWindow();
        }
        if (maxIter <= 0) {
            RestoreSaved();
            return 0;
        }
        int n = RunIterations(maxIter, tolerance, progress);
        iterations_ = n;
        RestoreSaved();
        NoteFittedPoint();
        if (holdWithoutInfluence_ && n != 0) {
            // A parameter without influence at the best point (an exponential
            // that underflowed, from the start or on the way) is held by the
            // steps; the run is no fit of it and names it, so that the user
            // can start it anew.
            std::vector<int> held = HeldParams(freeCount_);
            // A run that drifted to where parameters act only together or
            // not at all (a step far off the data, a flat line) names them
            // too: it ended on no fit of them.
            // A run that took no step says so first: it ended where it
            // started, wherever that is.
            std::vector<int> collinear;
            if (!noStep_)
                collinear = CollinearParams(freeCount_);
            if (!collinear.empty()) {
                held.insert(held.end(), collinear.begin(), collinear.end());
                std::sort(held.begin(), held.end());
                throw NoInfluenceError(std::move(held), true);
            }
            if (!held.empty())
                throw NoInfluenceError(std::move(held));
            if (!converged_ && lastRefusedForPoints_)
                throw MathError(kPointsLostText);
            if (noStep_)
                throw MathError(kNoStepText);
        }
        // A best chi-square that is not a finite number means no trial was
        // ever comparable: never report that as a finished fit.
        if (n > 0 && !std::isfinite(bestChiSquare_))
            n = -n;
        iterations_ = n;
        return n;
    } catch (...) {
        // The caller gets the best parameters found, not the trial that failed.
        RestoreSaved();
        NoteFittedPoint();
        if (freeCount_ > 0)
            chiSquare_ = bestChiSquare_;
        throw;
    }
}

int LevenMarqFit::RunIterations(int maxIter, double tolerance, ProgressInfo* progress)
{
    const int nf = freeCount_;
    const int* idx = freeIdx_.get();
    double** a = normal_.get();
    double** alpha = alpha_.get();
    double* beta = beta_.get();
    double* trialBeta = trialBeta_.get();
    double* d = step_.get();
    double* s = saved_.get();
    int n = 0;
    double prevChange = 1.0;
    converged_ = false;
    lastRefusedForPoints_ = false;
    for (;;) {
        for (int j = 1; j <= nf; ++j)
            d[j] = beta[j];
        SolveStep(nf, d);
        // A start that the model's own linear picture holds for the
        // minimum (its first step after a restart promises less than the
        // tolerance of the chi-square: values typed in from a fit) may
        // converge as a run that moved; one whose first step promises more
        // must take a step. Later runs of the same start keep the verdict:
        // their damping has grown and promises nothing.
        if (judgeStart_) {
            double promised = 0.0;
            for (int j = 1; j <= nf; ++j)
                promised += d[j] * beta[j];
            startIsMinimum_ = promised <= tolerance * bestChiSquare_;
            judgeStart_ = false;
        }
        if (scaled_) {
            const double* stepScale = stepScale_.get();
            for (int j = 0; j < nf; ++j)
                params_[idx[j]] = s[idx[j]] + d[j + 1] * stepScale[idx[j]];
        } else {
            for (int j = 0; j < nf; ++j)
                params_[idx[j]] = s[idx[j]] + d[j + 1];
        }
        if (constraint_)
            constraint_(params_, freeFlags_, count_, user_);
        AlphaBeta(params_, a, trialBeta);
        // Residuals whose squares underflow (data of 1e-170, or a fit that
        // came far closer than its start) are summed at a larger scale.
        for (int again = 0; again < 4 && TrialSumUnderflowed(); ++again) {
            Rescale(300, nf);
            AlphaBeta(params_, a, trialBeta);
        }
        iterations_ = ++n;

        const double c = chiSquare_;
        if (c > 0.0) {
            const double change = std::fabs(c - bestChiSquare_) / c;
            if (change < tolerance && prevChange < tolerance && (moved_ || startIsMinimum_)) {
                converged_ = true;
                break;
            }
            prevChange = change;
        } else if (c <= 0.0 && pointCount_ > 0 && !walkNonZero_) {
            n = maxIter;  // a perfect fit: every residual is 0
        }
        // A NaN trial is neither: it is simply not accepted below.
        const int better = TrialIsBetter(c, nf);
        lastRefusedForPoints_ = better < 0;
        if (better > 0) {
            moved_ = true;
            lambda_ *= 0.1;
            bestChiSquare_ = c;
            bestPoints_ = pointCount_;
            for (int j = 1; j <= nf; ++j) {
                for (int k = 1; k <= nf; ++k)
                    alpha[j][k] = a[j][k];
                beta[j] = trialBeta[j];
            }
            for (int i = 0; i < count_; ++i)
                s[i] = params_[i];
        } else {
            chiSquare_ = bestChiSquare_;
            pointCount_ = bestPoints_;
            if (lambda_ < kMaxLambda) {
                lambda_ *= 10.0;
            } else {
                n = -n;
                break;
            }
        }
        if (progress) {
            progress->SetPosRel(1);
            if (progress->IsAborted())
                return -n;
        }
        if (n >= maxIter)
            break;
    }
    // No trial was better than the start (a chi-square of 0 is the best
    // there is, and one that is no number is told apart by the caller).
    if (!moved_ && !startIsMinimum_ && bestChiSquare_ > 0.0 && std::isfinite(bestChiSquare_)) {
        noStep_ = true;
        n = -std::abs(n);
    }
    return n;
}

bool LevenMarqFit::StartsAtFittedPoint() const
{
    if (!fittedValid_)
        return false;
    for (int i = 0; i < count_; ++i)
        if (!(params_[i] == fittedPoint_[static_cast<size_t>(i)]))
            return false;
    return true;
}

void LevenMarqFit::NoteFittedPoint()
{
    if (!moved_)
        return;
    std::copy(saved_.get(), saved_.get() + count_, fittedPoint_.get());
    fittedValid_ = true;
}

