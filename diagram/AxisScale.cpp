// The value spaces of an axis, the rounded step, the fitting of its limits
// to a range of data with the repair of invalid limits, the automatic step
// and phase, and the logarithms of curve data on log-scaled axes.
#include "diagram/AxisScale.h"

#include <cmath>
#include <iterator>

#include "base/Arry.h"
#include "base/ArryCodes.h"
#include "base/ArryOp.h"
#include "diagram/Axis.h"
#include "diagram/Diagram.h"

namespace {

// The smallest normal float: ranges below it count as empty.
constexpr double kTinyRange = 1.1754943508222875e-38;
constexpr double kSinglePrecision = 16777216.0;   // 2^24
// Natural logarithm of 10, for computing 10^x as exp(x * ln 10).
constexpr double kLn10 = 2.302585092994046;

// The rounded logarithms of the ratios between neighbouring marks.
constexpr double kRow0[] = {1.0};
// The steps of a row add up to 1, one whole decade. This row has its marks at 1, 2, 5 and 10:
// log10 of 2, of 5/2 and of 10/5.
constexpr double kRow1[] = {0.3010299957, 0.3979400087, 0.3010299957};
// Marks at 1, 2, 4, 7 and 10.
constexpr double kRow2[] = {0.3010299957, 0.3010299957, 0.2430380486863, 0.1549019599857};
constexpr double kRow3[] = {0.3010299957, 0.1760912591, 0.1249387366, 0.09691001301, 0.07918124605,
                            0.06694678963, 0.05799194698, 0.05115252245, 0.04575749056};
constexpr LogSubdivisionRow kRows[] = {
    {kRow0, 1}, {kRow1, 3}, {kRow2, 4}, {kRow3, 9}};
// Indexed by sub-division code 0..8; LogRowForCode clamps to that range first.
constexpr int kRowOfCode[9] = {0, 1, 1, 2, 2, 2, 3, 3, 3};

constexpr SubdivisionChoice kChoices[kSubdivisionChoiceCount] = {
    {-1, "automatisch"}, {0, "nur Dekaden"}, {2, "1-2-5-10"},
    {3, "1-2-4-7-10"},   {8, "1-2-3...9-10"}, {-2, "keine"},
};

}  // namespace

double StepFor(double x)
{
    const double k = std::floor(std::log10(x));
    const double b = std::exp(k * kLn10);
    // The small subtraction keeps an x that is exactly a class bound, or a hair above it through
    // rounding, in the lower class. For 30, b is 10 and c 2.9999, giving step 5; for 70 the step
    // is 10.
    const double c = x / b - 0.0001;
    if (c <= 1)
        return 0.1 * b;
    if (c <= 2.5)
        return 0.25 * b;
    if (c <= 5)
        return 0.5 * b;
    return b;
}

double LogIfScaled(double x, int d, uint32_t mask)
{
    if (!((mask >> d) & 1))
        return x;
    // Close to the smallest decade a normal double can hold, so non-positive data stays finite and
    // lies below practically any real value.
    return x > 0 ? std::log10(x) : -308;
}

bool LogInPlace(double& x, uint32_t mask)
{
    // Any of the three direction bits counts here. Without one, x is left as it is and even a
    // negative x returns true.
    if ((mask & 7) == 0)
        return true;
    if (x <= 0) {
        x = -308;
        return false;
    }
    x = std::log10(x);
    return true;
}

double ExpIfScaled(double x, int d, uint32_t mask)
{
    return ((mask >> d) & 1) ? std::pow(10.0, x) : x;
}

void LogArrayIfScaled(Arry& values, int d, uint32_t mask)
{
    if ((mask >> d) & 1)
        values.ApplyMath(ArryMathFn::Log10);
}

void ExpArrayIfScaled(Arry& values, int d, uint32_t mask)
{
    if (!((mask >> d) & 1))
        return;
    // 10^x is computed as e^(x ln 10), so the multiplication must come before Exp: 2 becomes
    // 4.605, then 100.
    double ln10 = kLn10;
    values.ScalarOp(ArryOp::Mul, &ln10, nullptr);
    values.ApplyMath(ArryMathFn::Exp);
}

LogSubdivisionRow LogRowForCode(int code)
{
    const int h = code < 0 ? 0 : code > 8 ? 8 : code;
    return kRows[kRowOfCode[h]];
}

const SubdivisionChoice& SubdivisionChoiceAt(int i)
{
    return kChoices[i < 0 ? 0 : i >= kSubdivisionChoiceCount ? kSubdivisionChoiceCount - 1 : i];
}

int SubdivisionChoiceOf(int code)
{
    if (code < -2)
        return -1;
    // The codes -2..8 in order; codes above 8 count as 8.
    static constexpr int kChoiceOfCode[11] = {5, 0, 1, 2, 2, 3, 4, 4, 4, 4, 4};
    // The + 2 shifts code -2 to index 0, the entry for "keine".
    return kChoiceOfCode[(code > 8 ? 8 : code) + 2];
}

