// Non-linear least squares by the Levenberg-Marquardt method: minimises the
// chi-square of a model y = f(x; a) over data arrays x and y with optional
// weights, adjusting the free parameters and keeping the fixed ones. Progress
// and cancel go through ProgressInfo; the two-dimensional engine derives.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/CoeffFit.h"

#include "base/Errors.h"

class ProgressInfo;

// Thrown by Iterate when no free parameter has any influence on the model
// (every free derivative column is exactly 0): the fit cannot move; and by
// a run that ends holding parameters without influence, or at a degenerate
// end (atDegenerateEnd: their columns collinear or vanishing there, the
// model flat in them), where other start values are the way out. The
// indices are those of the parameter array; callers that know the
// parameters' names say which they are.
class NoInfluenceError : public MathError {
public:
    explicit NoInfluenceError(std::vector<int> params, bool atDegenerateEnd = false);
    // The same parameters, told by the names the caller knows them by.
    NoInfluenceError(std::vector<int> params, const std::vector<std::string>& names, bool atDegenerateEnd = false);
    const std::vector<int>& Params() const { return params_; }
    bool AtDegenerateEnd() const { return atDegenerateEnd_; }

private:
    std::vector<int> params_;
    bool atDegenerateEnd_ = false;
};

// "Der Parameter b hat keinen Einfluss auf das Modell!", or the plural for
// several names; at a degenerate end followed by kDegenerateEndHint.
std::string NoInfluenceText(const std::vector<std::string>& names, bool atDegenerateEnd = false);
extern const char* const kDegenerateEndHint;

// The texts of a run that the points it counts stop: fewer usable points
// than free parameters (formatted with the two counts), and a run whose
// last better trial lost points to an overflow of the model.
extern const char* const kTooFewPointsText;
extern const char* const kPointsLostText;
// The text of a run that ended without one step that made the chi-square
// smaller.
extern const char* const kNoStepText;

// Result of LevenMarqFit::NextPoint.
enum FitPointCode : int {
    FitPointEnd = 0,       // no more points
    FitPointPlain = 1,     // weight 1: residual and derivatives valid
    FitPointSkipped = 2,   // measured value NaN, or weight exactly 0
    FitPointWeighted = 3,  // residual and derivatives valid, squared weight returned
};

class LevenMarqFit : public CoeffFit {
public:
    LevenMarqFit(double* params, int count, int16_t* freeFlags, FitModelFn model,
                 FitConstraintFn constraint, void* user);
    // On a user function's parameter block; its evaluation block is the user data.
    LevenMarqFit(const UserFunctionParams& function, FitModelFn model, FitConstraintFn constraint);
    ~LevenMarqFit() override;

    // The next Iterate starts afresh (lambda 0.001, new evaluation).
    void Restart();
    // Takes parameters, flags and evaluation block from the function and the
    // new callbacks; a restart is pending afterwards.
    void Rebind(const UserFunctionParams& function, FitModelFn model, FitConstraintFn constraint);

    // Evaluates the next data point at params: the residual into *value, the
    // model's derivatives into derivatives[0 .. count - 1], and for a weighted
    // point the squared weight into *weight2.
    virtual FitPointCode NextPoint(double* value, double* derivatives, const double* params,
                                   double* weight2);
    // Chi-square, point count, curvature matrix (free-count block) and
    // gradient at params.
    void AlphaBeta(const double* params, double** matrix, double* vector);
    // Runs at most maxIter iterations; returns how many were made, negated when
    // the run failed or was aborted. The parameters hold the best values found,
    // also when an exception leaves the run.
    // A run converges only once it has taken a step, or when it starts at a
    // minimum: where an earlier run that took steps ended (pressed again, or
    // refined), or where the first step after a restart promises less than
    // the tolerance of the chi-square. Before that, trials that change the
    // chi-square too little to count are refused as any other and raise the
    // damping. A run that ends (at the damping's limit or at maxIter)
    // without a step has failed.
    [[nodiscard]] int Iterate(int maxIter, double tolerance, ProgressInfo* progress);
    // Whether the last Iterate failed because no trial made the chi-square
    // smaller (the parameters are those it started from). With holding on,
    // Iterate then throws kNoStepText.
    bool NoStepTaken() const { return noStep_; }
    // 0: chi-square; 1: per point; 2: per point and per parameter (all of
    // them). -1.0 before any evaluation.
    double ChiSquare(int mode) const;

