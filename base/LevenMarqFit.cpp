// The Levenberg-Marquardt engine as an object (see LevenMarqFit.h): its
// workspace, its binding to parameters and callbacks, the texts of its
// errors and the chi-square it reports. The iteration is in
// LevenMarqIterate.cpp, the step and the verdict on a trial in
// LevenMarqStep.cpp, the walk over the points and its sums in
// LevenMarqWalk.cpp and LevenMarqBlockSums.cpp, the scaling of data far
// from 1 in LevenMarqScaling.cpp.
#include "base/LevenMarqFit.h"

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "base/Errors.h"

namespace {

// Turns the zero-based parameter indices into one-based numbers as text, so index 0 is reported as
// "1"; they stand in for names when the thrower knows none.
std::vector<std::string> ParamNumbers(const std::vector<int>& params)
{
    std::vector<std::string> numbers;
    for (int p : params)
        numbers.push_back(std::to_string(p + 1));
    return numbers;
}

}  // namespace

// The first %d takes the usable points and the second the free parameters, both as int, so the
// 64-bit point count has to be converted before it is formatted.
const char* const kTooFewPointsText =
    "Zu wenige auswertbare Punkte (%d) für %d freie Parameter!\n"
    "(Ungültige Messwerte, Gewicht 0 oder ein dort nicht berechenbares Modell.)";
const char* const kPointsLostText =
    "Der Fit wurde angehalten: Jeder bessere Schritt verliert Punkte, an denen das Modell nicht berechenbar ist!";
const char* const kNoStepText =
    "Kein Schritt hat die Summe der Fehlerquadrate verkleinert!\n"
    "(Die Parameter sind unverändert; andere Startwerte versuchen.)";

// Begins with a line break because NoInfluenceText appends it directly to a finished sentence.
const char* const kDegenerateEndHint =
    "\n(Der Fit endet, wo das Modell nicht mehr von jedem Parameter abhängt; andere Startwerte versuchen.)";

// Joins the names with ", " and picks the singular only for exactly one name: {"a", "b"} gives
// "Die Parameter a, b haben ...". An empty list would give the plural with nothing in the gap.
std::string NoInfluenceText(const std::vector<std::string>& names, bool atDegenerateEnd)
{
    std::string list;
    for (const std::string& name : names) {
        if (!list.empty())
            list += ", ";
        list += name;
    }
    return (names.size() == 1 ? "Der Parameter " + list + " hat" : "Die Parameter " + list + " haben") +
           " keinen Einfluss auf das Modell!" + (atDegenerateEnd ? kDegenerateEndHint : "");
}

// The base class is initialised before the members, so the text is built from params while it is
// still filled; only then is the vector moved into params_.
NoInfluenceError::NoInfluenceError(std::vector<int> params, bool atDegenerateEnd)
    : MathError(NoInfluenceText(ParamNumbers(params), atDegenerateEnd).c_str()),
      params_(std::move(params)),
      atDegenerateEnd_(atDegenerateEnd)
{
}

NoInfluenceError::NoInfluenceError(std::vector<int> params, const std::vector<std::string>& names,
                                   bool atDegenerateEnd)
    : MathError(NoInfluenceText(names, atDegenerateEnd).c_str()),
      params_(std::move(params)),
      atDegenerateEnd_(atDegenerateEnd)
{
}

// The workspace is sized by count_, which the CoeffFit constructor has to set before the body
// runs.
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

// Leaves model_ null and sets model2D_ instead; the workspace is the same for both kinds of model.
LevenMarqFit::LevenMarqFit(double* params, int count, int16_t* freeFlags, FitModel2DFn model,
                           FitConstraintFn constraint, void* user)
    : CoeffFit(params, count, freeFlags), model2D_(model), constraint_(constraint), user_(user)
{
    AllocWorkspace();
}

LevenMarqFit::~LevenMarqFit() = default;

// Sizes every buffer by count_, not by the number of free parameters, so freeing more parameters
// later needs no new allocation. Earlier results are dropped as well, since the new buffers no
// longer hold them.
void LevenMarqFit::AllocWorkspace()
{
    const int n = count_;
    saved_.reset(AllocVector(n));
    beta_.reset(AllocVector(n));
    trialBeta_.reset(AllocVector(n));
    step_.reset(AllocVector(n));
    alpha_.reset(AllocMatrix(n, n));
    derivs_.reset(new double[static_cast<size_t>(n) + 1]());
    // Column j of the block starts at j * kBlockPoints, the layout NextBlock fills and AddBlock
    // reads.
    blockDerivs_.reset(new double[(static_cast<size_t>(n) + 1) * kBlockPoints]());
    blockResiduals_.reset(new double[kBlockPoints]());
    blockWeights_.reset(new double[kBlockPoints]());
    blockWeighted_.reset(new double[kBlockPoints]());
    // One entry more than there are parameters: AddBlock puts the residual at column j + 1, which
    // for the last free parameter is index nf. blockSums_ needs the extra entry for the same
    // reason.
    blockColumns_.reset(new const double*[static_cast<size_t>(n) + 1]());
    blockSums_.reset(new double[static_cast<size_t>(n) + 1]());
    freeIdx_.reset(new int[static_cast<size_t>(n) + 1]());
    scratchIdx_.reset(new int[static_cast<size_t>(n) + 1]());
    derivScale_.reset(new double[static_cast<size_t>(n) + 1]());
    stepScale_.reset(new double[static_cast<size_t>(n) + 1]());
    fittedPoint_.reset(new double[static_cast<size_t>(n) + 1]());
    fittedValid_ = false;
    ResetScales();
    // Marks freeIdx_ as not yet belonging to any curvature matrix.
    layoutFree_ = -1;
    chiSquare_ = -1.0;
    pointCount_ = 0;
}

// A negative freeCount_ marks the pending restart. The test keeps a second call from turning the
// sign back and cancelling the first.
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
        // Refused before the count is stored or sizes an allocation.
        if (function.count < 0)
            throw ArryError(ArryErrorCode::BadSize, function.count);
        // Must come before both allocations, which read count_.
        count_ = function.count;
        normal_.reset(AllocMatrix(count_, count_));
        AllocWorkspace();
    }
    SetFreeFlags(function.freeFlags);
}

// Writes zero-based indices in ascending order; out needs room for count_ entries, as all
// parameters may be free.
int LevenMarqFit::FreeList(int* out) const
{
    int n = 0;
    for (int i = 0; i < count_; ++i)
        if (IsFree(i))
            out[n++] = i;
    return n;
}

// Residuals scaled by 2^e make their squares' sum larger by 2^(2e), so ldexp takes off twice the
// exponent: with e = 3 a stored 640 is reported as 640 / 64 = 10. The marker -1.0 is passed on
// unscaled.
double LevenMarqFit::ChiSquare(int mode) const
{
    // In the data's own units: the scaled sum brought back.
    const double chi = residualExponent_ == 0 || chiSquare_ < 0.0 ? chiSquare_
                                                                  : std::ldexp(chiSquare_, -2 * residualExponent_);
    // Also keeps the division below from a point count of 0; an unknown mode gives the plain sum.
    if (pointCount_ == 0 || (mode != 1 && mode != 2))
        return chi;
    // With a chi-square of 12 over 4 points and 3 parameters, mode 1 gives 3 and mode 2 gives 1.
    double v = chi / static_cast<double>(pointCount_);
    if (mode == 2 && count_ > 0)
        v /= count_;
    return v;
}
