// Levenberg-Marquardt iteration (see LevenMarqFit.h). Each iteration solves
// the damped normal equations (alpha + lambda·diag(alpha))·d = beta, tries
// a + d, keeps it when the chi-square fell (lambda / 10) and otherwise raises
// lambda tenfold. Converged after two successive relative changes below tol.
// A parameter whose derivative is 0 at every point (unused by the model, or
// an exponential that underflowed) makes that system singular: with holding
// on, the step then holds it and moves the others.
#include "base/LevenMarqFit.h"

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <utility>

#include "base/Errors.h"
#include "base/ProgressInfo.h"

namespace {

constexpr double kStartLambda = 0.001;
constexpr double kMaxLambda = 1e100;

std::vector<std::string> ParamNumbers(const std::vector<int>& params)
{
    std::vector<std::string> numbers;
    for (int p : params)
        numbers.push_back(std::to_string(p + 1));
    return numbers;
}

} // namespace

const char* const kTooFewPointsText =
    "Zu wenige auswertbare Punkte (%d) für %d freie Parameter!\n"
    "(Ungültige Messwerte, Gewicht 0 oder ein dort nicht berechenbares Modell.)";
const char* const kPointsLostText =
    "Der Fit wurde angehalten: Jeder bessere Schritt verliert Punkte, an denen das Modell nicht berechenbar ist!";
const char* const kNoStepText =
    "Kein Schritt hat die Summe der Fehlerquadrate verkleinert!\n"
    "(Die Parameter sind unverändert; andere Startwerte versuchen.)";

std::string NoInfluenceText(const std::vector<std::string>& names)
{
    std::string list;
    for (const std::string& name : names) {
        if (!list.empty())
            list += ", ";
        list += name;
    }
    return (names.size() == 1 ? "Der Parameter " + list + " hat" : "Die Parameter " + list + " haben") +
           " keinen Einfluss auf das Modell!";
}

NoInfluenceError::NoInfluenceError(std::vector<int> params)
    : MathError(NoInfluenceText(ParamNumbers(params)).c_str()), params_(std::move(params))
{
}

NoInfluenceError::NoInfluenceError(std::vector<int> params, const std::vector<std::string>& names)
    : MathError(NoInfluenceText(names).c_str()), params_(std::move(params))
{
}

LevenMarqFit::LevenMarqFit(double* params, int count, int16_t* freeFlags, FitModelFn model,
                           FitConstraintFn constraint, void* user)
    : CoeffFit(params, count, freeFlags), model_(model), constraint_(constraint), user_(user)
{
    AllocWorkspace();
}

LevenMarqFit::LevenMarqFit(const UserFunctionParams& function, FitModelFn model,
                           FitConstraintFn constraint)
    : LevenMarqFit(function.values, function.count, function.freeFlags, model, constraint,
                   function.evalBlock)
{
}

LevenMarqFit::LevenMarqFit(double* params, int count, int16_t* freeFlags, FitModel2DFn model,
                           FitConstraintFn constraint, void* user)
    : CoeffFit(params, count, freeFlags), model2D_(model), constraint_(constraint), user_(user)
{
    AllocWorkspace();
}

LevenMarqFit::~LevenMarqFit() = default;

void LevenMarqFit::AllocWorkspace()
{
    const int n = count_;
    saved_.reset(AllocVector(n));
    beta_.reset(AllocVector(n));
    trialBeta_.reset(AllocVector(n));
    step_.reset(AllocVector(n));
    alpha_.reset(AllocMatrix(n, n));
    derivs_.reset(new double[static_cast<size_t>(n) + 1]());
    blockDerivs_.reset(new double[(static_cast<size_t>(n) + 1) * kBlockPoints]());
    blockResiduals_.reset(new double[kBlockPoints]());
    blockWeights_.reset(new double[kBlockPoints]());
    blockWeighted_.reset(new double[kBlockPoints]());
    blockColumns_.reset(new const double*[static_cast<size_t>(n) + 1]());
    blockSums_.reset(new double[static_cast<size_t>(n) + 1]());
    freeIdx_.reset(new int[static_cast<size_t>(n) + 1]());
    scratchIdx_.reset(new int[static_cast<size_t>(n) + 1]());
    derivScale_.reset(new double[static_cast<size_t>(n) + 1]());
    stepScale_.reset(new double[static_cast<size_t>(n) + 1]());
    fittedPoint_.reset(new double[static_cast<size_t>(n) + 1]());
    fittedValid_ = false;
    ResetScales();
    layoutFree_ = -1;
    chiSquare_ = -1.0;
    pointCount_ = 0;
}