    // With holding on, a step whose system is singular holds the free
    // parameters without influence on the model (derivative 0 at every
    // point) and moves the others; a system of such parameters alone throws
    // NoInfluenceError, and so does a run in which a parameter lost all its
    // influence. Off (the default), such a system is singular.
    // With it on, a run also names every parameter it ends holding, however
    // long it has been held, and refuses a start with fewer usable points
    // than free parameters; and a run that took steps and ends where free
    // parameters act on the model only together or not at all (their
    // derivative columns collinear or vanishing: the curvature matrix
    // scaled to a unit diagonal is singular to 1e-13) and the data no
    // longer determine one of them (its standard error over 1000 times its
    // value) throws NoInfluenceError naming them, at a degenerate end: it
    // ended on a flat curve, not on a fit. A run without a step throws
    // kNoStepText first.
    void SetHoldWithoutInfluence(bool on) { holdWithoutInfluence_ = on; }
    // The iterations made by the last Iterate, as it returned them or, when
    // it threw, as many as it had made.
    int Iterations() const { return iterations_; }

    // The chi-square of the last evaluation in the units the run sums in:
    // ChiSquare(0) times 2^(2 * ResidualExponent()) (the residuals are
    // scaled by 2^ResidualExponent() when the data lie far from 1).
    double ScaledChiSquare() const { return chiSquare_; }
    int ResidualExponent() const { return residualExponent_; }

    uint64_t PointCount() const { return pointCount_; }
    double Lambda() const { return lambda_; }

protected:
    LevenMarqFit(double* params, int count, int16_t* freeFlags, FitModel2DFn model,
                 FitConstraintFn constraint, void* user);

    // Engines whose points can be evaluated in any order may sum the curvature
    // matrix (rows 1 .. nf, lower triangle, zeroed), gradient, chi-square and
    // point count themselves, in an order of their own that depends on the
    // data alone (so the sums are the same on any number of threads); false
    // leaves the sums to the point walk. idx holds the nf free parameters.
    virtual bool SumInBlocks(const double* params, const int* idx, int nf, double** matrix, double* vector,
                             double& chi, uint64_t& points);
    // Called when a walk over the points begins, the cursors rewound: an
    // engine may evaluate its model at every point here for NextPoint.
    virtual void BeginWalk(const double* params);
    // Called instead when a walk must evaluate each point as NextPoint
    // reaches it (a walk that watches each point for an overflow).
    virtual void BeginPointWalk();
    // The next points of a walk evaluated together, for an engine that can:
    // up to kBlockPoints counted points (skipped ones passed over), their
    // residuals into residuals[0 .. n - 1] and the derivative by free
    // parameter idx[j] at point m into derivs[j * kBlockPoints + m]; returns
    // n, fewer than kBlockPoints only at the end of the walk (0 after its
    // last point). -1: the engine walks point by point (NextPoint). The sums
    // are those of the point walk, bit for bit.
    virtual int NextBlock(const double* params, const int* idx, int nf, double* residuals, double* derivs);
    // Called after each walk of AlphaBeta with the points it counted: true
    // walks again (an engine whose derivatives are difference quotients
    // that found a step too small to change its model).
    virtual bool RepeatWalk(uint64_t points);
    // The code of a counted point with weights bound: reads its weight; 0
    // skips the point, 1 counts it plain, else weight2 = w * w.
    FitPointCode WeightedPoint(double* weight2);
    // NextPoint in two halves around the model's evaluation. The measured
    // value of the point the cursors stand at into value: FitPointPlain when
    // the point is to be evaluated (the cursors stay on it), FitPointEnd
    // after the last point, FitPointSkipped for a NaN (the cursors pass it).
    FitPointCode ReadMeasured(double* value);
    // The cursors passed over the evaluated point; its code for NextPoint.
    FitPointCode PassEvaluated(double* weight2);

    // Points summed as one block (see NextBlock).
    static constexpr int kBlockPoints = 64;