// ---- value spaces

double Axis::ValueAt(double t) const
{
    return scale.reversed ? scale.upper - t * (scale.upper - scale.lower) : scale.lower + t * (scale.upper - scale.lower);
}

// Divides by the span, so the limits must differ; SetBounds refuses equal ones for that reason
// among others.
double Axis::RelativeOf(double x) const
{
    return scale.reversed ? (x - scale.upper) / (scale.lower - scale.upper) : (x - scale.lower) / (scale.upper - scale.lower);
}

double Axis::ValueAtPage(double position) const
{
    if (placement.length == 0)
        return 0;
    const int d = Direction();
    // The page's vertical runs along Z in a 3D diagram and along Y otherwise. Only the horizontal
    // and vertical directions have the box origin taken off.
    const int vertical = placement.diagType == DT_3D ? 2 : 1;
    if (owner && d == 0)
        position -= owner->s.boxX;
    else if (owner && d == vertical)
        position -= owner->s.boxY;
    return ValueAt(position / placement.length);
}

double Axis::Epsilon(bool displayUnits) const
{
    if (displayUnits)
        return std::fabs(ToDisplay(scale.upper - scale.lower)) * 1e-7;
    return std::fabs(scale.upper - scale.lower) * 1e-7;
}

void Axis::LimitsInData(double out[2]) const
{
    out[0] = ToData(scale.lower);
    out[1] = ToData(scale.upper);
}

double Axis::ToData(double x) const
{
    return IsLogScaled() ? std::pow(10.0, x) : x;
}

// Array form of ValueAt: scale first, then shift. A reversed axis has a negative span starting at
// the upper limit. AxisToRelativeArray undoes both steps in the opposite order.
void Axis::RelativeToAxisArray(Arry& values) const
{
    double span = scale.reversed ? scale.lower - scale.upper : scale.upper - scale.lower;
    double start = scale.reversed ? scale.upper : scale.lower;
    values.ScalarOp(ArryOp::Mul, &span, nullptr);
    values.ScalarOp(ArryOp::Add, &start, nullptr);
}

void Axis::AxisToRelativeArray(Arry& values) const
{
    double span = scale.reversed ? scale.lower - scale.upper : scale.upper - scale.lower;
    double start = scale.reversed ? scale.upper : scale.lower;
    values.ScalarOp(ArryOp::Sub, &start, nullptr);
    values.ScalarOp(ArryOp::Div, &span, nullptr);
}

// ---- scale setting

double Axis::FitRange(double min, double max, bool round)
{
    const double af = std::fabs(scale.factor);
    const double g = af * min + scale.offset;
    const double f = af * max + scale.offset;
    const double h = std::fabs(f - g);
    const double l = std::fabs(g) + std::fabs(f);
    if (h < kTinyRange) {
        if (l < kTinyRange)
            SetRange(-0.1, 0.1, 0.1);
        else
            SetRange(g - 0.025 * l, f + 0.025 * l, StepFor(0.1 * l));
    } else if (round) {
        if (l / h > kSinglePrecision) {
            // The range lies below single precision of its magnitude.
            const double r = l / kSinglePrecision;
            SetRange(g - r, f + r, StepFor(r));
        } else {
            SetRange(g, f, StepFor(h));
            // Below about two decades there would be too few decade labels, so intermediate ticks
            // are labelled as well.
            if (IsLogType() && scale.logSubdivision != -2)
                scale.labelIntermediate = scale.upper - scale.lower < 1.99 ? 1 : 0;
        }
    } else {
        SetRange(g, f, 0);
    }
    // The step is a difference, so only the factor is undone for it, not the offset.
    scale.lower = (scale.lower - scale.offset) / af;
    scale.upper = (scale.upper - scale.offset) / af;
    scale.step /= af;
    return scale.step;
}