void LevenMarqFit::Restart()
{
    if (freeCount_ > 0)
        freeCount_ = -freeCount_;
}

void LevenMarqFit::Rebind(const UserFunctionParams& function, FitModelFn model,
                          FitConstraintFn constraint)
{
    model_ = model;
    constraint_ = constraint;
    user_ = function.evalBlock;
    params_ = function.values;
    // A function with another parameter count gets a workspace of its size:
    // the old one would be read and written past the function's arrays.
    if (function.count != count_) {
        if (function.count < 0)
            throw ArryError(ArryErrorCode::BadSize, function.count);
        count_ = function.count;
        normal_.reset(AllocMatrix(count_, count_));
        AllocWorkspace();
    }
    SetFreeFlags(function.freeFlags);
}

int LevenMarqFit::FreeList(int* out) const
{
    int n = 0;
    for (int i = 0; i < count_; ++i)
        if (IsFree(i))
            out[n++] = i;
    return n;
}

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

namespace {

// Two doubles in one vector register; loads and stores go through memcpy.
using DoublePair = double __attribute__((vector_size(16)));

inline DoublePair LoadPair(const double* p)
{
    DoublePair v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline void StorePair(double* p, DoublePair v)
{
    std::memcpy(p, &v, sizeof v);
}

// The four partial sums of a product: lanes of points p and p + 1, and of
// p + 2 and p + 3, over points 0 .. m - 1 (m a multiple of 4).
inline double SumLanes(DoublePair even, DoublePair odd)
{
    return (even[0] + odd[0]) + (even[1] + odd[1]);
}

double BlockDot(const double* a, const double* b, int m)
{
    DoublePair s0 = {0.0, 0.0};
    DoublePair s1 = s0;
    for (int p = 0; p < m; p += 4) {
        s0 += LoadPair(a + p) * LoadPair(b + p);
        s1 += LoadPair(a + p + 2) * LoadPair(b + p + 2);
    }
    return SumLanes(s0, s1);
}

// The sums of a against four columns at once, each summed as BlockDot sums:
// a is read once for all four.
void BlockDot4(const double* a, const double* const* b, int m, double* out)
{
    const DoublePair zero = {0.0, 0.0};
    DoublePair s00 = zero, s01 = zero, s10 = zero, s11 = zero;
    DoublePair s20 = zero, s21 = zero, s30 = zero, s31 = zero;
    const double* b0 = b[0];
    const double* b1 = b[1];
    const double* b2 = b[2];
    const double* b3 = b[3];
    for (int p = 0; p < m; p += 4) {
        const DoublePair lo = LoadPair(a + p);
        const DoublePair hi = LoadPair(a + p + 2);
        s00 += lo * LoadPair(b0 + p);
        s01 += hi * LoadPair(b0 + p + 2);
        s10 += lo * LoadPair(b1 + p);
        s11 += hi * LoadPair(b1 + p + 2);
        s20 += lo * LoadPair(b2 + p);
        s21 += hi * LoadPair(b2 + p + 2);
        s30 += lo * LoadPair(b3 + p);
        s31 += hi * LoadPair(b3 + p + 2);
    }
    out[0] = SumLanes(s00, s01);
    out[1] = SumLanes(s10, s11);
    out[2] = SumLanes(s20, s21);
    out[3] = SumLanes(s30, s31);
}

#if defined(__x86_64__)
// The same sums four lanes to a vector where the processor has AVX2: lane k
// sums the points p with p % 4 == k in the same order, and the lanes are
// added as SumLanes adds them, so the bits are those above.
using DoubleQuad = double __attribute__((vector_size(32)));

__attribute__((target("avx2"))) inline DoubleQuad LoadQuad(const double* p)
{
    DoubleQuad v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

__attribute__((target("avx2"))) inline double SumQuad(DoubleQuad s)
{
    return (s[0] + s[2]) + (s[1] + s[3]);
}

__attribute__((target("avx2"))) double BlockDotWide(const double* a, const double* b, int m)
{
    DoubleQuad s = {0.0, 0.0, 0.0, 0.0};
    for (int p = 0; p < m; p += 4)
        s += LoadQuad(a + p) * LoadQuad(b + p);
    return SumQuad(s);
}

__attribute__((target("avx2"))) void BlockDot4Wide(const double* a, const double* const* b, int m, double* out)
{
    DoubleQuad s0 = {0.0, 0.0, 0.0, 0.0};
    DoubleQuad s1 = s0, s2 = s0, s3 = s0;
    const double* b0 = b[0];
    const double* b1 = b[1];
    const double* b2 = b[2];
    const double* b3 = b[3];
    for (int p = 0; p < m; p += 4) {
        const DoubleQuad q = LoadQuad(a + p);
        s0 += q * LoadQuad(b0 + p);
        s1 += q * LoadQuad(b1 + p);
        s2 += q * LoadQuad(b2 + p);
        s3 += q * LoadQuad(b3 + p);
    }
    out[0] = SumQuad(s0);
    out[1] = SumQuad(s1);
    out[2] = SumQuad(s2);
    out[3] = SumQuad(s3);
}
#endif

struct BlockKernels {
    double (*dot)(const double*, const double*, int);
    void (*dot4)(const double*, const double* const*, int, double*);
};

BlockKernels ChooseBlockKernels()
{
#if defined(__x86_64__)
    if (__builtin_cpu_supports("avx2"))
        return {BlockDotWide, BlockDot4Wide};
#endif
    return {BlockDot, BlockDot4};
}

}  // namespace

void LevenMarqFit::AddBlock(int m, int nf, double** matrix, double* vector, bool unitWeights)
{
    static const BlockKernels kernels = ChooseBlockKernels();
    if (m == 0)
        return;
    // Padding points of weight and derivatives 0 add nothing.
    const int padded = (m + 3) & ~3;
    double* d = blockDerivs_.get();
    double* r = blockResiduals_.get();
    double* w = blockWeights_.get();
    double* wd = blockWeighted_.get();
    for (int p = m; p < padded; ++p) {
        r[p] = 0.0;
        w[p] = 0.0;
        for (int j = 0; j < nf; ++j)
            d[j * kBlockPoints + p] = 0.0;
    }
    // Row j of the sums takes the products of (w2·df_j) with df_0 .. df_j
    // (alpha, lower triangle) and with the residual (beta): the products of
    // the point walk, summed per block.
    const double** columns = blockColumns_.get();
    for (int j = 0; j < nf; ++j)
        columns[j] = d + j * kBlockPoints;
    for (int j = 0; j < nf; ++j) {
        const double* dj = columns[j];
        // A weight of 1 leaves a derivative as it is (dj · 1 == dj).
        const double* wdj = wd;
        if (unitWeights)
            wdj = dj;
        else
            for (int p = 0; p < padded; p += 2)
                StorePair(wd + p, LoadPair(dj + p) * LoadPair(w + p));
        // The residual as column j + 1 for this row.
        const double* keep = columns[j + 1];
        columns[j + 1] = r;
        double* sums = blockSums_.get();
        int l = 0;
        for (; l + 4 <= j + 2; l += 4)
            kernels.dot4(wdj, columns + l, padded, sums + l);
        for (; l < j + 2; ++l)
            sums[l] = kernels.dot(wdj, columns[l], padded);
        columns[j + 1] = keep;
        double* row = matrix[j + 1] + 1;
        for (l = 0; l <= j; ++l)
            row[l] += sums[l];
        vector[j + 1] += sums[j + 1];
    }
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

void LevenMarqFit::ResetScales()
{
    scaled_ = false;
    residualScale_ = 1.0;
    residualExponent_ = 0;
    for (int i = 0; i <= count_; ++i) {
        derivScale_[static_cast<size_t>(i)] = 1.0;
        stepScale_[static_cast<size_t>(i)] = 1.0;
    }
}

namespace {

// Sums of squares inside this range keep their digits; outside it the
// residuals or derivatives are scaled.
const double kSafeLow = std::ldexp(1.0, -600);
const double kSafeHigh = std::ldexp(1.0, 600);

bool OutOfRange(double v)
{
    return !(v >= kSafeLow && v <= kSafeHigh);
}

// 2^e for an exponent kept inside the range of a double.
int ClampExponent(int e)
{
    return e < -1000 ? -1000 : (e > 1000 ? 1000 : e);
}

}  // namespace

bool LevenMarqFit::SumsOutOfRange(int nf) const
{
    if (walkSummed_)
        return false;
    if (walkNonZero_ && OutOfRange(chiSquare_))
        return true;
    for (int j = 1; j <= nf; ++j)
        if (OutOfRange(alpha_.get()[j][j]))
            return true;
    return false;
}

void LevenMarqFit::ChooseScales(int nf)
{
    // The largest weighted residual and derivative of each free parameter
    // at the start values.
    const int* idx = freeIdx_.get();
    std::vector<double> largest(static_cast<size_t>(nf), 0.0);
    double largestR = 0.0;
    double* d = derivs_.get();
    Rewind();
    BeginWalk(params_);
    for (;;) {
        double r = 0.0;
        double w2 = 1.0;
        const FitPointCode code = NextPoint(&r, d, params_, &w2);
        if (code == FitPointEnd)
            break;
        if (code == FitPointSkipped)
            continue;
        const double w = code == FitPointWeighted ? std::sqrt(w2) : 1.0;
        if (std::isfinite(r))
            largestR = std::max(largestR, std::fabs(r) * w);
        for (int j = 0; j < nf; ++j) {
            const double v = std::fabs(d[idx[j]]) * w;
            if (std::isfinite(v))
                largest[static_cast<size_t>(j)] = std::max(largest[static_cast<size_t>(j)], v);
        }
    }
    ResetScales();
    // The residuals when their sum left the range, else none.
    int er = 0;
    if (walkNonZero_ && OutOfRange(chiSquare_) && largestR > 0.0 && std::isfinite(largestR))
        er = ClampExponent(std::ilogb(largestR));
    residualExponent_ = -er;
    residualScale_ = std::ldexp(1.0, -er);
    // Each column out of the range, or every column once the residuals are
    // scaled, to derivatives of about 1; a column of zeros stays as it is.
    for (int j = 0; j < nf; ++j) {
        const size_t k = static_cast<size_t>(idx[j]);
        int ed = er;
        const double v = largest[static_cast<size_t>(j)];
        if ((er != 0 || OutOfRange(alpha_.get()[j + 1][j + 1])) && v > 0.0 && std::isfinite(v))
            ed = ClampExponent(std::ilogb(v));
        derivScale_[k] = std::ldexp(1.0, -ed);
        stepScale_[k] = std::ldexp(1.0, ClampExponent(er - ed));
        scaled_ = scaled_ || ed != 0;
    }
    scaled_ = scaled_ || er != 0;
}

void LevenMarqFit::Rescale(int k, int nf)
{
    const double f = std::ldexp(1.0, k);
    const double f2 = std::ldexp(1.0, 2 * k);
    residualScale_ *= f;
    residualExponent_ += k;
    for (int i = 0; i < count_; ++i)
        derivScale_[static_cast<size_t>(i)] *= f;
    scaled_ = true;
    bestChiSquare_ *= f2;
    double** alpha = alpha_.get();
    for (int j = 1; j <= nf; ++j) {
        for (int l = 1; l <= nf; ++l)
            alpha[j][l] *= f2;
        beta_.get()[j] *= f2;
    }
}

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
        for (int again = 0; again < 4 && !walkSummed_ && walkNonZero_ && chiSquare_ < kSafeLow; ++again) {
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

double LevenMarqFit::ChiSquare(int mode) const
{
    // In the data's own units: the scaled sum brought back.
    const double chi = residualExponent_ == 0 || chiSquare_ < 0.0 ? chiSquare_
                                                                  : std::ldexp(chiSquare_, -2 * residualExponent_);
    if (pointCount_ == 0 || (mode != 1 && mode != 2))
        return chi;
    double v = chi / static_cast<double>(pointCount_);
    if (mode == 2 && count_ > 0)
        v /= count_;
    return v;
}