    FitModelFn model_ = nullptr;
    FitModel2DFn model2D_ = nullptr;
    FitConstraintFn constraint_ = nullptr;
    void* user_ = nullptr;

private:
    void AllocWorkspace();
    // Adds the products of the first m points of the block to the sums
    // (unitWeights: every weight of the block is 1).
    void AddBlock(int m, int nf, double** matrix, double* vector, bool unitWeights = false);
    // Indices of the free parameters into out; returns how many.
    int FreeList(int* out) const;
    // True when a restart is pending or the free flags changed since alpha
    // and beta were computed.
    bool NeedsRestart();
    void StartAfresh();
    [[nodiscard]] int RunIterations(int maxIter, double tolerance, ProgressInfo* progress);
    // Whether the parameters are those at which a run that took steps ended.
    bool StartsAtFittedPoint() const;
    // Remembers the best point as fitted when the run took a step.
    void NoteFittedPoint();
    // Solves the damped system of the nf free parameters for the step d
    // (beta on entry). A singular system whose parameters without influence
    // (zero curvature) are held at a step of 0 is solved for the others
    // when holding is on.
    void SolveStep(int nf, double* d);
    void RestoreSaved();
    // Whether the trial just evaluated (chi-square c) is better than the best
    // point. A trial that counts fewer points than the best is compared on
    // the points both count, and only when it lost them to the model's
    // domain (a square root of a negative number), never when a point it
    // lost overflowed: a sum that shrinks because points overflowed is no fit.
    // 1: better; 0: not better; -1: a smaller sum refused for its points.
    int TrialIsBetter(double c, int nf);
    // The weighted squared residual of every point at the parameters (NaN
    // where the point is not counted), evaluated point by point; with
    // overflowed, also whether each point's evaluation overflowed.
    void PointChi(std::vector<double>& chi, std::vector<char>* overflowed);
    // TrialIsBetter for a trial that lost points: the sums of the points
    // that both it and the best count, unless a point it lost overflowed.
    int CompareOnCommonPoints();
    // Scaling of residuals and derivative columns by powers of two, so that
    // data and parameters far from 1 (1e-170, 1e300) neither underflow nor
    // overflow in their squares; the steps are scaled back, so the fit is
    // the same. Chosen when a run starts and its sums leave the safe range.
    void ResetScales();
    bool SumsOutOfRange(int nf) const;
    void ChooseScales(int nf);
    // Whether the sum of the trial just evaluated underflowed (residuals
    // that are not 0 whose squares fall below the safe range): it is then
    // summed again at a larger scale.
    bool TrialSumUnderflowed() const;
    // Multiplies the residual scale (and with it every column's) by 2^k and
    // brings the best point's sums to the new scale.
    void Rescale(int k, int nf);
    // The free parameters that the best point holds (zero curvature).
    std::vector<int> HeldParams(int nf) const;
    // The free parameters, not held, whose derivative columns at the best
    // point are collinear, also where they vanish together, when the data
    // do not determine one of them (its standard error dwarfs its value;
    // LevenMarqDegenerate.cpp).
    std::vector<int> CollinearParams(int nf);
    // The variances of the free parameters idx[0 .. n - 1] at the best point
    // over the residual variance, from the weighted derivative rows turned
    // into a triangle by Givens rotations (as accurate as the columns'
    // condition, where the curvature sums square it), and the residual
    // variance per degree of freedom of the nf free parameters; false when
    // a point could not be evaluated.
    bool ParameterVariances(const std::vector<int>& idx, int nf, std::vector<double>& variance, double& residual);

    FitVectorPtr saved_;      // best parameters, elements 0 .. count - 1
    FitVectorPtr beta_;
    FitVectorPtr trialBeta_;
    FitVectorPtr step_;
    FitMatrixPtr alpha_;
    std::unique_ptr<double[]> derivs_;     // model derivatives of one point
    // The block's free derivatives (kBlockPoints per parameter), residuals,
    // squared weights and one weighted column (in a block walk of weights
    // 1, the residuals' squares).
    std::unique_ptr<double[]> blockDerivs_;
    std::unique_ptr<double[]> blockResiduals_;
    std::unique_ptr<double[]> blockWeights_;
    std::unique_ptr<double[]> blockWeighted_;
    std::unique_ptr<const double*[]> blockColumns_;  // the columns of one row's sums
    std::unique_ptr<double[]> blockSums_;             // one row's sums of a block
    std::unique_ptr<int[]> freeIdx_;       // free parameters when alpha was made
    std::unique_ptr<int[]> scratchIdx_;
    int layoutFree_ = -1;  // entries of freeIdx_; -1 = alpha never made
    double lambda_ = 0.001;
    double chiSquare_ = -1.0;
    uint64_t pointCount_ = 0;
    double bestChiSquare_ = 0.0;
    uint64_t bestPoints_ = 0;  // points counted in the best chi-square
    bool walkOverflowed_ = false;  // the last walk raised an overflow somewhere
    bool walkNonZero_ = false;     // the last walk counted a residual that is not 0
    bool walkSummed_ = false;      // the engine summed the last walk itself (no scaling)
    // Residual scale and, per parameter, the scale of its derivatives and
    // of its steps (derivative scale / residual scale); all powers of two.
    bool scaled_ = false;
    double residualScale_ = 1.0;
    int residualExponent_ = 0;
    std::unique_ptr<double[]> derivScale_;
    std::unique_ptr<double[]> stepScale_;
    bool lastRefusedForPoints_ = false;  // the last trial lost only by its points
    bool converged_ = false;             // the last run met the tolerance
    // A step was taken in this run, or it started where a run that took
    // steps ended (fittedPoint_, valid after such a run).
    bool moved_ = false;
    bool noStep_ = false;                // the last run ended without a step
    // The first trial after a restart is still to judge whether its start
    // is a minimum already; the verdict.
    bool judgeStart_ = false;
    bool startIsMinimum_ = false;
    std::unique_ptr<double[]> fittedPoint_;
    bool fittedValid_ = false;
    int iterations_ = 0;
    bool holdWithoutInfluence_ = false;
};