// Repairs the limits, then with s != 0 widens them to multiples of s and derives the step. With s
// = 0 the limits stay unrounded. For 0..9.3 and s = 1 the limits become 0..10, n is 10 and the
// linear step ends as 2.
void Axis::SetRange(double lo, double hi, double s)
{
    if (!std::isfinite(s))
        s = 0;
    if (!std::isfinite(hi)) {
        if (std::isfinite(lo)) {
            hi = lo + 1;
        } else {
            lo = 0;
            hi = 1;
        }
    }
    if (!std::isfinite(lo))
        lo = hi - 1;
    // Two finite limits can still have an overflowing difference, as with -1.7e308 and 1.7e308;
    // halving both brings it back into range.
    if (!std::isfinite(hi - lo)) {
        lo /= 2;
        hi /= 2;
    }
    scale.lower = lo < hi ? lo : hi;
    scale.upper = lo < hi ? hi : lo;
    if (s == 0) {
        scale.step = scale.upper / 10 - scale.lower / 10;
    } else {
        // The 1e-12 keeps a limit already on a multiple in place: 0.3 / 0.1 comes out just below 3
        // and would otherwise drop to 0.2.
        scale.lower = std::floor(scale.lower / s + 1e-12) * s;
        scale.upper = std::ceil(scale.upper / s - 1e-12) * s;
        const double d = scale.upper - scale.lower;
        if (!std::isfinite(d)) {
            scale.step = scale.upper / 10 - scale.lower / 10;
        } else {
            double n = std::floor(d / s + 0.5);
            // An empty or inverted rounding (never met with the ranges of
            // FitRange) would double n for ever.
            if (!(n >= 1))
                return;
            // Doubling brings the count to at least 7: 0..30 with s = 5 has 6 intervals, becomes
            // 12, and the step is 2.5 before the final doubling.
            while (n <= 6)
                n *= 2;
            scale.step = d / n;
        }
        if (IsLogType()) {
            // Log axes end on whole decades: 0.3..2.7 becomes 0..3.
            scale.lower = std::floor(scale.lower + 1e-9);
            scale.upper = std::ceil(scale.upper - 1e-9);
        } else {
            scale.lower *= 0.99999999999995;
            scale.upper *= 1.00000000000005;
        }
    }
    // Linear steps span two rounded intervals (the default intermediate
    // tick falls between); log steps are whole decades.
    if (IsLogType())
        scale.step = std::fmax(1.0, std::ceil(scale.step - 1e-9));
    else
        scale.step *= 2;
    scale.endDistance = 0;
    scale.startDistance = 0;
}

// Returns the result of SetBounds: 0 for equal values, which leave the limits as they were, -1
// when the two were swapped, else 1. The step is set anew in each case.
int Axis::SetLimits(double a, double b, int intervals)
{
    const int result = SetBounds(a, b);
    scale.endDistance = scale.startDistance = 0;
    if (intervals > 0)
        scale.step = (scale.upper - scale.lower) / intervals;
    else
        AutoStep();
    return result;
}

int Axis::SetBounds(double a, double b)
{
    if (a == b)
        return 0;
    scale.lower = a < b ? a : b;
    scale.upper = a < b ? b : a;
    return a > b ? -1 : 1;
}

// Borrows FitRange for a rounded step, then restores the limits and sets startDistance so that the
// first tick falls on a round value rather than on the limit.
void Axis::AutoStep()
{
    const double savedLower = scale.lower, savedUpper = scale.upper;
    FitRange(scale.lower, scale.upper, true);
    if (!IsLogType()) {
        const double e = scale.step / (scale.intermediate + 1.00000001);
        // For limits 0.3..9.7 the fit gives 0..10 and step 2; with one intermediate tick e is
        // about 1 and the phase 0.7, so ticks start at 1. The slightly smaller divisor turns a
        // full e into a tiny remainder, which is zeroed below.
        double phase = std::fmod(e - (savedLower - scale.lower), e * 0.99999999);
        if ((phase < 0 && e > 0) || (phase > 0 && e < 0))
            phase += e;
        if (std::fabs(phase / e) < 1e-7)
            phase = 0;
        scale.startDistance = phase;
    } else if (scale.logSubdivision == -2) {
        scale.startDistance = std::ceil(savedLower) - savedLower;
    } else {
        // No phase is needed here: MakeTicks moves on to the next mark of the row itself. The
        // label choice is repeated because FitRange judged the widened limits.
        scale.startDistance = 0;
        scale.labelIntermediate = savedUpper - savedLower < 1.99 ? 1 : 0;
    }
    scale.lower = savedLower;
    scale.upper = savedUpper;
}

double Axis::SetDivision(int intervals, int subdivision, int unlabelledTicks, double start, double end,
                         bool relative)
{
    const double range = scale.upper - scale.lower;
    if (relative) {
        start *= range;
        end *= range;
    }
    // When the margins leave no room, nothing is changed. The negated comparison also catches NaN.
    if (!(range > start + end))
        return start;
    // A negative subdivision or unlabelledTicks keeps the stored setting.
    if (subdivision >= 0) {
        static constexpr int16_t kCodes[4] = {0, 2, 2, 3};
        if (IsLogType())
            scale.logSubdivision = subdivision < 4 ? kCodes[subdivision] : 8;
        else
            scale.intermediate = static_cast<int16_t>(subdivision > 32767 ? 32767 : subdivision);
    }
    if (unlabelledTicks >= 0)
        scale.unlabelled = static_cast<int16_t>(unlabelledTicks > 32767 ? 32767 : unlabelledTicks);
    scale.startDistance = start;
    scale.endDistance = end;
    const double rest = range - start - end;
    // Here intervals counts the main ticks, both ends included: 5 on 0..10 with margins of 1 gives
    // 8 / 4 = 2, ticks at 1, 3, 5, 7, 9. For 1 or less the step exceeds the rest, so no second
    // main tick fits.
    scale.step = intervals > 1 ? rest / (intervals - 1) : 2 * rest;
    return start;
}
